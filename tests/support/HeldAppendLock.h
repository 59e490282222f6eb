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
#include <functional>
#include <string>
#include <utility>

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
    BOOST_REQUIRE(SetLock(F_WRLCK) == 0);
  }
  // Lets the lock go and then appends nothing through the appending
  // writers' own path, which takes the lock once: a wait for it that ran
  // out marked the file for the process, and that mark goes with the test
  // (a file of a later test may get the same inode number).
  ~HeldAppendLock() {
    if (Armed() == this) Disarm();
    if (!fd_.valid()) return;
    SetLock(F_UNLCK);
    (void)platform::AppendWhole(fd_.get(), "", 0);
  }
  HeldAppendLock(const HeldAppendLock&) = delete;
  HeldAppendLock& operator=(const HeldAppendLock&) = delete;

  // Appends `bytes` as the writer that holds the lock. A failure is
  // reported without throwing, so that a test may call it while an append
  // of its own waits for the lock.
  void Append(const std::string& bytes) const {
    BOOST_TEST(platform::WriteAll(fd_.get(), bytes.data(), bytes.size()));
  }
  // Lets the lock go (the descriptor's close does too).
  void Release() { fd_.Close(); }

  // The next append or rotation of this process that finds this lock held
  // and is about to wait for it runs `as_holder` (the holder's last steps:
  // an append, a rotation), as the holder, and the lock is then let go: the
  // waiting append takes it at its next try. So a test knows that its
  // append waited, without a thread of its own and without timing. Checks
  // in `as_holder` must not throw (BOOST_TEST, not BOOST_REQUIRE).
  void ReleaseWhenWaitedFor(std::function<void()> as_holder = [] {}) {
    as_holder_ = std::move(as_holder);
    Armed() = this;
    platform::SetAppendLockWaitHook(&OnWait);
  }
  // An append has waited for the lock since ReleaseWhenWaitedFor.
  bool waited_for() const { return waited_for_; }

 private:
  // Sets or lets go the lock over the whole file, without waiting.
  int SetLock(short type) const {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd_.get(), F_OFD_SETLK, &whole);
  }
  static HeldAppendLock*& Armed() {
    static HeldAppendLock* armed = nullptr;
    return armed;
  }
  static void Disarm() {
    platform::SetAppendLockWaitHook(nullptr);
    Armed() = nullptr;
  }
  // Acts only on a wait for the file this object holds.
  static void OnWait(const struct stat& file) {
    HeldAppendLock* held = Armed();
    struct stat mine {};
    if (held == nullptr || ::fstat(held->fd_.get(), &mine) != 0 || mine.st_dev != file.st_dev ||
        mine.st_ino != file.st_ino) {
      return;
    }
    Disarm();
    held->waited_for_ = true;
    held->as_holder_();
    held->Release();
  }

  platform::Descriptor fd_;
  std::function<void()> as_holder_;
  bool waited_for_ = false;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELDAPPENDLOCK_H_
