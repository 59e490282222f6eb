// Internal to Types: the regular characters and the state behind the
// character-class predicates of CharChecks.h, so tests can build their own
// checks and start afresh. Locking as described there.
#ifndef TYPES_BASE_INTERNAL_CHARCHECKS_H_
#define TYPES_BASE_INTERNAL_CHARCHECKS_H_

#include <map>
#include <mutex>
#include <string>

#include "Types/Base/CharChecks.h"

namespace TypesDll {
namespace String {

// The 93 regular characters, in their fixed order (the double quote twice).
extern const char kRegularCharacters[];

// The state behind the four predicates. The exported predicates
// use one process-wide instance; tests build their own to start afresh.
class CharacterClassChecks {
 public:
  bool RegularOnly(const std::string& text);
  bool RegularOnly(const std::wstring& text);
  bool NationalAndRegularOnly(const std::string& text);
  bool NationalAndRegularOnly(const std::wstring& text);

  // The process-wide instance, created on first use.
  static CharacterClassChecks& Instance();

 private:
  template <typename S>
  struct Predicate {
    std::mutex mutex;
    std::map<S, bool> results;
    S allowed;  // national predicates only; empty until built
  };

  template <typename S, typename Compute>
  static bool Cached(Predicate<S>& predicate, const S& text, Compute compute);

  Predicate<std::string> regular_narrow_;
  Predicate<std::wstring> regular_wide_;
  Predicate<std::string> national_narrow_;
  Predicate<std::wstring> national_wide_;
};

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CHARCHECKS_H_
