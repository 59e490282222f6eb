// Narrow and wide text helpers used across the system: C-text copies and
// trimming, decoration of user-interface texts, trailing-zero removal,
// search-and-replace, removal, lower-casing, random texts, comparison and
// search without case, counting.
//
// Narrow text is bytes (UTF-8 or the ANSI code page); wide text holds UTF-16
// units, one per wchar_t. A null C text counts as empty. None of these
// functions reports errors, except where a contract below names an exception.
// They keep no shared state apart from the seeding flag of generate_random;
// any thread may call them on texts it owns.
#ifndef TYPES_BASE_STRINGHELPERS_H_
#define TYPES_BASE_STRINGHELPERS_H_

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

// Empty C texts (just the terminator), used in place of a null source.
TYPES_API extern const char Empty[1];
TYPES_API extern const wchar_t EmptyW[1];

// Flags of Manipulate (also the decoration flags of the host's dialog texts).
// Bit 0x01 and the bits above 0x80 have no effect.
enum ManipulateFlags : uint64_t {
  kCapitalize = 0x02,     // upper-case a lower-case first character
  kRemoveEndMark = 0x04,  // drop one trailing '.', ',', '?' or '!'
  kColon = 0x08,          // drop one trailing mark, then end with ':'
  kLeadingBlank = 0x10,   // begin with a blank
  kParentheses = 0x20,    // enclose in '(' and ')'
  kTrailingBlank = 0x40,  // end with a blank
  kExclamation = 0x80,    // end with '!'
};

// A new array copy of `text` including its terminator, allocated with new[];
// the caller releases it with delete[]. Null gives null. Throws
// std::bad_alloc when memory runs out.
TYPES_API char* strsaveStrNew(const char* text);
TYPES_API wchar_t* strsaveStrNew(const wchar_t* text);

// Copies `source` without its leading and trailing blanks and tabs into
// `destination`, which must hold the whole source and may be the same buffer.
// A null source counts as empty.
TYPES_API void strtrim(char* destination, const char* source);
TYPES_API void wstrtrim(wchar_t* destination, const wchar_t* source);

// A copy without leading and trailing blanks (tabs stay).
TYPES_API std::string trim(const std::string& text);
TYPES_API std::wstring trim(const std::wstring& text);

// Applies the ManipulateFlags to `text` in place. A narrow text that is UTF-8
// is decorated as UTF-16 and stored back as UTF-8; any other narrow text is
// decorated byte by byte.
TYPES_API void Manipulate(std::string& text, uint64_t flags);
TYPES_API void Manipulate(std::wstring& text, uint64_t flags);

// Removes the trailing zeros of a printed decimal number in place ("1.500000"
// becomes "1.5", "2.000000" becomes "2"). Only a text that ends with '0',
// contains '.' and has no exponent after its last '.' is changed. A null
// pointer is ignored.
TYPES_API void RemoveZerosFromFloatString(char* text);
TYPES_API void RemoveZerosFromFloatString(wchar_t* text);
TYPES_API void RemoveZerosFromFloatString(std::string& text);
TYPES_API void RemoveZerosFromFloatString(std::wstring& text);

// Replaces every occurrence of `find` by `replacement`, left to right; the
// search continues after each inserted replacement, so a replacement holding
// `find` is not replaced again. An empty `find` changes nothing.
TYPES_API void Replace(std::string& text, const std::string& find, const std::string& replacement);
TYPES_API void Replace(std::wstring& text, const std::wstring& find,
                       const std::wstring& replacement);

// A copy of `text` in which each piece between `open` and the next `close`
// (markers included) is replaced by `function` of the text between them. An
// open marker without a close marker leaves the rest unchanged. With both
// markers empty the text is returned unchanged. An empty `function` throws
// std::bad_function_call when the first pair is found.
TYPES_API std::string Replace(const std::string& text, const std::string& open,
                              const std::string& close,
                              std::function<std::string(const std::string&)> function);

// Replaces every "$(PROGRAM_VERSION)" by the product year "2026".
TYPES_API void ReplaceYear(std::string& text);
TYPES_API void ReplaceYear(std::wstring& text);

// Removes every occurrence of each member of `characters`. Narrow members
// from 0x80 to 0xFF remove nothing, so multi-byte sequences stay whole.
TYPES_API void Remove(std::string& text, const std::set<char>& characters);
TYPES_API void Remove(std::wstring& text, const std::set<wchar_t>& characters);

// A lower-cased copy: narrow bytes through tolower, wide units through
// towlower (the C library's current locale).
TYPES_API std::string to_lower(const std::string& text);
TYPES_API std::wstring to_lower(const std::wstring& text);

// `count` characters drawn with the C library's rand() from the 62 ASCII
// digits and letters, or, when `lettersAndDigitsOnly` is false, from those
// followed by 31 punctuation marks and the blank. The generator is seeded
// once per process from the process id and the time.
//
// NOT A SOURCE OF SECRETS: the output is predictable. Never use it for
// passwords, keys, tokens, session ids or anything else that must not be
// guessed; use platform::FillRandom for those.
//
// Throws std::length_error when `count` is negative.
TYPES_API std::string generate_random(int count, bool lettersAndDigitsOnly);

// Turns each no-break space (0xA0, the byte or the unit) into a blank; the
// narrow twin works on bytes whatever the encoding.
TYPES_API void replace_html_spaces(std::string& text);
TYPES_API void replace_html_spaces(std::wstring& text);

// Equality without case, each character lower-cased through the global
// locale's classification.
TYPES_API bool isEqualNoCase(const std::string& a, const std::string& b);
TYPES_API bool isEqualNoCase(const std::wstring& a, const std::wstring& b);

// True when the narrow text decodes (UTF-8 detected, else the ANSI code page)
// to `wide`; a narrow text that is not UTF-8 must also be exactly the ANSI
// form of `wide`.
TYPES_API bool isEqual(const std::string& narrow, const std::wstring& wide);

// Position of the first occurrence of `find` in `text` without case, or the
// largest 64-bit value when there is none. An empty `find` gives 0.
TYPES_API uint64_t findNoCase(const std::string& text, const std::string& find);
TYPES_API uint64_t findNoCase(const std::wstring& text, const std::wstring& find);

// True when `text` is not empty and ends with `c`.
TYPES_API bool isLastChar(const std::string& text, char c);
TYPES_API bool isLastChar(const std::wstring& text, wchar_t c);

// Number of positions holding `c`.
TYPES_API uint64_t count(const std::string& text, char c);
TYPES_API uint64_t count(const std::wstring& text, wchar_t c);

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_STRINGHELPERS_H_
