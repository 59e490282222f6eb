// Thread services: the main-thread record, thread naming, and the polling
// wait with its messages, warning and time-out, run on a fake clock.
#include "Types/Base/Thread.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/MessageStore.h"
#include "Types/Platform/internal/System.h"
#include "support/LogCapture.h"

using TypesDll::Thread::WaitForAtomicBool;

namespace {

// A fake clock whose sleep moves its time on; the flag is set once the
// fake time reaches `setAfterMs` (never when negative). Every message of the
// store is kept.
struct WaitFixture : tessaron_test::LogCapture {
  // The fake time starts at the clock's epoch, so Elapsed reads 0 at first; only the sleep hook
  // moves it forward.
  WaitForAtomicBool::TimePoint now{};
  std::atomic<bool> flag{false};
  // Fake milliseconds at which the sleep hook sets the flag; -1 leaves it unset, so a wait can
  // only warn or time out.
  std::int64_t setAfterMs = -1;
  // Counts sleep calls, and so the polls a wait made. With a 100 ms interval and setAfterMs 300,
  // the third sleep sets the flag and the count ends at 3.
  int sleeps = 0;

  WaitFixture() {
    using TypesDll::Log::VELMessageFilterIO;
    VELMessageFilterIO::_fnLoadPriorityFilter = [] { return 100; };
    VELMessageFilterIO::_fnLoadThemeFilter = [] { return 0xFFFF; };
    // Routes the wait's clock readings and sleeps to this fixture, so a wait of seconds runs at
    // once and always the same way. The sleep hook checks the flag condition after moving the time
    // on, so the poll that follows sees the flag.
    TypesDll::Thread::detail::SetWaitClock({[this] { return now; },
                                            [this](std::uint32_t ms) {
                                              ++sleeps;
                                              now += std::chrono::milliseconds(ms);
                                              if (setAfterMs >= 0 && Elapsed() >= setAfterMs) {
                                                flag = true;
                                              }
                                            }});
  }
  // Clears the hooks, which capture this, before the fixture is destroyed.
  ~WaitFixture() { TypesDll::Thread::detail::SetWaitClock({}); }

  std::int64_t Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  }

  WaitForAtomicBool Record(std::int64_t warnAfterMs, std::int64_t throwAfterMs) {
    WaitForAtomicBool wait;
    wait.name = "Resource init";
    // Each poll moves the fake time on by 100 ms, so every elapsed value in these tests is a
    // multiple of 100.
    wait.pollIntervalMs = 100;
    wait.flag = &flag;
    wait.warnAfterMs = warnAfterMs;
    wait.throwAfterMs = throwAfterMs;
    return wait;
  }

  // The stored messages' tails (site + "-" + priority + ": " + value),
  // oldest first.
  std::vector<std::string> Messages() {
    std::list<std::string> list;
    TypesDll::Log::ExportLogs(list);
    std::vector<std::string> tails;
    // The exported list is walked from its end because the tails are wanted oldest first. A line
    // without the site prefix is kept whole, so unexpected text still shows in a failed
    // comparison.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const std::size_t at = it->find("D259A068-");
      tails.push_back(at == std::string::npos ? *it : it->substr(at));
    }
    return tails;
  }
};

const std::string kStart = "D259A068-C91B-4A88-B2F4-BB9ECD8842D8-2: ";
const std::string kReport = "D259A068-C91B-4A88-B2F4-BB9ECD8842D9-2: ";
const std::string kWarn = "D259A068-C91B-4A88-B2F4-BB9ECD8842DA-0: ";
const std::string kThrow = "D259A068-C91B-4A88-B2F4-BB9ECD8842DB-0: ";

