#include "Types/Platform/PathMapper.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Platform/CodePage.h"

namespace platform {
namespace {

struct Tables {
  std::mutex mutex;
  std::map<wchar_t, std::string> drives{{L'C', "/"}};
  std::string unc_root;
};

Tables& GetTables() {
  static Tables tables;
  return tables;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Drive letters are ASCII; the C library's wide classes depend on the locale.
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// Joins a native root with the rest of a rooted path, one "/" between them.
// "." and ".." are resolved in the text, as Windows does for a full path: a
// ".." at the root stays there, and the first `fixed` names (the server and
// share of a UNC path) are part of the root, so the result never leaves the
// folder the drive or share maps to.
std::string Join(std::string root, const std::string& rest, std::size_t fixed = 0) {
  if (root.empty() || root.back() != '/') root.push_back('/');
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(start, end - start);
    if (name == "..") {
      if (names.size() > fixed) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(std::move(name));
    }
    start = end + 1;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) root.push_back('/');
    root += names[i];
  }
  // A trailing separator marks a folder; keep it.
  if (!names.empty() && !rest.empty() && rest.back() == '/') root.push_back('/');
  return root;
}

std::string Slashes(const std::wstring& text) {
  std::string utf8 = Utf16ToUtf8(text.data(), text.size());
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

}  // namespace

std::string ToNativePath(const std::wstring& windows_path) {
  std::wstring path = windows_path;
  if (path.empty()) return std::string();
  if (path[0] == L'/') return Utf16ToUtf8(path.data(), path.size());
  // "\\?\C:\..." and "\\?\UNC\server\share\..." long-path forms.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  Tables& tables = GetTables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    if (tables.unc_root.empty()) return std::string();
    return Join(tables.unc_root, Slashes(path.substr(2)), 2);
  }
  if (path.size() >= 2 && path[1] == L':' && IsDriveLetter(path[0])) {
    auto it = tables.drives.find(Upper(path[0]));
    if (it == tables.drives.end()) return std::string();
    return Join(it->second, Slashes(path.substr(2)));
  }
  if (IsSeparator(path[0])) {
    auto it = tables.drives.find(L'C');
    if (it == tables.drives.end()) return std::string();
    return Join(it->second, Slashes(path));
  }
  return Slashes(path);
}

std::string ToNativePath(const std::string& windows_path) {
  return ToNativePath(TypesDll::Convert::UTF8ToUTF16(windows_path));
}

std::wstring FromNativePathW(const std::string& native_path) {
  std::wstring result;
  if (!native_path.empty() && native_path[0] == '/') {
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    std::size_t best_length = 0;
    wchar_t best_drive = 0;
    for (const auto& [drive, root] : tables.drives) {
      std::string prefix = root;
      while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
      bool holds = prefix == "/" ||
                   (native_path.rfind(prefix, 0) == 0 &&
                    (native_path.size() == prefix.size() || native_path[prefix.size()] == '/'));
      if (holds && (best_drive == 0 || prefix.size() > best_length)) {
        best_length = prefix == "/" ? 0 : prefix.size();
        best_drive = drive;
      }
    }
    if (best_drive != 0) {
      std::string rest = native_path.substr(best_length);
      result = std::wstring(1, best_drive) + L":" + Utf8ToUtf16(rest.data(), rest.size());
      if (result.size() == 2) result += L"\\";
    }
  }
  if (result.empty()) result = Utf8ToUtf16(native_path.data(), native_path.size());
  for (wchar_t& c : result) {
    if (c == L'/') c = L'\\';
  }
  return result;
}

std::string FromNativePath(const std::string& native_path) {
  std::wstring wide = FromNativePathW(native_path);
  return Utf16ToUtf8(wide.data(), wide.size());
}

bool SetDriveRoot(wchar_t drive, const std::string& native_root) {
  if (!IsDriveLetter(drive)) return false;
  Tables& tables = GetTables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  wchar_t key = Upper(drive);
  if (native_root.empty()) {
    tables.drives.erase(key);
  } else {
    tables.drives[key] = native_root;
  }
  return true;
}

void SetUncRoot(const std::string& native_root) {
  Tables& tables = GetTables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  tables.unc_root = native_root;
}

void ResetPathMapper() {
  Tables& tables = GetTables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  tables.drives = {{L'C', "/"}};
  tables.unc_root.clear();
}

}  // namespace platform
