// Wrappers of a double whose comparisons treat values closer than 5e-6 (the
// value of TRSm6) as equal, so that sorted containers of measurements do not
// split nearly equal values. Double sorts ascending under std::less, rDouble
// descending.
//
// With d = a - b for a left operand a and a right operand b:
//   Double:  a < b   |d| >= 5e-6 and d < 0      a <= b  |d| < 5e-6 or d < 0
//            a > b   |d| >= 5e-6 and d > 0      a >= b  |d| < 5e-6 or d > 0
//   rDouble: a < b   |d| >= 5e-6 and d > 0      a <= b  |d| < 5e-6 or d > 0
//            a > b   is b < a                   a >= b  is b <= a
//   both:    a == b  |d| < 5e-6
// Every comparison with a not-a-number is false, and so is every comparison
// of two infinities of one sign (their difference is not a number). The
// tolerance is not transitive: a set keeps the first of a run of nearly
// equal values.
//
// Plain values: no shared state, any thread.
#ifndef TYPES_BASE_TOLERANTSORT_H_
#define TYPES_BASE_TOLERANTSORT_H_

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Sort {

// Ascending tolerant order.
class TYPES_API Double {
 public:
  Double() = default;
  Double(double v) : value(v) {}  // NOLINT: wraps a double implicitly by design

  bool operator<(const Double& other) const;
  bool operator<=(const Double& other) const;
  bool operator>(const Double& other) const;
  bool operator>=(const Double& other) const;
  bool operator==(const Double& other) const;

  double value = 0.0;
};

// Descending tolerant order: "<" holds when the left value is clearly the
// greater one.
class TYPES_API rDouble {
 public:
  rDouble() = default;
  rDouble(double v) : value(v) {}  // NOLINT: wraps a double implicitly by design

  bool operator<(const rDouble& other) const;
  bool operator<=(const rDouble& other) const;
  bool operator>(const rDouble& other) const;
  bool operator>=(const rDouble& other) const;
  bool operator==(const rDouble& other) const;

  double value = 0.0;
};

}  // namespace Sort
}  // namespace TypesDll

#endif  // TYPES_BASE_TOLERANTSORT_H_
