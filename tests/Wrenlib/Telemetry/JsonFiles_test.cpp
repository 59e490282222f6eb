// The telemetry JSON files: the three kinds against golden files (one
// bundle of sessions covering the record kinds, the crash window, the
// order of records, the daily groups and the texts' byte forms), their
// folder and names, the replacement of a file and the "write error" of one
// that cannot be written, and the build of a version text.
//
// Setting TESSARON_UPDATE_GOLDEN=1 rewrites the golden files from what the
// code writes (to be read through before they are committed).
#include "Wrenlib/Telemetry/JsonFiles.h"

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "support/FailingAllocations.h"
#include "support/FolderValues.h"
#include "support/MappedDrive.h"
#include "support/ScopedTimeZone.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

// 2026-01-05 00:00 UTC, and an hour.
constexpr int64_t kDay = 1767571200;
constexpr int64_t kHour = 3600;
// Hours past 23 run into the next day: At(24, 40) is 2026-01-06 00:40 UTC, which less an hour is
// 23:40 on the 5th, so SessD still belongs to the 5th.
constexpr int64_t At(int hour, int minute, int second = 0) {
  return kDay + hour * kHour + minute * 60 + second;
}

// Golden files are read from the source tree, so with the update variable set, the copies in the
// source tree themselves are overwritten.
const std::string kGoldenFolder =
    std::string(TESSARON_SOURCE_DIR) + "/tests/Wrenlib/Telemetry/golden/";

// Drive D: as scratch, a fresh registry, the UTC time zone, and a folder
// table whose per-user folder is D:\user (so the statistics folder is
// D:\user\Support\DailyStatistics).
struct FilesFixture : MappedDrive {
  static constexpr char kRoot[] = "Software\\Velorin\\TelemetryFilesTest\\";
  TempRegistry registry;
  ScopedTimeZone zone{"UTC"};

  FilesFixture() {
    UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}, {"USERAPPDATADIR", "D:\\user"}});
  }
  ~FilesFixture() { ForgetFolderValues(); }

  // Maps a path relative to the scratch drive to its native path, so Native("out/x") reads what
  // the code wrote as D:\out\x.
  std::string Native(const std::string& relative) const { return dir.File(relative); }
  std::string StatisticsFile(const std::string& name) const {
    return Native("user/Support/DailyStatistics/" + name);
  }

  // Compares `bytes` with the golden file `name` (or rewrites it).
  static void CheckGolden(const std::string& name, const std::string& bytes) {
    // Only a value starting with '1' rewrites the file. The comparison still runs afterwards, so a
    // rewrite always passes and the new bytes have to be read through by hand.
    if (const char* update = std::getenv("TESSARON_UPDATE_GOLDEN"); update && *update == '1') {
      WriteFileBytes(kGoldenFolder + name, bytes);
    }
    BOOST_TEST(bytes == ReadFileBytes(kGoldenFolder + name));
  }
};

// Session A: ended 11:30 after a detected crash, with user data, commands,
// dialogs and file operations; B: no end, no user data; C: records only;
// D: another user, ending after midnight, its day the one before; E: user
// data and no records.
TelemetricRecords SessionA() {
  // The session runs from 09:00 to 11:30, so the crash window spans 11:20 to 11:30. The user-data
  // texts include a wide text with é and ő and a serial with a slash, whose written forms the
  // golden files fix.
  TelemetricRecords r;
  r.sessions = {SessionDataRecord(At(9, 0), At(11, 30), "SessA", 120, DETECTED_CRASH, 42,
                                  {{At(9, 10), At(9, 12)}})};
  r.userData = {UserDataRecord("user@example.com", "unknown Windows version - 6.1.0",
                               "App - 26.1.0 - 237", L"Lizenz \u00e9\u0151", true, "SessA",
                               "SN-1/2")};
  // Undo ends at 11:20 exactly and Redo one second earlier, marking the inclusive edge of the
  // crash window. Wall has no end (-1), and Redo starts before Undo, so the written order of
  // records shows in the golden file.
  r.commands = {
      CommandDataRecord(1, "Wall", TOOLBAR, At(9, 0), -1, "SessA"),
      CommandDataRecord(2, "Door", HOTKEY, At(10, 0), At(10, 5), "SessA"),
      CommandDataRecord(8, "Undo", STATUS_BAR, At(11, 19), At(11, 20), "SessA"),
      CommandDataRecord(9, "Redo", STATUS_BAR, At(11, 18), At(11, 19, 59), "SessA"),
  };
  // The quoted title exercises escaping of quotes. Print has no return id and ends at 11:25,
  // inside the crash window, while the other two dialogs end before it.
  r.dialogs = {
      DialogDataRecord(3, "Open \"file\"", COMMAND, At(10, 0), At(10, 1), "SessA", 1),
      DialogDataRecord(4, "Settings", DIALOG, At(9, 30), At(9, 31), "SessA", 2),
      DialogDataRecord(5, "Print", MISC, At(11, 20), At(11, 25), "SessA",
                       DialogDataRecord::kNoReturnId),
  };
  FileComplexity counts;
  counts.materials = 3;
  counts.solids = 4;
  counts.faces = 5;
  counts.edges = 6;
  // The first name holds ä and Ā, one character on each side of U+00FF; the second operation has
  // no end and default counts.
  r.fileOperations = {
      FileOperationDataRecord(6, L"Pl\u00e4n\u0100.tml", 1, true, At(11, 0), At(11, 2), counts,
                              "SessA"),
      FileOperationDataRecord(7, L"b.TML", -1, false, At(9, 0), -1, FileComplexity(), "SessA"),
  };
  return r;
}

