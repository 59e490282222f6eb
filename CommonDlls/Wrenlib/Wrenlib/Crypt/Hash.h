// The ELF string hash, over narrow and wide C texts and strings, as given or
// lower-cased first. Results are stored in files, so the arithmetic is fixed:
// a narrow character enters as a signed byte (0x80 to 0xFF count as -128 to
// -1), a wide character as its unsigned UTF-16 code unit. Every result lies
// below 0x10000000. Strings are hashed up to their first zero character.
//
// The lower-casing forms use the C library's current locale (tolower and
// towlower per unit). Pure functions; any thread may call.
#ifndef WRENLIB_CRYPT_HASH_H_
#define WRENLIB_CRYPT_HASH_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {
namespace Hash {

// Null gives 0.
WRENLIB_API int32_t calc(const char* text);
WRENLIB_API int32_t calc(const std::string& text);
WRENLIB_API int32_t calc(const wchar_t* text);
WRENLIB_API int32_t calc(const std::wstring& text);

// The hash of the lower-cased text; null or empty gives 0.
WRENLIB_API int32_t calc_lower(const char* text);
WRENLIB_API int32_t calc_lower(const std::string& text);
WRENLIB_API int32_t calc_lower(const wchar_t* text);
WRENLIB_API int32_t calc_lower(const std::wstring& text);

}  // namespace Hash
}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_HASH_H_
