/*
 * Checks the text and number conversions in NumberText. Each reader is driven by a table of input
 * text, expected value and expected ok flag, and every row is run both with and without the ok
 * pointer. Writers are compared with exact strings in narrow and wide form. One case installs a
 * comma-decimal global locale to show that plain numbers do not follow it. The accurate double
 * forms write and read the raw 64-bit pattern as a decimal integer. The optional forms turn any
 * NaN into an empty value.
 */
#include "Types/Base/NumberText.h"

#include <boost/test/unit_test.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/DoubleBits.h"
#include "support/GlobalLocale.h"

namespace {

using namespace TypesDll::Convert;

using tessaron_test::Bits;
using tessaron_test::FromBits;

// One table row. A failing row still fixes the returned value (0 or false), so a failed read must
// return exactly that value and not whatever was partly parsed.
template <typename T>
struct ReadRow {
  std::string text;
  T value;
  bool ok;
};

// Runs a reader over a table, with and without the ok pointer.
template <typename T, typename Reader>
void CheckReader(Reader reader, const std::vector<ReadRow<T>>& rows) {
  for (const ReadRow<T>& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      // Starting ok at the opposite of the expected flag makes the row fail unless the reader
      // writes ok on every path, success and failure alike.
      bool ok = !row.ok;
      const T value = reader(row.text, &ok);
      BOOST_TEST(value == row.value);
      BOOST_TEST(ok == row.ok);
      // A null ok pointer must be accepted and must not change the value read.
      BOOST_TEST(reader(row.text, nullptr) == row.value);
    }
  }
}

const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

BOOST_AUTO_TEST_SUITE(NumberText)

// ok is true whenever a value was extracted, whether or not the number ends
// the text.
BOOST_AUTO_TEST_CASE(StringToIntReportsEveryExtractedValue) {
  // Leading whitespace is skipped and reading stops at the first character that cannot continue
  // the number. So "42abc" and "1.9" still succeed, giving 42 and 1. Text beyond the int range
  // gives 0 with ok false, not a clamped value.
  CheckReader<int>(StringToInt, {
                                    {"42", 42, true},
                                    {"42 ", 42, true},
                                    {"42abc", 42, true},
                                    {"  \t-7x", -7, true},
                                    {"+5", 5, true},
                                    {"1.9", 1, true},
                                    {"0", 0, true},
                                    {"2147483647", INT_MAX, true},
                                    {"-2147483648", INT_MIN, true},
                                    {"abc", 0, false},
                                    {"", 0, false},
                                    {" ", 0, false},
                                    {"-", 0, false},
                                    {"2147483648", 0, false},
                                    {"-2147483649", 0, false},
                                });
}

BOOST_AUTO_TEST_CASE(StringToBoolReadsZeroAndOneOnly) {
  // Text is read as an integer and only 0 or 1 is accepted. " 01x" reads the number one, so it
  // gives true. "2" and "-1" are numbers outside that pair, and "true" is not a number, so each
  // gives false with ok false.
  CheckReader<bool>(StringToBool, {
                                      {"1 ", true, true},
                                      {"1", true, true},
                                      {"0", false, true},
                                      {" 01x", true, true},
                                      {"2 ", false, false},
                                      {"-1", false, false},
                                      {"true", false, false},
                                      {"", false, false},
                                  });
}

BOOST_AUTO_TEST_CASE(StringToInt64AndUInt) {
  CheckReader<std::int64_t>(StringToInt64, {
                                               {"9223372036854775807", INT64_MAX, true},
                                               {"-9223372036854775808", INT64_MIN, true},
                                               {"-12 ", -12, true},
                                               {"9223372036854775808", 0, false},
                                               {"x1", 0, false},
                                           });
  // A single table drives both unsigned readers, so they must agree on every row, including the
  // wrap of "-1".
  const std::vector<ReadRow<std::uint64_t>> unsigned_rows = {
      {"18446744073709551615", UINT64_MAX, true},
      {"7", 7, true},
      // Stream extraction takes a minus sign as the two's complement.
      {"-1", UINT64_MAX, true},
      {"18446744073709551616", 0, false},
      {"", 0, false},
  };
  CheckReader<std::uint64_t>(StringToUInt, unsigned_rows);
  CheckReader<std::uint64_t>(StringToUInt64, unsigned_rows);
}

BOOST_AUTO_TEST_CASE(StringToDoubleReadsDecimalText) {
  // "1,5" stops at the comma and gives 1.0. "1e400" overflows and gives 0 with ok false, not
  // infinity. "inf" and "nan" are not accepted as numbers.
  CheckReader<double>(StringToDouble, {
                                          {"3.5", 3.5, true},
                                          {" -2.25e2;", -225.0, true},
                                          {"1e-07", 1e-07, true},
                                          {".5", 0.5, true},
                                          {"1,5", 1.0, true},
                                          {"1.7976931348623157e308", 1.7976931348623157e308, true},
                                          {"1e400", 0.0, false},
                                          {"inf", 0.0, false},
                                          {"nan", 0.0, false},
                                          {"e5", 0.0, false},
                                          {"", 0.0, false},
                                      });
  // Checked by bits because -0.0 == 0.0 compares true, so the table above could not tell whether
  // the sign was kept.
  bool ok = false;
  BOOST_TEST(Bits(StringToDouble("-0", &ok)) == Bits(-0.0));
  BOOST_TEST(ok);
}

