#include "Types/Base/internal/NumberScan.h"

#include <locale.h>
#include <stdlib.h>

namespace TypesDll {
namespace Convert {
namespace internal {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The "C" locale for strtod_l, so that a host that changes the process's
// locale cannot turn the decimal point into a comma. Made on first use and
// kept for the life of the process.
locale_t ClassicCLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

void SkipSpace(const char*& cursor) {
  while (IsSpace(*cursor)) ++cursor;
}

bool ScanUInt64(const char*& cursor, std::uint64_t& value) {
  const char* p = cursor;
  SkipSpace(p);
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  std::uint64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? (~magnitude + 1) : magnitude;
  cursor = p;
  return true;
}

bool ScanDouble(const char*& cursor, double& value) {
  const char* p = cursor;
  SkipSpace(p);
  char* end = nullptr;
  const locale_t c_locale = ClassicCLocale();
  // newlocale cannot fail for "C" short of memory exhaustion at start-up;
  // then the process's locale is the best remaining choice.
  const double parsed =
      c_locale != static_cast<locale_t>(nullptr) ? strtod_l(p, &end, c_locale) : strtod(p, &end);
  if (end == p) return false;
  value = parsed;
  cursor = end;
  return true;
}

}  // namespace internal
}  // namespace Convert
}  // namespace TypesDll
