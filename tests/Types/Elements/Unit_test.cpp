// Units of measure: the tables, multipliers by repeated multiplication, the
// text forms, conversion, products, quotients, powers and square roots.
#include "Types/Elements/Unit.h"

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/DoubleBits.h"
#include "support/FormulaFixtures.h"

using namespace tessaron_test;

namespace {

// m^a * s^b, built through the map as a host would.
Unit MetreSecond(int metre, int second) {
  // A zero exponent leaves that dimension's entry out instead of storing it with exponent 0.
  Unit unit;
  if (metre != 0) unit[Dimension::Length] = SingleUnit(Name::Metre, Prefix::None, metre);
  if (second != 0) unit[Dimension::Time] = SingleUnit(Name::Second, Prefix::None, second);
  return unit;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Units)

BOOST_AUTO_TEST_CASE(TablesGiveDimensionSymbolAndMultiplier) {
  struct Row {
    SingleUnit unit;
    Dimension dimension;
    const wchar_t* text;
    double mult;
  };
  // A single unit with an exponent other than 1 is bracketed with its power. A negative exponent
  // prints its magnitude with no sign, while the multiplier divides instead: centimole to the -1
  // is 1 / 0.01 = 100.
  const Row rows[] = {
      {{Name::None, Prefix::None, 1}, Dimension::Undefined, L"", 1.0},
      {{Name::Metre, Prefix::Milli, 1}, Dimension::Length, L"mm", 0.001},
      {{Name::Inch, Prefix::None, 1}, Dimension::Length, L"in", 0.0254},
      {{Name::Foot, Prefix::None, 2}, Dimension::Length, L"(ft^2)", 0.3048 * 0.3048},
      {{Name::Second, Prefix::Nano, 1}, Dimension::Time, L"ns", 1e-9},
      {{Name::Gram, Prefix::Kilo, 1}, Dimension::Mass, L"kg", 1000.0},
      {{Name::Kelvin, Prefix::None, 1}, Dimension::Temperature, L"K", 1.0},
      {{Name::Degree, Prefix::None, 1}, Dimension::Angle, L"\u00B0", 1.0},
      {{Name::Radian, Prefix::None, 1}, Dimension::Angle, L"rad", 57.2957795},
      {{Name::Steradian, Prefix::Micro, 1}, Dimension::SolidAngle, L"usr", 1e-6},
      {{Name::Ampere, Prefix::Mega, 1}, Dimension::Current, L"MA", 1e6},
      {{Name::Candela, Prefix::Giga, 1}, Dimension::LuminousIntensity, L"Gcd", 1e9},
      {{Name::Mole, Prefix::Centi, -1}, Dimension::Amount, L"cmol", 1.0 / 0.01},
      {{Name::Metre, Prefix::Deci, -2}, Dimension::Length, L"(dm^2)", (1.0 / 0.1) / 0.1},
      {{Name::Metre, Prefix::None, 0}, Dimension::Length, L"", 1.0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text) << " exponent " << row.unit.exponent) {
      BOOST_TEST(static_cast<int>(row.unit.getDimension()) == static_cast<int>(row.dimension));
      BOOST_TEST(row.unit.toString() == std::wstring(row.text));
      BOOST_TEST(Bits(row.unit.getMult()) == Bits(row.mult));
    }
  }
}

BOOST_AUTO_TEST_CASE(MultiplierIsRepeatedMultiplicationBitForBit) {
  // Cubic millimetres: ((1 * 0.001) * 0.001) * 0.001, not pow(0.001, 3).
  const double stepwise = ((1.0 * 0.001) * 0.001) * 0.001;
  BOOST_TEST(Bits(SingleUnit(Name::Metre, Prefix::Milli, 3).getMult()) == Bits(stepwise));
  // For a negative exponent the factor foot times milli divides 1.0 once per step, forty times
  // here.
  double expected = 1.0;
  for (int i = 0; i < 40; ++i) expected /= 0.3048 * 1e-3;
  BOOST_TEST(Bits(SingleUnit(Name::Foot, Prefix::Milli, -40).getMult()) == Bits(expected));
}

