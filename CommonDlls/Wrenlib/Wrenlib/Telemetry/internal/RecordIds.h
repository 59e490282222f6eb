// The record-id counter of the telemetry: one 32-bit counter per process
// from which command, sign-in and idle-period records take their ids. Each
// new id is the counter after incrementing it, so ids run 1, 2, 3 ... from
// the last reset.
//
// Threads: any thread may take ids.
#ifndef WRENLIB_TELEMETRY_INTERNAL_RECORDIDS_H_
#define WRENLIB_TELEMETRY_INTERNAL_RECORDIDS_H_

#include <cstdint>

namespace Telemetrics {

// The next id (wraps from 2147483647 to -2147483648).
int32_t next_record_id();

// Sets the counter back to 0, so the next id is 1.
void reset_record_ids();

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_RECORDIDS_H_
