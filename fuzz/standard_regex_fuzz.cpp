// Feeds any bytes to the matcher that answers as the standard library's
// regular-expression facility: the first byte gives the pattern's length,
// the pattern follows, the rest is the text. Invariants: a pattern compiles
// exactly when std::regex compiles it, or fails with the same error code; a
// short pattern searched in a short text answers as std::regex_search,
// unless the search gave up within a small bound (the standard matcher walks
// the same way without one); and any search ends within its bounds.
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>

#include "FuzzCheck.h"
#include "Types/Base/internal/StandardRegex.h"

namespace {

using TypesDll::internal::RegexSearchLimits;
using TypesDll::internal::RegexSearchResult;
using TypesDll::internal::RegexStarts;
using TypesDll::internal::StandardRegex;

// The standard compiler recurses per nesting level and per term, and its
// matcher per character: it sees only inputs this short.
constexpr std::size_t kStandardPattern = 48;
constexpr std::size_t kStandardText = 24;

// The standard matcher recurses once per state on its path, and even a short
// text can lead it through tens of thousands (a bounded repeat of many
// copies of a repeat). Its path is no longer than the steps our matcher
// took on the same walk, which the comparison bounds: the standard search
// runs on a thread whose stack holds such a path, instrumented frames
// included.
constexpr std::uint64_t kCompareSteps = 200000;
constexpr std::size_t kStandardStack = std::size_t{1} << 30;

struct StandardCall {
  const std::string* text;
  const std::regex* expression;
  bool found;
};

void* RunStandardSearch(void* data) {
  auto* call = static_cast<StandardCall*>(data);
  call->found = std::regex_search(*call->text, *call->expression);
  return nullptr;
}

// std::regex_search on a thread with a large stack; -1 when no such thread
// can be started.
int StandardSearch(const std::string& text, const std::regex& expression) {
  StandardCall call{&text, &expression, false};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return -1;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, kStandardStack) == 0 &&
                       pthread_create(&thread, &attributes, RunStandardSearch, &call) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return -1;
  pthread_join(thread, nullptr);
  return call.found ? 1 : 0;
}

// Whether the standard compiler can read every number in `pattern`: it
// reads decimal digits into a signed 64-bit value, which 19 digits may
// overflow (undefined behaviour, which the sanitizers stop at).
bool NumbersFit(const std::string& pattern) {
  std::size_t run = 0;
  for (char c : pattern) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    if (run >= 19) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::size_t pattern_size = std::min<std::size_t>(data[0], size - 1);
  const std::string pattern(reinterpret_cast<const char*>(data) + 1, pattern_size);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + pattern_size,
                         size - 1 - pattern_size);

  std::unique_ptr<StandardRegex> regex;
  int code = -1;
  try {
    regex = std::make_unique<StandardRegex>(pattern);
  } catch (const std::regex_error& error) {
    code = error.code();
  }
  const bool compare = pattern.size() <= kStandardPattern && NumbersFit(pattern);
  std::regex standard;
  if (compare) {
    int standard_code = -1;
    try {
      standard.assign(pattern);
    } catch (const std::regex_error& error) {
      standard_code = error.code();
    }
    Check(code == standard_code, "same error as std::regex");
  }
  if (!regex) return 0;

  RegexSearchLimits limits;
  limits.max_steps = kCompareSteps;
  limits.max_memory = std::size_t{16} << 20;
  const RegexSearchResult skipping = regex->Search(text.data(), text.data() + text.size(), limits);
  const RegexSearchResult result =
      regex->Search(text.data(), text.data() + text.size(), limits, RegexStarts::kEvery);
  if (result == RegexSearchResult::kGaveUp) return 0;
  Check(skipping == result, "passing over impossible starts changes nothing");
  if (compare && text.size() <= kStandardText) {
    const int standard_found = StandardSearch(text, standard);
    if (standard_found >= 0) {
      Check((result == RegexSearchResult::kFound) == (standard_found == 1),
            "same answer as std::regex_search");
    }
  }
  return 0;
}
