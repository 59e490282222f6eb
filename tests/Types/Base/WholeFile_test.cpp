// Whole-file reading and writing on Windows-form paths (drive D: is a
// scratch folder), including what an atomic save must keep of a plain one.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Base/internal/WholeFileSaves.h"
#include "Types/Platform/PathMapper.h"
#include "support/CallsRefused.h"
#include "support/FileSizeLimit.h"
#include "support/HeldAppendLock.h"
#include "support/MappedDrive.h"
#include "support/NoFreeDescriptor.h"
#include "support/SaveForms.h"

using tessaron_test::FileSizeLimit;
using TypesDll::File;

namespace {

struct DriveFixture : tessaron_test::MappedDrive {
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    ::lstat(dir.File(name).c_str(), &info);
    return info.st_mode;
  }
  // Every entry of the folder: a save must leave no temporary behind.
  int Entries() const {
    int count = 0;
    for (boost::filesystem::directory_iterator it(dir.path()), end; it != end; ++it) ++count;
    return count;
  }
};

// Changes what stands under the name a save examined, just after it did,
// for the life of the object: the name is removed and made a symbolic link
// to `file`, or another name of `file` (a hard link).
class NameChangedAfterExamination {
 public:
  NameChangedAfterExamination(const std::string& file, bool symbolic) {
    file_ = file;
    symbolic_ = symbolic;
    TypesDll::internal::SetBetweenExaminingAndOpening(&Change);
  }
  ~NameChangedAfterExamination() { TypesDll::internal::SetBetweenExaminingAndOpening(nullptr); }
  NameChangedAfterExamination(const NameChangedAfterExamination&) = delete;
  NameChangedAfterExamination& operator=(const NameChangedAfterExamination&) = delete;

