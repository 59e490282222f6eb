#include "Types/Platform/internal/FileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Closes `fd` and gives -1 with `error` in errno, which the close may not
// change.
int Refuse(int fd, int error) {
  ::close(fd);
  errno = error;
  return -1;
}

}  // namespace

int OpenForReadingNoWait(const std::string& path, ReadableKind accept, struct stat* info,
                         int more_flags) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | more_flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Refuse(fd, errno);
  if (S_ISDIR(status.st_mode)) return Refuse(fd, EISDIR);
  const bool regular = S_ISREG(status.st_mode);
  if (!regular && accept == ReadableKind::kRegularFile) return Refuse(fd, ENXIO);
  // A regular file reads the same with or without the flag; it is cleared
  // so the descriptor is the one a plain open gives. Of the status flags it
  // was opened with only O_NONBLOCK can change, so one call clears it.
  if (regular && ::fcntl(fd, F_SETFL, O_RDONLY) != 0) return Refuse(fd, errno);
  if (info != nullptr) *info = status;
  return fd;
}

int OpenExaminedForRewrite(const std::string& path, const struct stat& examined) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != examined.st_dev ||
      opened.st_ino != examined.st_ino || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace platform