// Each expected value is where repeated multiplication would settle, and the five-second bound at
// the end holds the whole case to that time.
BOOST_AUTO_TEST_CASE(HugeExponentsFinishWithTheStepwiseLimit) {
  const auto start = std::chrono::steady_clock::now();
  BOOST_TEST(SingleUnit(Name::Metre, Prefix::None, INT_MAX).getMult() == 1.0);
  // Kilo multiplies by 1000 per step, and milli with INT_MIN divides by 0.001 per step; both
  // overflow to infinity.
  BOOST_TEST(std::isinf(SingleUnit(Name::Metre, Prefix::Kilo, INT_MAX).getMult()));
  BOOST_TEST(std::isinf(SingleUnit(Name::Metre, Prefix::Milli, INT_MIN).getMult()));
  // 0.57 times the smallest subnormal rounds back to it: the product stops there.
  BOOST_TEST(SingleUnit(Name::Radian, Prefix::Centi, INT_MAX).getMult() ==
             std::numeric_limits<double>::denorm_min());
  // 0.001 times the smallest subnormal rounds to zero, so milli ends at exactly 0.0.
  BOOST_TEST(SingleUnit(Name::Metre, Prefix::Milli, INT_MAX).getMult() == 0.0);
  BOOST_TEST((std::chrono::steady_clock::now() - start < std::chrono::seconds(5)));
  // INT_MIN prints as its magnitude, 2147483648, which no int can hold.
  BOOST_TEST(SingleUnit(Name::Metre, Prefix::None, INT_MIN).toString() == L"(m^2147483648)");
}

BOOST_AUTO_TEST_CASE(ValuesOutsideTheTables) {
  const SingleUnit bad_name(static_cast<Name>(13), Prefix::Milli, 1);
  const SingleUnit bad_prefix(Name::Metre, static_cast<Prefix>(-1), 2);
  // Each table lookup with a bad value throws std::out_of_range, and so does building a Unit from
  // the bad name. toString throws for neither.
  BOOST_CHECK_THROW(bad_name.getDimension(), std::out_of_range);
  BOOST_CHECK_THROW(bad_name.getMult(), std::out_of_range);
  BOOST_CHECK_THROW(bad_prefix.getMult(), std::out_of_range);
  BOOST_CHECK_THROW(Unit{bad_name}, std::out_of_range);
  BOOST_TEST(bad_name.toString() == L"m");
  BOOST_TEST(bad_prefix.toString() == L"(m^2)");
}

BOOST_AUTO_TEST_CASE(StatesAndTheirTexts) {
  Unit unit;
  BOOST_TEST(unit.isDimensionless());
  BOOST_TEST(!unit.isUndefined());
  BOOST_TEST(unit.toString() == L"1");
  // setUndefined keeps the multiplier set before it; popMult then hands that multiplier back and
  // resets it to 1.0.
  unit.mult = 4.0;
  unit.setUndefined();
  BOOST_TEST(unit.isUndefined());
  BOOST_TEST(!unit.isDimensionless());
  BOOST_TEST(unit.toString() == L"?");
  BOOST_TEST(unit.mult == 4.0);
  BOOST_TEST(unit.popMult() == 4.0);
  BOOST_TEST(unit.mult == 1.0);

  struct Row {
    Unit unit;
    const wchar_t* text;
  };
  // A whole Unit prints a power bare, "m^2", unlike a single unit's "(ft^2)". In a quotient or
  // product each powered factor is bracketed, and an empty numerator prints as "1".
  const Row rows[] = {
      {MakeUnit(Name::Metre, Prefix::Milli), L"mm"},
      {MetreSecond(2, 0), L"m^2"},
      {MetreSecond(1, -1), L"m/s"},
      {MetreSecond(2, -2), L"(m^2)/(s^2)"},
      {MetreSecond(0, -1), L"1/s"},
      {MetreSecond(1, 2), L"(m*(s^2))"},
      {MakeUnit(Name::Metre, Prefix::Milli, -2), L"1/(mm^2)"},
      {MetreSecond(-1, -1), L"1/(m*s)"},
      {MetreSecond(2, 0) ^ 0, L"1"},
  };
  for (const Row& row : rows) BOOST_TEST(row.unit.toString() == std::wstring(row.text));
}