 private:
  static void Change(const std::string& path) {
    ::unlink(path.c_str());
    const int made =
        symbolic_ ? ::symlink(file_.c_str(), path.c_str()) : ::link(file_.c_str(), path.c_str());
    BOOST_TEST(made == 0);
  }
  static inline std::string file_;
  static inline bool symbolic_ = false;
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(WholeFile, DriveFixture)

BOOST_AUTO_TEST_CASE(SaveAndLoad) {
  BOOST_TEST(File::save_to_file(std::string("D:\\a.bin"), std::string("0123456789"), true));
  BOOST_TEST(Read("a.bin") == "0123456789");
  // Overwrite off: an existing file is refused and kept.
  BOOST_TEST(!File::save_to_file(std::string("D:\\a.bin"), std::string("new"), false));
  BOOST_TEST(Read("a.bin") == "0123456789");
  BOOST_TEST(File::save_to_file(std::wstring(L"D:\\a.bin"), std::string("new"), true));
  BOOST_TEST(Read("a.bin") == "new");
  BOOST_TEST(File::save_to_file(std::string("D:\\fresh.bin"), std::string("x"), false));
  // A byte count of 0 empties the file.
  BOOST_TEST(File::save_to_file(std::wstring(L"D:\\a.bin"), nullptr, 0, true));
  BOOST_TEST(Read("a.bin") == "");
  BOOST_TEST(!File::save_to_file(std::string(), std::string("x"), true));
  BOOST_TEST(!File::save_to_file(std::string("Q:\\x"), std::string("x"), true));
  BOOST_TEST(!File::save_to_file(std::string("D:\\nofolder\\x"), std::string("x"), true));

  // Wide text: UTF-16LE units, no byte-order mark.
  BOOST_TEST(File::save_to_file(std::string("D:\\w.txt"), std::wstring(L"test"), true));
  BOOST_TEST(Read("w.txt") == std::string("t\0e\0s\0t\0", 8));
  BOOST_TEST(File::save_to_file(std::wstring(L"D:\\w2.txt"), std::wstring(L"\x0150"), true));
  BOOST_TEST(Read("w2.txt") == "\x50\x01");
  std::wstring wide;
  BOOST_TEST(File::load_file(std::wstring(L"D:\\w.txt"), wide));
  BOOST_TEST(wide == L"test");
  BOOST_TEST(File::load_file(std::string("D:\\w.txt"), wide, 2));
  BOOST_TEST(wide == L"te");
  Write("odd.txt", std::string("\xFF\xFE"
                               "a\0b",
                               5));
  BOOST_TEST(File::load_file(std::string("D:\\odd.txt"), wide));
  BOOST_TEST(wide == std::wstring(L"\xFEFF"
                                  L"a"));  // the mark is a character, the odd byte goes
  BOOST_TEST(Entries() == 5);
}

BOOST_AUTO_TEST_CASE(LoadLimitsAndFailures) {
  Write("ten.bin", "0123456789");
  char* buffer = nullptr;
  std::uint64_t count = 0;
  BOOST_TEST(File::load_file(std::string("D:\\ten.bin"), buffer, count, 3));
  BOOST_TEST(count == 3u);
  BOOST_TEST(std::string(buffer) == "012");  // zero byte at index 3
  delete[] buffer;
  BOOST_TEST(File::load_file(std::wstring(L"D:\\ten.bin"), buffer, count, 0));
  BOOST_TEST(count == 10u);
  BOOST_TEST(buffer[10] == '\0');
  delete[] buffer;
  BOOST_TEST(File::load_file(std::wstring(L"D:\\ten.bin"), buffer, count, 100));
  BOOST_TEST(count == 10u);
  delete[] buffer;

  buffer = reinterpret_cast<char*>(&count);  // must be set to null
  BOOST_TEST(!File::load_file(std::string("D:\\missing"), buffer, count));
  BOOST_TEST(buffer == nullptr);
  std::string text = "old";
  BOOST_TEST(!File::load_file(std::string("D:\\missing"), text));
  BOOST_TEST(text.empty());
  std::wstring wide = L"old";
  BOOST_TEST(!File::load_file(std::wstring(L"D:\\missing"), wide));
  BOOST_TEST(wide.empty());
  BOOST_TEST(!File::load_file(std::string("D:\\"), text));  // a folder
  Write("empty", "");
  BOOST_TEST(File::load_file(std::string("D:\\empty"), text));
  BOOST_TEST(text.empty());
}

// The path may be the very text the file is read into: the file it named
// when the call began is read.
BOOST_AUTO_TEST_CASE(LoadIntoThePathsOwnText) {
  Write("narrow.txt", "narrow");
  std::string narrow = "D:\\narrow.txt";
  BOOST_TEST(File::load_file(narrow, narrow));
  BOOST_TEST(narrow == "narrow");
  Write("wide.txt", std::string("w\0i\0d\0e\0", 8));
  std::wstring wide = L"D:\\wide.txt";
  BOOST_TEST(File::load_file(wide, wide));
  BOOST_TEST(wide == L"wide");
}

BOOST_AUTO_TEST_CASE(SaveKeepsWhatAPlainSaveKeeps) {
  // Permissions stay.
  Write("perm.txt", "old");
  ::chmod(dir.File("perm.txt").c_str(), 0640);
  BOOST_TEST(File::save_to_file(std::string("D:\\perm.txt"), std::string("new"), true));
  BOOST_TEST(Read("perm.txt") == "new");
  BOOST_TEST((Mode("perm.txt") & 07777) == 0640u);

  // A read-only file is refused, also for root.
  Write("ro.txt", "keep");
  ::chmod(dir.File("ro.txt").c_str(), 0444);
  BOOST_TEST(!File::save_to_file(std::string("D:\\ro.txt"), std::string("new"), true));
  BOOST_TEST(Read("ro.txt") == "keep");

  // A symbolic link is written through and stays a link.
  Write("target.txt", "old");
  BOOST_TEST(::symlink("target.txt", dir.File("link.txt").c_str()) == 0);
  BOOST_TEST(File::save_to_file(std::string("D:\\link.txt"), std::string("through"), true));
  BOOST_TEST(S_ISLNK(Mode("link.txt")));
  BOOST_TEST(Read("target.txt") == "through");
  // A dangling link creates its target, as opening it would.
  BOOST_TEST(::symlink("later.txt", dir.File("dangling").c_str()) == 0);
  BOOST_TEST(File::save_to_file(std::string("D:\\dangling"), std::string("made"), false));
  BOOST_TEST(Read("later.txt") == "made");
  BOOST_TEST(S_ISLNK(Mode("dangling")));
  // A loop of links is refused.
  BOOST_TEST(::symlink("loop2", dir.File("loop1").c_str()) == 0);
  BOOST_TEST(::symlink("loop1", dir.File("loop2").c_str()) == 0);
  BOOST_TEST(!File::save_to_file(std::string("D:\\loop1"), std::string("x"), true));

  // A folder is not replaced.
  ::mkdir(dir.File("folder").c_str(), 0755);
  BOOST_TEST(!File::save_to_file(std::string("D:\\folder"), std::string("x"), true));
  BOOST_TEST(S_ISDIR(Mode("folder")));

  // A device is written in place, never replaced by a regular file.
  BOOST_TEST(File::save_to_file(std::string("/dev/null"), std::string("discarded"), true));
  struct stat null_info {};
  BOOST_TEST(::stat("/dev/null", &null_info) == 0);
  BOOST_TEST(S_ISCHR(null_info.st_mode));

  // No temporary file is left behind by any of these.
  BOOST_TEST(Entries() == 9);
}

// A file with a second name (a hard link) stays one file: every name sees
// the new content, through narrow and wide paths, directly or through a
// symbolic link. The checks a save makes of an existing file still hold.
BOOST_AUTO_TEST_CASE(ASaveKeepsEveryNameOfTheFile) {
  using Save = std::function<bool(const std::string& name, const std::string& bytes)>;
  const struct {
    const char* form;
    Save save;
  } forms[] = {
      {"narrow path",
       [](const std::string& name, const std::string& bytes) {
         return File::save_to_file("D:\\" + name, bytes, true);
       }},
      {"wide path",
       [](const std::string& name, const std::string& bytes) {
         return File::save_to_file(L"D:\\" + std::wstring(name.begin(), name.end()), bytes, true);
       }},
      {"symbolic link to a name",
       [](const std::string&, const std::string& bytes) {
         return File::save_to_file(std::string("D:\\via"), bytes, true);
       }},
  };
  BOOST_TEST(::symlink("second", dir.File("via").c_str()) == 0);
  for (const auto& form : forms) {
    BOOST_TEST_CONTEXT(form.form) {
      Write("first", "old content");
      ::unlink(dir.File("second").c_str());
      BOOST_REQUIRE(::link(dir.File("first").c_str(), dir.File("second").c_str()) == 0);
      ::chmod(dir.File("first").c_str(), 0640);
      struct stat before {};
      ::stat(dir.File("first").c_str(), &before);
      BOOST_TEST(form.save("second", "new"));
      BOOST_TEST(Read("first") == "new");
      BOOST_TEST(Read("second") == "new");
      struct stat first {};
      struct stat second {};
      ::stat(dir.File("first").c_str(), &first);
      ::stat(dir.File("second").c_str(), &second);
      BOOST_TEST(first.st_ino == before.st_ino);
      BOOST_TEST(second.st_ino == before.st_ino);
      BOOST_TEST(first.st_nlink == 2u);
      BOOST_TEST((first.st_mode & 07777) == 0640u);
      BOOST_TEST(Entries() == 3);  // no temporary left
    }
  }
  // Overwrite off still refuses, and a read-only file is still refused.
  BOOST_TEST(!File::save_to_file(std::string("D:\\second"), std::string("x"), false));
  ::chmod(dir.File("first").c_str(), 0444);
  BOOST_TEST(!File::save_to_file(std::wstring(L"D:\\second"), std::string("x"), true));
  BOOST_TEST(Read("first") == "new");
}

// A save writes the very entry it examined, or nothing: a name changed
// meanwhile, for a link to another file or for another name of it, is
// refused, whatever the entry was (one written in place or one replaced),
// and that other file keeps its content.
BOOST_AUTO_TEST_CASE(ANameChangedAfterItsExaminationIsNotWrittenThrough) {
  const struct {
    const char* kind;
    std::function<void()> make;
  } kinds[] = {
      {"named pipe", [this] { BOOST_TEST(::mkfifo(dir.File("name").c_str(), 0644) == 0); }},
      {"file with two names",
       [this] {
         Write("name", "old");
         BOOST_TEST(::link(dir.File("name").c_str(), dir.File("second").c_str()) == 0);
       }},
  };
  for (const auto& kind : kinds) {
    for (const bool symbolic : {true, false}) {
      for (const auto& form : tessaron_test::SaveForms()) {
        BOOST_TEST_CONTEXT(kind.kind << ", changed to a " << (symbolic ? "symbolic" : "hard")
                                     << " link, " << form.form) {
          ::unlink(dir.File("name").c_str());
          ::unlink(dir.File("second").c_str());
          Write("other", "keep");
          kind.make();
          const NameChangedAfterExamination change(dir.File("other"), symbolic);
          BOOST_TEST(!form.save("D:\\name", L"D:\\name"));
          BOOST_TEST(Read("other") == "keep");
        }
      }
    }
  }
  ::unlink(dir.File("second").c_str());
  BOOST_TEST(Entries() == 2);  // no temporary left
}

// What stands under the name a save examined, changed before the save
// opens it by `change` (given the native name), for the life of the object.
class ChangedAfterExamination {
 public:
  explicit ChangedAfterExamination(std::function<void(const std::string&)> change) {
    change_ = std::move(change);
    TypesDll::internal::SetBetweenExaminingAndOpening(&Run);
  }
  ~ChangedAfterExamination() {
    TypesDll::internal::SetBetweenExaminingAndOpening(nullptr);
    change_ = nullptr;
  }
  ChangedAfterExamination(const ChangedAfterExamination&) = delete;
  ChangedAfterExamination& operator=(const ChangedAfterExamination&) = delete;

