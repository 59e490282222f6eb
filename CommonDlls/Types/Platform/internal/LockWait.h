// The bounded wait for a file lock that another process may hold: the one
// way the platform layer waits for such a lock (the appending writers' lock
// of a shared log, the lock file of a settings store), so that a holder
// that is stopped (in a debugger, in a terminal) never stops the others.
//
// The lock is asked for without waiting, again after pauses that grow from
// a tenth of a millisecond to ten, for at most the caller's bound. A wait
// that runs out marks the file (its device and inode) for the whole
// process: from then on every wait of this process for a lock of that file
// lasts at most kStalledLockWaitMs, until one of them takes the lock, which
// clears the mark. So a stopped holder costs each other process one bound,
// however many threads and calls come after. A wait that finds the file
// marked by another waiter meanwhile gives up at once. A few files are
// marked at a time; a new mark takes the place of the oldest. Nothing is
// allocated.
//
// Thread safety: any thread may call; the marks are shared under a lock of
// their own.
#ifndef TYPES_PLATFORM_INTERNAL_LOCKWAIT_H_
#define TYPES_PLATFORM_INTERNAL_LOCKWAIT_H_

#include <sys/stat.h>

namespace platform {

// How long a wait for the lock of a file lasts once a wait for it ran out,
// in milliseconds.
constexpr int kStalledLockWaitMs = 10;

// What a request for a lock gave.
enum class LockResult {
  kTaken,
  kHeld,     // another holder has it
  kNoLock,   // ENOLCK: no lock to be had now, or none on this file system
  kNoLocks,  // the file system keeps no such locks (EINVAL, EOPNOTSUPP)
  kFailed,   // any other error
};

// One request for an exclusive lock on the open file `fd` that does not
// wait: 0 when it was taken, else -1 with errno (EAGAIN, EWOULDBLOCK or
// EACCES while another holder has it).
using LockRequest = int (*)(int fd);

// Runs on the waiting thread, with the file's status, when a wait finds the
// lock held, or refused with ENOLCK, and is about to wait for it (for
// tests).
using LockWaitHook = void (*)(const struct stat& file);

// Takes the lock of the open file `fd`, whose status is `file`, through
// `request`, again after an interruption. A lock held by another holder is
// waited for at most `bound_ms` (kStalledLockWaitMs while the file is
// marked; see above). ENOLCK is waited for the same way, as the kernel gives
// it for want of memory for a lock as well as where the file system keeps
// none: only a refusal that lasts the whole bound counts as the latter, and
// a file marked so gives kNoLock at once. Any other refusal ends the wait
// at once. Gives kTaken, or the refusal that ended the wait.
//
// `hook` (may be null) runs once, at the first refusal that begins a wait
// (the lock held, or ENOLCK), and the lock is then asked for again at
// once. `*waited` (when not null) tells whether the lock was refused before
// it was taken.
LockResult WaitForLock(int fd, const struct stat& file, int bound_ms, LockRequest request,
                       LockWaitHook hook, bool* waited = nullptr);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_LOCKWAIT_H_
