// The mapper between Windows-form and native paths.
#include "Types/Platform/PathMapper.h"

#include <boost/test/unit_test.hpp>

namespace {
struct MapperFixture {
  MapperFixture() { platform::ResetPathMapper(); }
  ~MapperFixture() { platform::ResetPathMapper(); }
};
}  // namespace

BOOST_FIXTURE_TEST_CASE(WindowsFormToNative, MapperFixture) {
  platform::SetUncRoot("/srv/unc");
  platform::SetDriveRoot(L'd', "/mnt/data/");
  const struct {
    const char* windows;
    const char* native;
  } rows[] = {
      {"C:\\Users\\u\\file.txt", "/Users/u/file.txt"},
      {"c:\\", "/"},
      {"C:", "/"},
      {"D:\\x\\y", "/mnt/data/x/y"},
      {"E:\\nowhere", ""},
      {"\\\\server\\share\\a.txt", "/srv/unc/server/share/a.txt"},
      {"\\\\?\\C:\\long\\path", "/long/path"},
      {"\\\\?\\UNC\\server\\share", "/srv/unc/server/share"},
      {"\\rooted\\dir", "/rooted/dir"},
      {"relative\\dir\\f", "relative/dir/f"},
      {"/already/native", "/already/native"},
      {"", ""},
      {"C:\\caf\xC3\xA9", "/caf\xC3\xA9"},  // UTF-8 stays UTF-8
      {"C:\\caf\xE9", "/caf\xC3\xA9"},      // ANSI is decoded, native is UTF-8
      {"C:\\dir\\", "/dir/"},
      // "." and ".." stay inside the drive or the share, as on Windows.
      {"D:\\a\\.\\b\\..\\c", "/mnt/data/a/c"},
      {"D:\\..\\..\\etc\\passwd", "/mnt/data/etc/passwd"},
      {"D:\\a\\..\\..\\", "/mnt/data/"},
      {"\\\\server\\share\\..\\..\\x", "/srv/unc/server/share/x"},
      {"\\\\?\\UNC\\server\\share\\a\\..\\..\\b", "/srv/unc/server/share/b"},
      {"\\\\..\\..\\x", "/srv/unc/x"},
      {"\\x\\..\\..\\y", "/y"},
      {"..\\rel", "../rel"},  // a relative path is left to the caller
      // Two leading separators of either kind are the UNC or device form,
      // mapped and resolved like the backslash form.
      {"//server/share/..", "/srv/unc/server/share"},
      {"//server/share/../../x", "/srv/unc/server/share/x"},
      {"/\\server\\share\\a", "/srv/unc/server/share/a"},
      {"//?/D:/..", "/mnt/data/"},
      {"//?/D:/../../etc", "/mnt/data/etc"},
      {"\\\\?\\D:\\..\\..\\etc", "/mnt/data/etc"},
      {"\\\\.\\D:\\x", "/mnt/data/x"},
      {"//./d:/x", "/mnt/data/x"},
      {"\\\\?\\unc\\server\\share\\..\\..\\y", "/srv/unc/server/share/y"},
      {"//?/UNC/server/share/../..", "/srv/unc/server/share"},
      // A device form whose rest is no drive or UNC path names nothing.
      {"\\\\?\\..\\..", ""},
      {"//?/../..", ""},
      {"\\\\?\\", ""},
      {"\\\\?", ""},
      {"\\\\?\\C:relative", ""},
      {"\\\\?\\CC:\\x", ""},
      {"\\\\.\\pipe\\name", ""},
      {"\\\\?\\UNCx\\server", ""},
      // "?" is never a server, however the separators run.
      {"///?/D:/x", ""},
      {"\\\\x\\..\\?\\y", "/srv/unc/x/?/y"},
      // A server name that merely starts with "." or "?" is a server.
      {"\\\\.hidden\\share", "/srv/unc/.hidden/share"},
      {"/single/native/../x", "/single/native/../x"},  // native: unchanged
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.windows) {
      BOOST_TEST(platform::ToNativePath(std::string(row.windows)) == row.native);
    }
  }
}

