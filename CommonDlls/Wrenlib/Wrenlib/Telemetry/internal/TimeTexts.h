// The time texts of the telemetry files and of the daily grouping: local
// dates and times of telemetry times (whole seconds since 1970-01-01 00:00
// UTC), and the time of a day text.
//
// A time has a local time when it lies from 1970-01-01 00:00:00 UTC to
// 3000-12-31 23:59:59 UTC, the range of the run-time library's 64-bit local
// time; other times (-1 among them) give question marks.
//
// Threads: any thread may call; the local time zone is the process's.
#ifndef WRENLIB_TELEMETRY_INTERNAL_TIMETEXTS_H_
#define WRENLIB_TELEMETRY_INTERNAL_TIMETEXTS_H_

#include <cstdint>
#include <string>

namespace Telemetrics {

// The day text of a record that has no day.
inline constexpr char kNoDay[] = "?.?.?";

// "%Y.%m.%d" of the local time of `time` (2026.01.05); "?.?.?" without one.
std::string format_date(int64_t time);

// "%Y.%m.%d %X" of the local time of `time`, %X being hours, minutes and
// seconds joined by ":" (2026.01.05 14:03:07); "?.?.? ?" without one.
std::string format_date_time(int64_t time);

// The time of 00:00:00 local time on the day of a day text: a decimal year,
// one character, a decimal month, one character, a decimal day (blanks
// before a number or a separator are skipped, a number may carry a sign).
// A number that cannot be read counts as 0, and so does every one after
// it. Out-of-range fields are normalised as mktime does (day 0 is the last
// day of the month before). -1 when the day lies outside the range of local
// times above, so also for a text that holds no date.
int64_t parse_date(const std::string& day);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_TIMETEXTS_H_
