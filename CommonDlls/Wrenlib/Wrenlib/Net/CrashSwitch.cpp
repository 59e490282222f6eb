#include "Wrenlib/Net/CrashSwitch.h"

#include <cstdint>
#include <ctime>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Wrenlib/Net/internal/Clock.h"

namespace Wrenlib {
namespace CRM {

namespace {

constexpr char kKey[] = "Interface";
constexpr char kForceCrashEnabled[] = "ForceCrashEnabled";
constexpr char kCrashPeriod[] = "CrashPeriod";
constexpr std::int64_t kDefaultPeriod = 2;
// The year of the registry root.
constexpr std::int64_t kProductYear = 2026;
// The years whose dates the run-time library of the original platform
// turns into times; outside them its mktime fails.
constexpr std::int64_t kFirstYear = 1970;
constexpr std::int64_t kLastYear = 3000;

// Value `name` as the store answers it, else `fallback`; raises NoAnswer
// when the store gives none (NoAnswer.h).
std::int64_t ReadNumber(const char* name, std::int64_t fallback) {
  using namespace TypesDll::Registry;
  return internal::ReadValueAnswered<std::int64_t>(platform::HKEY_CURRENT_USER,
                                                   makeSubKeyVersionSpecific(kKey), name,
                                                   getRegSamModifier())
      .value_or(fallback);
}

// Whether the crash functions are still enabled `period` years after the
// product year.
bool WithinPeriod(std::int64_t period) {
  // Compared before adding, so no period overflows the year.
  if (period < kFirstYear - kProductYear || period > kLastYear - kProductYear) return false;
  std::tm midnight{};
  midnight.tm_year = static_cast<int>(kProductYear + period - 1900);
  midnight.tm_mon = 0;
  midnight.tm_mday = 1;
  midnight.tm_isdst = 0;  // standard time, as the original computes it
  const std::time_t limit = std::mktime(&midnight);
  if (limit == static_cast<std::time_t>(-1)) return false;
  return Wrenlib::Net::detail::Now() < limit;
}

}  // namespace

// The crash functions are enabled only where the store answered so: a
// forcing value without an answer forces nothing, and a period without an
// answer is over, rather than the default's two years.
bool isCrashEnabled() {
  using TypesDll::internal::OrWithoutAnswer;
  if (OrWithoutAnswer(std::int64_t{0}, [] { return ReadNumber(kForceCrashEnabled, 0); }) != 0) {
    return true;
  }
  return OrWithoutAnswer(false,
                         [] { return WithinPeriod(ReadNumber(kCrashPeriod, kDefaultPeriod)); });
}

void setForceCrashEnabled(bool enabled) {
  using namespace TypesDll::Registry;
  WriteValue<std::int64_t>(platform::HKEY_CURRENT_USER, makeSubKeyVersionSpecific(kKey),
                           kForceCrashEnabled, enabled ? 1 : 0, getRegSamModifier());
}

}  // namespace CRM
}  // namespace Wrenlib
