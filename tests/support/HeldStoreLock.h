// The lock file of a settings store ("<store>.lock"), held by a test as
// another process holds it while it opens or checkpoints the store: an
// exclusive flock (a process stopped in a debugger holds it for as long).
// While it is held, an opening of the store by this process waits for it
// at most the store's bound (SetStoreLockWaitForTesting) and then fails as
// on a busy store: the store gives no answer.
#ifndef TESTS_SUPPORT_HELDSTORELOCK_H_
#define TESTS_SUPPORT_HELDSTORELOCK_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <string>

#include "Types/Platform/internal/RegistryDatabase.h"
#include "support/HeldFileLock.h"

namespace tessaron_test {

struct StoreLockKind {
  static constexpr int kOpenFlags = O_RDWR;
  static int Take(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
  static void SetWaitHook(void (*hook)(const struct stat& file)) {
    platform::registry::SetStoreLockWaitHook(hook);
  }
};

// The lock file of the store `store_file` (native path), held.
class HeldStoreLock : public HeldFileLock<StoreLockKind> {
 public:
  explicit HeldStoreLock(const std::string& store_file) : HeldFileLock(store_file + ".lock") {}
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDSTORELOCK_H_
