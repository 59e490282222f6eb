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
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.windows) {
      BOOST_TEST(platform::ToNativePath(std::string(row.windows)) == row.native);
    }
  }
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
  // The two directions agree.
  BOOST_TEST(platform::ToNativePath(platform::FromNativePathW("/mnt/data/a/b")) == "/mnt/data/a/b");
}
