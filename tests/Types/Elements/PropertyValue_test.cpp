// Property values and single properties: the value constructors, the stored
// form, logical equality and the reserved parameter names.
#include "Types/Elements/PropertyValue.h"

#include <boost/test/unit_test.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "Types/Elements/PropertyInfo.h"
#include "support/PropertyFixtures.h"

using tessaron_test::Narrow;
using TypesDll::Property::Info;
using TypesDll::Property::Value;

namespace {

// Reference text from snprintf with "%lf", which for a double means the same as "%f". The largest
// double prints about 317 characters, well within the 512-byte buffer, and each ASCII byte is
// widened to one wchar_t.
std::wstring PrintfLf(double number) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), "%lf", number);
  return std::wstring(buffer, buffer + std::strlen(buffer));
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertyValue)

BOOST_AUTO_TEST_CASE(ConstructorsWriteTextAndStoredForm) {
  struct Row {
    const char* what;
    Value value;
    const wchar_t* text;
    const wchar_t* stored;
  };
  // Doubles print with six decimals, and the stored form appends "#-#" and the type only when a
  // type is given. The tie 0.0078125 is exact in binary and comes out 0.007812, rounded to the
  // even digit.
  const Row rows[] = {
      {"double typed", Value(2.5, L"IfcReal"), L"2.500000", L"2.500000#-#IfcReal"},
      {"double untyped", Value(5.0, L""), L"5.000000", L"5.000000"},
      {"negative zero", Value(-0.0, L""), L"-0.000000", L"-0.000000"},
      {"rounding tie", Value(0.0078125, L""), L"0.007812", L"0.007812"},
      {"int untyped", Value(-3, L""), L"-3", L"-3"},
      {"int minimum", Value(INT_MIN, L"IfcInteger"), L"-2147483648", L"-2147483648#-#IfcInteger"},
      {"bool false typed", Value(false, L"IfcBoolean"), L"false", L"false#-#IfcBoolean"},
      {"bool true untyped", Value(true, L""), L"true", L"true"},
      {"default", Value(), L"", L""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      BOOST_TEST(Narrow(row.value.valueText) == Narrow(row.text));
      BOOST_TEST(Narrow(row.value.GetDataToStore()) == Narrow(row.stored));
      // Every field the constructor does not name stays empty.
      BOOST_TEST(row.value.allowedValues.empty());
      BOOST_TEST(row.value.unit.empty());
      BOOST_TEST(row.value.formula.empty());
      BOOST_TEST(row.value.valueSource == 0);
      BOOST_TEST(!row.value.flag);
    }
  }
}

BOOST_AUTO_TEST_CASE(DoubleTextMatchesPrintfLfAndIsNeverCut) {
  // Large magnitudes print more than 300 digits; they must come out whole.
  const double samples[] = {1e300,     -1.7976931348623157e308,
                            4.9e-324,  123456.5,
                            1.0000005, 0.1,
                            NAN,       -INFINITY,
                            1e246,     9.9999995e-7};
  for (double sample : samples) {
    BOOST_TEST_CONTEXT("sample " << sample) {
      BOOST_TEST(Narrow(Value(sample, L"").valueText) == Narrow(PrintfLf(sample)));
    }
  }
  // 1e300 prints 301 integer digits, then the point and six decimals: 308 characters in all.
  BOOST_TEST(Value(1e300, L"").valueText.size() == 301u + 7u);

  // A fixed seed makes every run draw the same numbers.
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double number;
    // Random bits taken as a double reach every class of value: NaN, infinities, subnormals and
    // huge magnitudes.
    std::memcpy(&number, &bits, sizeof(number));
    // Even steps use k/1024 with k below 4000000, exact binary values up to about 3906. Odd
    // multiples of 1/128, such as 0.0078125, sit exactly halfway at the sixth decimal.
    if (i % 2 == 0) number = static_cast<double>(static_cast<int64_t>(random() % 4000000)) / 1024;
    // The bits and step are printed so a failing value can be rebuilt.
    BOOST_TEST_CONTEXT("bits " << bits << " i " << i) {
      BOOST_TEST(Narrow(Value(number, L"").valueText) == Narrow(PrintfLf(number)));
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PropertyInfo)

BOOST_AUTO_TEST_CASE(LogicalEqualityComparesNameKindDescriptionAccessAndStoredValue) {
  Info base;
  base.name = L"Width";
  base.value = Value(2.5, L"IfcLengthMeasure");
  base.value.unit = L"m";
  base.description = L"Clear width";
  base.kind = 1;

  struct Row {
    const char* what;
    void (*change)(Info&);
    bool equal;
  };
  // Only name with its case, kind, description, readOnly and the stored form decide. Unit,
  // formula, allowed values, valueSource and flag are ignored.
  const Row rows[] = {
      {"identical", [](Info&) {}, true},
      {"unit", [](Info& i) { i.value.unit = L"mm"; }, true},
      {"formula", [](Info& i) { i.value.formula = L"a+b"; }, true},
      {"allowed values",
       [](Info& i) {
         i.value.allowedValues = {L"1", L"2"};
       },
       true},
      {"value source", [](Info& i) { i.value.valueSource = 2; }, true},
      {"value flag", [](Info& i) { i.value.flag = true; }, true},
      {"name case", [](Info& i) { i.name = L"width"; }, false},
      {"kind", [](Info& i) { i.kind = 3; }, false},
      {"description", [](Info& i) { i.description = L"Width"; }, false},
      {"read-only", [](Info& i) { i.readOnly = true; }, false},
      {"value text", [](Info& i) { i.value.valueText = L"2.6"; }, false},
      {"type", [](Info& i) { i.value.type = L"IfcReal"; }, false},
      // Only the stored form counts: text "2.500000#-#IfcLengthMeasure"
      // without a type stores exactly as the typed original.
      {"same stored form",
       [](Info& i) {
         i.value.valueText += L"#-#" + i.value.type;
         i.value.type.clear();
       },
       true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Info changed = base;
      row.change(changed);
      // Each row is checked both ways, so the comparison must be symmetric.
      BOOST_TEST(base.IsLogicallyEqual(changed) == row.equal);
      BOOST_TEST(changed.IsLogicallyEqual(base) == row.equal);
    }
  }
}

BOOST_AUTO_TEST_CASE(ReservedParameterNamesIgnoreCase) {
  // Matching ignores case but needs the whole name: a plural, a prefix, a trailing or inner space
  // and the empty name are all rejected.
  const std::pair<const wchar_t*, bool> rows[] = {
      {L"Price", true},
      {L"NAME", true},
      {L"ArticleNumber", true},
      {L"description", true},
      {L"MANUFACTURER", true},
      {L"names", false},
      {L"", false},
      {L"pric", false},
      {L"price ", false},
      {L"article number", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.first)) {
      BOOST_TEST(Info::IsVorezuzedParameter(row.first) == row.second);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
