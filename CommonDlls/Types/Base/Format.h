// Message templates with numbered placeholders: format("{1} of {0}", a, b)
// puts the text of each argument in place of the first "{i}" with its index,
// then removes every numbered placeholder that is left over.
//
// Arguments travel as TypesDll::String::any, a small tagged value holding a
// number or a text. format never fails: unknown kinds give empty text,
// missing or superfluous arguments leave no trace, and a text that cannot be
// had for want of memory is empty. No shared state; any thread may format.
#ifndef TYPES_BASE_FORMAT_H_
#define TYPES_BASE_FORMAT_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

// One argument of format. `kind` tells which member holds the value:
//   0 int, 1 float, 2 wide text, 3 double, 4 narrow text,
//   5 signed 64-bit integer, 6 unsigned 64-bit integer; other kinds hold
//   nothing and print as the empty text.
// Copies carry the kind and the member it names. The caller owns the value;
// format only reads it.
class TYPES_API any {
 public:
  enum Kind : int32_t {
    kInt = 0,
    kFloat = 1,
    kWideText = 2,
    kDouble = 3,
    kText = 4,
    kInt64 = 5,
    kUInt64 = 6,
  };

  any(int v) : kind(kInt) { value.i = v; }                   // NOLINT: implicit by design
  any(float v) : kind(kFloat) { value.f = v; }               // NOLINT
  any(const std::wstring& v) : kind(kWideText), wtext(v) {}  // NOLINT
  any(double v) : kind(kDouble) { value.d = v; }             // NOLINT
  any(const std::string& v) : kind(kText), text(v) {}        // NOLINT
  any(int64_t v) : kind(kInt64) { value.i64 = v; }           // NOLINT
  any(uint64_t v) : kind(kUInt64) { value.u64 = v; }         // NOLINT

  any(const any& other);
  // Assigning an argument to itself does nothing.
  any& operator=(const any& other);
  ~any() = default;
  // Exchanges kind and every member with `other`.
  void swap(any& other) noexcept;

  // The value as narrow text: numbers in decimal ("%f" without trailing
  // zeros for the floating kinds), wide text as UTF-8, narrow text as is.
  std::string toString() const;
  // The value as wide text: narrow text decoded (UTF-8 detected, else the
  // ANSI code page), wide text as is, numbers as in toString.
  std::wstring toWString() const;

  int32_t kind;
  union Value {
    int32_t i;
    float f;
    double d;
    int64_t i64;
    uint64_t u64;
  } value{};
  std::string text;
  std::wstring wtext;
};

// Fills `pattern` with 1 to 12 arguments (wide) or 1 to 5 (narrow).
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6, const any& a7);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6, const any& a7, const any& a8);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6, const any& a7, const any& a8, const any& a9);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6, const any& a7, const any& a8, const any& a9,
                              const any& a10);
TYPES_API std::wstring format(const std::wstring& pattern, const any& a0, const any& a1,
                              const any& a2, const any& a3, const any& a4, const any& a5,
                              const any& a6, const any& a7, const any& a8, const any& a9,
                              const any& a10, const any& a11);

TYPES_API std::string format(const std::string& pattern, const any& a0);
TYPES_API std::string format(const std::string& pattern, const any& a0, const any& a1);
TYPES_API std::string format(const std::string& pattern, const any& a0, const any& a1,
                             const any& a2);
TYPES_API std::string format(const std::string& pattern, const any& a0, const any& a1,
                             const any& a2, const any& a3);
TYPES_API std::string format(const std::string& pattern, const any& a0, const any& a1,
                             const any& a2, const any& a3, const any& a4);

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_FORMAT_H_
