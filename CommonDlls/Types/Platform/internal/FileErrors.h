// What the error of a failed file operation says: about the file (or the
// way to it), or nothing about it. A failure of the first kind lasts until
// the file or the way to it changes; one of the second kind passes, and the
// same operation may work a moment later.
//
// Thread safety: no state.
#ifndef TYPES_PLATFORM_INTERNAL_FILEERRORS_H_
#define TYPES_PLATFORM_INTERNAL_FILEERRORS_H_

#include <cerrno>

namespace platform {

// True for an errno of opening, sizing, reading or listing a file or folder
// that tells about it or the way to it: missing, not of the kind asked, a
// name that cannot be followed, no right to open it, a file system that
// takes no writes, a handle that has no file open for the operation. Every
// other error (the descriptor limit, a kernel short of memory, an I/O error
// of a network folder, a time-out) says nothing about the file.
inline bool TellsAboutTheFile(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case ESPIPE:
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF:
      return true;
    default:
      return false;
  }
}

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_FILEERRORS_H_
