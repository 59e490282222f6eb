// File operations that change files or walk folders. Paths are Windows form;
// the platform's mapper gives the native names, and the platform's file
// operations give the Windows semantics (read-only files, replacing moves,
// copies across file systems).
//
// No operation lets an exception of its own out: each exported one runs
// under the one guard, which turns an exception (running out of memory
// above all) into its failure result; a walk over a folder tree gives the
// count of what it finished before. Below the guard the path rules and the
// moves are the forms that let the exception through: the exported ones
// would give an empty name or false, taken here for a real answer (a
// missing source "renamed", a file matched by a pattern it does not fit).
// An exception a caller's callback raises is the caller's: it is carried
// past the guard and reaches the caller. The platform's copies and moves
// allocate all they need before they open a file for writing, so that no
// failure of that kind leaves a file half written or a temporary file
// behind.
#include <boost/filesystem.hpp>
#include <new>
#include <set>

#include "Types/Base/File.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathChars.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/FileErrors.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace fs = boost::filesystem;

namespace TypesDll {
namespace {

using internal::CarriedPastGuard;
using internal::OrOnException;
using path_chars::kSlash;
using path_chars::Lit;
using path_chars::Text;
using path_rules::Exists;
using path_rules::Extension;
using path_rules::FileName;
using path_rules::FileNameCutExtension;
using path_rules::FilePath;
using path_rules::ToLower;

template <typename Char>
Text<Char> WithSlash(Text<Char> folder) {
  path_rules::AddSlash(folder);
  return folder;
}

// A native (UTF-8) name in the caller's width; false when the name is not
// UTF-8, which no Windows-form path could name.
bool FromNative(const std::string& native, std::string& out) {
  for (unsigned char c : native) {
    if (c >= 0x80) {
      if (!platform::IsUtf8PathName(native.data(), native.size())) return false;
      break;
    }
  }
  out = native;
  return true;
}
bool FromNative(const std::string& native, std::wstring& out) {
  std::string checked;
  if (!FromNative(native, checked)) return false;
  out = platform::Utf8ToUtf16(native.data(), native.size());
  return true;
}

// The last part of a name pattern: base and extension, lower-cased; "*"
// matches anything.
template <typename Char>
struct NamePattern {
  Text<Char> base;
  Text<Char> extension;

  explicit NamePattern(const Text<Char>& pattern) {
    Text<Char> last = FileName(pattern);
    base = ToLower(FileNameCutExtension(last));
    extension = ToLower(Extension(last));
  }

  bool Matches(const Text<Char>& name) const {
    const Text<Char> star = Lit<Char>("*");
    if (base != star && ToLower(FileNameCutExtension(name)) != base) return false;
    return extension == star || ToLower(Extension(name)) == extension;
  }
};

// One matching entry of a walk: its Windows-form path as the caller spells
// the pattern, its native path, its name and whether it is a folder.
template <typename Char>
struct Entry {
  Text<Char> path;
  std::string native;
  Text<Char> name;
  bool folder;
};

// Walks the pattern's folder (recursively: folders before their contents,
// into every sub-folder, never through a link to a folder) and calls
// `visit` with each entry of a kind in `kinds` whose name matches. `visit`
// gives false to stop. Any error of the walk ends it; with `answered` (a
// caller that keeps what it finds, NoAnswer.h), an error that says nothing
// about the folder raises NoAnswer.
template <typename Char, typename Visit>
void Walk(const Text<Char>& pattern, bool recursive, int kinds, Visit visit,
          bool answered = false) {
  const Text<Char> folder = FilePath(pattern);
  if (folder.empty()) return;
  const std::string root = platform::ToNativePath(folder);
  if (root.empty()) return;
  const NamePattern<Char> names(pattern);
  const std::string prefix = root.back() == '/' ? root : root + "/";
  // `settle` runs before a file is visited: the recursive iterator would
  // otherwise ask, when moving on, whether the entry is a folder to enter,
  // and fail on a file the visit deleted or moved.
  auto offer = [&](const fs::directory_entry& item, auto settle) {
    std::string native = item.path().string();
    if (native.compare(0, prefix.size(), prefix) != 0) return false;
    Text<Char> relative;
    if (!FromNative(native.substr(prefix.size()), relative)) return false;
    for (Char& c : relative) {
      if (c == static_cast<Char>('/')) c = kSlash<Char>;
    }
    boost::system::error_code ec;
    bool is_folder = fs::is_directory(item.status(ec));
    if ((kinds & (is_folder ? File::folders : File::files)) == 0) return true;
    Text<Char> name = FileName(relative);
    if (!names.Matches(name)) return true;
    if (!is_folder) settle();
    return visit(Entry<Char>{folder + relative, native, name, is_folder});
  };
  boost::system::error_code ec;
  if (recursive) {
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (!offer(*it, [&it] { it.disable_recursion_pending(); })) return;
    }
  } else {
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (!offer(*it, [] {})) return;
    }
  }
  // The iterators report running out of memory as an error code; it is no
  // error of the folder that ends its walk.
  if (ec == boost::system::errc::not_enough_memory) throw std::bad_alloc();
  if (answered && ec && !platform::TellsAboutTheFile(ec.value())) throw internal::NoAnswer();
}

