/*
 * Turns seconds since 1970 into local "YYYY-MM-DD hh:mm:ss" text; the public narrow and wide
 * functions wrap the internal formatter so that a thrown error yields an empty text.
 */
#include "Types/Base/TimeText.h"

#include <time.h>

#include <cstdio>
#include <ctime>

#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ValueTexts.h"

namespace TypesDll {
namespace Convert {
using ::TypesDll::internal::OrOnException;

namespace internal {

std::string TimeText(std::int64_t time) {
  static_assert(sizeof(std::time_t) == sizeof(std::int64_t), "64-bit time_t expected");
  const auto seconds = static_cast<std::time_t>(time);
  std::tm local{};
  // localtime_r fills the caller's struct rather than shared storage; a time it cannot represent
  // gives an empty text.
  if (localtime_r(&seconds, &local) == nullptr) return std::string();
  const long long year = 1900LL + local.tm_year;
  // snprintf's integer conversions do not depend on the locale.
  char buffer[64];
  // A negative year is written as a minus followed by its absolute value, so year -5 gives
  // "-0005-...".
  const int length = std::snprintf(buffer, sizeof buffer, "%s%04lld-%02d-%02d %02d:%02d:%02d",
                                   year < 0 ? "-" : "", year < 0 ? -year : year, local.tm_mon + 1,
                                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // A failed or truncated write gives an empty text.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace internal

std::string TimeToString(const std::int64_t& time) {
  return OrOnException(std::string(), [time] { return internal::TimeText(time); });
}

std::wstring TimeToWString(const std::int64_t& time) {
  return OrOnException(std::wstring(),
                       [time] { return internal::DecodeNarrow(internal::TimeText(time).c_str()); });
}

}  // namespace Convert
}  // namespace TypesDll
