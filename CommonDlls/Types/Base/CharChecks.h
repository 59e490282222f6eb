// Character-class checks for the host: does a text hold only regular
// characters (printable ASCII except '+', '\' and '~'), or only regular
// characters and the national letters of the host's language?
//
// The national letters are the host's dialog text 12324, asked once per
// predicate on its first call; a text that arrives later is not taken up.
// Each predicate remembers its answer per text until Types unloads (the
// caches only grow). Any thread may call; each predicate has its own lock,
// and the host's text hook is called under it while the allowed characters
// are built.
#ifndef TYPES_BASE_CHARCHECKS_H_
#define TYPES_BASE_CHARCHECKS_H_

#include <map>
#include <mutex>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

// A narrow text that is UTF-8 is judged by its UTF-16 form. The empty text
// passes every check.
TYPES_API bool isContainsRegularCharactersOnly(const std::string& text);
TYPES_API bool isContainsRegularCharactersOnly(const std::wstring& text);
TYPES_API bool isContainsNationalAndRegularCharactersOnly(const std::string& text);
TYPES_API bool isContainsNationalAndRegularCharactersOnly(const std::wstring& text);

// The 93 regular characters, in their fixed order (the double quote twice).
extern const char kRegularCharacters[];

// The state behind the four predicates (internal). The exported predicates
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

#endif  // TYPES_BASE_CHARCHECKS_H_
