// The text conversions of Convert.h for code of the library that builds on
// them and gives its own failure result: the same texts, but memory running
// out throws std::bad_alloc, where the exported conversions give an empty
// text. So a caller that must fail as a whole (format, the correction-file
// rebuild) never goes on with an empty piece.
#ifndef TYPES_BASE_INTERNAL_CONVERSIONS_H_
#define TYPES_BASE_INTERNAL_CONVERSIONS_H_

#include <string>

namespace TypesDll {
namespace Convert {
namespace internal {

// UTF8ToUTF16 of a non-null text.
std::wstring DecodeNarrow(const char* text);
// UTF16ToUTF8 of a non-null text.
std::string EncodeUtf8(const wchar_t* text);

}  // namespace internal
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CONVERSIONS_H_
