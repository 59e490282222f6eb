// The folder table and the well-known folders. Drive D: is a scratch folder;
// the registry is a fresh store; the XDG variables point into D:.
#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "support/MappedDrive.h"
#include "support/TempRegistry.h"

using TypesDll::File;
using TypesDll::Folders;
namespace Registry = TypesDll::Registry;

namespace {

// Registry root installed for every test; the folder values are written under kParams, a key below
// it in the local machine hive.
const char kRoot[] = "Software\\Velorin\\FolderTest\\";
const char kParams[] = "Software\\Velorin\\FolderTest\\Environment Params";

// Each test starts from an empty folder table and a fresh registry store, with the XDG variables
// and TMPDIR aimed at folders under dir. Tests that need other values change the environment after
// construction.
struct FolderFixture : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;

  FolderFixture() {
    // The table is filled once and then kept, so without this reset the folders read by the
    // previous test would be returned instead of this test's registry values.
    TypesDll::internal::ResetFolderTable();
    Registry::setRegistryRoot(kRoot);
    ::mkdir(dir.File("docs").c_str(), 0755);
    ::setenv("XDG_DOCUMENTS_DIR", dir.File("docs").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ("relative:" + dir.File("common") + ":/usr/share").c_str(), 1);
    ::setenv("TMPDIR", dir.path().c_str(), 1);
  }
  ~FolderFixture() {
    TypesDll::internal::ResetFolderTable();
    Registry::setRegistryRoot("");
  }
  // BOOST_REQUIRE ends the test when the write fails, since every check after it reads the value
  // back through the folder table.
  static void SetValue(const char* name, const std::string& value) {
    BOOST_REQUIRE(Registry::WriteString(platform::HKEY_LOCAL_MACHINE, kParams, name, value, 0));
  }
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FolderTable, FolderFixture)

BOOST_AUTO_TEST_CASE(EmptyUntilTheCommonFolderIsRegistered) {
  // Only the user folder is set, yet all eight ids still read empty: the table stays unfilled
  // until the common folder has a value.
  SetValue("USERAPPDATADIR", "C:\\Users\\u\\Data\\");
  for (int id = 0; id < 8; ++id) {
    BOOST_TEST_CONTEXT("folder " << id) {
      BOOST_TEST(File::folderA(static_cast<Folders>(id), "x").empty());
      BOOST_TEST(File::folderW(static_cast<Folders>(id), L"x").empty());
    }
  }
  SetValue("COMMONAPPDATADIR", "C:\\Data");
  // Once it has one, the narrow form appends the missing backslash, so "C:\Data" reads as
  // "C:\Data\".
  BOOST_TEST(File::folderA(TypesDll::COMMONAPPDATADIR, "") == "C:\\Data\\");
}

