// The lock file of a settings store, held as another process holds it while
// it opens or checkpoints the store; and a store that refuses every write
// for one scope because of it, as while that process is stopped.
#ifndef TESTS_SUPPORT_HELDSTORELOCK_H_
#define TESTS_SUPPORT_HELDSTORELOCK_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "support/HeldFileLock.h"
#include "support/TempRegistry.h"

namespace tessaron_test {

// The lock file of a store, as HeldFileLock takes it: an exclusive flock (a
// process stopped in a debugger holds it for as long).
struct StoreLockKind {
  static constexpr int kOpenFlags = O_RDWR;
  static int Take(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
  static void SetWaitHook(void (*hook)(const struct stat& file)) {
    platform::registry::SetStoreLockWaitHook(hook);
  }
};

// The lock file of the store `store_file`, held.
class HeldStoreLock : public HeldFileLock<StoreLockKind> {
 public:
  explicit HeldStoreLock(const std::string& store_file) : HeldFileLock(store_file + ".lock") {}
};

// For one scope, the current user's store of `registry` refuses every write
// and gives no answer for every read (ERROR_BUSY), as while another process
// that holds its lock file is stopped: the stores of this process are
// closed, so that the next use opens them, and the lock file is held, each
// opening giving up on it after a millisecond instead of the store's bound.
// The outcome depends on no timing: the lock is held throughout. When the
// scope ends the lock goes, the bound is restored and the store is opened
// once (which clears the process's mark of a lock that stayed held): it
// takes writes again. No store may be in use on another thread meanwhile.
class RefusingStore {
 public:
  explicit RefusingStore(const TempRegistry& registry) : held_(registry.CurrentUserFile()) {
    BOOST_REQUIRE(held_.held());
    platform::ResetRegistryStores();
    platform::registry::SetStoreLockWaitForTesting(1);
  }
  ~RefusingStore() {
    held_.Release();
    platform::registry::SetStoreLockWaitForTesting(0);
    (void)ReadRaw(platform::HKEY_CURRENT_USER, L"Software", L"");
  }
  RefusingStore(const RefusingStore&) = delete;
  RefusingStore& operator=(const RefusingStore&) = delete;

 private:
  HeldStoreLock held_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDSTORELOCK_H_
