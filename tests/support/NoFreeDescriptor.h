// No descriptor free for one scope: the lowest free descriptor number
// becomes the process's limit (RLIMIT_NOFILE), so nothing new opens; what
// tries fails with EMFILE. The limit is restored when the object goes.
//
// The limit holds for every thread of the process: keep the scope to the
// call under test.
#ifndef TESTS_SUPPORT_NOFREEDESCRIPTOR_H_
#define TESTS_SUPPORT_NOFREEDESCRIPTOR_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>

namespace tessaron_test {

class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    const int lowest = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    BOOST_REQUIRE_GE(lowest, 0);
    ::close(lowest);
    BOOST_REQUIRE_EQUAL(::getrlimit(RLIMIT_NOFILE, &previous_), 0);
    struct rlimit none = previous_;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    BOOST_REQUIRE_EQUAL(::setrlimit(RLIMIT_NOFILE, &none), 0);
  }
  ~NoFreeDescriptor() { ::setrlimit(RLIMIT_NOFILE, &previous_); }
  NoFreeDescriptor(const NoFreeDescriptor&) = delete;
  NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

 private:
  struct rlimit previous_ {};
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_NOFREEDESCRIPTOR_H_
