// The working-time counter's loop on a fake clock, its once-per-process
// start on a real thread, and the Sleeper and ToString helpers.
#include "Types/Base/WorkingTimeCounter.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/TimeText.h"
#include "support/LogCapture.h"

namespace Counter = TypesDll::Time::WorkingTimeCounter;

namespace {

// Runs the loop on a fake clock starting at a fixed time; each pass's pause
// moves the clock on. The loop is stopped once the clock passes `runMs`.
// Records the fake time (ms since the start) of every callback.
struct FakeRun {
  std::int64_t elapsedMs = 0;
  std::vector<std::int64_t> reports;  // time of each report
  std::vector<int> minutes;
  std::vector<std::int64_t> evaluations;  // time of each isWorking call
  int keepRunningCalls = 0;
  std::vector<std::int32_t> pauses;

  void Go(std::int64_t runMs, bool working) {
    const std::int64_t start = 1700000000;
    Counter::detail::Run(
        [&](int m) {
          reports.push_back(elapsedMs);
          minutes.push_back(m);
        },
        [&] {
          evaluations.push_back(elapsedMs);
          return working;
        },
        [&] {
          ++keepRunningCalls;
          return elapsedMs < runMs;
        },
        [&] { return start + elapsedMs / 1000; },
        [&](std::int32_t ms) {
          pauses.push_back(ms);
          elapsedMs += ms;
        },
        nullptr);
  }
};

// Whole milliseconds since `begin`.
std::int64_t MsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               begin)
      .count();
}

}  // namespace

BOOST_AUTO_TEST_CASE(ReportsFiveMinutesEveryPeriodWhileWorking) {
  FakeRun run;
  run.Go(1000 * 1000, true);
  BOOST_TEST(run.reports == (std::vector<std::int64_t>{300000, 600000, 900000}),
             boost::test_tools::per_element());
  BOOST_TEST(run.minutes == (std::vector<int>{5, 5, 5}), boost::test_tools::per_element());
  // One pause and one keepRunning per pass, 500 ms each.
  BOOST_TEST(run.pauses.size() == 2000u);
  BOOST_TEST(run.keepRunningCalls == 2000);
  for (std::int32_t ms : run.pauses) BOOST_TEST(ms == 500);
}

BOOST_AUTO_TEST_CASE(IdlePeriodsAreLostNotCarriedOver) {
  FakeRun run;
  run.Go(1000 * 1000, false);
  BOOST_TEST(run.reports.empty());
  // The evaluation still moves on every 300 seconds.
  BOOST_TEST(run.evaluations == (std::vector<std::int64_t>{300000, 600000, 900000}),
             boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(KeepRunningFalseEndsAfterOnePass) {
  FakeRun run;
  run.Go(0, true);
  BOOST_TEST(run.keepRunningCalls == 1);
  BOOST_TEST(run.pauses == (std::vector<std::int32_t>{500}), boost::test_tools::per_element());
  BOOST_TEST(run.evaluations.empty());
  BOOST_TEST(run.reports.empty());
}

BOOST_AUTO_TEST_CASE(StopFlagEndsBeforeKeepRunning) {
  std::atomic<bool> stop{true};
  int keepRunningCalls = 0;
  Counter::detail::Run([](int) {}, [] { return true; },
                       [&] {
                         ++keepRunningCalls;
                         return true;
                       },
                       [] { return std::int64_t{1700000000}; }, [](std::int32_t) {}, &stop);
  BOOST_TEST(keepRunningCalls == 0);
}

// One test owns the process's single counter: empty callbacks are refused
// without using it up, the first real start runs once on its own named
// thread, and a later start never calls its callbacks.
BOOST_FIXTURE_TEST_CASE(StartsOncePerProcess, tessaron_test::LogCapture) {
  BOOST_CHECK_THROW(Counter::Start(
                        nullptr, [] { return true; }, [] { return false; }),
                    std::invalid_argument);
  BOOST_CHECK_THROW(Counter::Start([](int) {}, nullptr, [] { return false; }),
                    std::invalid_argument);
  BOOST_CHECK_THROW(Counter::Start([](int) {}, [] { return true; }, nullptr),
                    std::invalid_argument);

  std::promise<void> ended;
  std::atomic<int> reports{0};
  const auto begin = std::chrono::steady_clock::now();
  Counter::Start([&](int) { ++reports; }, [] { return true; },
                 [&] {
                   ended.set_value();
                   return false;
                 });
  BOOST_REQUIRE(ended.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready);
  BOOST_TEST(MsSince(begin) >= 500);
  BOOST_TEST(reports == 0);

  std::atomic<int> laterCalls{0};
  Counter::Start([&](int) { ++laterCalls; },
                 [&] {
                   ++laterCalls;
                   return true;
                 },
                 [&] {
                   ++laterCalls;
                   return true;
                 });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  BOOST_TEST(laterCalls == 0);
  bool named = false;
  for (const std::string& line : MainLines()) {
    named = named || line.find("Thread named: WorkingTimeCounter ID: ") != std::string::npos;
  }
  BOOST_TEST(named);
}

BOOST_AUTO_TEST_CASE(SleeperPausesAtScopeEnd) {
  using Clock = std::chrono::steady_clock;
  auto begin = Clock::now();
  { TypesDll::Time::Sleeper none(0); }
  BOOST_TEST(MsSince(begin) < 100);
  begin = Clock::now();
  { TypesDll::Time::Sleeper pause(500); }
  BOOST_TEST(MsSince(begin) >= 500);
}

BOOST_AUTO_TEST_CASE(ToStringMatchesConvert) {
  for (std::int64_t t : {std::int64_t{0}, std::int64_t{1700000000}}) {
    BOOST_TEST(TypesDll::Time::ToString(t) == TypesDll::Convert::TimeToString(t));
  }
}
