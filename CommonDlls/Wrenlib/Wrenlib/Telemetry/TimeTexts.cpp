#include "Wrenlib/Telemetry/internal/TimeTexts.h"

#include <time.h>

#include <cctype>
#include <cstdio>
#include <limits>

namespace Telemetrics {
namespace {

// 3000-12-31 23:59:59 UTC: the last time the run-time library's 64-bit
// local time conversions accept; nothing before 1970 is accepted either.
constexpr int64_t kLastLocalTime = 32535215999;

bool LocalTime(int64_t time, struct tm* local) {
  if (time < 0 || time > kLastLocalTime) return false;
  const time_t seconds = static_cast<time_t>(time);
  return localtime_r(&seconds, local) != nullptr;
}

// Reads a decimal number as a formatted stream read does: leading white
// space skipped, an optional sign, at least one digit. A failed read gives
// 0 and fails every later read; a number beyond the int range fails too,
// so no arithmetic below overflows.
class NumberReader {
 public:
  explicit NumberReader(const std::string& text) : text_(text) {}

  int Number() {
    if (failed_) return 0;
    SkipSpace();
    bool negative = false;
    if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-')) {
      negative = text_[position_] == '-';
      ++position_;
    }
    if (position_ >= text_.size() || !IsDigit(text_[position_])) return Fail();
    int64_t value = 0;
    for (; position_ < text_.size() && IsDigit(text_[position_]); ++position_) {
      value = value * 10 + (text_[position_] - '0');
      if (value > std::numeric_limits<int>::max()) return Fail();
    }
    return static_cast<int>(negative ? -value : value);
  }

  // Skips white space and then one character.
  void SkipCharacter() {
    if (failed_) return;
    SkipSpace();
    if (position_ >= text_.size()) {
      Fail();
      return;
    }
    ++position_;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void SkipSpace() {
    while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) {
      ++position_;
    }
  }
  int Fail() {
    failed_ = true;
    return 0;
  }

  const std::string& text_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string format_date(int64_t time) {
  struct tm local {};
  if (!LocalTime(time, &local)) return kNoDay;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string format_date_time(int64_t time) {
  struct tm local {};
  if (!LocalTime(time, &local)) return "?.?.? ?";
  char text[48];
  const int length =
      std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(text, static_cast<std::size_t>(length));
}

int64_t parse_date(const std::string& day) {
  NumberReader reader(day);
  const int year = reader.Number();
  reader.SkipCharacter();
  const int month = reader.Number();
  reader.SkipCharacter();
  const int dayOfMonth = reader.Number();

  // Years far outside the range cannot come back into it by normalising
  // months (a month count fits int, so at most 179 million years move).
  if (year < -200000000 || year > 200000000) return -1;
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = dayOfMonth;
  local.tm_isdst = -1;
  const time_t result = mktime(&local);
  if (result == static_cast<time_t>(-1)) return -1;
  const int64_t time = static_cast<int64_t>(result);
  if (time < 0 || time > kLastLocalTime) return -1;
  return time;
}

}  // namespace Telemetrics
