// Text conversion between narrow text (UTF-8 or the ANSI code page, nothing
// marks which) and wide UTF-16 text.
//
// Every function returns a new value and never throws; a null pointer counts
// as an empty text, and a conversion that cannot be made (memory lacking
// included) gives an empty result. The std::string overloads forward the
// string's zero-terminated contents to the C-text forms, so an embedded zero
// ends the text there. Wide text holds one UTF-16 unit per wchar_t.
//
// Any thread may convert. IsUTF8 takes the UTF-8 correction lock only to look
// up the first multi-byte sequence of a text while the correction is active.
#ifndef TYPES_BASE_CONVERT_H_
#define TYPES_BASE_CONVERT_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace std {

// A wide string with the same UTF-16 contents as std::wstring, convertible
// from and to it. Result type of UTF8ToaUTF16 and GUIDToaWString.
class awstring : public wstring {
 public:
  using wstring::wstring;
  awstring() = default;
  awstring(const wstring& text) : wstring(text) {}        // NOLINT: implicit by design
  awstring(wstring&& text) : wstring(std::move(text)) {}  // NOLINT: implicit by design
  const wstring& str() const { return *this; }
};

}  // namespace std

namespace TypesDll {
namespace Convert {

namespace TSUTF8 {
// Length of the UTF-8 sequence that `lead` starts: 1 below 0x80, then 2 to 6
// by the lead-byte pattern, 0 for continuation bytes and FE/FF. Structural
// only: overlong, five- and six-byte forms and surrogates count as well formed.
TYPES_API int GetCharLength(char lead);
}  // namespace TSUTF8

// True when `text` holds at least one structurally well-formed multi-byte
// sequence and no malformed one, and (while the UTF-8 correction is active)
// its first multi-byte sequence is not an excluded character or sample.
TYPES_API bool IsUTF8(const char* text);

// The first byte from 0x80 up decides: a lead byte of length 2 to 6 gives a
// pointer to it and `length` its sequence length (the following bytes are
// not checked); anything else gives null and `length` 0.
TYPES_API const char* GetNextUTF8Char(const char* text, uint64_t& length);

// Cuts `text` in place at a lead byte whose sequence is cut short (the lead
// byte is overwritten by a zero). Stops, leaving the text, at a byte that is
// neither 7-bit nor a lead byte.
TYPES_API void CutInvalidUTF8Chars(char* text);

// Narrow to UTF-16: as UTF-8 when IsUTF8 says so, else with the ANSI code page.
TYPES_API std::wstring UTF8ToUTF16(const char* text);
TYPES_API std::wstring UTF8ToUTF16(const std::string& text);
TYPES_API std::wstring ASCIIToUTF16(const char* text);
TYPES_API std::wstring ASCIIToUTF16(const std::string& text);
TYPES_API std::awstring UTF8ToaUTF16(const std::string& text);
TYPES_API std::awstring ASCIIToaUTF16(const std::string& text);

// Narrow to UTF-16 with the ANSI code page only.
TYPES_API std::wstring MultiByteToUTF16(const char* text);

// UTF-16 to UTF-8; lone surrogates, and values beyond 0xFFFF that are no
// UTF-16 unit, become U+FFFD.
TYPES_API std::string UTF16ToUTF8(const wchar_t* text);
TYPES_API std::string UTF16ToUTF8(const std::wstring& text);

// UTF-16 to the ANSI code page; characters it lacks, lone surrogates and
// values that are no UTF-16 unit become its default character.
TYPES_API std::string UTF16ToASCII(const wchar_t* text);
TYPES_API std::string UTF16ToASCII(const std::wstring& text);
TYPES_API std::string UTF16ToMultiByte(const wchar_t* text);

// Narrow to UTF-8: unchanged when IsUTF8, else decoded with the ANSI code
// page and encoded as UTF-8.
TYPES_API std::string ASCIIToUTF8(const char* text);
TYPES_API std::string ASCIIToUTF8(const std::string& text);

// Rebuilds the UTF-8 correction from the file "utf8." + `language` in the
// common support folder (File::folderW(COMMONSUPPORTDIR)). Lines holding
// "#" are comments; a line with "exclude_chars:" lists excluded characters
// between its first and last double quote (UTF-8 or ANSI); a line with
// "exclude_sample:" lists one sample's bytes there as hexadecimal values
// separated by commas. The correction is active when at least one character
// is listed and no two listed characters share their ANSI form. A language
// that is not a plain token (ASCII letters, digits, "-", "_"), a missing
// folder or an unreadable file (one too large for the memory left among
// them) leave it off with nothing listed. Each call
// replaces the whole state; conversions on other threads wait while it is
// rebuilt. Never throws.
TYPES_API void InitializeUtf8Correction(const std::string& language);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_CONVERT_H_