// Concatenates every kind, so the later bundle's records follow the earlier ones in each list.
void Append(TelemetricRecords& to, const TelemetricRecords& from) {
  to.commands.insert(to.commands.end(), from.commands.begin(), from.commands.end());
  to.dialogs.insert(to.dialogs.end(), from.dialogs.begin(), from.dialogs.end());
  to.fileOperations.insert(to.fileOperations.end(), from.fileOperations.begin(),
                           from.fileOperations.end());
  to.userData.insert(to.userData.end(), from.userData.begin(), from.userData.end());
  to.sessions.insert(to.sessions.end(), from.sessions.begin(), from.sessions.end());
}

// SessB has no end and no user data; SessC has a command but no session record.
TelemetricRecords SessionsBAndC() {
  TelemetricRecords r;
  r.sessions = {SessionDataRecord(At(13, 0), -1, "SessB", 0, UNDETECTED_CRASH, 7, {})};
  r.commands = {CommandDataRecord(10, "Zoom", TOOLBAR, At(13, 5), At(13, 6), "SessB"),
                CommandDataRecord(11, "Orphan", OTHER, At(14, 0), At(14, 1), "SessC")};
  return r;
}

// SessD ends at 00:40 on the 6th, which less an hour falls on the 5th, and its version has no
// hyphen. SessE has user data but no records. File operation 15 has no end, and 13 starts and ends
// in the same second.
TelemetricRecords SessionsDAndE() {
  TelemetricRecords r;
  r.sessions = {
      SessionDataRecord(At(22, 0), At(24, 40), "SessD", 0, UPLOADED_UNDETECTED_CRASH, 8, {}),
      SessionDataRecord(At(11, 0), At(12, 0), "SessE", 0, NO_CRASH, 9, {})};
  r.userData = {UserDataRecord("another", "Linux", "NoHyphen", L"", false, "SessD", ""),
                UserDataRecord("zz", "Linux", "App - 1. - 2", L"", true, "SessE", "")};
  FileComplexity x;
  x.materials = 1;
  x.solids = 2;
  x.faces = 3;
  x.edges = 4;
  FileComplexity y;
  y.materials = y.solids = y.faces = y.edges = 2;
  r.fileOperations = {
      FileOperationDataRecord(12, L"x.tml", 10, false, At(22, 10), At(22, 11), x, "SessD"),
      FileOperationDataRecord(13, L"y.tml", 20, false, At(22, 20), At(22, 20), y, "SessD"),
      FileOperationDataRecord(15, L"z.tml", 0, false, At(22, 25), -1, y, "SessD")};
  r.commands = {CommandDataRecord(14, "Wall", RIBBON_MENU, At(22, 30), At(22, 31), "SessD")};
  return r;
}

}  // namespace

BOOST_FIXTURE_TEST_SUITE(GoldenFiles, FilesFixture)

