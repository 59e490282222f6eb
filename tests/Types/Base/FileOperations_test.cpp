// File operations on Windows-form paths: drive D: is a scratch folder.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/PathRules.h"
#include "support/ForkedProcesses.h"
#include "support/MappedDrive.h"
#include "support/NoFreeDescriptor.h"
#include "support/OtherFileSystem.h"
#include "support/Scratch.h"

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
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    ::lstat(dir.File(name).c_str(), &info);
    return info.st_mode & 07777;
  }
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Sets or clears the immutable flag of the native folder `folder`.
bool SetImmutable(const std::string& folder, bool on) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Runs `step` while no entry of the native folder `folder` can be removed
// and gives its result (0: it saw what it expected). As an ordinary user
// the folder loses its write bits. Root ignores those: the folder is made
// immutable, or where that is not allowed, the step runs in a child
// process as "nobody" (the folder being root's, mode 0755). A file "probe"
// in the folder shows that removing really fails. Gives -1 when no way
// works here.
int RunWhereNothingCanBeRemoved(const std::string& folder, const std::function<int()>& step) {
  const std::string probe = folder + "/probe";
  tessaron_test::WriteFileBytes(probe, "probe");
  ::chmod(folder.c_str(), 0755);
  if (::geteuid() != 0) {
    ::chmod(folder.c_str(), 0555);
    const int result = ::unlink(probe.c_str()) == 0 ? -1 : step();
    ::chmod(folder.c_str(), 0755);
    return result;
  }
  if (SetImmutable(folder, true)) {
    const int result = ::unlink(probe.c_str()) == 0 ? -1 : step();
    SetImmutable(folder, false);
    return result;
  }
  const pid_t child = tessaron_test::SpawnChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 77;
    // The scratch folder may lie where "nobody" cannot reach it.
    if (::access(probe.c_str(), R_OK) != 0 || ::unlink(probe.c_str()) == 0) return 77;
    return step();
  });
  const int result = tessaron_test::WaitExit(child);
  return result == 77 ? -1 : result;
}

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
  BOOST_REQUIRE_EQUAL(::symlink(dir.File("d/a.txt").c_str(), dir.File("d/link").c_str()), 0);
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

