// Arbitrary path texts through the path rules and the path mapper. The input
// is split at its first byte 0x01 (if any) into a path and a base.
// Invariants: nothing crashes; the narrow and the wide form of every rule
// agree when each byte is widened to one unit; a relative path made from a
// base is the rest of the path after the base and one separator; and the
// mapper never leaves its roots (drive C: -> /c, D: -> /mnt/d, UNC ->
// /srv/unc), refuses texts holding a zero, and maps its own native result
// back to Windows form and again to native unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"

namespace {

using TypesDll::File;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::wstring Widen(const std::string& bytes) {
  std::wstring wide;
  for (char c : bytes) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

bool Same(const std::string& narrow, const std::wstring& wide) { return Widen(narrow) == wide; }

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void CheckTextRules(const std::string& path, const std::string& base) {
  std::wstring wpath = Widen(path);
  std::wstring wbase = Widen(base);
  Require(File::has_extension(path) == File::has_extension(wpath));
  Require(Same(File::get_extension(path), File::get_extension(wpath)));
  Require(Same(File::get_root(path), File::get_root(wpath)));
  Require(Same(File::get_file_name(path), File::get_file_name(wpath)));
  Require(Same(File::get_file_path(path), File::get_file_path(wpath)));
  Require(Same(File::get_file_name_cut_extension(path), File::get_file_name_cut_extension(wpath)));
  Require(File::is_absolute_path(path) == File::is_absolute_path(wpath));
  Require(File::is_under_path(path, base) == File::is_under_path(wpath, wbase));
  Require(File::is_file_points_to(base, path) == File::is_file_points_to(wbase, wpath));
  // A file name and its folder make the path again.
  Require(File::get_file_path(path) + File::get_file_name(path) == path);

  File member(path);
  member.append_folder_or_file_name(File(base));
  member.insert_folder_or_file_name(File(base));
  File rooted(path);
  File root = rooted.cut_root();
  Require(root.str().empty() || root.str() + "\\" + rooted.str() == path);

  std::string relative = path;
  std::wstring wrelative = wpath;
  bool made = File::make_relative_path(relative, base);
  Require(made == File::make_relative_path(wrelative, wbase));
  Require(Same(relative, wrelative));
  if (made) {
    // The base, one separator, then the rest: no character is dropped.
    std::string trimmed = base;
    File::cut_last_slash_from_path(trimmed);
    Require(path.size() == trimmed.size() + 1 + relative.size());
    Require(path[trimmed.size()] == '\\');
    Require(path.compare(trimmed.size() + 1, std::string::npos, relative) == 0);
  } else {
    Require(relative == path);
  }
}

void CheckMapper(const std::wstring& windows) {
  std::string native = platform::ToNativePath(windows);
  if (windows.find(L'\0') != std::wstring::npos) {
    Require(native.empty());
    return;
  }
  bool passes_through = !windows.empty() && windows[0] == L'/' &&
                        (windows.size() == 1 || (windows[1] != L'/' && windows[1] != L'\\'));
  if (native.empty() || passes_through || native[0] != '/') return;
  // Inside one of the roots, with no ".." left to climb out of it.
  Require(StartsWith(native, "/c/") || StartsWith(native, "/mnt/d/") ||
          StartsWith(native, "/srv/unc/"));
  Require(native.find("/../") == std::string::npos &&
          (native.size() < 3 || native.compare(native.size() - 3, 3, "/..") != 0));
  std::string again = platform::ToNativePath(platform::FromNativePathW(native));
  Require(again == native);
}

struct MapperSetUp {
  MapperSetUp() {
    platform::SetDriveRoot(L'C', "/c");
    platform::SetDriveRoot(L'D', "/mnt/d/");
    platform::SetUncRoot("/srv/unc");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MapperSetUp set_up;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\x01');
  std::string path = input.substr(0, split);
  std::string base = split == std::string::npos ? std::string() : input.substr(split + 1);
  CheckTextRules(path, base);
  CheckMapper(platform::DecodePathName(path));
  // The same bytes as UTF-16LE units, surrogates and all.
  std::wstring units;
  for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
    units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(input[i]) |
                                         static_cast<unsigned char>(input[i + 1]) << 8));
  }
  CheckMapper(units);
  return 0;
}
