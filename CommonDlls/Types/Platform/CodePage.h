// Code-page conversions of the platform layer: the process's ANSI code page
// and UTF-8, each to and from UTF-16.
//
// Wide text is UTF-16 held one code unit per wchar_t (see the project's text
// conventions). These functions behave like the Windows conversions called
// without an error flag: they never fail on bad input, they replace what they
// cannot convert.
//
// Thread safety: every function may be called from any thread. The ANSI code
// page is a process setting; changing it while other threads convert is
// allowed (each call uses the page it read at its start).
#ifndef TYPES_PLATFORM_CODEPAGE_H_
#define TYPES_PLATFORM_CODEPAGE_H_

#include <cstddef>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// Windows-1252, the default ANSI code page, converted through a table of our
// own that maps all 256 bytes (lossless, as Windows does).
constexpr int kDefaultAnsiCodePage = 1252;

// The ANSI code page in Windows numbering (1252, 1250, 932, ...).
TYPES_API int AnsiCodePage();

// Makes `code_page` the process's ANSI code page. Pages other than 1252 go
// through iconv ("CP<n>"); returns false and keeps the current page when iconv
// does not know the page. Setting a page for the first time builds its
// conversion tables (a few milliseconds); they are kept for the process.
TYPES_API bool SetAnsiCodePage(int code_page);

// Bytes in the ANSI code page to UTF-16. Bytes the page cannot decode become
// U+FFFD.
TYPES_API std::wstring AnsiToUtf16(const char* text, std::size_t size);

// UTF-16 to the ANSI code page. Characters the page lacks, lone surrogates
// and values beyond 0xFFFF (no UTF-16 unit) become the page's default
// character "?".
TYPES_API std::string Utf16ToAnsi(const wchar_t* text, std::size_t size);

// UTF-8 to UTF-16. Ill-formed input (overlong forms, five- and six-byte
// forms, encoded surrogates, stray or missing continuation bytes) becomes
// U+FFFD, one per maximal ill-formed piece; characters above U+FFFF become
// surrogate pairs.
TYPES_API std::wstring Utf8ToUtf16(const char* text, std::size_t size);

// UTF-16 to UTF-8. Lone surrogates and values beyond 0xFFFF (no UTF-16
// unit) become U+FFFD.
TYPES_API std::string Utf16ToUtf8(const wchar_t* text, std::size_t size);

}  // namespace platform

#endif  // TYPES_PLATFORM_CODEPAGE_H_
