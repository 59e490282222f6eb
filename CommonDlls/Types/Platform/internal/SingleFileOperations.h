// Single-file operations on native paths with the semantics of the Windows
// file functions the system's rules rely on:
//   - a file without its owner's write bit is read-only: it is not deleted,
//     not replaced by a copy or a move, whoever asks (also root); a file
//     this process may not write counts as read-only too;
//   - a copy writes a temporary file beside the target and renames it over
//     the target, so the target holds the old or the whole new content;
//     it keeps the source's permission bits and modification time; a
//     target with more than one name (hard links) is written in place
//     instead, so that it stays one file and every name sees the copy (a
//     copy that fails part way then leaves it partly written);
//   - a move renames, replacing an existing file; onto another name of the
//     same file (a hard link) it removes the source's name; across file
//     systems it copies, removes the source and only then puts the copy in
//     the target's place, so a failed move leaves both files as they were;
//   - a symbolic link is deleted, moved or replaced itself, never the file
//     it points to.
// Every function gives false on failure and sets no state. Those that
// allocate (a copy's buffer and the names of its temporary files) do so
// before anything is opened for writing: running out of memory throws
// std::bad_alloc with every file as it was.
//
// Thread safety: any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_
#define TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// ---- Pieces shared by the whole-file operations and the ones below.

// Writes all `size` bytes to `fd`, again after an interruption or a short
// write; false at the first other failure. Allocates nothing, so it may run
// once a file is open for writing.
bool WriteAll(int fd, const char* bytes, std::uint64_t size);

// The folder of the native `path` (up to its last "/"; "." for a bare name,
// "/" for a name in the root) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Read-only in the sense of the file attribute: the entry `path`, whose
// status (not following a link) is `info`, has no owner write bit, or this
// process may not write it. Root passes every access test, so the bit is
// tested on its own. A symbolic link itself is never read-only.
bool IsReadOnly(const std::string& path, const struct stat& info);

// Renames `from` to `to`. With `replace` an existing `to` is replaced;
// without it an existing `to` makes the rename fail, the test and the
// rename being one step, so a file created meanwhile is never replaced.
bool RenameInPlace(const std::string& from, const std::string& to, bool replace);

// ---- Single-file operations.

// Removes a file (anything but a folder). A read-only file stays.
TYPES_API bool DeleteFileNative(const std::string& path);

// Copies the regular file `source` to `target`. An existing target is
// refused when `fail_if_exists` is set, when it is a folder or read-only.
TYPES_API bool CopyFileNative(const std::string& source, const std::string& target,
                              bool fail_if_exists);

// Moves `source` (a file or a folder) to `target`, replacing an existing
// file; a folder or a read-only file at `target` is refused. When `target`
// is another name of the file `source` names (a hard link), the source's
// name is removed, so only the target's stays; one name spelled two ways
// (through a linked folder) is left as it is. Across file systems only a
// file can move: it is copied to a temporary file beside the target, the
// source is removed, and the copy is then renamed onto the target. When
// the source cannot be removed the copy is removed too and the call fails
// with both files as they were; should the final rename fail, the file
// goes back to the source's name (or stays whole under the temporary one).
bool MoveFileNative(const std::string& source, const std::string& target);

// Makes the regular file readable and writable by everyone, and executable
// by nobody (permission bits 0666); a read-only file stays read-only and
// becomes readable by everyone (0444). A symbolic link is not followed: the
// call fails on one. False when the file cannot be opened for reading or
// its permissions cannot be set.
bool SetEveryoneReadWrite(const std::string& path);

// Replaces the file at `path` with `bytes` without following a symbolic
// link: the bytes go to a new temporary file beside it (mode 0600, created
// exclusively), are flushed, and the temporary is renamed over `path`, so a
// link standing there is replaced itself and the file it points to stays
// untouched. A folder or a read-only file at `path` is refused. The
// temporary is removed on every failure.
TYPES_API bool ReplaceFileNoFollow(const std::string& path, const std::string& bytes);

// Removes the folder at `path` when it is empty (a link is not followed).
TYPES_API bool RemoveEmptyFolder(const std::string& path);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_
