// File operations on Windows-form paths: drive D: is a scratch folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "support/MappedDrive.h"

using TypesDll::File;

namespace {

struct DriveFixture : tessaron_test::MappedDrive {
  // Creates the native file `name` (below D:) with its folders.
  void Make(const std::string& name, const std::string& bytes = "data", mode_t mode = 0644) const {
    boost::filesystem::create_directories(boost::filesystem::path(dir.File(name)).parent_path());
    tessaron_test::WriteFileBytes(dir.File(name), bytes);
    ::chmod(dir.File(name).c_str(), mode);
  }
  void Folder(const std::string& name) const {
    boost::filesystem::create_directories(dir.File(name));
  }
  bool Has(const std::string& name) const {
    struct stat info {};
    return ::lstat(dir.File(name).c_str(), &info) == 0;
  }
  std::string Read(const std::string& name) const {
    return tessaron_test::ReadFileBytes(dir.File(name));
  }
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    ::lstat(dir.File(name).c_str(), &info);
    return info.st_mode & 07777;
  }
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FileOperations, DriveFixture)

BOOST_AUTO_TEST_CASE(EnumerateByPattern) {
  Make("d/a.TXT");
  Make("d/b.txt");
  Make("d/c.txtx");
  Make("d/sub/d.txt");
  Folder("d/e.txt");
  const struct {
    const char* pattern;
    bool recursive;
    File::eFiles kinds;
    std::vector<std::string> reported;
  } rows[] = {
      {"D:\\d\\*.txt", false, File::files, {"D:\\d\\a.TXT", "D:\\d\\b.txt"}},
      {"D:\\d\\*.txt",
       true,
       File::folders_and_files,
       {"D:\\d\\a.TXT", "D:\\d\\b.txt", "D:\\d\\e.txt", "D:\\d\\sub\\d.txt"}},
      {"D:\\d\\*.txt", false, File::folders, {"D:\\d\\e.txt"}},
      {"D:\\d\\*", false, File::folders_and_files, {"D:\\d\\sub"}},
      {"D:\\d\\*.*",
       false,
       File::folders_and_files,
       {"D:\\d\\a.TXT", "D:\\d\\b.txt", "D:\\d\\c.txtx", "D:\\d\\e.txt", "D:\\d\\sub"}},
      {"D:\\d\\B.*", true, File::files, {"D:\\d\\b.txt"}},
      {"d:\\D\\..\\d\\*.TxT", false, File::files, {"d:\\D\\..\\d\\a.TXT", "d:\\D\\..\\d\\b.txt"}},
      {"D:\\d\\", true, File::folders_and_files, {}},
      {"D:\\missing\\*.*", true, File::folders_and_files, {}},
      {"*.txt", true, File::folders_and_files, {}},
  };
  // "d:\D\..\d" names D:\d only because ".." is resolved before "D" is looked up.
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("pattern " << row.pattern << " recursive " << row.recursive << " kinds "
                                  << row.kinds) {
      std::vector<std::string> seen;
      int32_t count = File::enumerate_files(
          row.pattern,
          [&seen](const std::string& path) {
            seen.push_back(path);
            return true;
          },
          row.recursive, row.kinds);
      std::sort(seen.begin(), seen.end());
      BOOST_TEST(seen == row.reported, boost::test_tools::per_element());
      BOOST_TEST(count == static_cast<int32_t>(row.reported.size()));
      std::vector<std::wstring> wide_seen;
      File::enumerate_files(
          Wide(row.pattern),
          [&wide_seen](const std::wstring& path) {
            wide_seen.push_back(path);
            return true;
          },
          row.recursive, row.kinds);
      std::sort(wide_seen.begin(), wide_seen.end());
      BOOST_TEST(wide_seen.size() == row.reported.size());
      for (std::size_t i = 0; i < wide_seen.size() && i < row.reported.size(); ++i) {
        BOOST_TEST((wide_seen[i] == Wide(row.reported[i])));
      }
      // An empty callback counts every match.
      BOOST_TEST(File::enumerate_files(row.pattern, nullptr, row.recursive, row.kinds) == count);
    }
  }
  BOOST_TEST(File::enumerate_files(
                 "D:\\d\\*.*", [](const std::string&) { return false; }, true,
                 File::folders_and_files) == 0);
  int calls = 0;
  BOOST_TEST(File::enumerate_files(
                 "D:\\d\\*.*", [&calls](const std::string&) { return ++calls < 3; }, false,
                 File::folders_and_files) == 2);
}