// Exceptions raised by a caller's callback, carried past the guard.
using CallbackExceptions = CarriedPastGuard<void>;

// A folder-wide operation: `walk` counts what it finished into the counter
// it is given, and runs the caller's callbacks through `callbacks`. An
// exception of its own ends it as any error of the walk does: the count so
// far is the result.
template <typename Walk>
int32_t CountSoFar(Walk walk) {
  CallbackExceptions callbacks;
  int32_t count = 0;
  OrOnException([&] { walk(count, callbacks); });
  callbacks.RaiseIfAny();
  return count;
}

// Counts into `count` each entry of the walk that `take` takes (gives true
// for); the walk stops at the first it refuses.
template <typename Char, typename Take>
void CountTaken(const Text<Char>& pattern, bool recursive, int kinds, int32_t& count, Take take,
                bool answered = false) {
  Walk(
      pattern, recursive, kinds,
      [&](const Entry<Char>& entry) {
        if (!take(entry.path)) return false;
        ++count;
        return true;
      },
      answered);
}

template <typename Char>
int32_t Enumerate(const Text<Char>& pattern, const std::function<bool(const Text<Char>&)>& callback,
                  bool recursive, int kinds) {
  return CountSoFar([&](int32_t& count, CallbackExceptions& callbacks) {
    CountTaken(pattern, recursive, kinds, count, [&](const Text<Char>& path) {
      return !callback || callbacks.Run([&] { return callback(path); });
    });
  });
}

// enumerate_files without its guard: running out of memory, and an
// exception of the callback, end the walk and reach the caller.
template <typename Char>
int32_t EnumerateThrowing(const Text<Char>& pattern,
                          const std::function<bool(const Text<Char>&)>& callback, bool recursive,
                          int kinds, bool answered = false) {
  int32_t count = 0;
  CountTaken(
      pattern, recursive, kinds, count,
      [&](const Text<Char>& path) { return !callback || callback(path); }, answered);
  return count;
}

template <typename Char>
int32_t DeleteFiles(const Text<Char>& pattern) {
  return CountSoFar([&](int32_t& count, CallbackExceptions&) {
    Walk(pattern, true, File::files, [&](const Entry<Char>& entry) {
      if (platform::DeleteFileNative(entry.native)) ++count;
      return true;
    });
  });
}

template <typename Char>
bool Rename(const Text<Char>& source, const Text<Char>& target) {
  return platform::MoveFileNative(platform::ToNativePath(source), platform::ToNativePath(target));
}

template <typename Char>
bool UnixRename(const Text<Char>& source, const Text<Char>& target) {
  if (!Exists(source)) return true;
  Text<Char> renamed = target;
  if (source.find(kSlash<Char>) != Text<Char>::npos &&
      target.find(kSlash<Char>) == Text<Char>::npos) {
    renamed = FilePath(source) + target;
  }
  if (File::has_extension(source) && !File::has_extension(target)) {
    renamed += static_cast<Char>('.');
    renamed += Extension(source);
  }
  if (String::isEqualNoCase(renamed, source)) return true;
  // The rename itself replaces an existing file, so the target is never
  // removed before the file is safely in its place.
  if (Rename(source, renamed)) return true;
  if (Exists(renamed)) return false;
  // A folder that cannot be made shows as the rename's failure.
  path_rules::CreateDirectories(FilePath(renamed));
  return Rename(source, renamed);
}

