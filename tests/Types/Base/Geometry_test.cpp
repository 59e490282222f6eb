/*
 * Checks Point_base and Vector_base: init from a list of doubles, building and assigning a vector
 * from a point, length and normalize, and the guarded division. It also checks the exported
 * tolerances TRSm6, TRSm4 and TRSm6_p3. The helpers build every vector through a point and compare
 * coordinates exactly, so each expected value is the exact double the code must produce.
 */
#include "Types/Base/Geometry.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/DoubleBits.h"

namespace {

using TypesDll::Point_base;
using TypesDll::Vector_base;

using tessaron_test::Bits;

Vector_base MakeVector(double x, double y, double z) {
  Point_base p;
  p.x = x;
  p.y = y;
  p.z = z;
  return Vector_base(p);
}

void CheckVector(const Vector_base& v, double x, double y, double z) {
  BOOST_TEST(v.x == x);
  BOOST_TEST(v.y == y);
  BOOST_TEST(v.z == z);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Geometry)

BOOST_AUTO_TEST_CASE(ExportedTolerances) {
  BOOST_TEST(TypesDll::TRSm6 == 5e-6);
  BOOST_TEST(TypesDll::TRSm4 == 5e-4);
  // The cube as the double product rounds it, one unit above the literal
  // 1.25e-16.
  BOOST_TEST(TypesDll::TRSm6_p3 == 1.2500000000000003e-16);
  BOOST_TEST(Bits(TypesDll::TRSm6_p3) != Bits(1.25e-16));
  // volatile stops the compiler from folding the product at build time, so the constant is
  // compared bit for bit with a cube computed at run time.
  volatile double tolerance = 5e-6;
  BOOST_TEST(Bits(TypesDll::TRSm6_p3) == Bits(tolerance * tolerance * tolerance));
}

BOOST_AUTO_TEST_CASE(InitTakesTheFirstThreeValues) {
  Point_base p;
  p.init({1.0, 2.0, 3.0, 4.0});
  BOOST_TEST((p.x == 1.0 && p.y == 2.0 && p.z == 3.0));

  Vector_base v;
  v.init({-1.0, -2.0, -3.0});
  CheckVector(v, -1.0, -2.0, -3.0);
}

// init needs at least three values. With zero, one or two it returns without touching the
// coordinates set before.
BOOST_AUTO_TEST_CASE(InitWithTooFewValuesChangesNothing) {
  for (const std::vector<double>& values :
       {std::vector<double>{}, std::vector<double>{9.0}, std::vector<double>{9.0, 9.0}}) {
    BOOST_TEST_CONTEXT("values: " << values.size()) {
      Point_base p;
      p.init({1.0, 2.0, 3.0});
      p.init(values);
      BOOST_TEST((p.x == 1.0 && p.y == 2.0 && p.z == 3.0));
      Vector_base v = MakeVector(1.0, 2.0, 3.0);
      v.init(values);
      CheckVector(v, 1.0, 2.0, 3.0);
    }
  }
}

BOOST_AUTO_TEST_CASE(VectorFromAndAssignedFromPoint) {
  Point_base p;
  p.init({1.5, -2.5, 3.5});
  const Vector_base built(p);
  CheckVector(built, 1.5, -2.5, 3.5);
  Vector_base assigned = MakeVector(9, 9, 9);
  assigned = p;
  CheckVector(assigned, 1.5, -2.5, 3.5);
  const Vector_base copy(built);
  CheckVector(copy, 1.5, -2.5, 3.5);
}

BOOST_AUTO_TEST_CASE(LengthAndNormalize) {
  Vector_base v = MakeVector(3, 4, 0);
  BOOST_TEST(v.length() == 5.0);
  v.normalize();
  CheckVector(v, 0.6, 0.8, 0.0);
  // The length after normalizing is checked within 1e-15, leaving room for rounding in the square
  // root.
  BOOST_TEST(std::fabs(v.length() - 1.0) < 1e-15);
}

BOOST_AUTO_TEST_CASE(NormalizeLeavesZeroAndTinyVectorsAlone) {
  struct Row {
    double x, y, z;
  };
  // The guard lies between 1e-16 and 1e-15 in length: vectors of length 1e-16 or less, zero
  // included, are left as they are.
  for (const Row& row : {Row{0, 0, 0}, Row{1e-17, 0, 0}, Row{0, -1e-16, 0}}) {
    BOOST_TEST_CONTEXT("vector (" << row.x << ", " << row.y << ", " << row.z << ")") {
      Vector_base v = MakeVector(row.x, row.y, row.z);
      v.normalize();
      CheckVector(v, row.x, row.y, row.z);
    }
  }
  // Just above the guard the vector is scaled to unit length.
  Vector_base small = MakeVector(1e-15, 0, 0);
  small.normalize();
  CheckVector(small, 1.0, 0.0, 0.0);
}

BOOST_AUTO_TEST_CASE(DivisionIsGuardedAgainstZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double divisor;
    bool divides;
  };
  // Divisors of magnitude 1e-16 or less, TRSm6_p3 among them, and NaN leave the vector unchanged.
  // From 1e-15 up, each coordinate is divided. Either way the operator returns the vector itself.
  const Row rows[] = {
      {0.0, false}, {-0.0, false}, {1e-16, false}, {-1e-16, false}, {TypesDll::TRSm6_p3, false},
      {nan, false}, {1e-15, true}, {-1e-15, true}, {2.0, true},     {-4.0, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("divisor " << row.divisor) {
      Vector_base v = MakeVector(2, -4, 8);
      Vector_base& result = (v /= row.divisor);
      BOOST_TEST(&result == &v);
      if (row.divides) {
        CheckVector(v, 2 / row.divisor, -4 / row.divisor, 8 / row.divisor);
      } else {
        CheckVector(v, 2, -4, 8);
      }
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