BOOST_AUTO_TEST_CASE(NonAsciiNamesComeBackUsable) {
  Make("d/\xC3\xA9t\xC3\xA9.txt", "summer");
  std::vector<std::string> seen;
  File::enumerate_files(
      "D:\\d\\*.txt",
      [&seen](const std::string& path) {
        seen.push_back(path);
        return true;
      },
      false, File::files);
  BOOST_REQUIRE(seen.size() == 1u);
  std::string text;
  BOOST_TEST(File::load_file(seen[0], text));
  BOOST_TEST(text == "summer");
  std::vector<std::wstring> wide;
  File::enumerate_files(
      L"D:\\d\\*.txt",
      [&wide](const std::wstring& path) {
        wide.push_back(path);
        return true;
      },
      false, File::files);
  BOOST_REQUIRE(wide.size() == 1u);
  BOOST_TEST((wide[0] == L"D:\\d\\\u00e9t\u00e9.txt"));
}

BOOST_AUTO_TEST_CASE(DeleteMatchingFiles) {
  Make("d/x.bak");
  Make("d/sub/y.BAK");
  Make("d/x.txt");
  Make("d/ro.bak", "keep", 0444);
  Folder("d/f.bak");
  BOOST_TEST(File::delete_files("D:\\d\\*.bak") == 2);
  BOOST_TEST(!Has("d/x.bak"));
  BOOST_TEST(!Has("d/sub/y.BAK"));
  BOOST_TEST(Has("d/x.txt"));
  BOOST_TEST(Has("d/ro.bak"));  // read-only: kept, not counted
  BOOST_TEST(Has("d/f.bak"));   // folders are never deleted
  BOOST_TEST(Has("d/sub"));
  Make("d/w.bak");
  BOOST_TEST(File::delete_files(L"D:\\d\\*.BAK") == 1);
  BOOST_TEST(File::delete_files("D:\\missing\\*.*") == 0);
}

BOOST_AUTO_TEST_CASE(CopyFilesKeepsSubFolders) {
  Make("s/a.txt", "a");
  Make("s/sub/f.txt", "f");
  Make("s/skip.doc");
  // The target folder does not exist yet: it is made at the first copy.
  BOOST_TEST(File::copy_files("D:\\s\\*.txt", "D:\\t", false) == 2);
  BOOST_TEST(Read("t/a.txt") == "a");
  BOOST_TEST(Read("t/sub/f.txt") == "f");
  BOOST_TEST(!Has("t/skip.doc"));
  Make("s/a.txt", "changed");
  BOOST_TEST(File::copy_files("D:\\s\\*.*", "D:\\t\\", true) == 1);  // only skip.doc is new
  BOOST_TEST(Read("t/a.txt") == "a");
  BOOST_TEST(File::copy_files("D:\\s\\*.txt", "D:\\t", false) == 2);
  BOOST_TEST(Read("t/a.txt") == "changed");
  BOOST_TEST(File::copy_files("D:\\missing\\*.*", "D:\\t", false) == 0);
}

BOOST_AUTO_TEST_CASE(CopyIntoTheSourceFolderEnds) {
  Make("s/a.txt", "a");
  Make("s/sub/f.txt", "f");
  BOOST_TEST(File::copy_files("D:\\s\\*.txt", "D:\\s\\bak", false) == 2);
  BOOST_TEST(Read("s/bak/a.txt") == "a");
  BOOST_TEST(Read("s/bak/sub/f.txt") == "f");
  BOOST_TEST(!Has("s/bak/bak"));
}

