// Opening a file for reading, an examined file for writing anew, or a file
// for appending, without ever waiting in the open.
//
// A plain open(2) of a named pipe waits until a writer comes (for writing:
// a reader), and one of a terminal or modem device can wait for a carrier:
// a folder walk takes such entries for files (Windows has none of them),
// and a caller that opened one the plain way would hang. This opens with
// O_NONBLOCK, so the open returns at once whatever stands under the name,
// and then looks at what it got before anything is read or written.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_NOWAITOPEN_H_
#define TYPES_PLATFORM_INTERNAL_NOWAITOPEN_H_

#include <sys/stat.h>

#include <string>

#include "Types/TypesExport.h"

namespace platform {

// What an open for reading accepts besides a folder, which is always
// refused.
enum class ReadableKind {
  // A regular file only; it comes back in blocking mode, as a plain open
  // gives it.
  kRegularFile,
  // Any entry but a folder. A regular file comes back in blocking mode;
  // anything else (a pipe, a device) stays non-blocking, so that a read of
  // it never waits either.
  kAnyButFolder,
};

// Opens the native `path` for reading, close-on-exec, without making it the
// controlling terminal, and without waiting. Returns the descriptor, which
// the caller closes, and fills `info` (when given) with its status; or -1
// with errno set: the open's own error (ENOENT, EACCES, ENXIO for a socket,
// ...), EISDIR for a folder, ENXIO for an entry that `accept` refuses (a
// named pipe, a socket or a device where a regular file is asked for), or
// the error of the status query. `more_flags` are added to the open's flags
// (O_NOFOLLOW, say).
TYPES_API int OpenForReadingNoWait(const std::string& path,
                                   ReadableKind accept = ReadableKind::kRegularFile,
                                   struct stat* info = nullptr, int more_flags = 0);

// An existing entry that a save writes in place instead of replacing it
// with a new file: anything but a regular file (a device or a pipe, which
// no file can stand in for), or a regular file with more than one name
// (hard links), which a replacement would split in two. `info` is its
// status, read without following a link or from an open descriptor.
bool IsWrittenInPlace(const struct stat& info);

// Opens the existing entry `path` (anything but a folder), examined with
// the status `examined` and chosen for writing in place (IsWrittenInPlace,
// not read-only), for writing it anew, close-on-exec, and empties it when
// it is a regular file. Opened without following a link and without
// waiting; what was chosen is decided again on what was opened, before
// anything is emptied or written: the same entry (device and inode), of
// the same kind, still written in place and still without the read-only
// attribute. An inode number can be given to a new file the moment the old
// one is removed, so the numbers alone do not tell. A name changed
// meanwhile (to a link, a pipe, another file, a file that lost its other
// names or became read-only) is refused with ESTALE, never written
// through, and so is a named pipe that no one reads (ENXIO). The descriptor
// comes back in blocking mode, so that a write to a pipe waits for its
// reader as a plain one does. Returns the descriptor, which the caller
// closes, or -1.
int OpenExaminedForRewrite(const std::string& path, const struct stat& examined);

// Opens the native `path` for appending, creating a missing file (0666
// less the umask) unless `create` is false (a missing file is then
// ENOENT), close-on-exec, without making it the controlling terminal and
// without waiting: a named pipe that no one reads is refused (ENXIO), and
// so is an entry with the read-only attribute (EACCES), which root's open
// would let through. The descriptor comes back in blocking mode, as for a
// rewrite; `info` gets its status. With `readable` a regular file that this
// process may read comes back open for reading too (its last byte tells an
// append whether the file ends inside a line); anything else (never opened
// for reading: a named pipe would count this process as its reader), and a
// file it may only write, is opened for writing only. Returns the descriptor,
// which the caller closes, or -1 with errno set.
int OpenForAppendNoWait(const std::string& path, struct stat* info, bool create = true,
                        bool readable = false);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_NOWAITOPEN_H_
