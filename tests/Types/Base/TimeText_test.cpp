/*
 * Checks that TimeToString and TimeToWString write seconds since 1970 as date and time in the
 * local zone, which each ScopedTimeZone block sets, and that seconds beyond the calendar's range
 * give empty text.
 */
#include "Types/Base/TimeText.h"

#include <stdlib.h>
#include <time.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>

#include "support/ScopedTimeZone.h"

namespace {

using namespace TypesDll::Convert;
using tessaron_test::ScopedTimeZone;

}  // namespace

BOOST_AUTO_TEST_SUITE(TimeText)

BOOST_AUTO_TEST_CASE(WritesUtcAsDateAndTime) {
  ScopedTimeZone utc("UTC0");
  const std::pair<std::int64_t, std::string> rows[] = {
      {0, "1970-01-01 00:00:00"},
      {86399, "1970-01-01 23:59:59"},
      {951782400, "2000-02-29 00:00:00"},
      {1700000000, "2023-11-14 22:13:20"},
      {4102444800LL, "2100-01-01 00:00:00"},  // beyond 32-bit seconds
      {-1, "1969-12-31 23:59:59"},
      {-62135596800LL, "0001-01-01 00:00:00"},
      {253402300799LL, "9999-12-31 23:59:59"},
      {253402300800LL, "10000-01-01 00:00:00"},
      // Beyond what the calendar conversion can represent.
      {INT64_MAX, ""},
      {INT64_MIN, ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("time " << row.first) {
      BOOST_TEST(TimeToString(row.first) == row.second);
      // The expected wide text widens each byte, which matches because every expected string is
      // ASCII.
      BOOST_TEST(TimeToWString(row.first) == std::wstring(row.second.begin(), row.second.end()));
    }
  }
}

BOOST_AUTO_TEST_CASE(UsesTheLocalTimeZone) {
  {
    // A POSIX zone string gives the offset to add to local time to reach UTC, so -2 means two
    // hours ahead and second 0 reads 02:00.
    ScopedTimeZone east("XST-2");  // two hours east of UTC, no summer time
    BOOST_TEST(TimeToString(0) == "1970-01-01 02:00:00");
  }
  {
    ScopedTimeZone west("YST5");  // five hours west of UTC
    BOOST_TEST(TimeToString(0) == "1969-12-31 19:00:00");
  }
}

BOOST_AUTO_TEST_SUITE_END()
