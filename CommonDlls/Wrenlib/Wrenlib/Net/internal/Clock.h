// The clock of the network client's date rules (the crash switch, the code
// of the day): the system clock unless a test put in its own, so that no
// test depends on today's date.
//
// Threads: any thread may read the clock; a test sets it while nothing else
// reads it.
#ifndef WRENLIB_NET_INTERNAL_CLOCK_H_
#define WRENLIB_NET_INTERNAL_CLOCK_H_

#include <ctime>

namespace Wrenlib {
namespace Net {
namespace detail {

// Seconds since 1970-01-01 00:00 UTC.
std::time_t Now();
// Replaces the clock; null restores the system clock.
void SetClockForTesting(std::time_t (*clock)());

}  // namespace detail
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_CLOCK_H_
