// Paths that must stay inside a folder: resolving a path to the place it
// really names (every symbolic link on the way followed) and telling whether
// that place lies inside a given folder, and removing a folder tree without
// ever following a symbolic link out of it. For commands that delete or
// start what an outside text names below a folder of the caller.
//
// All paths are native. Nothing here logs; running out of memory throws
// std::bad_alloc, with every folder this opened closed again.
//
// Thread safety: any thread may call. The answer describes the file system
// at the moment of the call; the caller acts on the resolved path, so a link
// put in place afterwards on the way to it is not followed through a name
// that was checked before.
#ifndef TYPES_PLATFORM_INTERNAL_CONTAINEDPATH_H_
#define TYPES_PLATFORM_INTERNAL_CONTAINEDPATH_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

// How the last name of a path counts.
enum class LastName {
  kFollow,  // a link there is followed to where it leads
  kKeep,    // the entry itself (a link is the link, not its target)
};

// Gives in `*canonical` the absolute path that `path` names with every
// symbolic link on the way followed and no "." or ".." left. With
// LastName::kKeep only the folder holding the last name is resolved and the
// name is appended as it stands; it must not be "." or "..". False when the
// path (with kKeep: its folder) does not exist, when the last name is
// missing or when the text is empty or holds a zero byte.
TYPES_API bool CanonicalPath(const std::string& path, LastName last, std::string* canonical);

// True when the canonical path `path` lies strictly below the canonical
// folder `folder` (the folder itself is not inside). Compares whole names.
TYPES_API bool IsInside(const std::string& folder, const std::string& path);

// Removes the entry at `path` and, when it is a folder, everything in it,
// never following a symbolic link: a link met anywhere in the tree (also
// `path` itself) is removed as a link, and what it points to stays. A file
// without its owner's write bit is read-only and stays, and so do the
// folders that hold it. Folders nested deeper than kMaxRemoveDepth below
// `path` stay too. True when nothing is left at `path`.
constexpr int kMaxRemoveDepth = 256;
TYPES_API bool RemoveTree(const std::string& path);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_CONTAINEDPATH_H_
