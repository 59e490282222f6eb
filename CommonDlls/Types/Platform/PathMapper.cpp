#include "Types/Platform/PathMapper.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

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

// "X:" followed by a separator or the end.
bool IsDrivePath(const std::wstring& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' &&
         (path.size() == 2 || IsSeparator(path[2]));
}

// The "UNC" of "\\?\UNC\server\share", in any case, followed by a separator
// or the end.
bool IsUncDeviceRest(const std::wstring& rest) {
  return rest.size() >= 3 && Upper(rest[0]) == L'U' && Upper(rest[1]) == L'N' &&
         Upper(rest[2]) == L'C' && (rest.size() == 3 || IsSeparator(rest[3]));
}

// The names of a rooted path's rest ("/"-separated) with "." and ".."
// resolved in the text, as Windows does for a full path: a ".." at the root
// stays there, and the first `fixed` names (the server and share of a UNC
// path) are part of the root, so the result never leaves the folder the
// drive or share maps to.
std::vector<std::string> Resolve(const std::string& rest, std::size_t fixed) {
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
  return names;
}

// Joins a native root with the resolved names of `rest`, one "/" between.
std::string Join(std::string root, const std::vector<std::string>& names, const std::string& rest) {
  if (root.empty() || root.back() != '/') root.push_back('/');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) root.push_back('/');
    root += names[i];
  }
  // A trailing separator marks a folder; keep it.
  if (!names.empty() && !rest.empty() && rest.back() == '/') root.push_back('/');
  return root;
}

std::string Join(const std::string& root, const std::string& rest) {
  return Join(root, Resolve(rest, 0), rest);
}

std::string Slashes(const std::wstring& text) {
  std::string utf8 = Utf16ToUtf8(text.data(), text.size());
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

// The root part of `prefix` without trailing "/", "" for "/" itself.
std::string TrimmedRoot(const std::string& root) {
  std::string prefix = root;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return prefix;
}

// True when `path` is `prefix` or lies below it ("" holds every rooted path).
bool Holds(const std::string& prefix, const std::string& path) {
  return path.compare(0, prefix.size(), prefix) == 0 &&
         (path.size() == prefix.size() || path[prefix.size()] == '/' || prefix.empty());
}

// The Windows form of a native path below the UNC root: "<root>/rest"
// gives "\\rest", which maps back to the same native path.
std::wstring UncForm(const std::string& rest) {
  std::string below = rest.empty() ? rest : rest.substr(1);
  return L"\\\\" + Utf8ToUtf16(below.data(), below.size());
}

}  // namespace

bool IsUtf8PathName(const char* text, std::size_t size) {
  bool seen_sequence = false;
  std::size_t i = 0;
  while (i < size) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (size - i < static_cast<std::size_t>(length)) return false;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    seen_sequence = true;
    i += static_cast<std::size_t>(length);
  }
  return seen_sequence;
}

std::wstring DecodePathName(const std::string& narrow) {
  return IsUtf8PathName(narrow.data(), narrow.size()) ? Utf8ToUtf16(narrow.data(), narrow.size())
                                                      : AnsiToUtf16(narrow.data(), narrow.size());
}

std::string ToNativePath(const std::wstring& windows_path) {
  std::wstring path = windows_path;
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return std::string();
  bool two_separators = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (path[0] == L'/' && !two_separators) return Utf16ToUtf8(path.data(), path.size());
  // Device forms: "\\?\C:\...", "\\?\UNC\server\share\..." and the same
  // with "\\.\"; their rest must be a drive or UNC path.
  if (two_separators && path.size() >= 3 && (path[2] == L'?' || path[2] == L'.') &&
      (path.size() == 3 || IsSeparator(path[3]))) {
    std::wstring rest = path.size() > 4 ? path.substr(4) : std::wstring();
    if (IsUncDeviceRest(rest)) {
      path = L"\\\\" + (rest.size() > 4 ? rest.substr(4) : std::wstring());
    } else if (IsDrivePath(rest)) {
      path = rest;
      two_separators = false;
    } else {
      return std::string();
    }
  }
  Tables& tables = GetTables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  if (two_separators) {
    if (tables.unc_root.empty()) return std::string();
    std::string rest = Slashes(path.substr(2));
    std::vector<std::string> names = Resolve(rest, 2);
    // "?" is no server: "\\?\" is the device prefix, which a UNC path must
    // not spell once its separators are resolved.
    if (!names.empty() && names[0] == "?") return std::string();
    return Join(tables.unc_root, names, rest);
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
  if (windows_path.find('\0') != std::string::npos) return std::string();
  return ToNativePath(DecodePathName(windows_path));
}

std::wstring FromNativePathW(const std::string& native_path) {
  std::wstring result;
  if (!native_path.empty() && native_path[0] == '/') {
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    std::size_t best_length = 0;
    wchar_t best_drive = 0;
    for (const auto& [drive, root] : tables.drives) {
      std::string prefix = TrimmedRoot(root);
      if (Holds(prefix, native_path) && (best_drive == 0 || prefix.size() > best_length)) {
        best_length = prefix.size();
        best_drive = drive;
      }
    }
    std::string unc = TrimmedRoot(tables.unc_root);
    if (!tables.unc_root.empty() && Holds(unc, native_path) &&
        (best_drive == 0 || unc.size() > best_length)) {
      result = UncForm(native_path.substr(unc.size()));
    } else if (best_drive != 0) {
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