BOOST_AUTO_TEST_CASE(KindsAndConversion) {
  const Unit mm = MakeUnit(Name::Metre, Prefix::Milli);
  const Unit m = MakeUnit(Name::Metre);
  const Unit m2 = MakeUnit(Name::Metre, Prefix::None, 2);
  const Unit ft2 = MakeUnit(Name::Foot, Prefix::None, 2);
  const Unit inch = MakeUnit(Name::Inch);
  const Unit deg = MakeUnit(Name::Degree);
  const Unit rad = MakeUnit(Name::Radian);
  Unit undefined;
  undefined.setUndefined();
  struct Row {
    const char* what;
    const Unit& to;
    const Unit& from;
    double in;
    bool ok;
    double out;
  };
  // A conversion multiplies by the source multiplier over the target multiplier, written in that
  // order so the bits match: 1 in to mm is 1.0 * (0.0254 / 0.001), about 25.4. A failed conversion
  // leaves the value as it was. An undefined target refuses metres, yet an empty target takes an
  // undefined source.
  const Row rows[] = {
      {"mm from in", mm, inch, 1.0, true, 1.0 * (0.0254 / 0.001)},
      {"mm from m", mm, m, 2.0, true, 2000.0},
      {"deg from rad", deg, rad, 1.0, true, 57.2957795},
      {"m2 from ft2", m2, ft2, 1.0, true, 1.0 * ((1.0 * 0.3048) * 0.3048)},
      {"m2 from m", m2, m, 3.0, false, 3.0},
      {"undefined from m", undefined, m, 3.0, false, 3.0},
      {"empty from undefined", Unit(), undefined, 3.0, true, 3.0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      double value = row.in;
      // convertFrom and isSameType must agree on every row.
      BOOST_TEST(row.to.convertFrom(row.from, value) == row.ok);
      BOOST_TEST(Bits(value) == Bits(row.out));
      BOOST_TEST(row.to.isSameType(row.from) == row.ok);
    }
  }
  // An Undefined entry beside others does not count.
  Unit mixed = mm;
  mixed[Dimension::Undefined] = SingleUnit();
  BOOST_TEST(mixed.isSameType(m));
  BOOST_TEST(mixed.isType(Dimension::Length, 1));

  // isType(Angle, 1) accepts degree or radian but not degree squared, and it accepts neither an
  // empty nor an undefined unit.
  BOOST_TEST(deg.isType(Dimension::Angle, 1));
  BOOST_TEST(rad.isType(Dimension::Angle, 1));
  BOOST_TEST(!MakeUnit(Name::Degree, Prefix::None, 2).isType(Dimension::Angle, 1));
  BOOST_TEST(!Unit().isType(Dimension::Angle, 1));
  BOOST_TEST(!undefined.isType(Dimension::Angle, 1));
  // A power of 0 prints "1", yet it is still not the same type as a default Unit.
  BOOST_TEST(!(m2 ^ 0).isSameType(Unit()));
}

BOOST_AUTO_TEST_CASE(ProductsQuotientsPowersAndRoots) {
  const Unit mm = MakeUnit(Name::Metre, Prefix::Milli);
  const Unit m = MakeUnit(Name::Metre);
  // The left operand's unit is kept for the shared dimension, and the right side's factor goes
  // into mult: mm * m gives mm^2 with 1 / 0.001 = 1000, while m * mm gives m^2 with 0.001.
  Unit product = mm * m;
  BOOST_TEST(product.toString() == L"mm^2");
  BOOST_TEST(product.mult == 1000.0);
  product = m * mm;
  BOOST_TEST(product.toString() == L"m^2");
  BOOST_TEST(product.mult == 0.001);
  // Exponents that cancel leave nothing behind, so m * m^-1 is dimensionless and speed * s is back
  // to m.
  BOOST_TEST((m * (m ^ -1)).isDimensionless());
  const Unit speed = m / MakeUnit(Name::Second);
  BOOST_TEST(speed.toString() == L"m/s");
  BOOST_TEST((speed * MakeUnit(Name::Second)).toString() == L"m");

  Unit raised = m;
  raised.mult = 3.0;
  // Raising leaves mult unchanged: 3.0 stays 3.0, not 27.
  raised = raised ^ 3;
  BOOST_TEST(raised.toString() == L"m^3");
  BOOST_TEST(raised.mult == 3.0);

  // sqrt halves exponents, and empty and undefined units come through as they were. An odd
  // exponent raises code 1973 with position and unit1 unset.
  BOOST_TEST(MakeUnit(Name::Metre, Prefix::None, 2).sqrt().toString() == L"m");
  BOOST_TEST(Unit().sqrt().isDimensionless());
  Unit undefined;
  undefined.setUndefined();
  BOOST_TEST(undefined.sqrt().isUndefined());
  const Raised odd = ErrorOf([] { MakeUnit(Name::Metre, Prefix::None, 3).sqrt(); });
  BOOST_TEST(odd.code == 1973);
  BOOST_TEST(!odd.position);
  BOOST_TEST(!odd.unit1);
}

// Exponent arithmetic that would leave int range raises code 1972 rather than giving a result; the
// cases are INT_MAX * 2, INT_MAX + INT_MAX, INT_MIN * -1 and 1 - INT_MIN.
BOOST_AUTO_TEST_CASE(ExponentsNeverOverflow) {
  const Unit m = MakeUnit(Name::Metre);
  const Unit big = m ^ INT_MAX;
  BOOST_TEST(ErrorOf([&] { big ^ 2; }).code == 1972);
  BOOST_TEST(ErrorOf([&] { big* big; }).code == 1972);
  const Unit lowest = m ^ INT_MIN;
  BOOST_TEST(ErrorOf([&] { lowest ^ -1; }).code == 1972);
  BOOST_TEST(ErrorOf([&] { m / lowest; }).code == 1972);
  // INT_MIN + 1 is -2147483647, which is still in range.
  BOOST_TEST((lowest * m).toString() == L"1/(m^2147483647)");
}

BOOST_AUTO_TEST_SUITE_END()