// A copy onto a file with a second name (a hard link) leaves one file that
// every name shows the copy in; a copy onto another name of the source
// itself keeps the content.
BOOST_AUTO_TEST_CASE(CopyOntoAFileWithTwoNames) {
  Make("d/source.txt", "copied", 0640);
  Make("d/first.txt", "old content", 0644);
  BOOST_REQUIRE(::link(dir.File("d/first.txt").c_str(), dir.File("d/second.txt").c_str()) == 0);
  struct stat before {};
  ::stat(dir.File("d/first.txt").c_str(), &before);
  BOOST_TEST(
      File::copy_file_with_deadlock_check("D:\\d\\source.txt", "D:\\d\\second.txt", false, 0));
  BOOST_TEST(Read("d/first.txt") == "copied");
  BOOST_TEST(Read("d/second.txt") == "copied");
  struct stat after {};
  ::stat(dir.File("d/second.txt").c_str(), &after);
  BOOST_TEST(after.st_ino == before.st_ino);
  BOOST_TEST(after.st_nlink == 2u);
  BOOST_TEST(Mode("d/first.txt") == 0640u);  // the source's, as any copy
  BOOST_TEST(File::get_last_modify("D:\\d\\first.txt") ==
             File::get_last_modify("D:\\d\\source.txt"));
  BOOST_TEST(
      !File::copy_file_with_deadlock_check("D:\\d\\source.txt", "D:\\d\\first.txt", true, 0));

  BOOST_REQUIRE(::link(dir.File("d/source.txt").c_str(), dir.File("d/also.txt").c_str()) == 0);
  BOOST_TEST(File::copy_file_with_deadlock_check("D:\\d\\source.txt", "D:\\d\\also.txt", false, 0));
  BOOST_TEST(Read("d/source.txt") == "copied");
  BOOST_TEST(Read("d/also.txt") == "copied");
  BOOST_TEST(tessaron_test::FolderNames(dir.File("d")) ==
                 (std::vector<std::string>{"also.txt", "first.txt", "second.txt", "source.txt"}),
             boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(MoveAcrossFileSystems) {
  tessaron_test::OtherFileSystem other(dir.path());
  if (other.path.empty()) {
    BOOST_TEST_MESSAGE("skipped: no second file system reachable through /dev/shm");
    return;
  }
  Make("d/a.txt", "across", 0640);
  tessaron_test::WriteFileBytes(other.path + "/a.txt", "old");
  const std::int64_t modified = File::get_last_modify("D:\\d\\a.txt");
  BOOST_TEST(File::rename_file("D:\\d\\a.txt", "E:\\a.txt"));  // replaces
  BOOST_TEST(!Has("d/a.txt"));
  BOOST_TEST(tessaron_test::ReadFileBytes(other.path + "/a.txt") == "across");
  struct stat moved {};
  ::stat((other.path + "/a.txt").c_str(), &moved);
  BOOST_TEST((moved.st_mode & 07777) == 0640u);
  BOOST_TEST(File::get_last_modify("E:\\a.txt") == modified);
  BOOST_TEST(tessaron_test::FolderNames(other.path) == std::vector<std::string>{"a.txt"},
             boost::test_tools::per_element());  // no temporary left
  BOOST_TEST(File::copy_file_with_deadlock_check("E:\\a.txt", "D:\\back.txt", false, 0));
  BOOST_TEST(Read("back.txt") == "across");
}

// A move across file systems whose source cannot be removed fails and
// leaves both files as they were, whichever operation moves.
BOOST_AUTO_TEST_CASE(FailedMoveAcrossFileSystemsKeepsTheTarget) {
  tessaron_test::OtherFileSystem other(dir.path());
  if (other.path.empty()) {
    BOOST_TEST_MESSAGE("skipped: no second file system reachable through /dev/shm");
    return;
  }
  // Reachable for "nobody" too, should the move run as that user.
  ::chmod(other.path.c_str(), 0777);
  const struct {
    const char* what;
    std::function<bool()> move;
  } rows[] = {
      {"rename_file", [] { return File::rename_file("D:\\s\\a.txt", "E:\\a.txt"); }},
      {"rename_file wide", [] { return File::rename_file(L"D:\\s\\a.txt", L"E:\\a.txt"); }},
      {"unix_rename_file", [] { return File::unix_rename_file("D:\\s\\a.txt", "E:\\a.txt"); }},
      {"move_files", [] { return File::move_files("D:\\s\\*.txt", "E:\\", nullptr) != 0; }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Make("s/a.txt", "source");
      tessaron_test::WriteFileBytes(other.path + "/a.txt", "old");
      ::chmod((other.path + "/a.txt").c_str(), 0666);
      const int result = RunWhereNothingCanBeRemoved(dir.File("s"), [&row] {
        return row.move() ? 1 : 0;  // the move must report its failure
      });
      if (result == -1) {
        BOOST_TEST_MESSAGE("skipped: no folder whose entries cannot be removed here");
        return;
      }
      BOOST_TEST(result == 0);
      BOOST_TEST(Read("s/a.txt") == "source");
      BOOST_TEST(tessaron_test::ReadFileBytes(other.path + "/a.txt") == "old");
      BOOST_TEST(tessaron_test::FolderNames(other.path) == std::vector<std::string>{"a.txt"},
                 boost::test_tools::per_element());
    }
  }
}

// Two names of one file (hard links): the move leaves only the target name.
BOOST_AUTO_TEST_CASE(MoveOntoAnotherNameOfTheSameFile) {
  Make("d/a.txt", "a");
  BOOST_REQUIRE(::link(dir.File("d/a.txt").c_str(), dir.File("d/b.txt").c_str()) == 0);
  BOOST_TEST(File::rename_file("D:\\d\\a.txt", "D:\\d\\b.txt"));
  BOOST_TEST(!Has("d/a.txt"));
  BOOST_TEST(Read("d/b.txt") == "a");
  BOOST_REQUIRE(::link(dir.File("d/b.txt").c_str(), dir.File("d/c.txt").c_str()) == 0);
  BOOST_TEST(File::rename_file(L"D:\\d\\b.txt", L"D:\\d\\c.txt"));
  BOOST_TEST(!Has("d/b.txt"));
  BOOST_TEST(Read("d/c.txt") == "a");

  Make("d/plan.dwg", "plan");
  BOOST_REQUIRE(::link(dir.File("d/plan.dwg").c_str(), dir.File("d/plan.dw$").c_str()) == 0);
  BOOST_TEST(File::create_backup_file("D:\\d\\plan.dwg") == "D:\\d\\plan.dw$");
  BOOST_TEST(!Has("d/plan.dwg"));
  BOOST_TEST(Read("d/plan.dw$") == "plan");

  // Names in two letter cases are two links on a case-sensitive file
  // system; the scratch folder is one (else "D.txt" is "d.txt" already).
  Make("d/D.txt", "d");
  if (!Has("d/d.txt")) {
    BOOST_REQUIRE(::link(dir.File("d/D.txt").c_str(), dir.File("d/d.txt").c_str()) == 0);
    BOOST_TEST(File::rename_file("D:\\d\\D.txt", "D:\\d\\d.txt"));
    BOOST_TEST(!Has("d/D.txt"));
    BOOST_TEST(Read("d/d.txt") == "d");
  }

  // One name reached through a linked folder is the same name, not a
  // second one: the file stays, although it has another name elsewhere.
  Make("d/x.txt", "x");
  Folder("keep");
  BOOST_REQUIRE(::link(dir.File("d/x.txt").c_str(), dir.File("keep/x.txt").c_str()) == 0);
  BOOST_REQUIRE(::symlink(dir.File("d").c_str(), dir.File("alias").c_str()) == 0);
  BOOST_TEST(File::rename_file("D:\\d\\x.txt", "D:\\alias\\x.txt"));
  BOOST_TEST(Read("d/x.txt") == "x");

  // A read-only file is not replaced, not even by another name of itself.
  Make("d/r.txt", "r", 0444);
  BOOST_REQUIRE(::link(dir.File("d/r.txt").c_str(), dir.File("d/r2.txt").c_str()) == 0);
  BOOST_TEST(!File::rename_file("D:\\d\\r.txt", "D:\\d\\r2.txt"));
  BOOST_TEST(Has("d/r.txt"));
  BOOST_TEST(Has("d/r2.txt"));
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

// An exception that a caller's callback raises is the caller's: it reaches
// the caller, while the operation's own failures read as its result.
BOOST_AUTO_TEST_CASE(ACallbacksExceptionReachesTheCaller) {
  Make("s/a.txt");
  Make("d/plan.dwg");
  Make("d/plan(1).dwg");
  Folder("t");
  const struct {
    const char* operation;
    std::function<void()> call;
  } rows[] = {
      {"enumerate_files",
       [] {
         File::enumerate_files(
             "D:\\s\\*.*", [](const std::string&) -> bool { throw std::runtime_error("mine"); },
             true, File::files);
       }},
      {"enumerate_files, wide",
       [] {
         File::enumerate_files(
             L"D:\\s\\*.*", [](const std::wstring&) -> bool { throw std::runtime_error("mine"); },
             true, File::files);
       }},
      {"move_files",
       [] {
         File::move_files("D:\\s\\*.*", "D:\\t",
                          [](const std::string&) { throw std::runtime_error("mine"); });
       }},
      {"create_unique_countered_name",
       [] {
         std::string path = "D:\\d\\plan.dwg";
         File::create_unique_countered_name(
             path, [](const std::string&) -> bool { throw std::runtime_error("mine"); });
       }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.operation) { BOOST_CHECK_THROW(row.call(), std::runtime_error); }
  }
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
  BOOST_REQUIRE_EQUAL(::symlink(dir.File("d/target").c_str(), dir.File("d/link").c_str()), 0);
  BOOST_TEST(!File::set_file_rights_allow_everyone_all("D:\\d\\link"));
  BOOST_TEST(Mode("d/target") == 0600u);
  Folder("d/sub");
  BOOST_TEST(!File::set_file_rights_allow_everyone_all("D:\\d\\sub"));
}

// The walk for keeping tells a folder that is not there (an answer: nothing
// in it) from one that cannot be listed now (no descriptor free: no
// answer), where the ordinary walk ends without a word for both.
BOOST_AUTO_TEST_CASE(AWalkForKeepingTellsAnAnswerFromNone) {
  Write("a.txt", "a");
  const auto told = [](const std::string& pattern) -> std::string {
    try {
      std::string found;
      TypesDll::path_rules::EnumerateFilesAnswered(
          pattern,
          [&found](const std::string& path) {
            found += path;
            return true;
          },
          false, File::files);
      return found;
    } catch (const TypesDll::internal::NoAnswer&) {
      return "<no answer>";
    }
  };
  BOOST_TEST(told("D:\\*.txt") == "D:\\a.txt");
  BOOST_TEST(told("D:\\missing\\*.*").empty());
  std::string unanswered;
  int32_t counted = -1;
  {
    const tessaron_test::NoFreeDescriptor none;
    unanswered = told("D:\\*.txt");
    counted = File::enumerate_files("D:\\*.txt", nullptr, false, File::files);
  }
  BOOST_TEST(unanswered == "<no answer>");
  BOOST_TEST(counted == 0);
}

BOOST_AUTO_TEST_SUITE_END()