// A native folder may end in a dot (a home or temporary folder made outside
// the system): its Windows form maps back to it and to what lies in it.
BOOST_FIXTURE_TEST_CASE(NamesEndingInADotMapBackToThemselves, MapperFixture) {
  platform::SetUncRoot("/srv/unc");
  const char* const natives[] = {
      "/home/j.r.", "/home/j.r./", "/home/j.r./notes.txt", "/tmp/x./y../z.", "/srv/unc/s./sh./a.",
  };
  for (const char* native : natives) {
    BOOST_TEST_CONTEXT(native) {
      BOOST_TEST(platform::ToNativePath(platform::FromNativePath(native)) == native);
    }
  }
  BOOST_TEST(platform::ToNativePath(std::string("C:\\d.\\notes(1).")) == "/d./notes(1).");
  BOOST_TEST(platform::ToNativePath(std::string("rel.\\x.")) == "rel./x.");
}

BOOST_FIXTURE_TEST_CASE(ZeroUnitsNameNothing, MapperFixture) {
  // A C-string caller would see "D:\.." and reach one level up.
  platform::SetDriveRoot(L'D', "/mnt/data");
  const std::wstring wide[] = {
      std::wstring(L"D:\\..\0x", 6),          std::wstring(L"C:\\a\0", 5), std::wstring(L"\0", 1),
      std::wstring(L"/etc/passwd\0.txt", 16), std::wstring(L"rel\0", 4),
  };
  for (const std::wstring& path : wide) {
    BOOST_TEST_CONTEXT("length " << path.size()) {
      BOOST_TEST(platform::ToNativePath(path).empty());
      std::string narrow(path.begin(), path.end());
      BOOST_TEST(platform::ToNativePath(narrow).empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(NarrowNamesFollowTheUtf8Rule) {
  const struct {
    const char* bytes;
    bool utf8;
  } rows[] = {
      {"plain", false},             // no multi-byte sequence
      {"caf\xC3\xA9", true},        // well-formed
      {"\xF0\x9F\x98\x80", true},   // four bytes
      {"caf\xE9", false},           // ANSI
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // encoded surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xC3", false},              // cut short
      {"\xC3\xA9\xE9", false},      // UTF-8, then a stray byte
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("bytes " << row.bytes) {
      std::string bytes = row.bytes;
      BOOST_TEST(platform::IsUtf8PathName(bytes.data(), bytes.size()) == row.utf8);
    }
  }
  // Distinct narrow names stay distinct native names.
  BOOST_TEST(platform::ToNativePath(std::string("C:\\\xC3\xA9")) == "/\xC3\xA9");
  BOOST_TEST(platform::ToNativePath(std::string("C:\\\xC0\x80")) == "/\xC3\x80\xE2\x82\xAC");
  BOOST_TEST(platform::DecodePathName("\xE9") == L"\x00E9");
}

BOOST_FIXTURE_TEST_CASE(UncPathsNeedARoot, MapperFixture) {
  BOOST_TEST(platform::ToNativePath(std::string("\\\\server\\share\\x")).empty());
  BOOST_TEST(!platform::SetDriveRoot(L'1', "/x"));
  platform::SetDriveRoot(L'C', "");
  BOOST_TEST(platform::ToNativePath(std::wstring(L"C:\\x")).empty());
}

BOOST_FIXTURE_TEST_CASE(NativeToWindowsForm, MapperFixture) {
  BOOST_TEST(platform::FromNativePath("/home/u") == "C:\\home\\u");
  BOOST_TEST(platform::FromNativePath("/") == "C:\\");
  BOOST_TEST(platform::FromNativePath("rel/x") == "rel\\x");
  platform::SetDriveRoot(L'D', "/mnt/data");
  BOOST_TEST(platform::FromNativePath("/mnt/data/x") == "D:\\x");
  BOOST_TEST(platform::FromNativePath("/mnt/database") == "C:\\mnt\\database");
  BOOST_TEST(platform::FromNativePathW("/mnt/data") == L"D:\\");
  // Below the UNC root a path is a UNC path.
  platform::SetUncRoot("/srv/unc/");
  BOOST_TEST(platform::FromNativePath("/srv/unc/server/share/a") == "\\\\server\\share\\a");
  BOOST_TEST(platform::FromNativePath("/srv/unc/server/share") == "\\\\server\\share");
  BOOST_TEST(platform::FromNativePath("/srv/unc/server") == "\\\\server");
  BOOST_TEST(platform::FromNativePath("/srv/unc/") == "\\\\");
  BOOST_TEST(platform::FromNativePath("/srv/uncle/a/b") == "C:\\srv\\uncle\\a\\b");
  // The two directions agree.
  BOOST_TEST(platform::ToNativePath(platform::FromNativePathW("/mnt/data/a/b")) == "/mnt/data/a/b");
}
