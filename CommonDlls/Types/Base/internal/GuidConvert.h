// Internal to Types: the test of the compact identifier form.
#ifndef TYPES_BASE_INTERNAL_GUIDCONVERT_H_
#define TYPES_BASE_INTERNAL_GUIDCONVERT_H_

#include <string>

#include "Types/Base/GuidConvert.h"

namespace TypesDll {
namespace Convert {
namespace GUID {

// True when `text` is a well-formed compact form: exactly 22 characters, all
// of the compact alphabet.
bool IsCompactGuidText(const std::wstring& text);

}  // namespace GUID
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_GUIDCONVERT_H_
