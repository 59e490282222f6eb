#include "Types/Platform/internal/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Types/Platform/internal/Descriptor.h"

namespace platform {
namespace {

// Read-only in the sense of the file attribute: no owner write bit, or no
// write access for this process. Root passes every access test, so the bit
// is tested on its own.
bool IsReadOnly(const std::string& path, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return false;
  return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// What stands at `path` now, without following a link: 0 nothing, 1 a
// folder, 2 a read-only file, 3 another entry; -1 when it cannot be told.
int TargetKind(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : -1;
  if (S_ISDIR(info.st_mode)) return 1;
  return IsReadOnly(path, info) ? 2 : 3;
}

bool WriteAll(int to, const char* p, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(to, p, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CopyAll(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool RenameInPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without the flag: a hard link fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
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
  int kind = TargetKind(target);
  if (kind < 0 || kind == 1 || kind == 2 || (kind == 3 && fail_if_exists)) return false;
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::string name = FolderOf(target) + "/.copy.XXXXXX";
  Descriptor out(::mkostemp(name.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  bool ok = ::fchmod(out.get(), info.st_mode & 07777) == 0 && CopyAll(in.get(), out.get());
  if (ok) {
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ok = ::futimens(out.get(), times) == 0 && ::fsync(out.get()) == 0;
  }
  ok = out.Close() && ok;
  ok = ok && RenameInPlace(name, target, !fail_if_exists);
  if (!ok) ::unlink(name.c_str());
  return ok;
}

bool MoveFileNative(const std::string& source, const std::string& target) {
  struct stat info {};
  if (source.empty() || target.empty() || ::lstat(source.c_str(), &info) != 0) return false;
  int kind = TargetKind(target);
  if (kind < 0 || kind == 1 || kind == 2) return false;
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV || !S_ISREG(info.st_mode)) return false;
  if (!CopyFileNative(source, target, false)) return false;
  if (::unlink(source.c_str()) == 0) return true;
  // The source stays: take the copy back, so the file is not there twice.
  ::unlink(target.c_str());
  return false;
}

bool SetEveryoneReadWrite(const std::string& path) {
  if (path.empty()) return false;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The owner's write bit is the read-only attribute, which a change of
  // rights leaves as it is: a read-only file becomes readable by all.
  return ::fchmod(fd.get(), (info.st_mode & S_IWUSR) != 0 ? 0666 : 0444) == 0;
}

bool ReplaceFileNoFollow(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  int kind = TargetKind(path);
  if (kind < 0 || kind == 1 || kind == 2) return false;
  std::string name = FolderOf(path) + "/.replace.XXXXXX";
  Descriptor out(::mkostemp(name.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  bool ok = WriteAll(out.get(), bytes.data(), bytes.size()) && ::fsync(out.get()) == 0;
  ok = out.Close() && ok;
  // rename() replaces a link at `path` itself, never its target.
  ok = ok && ::rename(name.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(name.c_str());
  return ok;
}

bool RemoveEmptyFolder(const std::string& path) {
  return !path.empty() && ::rmdir(path.c_str()) == 0;
}

}  // namespace platform