template <typename Char>
Text<Char> BackupName(const Text<Char>& path) {
  std::size_t dot = path.rfind(static_cast<Char>('.'));
  std::size_t slash = path.rfind(kSlash<Char>);
  if (dot == Text<Char>::npos || (slash != Text<Char>::npos && dot < slash)) return path;
  Text<Char> backup = path.substr(0, dot + 3) + static_cast<Char>('$');
  // A backup of a backup ("plan.dw$") would otherwise name the file itself.
  if (backup == path) backup += static_cast<Char>('$');
  return backup;
}

template <typename Char>
Text<Char> Backup(const Text<Char>& path) {
  if (!Exists(path)) return path;
  Text<Char> backup = BackupName(path);
  // Nothing is allocated once the file has moved.
  if (UnixRename(path, backup)) return backup;
  return path;
}

template <typename Char>
bool UniqueName(Text<Char>& path, const std::function<bool(const Text<Char>&)>& callback,
                CallbackExceptions& callbacks) {
  if (!Exists(path)) return true;
  Text<Char> folder = FilePath(path);
  // A bare name stays in its (current) folder.
  if (!folder.empty()) path_rules::AddSlash(folder);
  Text<Char> base = FileNameCutExtension(path);
  const Text<Char> extension = Extension(path);
  std::size_t close = base.rfind(static_cast<Char>(')'));
  std::size_t open = base.rfind(static_cast<Char>('('));
  if (close != Text<Char>::npos && close + 1 == base.size() && open != Text<Char>::npos &&
      open < close) {
    base.erase(open);
  }
  // Built by concatenation: braces elsewhere in the path stay as they are.
  const Text<Char> head = folder + base + static_cast<Char>('(');
  const Text<Char> tail = Lit<Char>(").") + extension;
  // Without an extension the candidate ends in a dot, which the Windows
  // file functions ignore: "notes(1)." is taken when notes(1) exists. The
  // path mapper keeps trailing dots (a native folder may end in one), so
  // the name without its dot is tested here as well.
  const bool dotted = extension.empty();
  for (uint64_t n = 1;; ++n) {
    Text<Char> candidate = head + Lit<Char>(std::to_string(n).c_str()) + tail;
    if (!Exists(candidate) && !(dotted && Exists(candidate.substr(0, candidate.size() - 1)))) {
      path.swap(candidate);
      return true;
    }
    if (callback && !callbacks.Run([&] { return callback(candidate); })) return false;
  }
}

template <typename Char>
bool UniqueNameAt(Text<Char>& path, const std::function<bool(const Text<Char>&)>& callback) {
  CallbackExceptions callbacks;
  const bool found = OrOnException(false, [&] { return UniqueName(path, callback, callbacks); });
  callbacks.RaiseIfAny();
  return found;
}

}  // namespace

// Each operation runs under the one guard at its boundary: an exception
// gives false, an empty name, or the count so far.

bool File::delete_file(const std::string& path) {
  return OrOnException(false, [&] { return path_rules::DeleteFile(path); });
}
bool File::delete_file(const std::wstring& path) {
  return OrOnException(false, [&] { return path_rules::DeleteFile(path); });
}

bool File::copy_file_with_deadlock_check(const std::string& source, const std::string& target,
                                         bool failIfExists, int) {
  return OrOnException(false, [&] {
    return platform::CopyFileNative(platform::ToNativePath(source), platform::ToNativePath(target),
                                    failIfExists);
  });
}

bool File::rename_file(const std::string& source, const std::string& target) {
  return OrOnException(false, [&] { return Rename(source, target); });
}
bool File::rename_file(const std::wstring& source, const std::wstring& target) {
  return OrOnException(false, [&] { return Rename(source, target); });
}

bool File::unix_rename_file(const std::string& source, const std::string& target) {
  return OrOnException(false, [&] { return UnixRename(source, target); });
}
bool File::unix_rename_file(const std::wstring& source, const std::wstring& target) {
  return OrOnException(false, [&] { return UnixRename(source, target); });
}

std::string File::makeBackupFileName(const std::string& path) {
  return OrOnException(std::string(), [&] { return BackupName(path); });
}
std::wstring File::makeBackupFileName(const std::wstring& path) {
  return OrOnException(std::wstring(), [&] { return BackupName(path); });
}
std::string File::create_backup_file(const std::string& path) {
  return OrOnException(std::string(), [&] { return path_rules::CreateBackup(path); });
}
std::wstring File::create_backup_file(const std::wstring& path) {
  return OrOnException(std::wstring(), [&] { return path_rules::CreateBackup(path); });
}

