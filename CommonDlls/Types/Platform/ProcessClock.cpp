#include "Types/Platform/internal/ProcessClock.h"

#include <time.h>
#include <unistd.h>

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

int64_t StartMillis() {
  static const int64_t start = [] {
    const int64_t read = ReadStartMillis();
    return read >= 0 ? read : BootMillis();
  }();
  return start;
}

}  // namespace

int64_t ProcessClockMillis() {
  const int64_t start = StartMillis();
  const int64_t elapsed = BootMillis() - start;
  return elapsed > 0 ? elapsed : 0;
}

}  // namespace platform
