/*
 * Tests the text forms of Point_base: the plain form, which joins x, y and z with ';' at six
 * significant digits, and the accurate form, which writes each coordinate's 64-bit pattern as an
 * integer. It also tests the two readers that parse them. The readers share one calling
 * convention, a string and an ok out-flag, so CheckReader drives both from tables of text,
 * expected point and expected flag. Points are compared bit for bit, so a sign of zero or a
 * not-a-number payload that does not survive counts as a failure.
 */
#include "Types/Base/PointText.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "support/DoubleBits.h"
#include "support/GlobalLocale.h"

namespace {

using TypesDll::Point_base;
using namespace TypesDll::Convert;

using tessaron_test::Bits;
using tessaron_test::FromBits;

Point_base MakePoint(double x, double y, double z) {
  Point_base p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// Compares bit for bit, so -0 and not-a-number payloads count.
bool SameBits(const Point_base& a, const Point_base& b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

std::string Show(const Point_base& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

struct Row {
  std::string text;
  Point_base point;
  bool ok;
};

template <typename Reader>
void CheckReader(Reader reader, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      // Start ok at the opposite of the expected flag, so a reader that never writes ok fails the
      // check instead of passing by luck.
      bool ok = !row.ok;
      const Point_base point = reader(row.text, &ok);
      BOOST_TEST(SameBits(point, row.point), Show(point) << " != " << Show(row.point));
      BOOST_TEST(ok == row.ok);
    }
  }
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PointText)

BOOST_AUTO_TEST_CASE(PlainFormJoinsPlainDoubles) {
  BOOST_TEST(PointToString(MakePoint(1.5, 2, -3)) == "1.5;2;-3");
  // Six significant digits in %g style: 3.14159265 becomes 3.14159 and 123456789 becomes
  // 1.23457e+08, so this form can lose precision.
  BOOST_TEST(PointToString(MakePoint(3.14159265, 1e-7, 123456789.0)) ==
             "3.14159;1e-07;1.23457e+08");
}

// ok is true once x, y, z and the two separators between them were read,
// so the text PointToString writes reads back with ok true.
BOOST_AUTO_TEST_CASE(StringToPointReadsThreeSeparatedValues) {
  // Commas are accepted as separators, and text after z is ignored. On failure, the coordinates
  // read before the bad field stay in the point and the rest stay 0; for example, "1;x;3" keeps
  // only x.
  CheckReader(StringToPoint, {
                                 {"1.5;2;-3", MakePoint(1.5, 2, -3), true},
                                 {"1.5;2;-3;", MakePoint(1.5, 2, -3), true},
                                 {" 1 ; 2 ; 3 ", MakePoint(1, 2, 3), true},
                                 {"1,2,3", MakePoint(1, 2, 3), true},
                                 {"1;2;3abc", MakePoint(1, 2, 3), true},
                                 {"1;2", MakePoint(1, 2, 0), false},
                                 {"1;2;", MakePoint(1, 2, 0), false},
                                 {"1;x;3", MakePoint(1, 0, 0), false},
                                 {"1;2;1e999", MakePoint(1, 2, 0), false},
                                 {"1 2 3", MakePoint(1, 3, 0), false},
                                 {"abc", MakePoint(0, 0, 0), false},
                                 {"", MakePoint(0, 0, 0), false},
                             });
  // The round trip holds only because -4.25, 0.5 and 1e-7 all print exactly within six significant
  // digits.
  const Point_base p = MakePoint(-4.25, 0.5, 1e-7);
  bool ok = false;
  BOOST_TEST(SameBits(StringToPoint(PointToString(p), &ok), p));
  BOOST_TEST(ok);
}

BOOST_AUTO_TEST_CASE(AccurateFormIsThreeBitPatterns) {
  // 1.0, 0.0 and -0.0 are written as their bit patterns in unsigned decimal; -0.0 has only the
  // sign bit set, which gives 2^63.
  BOOST_TEST(PointToAccurateString(MakePoint(1.0, 0.0, -0.0)) ==
             "4607182418800017408 0 9223372036854775808");
}

BOOST_AUTO_TEST_CASE(AccurateFormRoundTripsBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  // The cases cover signed zero, both infinities, NaNs with different payloads and signs, the
  // smallest subnormal and the largest finite double.
  const Point_base points[] = {
      MakePoint(1.5, 2, -3),
      MakePoint(-0.0, inf, -inf),
      MakePoint(FromBits(0x7FF8000000000000ULL), FromBits(0xFFF0000000000001ULL),
                FromBits(0xFFFFFFFFFFFFFFFFULL)),
      MakePoint(0.1, FromBits(1), 1.7976931348623157e308),
  };
  for (const Point_base& p : points) {
    const std::string text = PointToAccurateString(p);
    BOOST_TEST_CONTEXT("text \"" << text << "\"") {
      bool ok = false;
      BOOST_TEST(SameBits(AccurateStringToPoint(text, &ok), p));
      BOOST_TEST(ok);
    }
  }
}

BOOST_AUTO_TEST_CASE(AccurateReaderFallsBackToPlainDecimals) {
  // The reader first tries three whitespace-separated integers as bit patterns and falls back to
  // ';'-separated decimals. Unlike StringToPoint, any failure leaves the whole point 0. A blank
  // before ';' fails the fallback, and 18446744073709551616 (2^64) is too large for a bit pattern.
  CheckReader(AccurateStringToPoint,
              {
                  {"4607182418800017408 0 9223372036854775808", MakePoint(1.0, 0.0, -0.0), true},
                  // Three integers with blanks are always bits.
                  {"1 2 3", MakePoint(FromBits(1), FromBits(2), FromBits(3)), true},
                  {"\t1\n2  3 tail", MakePoint(FromBits(1), FromBits(2), FromBits(3)), true},
                  // Older plain texts.
                  {"1.5;2;-3", MakePoint(1.5, 2, -3), true},
                  {"1;2;3", MakePoint(1, 2, 3), true},
                  {" 1.5; 2;\t3", MakePoint(1.5, 2, 3), true},
                  {"1e-07;0x1p3;-0", MakePoint(1e-07, 8, -0.0), true},
                  // Neither form: nothing is kept.
                  {"1.5 ;2;3", MakePoint(0, 0, 0), false},
                  {"1 2", MakePoint(0, 0, 0), false},
                  {"1;2", MakePoint(0, 0, 0), false},
                  {"1 2 18446744073709551616", MakePoint(0, 0, 0), false},
                  {"abc", MakePoint(0, 0, 0), false},
                  {"", MakePoint(0, 0, 0), false},
              });
  bool ok = false;
  // The decimal fallback also accepts inf, infinity and nan spellings.
  const Point_base special = AccurateStringToPoint("inf;-infinity;nan", &ok);
  BOOST_TEST(ok);
  BOOST_TEST((std::isinf(special.x) && special.x > 0));
  BOOST_TEST((std::isinf(special.y) && special.y < 0));
  BOOST_TEST(std::isnan(special.z));
}

BOOST_AUTO_TEST_CASE(PointTextIgnoresTheGlobalLocale) {
  // A comma-decimal global locale must change neither the '.' decimal point nor add digit grouping
  // (1234.5 stays as it is), in either direction.
  tessaron_test::ScopedGlobalLocale comma(tessaron_test::CommaDecimalLocale());
  BOOST_TEST(PointToString(MakePoint(1.5, 1234.5, -3)) == "1.5;1234.5;-3");
  bool ok = false;
  BOOST_TEST(SameBits(StringToPoint("1.5;1234.5;-3", &ok), MakePoint(1.5, 1234.5, -3)));
  BOOST_TEST(ok);
  BOOST_TEST(SameBits(AccurateStringToPoint("1.5;2.25;-3", &ok), MakePoint(1.5, 2.25, -3)));
  BOOST_TEST(ok);
}

BOOST_AUTO_TEST_SUITE_END()
