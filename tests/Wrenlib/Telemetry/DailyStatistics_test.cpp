// Daily statistics: finished sessions split by day with the one-hour
// offset, records of running or unknown sessions left out, and the whole
// run over a registry store that other instances filled, with a time zone
// two hours east of UTC so that local days differ from UTC days.
#include "Wrenlib/Telemetry/DailyStatistics.h"

#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/DailyStatistics.h"
#include "Wrenlib/Telemetry/internal/OldestInstance.h"
#include "support/FolderValues.h"
#include "support/LogCapture.h"
#include "support/TelemetryInstances.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

constexpr int64_t kDay = 86400;
// 2026-01-01 00:00 local time in the zone UTC+2.
constexpr int64_t kJanuary1 = 1767225600 - 7200;

// A local time in January 2026.
constexpr int64_t January(int day, int hour, int minute) {
  return kJanuary1 + (day - 1) * kDay + hour * 3600 + minute * 60;
}

SessionDataRecord Session(const std::string& id, int64_t start, int64_t end, int32_t pid = -1) {
  return SessionDataRecord(start, end, id, 0, NO_CRASH, pid, {});
}

CommandDataRecord Command(const std::string& id, const std::string& name) {
  return CommandDataRecord(1, name, TOOLBAR, 0, 1, id);
}

std::vector<std::string> Days(const std::map<std::string, TelemetricRecords>& split) {
  std::vector<std::string> days;
  for (const auto& entry : split) days.push_back(entry.first);
  return days;
}

}  // namespace

BOOST_AUTO_TEST_CASE(SessionsCountForTheDayOfTheirEndLessAnHour) {
  ScopedTimeZone zone("EET-2");
  TelemetricRecords records;
  records.sessions = {
      Session("late", January(5, 23, 30), January(6, 0, 40)),  // ends before 01:00
      Session("next", January(5, 23, 30), January(6, 1, 10)),
      Session("open", January(6, 0, 30), -1),  // no end: its start counts
  };
  records.commands = {Command("late", "a"), Command("next", "b"), Command("open", "c"),
                      Command("nobody", "d")};
  records.userData = {UserDataRecord("u", "p", "v", L"", true, "next", "s")};

  const auto byEnd = seperate_records_by_date(records, 3600, true);
  BOOST_TEST(Days(byEnd) == (std::vector<std::string>{"2026.01.05", "2026.01.06", "?.?.?"}),
             boost::test_tools::per_element());
  const TelemetricRecords& fifth = byEnd.at("2026.01.05");
  BOOST_REQUIRE(fifth.sessions.size() == 2u);
  BOOST_TEST(fifth.sessions[0].sessionId == "late");
  BOOST_TEST(fifth.sessions[1].sessionId == "open");
  BOOST_REQUIRE(fifth.commands.size() == 2u);
  BOOST_TEST(fifth.commands[0].name == "a");
  BOOST_TEST(fifth.commands[1].name == "c");
  BOOST_TEST(byEnd.at("2026.01.06").userData.size() == 1u);
  BOOST_TEST(byEnd.at("?.?.?").commands.at(0).name == "d");

  // By the start and without an offset every session is on its start day.
  const auto byStart = seperate_records_by_date(records, 0, false);
  BOOST_TEST(byStart.at("2026.01.05").sessions.size() == 2u);
  BOOST_TEST(byStart.at("2026.01.06").sessions.size() == 1u);
}

BOOST_AUTO_TEST_CASE(SessionAgeAgainstTheClock) {
  struct ClockGuard {
    ClockGuard() {
      FakeNow() = 1000000;
      set_telemetry_clock([] { return FakeNow(); });
    }
    ~ClockGuard() { set_telemetry_clock(nullptr); }
  } clock;
  BOOST_TEST(!is_date_diff_more_than_seconds({}, 0));
  BOOST_TEST(is_date_diff_more_than_seconds({Session("a", 1000000 - 100, -1)}, 100));
  BOOST_TEST(!is_date_diff_more_than_seconds({Session("a", 1000000 - 100, -1)}, 101));
  BOOST_TEST(is_date_diff_more_than_seconds(
      {Session("a", 1000000, -1), Session("b", 1000000 - 500, -1)}, 400));
}

BOOST_AUTO_TEST_CASE(OnlyFinishedSessionsAreKept) {
  ChildProcess alive;
  const int32_t ended = EndedProcess();
  set_process_getter(AliveAmong({alive.pid()}));
  TelemetricRecords records;
  records.sessions = {Session("c", 10, 20, ended), Session("b", 10, 20, alive.pid()),
                      Session("a", 10, 20, ended)};
  records.commands = {Command("a", "1"), Command("b", "2"), Command("c", "3"), Command("z", "4"),
                      Command("a", "5")};

  const TelemetricRecords kept = keep_finished_sessions(records);
  set_process_getter(nullptr);

  BOOST_REQUIRE(kept.sessions.size() == 2u);
  BOOST_TEST(kept.sessions[0].sessionId == "a");  // in session-id order
  BOOST_TEST(kept.sessions[1].sessionId == "c");
  std::vector<std::string> names;
  for (const CommandDataRecord& command : kept.commands) names.push_back(command.name);
  BOOST_TEST(names == (std::vector<std::string>{"1", "5", "3"}), boost::test_tools::per_element());
}

