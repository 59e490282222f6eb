#include "Types/Platform/internal/NoWaitOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Types/Platform/internal/SingleFileOperations.h"

namespace platform {
namespace {

// Closes `fd` and gives -1 with `error` in errno, which the close may not
// change.
int Refuse(int fd, int error) {
  ::close(fd);
  errno = error;
  return -1;
}

// Opens `path` with `flags` and O_NONBLOCK, again after an interruption.
int OpenNoWait(const std::string& path, int flags, mode_t mode = 0) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Gives `fd`, opened with `flags` and O_NONBLOCK, back in blocking mode, as
// a plain open with `flags` gives it: of the status flags it was opened
// with only O_NONBLOCK can change, so one call with `flags` clears it.
int Blocking(int fd, int flags) {
  if (::fcntl(fd, F_SETFL, flags) != 0) return Refuse(fd, errno);
  return fd;
}

}  // namespace

int OpenForReadingNoWait(const std::string& path, ReadableKind accept, struct stat* info,
                         int more_flags) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | more_flags;
  const int fd = OpenNoWait(path, flags);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Refuse(fd, errno);
  if (S_ISDIR(status.st_mode)) return Refuse(fd, EISDIR);
  const bool regular = S_ISREG(status.st_mode);
  if (!regular && accept == ReadableKind::kRegularFile) return Refuse(fd, ENXIO);
  // A regular file reads the same with or without the flag; it is cleared
  // so the descriptor is the one a plain open gives.
  if (regular && Blocking(fd, flags) < 0) return -1;
  if (info != nullptr) *info = status;
  return fd;
}

bool IsWrittenInPlace(const struct stat& info) {
  return !S_ISREG(info.st_mode) || info.st_nlink > 1;
}

int OpenExaminedForRewrite(const std::string& path, const struct stat& examined) {
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  const int fd = OpenNoWait(path, flags);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return Refuse(fd, errno);
  // The open itself has found the entry writable by this process.
  if (opened.st_dev != examined.st_dev || opened.st_ino != examined.st_ino ||
      (opened.st_mode & S_IFMT) != (examined.st_mode & S_IFMT) || !IsWrittenInPlace(opened) ||
      HasReadOnlyBit(opened)) {
    return Refuse(fd, ESTALE);
  }
  if (S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) return Refuse(fd, errno);
  return Blocking(fd, flags);
}

int OpenForAppendNoWait(const std::string& path, struct stat* info, bool create, bool readable) {
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
  // Read access is asked for only where the name gives a regular file (or
  // none, which is created): opened for reading, a named pipe would have
  // this process for its reader for a moment, which wakes a writer that
  // waits for one (and that writer then writes into a pipe no one reads).
  // What was opened is looked at again below.
  struct stat named {};
  if (readable &&
      (::stat(path.c_str(), &named) == 0 ? S_ISREG(named.st_mode) : errno == ENOENT && create)) {
    const int both = (flags & ~O_WRONLY) | O_RDWR;
    const int fd = OpenNoWait(path, both, 0666);
    if (fd >= 0) {
      if (::fstat(fd, info) != 0) return Refuse(fd, errno);
      if (S_ISREG(info->st_mode)) {
        if (HasReadOnlyBit(*info)) return Refuse(fd, EACCES);
        return Blocking(fd, both);
      }
      // Not a regular file (the name changed meanwhile): opened again below
      // for writing only, so that a named pipe no one reads is refused.
      ::close(fd);
    } else if (errno != EACCES) {
      return -1;
    }
  }
  const int fd = OpenNoWait(path, flags, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, info) != 0) return Refuse(fd, errno);
  if (HasReadOnlyBit(*info)) return Refuse(fd, EACCES);
  return Blocking(fd, flags);
}

}  // namespace platform