BOOST_AUTO_TEST_CASE(HexStringToIntReadsBase16) {
  // The 0x or 0X prefix is optional, and digits may be either case. "FFFFFFFF" is above INT_MAX,
  // so it fails instead of wrapping to -1. "10g" stops at g and gives 16.
  CheckReader<int>(HexStringToInt, {
                                       {"1F ", 31, true},
                                       {"0x1F ", 31, true},
                                       {"0X1f", 31, true},
                                       {"ff", 255, true},
                                       {"7FFFFFFF", INT_MAX, true},
                                       {"10g", 16, true},
                                       {"FFFFFFFF", 0, false},
                                       {"g", 0, false},
                                       {"", 0, false},
                                   });
}

BOOST_AUTO_TEST_CASE(IntToStringWritesDecimal) {
  const std::pair<int, std::string> rows[] = {
      {0, "0"}, {42, "42"}, {-1, "-1"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.first) {
      // The error is preset to -1 so the check sees the writer reset it to 0.
      int error = -1;
      BOOST_TEST(IntToString(row.first, &error) == row.second);
      BOOST_TEST(error == 0);
      error = -1;
      BOOST_TEST(IntToStringW(row.first, &error) ==
                 std::wstring(row.second.begin(), row.second.end()));
      BOOST_TEST(error == 0);
      BOOST_TEST(IntToString(row.first) == row.second);
    }
  }
}

BOOST_AUTO_TEST_CASE(IntToHexStringPadsToSixDigits) {
  // The output has at least six uppercase hex digits and more when needed: 1 << 24 needs seven.
  // Negative values are written as their 32-bit two's complement, so -1 gives FFFFFFFF and INT_MIN
  // gives 80000000.
  const std::pair<int, std::string> rows[] = {
      {255, "0x0000FF"},  {0, "0x000000"},         {1 << 24, "0x1000000"},
      {-1, "0xFFFFFFFF"}, {INT_MIN, "0x80000000"}, {0xABCDEF, "0xABCDEF"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.first) {
      bool ok = false;
      BOOST_TEST(IntToHexString(row.first, &ok) == row.second);
      BOOST_TEST(ok);
      ok = false;
      BOOST_TEST(IntToHexStringW(row.first, &ok) ==
                 std::wstring(row.second.begin(), row.second.end()));
      BOOST_TEST(ok);
    }
  }
}

