// Clearing the telemetry store: the branches of finished sessions go, all
// of them or those of one day, while the own date's branch and the branches
// of other running instances stay. Other instances are written straight
// into a fresh registry store; a real child process stands for one that
// still runs.
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "support/TelemetryInstances.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kMarch5 = 1772668800;  // 2026-03-05 00:00:00 UTC

// The own session on 2026.03.07 (the store's date), a running instance on
// 2026.03.04 and finished sessions beside it; the getter reports the
// running child and this process.
struct ClearFixture : TelemetryStoreFixture {
  ChildProcess alive;
  const int32_t ended = EndedProcess();

  ClearFixture() {
    store.add_pid_to_session(static_cast<int32_t>(::getpid()));
    store.add_session_start();
    set_process_getter(AliveAmong({alive.pid(), static_cast<int32_t>(::getpid())}));
  }
  ~ClearFixture() { set_process_getter(nullptr); }

  bool Has(const std::string& date, char session) const {
    return KeyExists(Wide("\\dates\\" + date + "\\" + SessionOf(session)));
  }
  bool HasDate(const std::string& date) const { return KeyExists(Wide("\\dates\\" + date)); }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(ClearKeepsOwnDateAndRunningInstances, ClearFixture) {
  PutSession(*this, "2026.03.04", SessionOf('R'), kMarch5 - kDay, -1, alive.pid());
  PutSession(*this, "2026.03.04", SessionOf('F'), kMarch5 - kDay, kMarch5 - kDay + 60, ended);
  PutSession(*this, "2026.03.01", SessionOf('G'), kMarch5 - 4 * kDay, -1, ended);
  PutSession(*this, "2026.03.07", SessionOf('H'), kStoreTime - 60, kStoreTime - 30, ended);

  store.clear();

  BOOST_TEST(Has("2026.03.04", 'R'));   // another running instance
  BOOST_TEST(!Has("2026.03.04", 'F'));  // finished, beside it
  BOOST_TEST(!HasDate("2026.03.01"));   // only finished sessions: the day goes
  BOOST_TEST(Has("2026.03.07", 'H'));   // the own date is never touched
  BOOST_TEST(KeyExists(L""));           // nor the own session
}

// A getter that fails, here where the last listing found no process, ends
// the clearing before anything goes: a running instance's branch is never
// taken for a finished one.
BOOST_FIXTURE_TEST_CASE(ClearDeletesNothingWhenTheProcessesCannotBeListed, ClearFixture) {
  PutSession(*this, "2026.03.04", SessionOf('R'), kMarch5 - kDay, -1, alive.pid());
  PutSession(*this, "2026.03.04", SessionOf('F'), kMarch5 - kDay, kMarch5 - kDay + 60, ended);
  set_process_getter([](std::vector<uint32_t>&) {});
  refresh_running_processes();
  set_process_getter([](std::vector<uint32_t>&) { throw std::bad_alloc(); });

  BOOST_CHECK_THROW(store.clear(), std::bad_alloc);

  BOOST_TEST(Has("2026.03.04", 'R'));
  BOOST_TEST(Has("2026.03.04", 'F'));
}

// The store opened before midnight keeps its session under that date,
// although the session started after it: the clearing keeps that branch.
BOOST_AUTO_TEST_CASE(ClearKeepsOwnBranchOpenedBeforeMidnight) {
  TelemetryStoreFixture f;
  FakeNow() = kMarch5 - 1;  // 2026-03-04 23:59:59
  RegistryStorage store;
  store.open();
  FakeNow() = kMarch5 + 30;
  store.add_pid_to_session(static_cast<int32_t>(::getpid()));
  store.add_session_start();
  set_process_getter(nullptr);  // this process counts as ended too

  store.clear();

  BOOST_TEST(f.KeyExists(Wide("\\dates\\2026.03.04\\" + f.session + "\\Session data")));
}

// clear_daily_telemetry(day) takes the finished sessions whose end less one
// hour falls on that day; a session without an end matches no day.
BOOST_FIXTURE_TEST_CASE(ClearDailyTelemetryTakesSessionsOfTheDay, ClearFixture) {
  struct Row {
    char session;
    const char* date;
    int64_t start;
    int64_t end;
    bool running;
    bool kept;
  } const rows[] = {
      {'A', "2026.03.05", kMarch5 + 3600, kMarch5 + kDay + 1800, false, false},  // 00:30 next day
      {'B', "2026.03.05", kMarch5 + 3600, kMarch5 + kDay + 4200, false, true},   // 01:10 next day
      {'C', "2026.03.05", kMarch5 + 3600, -1, false, true},                      // no end
      {'D', "2026.03.05", kMarch5 + 3600, kMarch5 + 7200, true, true},           // still running
      // Its store opened on 03.05; it started and ended after midnight.
      {'E', "2026.03.05", kMarch5 + kDay + 60, kMarch5 + kDay + 1800, false, false},
      {'F', "2026.03.04", kMarch5 - 7200, kMarch5 - 3600, false, true},  // the day before
      // An end no day has, at the bottom of the 64-bit range.
      {'G', "2026.03.05", kMarch5 + 3600, std::numeric_limits<int64_t>::min(), false, true},
  };
  for (const Row& row : rows) {
    PutSession(*this, row.date, SessionOf(row.session), row.start, row.end,
               row.running ? alive.pid() : ended);
  }

  store.clear_daily_telemetry("2026.03.05");

  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("session " << row.session) {
      BOOST_TEST(Has(row.date, row.session) == row.kept);
    }
  }
  BOOST_TEST(HasDate("2026.03.05"));
}

// The own date is kept even when the day asked for is that date.
BOOST_FIXTURE_TEST_CASE(ClearDailyTelemetryNeverTakesTheOwnDate, ClearFixture) {
  PutSession(*this, "2026.03.07", SessionOf('A'), kStoreTime - 7200, kStoreTime - 60, ended);

  store.clear_daily_telemetry("2026.03.07");
  store.clear_daily_telemetry("?.?.?");

  BOOST_TEST(Has("2026.03.07", 'A'));
  BOOST_TEST(KeyExists(L""));
}