std::string ReadComm(std::uint32_t tid) {
  // The kernel's name for the thread is read from this file. getline drops its trailing newline,
  // and a missing file gives an empty name.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

BOOST_AUTO_TEST_CASE(MainThreadRecord) {
  // After the reset no thread is recorded, so the id reads 0 and even the test's own thread is not
  // the main one.
  TypesDll::Thread::detail::ResetMainThreadID();
  BOOST_TEST(TypesDll::Thread::getMainThreadID() == 0u);
  BOOST_TEST(!TypesDll::Thread::IsInMainThread());

  bool otherBefore = true;
  // The thread is joined at once, so otherBefore is written before it is checked.
  std::thread([&] { otherBefore = TypesDll::Thread::IsInMainThread(); }).join();
  BOOST_TEST(!otherBefore);

  TypesDll::Thread::InitMainThreadID();
  BOOST_TEST(TypesDll::Thread::IsInMainThread());
  BOOST_TEST(TypesDll::Thread::getMainThreadID() == platform::CurrentThreadId());
  bool otherAfter = true;
  std::thread([&] { otherAfter = TypesDll::Thread::IsInMainThread(); }).join();
  BOOST_TEST(!otherAfter);

  // A later call on another thread moves the record there.
  std::thread([] { TypesDll::Thread::InitMainThreadID(); }).join();
  BOOST_TEST(!TypesDll::Thread::IsInMainThread());
  // Resets again so the record left by the worker thread does not reach other tests.
  TypesDll::Thread::detail::ResetMainThreadID();
}

BOOST_FIXTURE_TEST_CASE(SetNameLogsFullNameAndNamesTheThread, tessaron_test::LogCapture) {
  struct Row {
    std::string name;
    std::string kernel;
  };
  // The expected kernel names keep at most 15 bytes: "WorkingTimeCounter", 18 bytes, becomes its
  // first 15.
  const std::vector<Row> rows = {
      {"Short", "Short"},
      {"WorkingTimeCounter", "WorkingTimeCoun"},
      // 14 ASCII bytes, then a two-byte character across the 15-byte limit.
      {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},
  };
  for (const Row& row : rows) {
    std::uint32_t tid = 0;
    std::string kernel;
    // SetName runs on the thread it names, and the comm file is read there too, while the thread
    // still exists.
    std::thread([&] {
      tid = platform::CurrentThreadId();
      TypesDll::Thread::SetName(tid, row.name);
      kernel = ReadComm(tid);
    }).join();
    BOOST_TEST(kernel == row.kernel);
    const std::string line = MainLines().back();
    const std::string tail = "Thread named: " + row.name + " ID: " + std::to_string(tid);
    // Only the end of the last captured line is compared. It carries the full name, even where the
    // kernel's copy was cut.
    BOOST_TEST(line.substr(line.size() - tail.size()) == tail);
  }
  // A thread id that is not ours is only logged.
  TypesDll::Thread::SetName(0, "Nobody");
  BOOST_TEST(MainLines().back().find("Thread named: Nobody ID: 0") != std::string::npos);
}

BOOST_FIXTURE_TEST_CASE(FlagAlreadySetLogsNothing, WaitFixture) {
  // With the flag already set, Start returns without sleeping, announcing or recording a start
  // time, and Report then logs nothing.
  flag = true;
  WaitForAtomicBool wait = Record(10000, 0);
  wait.Start();
  wait.Report(true);
  BOOST_TEST(sleeps == 0);
  BOOST_TEST(!wait.startTime);
  BOOST_TEST(Messages().empty());
}

BOOST_FIXTURE_TEST_CASE(ShortWaitAnnouncesOnceAndReportsTotal, WaitFixture) {
  // 300 ms at 100 ms per poll means three sleeps, and the report gives 300 ms.
  setAfterMs = 300;
  WaitForAtomicBool wait = Record(10000, 0);
  wait.Start();
  BOOST_TEST(sleeps == 3);
  BOOST_TEST(static_cast<bool>(wait.startTime));  // survives Start
  // Report(false) still logs the running total. Only Report(true) clears startTime, as the two 300
  // ms lines and the check below show.
  wait.Report(false);
  wait.Report(true);
  BOOST_TEST(!wait.startTime);

  // The next wait is measured and announced anew.
  flag = false;
  // The limit is set relative to the 300 ms already spent, so this wait takes one 100 ms poll and
  // is reported as 100 ms, not 400.
  setAfterMs = Elapsed() + 100;
  wait.Start();
  wait.Report(true);
  BOOST_TEST(Messages() == (std::vector<std::string>{
                               kStart + "Resource init intializing...",
                               kReport + "Waiting for Resource init It takes 300 ms.",
                               kReport + "Waiting for Resource init It takes 300 ms.",
                               kStart + "Resource init intializing...",
                               kReport + "Waiting for Resource init It takes 100 ms.",
                           }),
             boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(SlowWaitWarnsOnceAndReturns, WaitFixture) {
  // The flag comes 2000 ms after the 10000 ms warning limit, and a throwAfterMs of 0 raises
  // nothing within these 12000 ms.
  setAfterMs = 12000;
  WaitForAtomicBool wait = Record(10000, 0);
  wait.Start();
  BOOST_TEST(wait.warned);
  // The warning names 10100 ms, one poll interval past the limit. The wait then goes on until the
  // flag is set, and Start returns normally.
  BOOST_TEST(Messages() == (std::vector<std::string>{
                               kStart + "Resource init intializing...",
                               kWarn + "Resource init might crashed (10100 ms timeout)",
                           }),
             boost::test_tools::per_element());

  // A record that warned once stays silent in later waits.
  wait.Reset();
  flag = false;
  setAfterMs = Elapsed() + 12000;
  wait.Start();
  // Reset leaves warned as it was, so the second 12000 ms wait adds only its start announcement,
  // three messages in all.
  BOOST_TEST(Messages().size() == 3u);
}

BOOST_FIXTURE_TEST_CASE(TimeOutThrowsBeforeWarning, WaitFixture) {
  // Warning and time-out share the 10000 ms limit and the flag is never set. The time-out check
  // wins, so no warning is logged and warned stays false.
  WaitForAtomicBool wait = Record(10000, 10000);
  BOOST_CHECK_EXCEPTION(wait.Start(), std::runtime_error, [](const std::runtime_error& e) {
    return std::string(e.what()) == "Time out";
  });
  BOOST_TEST(!wait.warned);
  BOOST_TEST(static_cast<bool>(wait.startTime));  // held until reset
  BOOST_TEST(Messages() == (std::vector<std::string>{
                               kStart + "Resource init intializing...",
                               kThrow + "Resource init thrown exceprion (10100 ms timeout)",
                           }),
             boost::test_tools::per_element());
  // Only Reset clears the start time that the throw left behind.
  wait.Reset();
  BOOST_TEST(!wait.startTime);
}
