// The process clock of the platform layer: elapsed time since the calling
// process started, as Windows' C run-time clock() measures it (wall time on
// a monotonic clock, not the CPU time that clock() gives on Linux).
//
// Thread safety: may be called from any thread.
#ifndef TYPES_PLATFORM_INTERNAL_PROCESSCLOCK_H_
#define TYPES_PLATFORM_INTERNAL_PROCESSCLOCK_H_

#include <cstdint>

#include "Types/TypesExport.h"

namespace platform {

// Milliseconds since the process started, never negative and never
// decreasing. The start is the kernel's record of the process (to its tick,
// usually 10 ms); while that cannot be read, the time of the first call,
// and each call reads the record again.
int64_t ProcessClockMillis();

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_PROCESSCLOCK_H_
