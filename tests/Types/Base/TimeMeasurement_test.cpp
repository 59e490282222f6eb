// Timers and collectors: the report's lines, merging, indentation and
// summary; the "Total time" timer; the process-wide collector under several
// threads.
#include "Types/Base/TimeMeasurement.h"

#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <list>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"

using tessaron_test::FailingAllocations;
using TypesDll::Log::getGlobalColletor;
using TypesDll::Log::Time;
using TypesDll::Log::TimeCollector;

namespace {

std::vector<std::string> Report(const TimeCollector& collector) {
  const std::list<std::string> list = collector.toList();
  return std::vector<std::string>(list.begin(), list.end());
}

bool Matches(const std::string& text, const std::string& pattern) {
  return boost::regex_match(text, boost::regex(pattern));
}

const char kStamp[] = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";

// The process-wide collector without a "Total time" timer of its own: its
// first start creates one, and clearing drops it for good.
void GlobalWithoutTotal() {
  { Time warmUp("warm up"); }
  getGlobalColletor().clear();
}

// The summary line of `name` in `report`, empty when there is none.
std::string SummaryOf(const std::vector<std::string>& report, const std::string& name) {
  for (const std::string& line : report) {
    if (line.rfind(name + " duration ", 0) == 0) return line;
  }
  return std::string();
}

}  // namespace

BOOST_AUTO_TEST_SUITE(TimeReports)

BOOST_AUTO_TEST_CASE(EqualNamesInARowMergeIntoOneLine) {
  TimeCollector collector;
  { Time a("A", &collector); }
  { Time a("A", &collector); }
  {
    Time b("B", &collector);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Read in this order, each later reading is at least the earlier one.
    const auto ms = b.elapsed_time_milliseconds();
    const auto us = b.elapsed_time_microseconds();
    const auto ns = b.elapsed_time_nanoseconds();
    BOOST_TEST(ms >= 2u);
    BOOST_TEST(us / 1000 >= ms);
    BOOST_TEST(ns / 1000 >= us);
  }
  const auto report = Report(collector);
  BOOST_REQUIRE_EQUAL(report.size(), 5u);
  BOOST_TEST(Matches(report[0], std::string(kStamp) + " A takes [1-9]\\d* us"));
  BOOST_TEST(Matches(report[1], std::string(kStamp) + " B takes [1-9]\\d* us"));
  BOOST_TEST(report[2].empty());
  BOOST_TEST(Matches(SummaryOf(report, "A"),
                     "A duration \\d+ us, num of objects: 2, \\d+\\.\\d{6} % of total time"));
  BOOST_TEST(Matches(SummaryOf(report, "B"),
                     "B duration \\d+ us, num of objects: 1, \\d+\\.\\d{6} % of total time"));
}

BOOST_AUTO_TEST_CASE(NestedTimersAreIndented) {
  TimeCollector collector;
  {
    Time outer("outer", &collector);
    { Time inner("inner", &collector); }
  }
  const auto report = Report(collector);
  BOOST_REQUIRE_GE(report.size(), 3u);
  // The open outer timer's first line has no duration: a different name
  // followed it.
  BOOST_TEST(Matches(report[0], std::string(kStamp) + " outer"));
  BOOST_TEST(Matches(report[1], std::string(kStamp) + "  inner takes \\d+ us"));
  BOOST_TEST(Matches(report[2], std::string(kStamp) + " outer takes \\d+ us"));
}

BOOST_AUTO_TEST_CASE(RunningTimersAloneGiveNoSummary) {
  TimeCollector collector;
  Time running("running", &collector);
  BOOST_TEST(Report(collector).empty());
}

BOOST_AUTO_TEST_CASE(WriteToFileReplacesTheFile) {
  tessaron_test::MappedDrive drive;
  tessaron_test::WriteFileBytes(drive.dir.File("report.txt"), "old content that is longer");
  TimeCollector collector;
  { Time a("A", &collector); }
  collector.writeToFile("D:\\report.txt");
  std::string expected;
  for (const std::string& line : Report(collector)) expected += line + "\n";
  // The percentages move with the clock; the lines before them do not.
  const std::string written = tessaron_test::ReadFileBytes(drive.dir.File("report.txt"));
  BOOST_TEST(written.substr(0, written.find("\n\n")) == expected.substr(0, expected.find("\n\n")));
  BOOST_TEST(written.back() == '\n');
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TotalTime)

BOOST_AUTO_TEST_CASE(ClearEndsTheTotalTimerExactlyOnce) {
  GlobalWithoutTotal();
  {
    TimeCollector collector;
    { Time a("A", &collector); }
    collector.clear();
    BOOST_TEST(Report(collector).empty());
    { Time again("A", &collector); }  // no new "Total time": no percentage
    const std::string summary = SummaryOf(Report(collector), "A");
    BOOST_TEST(Matches(summary, "A duration \\d+ us, num of objects: 1"));
  }
  BOOST_TEST(Matches(SummaryOf(Report(getGlobalColletor()), "Total time"),
                     "Total time duration \\d+ us, num of objects: 1"));
  getGlobalColletor().clear();
}

BOOST_AUTO_TEST_CASE(ProcessWideCollectorServesThreadsAtOnce) {
  GlobalWithoutTotal();
  constexpr int kThreads = 4;
  constexpr int kTimers = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kTimers; ++i) {
        Time timer("work");
        TimeCollector own;  // its total timer reports to the process-wide one
        { Time nested("nested", &own); }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto report = Report(getGlobalColletor());
  BOOST_TEST(Matches(SummaryOf(report, "work"), "work duration \\d+ us, num of objects: " +
                                                    std::to_string(kThreads * kTimers)));
  BOOST_TEST(Matches(
      SummaryOf(report, "Total time"),
      "Total time duration \\d+ us, num of objects: " + std::to_string(kThreads * kTimers)));
  getGlobalColletor().clear();
}

// A collector's first start that runs out of memory, each of its
// allocations failing in turn, keeps nothing of the "Total time" timer it
// was making: the next start makes it, and the summary shows its share.
BOOST_AUTO_TEST_CASE(ATotalTimerThatCouldNotBeMadeIsMadeByTheNextStart) {
  for (long n = 0;; ++n) {
    TimeCollector collector;
    try {
      const FailingAllocations failing(FailingAllocations::kAfter, n);
      const Time first("first", &collector);
    } catch (const std::bad_alloc&) {
    }
    const bool failed = FailingAllocations::Failed();
    { const Time again("again", &collector); }
    // A share needs a total time of a microsecond or more.
    const auto later = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
    while (std::chrono::steady_clock::now() < later) {
    }
    BOOST_TEST(Matches(SummaryOf(Report(collector), "again"),
                       "again duration \\d+ us, num of objects: 1, .* % of total time"),
               "allocation " << n << " failing");
    if (!failed) break;
  }
  getGlobalColletor().clear();
}

BOOST_AUTO_TEST_SUITE_END()
