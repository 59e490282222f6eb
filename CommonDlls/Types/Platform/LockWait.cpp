#include "Types/Platform/internal/LockWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// The files whose lock a wait of this process has given up on (a holder
// that is stopped, say), by device and inode. A few entries in place, a
// free one taken first, else the oldest mark makes room, under a lock of
// their own: nothing is allocated. The logs and the settings stores of one
// process mark a handful of files at most.
class StalledFiles {
 public:
  bool Marked(const struct stat& file) {
    std::lock_guard<std::mutex> guard(lock_);
    return Find(file) != nullptr;
  }
  void Mark(const struct stat& file) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Find(file) != nullptr) return;
    for (Entry& entry : entries_) {
      if (!entry.used) {
        entry = {file.st_dev, file.st_ino, true};
        return;
      }
    }
    entries_[next_] = {file.st_dev, file.st_ino, true};
    next_ = (next_ + 1) % kEntries;
  }
  void Clear(const struct stat& file) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Entry* entry = Find(file)) entry->used = false;
  }

 private:
  struct Entry {
    dev_t device;
    ino_t inode;
    bool used;
  };
  static constexpr std::size_t kEntries = 8;

  Entry* Find(const struct stat& file) {
    for (Entry& entry : entries_) {
      if (entry.used && entry.device == file.st_dev && entry.inode == file.st_ino) return &entry;
    }
    return nullptr;
  }

  std::mutex lock_;
  Entry entries_[kEntries] = {};
  std::size_t next_ = 0;
};

// Constant-initialised: there from the process's start, never destroyed.
StalledFiles& Stalled() {
  static StalledFiles files;
  return files;
}

// One request, again after an interruption.
LockResult Ask(int fd, LockRequest request) {
  for (;;) {
    if (request(fd) == 0) return LockResult::kTaken;
    if (errno != EINTR) break;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EACCES) return LockResult::kHeld;
  if (errno == ENOLCK) return LockResult::kNoLock;
  if (errno == EINVAL || errno == EOPNOTSUPP || errno == ENOTSUP) return LockResult::kNoLocks;
  return LockResult::kFailed;
}

}  // namespace

LockResult WaitForLock(int fd, const struct stat& file, int bound_ms, LockRequest request,
                       LockWaitHook hook, bool* waited) {
  if (waited != nullptr) *waited = false;
  StalledFiles& stalled = Stalled();
  const bool marked = stalled.Marked(file);
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(marked ? kStalledLockWaitMs : bound_ms);
  auto step = std::chrono::microseconds(100);
  bool hooked = false;
  for (;;) {
    const LockResult result = Ask(fd, request);
    if (result == LockResult::kTaken) {
      stalled.Clear(file);
      return result;
    }
    if (result == LockResult::kNoLocks || result == LockResult::kFailed) return result;
    // A file whose refusal of locks lasted a whole bound has none: it is
    // not waited for again.
    if (result == LockResult::kNoLock && marked) return result;
    if (waited != nullptr) *waited = true;
    if (!hooked) {
      hooked = true;
      if (hook != nullptr) {
        hook(file);
        continue;
      }
    }
    // Another waiter of this process has given up on the file meanwhile.
    if (!marked && stalled.Marked(file)) return result;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) {
      stalled.Mark(file);
      return result;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, end - now));
    step = std::min(step * 2, std::chrono::microseconds(10000));
  }
}

}  // namespace platform
