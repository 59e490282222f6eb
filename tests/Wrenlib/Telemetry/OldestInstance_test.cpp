// The oldest-instance check over real processes: this test process is the
// instance, a child started after it is younger, the first process of the
// system is older, and a process that has ended has no start time to read.
// The telemetry clock is moved around this process's real start time to
// show how long the answer is cached.
#include "Wrenlib/Telemetry/internal/OldestInstance.h"

#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <thread>
#include <vector>

#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Tools/System.h"
#include "support/TelemetryInstances.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

int32_t Self() { return static_cast<int32_t>(::getpid()); }

// The process store with this process's id, an empty cache, and the clock
// at this process's start time.
struct OldestFixture {
  TempRegistry registry;
  ScopedTimeZone zone{"UTC"};
  const int64_t started = Wrenlib::System::getProcessStartTime(Self());

  OldestFixture() {
    FakeNow() = started;
    set_telemetry_clock([] { return FakeNow(); });
    internal::reset_oldest_instance_cache();
    add_pid_to_session(Self());
  }
  ~OldestFixture() {
    set_process_getter(nullptr);
    internal::reset_oldest_instance_cache();
    clean_up();
    set_telemetry_clock(nullptr);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(OldestAmongRealProcesses, OldestFixture) {
  BOOST_REQUIRE(started > 0);
  ChildProcess younger;
  const int32_t ended = EndedProcess();
  struct Row {
    const char* what;
    std::vector<int32_t> listed;
    bool oldest;
  } const rows[] = {
      {"no process listed", {}, true},
      {"itself only", {Self()}, true},
      {"itself and a younger child", {Self(), younger.pid()}, true},
      {"the system's first process", {Self(), 1}, false},
      {"a process without a start time", {Self(), ended}, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      internal::reset_oldest_instance_cache();
      std::vector<uint32_t> pids(row.listed.begin(), row.listed.end());
      set_process_getter([pids](std::vector<uint32_t>& out) { out = pids; });
      BOOST_TEST(is_oldest_running_instance() == row.oldest);
    }
  }
}

// The answer serves while the clock is at most an hour past this process's
// start; after that every call asks anew.
BOOST_FIXTURE_TEST_CASE(AnswerIsCachedForTheFirstHourOnly, OldestFixture) {
  set_process_getter([](std::vector<uint32_t>& out) { out = {static_cast<uint32_t>(Self())}; });
  BOOST_TEST(is_oldest_running_instance());

  set_process_getter([](std::vector<uint32_t>& out) { out = {1u}; });
  FakeNow() = started + 3600;
  BOOST_TEST(is_oldest_running_instance());  // cached

  FakeNow() = started + 3601;
  BOOST_TEST(!is_oldest_running_instance());
  set_process_getter([](std::vector<uint32_t>& out) { out = {static_cast<uint32_t>(Self())}; });
  BOOST_TEST(is_oldest_running_instance());  // asked again
}

// Threads that ask at once, before the store exists, take the check's lock
// and then the store's initialisation lock in one order and agree.
BOOST_FIXTURE_TEST_CASE(ThreadsAskingAtOnceAgree, OldestFixture) {
  clean_up();
  set_process_getter([](std::vector<uint32_t>& out) { out = {static_cast<uint32_t>(Self())}; });
  std::vector<std::thread> threads;
  std::vector<char> answers(8, 0);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&answers, i] { answers[i] = is_oldest_running_instance() ? 1 : 0; });
  }
  for (std::thread& thread : threads) thread.join();
  BOOST_TEST(answers == std::vector<char>(8, 1), boost::test_tools::per_element());
}