BOOST_AUTO_TEST_CASE(CrashFileHoldsTheLastTenMinutesOfTheSession) {
  BOOST_REQUIRE(TypesDll::File::create_directories(std::string("D:\\out")));
  // The file name is fixed; the returned path joins it to the folder with a single backslash.
  const std::string path = save_json_for_crash("D:\\out", SessionA());
  BOOST_TEST(path == "D:\\out\\crash_output.crh");
  CheckGolden("crash_output.crh", ReadFileBytes(Native("out/crash_output.crh")));
}

BOOST_AUTO_TEST_CASE(DetailedFileHoldsOneSessionObjectPerSessionId) {
  TelemetricRecords records = SessionA();
  Append(records, SessionsBAndC());
  BOOST_REQUIRE(TypesDll::File::create_directories(std::string("D:\\out")));
  // A folder given with its trailing backslash gets no second one.
  const std::string path = save_detailed_json("D:\\out\\", records);
  BOOST_TEST(path == "D:\\out\\detailed_output.json");
  CheckGolden("detailed_output.json", ReadFileBytes(Native("out/detailed_output.json")));
}

BOOST_AUTO_TEST_CASE(DailyFileHoldsOneEntryPerGroupWithADay) {
  TelemetricRecords records = SessionA();
  Append(records, SessionsBAndC());
  Append(records, SessionsDAndE());
  // No folder is passed in. The file's name is the date without dots (2026.01.05 gives 20260105),
  // and its folder is Support\DailyStatistics under the per-user folder from the fixture's table.
  const std::string path = save_daily_statistics_json(records, "2026.01.05");
  BOOST_TEST(path == "D:\\user\\Support\\DailyStatistics\\daily_statistics_20260105.json");
  CheckGolden("daily_statistics_20260105.json",
              ReadFileBytes(StatisticsFile("daily_statistics_20260105.json")));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(Files, FilesFixture)

BOOST_AUTO_TEST_CASE(ADayWithoutSessionsHasAnEmptyList) {
  TelemetricRecords records;
  // No session record has the id "nobody", so the command's group has no day and no entry, and the
  // empty list is written as an empty string.
  records.commands = {CommandDataRecord(1, "Wall", TOOLBAR, At(9, 0), At(9, 1), "nobody")};
  save_daily_statistics_json(records, "2026.01.05");
  BOOST_TEST(ReadFileBytes(StatisticsFile("daily_statistics_20260105.json")) ==
             "{\r\n    \"dailyStatistics\": \"\"\r\n}\r\n");
}

BOOST_AUTO_TEST_CASE(WritingADayAgainReplacesItsFileWhole) {
  TelemetricRecords records = SessionsDAndE();
  save_daily_statistics_json(records, "2026.01.05");
  const std::string first = ReadFileBytes(StatisticsFile("daily_statistics_20260105.json"));
  // Writing empty records over the same day shrinks the file to the empty list, so no byte of the
  // longer first file may remain.
  save_daily_statistics_json(TelemetricRecords(), "2026.01.05");
  BOOST_TEST(ReadFileBytes(StatisticsFile("daily_statistics_20260105.json")) ==
             "{\r\n    \"dailyStatistics\": \"\"\r\n}\r\n");
  // Shows the first write was long enough for any leftover bytes to be seen.
  BOOST_TEST(first.size() > 100u);
  // Nothing but the file is left in the folder.
  int entries = 0;
  // Exactly one entry means no other file was left beside the replaced one.
  for (const auto& entry :
       boost::filesystem::directory_iterator(Native("user/Support/DailyStatistics"))) {
    (void)entry;
    ++entries;
  }
  BOOST_TEST(entries == 1);
}

BOOST_AUTO_TEST_CASE(AFileThatCannotBeWrittenRaisesWriteError) {
  const auto isWriteError = [](const boost::property_tree::json_parser::json_parser_error& e) {
    return e.message() == "write error";
  };
  // No such folder.
  BOOST_CHECK_EXCEPTION(save_json_for_crash("D:\\missing", SessionA()),
                        boost::property_tree::json_parser::json_parser_error, isWriteError);
  BOOST_CHECK_EXCEPTION(save_detailed_json("D:\\missing", SessionA()),
                        boost::property_tree::json_parser::json_parser_error, isWriteError);
  // A folder stands where the file would go.
  BOOST_REQUIRE(TypesDll::File::create_directories(std::string("D:\\out\\crash_output.crh")));
  // A directory at the file's own path makes the write fail even though the folder exists.
  BOOST_CHECK_EXCEPTION(save_json_for_crash("D:\\out", SessionA()),
                        boost::property_tree::json_parser::json_parser_error, isWriteError);
}

BOOST_AUTO_TEST_CASE(AZeroInTheFolderIsRefusedNotCut) {
  // Cut at the zero, the folder would name another one that exists.
  BOOST_REQUIRE(TypesDll::File::create_directories(std::string("D:\\out")));
  // Seventeen bytes: "D:\out", a zero, then "\elsewhere". Cut at the zero, the folder would be the
  // existing D:\out, and the checks below show that neither file appeared there.
  const std::string folder("D:\\out\0\\elsewhere", 17);
  const auto isWriteError = [](const boost::property_tree::json_parser::json_parser_error& e) {
    return e.message() == "write error";
  };
  BOOST_CHECK_EXCEPTION(save_json_for_crash(folder, SessionA()),
                        boost::property_tree::json_parser::json_parser_error, isWriteError);
  BOOST_CHECK_EXCEPTION(save_detailed_json(folder, SessionA()),
                        boost::property_tree::json_parser::json_parser_error, isWriteError);
  BOOST_TEST(!boost::filesystem::exists(Native("out/crash_output.crh")));
  BOOST_TEST(!boost::filesystem::exists(Native("out/detailed_output.json")));
}

// A write that runs out of memory on the way lets it out and writes no
// file but its own: a part of the path that cannot be had never names
// another file. (Drive C: is a scratch folder too, where a path that lost
// its folder would land.)
BOOST_AUTO_TEST_CASE(RunningOutOfMemoryWritesNoOtherFile) {
  // Drive C: now resolves into the scratch folder, so a file written to C: would be counted by
  // Files.
  platform::SetDriveRoot(L'C', Native("c"));
  const std::string folder = "D:\\user\\Support\\DailyStatistics";
  const std::string file = StatisticsFile("daily_statistics_of_the_day.json");
  // Lists every regular file anywhere under the scratch root, for comparison with the one expected
  // file.
  const auto Files = [this] {
    std::vector<std::string> files;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(dir.path())) {
      if (boost::filesystem::is_regular_file(entry.status()))
        files.push_back(entry.path().string());
    }
    return files;
  };
  bool written = false;
  // The first callback resets C: and the statistics folder and removes the target before a run.
  // The second runs the write and notes whether it returned. The third requires either only the
  // target file or no file at all.
  tessaron_test::FailEachAllocationLettingOut(
      [&] {
        written = false;
        boost::filesystem::remove_all(Native("c"));
        boost::filesystem::create_directories(Native("c"));
        boost::filesystem::remove(file);
        boost::filesystem::create_directories(Native("user/Support/DailyStatistics"));
      },
      [&] {
        try {
          // The arguments are folder, text, file stem and extension, naming the same file as
          // `file` above.
          write_json_text(folder, "{}", "daily_statistics_of_the_day", ".json");
          written = true;
        } catch (const boost::property_tree::json_parser::json_parser_error&) {
        }
      },
      [&](bool) {
        BOOST_TEST(
            Files() == (written ? std::vector<std::string>{file} : std::vector<std::string>{}),
            boost::test_tools::per_element());
      });
}