BOOST_AUTO_TEST_CASE(DoubleToStringWritesSixSignificantDigits) {
  // These rows follow the "%g" rules: six significant digits, with trailing zeros dropped (2.0
  // gives "2"). Exponent form is used when the exponent is below -4 or at least 6. So 0.0001 stays
  // plain while 0.00001 gives "1e-05", and 100000 stays plain while 1000000 gives "1e+06".
  const std::pair<double, std::string> rows[] = {
      {3.14159265, "3.14159"},
      {1e-7, "1e-07"},
      {123456789.0, "1.23457e+08"},
      {2.0, "2"},
      {0.5, "0.5"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {100000.0, "100000"},
      {1000000.0, "1e+06"},
      {1e300, "1e+300"},
      {-1.5, "-1.5"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& row : rows) {
    // The context names the bits, since NaN and -0 would print ambiguously as values.
    BOOST_TEST_CONTEXT("value bits " << Bits(row.first)) {
      BOOST_TEST(DoubleToString(row.first) == row.second);
      BOOST_TEST(DoubleToStringW(row.first) == std::wstring(row.second.begin(), row.second.end()));
    }
  }
}

BOOST_AUTO_TEST_CASE(PlainNumbersIgnoreTheGlobalLocale) {
  // A comma-decimal global locale is installed for this case's scope. Writing still uses "." and
  // reading "1.5" still gives 1.5.
  tessaron_test::ScopedGlobalLocale comma(tessaron_test::CommaDecimalLocale());
  BOOST_TEST(DoubleToString(1234.5) == "1234.5");
  BOOST_TEST(IntToHexString(255) == "0x0000FF");
  bool ok = false;
  BOOST_TEST(StringToDouble("1.5", &ok) == 1.5);
  BOOST_TEST(ok);
  // The readers stop at the "." that the global locale would take as a
  // thousands separator.
  BOOST_TEST(StringToInt("1.234", &ok) == 1);
  BOOST_TEST(StringToInt64("-1.234.567", &ok) == -1);
  BOOST_TEST(StringToUInt("1.234.567", &ok) == 1u);
  BOOST_TEST(StringToUInt64("12.345", &ok) == 12u);
  BOOST_TEST(HexStringToInt("1.234", &ok) == 1);
}

BOOST_AUTO_TEST_CASE(AccurateDoubleIsTheDecimalOfItsBits) {
  // The text is the double's bit pattern as an unsigned decimal. 1.0 is 0x3FF0000000000000, which
  // is 4607182418800017408. -0.0 is the sign bit alone, 2^63, which is 9223372036854775808.
  BOOST_TEST(DoubleToAccurateString(1.0) == "4607182418800017408");
  BOOST_TEST(DoubleToAccurateString(0.0) == "0");
  BOOST_TEST(DoubleToAccurateString(-0.0) == "9223372036854775808");
  bool ok = false;
  BOOST_TEST(Bits(AccurateStringToDouble("4607182418800017408", &ok)) == Bits(1.0));
  BOOST_TEST(ok);
}

BOOST_AUTO_TEST_CASE(AccurateDoubleRoundTripsBitForBit) {
  const std::uint64_t patterns[] = {
      0x0000000000000000ULL,  // 0
      0x8000000000000000ULL,  // -0
      0x7FF0000000000000ULL,  // +infinity
      0xFFF0000000000000ULL,  // -infinity
      0x7FF8000000000000ULL,  // quiet not-a-number
      0xFFF8000000000000ULL,  // negative quiet not-a-number
      0x7FF0000000000001ULL,  // signalling not-a-number with a payload
      0x7FFFFFFFFFFFFFFFULL,  // largest payload
      0xFFFFFFFFFFFFFFFFULL,  // all bits
      0x0000000000000001ULL,  // smallest subnormal
      0x7FEFFFFFFFFFFFFFULL,  // largest finite
      Bits(0.1),
      Bits(-123456.789),
  };
  for (std::uint64_t bits : patterns) {
    BOOST_TEST_CONTEXT("bits " << bits) {
      const std::string text = DoubleToAccurateString(FromBits(bits));
      // The text must equal the decimal of the bits, so NaN payloads, signalling bits and the sign
      // of zero all survive the round trip.
      BOOST_TEST(text == std::to_string(bits));
      bool ok = false;
      BOOST_TEST(Bits(AccurateStringToDouble(text, &ok)) == bits);
      BOOST_TEST(ok);
    }
  }
}

BOOST_AUTO_TEST_CASE(AccurateStringToDoubleReadsOneField) {
  struct Row {
    std::string text;
    std::uint64_t bits;
    bool ok;
  };
  // Reading takes one unsigned field as "%llu" does. Leading space and trailing text are allowed,
  // and "1.0" stops at the point. "-1" wraps to all bits set. Values beyond 64 bits give ok false
  // with 0 bits.
  const Row rows[] = {
      {" 4607182418800017408x", 4607182418800017408ULL, true},
      {"18446744073709551615", UINT64_MAX, true},
      {"+5", 5, true},
      {"-1", UINT64_MAX, true},  // as "%llu" reads it
      {"12 34", 12, true},
      {"18446744073709551616", 0, false},  // beyond 64 bits: not a field
      {"99999999999999999999999", 0, false},
      {"", 0, false},
      {" ", 0, false},
      {"abc", 0, false},
      {"-", 0, false},
      {"1.0", 1, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      bool ok = !row.ok;
      BOOST_TEST(Bits(AccurateStringToDouble(row.text, &ok)) == row.bits);
      BOOST_TEST(ok == row.ok);
    }
  }
  // A zero byte ends the text, as for every C-text reader.
  bool ok = true;
  // The explicit length 2 keeps both bytes in the std::string. Reading stops at the leading zero
  // byte and finds no digits, so "5" is never read.
  AccurateStringToDouble(std::string("\0"
                                     "5",
                                     2),
                         &ok);
  BOOST_TEST(!ok);
}

BOOST_AUTO_TEST_CASE(OptionalForms) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Any NaN gives an empty optional, including a negative signalling one with a payload.
  BOOST_TEST(!DoubleToOptional(nan));
  BOOST_TEST(!DoubleToOptional(FromBits(0xFFF0000000000001ULL)));
  // Signed zeros and both infinities are held unchanged, bit for bit.
  for (double value : {0.0, -0.0, 2.5, kInf, -kInf}) {
    BOOST_TEST_CONTEXT("value bits " << Bits(value)) {
      const boost::optional<double> held = DoubleToOptional(value);
      BOOST_TEST_REQUIRE(static_cast<bool>(held));
      BOOST_TEST(Bits(*held) == Bits(value));
      BOOST_TEST(Bits(OptionalToDouble(held)) == Bits(value));
    }
  }
  // An empty optional turns back into the positive quiet NaN pattern.
  BOOST_TEST(Bits(OptionalToDouble(boost::none)) == 0x7FF8000000000000ULL);
}

BOOST_AUTO_TEST_SUITE_END()
