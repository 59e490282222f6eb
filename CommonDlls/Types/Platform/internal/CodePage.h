// Internal to Types: the conversions of pages other than 1252 through iconv
// itself, a converter opened per call, as the conversions of such pages must
// give; tests hold the cached conversions to them.
#ifndef TYPES_PLATFORM_INTERNAL_CODEPAGE_H_
#define TYPES_PLATFORM_INTERNAL_CODEPAGE_H_

#include <cstddef>
#include <string>

#include "Types/Platform/CodePage.h"

namespace platform {

// AnsiToUtf16 and Utf16ToAnsi for `code_page` through iconv; empty when
// iconv does not know the page.
std::wstring AnsiToUtf16ThroughIconv(int code_page, const char* text, std::size_t size);
std::string Utf16ToAnsiThroughIconv(int code_page, const wchar_t* text, std::size_t size);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_CODEPAGE_H_
