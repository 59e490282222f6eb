// Points as text and back.
// - Plain form: the plain texts of x, y and z (as DoubleToString writes
//   them, six significant digits) joined by ";", e.g. "1.5;2;-3".
// - Accurate form: the unsigned decimal integers of the 64 bits of x, y and z
//   separated by single blanks, restored bit for bit.
//
// Readers take the text and an optional `ok` (null allowed) and never throw;
// memory lacking ends a reading as a malformed text does. Writers never
// throw; a text that cannot be had for want of memory is empty. No shared
// state; any thread.
#ifndef TYPES_BASE_POINTTEXT_H_
#define TYPES_BASE_POINTTEXT_H_

#include <string>

#include "Types/Base/Geometry.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {

// Reads x, one separator, y, one separator, z through a string stream in the
// classic locale. A separator is any one non-blank character (normally ";");
// white space before a number or separator is skipped. The point starts as
// (0, 0, 0) and keeps the coordinates read before a step fails. ok is true
// when x, y, z and the two separators between them were read; what follows z
// is not looked at.
TYPES_API Point_base StringToPoint(const std::string& text, bool* ok = nullptr);

// Reads the accurate form: three 64-bit fields as the scanf format
// "%llu %llu %llu" reads them (white space before each field optional, a sign
// allowed; a field beyond 64 bits does not count). When that does not
// give three fields, reads the same text as the plain form of older texts,
// "%lf;%lf;%lf" (e.g. "1.5;2;3"; each ";" must follow its number directly).
// A text of three integers separated by blanks is always taken as bits. ok is
// true when one of the two forms gave three values; otherwise the result is
// (0, 0, 0). What follows the third value is not looked at.
TYPES_API Point_base AccurateStringToPoint(const std::string& text, bool* ok = nullptr);

TYPES_API std::string PointToString(const Point_base& point);
TYPES_API std::string PointToAccurateString(const Point_base& point);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_POINTTEXT_H_
