#include "Types/Platform/internal/SingleFileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/LockWait.h"
#include "Types/Platform/internal/NoWaitOpen.h"
#include "Types/Platform/internal/System.h"

namespace platform {

namespace {

// Writes `size` bytes to `fd`, again after an interruption or a short
// write, until the first other failure; gives how many were written.
std::uint64_t WriteUntilFailure(int fd, const char* bytes, std::uint64_t size) {
  std::uint64_t done = 0;
  while (done < size) {
    const std::uint64_t left = size - done;
    const std::size_t chunk =
        left > (std::uint64_t{1} << 30) ? (std::size_t{1} << 30) : static_cast<std::size_t>(left);
    const ssize_t written = ::write(fd, bytes + done, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::uint64_t>(written);
  }
  return done;
}

std::atomic<LockWaitHook> append_lock_wait_hook{nullptr};

// Sets (F_WRLCK) or lets go (F_UNLCK) the open-file-description lock over
// the whole file, whatever it grows to, without waiting.
int SetAppendLock(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &whole);
}

// The lock every appending writer and the rotation take on the open file
// (AppendWhole, RotateWhenLarger), owned from the instant it is taken and
// let go when the object goes. Taking it waits for another writer at most
// kAppendLockWaitMs (WaitForLock): a writer holds it for one write only,
// but one that is stopped (in a debugger, say) must not stop every other
// writer for good, nor cost each of this process's appends the whole
// bound. A file system that refuses the lock has none. Allocates nothing.
class AppendLock {
 public:
  // Takes the lock on `fd`, whose status is `file`. A file that is not a
  // regular one has none.
  AppendLock(int fd, const struct stat& file)
      : fd_(fd), state_(S_ISREG(file.st_mode) ? Take(fd, file) : kWithout) {}
  ~AppendLock() {
    if (state_ == kHeld) SetAppendLock(fd_, F_UNLCK);
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

  // The writer may go on: it holds the lock, or the file has none.
  bool may_write() const { return state_ != kNotTaken; }
  // Only while it is held does the file grow by this writer's bytes alone.
  bool held() const { return state_ == kHeld; }

 private:
  enum State {
    kHeld,
    // Not a regular file, or one whose file system refuses the lock:
    // nothing keeps other writers out.
    kWithout,
    // Held by another writer beyond the wait, or an error.
    kNotTaken,
  };

  static State Take(int fd, const struct stat& file) {
    const LockResult result = WaitForLock(
        fd, file, kAppendLockWaitMs, [](int lock_fd) { return SetAppendLock(lock_fd, F_WRLCK); },
        append_lock_wait_hook.load());
    switch (result) {
      case LockResult::kTaken:
        return kHeld;
      case LockResult::kNoLock:
      case LockResult::kNoLocks:
        return kWithout;
      default:
        return kNotTaken;
    }
  }

  int fd_;
  State state_;
};

// Whether an append's lead goes into the file `fd`, whose status under the
// append's lock is `file` (AppendWhole, LeadWhen).
bool LeadGoesTo(int fd, const struct stat& file, LeadWhen when) {
  if (file.st_size == 0) return false;
  if (when == LeadWhen::kAfterContent) return true;
  char last = '\n';
  ssize_t got;
  while ((got = ::pread(fd, &last, 1, file.st_size - 1)) < 0 && errno == EINTR) {
  }
  return got == 1 && last != '\n';
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::uint64_t size) {
  return WriteUntilFailure(fd, bytes, size) == size;
}

Appended AppendWhole(int fd, const char* bytes, std::uint64_t size, std::uint64_t lead,
                     LeadWhen when) {
  struct stat before {};
  if (::fstat(fd, &before) != 0) return {false, 0};
  const bool named = before.st_nlink > 0;
  const AppendLock lock(fd, before);
  if (!lock.may_write()) return {false, 0};
  // Under the lock the file grows only by this write: its size now is
  // where this write begins and what a take-back cuts it back to.
  if (lock.held() && ::fstat(fd, &before) != 0) return {false, 0};
  // A file whose last name went while this writer waited (a log rotated
  // twice meanwhile) gets nothing: the bytes would be lost in it. (A file
  // that had no name to begin with, made in memory say, is written.)
  if (named && before.st_nlink == 0) return {false, 0};
  if (!LeadGoesTo(fd, before, when)) {
    bytes += lead;
    size -= lead;
    lead = 0;
  }
  const std::uint64_t written = WriteUntilFailure(fd, bytes, size);
  if (written == size) return {true, written - lead};
  // Without the lock another writer's bytes may follow the part written
  // already: a cut would remove them.
  if (written == 0 || (lock.held() && ::ftruncate(fd, before.st_size) == 0)) return {false, 0};
  // The part written stays: the caller must not write it again.
  return {false, written > lead ? written - lead : 0};
}

bool RotateWhenLarger(const std::string& path, const std::string& backup, std::uint64_t limit) {
  struct stat opened {};
  const Descriptor file(OpenForAppendNoWait(path, &opened, false));
  if (!file.valid() || !S_ISREG(opened.st_mode)) return false;
  const AppendLock lock(file.get(), opened);
  if (!lock.may_write() || ::fstat(file.get(), &opened) != 0 ||
      static_cast<std::uint64_t>(opened.st_size) <= limit) {
    return false;
  }
  // Another writer that rotated the log meanwhile has moved this file to
  // `backup`, and the name may name a new log by now.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    return false;
  }
  DeleteFileNative(backup);
  return MoveFileNative(path, backup);
}

void SetAppendLockWaitHook(void (*hook)(const struct stat& file)) {
  append_lock_wait_hook.store(hook);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasReadOnlyBit(const struct stat& info) {
  return !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool IsReadOnly(int folder, const std::string& name, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return false;
  return HasReadOnlyBit(info) || ::faccessat(folder, name.c_str(), W_OK, 0) != 0;
}

bool IsReadOnly(const std::string& path, const struct stat& info) {
  return IsReadOnly(AT_FDCWD, path, info);
}

bool RenameInPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without the flag: a hard link fails on an existing name.
  // The old name that cannot be removed takes the new one back with it, so
  // that a rename that did not happen is not reported as done.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

namespace {

// The temporary file's name keeps at most this much of the name it stands
// beside, so that it stays within the file system's name limit.
constexpr std::size_t kTemporaryNameKeep = 200;
constexpr std::size_t kTemporaryDigits = 12;
// Names tried before a temporary file is given up.
constexpr int kTemporaryAttempts = 16;

}  // namespace

TemporaryFile::TemporaryFile(const std::string& beside) {
  name_ = FolderOf(beside) + "/." + NameOf(beside).substr(0, kTemporaryNameKeep) + ".";
  digits_ = name_.size();
  name_.append(kTemporaryDigits, '0');
  name_ += ".tmp";
}

TemporaryFile::~TemporaryFile() {
  fd_.Close();
  if (made_) ::unlink(name_.c_str());
}

bool TemporaryFile::Create(mode_t mode) {
  static const char kHex[] = "0123456789abcdef";
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    unsigned char random[kTemporaryDigits / 2];
    FillRandom(random, sizeof random);
    for (std::size_t i = 0; i < sizeof random; ++i) {
      name_[digits_ + 2 * i] = kHex[random[i] >> 4];
      name_[digits_ + 2 * i + 1] = kHex[random[i] & 0xF];
    }
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      fd_ = Descriptor(fd);
      made_ = true;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TemporaryFile::Finish() {
  const bool synced = ::fsync(fd_.get()) == 0;
  return fd_.Close() && synced;
}

bool TemporaryFile::PlaceAt(const std::string& target, bool replace) {
  if (!RenameInPlace(name_, target, replace)) return false;
  made_ = false;
  return true;
}

TemporaryFolder::TemporaryFolder(const std::string& parent, const std::string& prefix)
    : path_(parent + "/" + prefix + "XXXXXX") {
  if (::mkdtemp(path_.data()) != nullptr) OpenMade();
}

TemporaryFolder::TemporaryFolder(const std::string& path) : path_(path) {
  // The mode mkdtemp gives: only this user enters.
  if (::mkdir(path_.c_str(), 0700) == 0) OpenMade();
}

void TemporaryFolder::OpenMade() {
  folder_ = Descriptor(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder_.valid()) ::rmdir(path_.c_str());  // new and empty
}

TemporaryFolder::~TemporaryFolder() {
  if (!folder_.valid()) return;
  // The listing is read into a buffer of its own, again from the start
  // after each pass that removed something, until a pass finds nothing
  // left to remove.
  alignas(struct dirent64) char listing[4096];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(folder_.get(), 0, SEEK_SET) != 0) break;
    ssize_t got;
    while ((got = ::getdents64(folder_.get(), listing, sizeof listing)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(listing + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        removed = ::unlinkat(folder_.get(), name, 0) == 0 || removed;
      }
    }
  }
  folder_.Close();
  ::rmdir(path_.c_str());
}

OwnedFile::~OwnedFile() {
  // The caller's own file: its read-only bit does not keep it.
  if (owned_) ::unlink(path_.c_str());
}

namespace {

// What stands at `path` now, without following a link: 0 nothing, 1 a
// folder, 2 a read-only file, 3 another entry; -1 when it cannot be told.
// `info` gets its status.
int TargetKind(const std::string& path, struct stat& info) {
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : -1;
  if (S_ISDIR(info.st_mode)) return 1;
  return IsReadOnly(path, info) ? 2 : 3;
}
int TargetKind(const std::string& path) {
  struct stat info {};
  return TargetKind(path, info);
}

// What a copy moves at a time. The buffer, like everything else a copy
// allocates, is made before anything is opened for writing: a copy that
// runs out of memory leaves its target as it was and no temporary file.
constexpr std::size_t kCopyChunk = std::size_t{1} << 16;
using CopyBuffer = std::unique_ptr<char[]>;

CopyBuffer NewCopyBuffer() { return CopyBuffer(new char[kCopyChunk]); }

// Copies what is left of `from` to `to` through `buffer` (kCopyChunk bytes).
bool CopyAll(int from, int to, char* buffer) {
  for (;;) {
    const ssize_t got = ::read(from, buffer, kCopyChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::uint64_t>(got))) return false;
  }
}

// Copies the open regular file `in`, whose status is `info`, through
// `buffer` into the new file `out`, with the source's permission bits and
// times. Allocates nothing.
bool CopyIntoNew(int in, const struct stat& info, int out, char* buffer) {
  if (::fchmod(out, info.st_mode & 07777) != 0 || !CopyAll(in, out, buffer)) return false;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  return ::futimens(out, times) == 0;
}

// True when the folder `folder` lists both `a` and `b`, spelled as given.
// A folder that compares names without case lists one entry under one
// spelling, however the path spelled it.
bool ListsBoth(const std::string& folder, const std::string& a, const std::string& b) {
  const Listing listing(::opendir(folder.c_str()));
  if (listing == nullptr) return false;
  bool seen_a = false;
  bool seen_b = false;
  while (const struct dirent* entry = ::readdir(listing.get())) {
    seen_a = seen_a || a == entry->d_name;
    seen_b = seen_b || b == entry->d_name;
    if (seen_a && seen_b) break;
  }
  return seen_a && seen_b;
}

// True when `source` and `target` (with the statuses `from` and `to`) are
// two names of one file, hard links: one file with more than one link, and
// two entries, not one entry reached through two spellings (through a
// linked folder, or a name in another letter case in a folder that
// compares without case), which must never be removed. In one folder, two
// names are two entries only when the folder lists both: on a case-
// sensitive file system "A.txt" and "a.txt" can be two links of one file.
bool AreTwoNamesOfOneFile(const std::string& source, const struct stat& from,
                          const std::string& target, const struct stat& to) {
  if (from.st_dev != to.st_dev || from.st_ino != to.st_ino || S_ISDIR(from.st_mode) ||
      from.st_nlink < 2) {
    return false;
  }
  struct stat a {};
  struct stat b {};
  const std::string folder = FolderOf(source);
  if (::stat(folder.c_str(), &a) != 0 || ::stat(FolderOf(target).c_str(), &b) != 0) {
    return false;
  }
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return true;
  const std::string source_name = NameOf(source);
  const std::string target_name = NameOf(target);
  return source_name != target_name && ListsBoth(folder, source_name, target_name);
}

// Copies the open regular file `in`, whose status is `info`, through
// `buffer` into the existing regular file `target` (status `present`, read
// without following a link) in place: emptied and written, so that every
// name of it sees the copy. The source's permission bits and times are
// given to it where this process may set them (it may write to a file it
// does not own). Allocates nothing. A copy that fails part way leaves the
// target partly written. A target that is no longer the file examined, or
// no longer one to write in place, is refused.
bool CopyIntoExisting(int in, const struct stat& info, const std::string& target,
                      const struct stat& present, char* buffer) {
  Descriptor out(OpenExaminedForRewrite(target, present));
  if (!out.valid()) return false;
  bool ok = CopyAll(in, out.get(), buffer);
  if (ok) {
    (void)::fchmod(out.get(), info.st_mode & 07777);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    (void)::futimens(out.get(), times);
  }
  return out.Close() && ok;
}

}  // namespace

bool DeleteFileNative(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode) || IsReadOnly(path, info)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool CopyFileNative(const std::string& source, const std::string& target, bool fail_if_exists) {
  if (source.empty() || target.empty()) return false;
  struct stat present {};
  int kind = TargetKind(target, present);
  if (kind < 0 || kind == 1 || kind == 2 || (kind == 3 && fail_if_exists)) return false;
  struct stat info {};
  Descriptor in(OpenForReadingNoWait(source, ReadableKind::kRegularFile, &info));
  if (!in.valid()) return false;
  const CopyBuffer buffer = NewCopyBuffer();
  // A target with more than one name is written in place, so that it stays
  // one file; unless it is the source itself, which emptying would destroy.
  if (kind == 3 && S_ISREG(present.st_mode) && IsWrittenInPlace(present) &&
      (present.st_dev != info.st_dev || present.st_ino != info.st_ino)) {
    return CopyIntoExisting(in.get(), info, target, present, buffer.get());
  }
  return ReplaceAtomically(target, 0600, !fail_if_exists,
                           [&](int out) { return CopyIntoNew(in.get(), info, out, buffer.get()); });
}

bool MoveFileNative(const std::string& source, const std::string& target) {
  struct stat info {};
  if (source.empty() || target.empty() || ::lstat(source.c_str(), &info) != 0) return false;
  struct stat present {};
  int kind = TargetKind(target, present);
  if (kind < 0 || kind == 1 || kind == 2) return false;
  // rename() does nothing when both names are links to one file; the move
  // removes the source's name, so that only the target's stays.
  if (kind == 3 && AreTwoNamesOfOneFile(source, info, target, present)) {
    return ::unlink(source.c_str()) == 0;
  }
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV || !S_ISREG(info.st_mode)) return false;
  // Across file systems the target is replaced only once the source is
  // gone: the copy waits beside the target under a temporary name, the
  // source is removed, and only then the copy takes the target's place
  // (a rename within the target's file system). When the source cannot be
  // removed, the copy goes again and both files stay as they were. The
  // names of both temporaries are made before the first is written.
  const CopyBuffer buffer = NewCopyBuffer();
  TemporaryFile copy(target);
  TemporaryFile returned(source);
  struct stat copied {};
  Descriptor in(OpenForReadingNoWait(source, ReadableKind::kRegularFile, &copied, O_NOFOLLOW));
  if (!in.valid() || !copy.Create(0600) ||
      !CopyIntoNew(in.get(), copied, copy.fd(), buffer.get()) || !copy.Finish()) {
    return false;
  }
  in.Close();
  if (::unlink(source.c_str()) != 0) return false;
  if (copy.PlaceAt(target, true)) return true;
  // The target's place could not be taken after all: the file goes back
  // to the source's name, or else stays whole under the temporary name.
  Descriptor back(
      OpenForReadingNoWait(copy.name(), ReadableKind::kRegularFile, &copied, O_NOFOLLOW));
  if (!back.valid() || !returned.Create(0600) ||
      !CopyIntoNew(back.get(), copied, returned.fd(), buffer.get()) || !returned.Finish() ||
      !returned.PlaceAt(source, false)) {
    copy.Keep();
  }
  return false;
}

bool SetEveryoneReadWrite(const std::string& path) {
  if (path.empty()) return false;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The owner's write bit is the read-only attribute, which a change of
  // rights leaves as it is: a read-only file becomes readable by all.
  return ::fchmod(fd.get(), HasReadOnlyBit(info) ? 0444 : 0666) == 0;
}

bool ReplaceFileNoFollow(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  int kind = TargetKind(path);
  if (kind < 0 || kind == 1 || kind == 2) return false;
  // The rename replaces a link at `path` itself, never its target.
  return ReplaceAtomically(path, 0600, true,
                           [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

bool RemoveEmptyFolder(const std::string& path) {
  return !path.empty() && ::rmdir(path.c_str()) == 0;
}

}  // namespace platform