BOOST_AUTO_TEST_CASE(FoldersFromTheRegistry) {
  // The support, classification and Vun folders are built from the two base folders by appending
  // fixed subfolder names. The documents folder comes from XDG_DOCUMENTS_DIR and keeps no trailing
  // backslash.
  SetValue("COMMONAPPDATADIR", "C:\\Data");
  SetValue("USERAPPDATADIR", "C:\\Users\\u\\Data\\");
  const struct {
    Folders id;
    const char* folder;
  } rows[] = {
      {TypesDll::COMMONAPPDATADIR, "C:\\Data\\"},
      {TypesDll::USERAPPDATADIR, "C:\\Users\\u\\Data\\"},
      {TypesDll::DOCUMENTSDIR, "D:\\docs"},
      {TypesDll::COMMONSUPPORTDIR, "C:\\Data\\Support\\"},
      {TypesDll::USERSUPPORTDIR, "C:\\Users\\u\\Data\\Support\\"},
      {TypesDll::COMMONCLASSIFICATIONSDIR, "C:\\Data\\Support\\Classifications\\"},
      {TypesDll::USERCLASSIFICATIONSDIR, "C:\\Users\\u\\Data\\Support\\Classifications\\"},
      {TypesDll::COMMONVUNDIR, "C:\\Data\\Vun\\"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("folder " << row.id) {
      BOOST_TEST(File::folderW(row.id, L"") == Wide(row.folder));
      // The narrow join adds a backslash only where the folder lacks one.
      std::string folder = row.folder;
      // For "D:\docs" the expected narrow result is "D:\docs\"; for "C:\Data\" it stays as it is.
      BOOST_TEST(File::folderA(row.id, "") == (folder.back() == '\\' ? folder : folder + "\\"));
    }
  }
  // The narrow form joins; the wide form concatenates.
  BOOST_TEST(File::folderA(TypesDll::COMMONSUPPORTDIR, "\\\\x.txt") == "C:\\Data\\Support\\x.txt");
  BOOST_TEST(File::folderW(TypesDll::COMMONSUPPORTDIR, L"\\x.txt") ==
             L"C:\\Data\\Support\\\\x.txt");
  BOOST_TEST(File::folderA(TypesDll::DOCUMENTSDIR, "a") == "D:\\docs\\a");
  BOOST_TEST(File::folderW(TypesDll::DOCUMENTSDIR, L"a") == L"D:\\docsa");
  // An id outside the table reads as an empty folder.
  BOOST_TEST(File::folderA(static_cast<Folders>(9), "t") == "\\t");
  BOOST_TEST(File::folderW(static_cast<Folders>(9), L"t") == L"t");
  // Filled once: later registry changes are not seen.
  SetValue("COMMONAPPDATADIR", "C:\\Other");
  BOOST_TEST(File::folderA(TypesDll::COMMONVUNDIR, "") == "C:\\Data\\Vun\\");
}

BOOST_AUTO_TEST_CASE(MissingUserFolderAndAliases) {
  // The first XDG_DATA_DIRS entry is relative and is passed over, so the alias expands to the next
  // entry, D:\common\, and the rest of the value follows it.
  SetValue("COMMONAPPDATADIR", "${SYSCOMMONAPPDATADIR}Tessaron");
  BOOST_TEST(File::folderA(TypesDll::COMMONAPPDATADIR, "") == "D:\\common\\Tessaron\\");
  // No user folder is set, so it reads as a lone backslash, and the folders derived from it start
  // with that backslash.
  BOOST_TEST(File::folderW(TypesDll::USERAPPDATADIR, L"") == L"\\");
  BOOST_TEST(File::folderA(TypesDll::USERSUPPORTDIR, "") == "\\Support\\");
  BOOST_TEST(File::folderW(TypesDll::USERCLASSIFICATIONSDIR, L"") ==
             L"\\Support\\Classifications\\");
}

BOOST_AUTO_TEST_CASE(UserFolderFromTheCommonAlias) {
  SetValue("COMMONAPPDATADIR", "C:\\Data");
  // The user value names the common folder by alias: "C:\Data\" followed by "x", with a backslash
  // appended.
  SetValue("USERAPPDATADIR", "${COMMONAPPDATADIR}x");
  BOOST_TEST(File::folderA(TypesDll::USERAPPDATADIR, "") == "C:\\Data\\x\\");
  BOOST_TEST(File::folderW(TypesDll::USERAPPDATADIR, L"") == L"C:\\Data\\x\\");
}

BOOST_AUTO_TEST_CASE(AliasExpansion) {
  // Each row gives the path, its text after expansion and the returned flag. Paths without braces
  // report false but still gain a trailing backslash. An unknown alias expands to nothing, and a
  // double backslash after an alias collapses to one.
  const struct {
    const char* path;
    const char* expanded;
    bool result;
  } rows[] = {
      {"", "\\", false},
      {"C:\\z", "C:\\z\\", false},
      {"C:\\z\\", "C:\\z\\", false},
      {"${UNKNOWN}\\y", "\\y\\", true},
      {"${INSTALLDIR}Data", "\\Data\\", true},
      {"${DRAWINGDIR}", "\\", true},
      {"D:\\x{1}y", "D:\\x{1}\\y\\", true},
      {"${SYSUSERAPPDATADIR}\\\\a", "D:\\config\\a\\", true},
      {"${SYSCOMMONAPPDATADIR}", "D:\\common\\", true},
      {"${commonappdatadir}a", "\\a\\", true},  // heads are case-sensitive
      // Before the table is filled its folders read as empty.
      {"${COMMONAPPDATADIR}a", "\\a\\", true},
      {"${DOCUMENTSDIR}", "\\", true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string narrow = row.path;
      std::wstring wide = Wide(row.path);
      BOOST_TEST(File::decodeFolderAlias(narrow) == row.result);
      BOOST_TEST(File::decodeFolderAlias(wide) == row.result);
      BOOST_TEST(narrow == row.expanded);
      BOOST_TEST(wide == Wide(row.expanded));
    }
  }
  // Reading a folder fills the table. After that, table aliases expand to the stored folders
  // instead of to empty text.
  SetValue("COMMONAPPDATADIR", "C:\\Data");
  BOOST_TEST(!File::folderA(TypesDll::COMMONAPPDATADIR, "").empty());
  std::string path = "${COMMONSUPPORTDIR}a";
  BOOST_TEST(File::decodeFolderAlias(path));
  BOOST_TEST(path == "C:\\Data\\Support\\a\\");
}

// Eight threads make the first query at once. Each must see the folder built from the registry, so
// none may read a half-filled table.
BOOST_AUTO_TEST_CASE(ConcurrentFirstCallsFillOnce) {
  SetValue("COMMONAPPDATADIR", "C:\\Data");
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = File::folderA(TypesDll::COMMONVUNDIR, "v"); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& folder : seen) BOOST_TEST(folder == "C:\\Data\\Vun\\v");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(SystemFolders, FolderFixture)

BOOST_AUTO_TEST_CASE(ApplicationDataAndProgramFolders) {
  // XDG_CONFIG_HOME gives the user folder, and true appends the company folder. The common folder
  // comes from the first absolute XDG_DATA_DIRS entry.
  BOOST_TEST(File::getUserAppDataDir(false).str() == "D:\\config");
  BOOST_TEST(File::getUserAppDataDir(true).str() == "D:\\config\\Velorin");
  BOOST_TEST(File::getCommonAppDataDir(true).str() == "D:\\common\\Velorin");
  BOOST_TEST(File::getUserAppDataDirW(true) == L"D:\\config\\Velorin");
  BOOST_TEST(File::getCommonAppDataDirW(false) == L"D:\\common");
  BOOST_TEST(File::getProgramUserDir().str() == "D:\\config\\Velorin\\TessaronQZ2026_RV\\");
  BOOST_TEST(File::getProgramUserTempDir().str() == File::getProgramUserDir().str());
  BOOST_TEST(File::getCompanyFolder(true) == "Velorin\\");
  BOOST_TEST(File::getCompanyFolder(false) == "Velorin");
  BOOST_TEST(File::getCompanyFolderW(true) == L"Velorin\\");
  BOOST_TEST(File::getDocumentsDir().str() == "D:\\docs");
  BOOST_TEST(File::getDocumentsDirW() == L"D:\\docs");
  // Without the variable the folder lies in the profile folder.
  const char* home = std::getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", dir.File("home").c_str(), 1);
  BOOST_TEST(File::getUserAppDataDir(false).str() == "D:\\home\\.config");
  if (home != nullptr) ::setenv("HOME", saved_home.c_str(), 1);
  ::unsetenv("XDG_DATA_DIRS");
  // Without XDG_DATA_DIRS the common folder falls back to /usr/local/share, shown under C:.
  BOOST_TEST(File::getCommonAppDataDirW(false) == L"C:\\usr\\local\\share");
}

BOOST_AUTO_TEST_CASE(TemporaryFolders) {
  ::mkdir(dir.File("tmp").c_str(), 0755);
  ::setenv("TMPDIR", dir.File("tmp").c_str(), 1);
  BOOST_TEST(File::getLocalTempDir().str() == "D:\\tmp\\");
  BOOST_TEST(File::getUserTempDir().str() == "D:\\tmp");
  ::setenv("TMPDIR", ("/" + std::string(300, 'x')).c_str(), 1);
  // A TMPDIR of 301 characters is not accepted and yields empty text.
  BOOST_TEST(File::getLocalTempDir().str().empty());
}

BOOST_AUTO_TEST_CASE(ExecutableFolders) {
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
  // getExeDir(nullptr) looks up the App Paths entry named by GET_EXECUTABLE_NAME and returns its
  // Path value unchanged.
  BOOST_REQUIRE(Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                      key + Registry::GET_EXECUTABLE_NAME(2026), "Path",
                                      "C:\\Program Files\\Tessaron", 0));
  // A 303-character Path value is rejected, so the lookup for long.exe returns empty text rather
  // than the value.
  BOOST_REQUIRE(Registry::WriteString(platform::HKEY_LOCAL_MACHINE, key + "long.exe", "Path",
                                      "C:\\" + std::string(300, 'l'), 0));
  BOOST_TEST(File::getExeDir(nullptr) == "C:\\Program Files\\Tessaron");
  BOOST_TEST(File::getExeDirW(nullptr) == L"C:\\Program Files\\Tessaron");
  BOOST_TEST(File::getExeDir("unknown.exe").empty());
  BOOST_TEST(File::getExeDirW(L"unknown.exe").empty());
  BOOST_TEST(File::getExeDir("long.exe").empty());
}

