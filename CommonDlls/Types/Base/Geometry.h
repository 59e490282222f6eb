// The smallest geometric vocabulary shared by the libraries and the host: the
// floating-point tolerances and a point and a vector of three doubles. Neither
// carries a unit; the element types store positions and axes in them.
//
// Plain values: no shared state, any thread.
#ifndef TYPES_BASE_GEOMETRY_H_
#define TYPES_BASE_GEOMETRY_H_

#include <vector>

#include "Types/TypesExport.h"

namespace TypesDll {

// Equality tolerance of coordinates and comparisons: 5e-6.
TYPES_API extern const double TRSm6;
// Coarser tolerance for the host: 5e-4.
TYPES_API extern const double TRSm4;
// TRSm6 cubed as the double product gives it (1.2500000000000003e-16): the
// smallest divisor and length that division and normalisation accept.
TYPES_API extern const double TRSm6_p3;

struct TYPES_API Point_base {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  // Takes values[0..2] as x, y, z. A vector of fewer than three values leaves
  // the point unchanged.
  void init(const std::vector<double>& values);
};

struct TYPES_API Vector_base {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  Vector_base() = default;
  Vector_base(const Vector_base& other) = default;
  Vector_base(const Point_base& point);  // NOLINT: a point converts to its vector
  Vector_base& operator=(const Vector_base& other) = default;
  Vector_base& operator=(const Point_base& point);

  // Takes values[0..2] as x, y, z. A vector of fewer than three values leaves
  // this vector unchanged.
  void init(const std::vector<double>& values);

  // Divides x, y and z by `d` when |d| > TRSm6_p3; otherwise (a zero or
  // near-zero divisor, or not-a-number) leaves the vector unchanged.
  Vector_base& operator/=(double d);

  // sqrt(x*x + y*y + z*z), the sum taken in that order.
  double length() const;

  // Divides by the length when it is greater than TRSm6_p3; a zero or
  // near-zero vector stays as it is.
  void normalize();
};

}  // namespace TypesDll

#endif  // TYPES_BASE_GEOMETRY_H_
