#include "Types/Platform/internal/ProcessClock.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Platform/Process.h"

namespace platform {
namespace {

// Boot-time clock in milliseconds: monotonic, and the clock the kernel's
// process start time counts on.
int64_t BootMillis() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The start of this process on the boot-time clock; -1 when it cannot be
// read.
int64_t ReadStartMillis() {
  uint64_t ticks = 0;
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (!ProcessStartTicks(static_cast<int32_t>(::getpid()), &ticks) || per_second <= 0) return -1;
  const uint64_t per = static_cast<uint64_t>(per_second);
  return static_cast<int64_t>(ticks / per) * 1000 +
         static_cast<int64_t>(ticks % per) * 1000 / per_second;
}

// The kernel's record of the start, read once and kept. Until it can be
// read (no descriptor free, say), the time of the first call stands in for
// it and each call reads again: the clock then moves on by the difference
// once, never back.
int64_t StartMillis() {
  static const int64_t first_call = BootMillis();
  // No process starts at the boot clock's zero, which stands for "not read".
  static TypesDll::internal::SetUpOnFirstUse<int64_t> recorded;
  const int64_t start = recorded.Get([] { return std::max<int64_t>(ReadStartMillis(), 0); });
  return start > 0 ? start : first_call;
}

}  // namespace

int64_t ProcessClockMillis() {
  const int64_t start = StartMillis();
  const int64_t elapsed = BootMillis() - start;
  return elapsed > 0 ? elapsed : 0;
}

}  // namespace platform
