#include "Types/Base/Geometry.h"

#include <cmath>

namespace TypesDll {

const double TRSm6 = 5e-6;
const double TRSm4 = 5e-4;
// Written as the product, not as a literal, so the value is the rounded
// double product the comparisons were tuned with.
const double TRSm6_p3 = 5e-6 * 5e-6 * 5e-6;

namespace {

template <typename T>
void InitFrom(T& target, const std::vector<double>& values) {
  if (values.size() < 3) return;
  target.x = values[0];
  target.y = values[1];
  target.z = values[2];
}

}  // namespace

void Point_base::init(const std::vector<double>& values) { InitFrom(*this, values); }

Vector_base::Vector_base(const Point_base& point) : x(point.x), y(point.y), z(point.z) {}

Vector_base& Vector_base::operator=(const Point_base& point) {
  x = point.x;
  y = point.y;
  z = point.z;
  return *this;
}

void Vector_base::init(const std::vector<double>& values) { InitFrom(*this, values); }

Vector_base& Vector_base::operator/=(double d) {
  if (std::fabs(d) > TRSm6_p3) {
    x /= d;
    y /= d;
    z /= d;
  }
  return *this;
}

double Vector_base::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector_base::normalize() {
  const double len = length();
  if (len > TRSm6_p3) {
    x /= len;
    y /= len;
    z /= len;
  }
}

}  // namespace TypesDll
