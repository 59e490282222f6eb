// Path operations that ask the file system, on Windows-form paths: drive D:
// is mapped to a scratch folder, UNC paths to a folder beside it.
#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/DriveType.h"
#include "support/MappedDrive.h"

using TypesDll::File;

namespace {

struct DriveFixture : tessaron_test::MappedDrive {
  DriveFixture() {
    ::mkdir(dir.File("sub").c_str(), 0755);
    tessaron_test::WriteFileBytes(dir.File("f.txt"), "0123456789");
  }
  ~DriveFixture() { platform::SetFileSystemTypeProbe(nullptr); }
  bool IsFolder(const std::string& name) const {
    struct stat info {};
    return ::stat(dir.File(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FileSystem, DriveFixture)

BOOST_AUTO_TEST_CASE(ExistsStatus) {
  ::mkdir(dir.File("unc").c_str(), 0755);
  ::mkdir(dir.File("unc/server").c_str(), 0755);
  ::mkdir(dir.File("unc/server/share").c_str(), 0755);
  const struct {
    const char* path;
    File::existsStatus status;
    bool directory;
  } rows[] = {
      {"D:\\f.txt", File::exists, false},
      {"d:\\sub", File::exists, true},
      {"D:\\sub\\", File::exists, true},
      {"D:\\missing.txt", File::file_not_found, false},
      {"D:\\nofolder\\x.txt", File::folder_not_found, false},
      {"Q:\\x.txt", File::root_not_found, false},             // no such drive
      {"\\\\server\\share\\x", File::root_not_found, false},  // no UNC root yet
      {"no_such_relative_name.txt", File::folder_not_found, false},
      {"", File::folder_not_found, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string narrow = row.path;
      std::wstring wide(narrow.begin(), narrow.end());
      BOOST_TEST(File::get_exists_status(narrow) == row.status);
      BOOST_TEST(File::get_exists_status(wide) == row.status);
      BOOST_TEST(File::is_exists(narrow) == (row.status == File::exists));
      BOOST_TEST(File::is_exists(wide) == (row.status == File::exists));
      BOOST_TEST(File::is_directory(narrow) == row.directory);
      BOOST_TEST(File::is_directory(wide) == row.directory);
    }
  }
  platform::SetUncRoot(dir.File("unc"));
  BOOST_TEST(File::get_exists_status(std::string("\\\\server\\share\\x")) == File::file_not_found);
  BOOST_TEST(File::get_exists_status(std::string("\\\\server\\other\\x")) == File::root_not_found);
  BOOST_TEST(File::is_directory(std::wstring(L"\\\\server\\share")));
}

BOOST_AUTO_TEST_CASE(OneNarrowRuleForEveryOperation) {
  // Created under its wide name; found, sized and read under the UTF-8 name
  // and under the same name in the ANSI code page (Windows-1252).
  BOOST_TEST(File::save_to_file(std::wstring(L"D:\\caf\x00E9"), std::string("abc"), true));
  BOOST_TEST(File::create_directory(std::wstring(L"D:\\\x00E9t\x00E9")));
  for (std::string name : {std::string("D:\\caf\xC3\xA9"), std::string("D:\\caf\xE9")}) {
    BOOST_TEST_CONTEXT("name " << name) {
      BOOST_TEST(File::is_exists(name));
      BOOST_TEST(File::get_size(name) == 3);
      std::string text;
      BOOST_TEST(File::load_file(name, text));
      BOOST_TEST(text == "abc");
    }
  }
  BOOST_TEST(File::is_directory(std::string("D:\\\xC3\xA9t\xC3\xA9")));
  BOOST_TEST(File::is_directory(std::string("D:\\\xE9t\xE9")));
  // The native name is UTF-8.
  BOOST_TEST(tessaron_test::ReadFileBytes(dir.File("caf\xC3\xA9")) == "abc");
  // A zero inside the name names nothing, even where the text before it exists.
  BOOST_TEST(!File::is_exists(std::string("D:\\f.txt\0.x", 11)));
  BOOST_TEST(File::get_size(std::wstring(L"D:\\f.txt\0.x", 11)) == 0);
}

BOOST_AUTO_TEST_CASE(CreateFolders) {
  BOOST_TEST(File::create_directory(std::string("D:\\new")));
  BOOST_TEST(!File::create_directory(std::string("D:\\new")));  // exists already
  BOOST_TEST(!File::create_directory(std::wstring(L"D:\\none\\child")));
  BOOST_TEST(!File::create_directory(std::string("Q:\\x")));

  BOOST_TEST(File::create_directories(std::string("D:\\a\\b\\")));
  BOOST_TEST(IsFolder("a/b"));
  BOOST_TEST(File::create_directories(std::wstring(L"D:\\w1\\w2\\w3")));
  BOOST_TEST(IsFolder("w1/w2/w3"));
  BOOST_TEST(File::create_directories(std::string()));
  // The drive cannot be found and its folder cannot be created: one miss is
  // tolerated, the second ends the walk.
  BOOST_TEST(!File::create_directories(std::string("Q:\\x")));
  BOOST_TEST(File::create_directories(std::string("Q:")));
  // Below a UNC share the folders are created.
  ::mkdir(dir.File("unc").c_str(), 0755);
  platform::SetUncRoot(dir.File("unc"));
  BOOST_TEST(File::create_directories(std::string("\\\\server\\share\\x\\y")));
  BOOST_TEST(IsFolder("unc/server/share/x/y"));
}

BOOST_AUTO_TEST_CASE(NetworkPaths) {
  int asked = 0;
  platform::SetDriveRoot(L'N', dir.File("sub"));
  platform::SetFileSystemTypeProbe([&](const std::string& native, std::int64_t* type) {
    ++asked;
    *type = native.find("/sub") != std::string::npos ? 0x6969 : 0xEF53;
    return true;
  });
  const struct {
    const char* path;
    bool network;
  } rows[] = {
      {"\\\\server\\alda\\path.txt", true},
      {"\\\\x", true},
      {"ab", false},
      {"", false},
      {"N:\\file.txt", true},
      {"n:\\", true},
      {"D:\\f.txt", false},
      {"N:file", false},  // no root of three characters
      {"relative\\name", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string narrow = row.path;
      std::wstring wide(narrow.begin(), narrow.end());
      BOOST_TEST(File::is_file_on_network(narrow, false) == row.network);
      BOOST_TEST(File::is_file_on_network(wide, false) == row.network);
      BOOST_TEST(File::is_network_path(narrow, false) == row.network);
      BOOST_TEST(File(narrow).is_network_path(false) == row.network);
    }
  }
  asked = 0;
  BOOST_TEST(File::is_file_on_network(std::string("\\\\server\\alda\\path.txt"), false));
  BOOST_TEST(asked == 0);  // decided by the text alone
}

BOOST_AUTO_TEST_SUITE_END()