namespace {

// The process's store opened on 2026.01.20 (local, UTC+2) at noon with its
// session started, the per-user folder at D:\user (so the statistics
// folder is D:\user\Support\DailyStatistics), and other instances' sessions
// written straight into the store:
//   2026.01.01  O  finished, 19 days old
//   2026.01.06  F  finished, 14 days and 12 hours old
//   2026.01.07  S  finished, 13 days and 12 hours old
//   2026.01.18  N  finished, neither start nor end recorded
//   2026.01.19  Y  finished, 23:30 to 00:40 on the 20th, with a command
//   2026.01.19  R  still running (a child process)
//   2026.01.20  T  finished today
struct DailyFixture : LogCapture, TelemetryStoreFixture {
  static constexpr char kRoot[] = "Software\\Velorin\\DailyTest\\";
  ScopedTimeZone east{"EET-2"};
  ChildProcess alive;
  const int32_t ended = EndedProcess();

  DailyFixture() {
    UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}, {"USERAPPDATADIR", "D:\\user"}});
    FakeNow() = January(20, 12, 0);
    internal::reset_oldest_instance_cache();
    add_pid_to_session(static_cast<int32_t>(::getpid()));
    add_session_start();
    set_process_getter(AliveAmong({static_cast<int32_t>(::getpid()), alive.pid()}));

    PutSession(*this, "2026.01.01", SessionOf('O'), January(1, 10, 0), January(1, 11, 0), ended);
    PutSession(*this, "2026.01.06", SessionOf('F'), January(6, 10, 0), January(6, 11, 0), ended);
    PutSession(*this, "2026.01.07", SessionOf('S'), January(7, 10, 0), January(7, 11, 0), ended);
    PutSession(*this, "2026.01.18", SessionOf('N'), -1, -1, ended);
    PutSession(*this, "2026.01.19", SessionOf('Y'), January(19, 23, 30), January(20, 0, 40), ended);
    PutCommand(*this, "2026.01.19", SessionOf('Y'), "Wall", 1, January(19, 23, 40),
               January(19, 23, 50));
    PutSession(*this, "2026.01.19", SessionOf('R'), January(19, 8, 0), -1, alive.pid());
    PutCommand(*this, "2026.01.19", SessionOf('R'), "Slab", 1, January(19, 9, 0),
               January(19, 9, 5));
    PutSession(*this, "2026.01.20", SessionOf('T'), January(20, 9, 0), January(20, 10, 0), ended);
  }
  ~DailyFixture() {
    set_process_getter(nullptr);
    internal::reset_oldest_instance_cache();
    clean_up();
    ForgetFolderValues();
  }

  bool Has(const std::string& date, char session) const {
    return KeyExists(Wide("\\dates\\" + date + "\\" + SessionOf(session)));
  }
  std::string StatisticsFile(const std::string& name) const {
    return dir.File("user/Support/DailyStatistics/" + name);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(PastDaysAreWrittenAndCleared, DailyFixture) {
  make_daily_statistics();

  // The 19th: written, its finished session cleared, the running one kept.
  const std::string file = ReadFileBytes(StatisticsFile("daily_statistics_20260119.json"));
  BOOST_TEST(file.find("\"Wall\"") != std::string::npos);
  BOOST_TEST(file.find("Slab") == std::string::npos);
  BOOST_TEST(!Has("2026.01.19", 'Y'));
  BOOST_TEST(Has("2026.01.19", 'R'));
  BOOST_TEST(
      MainLog().find("Daily statistics JSON "
                     "\"D:\\user\\Support\\DailyStatistics\\daily_statistics_20260119.json\" "
                     "created. Telemetry under the date 2026.01.19 deleted") != std::string::npos);
  // The 1st: 19 days old, cleared without a file or a line.
  BOOST_TEST(!KeyExists(L"\\dates\\2026.01.01"));
  BOOST_TEST(!boost::filesystem::exists(StatisticsFile("daily_statistics_20260101.json")));
  BOOST_TEST(MainLog().find("2026.01.01") == std::string::npos);
  // Fourteen days is the limit: the 7th is written, the 6th only cleared.
  BOOST_TEST(boost::filesystem::exists(StatisticsFile("daily_statistics_20260107.json")));
  BOOST_TEST(!boost::filesystem::exists(StatisticsFile("daily_statistics_20260106.json")));
  BOOST_TEST(!Has("2026.01.07", 'S'));
  BOOST_TEST(!Has("2026.01.06", 'F'));
  // A session without times has no day: nothing is written or cleared.
  BOOST_TEST(Has("2026.01.18", 'N'));
  BOOST_TEST(!boost::filesystem::exists(StatisticsFile("daily_statistics_???.json")));
  // Today stays as it is.
  BOOST_TEST(Has("2026.01.20", 'T'));
  BOOST_TEST(!boost::filesystem::exists(StatisticsFile("daily_statistics_20260120.json")));
}

BOOST_FIXTURE_TEST_CASE(AYoungerInstanceDoesNothing, DailyFixture) {
  set_process_getter([](std::vector<uint32_t>& pids) { pids = {1u}; });

  make_daily_statistics();

  BOOST_TEST(Has("2026.01.19", 'Y'));
  BOOST_TEST(KeyExists(L"\\dates\\2026.01.01"));
  BOOST_TEST(!boost::filesystem::exists(StatisticsFile("daily_statistics_20260119.json")));
}

// A day whose file cannot be written stays in the store, and the writer's
// error reaches the caller.
BOOST_FIXTURE_TEST_CASE(AFileThatCannotBeWrittenKeepsItsDay, DailyFixture) {
  boost::filesystem::create_directories(StatisticsFile("daily_statistics_20260119.json"));

  BOOST_CHECK_THROW(make_daily_statistics(), boost::property_tree::json_parser::json_parser_error);

  BOOST_TEST(Has("2026.01.19", 'Y'));
}
