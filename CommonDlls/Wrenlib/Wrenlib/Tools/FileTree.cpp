#include "Wrenlib/Tools/internal/FileTree.h"

#include <cstddef>

#include "Types/Base/File.h"
#include "Types/Base/internal/PathRules.h"

namespace Wrenlib {
namespace Check {
namespace {

using TypesDll::File;
namespace rules = TypesDll::path_rules;

// The length of the root of `path` that is taken as spelled: "x:", the
// "\\server\share" of a UNC path, or nothing for a path that starts with a
// name or a single backslash.
std::size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return 2;
  if (path.compare(0, 2, L"\\\\") == 0) {
    std::size_t share = path.find(L'\\', 2);
    if (share == std::wstring::npos) return path.size();
    std::size_t end = path.find(L'\\', share + 1);
    return end == std::wstring::npos ? path.size() : end;
  }
  return 0;
}

}  // namespace

std::wstring JoinPath(std::wstring folder, const std::wstring& name) {
  rules::AddSlash(folder);
  return folder + name;
}

void ForEachFileBelow(const std::wstring& folder,
                      const std::function<void(const std::wstring&)>& visit) {
  if (folder.empty()) return;
  rules::EnumerateFiles(
      JoinPath(folder, L"*.*"),
      [&](const std::wstring& path) {
        visit(path);
        return true;
      },
      true, File::files);
}

std::wstring FindEntryNoCase(const std::wstring& folder, const std::wstring& name) {
  const std::wstring exact = JoinPath(folder, name);
  if (rules::Exists(exact)) return exact;
  const std::wstring wanted = rules::ToLower(name);
  std::wstring best;
  rules::EnumerateFiles(
      JoinPath(folder, L"*.*"),
      [&](const std::wstring& entry) {
        std::wstring real = rules::FileName(entry);
        if (rules::ToLower(real) == wanted && (best.empty() || real < best)) best = real;
        return true;
      },
      false, File::folders_and_files);
  return best.empty() ? std::wstring() : JoinPath(folder, best);
}

std::wstring RealPathNoCase(const std::wstring& path) {
  if (rules::Exists(path)) return path;
  std::size_t at = RootLength(path);
  std::wstring resolved = path.substr(0, at);
  while (at < path.size()) {
    // `at` is on a backslash, or at the start of a path without a root.
    std::size_t start = path[at] == L'\\' ? at + 1 : at;
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring name = path.substr(start, end - start);
    std::wstring next = resolved + path.substr(at, start - at) + name;
    if (!name.empty() && !rules::Exists(next)) {
      // A name right after a leading backslash lies in the drive's root; the
      // first name of a relative path has no folder to look in.
      if (resolved.empty() && start == at) return path;
      next = FindEntryNoCase(resolved.empty() ? std::wstring(L"\\") : resolved, name);
      if (next.empty()) return path;
    }
    resolved = next;
    at = end;
  }
  return resolved;
}

}  // namespace Check
}  // namespace Wrenlib
