#include "Types/Platform/ProcessClock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Boot-time clock in milliseconds: monotonic, and the clock the kernel's
// process start time counts on.
int64_t BootMillis() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The start of this process on the boot-time clock, from field 22 of
// /proc/self/stat (clock ticks since boot); -1 when it cannot be read.
int64_t ReadStartMillis() {
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[1024];
  ssize_t got;
  do {
    got = ::read(fd, text, sizeof text - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  // The command name (field 2) is in parentheses and may hold blanks and
  // parentheses itself; the fields after it start past the last ')'.
  const char* p = std::strrchr(text, ')');
  if (p == nullptr) return -1;
  ++p;
  // Field 3 follows; field 22 is 19 fields further on.
  for (int field = 3; field < 22; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
    if (*p == '\0') return -1;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long ticks = std::strtoull(p, &end, 10);
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (end == p || errno != 0 || per_second <= 0) return -1;
  return static_cast<int64_t>(ticks / static_cast<unsigned long long>(per_second)) * 1000 +
         static_cast<int64_t>(ticks % static_cast<unsigned long long>(per_second)) * 1000 /
             per_second;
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
