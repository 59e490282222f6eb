// Path operations that ask the file system: existence, folders, and whether a
// path lies on a network drive or in the user's OneDrive folder. Every path
// goes through the platform's mapper; a path it cannot map names nothing.
// None throws: memory lacking reads as a failure of the file system (false;
// a status that does not say the path exists).
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <mutex>

#include "Types/Base/File.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/DriveType.h"
#include "Types/Platform/internal/System.h"

namespace fs = boost::filesystem;

namespace TypesDll {
namespace {

constexpr std::size_t kOneDriveBuffer = 260;

template <typename Char>
using Text = std::basic_string<Char>;

using internal::OrOnException;

fs::file_status Status(const std::string& native) {
  if (native.empty()) return fs::file_status(fs::file_not_found);
  boost::system::error_code ec;
  return fs::status(native, ec);
}

bool Exists(const std::string& native) {
  fs::file_status status = Status(native);
  return status.type() != fs::status_error && status.type() != fs::file_not_found;
}

bool CreateOne(const std::string& native) {
  if (native.empty()) return false;
  boost::system::error_code ec;
  return fs::create_directory(native, ec) && !ec;
}

// The walks below ask through the path rules that let running out of
// memory through, so that it ends the whole operation instead of reading as
// one missing folder or root.
template <typename Char>
File::existsStatus ExistsStatus(const Text<Char>& path) {
  if (path_rules::Exists(path)) return File::exists;
  if (File::is_absolute_path(path) && !path_rules::Exists(path_rules::Root(path))) {
    return File::root_not_found;
  }
  return path_rules::Exists(path_rules::FilePath(path)) ? File::file_not_found
                                                        : File::folder_not_found;
}

template <typename Char>
bool CreateDirectories(const Text<Char>& path) {
  const Char slash = static_cast<Char>('\\');
  bool failed_once = false;
  auto visit = [&](const Text<Char>& prefix) {
    if (path_rules::Exists(prefix) || CreateOne(platform::ToNativePath(prefix))) return true;
    // The server part of a network path is no folder: one miss is allowed.
    if (!failed_once) {
      failed_once = true;
      return true;
    }
    return false;
  };
  if (path.empty()) return true;
  for (std::size_t slash_at = path.find(slash, 1); slash_at != Text<Char>::npos;
       slash_at = path.find(slash, slash_at + 1)) {
    if (!visit(path.substr(0, slash_at))) return false;
  }
  return visit(path);
}

// One cached root per form, each with its own lock.
template <typename Char>
struct OneDriveRoot {
  std::mutex mutex;
  Text<Char> root;
};

template <typename Char>
OneDriveRoot<Char>& OneDrive() {
  static OneDriveRoot<Char> cache;
  return cache;
}

std::wstring WindowsForm(const std::string& native, wchar_t) {
  return platform::FromNativePathW(native);
}
std::string WindowsForm(const std::string& native, char) {
  return platform::FromNativePath(native);
}

// The variable "OneDrive" when it is set and fits the buffer with its
// terminator; else, only when it is not set, the profile folder's
// "OneDrive". Empty when neither gives a root.
template <typename Char>
Text<Char> FindOneDriveRoot() {
  const char* value = std::getenv("OneDrive");
  if (value != nullptr && *value != 0) {
    Text<Char> root = WindowsForm(value, Char());
    return root.size() < kOneDriveBuffer ? root : Text<Char>();
  }
  std::string profile = platform::UserProfileFolder();
  if (profile.empty()) return Text<Char>();
  Text<Char> root = WindowsForm(profile, Char());
  path_rules::AddSlash(root);
  for (char c : std::string("OneDrive")) root.push_back(static_cast<Char>(c));
  return root;
}

template <typename Char>
bool IsOnOneDrive(const Text<Char>& path) {
  OneDriveRoot<Char>& cache = OneDrive<Char>();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.root.empty()) cache.root = FindOneDriveRoot<Char>();
  if (cache.root.empty()) return false;
  return path_rules::PointsTo(cache.root, path);
}

template <typename Char>
bool IsOnNetwork(const Text<Char>& path, bool flag) {
  if (path.size() < 3) return false;
  const Char slash = static_cast<Char>('\\');
  if (path[0] == slash && path[1] == slash) return true;
  // Drive roots are ASCII; a byte or unit beyond it is no drive letter.
  std::wstring root;
  for (std::size_t i = 0; i < 3; ++i) {
    auto unit = static_cast<std::make_unsigned_t<Char>>(path[i]);
    root.push_back(unit < 0x80 ? static_cast<wchar_t>(unit) : L'?');
  }
  if (platform::IsRemoteDrive(root)) return true;
  return flag && IsOnOneDrive(path);
}

}  // namespace

bool File::is_exists(const std::string& path) {
  return OrOnException(false, [&path] { return path_rules::Exists(path); });
}
bool File::is_exists(const std::wstring& path) {
  return OrOnException(false, [&path] { return path_rules::Exists(path); });
}

bool File::is_directory(const std::string& path) {
  return OrOnException(false, [&path] { return path_rules::IsDirectory(path); });
}
bool File::is_directory(const std::wstring& path) {
  return OrOnException(false, [&path] { return path_rules::IsDirectory(path); });
}

File::existsStatus File::get_exists_status(const std::string& path) {
  return OrOnException(folder_not_found, [&path] { return ExistsStatus(path); });
}
File::existsStatus File::get_exists_status(const std::wstring& path) {
  return OrOnException(folder_not_found, [&path] { return ExistsStatus(path); });
}

bool File::create_directory(const std::string& path) {
  return OrOnException(false, [&path] { return CreateOne(platform::ToNativePath(path)); });
}
bool File::create_directory(const std::wstring& path) {
  return OrOnException(false, [&path] { return CreateOne(platform::ToNativePath(path)); });
}

bool File::create_directories(const std::string& path) {
  return OrOnException(false, [&path] { return path_rules::CreateDirectories(path); });
}
bool File::create_directories(const std::wstring& path) {
  return OrOnException(false, [&path] { return path_rules::CreateDirectories(path); });
}

bool File::is_file_on_one_drive(const std::string& path) {
  return OrOnException(false, [&path] { return IsOnOneDrive(path); });
}
bool File::is_file_on_one_drive(const std::wstring& path) {
  return OrOnException(false, [&path] { return IsOnOneDrive(path); });
}

bool File::is_file_on_network(const std::string& path, bool flag) {
  return OrOnException(false, [&] { return IsOnNetwork(path, flag); });
}
bool File::is_file_on_network(const std::wstring& path, bool flag) {
  return OrOnException(false, [&] { return IsOnNetwork(path, flag); });
}
bool File::is_network_path(const std::string& path, bool flag) {
  return is_file_on_network(path, flag);
}
bool File::is_network_path(const std::wstring& path, bool flag) {
  return is_file_on_network(path, flag);
}

namespace path_rules {

bool Exists(const std::string& path) { return TypesDll::Exists(platform::ToNativePath(path)); }
bool Exists(const std::wstring& path) { return TypesDll::Exists(platform::ToNativePath(path)); }
bool IsDirectory(const std::string& path) {
  return Status(platform::ToNativePath(path)).type() == fs::directory_file;
}
bool IsDirectory(const std::wstring& path) {
  return Status(platform::ToNativePath(path)).type() == fs::directory_file;
}
bool CreateDirectories(const std::string& path) { return TypesDll::CreateDirectories(path); }
bool CreateDirectories(const std::wstring& path) { return TypesDll::CreateDirectories(path); }

}  // namespace path_rules

}  // namespace TypesDll
