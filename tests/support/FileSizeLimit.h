// A full disk for one scope: limits the size of the files this process may
// write (RLIMIT_FSIZE), with SIGXFSZ ignored, so that a write beyond the
// limit is cut short or fails with EFBIG instead of ending the process. A
// program this process starts meanwhile inherits both. The limit and the
// signal's handling are restored when the object goes.
//
// The limit holds for every write of the process, other threads' and the
// registry store's included: keep the scope to the call under test.
#ifndef TESTS_SUPPORT_FILESIZELIMIT_H_
#define TESTS_SUPPORT_FILESIZELIMIT_H_

#include <sys/resource.h>

#include <csignal>

namespace tessaron_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    Set(bytes);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, old_handler_);
  }
  // Another limit for the rest of the scope.
  void Set(rlim_t bytes) const {
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  void (*old_handler_)(int);
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FILESIZELIMIT_H_
