// The text rules of paths: one template per rule serves the narrow and the
// wide form, so the two cannot drift apart.
//
// No rule throws. Those that allocate run under the one guard: a text that
// cannot be had for want of memory gives the rule's failure result (false,
// an empty text), and an edit in place leaves the text as it was.
#include "Types/Base/File.h"

#include <locale>

#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"

namespace TypesDll {
namespace {

using internal::OrOnException;

// The separator, dot and drive colon in the path's own character type, so one template body serves
// both char and wchar_t.
template <typename Char>
constexpr Char kSlash = static_cast<Char>('\\');
template <typename Char>
constexpr Char kDot = static_cast<Char>('.');
template <typename Char>
constexpr Char kColon = static_cast<Char>(':');

// Lengths from 260 up fail is_path_length_valid; 259 characters still pass.
constexpr std::size_t kMaxPath = 260;

template <typename Char>
using Text = std::basic_string<Char>;

template <typename Char>
bool EndsWithSlash(const Text<Char>& path) {
  // Only a backslash counts; a forward slash is an ordinary character for every rule here.
  return !path.empty() && path.back() == kSlash<Char>;
}

template <typename Char>
bool StartsWithSlash(const Text<Char>& path) {
  return !path.empty() && path.front() == kSlash<Char>;
}

// The position of the extension's dot: the last "." after the last
// backslash, npos when there is none.
template <typename Char>
std::size_t ExtensionDot(const Text<Char>& path) {
  // Example: in "dir.d\file" the dot at 3 lies before the backslash at 5, so there is no
  // extension; in "dir\file.txt" the dot at 8 is returned.
  std::size_t dot = path.rfind(kDot<Char>);
  if (dot == Text<Char>::npos) return dot;
  std::size_t slash = path.rfind(kSlash<Char>);
  return slash == Text<Char>::npos || dot > slash ? dot : Text<Char>::npos;
}

template <typename Char>
void AddSlash(Text<Char>& path) {
  // Adds at most one backslash; the empty path becomes a single backslash.
  if (!EndsWithSlash(path)) path.push_back(kSlash<Char>);
}

template <typename Char>
void CutLastSlash(Text<Char>& path) {
  if (EndsWithSlash(path)) path.pop_back();
}

template <typename Char>
void CutExtension(Text<Char>& path) {
  std::size_t dot = ExtensionDot(path);
  // A trailing dot alone is erased too, so "file." becomes "file" even though HasExtension reports
  // no extension.
  if (dot != Text<Char>::npos) path.erase(dot);
}

template <typename Char>
Text<Char> FileName(const Text<Char>& path) {
  std::size_t slash = path.rfind(kSlash<Char>);
  // Without a backslash the whole path is the name; "C:\a\b.txt" gives "b.txt", and "C:\a\" gives
  // an empty name.
  return slash == Text<Char>::npos ? path : path.substr(slash + 1);
}

template <typename Char>
Text<Char> FileNameCutExtension(const Text<Char>& path) {
  Text<Char> name = FileName(path);
  CutExtension(name);
  return name;
}

template <typename Char>
Text<Char> FilePath(const Text<Char>& path) {
  std::size_t slash = path.rfind(kSlash<Char>);
  // The folder keeps its trailing backslash: "C:\a\b.txt" gives "C:\a\", and a bare name gives an
  // empty text.
  return slash == Text<Char>::npos ? Text<Char>() : path.substr(0, slash + 1);
}

template <typename Char>
bool HasExtension(const Text<Char>& path) {
  std::size_t dot = ExtensionDot(path);
  // "file." has a dot but nothing after it, so it has no extension.
  return dot != Text<Char>::npos && dot + 1 < path.size();
}

template <typename Char>
Text<Char> Extension(const Text<Char>& path) {
  return HasExtension(path) ? path.substr(ExtensionDot(path) + 1) : Text<Char>();
}

template <typename Char>
Text<Char> Root(const Text<Char>& path) {
  // A colon anywhere decides first: "C:\x" gives "C:".
  std::size_t colon = path.find(kColon<Char>);
  if (colon != Text<Char>::npos) return path.substr(0, colon + 1);
  // A UNC path keeps server and share: "\\srv\share\f" gives "\\srv\share"; with no backslash
  // after the server or after the share, as in "\\srv", the root is empty.
  if (path.size() >= 2 && path[0] == kSlash<Char> && path[1] == kSlash<Char>) {
    if (path.size() == 2) return Text<Char>();
    std::size_t server_end = path.find(kSlash<Char>, 2);
    if (server_end == Text<Char>::npos) return Text<Char>();
    std::size_t share_end = path.find(kSlash<Char>, server_end + 1);
    if (share_end == Text<Char>::npos) return Text<Char>();
    return path.substr(0, share_end);
  }
  // Otherwise the first component is the root: "a\b" gives "a", and "\abs" gives an empty root
  // because its backslash is at 0.
  std::size_t slash = path.find(kSlash<Char>);
  return slash == Text<Char>::npos ? Text<Char>() : path.substr(0, slash);
}

template <typename Char>
bool IsAbsolute(const Text<Char>& path) {
  // Absolute means a colon anywhere or a leading double backslash; "\abs" alone counts as
  // relative.
  return path.find(kColon<Char>) != Text<Char>::npos ||
         (path.size() >= 2 && path[0] == kSlash<Char> && path[1] == kSlash<Char>);
}

template <typename Char>
Text<Char> ToLower(const Text<Char>& text) {
  // Lowering uses the global locale's ctype one character at a time, so each character maps to
  // exactly one character.
  const auto& ctype = std::use_facet<std::ctype<Char>>(std::locale());
  Text<Char> lower = text;
  for (Char& c : lower) c = ctype.tolower(c);
  return lower;
}

template <typename Char>
bool IsUnder(const Text<Char>& path, const Text<Char>& base) {
  // A case-blind prefix test on raw text: "C:\abc" counts as under "C:\ab"; MakeRelative adds the
  // separator check.
  if (path.size() < base.size()) return false;
  return ToLower(path).compare(0, base.size(), ToLower(base)) == 0;
}

template <typename Char>
bool PointsTo(const Text<Char>& a, const Text<Char>& b) {
  if (a.empty() || b.empty()) return false;
  Text<Char> lower_a = ToLower(a);
  Text<Char> lower_b = ToLower(b);
  CutLastSlash(lower_a);
  CutLastSlash(lower_b);
  // Case-blind containment after one trailing backslash is dropped from each; a may sit anywhere
  // in b, so "\a\b" points to "x\A\B\c".
  return lower_b.size() >= lower_a.size() && lower_b.find(lower_a) != Text<Char>::npos;
}

// The base must end at a separator of the path: cutting it off together with
// "the character after it" must never drop a real character of a name.
template <typename Char>
bool MakeRelative(Text<Char>& path, const Text<Char>& base) {
  // A relative base is refused even when the path begins with it.
  if (!IsAbsolute(base) || !IsUnder(path, base)) return false;
  Text<Char> trimmed = base;
  CutLastSlash(trimmed);
  std::size_t cut = trimmed.size() + 1;
  // Example: base "C:\dir\" trims to "C:\dir", so cut is 7 and path "C:\dir\a.txt" must have a
  // backslash at 6, giving "a.txt"; "C:\dirx\a" fails there, and the path "C:\dir\" itself becomes
  // empty.
  if (cut > path.size() || path[trimmed.size()] != kSlash<Char>) return false;
  path.erase(0, cut);
  return true;
}

// `first` and `second` with exactly one backslash between them.
std::string Joined(const std::string& first, const std::string& second) {
  const bool ends = EndsWithSlash(first);
  const bool begins = StartsWithSlash(second);
  std::string joined;
  joined.reserve(first.size() + 1 + second.size());
  // When both sides carry the separator, the first side's is dropped so only one remains: "a\"
  // with "\b" gives "a\b", and "a" with "b" gives "a\b" too.
  joined.append(first, 0, ends && begins ? first.size() - 1 : first.size());
  if (!ends && !begins) joined.push_back('\\');
  return joined += second;
}

// Compares byte for byte by the global locale's upper case; texts of differing lengths never
// match.
bool EqualNoCaseUpper(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ctype.toupper(a[i]) != ctype.toupper(b[i])) return false;
  }
  return true;
}

}  // namespace