 private:
  static void Run(const std::string& path) { change_(path); }
  static inline std::function<void(const std::string&)> change_;
};

// The checks that choose to write an entry in place instead of replacing
// it (a kind that cannot be replaced, a file with more than one name, no
// read-only attribute) hold for the entry the save opened, not only for the
// one it examined: ext4 gives the number of a removed node to the next file
// made at once, so a file put under the name meanwhile can carry the device
// and inode numbers examined, and the node examined can change itself. Such
// a save is refused and writes nothing.
BOOST_AUTO_TEST_CASE(AnInPlaceSaveDecidesOnTheEntryItOpened) {
  const std::string name = dir.File("name");
  const std::string second = dir.File("second");
  // A new regular file with one name holding "NEWNODE" under the name, made
  // after every name of the node examined is gone, so that its number may
  // be given again; read-only unless `writable`.
  const auto new_file = [&](bool writable) {
    return [&, writable](const std::string& path) {
      ::unlink(path.c_str());
      ::unlink(second.c_str());
      Write("name", "NEWNODE");
      BOOST_TEST(::chmod(path.c_str(), writable ? 0644 : 0444) == 0);
    };
  };
  // The node examined itself: its second name goes, it holds "NEWNODE"
  // and is read-only unless `writable`.
  const auto same_node = [&](bool writable) {
    return [&, writable](const std::string& path) {
      ::unlink(second.c_str());
      Write("name", "NEWNODE");
      BOOST_TEST(::chmod(path.c_str(), writable ? 0644 : 0444) == 0);
    };
  };
  const auto pipe = [&] { return ::mkfifo(name.c_str(), 0644) == 0; };
  const auto two_names = [&] {
    Write("name", "old");
    return ::link(name.c_str(), second.c_str()) == 0;
  };
  const auto device = [&] { return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; };
  const struct {
    const char* what;
    std::function<bool()> make;
    std::function<void(const std::string&)> change;
  } rows[] = {
      {"a named pipe, then a read-only file", pipe, new_file(false)},
      {"a file with two names, then a read-only file", two_names, new_file(false)},
      {"a device node, then a read-only file", device, new_file(false)},
      {"a file with two names, then a writable file with one name", two_names, new_file(true)},
      {"a file with two names that loses one and becomes read-only", two_names, same_node(false)},
      {"a file with two names that loses one", two_names, same_node(true)},
  };
  for (const auto& row : rows) {
    for (const auto& form : tessaron_test::SaveForms()) {
      BOOST_TEST_CONTEXT(row.what << ", " << form.form) {
        ::unlink(name.c_str());
        ::unlink(second.c_str());
        if (!row.make()) {
          BOOST_TEST_MESSAGE(row.what << ": cannot be made here (" << std::strerror(errno) << ")");
          break;
        }
        {
          const ChangedAfterExamination change(row.change);
          BOOST_TEST(!form.save("D:\\name", L"D:\\name"));
        }
        BOOST_TEST(Read("name") == "NEWNODE");
        BOOST_TEST(Entries() == 1);  // no temporary left
      }
    }
  }
}

// The file a save puts in place of another has the owner and permission
// bits of the file examined, never those of a file that a link swapped in
// afterwards points to, and never the set-user-id, set-group-id or sticky
// bit.
BOOST_AUTO_TEST_CASE(TheReplacementTakesOwnerAndModeOfTheFileExamined) {
  Write("setuid", "keep");
  // Owned by another user where this process may say so.
  if (::geteuid() == 0) BOOST_TEST(::chown(dir.File("setuid").c_str(), 65534, 65534) == 0);
  ::chmod(dir.File("setuid").c_str(), 04755);
  for (const auto& form : tessaron_test::SaveForms()) {
    BOOST_TEST_CONTEXT(form.form) {
      Write("plain", "old");
      ::chmod(dir.File("plain").c_str(), 0640);
      {
        const NameChangedAfterExamination change(dir.File("setuid"), true);
        BOOST_TEST(form.save("D:\\plain", L"D:\\plain"));
      }
      struct stat saved {};
      BOOST_TEST(::lstat(dir.File("plain").c_str(), &saved) == 0);
      BOOST_TEST((saved.st_mode & 07777) == 0640u);
      BOOST_TEST(saved.st_uid == ::geteuid());
      BOOST_TEST(Read("plain") == form.bytes);
      BOOST_TEST(Read("setuid") == "keep");
      BOOST_TEST((Mode("setuid") & 07777) == 04755u);

      Write("special", "old");
      ::chmod(dir.File("special").c_str(), 07755);
      BOOST_TEST(form.save("D:\\special", L"D:\\special"));
      BOOST_TEST((Mode("special") & 07777) == 0755u);
    }
  }
  BOOST_TEST(Entries() == 3);  // no temporary left
}

BOOST_AUTO_TEST_CASE(AFailedSaveKeepsTheOldContent) {
  std::string old(100, 'o');
  Write("big.txt", old);
  {
    FileSizeLimit limit(1000);
    BOOST_TEST(!File::save_to_file(std::string("D:\\big.txt"), std::string(5000, 'n'), true));
    BOOST_TEST(!File::save_to_file(std::wstring(L"D:\\new.txt"), std::string(5000, 'n'), true));
  }
  BOOST_TEST(Read("big.txt") == old);
  BOOST_TEST(!boost::filesystem::exists(dir.File("new.txt")));
  BOOST_TEST(Entries() == 1);
}

BOOST_AUTO_TEST_CASE(Append) {
  BOOST_TEST(File::append_to_file("D:\\log.txt", "a", 0));
  BOOST_TEST(Read("log.txt") == "a");
  BOOST_TEST(File::append_to_file("D:\\log.txt", "b", 12345));
  BOOST_TEST(Read("log.txt") == "a\nb");
  Write("empty.txt", "");
  BOOST_TEST(File::append_to_file("D:\\empty.txt", "x"));
  BOOST_TEST(Read("empty.txt") == "x");
  BOOST_TEST(!File::append_to_file("", "x"));
  BOOST_TEST(!File::append_to_file("Q:\\x", "x"));

  Write("ro.txt", "keep");
  ::chmod(dir.File("ro.txt").c_str(), 0444);
  BOOST_TEST(!File::append_to_file("D:\\ro.txt", "x"));
  BOOST_TEST(Read("ro.txt") == "keep");

  // The old content is never rewritten: a write that fails half way leaves
  // exactly the old bytes.
  std::string old(100, 'o');
  Write("full.txt", old);
  {
    FileSizeLimit limit(150);
    BOOST_TEST(!File::append_to_file("D:\\full.txt", std::string(500, 'n')));
  }
  BOOST_TEST(Read("full.txt") == old);
}

// While another writer holds the file (the lock every appending writer
// takes), an append waits for it, at most the bound, and then fails with
// nothing written. After that wait the appends of this process wait for
// the lock only briefly, failing soon while it is still held; once it is
// free the next append goes in. The lock's wait hook counts the waits each
// append began, and their length is checked only against bounds that a
// machine ten times slower keeps: the wait that runs out lasts at least
// the bound and less than ten times it; the next one, cut short to
// kStalledLockWaitMs, less than half the bound, which it would last in
// full without the mark the first one left.
BOOST_AUTO_TEST_CASE(AppendWaitsForAnotherWriterAtMostTheBound) {
  using std::chrono::milliseconds;
  Write("log.txt", "a");
  const milliseconds bound(platform::kAppendLockWaitMs);
  {
    tessaron_test::HeldAppendLock other(dir.File("log.txt"));
    other.CountWaits();
    auto start = std::chrono::steady_clock::now();
    BOOST_TEST(!File::append_to_file("D:\\log.txt", "b"));
    auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    BOOST_TEST(other.waits() == 1);
    BOOST_TEST((took >= bound && took < 10 * bound), "took " << took.count() << " ms");
    other.CountWaits();
    start = std::chrono::steady_clock::now();
    BOOST_TEST(!File::append_to_file("D:\\log.txt", "b"));
    took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    BOOST_TEST(other.waits() == 1);
    BOOST_TEST((took < bound / 2), "took " << took.count() << " ms");
    BOOST_TEST(Read("log.txt") == "a");
  }
  BOOST_TEST(File::append_to_file("D:\\log.txt", "c"));
  BOOST_TEST(Read("log.txt") == "a\nc");
}

// Whether a line feed goes before the text is decided on the file as it is
// once the append holds it: another writer's line, written while the
// append waited, is followed by a line feed, although the file was empty
// when the append opened it.
BOOST_AUTO_TEST_CASE(AppendDecidesTheLineFeedOnTheFileItHolds) {
  Write("log.txt", "");
  tessaron_test::HeldAppendLock other(dir.File("log.txt"));
  other.ReleaseWhenWaitedFor([&] { other.Append("a"); });
  BOOST_TEST(File::append_to_file("D:\\log.txt", "b"));
  BOOST_TEST(other.waited_for());
  BOOST_TEST(Read("log.txt") == "a\nb");
}

// A file system that refuses file locks does not stop an append: the text
// goes in without the lock. ENOLCK, which the kernel gives too when it has
// no memory for a lock, is waited out as a held lock is: only once it has
// lasted the whole bound does the text go in without the lock, and the
// appends after it to that file do not wait again. The lock's wait hook
// counts the waits each append began: the test holds the file's lock only
// for that, as the appends run on a thread whose every lock request fails
// with ENOLCK whoever holds the lock.
BOOST_AUTO_TEST_CASE(AppendGoesInWithoutLocks) {
  using std::chrono::milliseconds;
  Write("log.txt", "a");
  bool appended = false;
  BOOST_REQUIRE(tessaron_test::RunWithLocksRefused(
      EOPNOTSUPP, [&] { appended = File::append_to_file("D:\\log.txt", "b"); }));
  BOOST_TEST(appended);
  const milliseconds bound(platform::kAppendLockWaitMs);
  milliseconds first{};
  int first_waits = -1;
  int second_waits = -1;
  bool both = false;
  {
    tessaron_test::HeldAppendLock counted(dir.File("log.txt"));
    BOOST_REQUIRE(tessaron_test::RunWithLocksRefused(ENOLCK, [&] {
      counted.CountWaits();
      const auto start = std::chrono::steady_clock::now();
      both = File::append_to_file("D:\\log.txt", "c");
      first = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
      first_waits = counted.waits();
      counted.CountWaits();
      both = File::append_to_file("D:\\log.txt", "d") && both;
      second_waits = counted.waits();
    }));
  }
  BOOST_TEST(both);
  BOOST_TEST(first_waits == 1);
  BOOST_TEST((first >= bound), "took " << first.count() << " ms");
  BOOST_TEST(second_waits == 0);
  // With locks granted again, an append takes the lock and goes in.
  BOOST_TEST(File::append_to_file("D:\\log.txt", "e"));
  BOOST_TEST(Read("log.txt") == "a\nb\nc\nd\ne");
}

BOOST_AUTO_TEST_CASE(OpenFile) {
  Write("f.txt", "abc");
  FILE* stream = reinterpret_cast<FILE*>(&stream);
  BOOST_TEST(File::open_file(&stream, "D:\\f.txt", nullptr) == 14);
  BOOST_TEST(stream == reinterpret_cast<FILE*>(&stream));  // untouched
  BOOST_TEST(File::open_file(nullptr, "D:\\f.txt", "rb") == 22);
  BOOST_TEST(File::open_file(&stream, "D:\\missing.txt", "rb") == ENOENT);
  BOOST_TEST(stream == nullptr);
  BOOST_TEST(File::open_file(&stream, "Q:\\x", "rb") == ENOENT);
  BOOST_TEST(File::open_file(&stream, "D:\\f.txt", "rb") == 0);
  BOOST_REQUIRE(stream != nullptr);
  char bytes[4] = {};
  BOOST_TEST(std::fread(bytes, 1, 3, stream) == 3u);
  BOOST_TEST(std::string(bytes) == "abc");
  std::fclose(stream);
}

BOOST_AUTO_TEST_CASE(CompareContent) {
  Write("a", "same bytes");
  Write("b", "same bytes");
  Write("c", "same bytez");
  Write("d", "same");
  BOOST_TEST(File::compare_content("D:\\a", "D:\\b"));
  BOOST_TEST(!File::compare_content("D:\\a", "D:\\c"));
  BOOST_TEST(!File::compare_content("D:\\a", "D:\\d"));
  BOOST_TEST(!File::compare_content("D:\\a", "D:\\missing"));
  BOOST_TEST(!File::compare_content("D:\\missing", "D:\\missing"));
}

BOOST_AUTO_TEST_CASE(Contains) {
  Write("t.txt", "abcdef");
  Write("zero.txt", std::string("abc\0def", 7));
  Write("lines.txt", "first\nsecond");
  Write("empty.txt", "");
  const struct {
    const char* file;
    const char* pattern;
    std::uint64_t max;
    bool found;
  } rows[] = {
      {"t.txt", "de", 0, true},
      {"t.txt", "^de", 0, false},
      {"t.txt", "^abc", 0, true},
      {"t.txt", "ef$", 0, true},
      {"t.txt", "de", 4, false},           // beyond the byte limit
      {"zero.txt", "def", 0, false},       // after the zero byte
      {"lines.txt", "^second", 0, false},  // "^" is the start of the text only
      {"lines.txt", "first$", 0, false},
      {"lines.txt", "first.second", 0, false},  // "." does not cross a line feed
      {"lines.txt", "first\\nsecond", 0, true},
      {"lines.txt", "[\\s\\S]+", 0, true},
      {"empty.txt", "", 0, true},
      {"empty.txt", "x*", 0, true},
      {"missing.txt", "", 0, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("file " << row.file << " pattern " << row.pattern) {
      BOOST_TEST(File::is_contains(std::string("D:\\") + row.file, row.pattern, row.max) ==
                 row.found);
    }
  }
  BOOST_CHECK_EXCEPTION(File::is_contains("D:\\t.txt", "(unclosed", 0), std::regex_error,
                        [](const std::regex_error& error) {
                          return error.code() == std::regex_constants::error_paren;
                        });
}

// What a search answers: "true", "false", "error <code>" for std::regex_error,
// or the text of any other exception.
template <typename Search>
std::string Answer(Search search) {
  try {
    return search() ? "true" : "false";
  } catch (const std::regex_error& error) {
    return "error " + std::to_string(static_cast<int>(error.code()));
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

// The file search answers as std::regex_search with a default std::regex
// does, or raises the same error, for the constructs of ECMAScript as the
// standard library reads them, its quirks included.
BOOST_AUTO_TEST_CASE(ContainsAnswersAsTheStandardFacility) {
  const struct {
    const char* pattern;
    std::vector<std::string> texts;
  } rows[] = {
      // "." refuses only a line feed and a carriage return.
      {"a.b",
       {"a\fb", "a\nb", "a\rb",
        "a\x85"
        "b",
        "axb"}},
      // \u and \x take four and two hexadecimal digits; a value past a byte
      // keeps its low byte.
      {"\\u0041", {"A", "B0041"}},
      {"\\u0141\\x2a", {"A*", "\xc1*"}},
      {"\\x4", {"x4"}},
      {"\\u004", {"u004"}},
      // An empty bracket matches nothing; negated, any character.
      {"a[^]b", {"axb", "a\nb", "ab"}},
      {"a[]b|c", {"c", "ab"}},
      // Neither modifiers nor look-behind.
      {"(?i)ABC", {"abc", "ABC"}},
      {"(?<=x)a", {"xa"}},
      {"(?", {"a"}},
      // Escapes: control letters stand for the letter itself, \0 is a zero
      // byte, [\b] a backspace, any other character itself.
      {"\\cJ", {"J", "\n"}},
      {"\\c", {"c"}},
      {"a\\0?b", {"ab"}},
      {"\\f\\v\\t\\r", {"\f\v\t\r"}},
      {"[\\b]", {"\b", "b"}},
      {"\\q\\-\\]\\/", {"q-]/"}},
      {"\\", {"\\"}},
      {"[\\B]", {"B"}},
      {"[\\1]", {"1"}},
      // Classes in and out of brackets, bytes past 0x7F included.
      {"\\d\\D\\w\\W\\s\\S", {"1a_ \tx", "1a_-\n\xe9", "a1_ \tx"}},
      {"[\\D][\\W][\\S]", {"a-b", "1-b", "a_b"}},
      {"\\s|\\w", {"\xa0", "\xe9", "\x85"}},
      {"[[:alpha:]]+[[:digit:]]",
       {"ab1", "ab",
        "\xe9"
        "1"}},
      {"[[:ALPHA:]][[:w:]]", {"A_", "1_"}},
      {"[[=a=]]", {"A", "a", "b"}},
      {"[[.hyphen.]][[.NUL.]-a]", {"-b", "-A"}},
      {"[[:foo:]]", {"a"}},
      {"[[.foo.]]", {"a"}},
      {"[[:alpha", {"a"}},
      // Ranges compare characters as signed values.
      {"[\\x80-\\xff]", {"\xe9", "a"}},
      {"[\\x7f-\\x80]", {"a"}},
      {"[a-]", {"-"}},
      {"[\\d-z]", {"5"}},
      {"[a-\\d]", {"5"}},
      {"[z-a]", {"q"}},
      {"[a", {"a"}},
      // Anchors hold at the ends of the text only; a word boundary counts
      // the text's ends as non-word characters.
      {"^b|a$", {"ab\nb", "a\nb", "ba"}},
      {"$a|a^", {"a"}},
      {"^$", {""}},
      {"\\bfoo\\b", {"foo", "a foo.", "foobar"}},
      {"\\Bo\\B", {"foo", "oo"}},
      // Inside a look-ahead that the first attempt reaches, "^" and "\b"
      // take the look-ahead's start for the text's start.
      {"foo(?=\\b)", {"foo bar", "x foo bar"}},
      {"a(?=^b)", {"ab", "xab"}},
      {"(?!a)(?=b)b", {"b", "ab"}},
      // Back-references: to a group that did not take part they fail;
      // groups set in a look-ahead stay set; a loop may pass twice through
      // its body at one position.
      {"(a)\\1", {"aa", "ab"}},
      {"(a)?b\\1", {"b", "ba"}},
      {"(a)\\2", {"aa"}},
      {"(a\\1)", {"aa"}},
      {"\\1(a)", {"aa"}},
      {"(?:(?=(a))b|a)\\1", {"aa"}},
      {"(?:()|())*\\1\\2", {"x"}},
      {"(a|b)*\\1c", {"abbc", "abc"}},
      // Numbers past 32 bits wrap.
      {"(a)\\4294967297", {"aa", "ab"}},
      {"a{4294967297}b", {"ab", "b"}},
      {"a{2147483648}b", {"b"}},
      {"a{2147483648,1}", {"a"}},
      // Quantifiers: lazy forms, intervals, one after another.
      {"a{2,3}?c|x{2,}", {"aac", "ac", "xx"}},
      {"a*?b|c+?", {"aab", "c"}},
      {"a**|b+*", {"aa", "b"}},
      {"a{1,2}{2}", {"aaa", "a"}},
      {"a{0}b", {"b"}},
      {"a{", {"a{"}},
      {"a{x}", {"a{x}"}},
      {"a{,2}", {"a"}},
      {"a{2,1}", {"aa"}},
      {"{1}", {"{1}"}},
      {"*a", {"a"}},
      {"a|*", {"a"}},
      // Closing brackets and braces alone are characters; empty
      // alternatives and groups match the empty text.
      {"]}", {"]}"}},
      {"x|", {"y"}},
      {"(|a)b", {"b"}},
      {"()", {""}},
      {"(?=)", {""}},
      {")", {")"}},
      {"(", {"("}},
  };
  for (const auto& row : rows) {
    for (const std::string& text : row.texts) {
      BOOST_TEST_CONTEXT("pattern " << row.pattern << " text " << text) {
        Write("t.txt", text);
        const std::string expected =
            Answer([&] { return std::regex_search(text, std::regex(row.pattern)); });
        BOOST_TEST(Answer([&] { return File::is_contains("D:\\t.txt", row.pattern, 0); }) ==
                   expected);
      }
    }
  }
}

// A valid pattern whose search the matcher gives up on is a failed search
// (the bracket keeps the search from being answered by a byte missing from
// the text).
BOOST_AUTO_TEST_CASE(ContainsGivesUpThroughItsResult) {
  Write("x.txt", std::string(40, 'x'));
  BOOST_TEST(Answer([&] { return File::is_contains("D:\\x.txt", "(x*)*[yz]", 0); }) == "false");
}

BOOST_AUTO_TEST_CASE(LongFilesDoNotExhaustTheStack) {
  std::string text;
  for (int i = 0; i < 500000; ++i) text += "ab";
  Write("long.txt", text);
  BOOST_TEST(File::is_contains("D:\\long.txt", "^[ab]*$", 0));
  BOOST_TEST(File::is_contains("D:\\long.txt", "ab$", 0));
  BOOST_TEST(!File::is_contains("D:\\long.txt", "^a*c", 0));
  // A group repeated once per character: the backtracking state of half a
  // million passes lies on the heap, within the matcher's bounds.
  BOOST_TEST(Answer([&] { return File::is_contains("D:\\long.txt", "^(ab|cd)*$", 0); }) == "true");
  BOOST_TEST(Answer([&] { return File::is_contains("D:\\long.txt", "^(ab)*c", 0); }) == "false");
  BOOST_TEST(Answer([&] { return File::is_contains("D:\\long.txt", "^(ab)*[cd]", 0); }) == "false");
}

BOOST_AUTO_TEST_CASE(TimesAndSizes) {
  Write("old.txt", "0123456789");
  Write("new.txt", "x");
  struct utimbuf old_time {
    1000000000, 1000000000
  };
  struct utimbuf new_time {
    1700000000, 1700000000
  };
  ::utime(dir.File("old.txt").c_str(), &old_time);
  ::utime(dir.File("new.txt").c_str(), &new_time);
  BOOST_TEST(File::get_last_modify(std::string("D:\\old.txt")) == 1000000000);
  BOOST_TEST(File::get_last_modify(std::wstring(L"D:\\new.txt")) == 1700000000);
  BOOST_TEST(File::get_last_modify(std::string("D:\\missing")) == 0);
  BOOST_TEST(File::is_newer("D:\\new.txt", "D:\\old.txt"));
  BOOST_TEST(!File::is_newer("D:\\old.txt", "D:\\new.txt"));
  BOOST_TEST(!File::is_newer("D:\\old.txt", "D:\\old.txt"));
  BOOST_TEST(!File::is_newer("D:\\missing", "D:\\old.txt"));
  BOOST_TEST(File::is_newer("D:\\old.txt", "D:\\missing"));

  BOOST_TEST(File::get_size(std::string("D:\\old.txt")) == 10);
  BOOST_TEST(File::get_size(std::wstring(L"D:\\new.txt")) == 1);
  BOOST_TEST(File::get_size(std::string("D:\\missing")) == 0);
  BOOST_TEST(File::get_size(std::string("D:\\")) == 0);
}

BOOST_AUTO_TEST_CASE(RequestedVersions) {
  const struct {
    const char* first;
    const char* second;
    bool requested;
  } rows[] = {
      {"1.2", "1.3", true},    {"1.5", "2.0", false},  // piece by piece, not an order
      {"1.2.3", "1.2", true},  {"1.2", "1.2.0", true},    {"", "1.0", true},    {"1.0", "", true},
      {"1.2", "1.2", true},    {"2", "1.9", false},       {"1.x", "1.0", true}, {"1.", "1.0", true},
      {"1.0.", "1.0.5", true}, {"3.0.1", "3.0.0", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("first " << row.first << " second " << row.second) {
      BOOST_TEST(File::is_requested_version(row.first, row.second) == row.requested);
    }
  }
}

// The read for keeping tells what the file system answered (the bytes of a
// file; false for one that is not there or is a folder, which lasts) from
// no answer (no descriptor free, which passes), where load_file gives false
// for both.
BOOST_AUTO_TEST_CASE(AReadForKeepingTellsAnAnswerFromNone) {
  Write("a.txt", "bytes");
  const auto told = [](const std::string& native) -> std::string {
    try {
      std::string text;
      return TypesDll::internal::LoadTextAnswered(native, text, 0) ? text : "<none>";
    } catch (const TypesDll::internal::NoAnswer&) {
      return "<no answer>";
    }
  };
  BOOST_TEST(told(dir.File("a.txt")) == "bytes");
  BOOST_TEST(told(dir.File("missing")) == "<none>");
  BOOST_TEST(told(dir.path()) == "<none>");
  std::string unanswered;
  bool loaded = true;
  {
    const tessaron_test::NoFreeDescriptor none;
    unanswered = told(dir.File("a.txt"));
    std::string text;
    loaded = File::load_file("D:\\a.txt", text);
  }
  BOOST_TEST(unanswered == "<no answer>");
  BOOST_TEST(!loaded);
}

BOOST_AUTO_TEST_SUITE_END()
