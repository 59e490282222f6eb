// Daily statistics: once a day's sessions are over, the finished sessions
// of each past day are turned into one statistics file (JsonFiles.h) and
// removed from the telemetry store.
//
// Days are local dates "%Y.%m.%d"; "?.?.?" is the day of a record without
// one (TimeTexts.h). Times are seconds since 1970-01-01 00:00 UTC from the
// telemetry clock (Clock.h), -1 for a time not recorded.
//
// Threads: make_daily_statistics, load_telemetric_data and
// keep_finished_sessions use the process's telemetry store and process
// getter, which one thread at a time may use (Recording.h); the other
// functions work on the caller's data only.
#ifndef WRENLIB_TELEMETRY_DAILYSTATISTICS_H_
#define WRENLIB_TELEMETRY_DAILYSTATISTICS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/Records.h"
#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// Only in the oldest running instance of the program: the finished
// sessions of the store are split by day (the day of a session's end, or
// of its start without an end, one hour earlier, so a session that ends
// before 01:00 counts for the day before). Today and "?.?.?" are skipped.
// A day less than 14 days from now is written with
// save_daily_statistics_json, its finished sessions are cleared from the
// store and the text log receives
//   Daily statistics JSON "<path>" created. Telemetry under the date <day> deleted
// An older day is only cleared.
// Failure: a statistics file that cannot be written throws the writer's
// error (JsonFiles.h); that day stays in the store, and later days are left
// for the next call.
WRENLIB_API void make_daily_statistics();

// Every record of the store (initialising it first).
WRENLIB_API TelemetricRecords load_telemetric_data();

// The records split by day: a session's day is format_date(t - offset),
// t being its end when `useEndTime` and it has one, else its start; every
// other record takes the day of the first session with its session id,
// "?.?.?" when there is none. Each list keeps its input order.
WRENLIB_API std::map<std::string, TelemetricRecords> seperate_records_by_date(
    const TelemetricRecords& records, int64_t offset, bool useEndTime);

// True when at least one session started `seconds` or more before now;
// false for an empty list.
WRENLIB_API bool is_date_diff_more_than_seconds(const std::vector<SessionDataRecord>& sessions,
                                                int64_t seconds);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_DAILYSTATISTICS_H_
