#include "Types/Platform/internal/ProcessClock.h"

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdint>
#include <thread>

BOOST_AUTO_TEST_SUITE(ProcessClockTest)

BOOST_AUTO_TEST_CASE(CountsFromTheProcessStart) {
  // The test program has just started: its clock reads seconds at most, and
  // already counts the time before the first call.
  const int64_t first = platform::ProcessClockMillis();
  BOOST_TEST(first >= 0);
  BOOST_TEST(first < 120000);
}

BOOST_AUTO_TEST_CASE(ElapsedTimeNotCpuTime) {
  const int64_t before = platform::ProcessClockMillis();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const int64_t after = platform::ProcessClockMillis();
  BOOST_TEST(after - before >= 140);  // the start is known to a 10 ms tick
  BOOST_TEST(after - before < 10000);
  int64_t last = after;
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = platform::ProcessClockMillis();
    BOOST_TEST_REQUIRE(now >= last);
    last = now;
  }
}

BOOST_AUTO_TEST_SUITE_END()
