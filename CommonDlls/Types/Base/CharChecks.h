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

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_CHARCHECKS_H_
