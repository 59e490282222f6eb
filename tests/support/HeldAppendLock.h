// The lock that every appending writer of a shared file takes around its
// write (platform::AppendWhole), held by a test through a descriptor of its
// own, as another writer (another process) holds it during its write: an
// append meanwhile waits for it, at most platform::kAppendLockWaitMs.
#ifndef TESTS_SUPPORT_HELDAPPENDLOCK_H_
#define TESTS_SUPPORT_HELDAPPENDLOCK_H_

#include <fcntl.h>
#include <sys/file.h>

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace tessaron_test {

class HeldAppendLock {
 public:
  // Opens the native file `path` for appending (creating it) and takes the
  // lock, until Release or until the object goes.
  explicit HeldAppendLock(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)) {
    BOOST_REQUIRE(fd_.valid());
    BOOST_REQUIRE(::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0);
  }
  HeldAppendLock(const HeldAppendLock&) = delete;
  HeldAppendLock& operator=(const HeldAppendLock&) = delete;

  // Appends `bytes` as the writer that holds the lock. A failure is
  // reported without throwing, so that a test may call it while a thread
  // of its own waits for the lock.
  void Append(const std::string& bytes) const {
    BOOST_TEST(platform::WriteAll(fd_.get(), bytes.data(), bytes.size()));
  }
  // Lets the lock go (the descriptor's close does too).
  void Release() { fd_.Close(); }

 private:
  platform::Descriptor fd_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDAPPENDLOCK_H_