BOOST_AUTO_TEST_CASE(MoveFilesIntoOneFolder) {
  Make("s/a.txt", "a");
  Make("s/sub/b.txt", "b");
  Folder("t");
  std::vector<std::string> moved;
  BOOST_TEST(File::move_files("D:\\s\\*.*", "D:\\t",
                              [&moved](const std::string& path) { moved.push_back(path); }) == 2);
  std::sort(moved.begin(), moved.end());
  BOOST_TEST(moved == (std::vector<std::string>{"D:\\t\\a.txt", "D:\\t\\b.txt"}),
             boost::test_tools::per_element());
  BOOST_TEST(Read("t/a.txt") == "a");
  BOOST_TEST(Read("t/b.txt") == "b");
  BOOST_TEST(!Has("s/a.txt"));
  BOOST_TEST(Has("s/sub"));
  // A missing target folder is not made.
  Make("s/c.txt");
  BOOST_TEST(File::move_files("D:\\s\\*.*", "D:\\none", nullptr) == 0);
  BOOST_TEST(Has("s/c.txt"));
}

BOOST_AUTO_TEST_CASE(MoveNeverReplacesWhatItMoved) {
  Make("s/x.txt", "top");
  Make("s/sub/x.txt", "deep");
  Folder("t");
  BOOST_TEST(File::move_files("D:\\s\\*.txt", "D:\\t", nullptr) == 1);
  std::string landed = Read("t/x.txt");
  BOOST_TEST((landed == "top" || landed == "deep"));
  // The other one stays where it was.
  BOOST_TEST((Has("s/x.txt") || Has("s/sub/x.txt")));
  // A target inside the source: every file moves once.
  Make("m/a.txt", "a");
  Make("m/sub/b.txt", "b");
  Folder("m/sub/in");
  BOOST_TEST(File::move_files("D:\\m\\*.txt", "D:\\m\\sub\\in", nullptr) == 2);
  BOOST_TEST(Read("m/sub/in/a.txt") == "a");
  BOOST_TEST(Read("m/sub/in/b.txt") == "b");
}

BOOST_AUTO_TEST_CASE(SingleFiles) {
  Make("d/a.txt", "a", 0640);
  Make("d/ro.txt", "ro", 0444);
  Folder("d/folder");
  BOOST_TEST(!File::delete_file("D:\\d\\missing.txt"));
  BOOST_TEST(!File::delete_file("D:\\d\\ro.txt"));
  BOOST_TEST(!File::delete_file("D:\\d\\folder"));
  BOOST_TEST(Has("d/ro.txt"));
  ::symlink(dir.File("d/a.txt").c_str(), dir.File("d/link").c_str());
  BOOST_TEST(File::delete_file(L"D:\\d\\link"));
  BOOST_TEST(Has("d/a.txt"));

  BOOST_TEST(File::copy_file_with_deadlock_check("D:\\d\\a.txt", "D:\\d\\b.txt", true, 0));
  BOOST_TEST(Read("d/b.txt") == "a");
  BOOST_TEST(Mode("d/b.txt") == 0640u);
  BOOST_TEST(File::get_last_modify("D:\\d\\b.txt") == File::get_last_modify("D:\\d\\a.txt"));
  BOOST_TEST(!File::copy_file_with_deadlock_check("D:\\d\\ro.txt", "D:\\d\\b.txt", true, 0));
  BOOST_TEST(!File::copy_file_with_deadlock_check("D:\\d\\a.txt", "D:\\d\\ro.txt", false, 0));
  BOOST_TEST(!File::copy_file_with_deadlock_check("D:\\d\\missing", "D:\\d\\c.txt", false, 0));
  BOOST_TEST(!File::copy_file_with_deadlock_check("D:\\d\\a.txt", "D:\\d\\folder", false, 0));
  BOOST_TEST(Read("d/ro.txt") == "ro");

  BOOST_TEST(File::rename_file("D:\\d\\b.txt", "D:\\d\\a.txt"));  // replaces
  BOOST_TEST(!Has("d/b.txt"));
  BOOST_TEST(!File::rename_file("D:\\d\\a.txt", "D:\\d\\ro.txt"));  // read-only target stays
  BOOST_TEST(Read("d/ro.txt") == "ro");
  BOOST_TEST(!File::rename_file(L"D:\\d\\missing", L"D:\\d\\c.txt"));
  BOOST_TEST(File::rename_file(L"D:\\d\\folder", L"D:\\d\\moved"));
  BOOST_TEST(Has("d/moved"));
}

