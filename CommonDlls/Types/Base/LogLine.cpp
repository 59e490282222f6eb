#include "Types/Base/internal/LogLine.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "Types/Platform/internal/System.h"

namespace TypesDll {
namespace Log {
namespace detail {
namespace {

const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool LocalTime(std::int64_t seconds, std::tm* local) {
  const auto value = static_cast<std::time_t>(seconds);
  if (localtime_r(&value, local) == nullptr) return false;
  return local->tm_wday >= 0 && local->tm_wday < 7 && local->tm_mon >= 0 && local->tm_mon < 12;
}

// "Www Mmm dd hh:mm:ss" + `between` + "yyyy" + `tail`.
std::string Format(std::int64_t seconds, const std::string& between, const char* tail) {
  std::tm local{};
  char buffer[96];
  if (!LocalTime(seconds, &local)) {
    std::snprintf(buffer, sizeof buffer, "??? ??? 00 00:00:00%s0000%s", between.c_str(), tail);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d%s%04lld%s",
                  kDays[local.tm_wday], kMonths[local.tm_mon], local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, between.c_str(), 1900LL + local.tm_year, tail);
  }
  return buffer;
}

}  // namespace

const std::string& ProcessIdText() {
  // A function-local static, so a line written while other units are still
  // being initialised at load finds the text built.
  static const std::string text = std::to_string(platform::CurrentProcessId());
  return text;
}

// Built at load, as the log-line prefix is.
[[maybe_unused]] static const std::string& kBuiltAtLoad = ProcessIdText();

std::string AscTimeText(std::int64_t seconds) { return Format(seconds, " ", "\n"); }

std::string MillisecondTimeText(std::int64_t seconds, int milliseconds) {
  return Format(seconds, "." + std::to_string(milliseconds) + " ", " ");
}

std::string MillisecondTimeText() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // Floor division, so a time before 1970 still has milliseconds 0 to 999.
  std::int64_t seconds = ms / 1000;
  std::int64_t rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  return MillisecondTimeText(seconds, static_cast<int>(rest));
}

std::string ProcessAndThreadText() {
  return ProcessIdText() + " : " + std::to_string(platform::CurrentThreadId()) + " \t";
}

}  // namespace detail
}  // namespace Log
}  // namespace TypesDll
