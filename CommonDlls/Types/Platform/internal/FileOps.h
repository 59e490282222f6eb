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
// Every function gives false on failure and sets no state.
//
// Thread safety: any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_FILEOPS_H_
#define TYPES_PLATFORM_INTERNAL_FILEOPS_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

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

#endif  // TYPES_PLATFORM_INTERNAL_FILEOPS_H_