bool File::create_unique_countered_name(std::string& path,
                                        const std::function<bool(const std::string&)>& callback) {
  return UniqueNameAt(path, callback);
}
bool File::create_unique_countered_name(std::wstring& path,
                                        const std::function<bool(const std::wstring&)>& callback) {
  return UniqueNameAt(path, callback);
}

bool File::set_file_rights_allow_everyone_all(const std::string& path) {
  return OrOnException(
      false, [&] { return platform::SetEveryoneReadWrite(platform::ToNativePath(path)); });
}

int32_t File::enumerate_files(const std::string& pattern,
                              const std::function<bool(const std::string&)>& callback,
                              bool recursive, eFiles kinds) {
  return Enumerate(pattern, callback, recursive, kinds);
}
int32_t File::enumerate_files(const std::wstring& pattern,
                              const std::function<bool(const std::wstring&)>& callback,
                              bool recursive, eFiles kinds) {
  return Enumerate(pattern, callback, recursive, kinds);
}

int32_t path_rules::EnumerateFiles(const std::string& pattern,
                                   const std::function<bool(const std::string&)>& callback,
                                   bool recursive, int kinds) {
  return EnumerateThrowing(pattern, callback, recursive, kinds);
}
int32_t path_rules::EnumerateFiles(const std::wstring& pattern,
                                   const std::function<bool(const std::wstring&)>& callback,
                                   bool recursive, int kinds) {
  return EnumerateThrowing(pattern, callback, recursive, kinds);
}
int32_t path_rules::EnumerateFilesAnswered(const std::string& pattern,
                                           const std::function<bool(const std::string&)>& callback,
                                           bool recursive, int kinds) {
  return EnumerateThrowing(pattern, callback, recursive, kinds, true);
}

int32_t File::delete_files(const std::string& pattern) { return DeleteFiles(pattern); }
int32_t File::delete_files(const std::wstring& pattern) { return DeleteFiles(pattern); }

int32_t File::copy_files(const std::string& pattern, const std::string& target, bool failIfExists) {
  return CountSoFar([&](int32_t& count, CallbackExceptions&) {
    const std::size_t skip = FilePath(pattern).size();
    const std::string base = WithSlash(target);
    // The copies this call made: when the target lies inside the source
    // folder, the walk meets them and must not copy them again.
    std::set<std::string> made;
    Walk(pattern, true, files, [&](const Entry<char>& entry) {
      if (made.count(entry.native) != 0) return true;
      std::string parent = WithSlash(FilePath(entry.path));
      std::string folder = base + (parent.size() > skip ? parent.substr(skip) : std::string());
      // The destination folder, the target itself included, is made at the
      // first file that goes there; one that cannot be made shows as the
      // copy's failure.
      if (!path_rules::IsDirectory(folder)) path_rules::CreateDirectories(folder);
      std::string destination = platform::ToNativePath(folder + entry.name);
      if (platform::CopyFileNative(entry.native, destination, failIfExists)) {
        ++count;  // copied, whatever happens next
        made.insert(std::move(destination));
      }
      return true;
    });
  });
}

int32_t File::move_files(const std::string& pattern, const std::string& target,
                         const std::function<void(const std::string&)>& callback) {
  return CountSoFar([&](int32_t& count, CallbackExceptions& callbacks) {
    const std::string base = WithSlash(target);
    // The files this call moved: never moved again when the walk meets
    // them, never replaced by a later file of the same name.
    std::set<std::string> moved;
    Walk(pattern, true, files, [&](const Entry<char>& entry) {
      if (moved.count(entry.native) != 0) return true;
      std::string destination = base + entry.name;
      std::string native = platform::ToNativePath(destination);
      if (moved.count(native) != 0) return true;
      if (platform::MoveFileNative(entry.native, native)) {
        ++count;  // moved, whatever happens next
        moved.insert(std::move(native));
        if (callback) callbacks.Run([&] { callback(destination); });
      }
      return true;
    });
  });
}

// ---- The forms for the library's own operations, letting exceptions out.

namespace path_rules {

bool DeleteFile(const std::string& path) {
  return platform::DeleteFileNative(platform::ToNativePath(path));
}
bool DeleteFile(const std::wstring& path) {
  return platform::DeleteFileNative(platform::ToNativePath(path));
}
std::string CreateBackup(const std::string& path) { return Backup(path); }
std::wstring CreateBackup(const std::wstring& path) { return Backup(path); }

}  // namespace path_rules

}  // namespace TypesDll