BOOST_AUTO_TEST_CASE(AFailedWriteLeavesTheOldFileWhole) {
  save_daily_statistics_json(SessionsDAndE(), "2026.01.05");
  const std::string file = StatisticsFile("daily_statistics_20260105.json");
  const std::string before = ReadFileBytes(file);
  // Read-only for the owner, so the second write fails, and the file must still hold its old bytes
  // afterwards.
  boost::filesystem::permissions(file, boost::filesystem::owner_read);
  BOOST_CHECK_EXCEPTION(save_daily_statistics_json(TelemetricRecords(), "2026.01.05"),
                        boost::property_tree::json_parser::json_parser_error,
                        [](const auto& e) { return e.message() == "write error"; });
  BOOST_TEST(ReadFileBytes(file) == before);
  boost::filesystem::permissions(file,
                                 boost::filesystem::owner_read | boost::filesystem::owner_write);
}

BOOST_AUTO_TEST_CASE(WithoutAFolderTableNoDailyFileIsWritten) {
  // With the folder table reset and a registry root that holds no folder values, the daily writer
  // has no per-user folder and fails with the same write error as for a bad path.
  TypesDll::internal::ResetFolderTable();
  TypesDll::Registry::setRegistryRoot("Software\\Velorin\\NoFolders\\");
  BOOST_CHECK_EXCEPTION(save_daily_statistics_json(SessionA(), "2026.01.05"),
                        boost::property_tree::json_parser::json_parser_error,
                        [](const auto& e) { return e.message() == "write error"; });
}

