// The clock of the telemetry: every time it records is whole seconds since
// 1970-01-01 00:00 UTC from this clock, and its dates are local dates of
// such times. Tests put in a clock of their own so that no test waits for
// real time to pass.
//
// Threads: any thread may read the clock; a clock is set while no other
// thread records.
#ifndef WRENLIB_TELEMETRY_INTERNAL_CLOCK_H_
#define WRENLIB_TELEMETRY_INTERNAL_CLOCK_H_

#include <cstdint>
#include <string>

namespace Telemetrics {

// Seconds since 1970 by the telemetry clock: the system clock unless a
// test replaced it.
int64_t telemetry_now();

// Replaces the telemetry clock; null restores the system clock.
void set_telemetry_clock(int64_t (*clock)());

// The local date of `time` as "%Y.%m.%d" (2026.03.07); empty when the time
// has no local date.
std::string local_date_text(int64_t time);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_CLOCK_H_
