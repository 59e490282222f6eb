// Numbers as text and back, in two families:
// - plain forms: human-readable decimal text read and written through
//   standard string streams in the classic "C" locale (whatever the process's
//   global locale), so stored numbers never depend on the user's settings;
// - accurate forms: a double as the unsigned decimal integer of its 64
//   IEEE-754 bits (1.0 is "4607182418800017408"), so that reading it back
//   restores the value bit for bit, negative zero, infinities and every
//   not-a-number payload included.
//
// Readers take the text and an optional `ok` (null allowed). They never
// throw; when nothing can be read (memory lacking included) they return the
// starting value (0, false) and set ok to false. Writers never throw; a text
// that cannot be had for want of memory is empty (with ok false where the
// writer reports ok). No shared state; any thread.
#ifndef TYPES_BASE_NUMBERTEXT_H_
#define TYPES_BASE_NUMBERTEXT_H_

#include <boost/optional.hpp>
#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {

// Stream readers. Leading white space is skipped and the longest valid number
// is taken; the rest of the text is not looked at. ok is true when a value was
// extracted, so "42" and "42abc" both give 42 with ok true, while "abc", ""
// and " " give 0 with ok false. A number outside the type's range fails
// (0, ok false), except that an unsigned reader takes "-N" as the two's
// complement of N, as stream extraction does.

// Reads the number 0 (false) or 1 (true); any other number or text fails.
TYPES_API bool StringToBool(const std::string& text, bool* ok = nullptr);
TYPES_API int StringToInt(const std::string& text, bool* ok = nullptr);
TYPES_API std::int64_t StringToInt64(const std::string& text, bool* ok = nullptr);
TYPES_API std::uint64_t StringToUInt(const std::string& text, bool* ok = nullptr);
// Another name of StringToUInt.
TYPES_API std::uint64_t StringToUInt64(const std::string& text, bool* ok = nullptr);
// Decimal text with an optional fraction and exponent ("inf" and "nan" are not
// numbers here); a value beyond the double range fails.
TYPES_API double StringToDouble(const std::string& text, bool* ok = nullptr);
// Hexadecimal digits in either case, with or without a leading "0x" or "0X";
// a value beyond the 32-bit int range (such as "FFFFFFFF") fails.
TYPES_API int HexStringToInt(const std::string& text, bool* ok = nullptr);

// Reads the 64 bits of a double from their unsigned decimal text (as "%llu"
// reads it: leading white space and a sign allowed, the rest not looked at).
// ok is true when a number was read; a text without one, or with a number
// beyond 64 bits, gives 0.0 with ok false.
TYPES_API double AccurateStringToDouble(const std::string& text, bool* ok = nullptr);

// Decimal text of `value`; negative values carry a leading "-". `error`, when
// given, receives 0 (the conversion cannot fail).
TYPES_API std::string IntToString(const int& value, int* error = nullptr);
TYPES_API std::wstring IntToStringW(const int& value, int* error = nullptr);

// "0x" and at least six upper-case hexadecimal digits, zero-padded: 255 gives
// "0x0000FF", 2^24 "0x1000000"; negative values appear as their 32-bit two's
// complement (-1 gives "0xFFFFFFFF"). `ok`, when given, receives true.
TYPES_API std::string IntToHexString(const int& value, bool* ok = nullptr);
TYPES_API std::wstring IntToHexStringW(const int& value, bool* ok = nullptr);

// At most six significant digits, fixed or exponent notation as printf "%g"
// chooses, trailing zeros dropped: 3.14159265 gives "3.14159", 1e-7 "1e-07",
// 123456789.0 "1.23457e+08", 2.0 "2". Infinities and not-a-number give "inf",
// "-inf", "nan" and "-nan".
TYPES_API std::string DoubleToString(double value);
TYPES_API std::wstring DoubleToStringW(double value);

// The unsigned decimal integer of the value's 64 bits.
TYPES_API std::string DoubleToAccurateString(double value);

// A not-a-number value gives an empty optional; every other value, the
// infinities included, an optional holding it.
TYPES_API boost::optional<double> DoubleToOptional(const double& value);
// The held value, or the quiet not-a-number with the bits 0x7FF8000000000000.
TYPES_API double OptionalToDouble(const boost::optional<double>& value);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_NUMBERTEXT_H_
