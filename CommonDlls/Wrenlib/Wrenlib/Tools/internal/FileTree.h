// Walking the files of installation sets and source trees, and finding
// files whose names the checks know only without their case: the checks
// compare names in lower case, but a case-sensitive file system opens a file
// only by its real spelling. Internal to Wrenlib.
//
// Paths are Windows form. Names compare equal when File::to_lower makes them
// equal. When several entries of one folder match, the first in ordinal
// order of the real names wins, so the answer never depends on the order in
// which the file system lists a folder.
//
// The walks and the path rules they use let running out of memory through
// (std::bad_alloc), so that a check never takes a walk cut short for a
// folder without the entries left, or a name that could not be had for a
// missing one.
//
// Thread safety: no shared state; any thread may call.
#ifndef WRENLIB_TOOLS_INTERNAL_FILETREE_H_
#define WRENLIB_TOOLS_INTERNAL_FILETREE_H_

#include <functional>
#include <string>

namespace Wrenlib {
namespace Check {

// `folder`, a backslash unless it ends with one, and `name`.
std::wstring JoinPath(std::wstring folder, const std::wstring& name);

// Calls `visit` with the path of every file below `folder`, sub-folders
// included. An empty folder text names no folder (joined with the pattern it
// would name the root of the drive), so nothing is visited.
void ForEachFileBelow(const std::wstring& folder,
                      const std::function<void(const std::wstring&)>& visit);

// The path of `name` inside `folder` (one backslash between): as spelled
// when it exists, else the entry of `folder` whose name matches `name`
// without case, else "".
std::wstring FindEntryNoCase(const std::wstring& folder, const std::wstring& name);

// `path` as spelled when it exists; else the path whose names, from the
// first one after its root (drive, share or leading backslash) on, are
// replaced by the real names of matching entries; `path` unchanged when some
// name has no match.
std::wstring RealPathNoCase(const std::wstring& path);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_FILETREE_H_
