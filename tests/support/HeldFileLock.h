// A lock of a file held by a test through a descriptor of its own, as
// another process holds it (for one write, or stopped in a debugger for
// good), and a way to learn that a wait of this process for it began, or
// to count such waits while it stays held. The kind of lock is a policy
// (HeldAppendLock.h: the appending writers' lock of a shared file; the
// store tests: the lock file of a settings store):
//
//   struct Kind {
//     static constexpr int kOpenFlags;  // how the file is opened (O_CREAT added)
//     static int Take(int fd);          // takes the lock without waiting: 0
//     static void SetWaitHook(void (*hook)(const struct stat& file));
//   };
//
// For tests and their children alike: nothing here throws.
#ifndef TESTS_SUPPORT_HELDFILELOCK_H_
#define TESTS_SUPPORT_HELDFILELOCK_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>

#include "Types/Platform/internal/Descriptor.h"

namespace tessaron_test {

template <typename Kind>
class HeldFileLock {
 public:
  // Opens the native file `path` (creating it) and takes the lock, until
  // Release or until the object goes; held() tells whether it was taken.
  explicit HeldFileLock(const std::string& path)
      : fd_(::open(path.c_str(), Kind::kOpenFlags | O_CREAT | O_CLOEXEC, 0644)) {
    held_ = fd_.valid() && Kind::Take(fd_.get()) == 0;
  }
  ~HeldFileLock() {
    if (Armed() == this) Disarm();
  }
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

  bool held() const { return held_; }
  int fd() const { return fd_.get(); }
  // Lets the lock go (the descriptor's close does too).
  void Release() { fd_.Close(); }

  // The next wait of this process that finds this lock held and is about to
  // wait for it runs `as_holder` (the holder's last steps: an append, a
  // rotation), as the holder, and the lock is then let go: the waiting
  // step takes it at its next try. So a test knows that its step waited,
  // without a thread of its own and without timing. Checks in `as_holder`
  // must not throw (BOOST_TEST, not BOOST_REQUIRE).
  void ReleaseWhenWaitedFor(std::function<void()> as_holder = [] {}) {
    as_holder_ = std::move(as_holder);
    Arm(true);
  }
  // From now on, the waits of this process for the lock of this file that
  // find it held (or refused with ENOLCK, on a thread whose lock requests
  // fail so) and are about to wait for it are counted, and the lock stays
  // held, as by a holder that is stopped: so a test knows how many waits
  // its step made.
  void CountWaits() { Arm(false); }
  // A wait has begun since ReleaseWhenWaitedFor.
  bool waited_for() const { return waits_ > 0; }
  // The waits that began since ReleaseWhenWaitedFor or CountWaits.
  int waits() const { return waits_; }

 private:
  static HeldFileLock*& Armed() {
    static HeldFileLock* armed = nullptr;
    return armed;
  }
  void Arm(bool release) {
    release_ = release;
    waits_ = 0;
    Armed() = this;
    Kind::SetWaitHook(&OnWait);
  }
  static void Disarm() {
    Kind::SetWaitHook(nullptr);
    Armed() = nullptr;
  }
  // Acts only on a wait for the file this object holds.
  static void OnWait(const struct stat& file) {
    HeldFileLock* held = Armed();
    struct stat mine {};
    if (held == nullptr || ::fstat(held->fd_.get(), &mine) != 0 || mine.st_dev != file.st_dev ||
        mine.st_ino != file.st_ino) {
      return;
    }
    ++held->waits_;
    if (!held->release_) return;
    Disarm();
    held->as_holder_();
    held->Release();
  }

  platform::Descriptor fd_;
  bool held_ = false;
  std::function<void()> as_holder_;
  bool release_ = false;
  int waits_ = 0;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDFILELOCK_H_
