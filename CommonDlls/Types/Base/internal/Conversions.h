// The text conversions of Convert.h for code that builds on them and must
// not take a conversion's failure for an empty text: the same texts, but
// memory running out throws std::bad_alloc, where the exported conversions
// give an empty text. The library's own code converts through these (a
// text written to a file, a key or a log line is then the whole text or
// nothing); the exported conversions are these under the one guard.
// Exported for the tools library, which builds on them in the same way.
//
// Every text must be non-null. Thread safety: as Convert.h.
#ifndef TYPES_BASE_INTERNAL_CONVERSIONS_H_
#define TYPES_BASE_INTERNAL_CONVERSIONS_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {
namespace internal {

// UTF8ToUTF16 and ASCIIToUTF16.
TYPES_API std::wstring DecodeNarrow(const char* text);
// MultiByteToUTF16.
TYPES_API std::wstring DecodeAnsi(const char* text);
// UTF16ToUTF8.
TYPES_API std::string EncodeUtf8(const wchar_t* text);
// UTF16ToASCII and UTF16ToMultiByte.
TYPES_API std::string EncodeAnsi(const wchar_t* text);
// ASCIIToUTF8.
TYPES_API std::string NarrowToUtf8(const char* text);

}  // namespace internal
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CONVERSIONS_H_
