// Internal to Wrenlib: the steps of the daily statistics that the upload and
// the tests use on their own.
#ifndef WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICS_H_
#define WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICS_H_

#include <cstdint>

#include "Wrenlib/Telemetry/DailyStatistics.h"

namespace Telemetrics {

// The records of the sessions whose process no longer runs (refreshing the
// running processes first), session after session in session-id order;
// records of running sessions and records of no known session are dropped.
TelemetricRecords keep_finished_sessions(const TelemetricRecords& records);

namespace internal {

// The part of make_daily_statistics after loading: `finished` split by day
// and each past day written and cleared as described there, `now` being
// the current time.
void write_daily_statistics(const TelemetricRecords& finished, int64_t now);

}  // namespace internal

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICS_H_