// ---- Members.

void File::add_slash_to_path() {
  OrOnException([this] { AddSlash(path_); });
}

void File::insert_slash_to_path() {
  OrOnException([this] {
    // Adds a leading backslash only when none is there, so repeated calls still leave just one.
    if (!StartsWithSlash(path_)) path_.insert(path_.begin(), '\\');
  });
}

// Needs no guard, since removing the last character never allocates.
void File::cut_last_slash_from_path() { CutLastSlash(path_); }

void File::cut_last_folder_or_file_name() {
  // The trailing backslash goes first so that the last named part is the one removed: "C:\a\b\"
  // and "C:\a\b" both become "C:\a\"; "name\" only loses its backslash.
  CutLastSlash(path_);
  std::size_t slash = path_.rfind('\\');
  if (slash != std::string::npos) path_.erase(slash + 1);
}

File& File::cut_extension() {
  CutExtension(path_);
  return *this;
}

// The joined path is made aside and then taken over: a join that cannot be
// made leaves the path as it was, and `name` may be this File.
void File::append_folder_or_file_name(const File& name) {
  OrOnException([&] {
    // An empty path takes `name` as it stands, with no backslash added.
    std::string joined = path_.empty() ? name.path_ : Joined(path_, name.path_);
    path_.swap(joined);
  });
}