BOOST_AUTO_TEST_CASE(MoveAcrossFileSystems) {
  char shm[] = "/dev/shm/tessaron-XXXXXX";
  if (::mkdtemp(shm) == nullptr) return;  // no second file system here
  struct stat a {};
  struct stat b {};
  ::stat(shm, &a);
  ::stat(dir.path().c_str(), &b);
  platform::SetDriveRoot(L'E', shm);
  if (a.st_dev != b.st_dev) {
    Make("d/a.txt", "across", 0600);
    BOOST_TEST(File::rename_file("D:\\d\\a.txt", "E:\\a.txt"));
    BOOST_TEST(!Has("d/a.txt"));
    BOOST_TEST(tessaron_test::ReadFileBytes(std::string(shm) + "/a.txt") == "across");
    BOOST_TEST(File::copy_file_with_deadlock_check("E:\\a.txt", "D:\\back.txt", false, 0));
    BOOST_TEST(Read("back.txt") == "across");
  }
  boost::system::error_code ec;
  boost::filesystem::remove_all(shm, ec);
}

BOOST_AUTO_TEST_CASE(RenameWithCompletion) {
  Make("d/a.txt", "a");
  BOOST_TEST(File::unix_rename_file("D:\\d\\a.txt", "b"));
  BOOST_TEST(Read("d/b.txt") == "a");
  BOOST_TEST(File::unix_rename_file("D:\\d\\b.txt", "B.TXT"));  // same ignoring case: nothing
  BOOST_TEST(Has("d/b.txt"));
  BOOST_TEST(File::unix_rename_file("D:\\d\\b.txt", "D:\\e\\f\\g.txt"));
  BOOST_TEST(Read("e/f/g.txt") == "a");
  BOOST_TEST(File::unix_rename_file("D:\\d\\missing.txt", "x"));
  BOOST_TEST(!Has("d/x.txt"));
  BOOST_TEST(File::unix_rename_file(L"D:\\e\\f\\g.txt", L"h"));
  BOOST_TEST(Read("e/f/h.txt") == "a");
  // A target is replaced only by a rename that works: a folder cannot
  // take the place of a file, and the file stays whole.
  Make("d/keep.x", "keep");
  Folder("d/dir.x");
  BOOST_TEST(!File::unix_rename_file("D:\\d\\dir.x", "keep"));
  BOOST_TEST(Read("d/keep.x") == "keep");
  Make("d/ro.txt", "ro", 0444);
  Make("d/new.txt", "new");
  BOOST_TEST(!File::unix_rename_file("D:\\d\\new.txt", "ro"));
  BOOST_TEST(Read("d/ro.txt") == "ro");
  BOOST_TEST(Has("d/new.txt"));
}

BOOST_AUTO_TEST_CASE(BackupNames) {
  const struct {
    const char* path;
    const char* backup;
  } rows[] = {
      {"C:\\d\\plan.dwg", "C:\\d\\plan.dw$"},
      {"page.html", "page.ht$"},
      {"C:\\d\\readme", "C:\\d\\readme"},
      {"C:\\d.x\\readme", "C:\\d.x\\readme"},  // only a dot of the file name counts
      {"C:\\d\\a.b", "C:\\d\\a.b$"},
      {"C:\\d\\a.", "C:\\d\\a.$"},
      {"C:\\d\\plan.dw$", "C:\\d\\plan.dw$$"},  // never the file itself
      {"", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      BOOST_TEST(File::makeBackupFileName(std::string(row.path)) == row.backup);
      BOOST_TEST((File::makeBackupFileName(Wide(row.path)) == Wide(row.backup)));
    }
  }
}

