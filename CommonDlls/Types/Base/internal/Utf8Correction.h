// The process-wide UTF-8 correction state: characters and samples that, as
// the first multi-byte sequence of a narrow text, mark it as ANSI even though
// its bytes form valid UTF-8 (a risk above all with double-byte code pages).
//
// Built empty and inactive; filled and switched on by the correction-file
// loader. The mutex guards the three sets; `active` is read without it.
#ifndef TYPES_BASE_INTERNAL_UTF8CORRECTION_H_
#define TYPES_BASE_INTERNAL_UTF8CORRECTION_H_

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace TypesDll {
namespace Convert {

struct Utf8CorrectionState {
  std::mutex mutex;
  std::set<wchar_t> excluded_chars;                        // UTF-16 units
  std::set<std::string, std::less<>> excluded_chars_ansi;  // ANSI form of each
  std::set<std::string, std::less<>> excluded_samples;
  std::atomic<bool> active{false};
  const std::string key_exclude_chars = "exclude_chars:";
  const std::string key_exclude_sample = "exclude_sample:";
};

// The one state of the process. Internal to Types: the conversions and the
// correction-file loader reach it, nothing outside the library does.
Utf8CorrectionState& Utf8Correction();

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_UTF8CORRECTION_H_