void File::insert_folder_or_file_name(const File& prefix) {
  OrOnException([&] {
    // Here the prefix goes in front: the path "b" with prefix "a\" gives "a\b".
    std::string joined = path_.empty() ? prefix.path_ : Joined(prefix.path_, path_);
    path_.swap(joined);
  });
}

File File::cut_root() {
  return OrOnException(File(), [this] {
    // Splits off the first component: "a\b\c" returns "a" and leaves "b\c"; without a backslash
    // the path stays and the result is empty.
    std::size_t slash = path_.find('\\');
    if (slash == std::string::npos) return File();
    // The root is copied out before the erase changes path_.
    File root(path_.substr(0, slash));
    path_.erase(0, slash + 1);
    return root;
  });
}

// Any backslash counts, so "a\b" has a root although it is relative.
bool File::has_root() const { return path_.find('\\') != std::string::npos; }
bool File::is_first_char_a_slash() const { return StartsWithSlash(path_); }
bool File::is_last_char_a_slash() const { return EndsWithSlash(path_); }
bool File::operator==(const std::string& text) const { return EqualNoCaseUpper(path_, text); }
bool File::operator!=(const std::string& text) const { return !EqualNoCaseUpper(path_, text); }
File File::get_file_name() const {
  return OrOnException(File(), [this] { return File(FileName(path_)); });
}

bool File::is_extension(const File& extension) const {
  std::size_t dot = path_.rfind('.');
  // With no dot at all, only an empty `extension` matches.
  if (dot == std::string::npos) return extension.path_.empty();
  return OrOnException(false,
                       [&] { return EqualNoCaseUpper(path_.substr(dot + 1), extension.path_); });
}

bool File::is_absolute_path() const { return IsAbsolute(path_); }
bool File::is_relative_path() const { return !IsAbsolute(path_); }
bool File::is_network_path(bool flag) const { return is_file_on_network(path_, flag); }

// ---- Static text rules.

void File::add_slash_to_path(std::string& path) {
  OrOnException([&path] { AddSlash(path); });
}
void File::add_slash_to_path(std::wstring& path) {
  OrOnException([&path] { AddSlash(path); });
}
void File::cut_last_slash_from_path(std::string& path) { CutLastSlash(path); }
void File::cut_last_slash_from_path(std::wstring& path) { CutLastSlash(path); }
void File::cut_extension(std::string& path) { CutExtension(path); }
void File::cut_extension(std::wstring& path) { CutExtension(path); }

bool File::make_relative_path(std::string& path, const std::string& base) {
  // A failed allocation gives false; the path is erased only after every test has passed, so a
  // refusal leaves it unchanged.
  return OrOnException(false, [&] { return MakeRelative(path, base); });
}
bool File::make_relative_path(std::wstring& path, const std::wstring& base) {
  return OrOnException(false, [&] { return MakeRelative(path, base); });
}

bool File::is_last_char_a_slash(const std::string& path) { return EndsWithSlash(path); }
bool File::is_last_char_a_slash(const std::wstring& path) { return EndsWithSlash(path); }
std::string File::get_file_name(const std::string& path) {
  return OrOnException(std::string(), [&path] { return FileName(path); });
}
std::wstring File::get_file_name(const std::wstring& path) {
  return OrOnException(std::wstring(), [&path] { return FileName(path); });
}

std::string File::get_file_name_cut_extension(const std::string& path) {
  return OrOnException(std::string(), [&path] { return FileNameCutExtension(path); });
}
std::wstring File::get_file_name_cut_extension(const std::wstring& path) {
  return OrOnException(std::wstring(), [&path] { return FileNameCutExtension(path); });
}

std::string File::get_file_path(const std::string& path) {
  return OrOnException(std::string(), [&path] { return FilePath(path); });
}
std::wstring File::get_file_path(const std::wstring& path) {
  return OrOnException(std::wstring(), [&path] { return FilePath(path); });
}
bool File::has_extension(const std::string& path) { return HasExtension(path); }
bool File::has_extension(const std::wstring& path) { return HasExtension(path); }
std::string File::get_extension(const std::string& path) {
  return OrOnException(std::string(), [&path] { return Extension(path); });
}
std::wstring File::get_extension(const std::wstring& path) {
  return OrOnException(std::wstring(), [&path] { return Extension(path); });
}

