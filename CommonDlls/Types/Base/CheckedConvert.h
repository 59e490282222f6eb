// Conversions that refuse text they would change.
//
// Both functions set *ok (when ok is not null) to whether the text was
// accepted and return an empty text when it was refused. Any thread may
// call; TryToUTF16 shares the lock and cache of the narrow national
// character check.
#ifndef TYPES_BASE_CHECKEDCONVERT_H_
#define TYPES_BASE_CHECKEDCONVERT_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {

// Decodes `text` (as UTF8ToUTF16 does) when it is UTF-8 or consists only of
// regular characters and the host's national letters. A text holding a zero
// byte is refused, since nothing after the zero would be converted.
TYPES_API std::wstring TryToUTF16(const std::string& text, bool* ok);

// The ANSI code-page form of `text` when decoding that form again (UTF-8
// detected, else ANSI) gives back `text` unit for unit; refused otherwise,
// for example when the code page lacks a character or the ANSI bytes happen
// to read as UTF-8.
TYPES_API std::string TryToASCII(const std::wstring& text, bool* ok);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_CHECKEDCONVERT_H_
