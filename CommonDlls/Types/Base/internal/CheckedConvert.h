// Internal to Types: the ANSI round trip that the checked conversions and
// the national character checks share.
#ifndef TYPES_BASE_INTERNAL_CHECKEDCONVERT_H_
#define TYPES_BASE_INTERNAL_CHECKEDCONVERT_H_

#include <string>

#include "Types/Base/CheckedConvert.h"

namespace TypesDll {
namespace Convert {

// True when `text` survives the ANSI round trip; its ANSI form is
// stored in *ansi when ansi is not null.
bool SurvivesAnsiRoundTrip(const std::wstring& text, std::string* ansi);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CHECKEDCONVERT_H_