bool File::is_extension(const std::string& path, const std::string& extension) {
  // The extension comes from Extension, so "dir.d\file" and "file." both give an empty text to
  // compare.
  return OrOnException(false, [&] { return String::isEqualNoCase(Extension(path), extension); });
}
bool File::is_extension(const std::wstring& path, const std::wstring& extension) {
  return OrOnException(false, [&] { return String::isEqualNoCase(Extension(path), extension); });
}

std::string File::get_root(const std::string& path) {
  return OrOnException(std::string(), [&path] { return Root(path); });
}
std::wstring File::get_root(const std::wstring& path) {
  return OrOnException(std::wstring(), [&path] { return Root(path); });
}
bool File::is_absolute_path(const std::string& path) { return IsAbsolute(path); }
bool File::is_absolute_path(const std::wstring& path) { return IsAbsolute(path); }
bool File::is_relative_path(const std::string& path) { return !IsAbsolute(path); }
bool File::is_relative_path(const std::wstring& path) { return !IsAbsolute(path); }

bool File::is_under_path(const std::string& path, const std::string& base) {
  return OrOnException(false, [&] { return IsUnder(path, base); });
}
bool File::is_under_path(const std::wstring& path, const std::wstring& base) {
  return OrOnException(false, [&] { return IsUnder(path, base); });
}
bool File::is_file_points_to(const std::string& a, const std::string& b) {
  return OrOnException(false, [&] { return PointsTo(a, b); });
}
bool File::is_file_points_to(const std::wstring& a, const std::wstring& b) {
  return OrOnException(false, [&] { return PointsTo(a, b); });
}

std::string File::to_lower(const std::string& text) {
  return OrOnException(std::string(), [&text] { return ToLower(text); });
}
std::wstring File::to_lower(const std::wstring& text) {
  return OrOnException(std::wstring(), [&text] { return ToLower(text); });
}
bool File::is_path_length_valid(const std::string& path) { return path.size() < kMaxPath; }
bool File::is_path_length_valid(const std::wstring& path) { return path.size() < kMaxPath; }

bool File::is_path_compatible_with_mbcs(const std::wstring& path) {
  return OrOnException(false, [&path] {
    // The path is encoded to ANSI and decoded again with UTF-8 detection, and passes only when it
    // comes back unit for unit; a zero unit ends the encoding, so the comparison then fails.
    return Convert::internal::DecodeNarrow(Convert::internal::EncodeAnsi(path.c_str()).c_str()) ==
           path;
  });
}
bool File::is_path_compatible_with_utf8(const std::wstring& path) {
  return OrOnException(false, [&path] {
    // Decoding detects the encoding again: a path of 7-bit characters gives bytes that IsUTF8
    // rejects, so they are decoded as ANSI; the bytes are also decoded as ANSI while the
    // correction excludes their first multi-byte sequence.
    return Convert::internal::DecodeNarrow(Convert::internal::EncodeUtf8(path.c_str()).c_str()) ==
           path;
  });
}

// ---- The rules for the library's own operations, letting exceptions out.

namespace path_rules {

// The TypesDll:: qualification reaches the template in the unnamed namespace; an unqualified call
// would find this function itself and recurse.
std::string FileName(const std::string& path) { return TypesDll::FileName(path); }
std::wstring FileName(const std::wstring& path) { return TypesDll::FileName(path); }
std::string FileNameCutExtension(const std::string& path) {
  return TypesDll::FileNameCutExtension(path);
}
std::wstring FileNameCutExtension(const std::wstring& path) {
  return TypesDll::FileNameCutExtension(path);
}
std::string FilePath(const std::string& path) { return TypesDll::FilePath(path); }
std::wstring FilePath(const std::wstring& path) { return TypesDll::FilePath(path); }
std::string Root(const std::string& path) { return TypesDll::Root(path); }
std::wstring Root(const std::wstring& path) { return TypesDll::Root(path); }
std::string Extension(const std::string& path) { return TypesDll::Extension(path); }
std::wstring Extension(const std::wstring& path) { return TypesDll::Extension(path); }
std::string ToLower(const std::string& text) { return TypesDll::ToLower(text); }
std::wstring ToLower(const std::wstring& text) { return TypesDll::ToLower(text); }
void AddSlash(std::string& path) { TypesDll::AddSlash(path); }
void AddSlash(std::wstring& path) { TypesDll::AddSlash(path); }
bool PointsTo(const std::string& a, const std::string& b) { return TypesDll::PointsTo(a, b); }
bool PointsTo(const std::wstring& a, const std::wstring& b) { return TypesDll::PointsTo(a, b); }

}  // namespace path_rules

}  // namespace TypesDll
