// The lock that every appending writer of a shared file takes around its
// write (platform::AppendWhole): an exclusive open-file-description lock
// over the whole file, held by a test through a descriptor of its own, as
// another writer (another process) holds it during its write. An append
// meanwhile waits for it, at most platform::kAppendLockWaitMs.
#ifndef TESTS_SUPPORT_HELDAPPENDLOCK_H_
#define TESTS_SUPPORT_HELDAPPENDLOCK_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Platform/internal/SingleFileOperations.h"
#include "support/HeldFileLock.h"

namespace tessaron_test {

// The appending writers' lock, as HeldFileLock takes it.
struct AppendLockKind {
  static constexpr int kOpenFlags = O_WRONLY | O_APPEND;
  static int Take(int fd) { return SetLock(fd, F_WRLCK); }
  static void SetWaitHook(void (*hook)(const struct stat& file)) {
    platform::SetAppendLockWaitHook(hook);
  }
  // Sets or lets go the lock over the whole file, without waiting.
  static int SetLock(int fd, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole);
  }
};

class HeldAppendLock : public HeldFileLock<AppendLockKind> {
 public:
  // Opens the native file `path` for appending (creating it) and takes the
  // lock, until Release or until the object goes.
  explicit HeldAppendLock(const std::string& path) : HeldFileLock(path) { BOOST_REQUIRE(held()); }
  // Lets the lock go and then appends nothing through the appending
  // writers' own path, which takes the lock once: a wait for it that ran
  // out marked the file for the process, and that mark goes with the test
  // (a file of a later test may get the same inode number).
  ~HeldAppendLock() {
    if (fd() < 0) return;
    AppendLockKind::SetLock(fd(), F_UNLCK);
    (void)platform::AppendWhole(fd(), "", 0);
  }
  HeldAppendLock(const HeldAppendLock&) = delete;
  HeldAppendLock& operator=(const HeldAppendLock&) = delete;

  // Appends `bytes` as the writer that holds the lock. A failure is
  // reported without throwing, so that a test may call it while an append
  // of its own waits for the lock.
  void Append(const std::string& bytes) const {
    BOOST_TEST(platform::WriteAll(fd(), bytes.data(), bytes.size()));
  }
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDAPPENDLOCK_H_
