// The time texts of the telemetry: the day and time texts of telemetry
// times within the range of local times, and the time of a day text with
// its lenient reading and normalisation.
#include "Wrenlib/Telemetry/internal/TimeTexts.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>

#include "support/ScopedTimeZone.h"

using namespace Telemetrics;
using tessaron_test::ScopedTimeZone;

namespace {

// 2026-01-05 00:00:00 UTC.
constexpr int64_t kJan5 = 1767571200;
// 3000-12-31 23:59:59 UTC, the last time with a local time.
constexpr int64_t kLast = 32535215999;

}  // namespace

BOOST_AUTO_TEST_CASE(TimeTextsOfTimesWithAndWithoutLocalTime) {
  ScopedTimeZone zone("UTC");
  struct Row {
    int64_t time;
    const char* date;
    const char* dateTime;
  };
  const Row rows[] = {
      {kJan5 + 14 * 3600 + 3 * 60 + 7, "2026.01.05", "2026.01.05 14:03:07"},
      {0, "1970.01.01", "1970.01.01 00:00:00"},
      {kLast, "3000.12.31", "3000.12.31 23:59:59"},
      {kLast + 1, "?.?.?", "?.?.? ?"},
      {-1, "?.?.?", "?.?.? ?"},
      {-3601, "?.?.?", "?.?.? ?"},
      {INT64_MIN, "?.?.?", "?.?.? ?"},
      {INT64_MAX, "?.?.?", "?.?.? ?"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("time " << row.time) {
      BOOST_TEST(format_date(row.time) == row.date);
      BOOST_TEST(format_date_time(row.time) == row.dateTime);
    }
  }
}

BOOST_AUTO_TEST_CASE(TimeTextsAreLocal) {
  // 23:30 UTC is already the next day one hour east of it.
  ScopedTimeZone zone("CET-1");
  BOOST_TEST(format_date(kJan5 + 23 * 3600 + 1800) == "2026.01.06");
  BOOST_TEST(format_date_time(kJan5 + 23 * 3600 + 1800) == "2026.01.06 00:30:00");
}

BOOST_AUTO_TEST_CASE(ParseDateReadsLenientlyAndNormalises) {
  ScopedTimeZone zone("UTC");
  struct Row {
    const char* text;
    int64_t time;
  };
  const Row rows[] = {
      {"2026.01.05", kJan5},
      {"2026-1-5", kJan5},
      {" 2026 . 01 . 05", kJan5},
      {"2026.01.05 14:03:07", kJan5},
      // Day 0 is the last day of the month before; month 13 the next year's
      // first.
      {"2026.03.00", 1772236800},
      {"2025.13.05", kJan5},
      {"1970.01.01", 0},
      {"3000.12.31", 32535129600},
      // Before 1970, after 3000, or no date at all.
      {"1969.12.31", -1},
      {"3001.01.01", -1},
      {"", -1},
      {"?.?.?", -1},
      {"abc", -1},
      // A number that cannot be read is 0, and so is every one after it:
      // the month is then 0 (December before) and the day 0 too.
      {"2026.x1.05", 1764460800},
      {"99999999999.01.01", -1},
      {"2026.2147483648.01", 1764460800},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      BOOST_TEST(parse_date(row.text) == row.time);
    }
  }
}

BOOST_AUTO_TEST_CASE(ParseDateGivesLocalMidnightWithTheSystemsDaylightSaving) {
  // Central European time, with summer time from the last Sunday of March.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  BOOST_TEST(parse_date("2026.01.05") == kJan5 - 3600);
  // 2026-07-01 00:00 CEST is 2026-06-30 22:00 UTC.
  BOOST_TEST(parse_date("2026.07.01") == 1782856800);
  BOOST_TEST(format_date(parse_date("2026.07.01")) == "2026.07.01");
}
