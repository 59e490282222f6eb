/*
 * Gives telemetry times as seconds since 1970, from the system clock or from a function installed
 * with set_telemetry_clock, and turns a time into its local "%Y.%m.%d" date text.
 */
#include "Wrenlib/Telemetry/internal/Clock.h"

#include <time.h>

#include <atomic>
#include <chrono>

namespace Telemetrics {
namespace {

std::atomic<int64_t (*)()> g_clock{nullptr};

}  // namespace

int64_t telemetry_now() {
  // A null clock, the initial one or one stored later, falls back to the system clock.
  if (int64_t(*clock)() = g_clock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void set_telemetry_clock(int64_t (*clock)()) { g_clock.store(clock); }

std::string local_date_text(int64_t time) {
  const time_t seconds = static_cast<time_t>(time);
  struct tm local {};
  // A time that localtime_r cannot convert gives an empty text.
  if (localtime_r(&seconds, &local) == nullptr) return std::string();
  char text[64];
  const size_t length = strftime(text, sizeof text, "%Y.%m.%d", &local);
  return std::string(text, length);
}

}  // namespace Telemetrics
