#include "Types/Base/TolerantSort.h"

#include <cmath>

namespace TypesDll {
namespace Sort {
namespace {

// The tolerance is part of the ordering's contract, so it is written here as
// a constant rather than read from TRSm6.
constexpr double kTolerance = 5e-6;

bool Apart(double d) { return std::fabs(d) >= kTolerance; }
bool Close(double d) { return std::fabs(d) < kTolerance; }

}  // namespace

bool Double::operator<(const Double& other) const {
  const double d = value - other.value;
  return Apart(d) && d < 0;
}
bool Double::operator<=(const Double& other) const {
  const double d = value - other.value;
  return Close(d) || d < 0;
}
bool Double::operator>(const Double& other) const {
  const double d = value - other.value;
  return Apart(d) && d > 0;
}
bool Double::operator>=(const Double& other) const {
  const double d = value - other.value;
  return Close(d) || d > 0;
}
bool Double::operator==(const Double& other) const { return Close(value - other.value); }

bool rDouble::operator<(const rDouble& other) const {
  const double d = value - other.value;
  return Apart(d) && d > 0;
}
bool rDouble::operator<=(const rDouble& other) const {
  const double d = value - other.value;
  return Close(d) || d > 0;
}
// ">" and ">=" are the converses of "<" and "<=", so that for values that are
// clearly apart exactly one of a < b and a > b holds.
bool rDouble::operator>(const rDouble& other) const { return other < *this; }
bool rDouble::operator>=(const rDouble& other) const { return other <= *this; }
bool rDouble::operator==(const rDouble& other) const { return Close(value - other.value); }

}  // namespace Sort
}  // namespace TypesDll