BOOST_AUTO_TEST_CASE(BackupFiles) {
  Make("d/plan.dwg", "new");
  Make("d/plan.dw$", "old");
  BOOST_TEST(File::create_backup_file("D:\\d\\plan.dwg") == "D:\\d\\plan.dw$");
  BOOST_TEST(Read("d/plan.dw$") == "new");
  BOOST_TEST(!Has("d/plan.dwg"));
  Make("d/readme", "r");
  BOOST_TEST(File::create_backup_file(L"D:\\d\\readme") == L"D:\\d\\readme");
  BOOST_TEST(Read("d/readme") == "r");
  BOOST_TEST(File::create_backup_file("D:\\d\\missing.txt") == "D:\\d\\missing.txt");
  Make("d/x.b", "x");
  BOOST_TEST(File::create_backup_file("D:\\d\\x.b") == "D:\\d\\x.b$");
  BOOST_TEST(Read("d/x.b$") == "x");
}

BOOST_AUTO_TEST_CASE(UniqueCounteredNames) {
  Make("d/plan.dwg");
  Make("d/notes");
  Make("{0}/plan.dwg");
  const struct {
    const char* path;
    const char* unique;
  } rows[] = {
      {"D:\\d\\plan.dwg", "D:\\d\\plan(1).dwg"},
      {"D:\\d\\notes", "D:\\d\\notes(1)."},
      {"D:\\{0}\\plan.dwg", "D:\\{0}\\plan(1).dwg"},  // braces in a folder survive
      {"D:\\d\\missing.dwg", "D:\\d\\missing.dwg"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string narrow = row.path;
      BOOST_TEST(File::create_unique_countered_name(narrow, nullptr));
      BOOST_TEST(narrow == row.unique);
      std::wstring wide = Wide(row.path);
      BOOST_TEST(File::create_unique_countered_name(wide, nullptr));
      BOOST_TEST((wide == Wide(row.unique)));
    }
  }
  // "notes(1)." names the file notes(1), as the Windows file functions drop
  // a trailing dot: the next free name is notes(2).
  Make("d/notes(1)");
  std::string notes = "D:\\d\\notes";
  BOOST_TEST(File::create_unique_countered_name(notes, nullptr));
  BOOST_TEST(notes == "D:\\d\\notes(2).");
  std::wstring wide_notes = L"D:\\d\\notes";
  BOOST_TEST(File::create_unique_countered_name(wide_notes, nullptr));
  BOOST_TEST((wide_notes == L"D:\\d\\notes(2)."));
  Make("d/plan(1).dwg");
  std::string path = "D:\\d\\plan.dwg";
  std::vector<std::string> offered;
  BOOST_TEST(File::create_unique_countered_name(path, [&offered](const std::string& taken) {
    offered.push_back(taken);
    return true;
  }));
  BOOST_TEST(path == "D:\\d\\plan(2).dwg");
  BOOST_TEST(offered == std::vector<std::string>{"D:\\d\\plan(1).dwg"},
             boost::test_tools::per_element());
  path = "D:\\d\\plan(1).dwg";  // the counter is replaced, not extended
  BOOST_TEST(File::create_unique_countered_name(path, nullptr));
  BOOST_TEST(path == "D:\\d\\plan(2).dwg");
  path = "D:\\d\\plan.dwg";
  BOOST_TEST(!File::create_unique_countered_name(path, [](const std::string&) { return false; }));
  BOOST_TEST(path == "D:\\d\\plan.dwg");
}

BOOST_AUTO_TEST_CASE(RightsForEveryone) {
  Make("d/f.txt", "f", 0700);
  BOOST_TEST(File::set_file_rights_allow_everyone_all("D:\\d\\f.txt"));
  BOOST_TEST(Mode("d/f.txt") == 0666u);
  BOOST_TEST(!File::set_file_rights_allow_everyone_all("D:\\d\\missing.txt"));
  Make("d/ro.txt", "ro", 0400);  // the read-only attribute stays
  BOOST_TEST(File::set_file_rights_allow_everyone_all("D:\\d\\ro.txt"));
  BOOST_TEST(Mode("d/ro.txt") == 0444u);
  Make("d/target", "t", 0600);
  ::symlink(dir.File("d/target").c_str(), dir.File("d/link").c_str());
  BOOST_TEST(!File::set_file_rights_allow_everyone_all("D:\\d\\link"));
  BOOST_TEST(Mode("d/target") == 0600u);
  Folder("d/sub");
  BOOST_TEST(!File::set_file_rights_allow_everyone_all("D:\\d\\sub"));
}

BOOST_AUTO_TEST_SUITE_END()