BOOST_AUTO_TEST_CASE(FreeSpace) {
  // The outputs start at 1, 2 and 3 so the failing calls below can be shown to leave them
  // untouched.
  std::uint64_t caller = 1;
  std::uint64_t total = 2;
  std::uint64_t total_free = 3;
  BOOST_TEST(File::getFreeSpace("D:\\", caller, total, total_free));
  BOOST_TEST(total > 0u);
  BOOST_TEST(total_free <= total);
  BOOST_TEST(caller <= total_free);
  std::uint64_t a = 1, b = 2, c = 3;
  // "D:\" plus 1021 characters makes 1024, one over the longest path that is still passed to the
  // system.
  BOOST_TEST(!File::getFreeSpace("D:\\" + std::string(1021, 'x'), a, b, c));
  BOOST_TEST(!File::getFreeSpace("D:\\missing", a, b, c));
  BOOST_TEST(!File::getFreeSpace("Q:\\", a, b, c));
  BOOST_TEST((a == 1 && b == 2 && c == 3));
  // Up to 1023 characters the system is asked ("D:\.\.\..." is D: itself).
  std::string long_path = "D:";
  while (long_path.size() + 2 <= 1023) long_path += "\\.";
  BOOST_TEST(long_path.size() <= 1023u);
  // The loop stops at 1022 characters, the last even length within 1023, so the call reaches the
  // system and succeeds.
  BOOST_TEST(File::getFreeSpace(long_path, a, b, c));
}

BOOST_AUTO_TEST_SUITE_END()