BOOST_AUTO_TEST_CASE(DeletingTheStatisticsFilesRemovesTheFolder) {
  delete_daily_statistics_files();  // no folder yet: nothing happens
  save_daily_statistics_json(SessionA(), "2026.01.05");
  save_daily_statistics_json(SessionA(), "2026.01.06");
  BOOST_TEST(boost::filesystem::exists(Native("user/Support/DailyStatistics")));
  delete_daily_statistics_files();
  BOOST_TEST(!boost::filesystem::exists(Native("user/Support/DailyStatistics")));
  // Only the DailyStatistics folder goes; its parent Support stays.
  BOOST_TEST(boost::filesystem::exists(Native("user/Support")));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_CASE(VersionToBuild) {
  struct Row {
    const char* version;
    const char* build;
  };
  // The build is the text between the first and second hyphen, trimmed of spaces, tabs and
  // newlines: "App - 26.1.0 - 237" gives "26.1.0". With one hyphen the build runs to the end
  // ("a-b" gives "b"), and with none the whole text is kept. Two hyphens in a row, or a lone
  // hyphen, give an empty text.
  const Row rows[] = {
      {"App - 26.1.0 - 237", "26.1.0"},
      {"App - 1.2. - 45", "1.2."},
      {"NoHyphen", "NoHyphen"},
      {"", ""},
      {"a-b", "b"},
      {"a--b", ""},
      {"a-\t 1.0 \n-b-c", "1.0"},
      {"-", ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("version \"" << row.version << "\"") {
      BOOST_TEST(version_to_build(row.version) == row.build);
    }
  }
}

BOOST_AUTO_TEST_CASE(CrashWindowTakesRecordsEndedInTheLastTenMinutes) {
  // The window starts ten minutes before the session's 11:30 end. Uids come out commands first,
  // then dialogs, then file operations. File operation 6, which ended at 11:02, and 7, which has
  // no end, are left out. Session and user data are kept whole.
  const TelemetricRecords window = crash_window(SessionA());
  std::vector<int32_t> uids;
  for (const auto& record : window.commands) uids.push_back(record.uid);
  for (const auto& record : window.dialogs) uids.push_back(record.uid);
  for (const auto& record : window.fileOperations) uids.push_back(record.uid);
  // "Undo" ended at 11:20 exactly, "Print" at 11:25; "Redo" one second
  // too early, "Wall" never.
  BOOST_TEST(uids == (std::vector<int32_t>{8, 5}), boost::test_tools::per_element());
  BOOST_TEST(window.sessions.size() == 1u);
  BOOST_TEST(window.userData.size() == 1u);

  // Without a session every record is in the window.
  TelemetricRecords noSession = SessionA();
  // With the session removed, all four commands are kept, Wall with no end included.
  noSession.sessions.clear();
  BOOST_TEST(crash_window(noSession).commands.size() == 4u);
}

BOOST_AUTO_TEST_CASE(ASessionObjectWithoutSessionOrUserDataIsWrittenFromDefaults) {
  ScopedTimeZone zone("UTC");
  TelemetricRecords records;
  records.commands = {CommandDataRecord(1, "Wall", TOOLBAR, At(9, 0), At(9, 1), "x")};
  // With no session record and no user data, each field takes its default. The date and start fall
  // back to "?.?.?", with "?" for the time, and the empty idle-time list is written as an empty
  // string.
  const std::string text = session_tree(records).write();
  BOOST_TEST(text.find("\"sessionId\": \"\"") != std::string::npos);
  BOOST_TEST(text.find("\"sessionStart\": \"?.?.? ?\"") != std::string::npos);
  BOOST_TEST(text.find("\"crash\": \"NO_CRASH\"") != std::string::npos);
  BOOST_TEST(text.find("\"loggedIn\": \"false\"") != std::string::npos);
  BOOST_TEST(text.find("\"date\": \"?.?.?\"") != std::string::npos);
  BOOST_TEST(text.find("\"idleTimes\": \"\"") != std::string::npos);
}
