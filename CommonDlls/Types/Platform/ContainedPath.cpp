#include "Types/Platform/internal/ContainedPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace platform {
namespace {

bool RealPath(const std::string& path, std::string* out) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return false;
  *out = real.get();
  return true;
}

// Splits `path` at its last "/" into the folder holding the last name and
// that name. False when the name is empty, "." or "..".
bool SplitLast(const std::string& path, std::string* folder, std::string* name) {
  *name = NameOf(path);
  if (name->empty() || *name == "." || *name == "..") return false;
  *folder = FolderOf(path);
  return true;
}

// The names in the open folder `dir`, "." and ".." left out. False when the
// folder cannot be listed.
bool ListNames(int dir, std::vector<std::string>* names) {
  Descriptor copy(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) return false;
  const Listing listing(::fdopendir(copy.get()));
  if (listing == nullptr) return false;
  copy.Release();  // the listing's now
  // fdopendir shares the offset with `dir`; start from the first entry.
  ::rewinddir(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
  }
  return true;
}

// Removes the entry `name` of the open folder `dir`; `depth` counts the
// folders above it below the tree's root. Every step names the entry
// relative to an open folder, so a folder swapped for a link meanwhile is
// never entered (O_NOFOLLOW) and nothing outside the tree is reached.
bool RemoveEntry(int dir, const std::string& name, int depth) {
  struct stat info {};
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) {
    if (IsReadOnly(dir, name, info)) return false;
    return ::unlinkat(dir, name.c_str(), 0) == 0;
  }
  if (depth >= kMaxRemoveDepth) return false;
  bool all = true;
  {
    Descriptor sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (!sub.valid() || !ListNames(sub.get(), &names)) return false;
    for (const std::string& inner : names) {
      if (!RemoveEntry(sub.get(), inner, depth + 1)) all = false;
    }
  }
  return all && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool CanonicalPath(const std::string& path, LastName last, std::string* canonical) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (last == LastName::kFollow) return RealPath(path, canonical);
  std::string folder;
  std::string name;
  if (!SplitLast(path, &folder, &name)) return false;
  std::string resolved;
  if (!RealPath(folder, &resolved)) return false;
  struct stat info {};
  const std::string whole = resolved == "/" ? "/" + name : resolved + "/" + name;
  if (::lstat(whole.c_str(), &info) != 0) return false;
  *canonical = whole;
  return true;
}

bool IsInside(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  // "/a/bc" is not inside "/a/b"; the root "/" ends with its separator.
  return folder.back() == '/' || path[folder.size()] == '/';
}

bool RemoveTree(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string folder;
  std::string name;
  if (!SplitLast(trimmed, &folder, &name)) return false;
  Descriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return false;
  return RemoveEntry(parent.get(), name, 0);
}

}  // namespace platform
