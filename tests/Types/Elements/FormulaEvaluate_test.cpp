// Formula evaluation: units through "+", "-", "*", "/" and "^", the
// functions, texts and truth values, every error code with what it carries,
// and powers with huge exponents.
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/DoubleBits.h"
#include "support/FormulaFixtures.h"

using namespace tessaron_test;
using namespace TypesDll::Property;

namespace {

// The value as text: numbers "%.17g" with their unit after a blank, texts
// quoted, truth values "true"/"false".
std::string Show(const ConstantPtr& value) {
  // In the rows, "?" is the undefined unit that plain numbers keep through sign, power and SQRT,
  // while a product such as 2 * 3 shows "1".
  if (auto* n = dynamic_cast<const NumberConstantExpression*>(value.get())) {
    return Number(n->value) + " " + Narrow(n->unit.toString());
  }
  if (auto* s = dynamic_cast<const StringConstantExpression*>(value.get())) {
    return "\"" + Narrow(s->value) + "\"";
  }
  if (auto* b = dynamic_cast<const BooleanConstantExpression*>(value.get())) {
    return b->value ? "true" : "false";
  }
  // Null or any other kind of value prints as "<null>", so a missing result fails the comparison
  // instead of crashing.
  return "<null>";
}

ConstantPtr NumberValue(double value, const Unit& unit) {
  auto number = std::make_shared<NumberConstantExpression>();
  number->value = value;
  number->unit = unit;
  return number;
}

// A number with an undefined unit, the state in which a plain literal such as 2 is shown.
ConstantPtr Undefined(double value) {
  Unit unit;
  unit.setUndefined();
  return NumberValue(value, unit);
}

ConstantPtr Text(const std::wstring& value) {
  auto text = std::make_shared<StringConstantExpression>();
  text->value = value;
  return text;
}

ConstantPtr Truth(bool value) {
  auto truth = std::make_shared<BooleanConstantExpression>();
  truth->value = value;
  return truth;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(FormulaEvaluate)

BOOST_AUTO_TEST_CASE(ValuesOfFormulas) {
  struct Row {
    const wchar_t* text;
    std::string value;
  };
  // As the rows show, a plain number takes the other operand's unit, mixed lengths end in the left
  // operand's unit (2 mm + 3 m gives 3002 mm), unary minus binds before ^ so -2^2 is 4, ROUND
  // halves away from zero, NaN compares false except with !=, and a plain IF branch takes the
  // other branch's unit.
  const Row rows[] = {
      {L"2 + 3 mm", "5 mm"},
      {L"2 mm + 3", "5 mm"},
      {L"2 mm + 3 m", "3002 mm"},
      {L"3 m + 2 mm", Number(3 + 2 * 0.001) + " m"},
      {L"3 m - 2 mm", "2.9980000000000002 m"},
      {L"2 mm * 3 m", "6000 mm^2"},
      {L"6 m / 2 mm", "3000 1"},
      {L"6 m / 2 \u00B0", "3 m/\u00B0"},
      {L"2 * 3", "6 1"},
      {L"2^0.5", Number(std::sqrt(2.0)) + " ?"},
      {L"(2 m)^2", "4 m^2"},
      {L"(2 m)^-2", "0.25 1/(m^2)"},
      {L"2^2.000001", "4 ?"},
      {L"-2^2", "4 ?"},
      {L"-0", "-0 ?"},
      {L"+ 2 mm", "2 mm"},
      {L"SIN(30\u00B0)", Number(std::sin(30 * (1.0 / 57.2957795))) + " 1"},
      {L"SIN(0.5)", Number(std::sin(0.5)) + " 1"},
      {L"COS(0)", "1 1"},
      {L"TAN(1 rad)", Number(std::tan(1.0)) + " 1"},
      {L"ASIN(1)", Number(std::asin(1.0)) + " rad"},
      {L"ACOS(SIN(0))", Number(std::acos(0.0)) + " rad"},
      {L"ATAN(1)", Number(std::atan(1.0)) + " rad"},
      {L"EXP(1)", Number(std::exp(1.0)) + " 1"},
      {L"LOG(1000)", "3 1"},
      {L"LN(1)", "0 1"},
      {L"SQRT(4 m2)", "2 m"},
      {L"SQRT(9)", "3 ?"},
      {L"SQRT(-1)", Number(std::sqrt(-1.0)) + " ?"},
      {L"ABS(-2 mm)", "2 mm"},
      {L"ROUND(2.5)", "3 ?"},
      {L"ROUND(-2.5)", "-3 ?"},
      {L"ROUNDUP(-2.5)", "-2 ?"},
      {L"ROUNDDOWN(-2.5)", "-3 ?"},
      {L"ROUND(12.5 mm)", "13 mm"},
      {L"PI()", "3.1415926535897931 ?"},
      {L"PI() + 1 m", Number(3.141592653589793 + 1) + " m"},
      {L"\"ab\" < \"abc\"", "true"},
      {L"\"b\" <= \"abc\"", "false"},
      {L"\"a\" + \"b\"", "\"ab\""},
      {L"\"a\" = \"A\"", "false"},
      {L"\"a\" != \"A\"", "true"},
      {L"1 = 1", "true"},
      {L"2 mm = 2", "true"},
      {L"1 m > 999 mm", "true"},
      {L"(1 = 1) = (2 = 2)", "true"},
      {L"(1 = 1) != (2 = 3)", "true"},
      {L"SQRT(-1) = SQRT(-1)", "false"},
      {L"SQRT(-1) != SQRT(-1)", "true"},
      {L"SQRT(-1) >= 0", "false"},
      {L"IF(1 > 0, 2 m, 300 mm)", "2 m"},
      {L"IF(1 < 0, 2 m, 300 mm)", "300 mm"},
      {L"IF(1 > 0, 2, 300 mm)", "2 mm"},
      {L"IF(1 > 0, \"a\", \"b\")", "\"a\""},
      {L"IF(1 < 0, 1 = 1, 1 = 2)", "false"},
      {L"AND(1 > 0, 2 > 1)", "true"},
      {L"OR(1 > 2, 2 > 2)", "false"},
      {L"NOT(1 > 2)", "true"},
      {L"Height * 2", "6 m"},
      {L"[Wall width] + 10 mm", Number(3 + 10 * 0.001) + " m"},
  };
  // Names resolve through this callback, and brackets let a name hold a blank; any other name
  // yields null.
  const auto lookup = [](const std::wstring& name) -> ConstantPtr {
    if (name == L"Height") return NumberValue(3, MakeUnit(Name::Metre));
    if (name == L"Wall width") return NumberValue(3, MakeUnit(Name::Metre));
    return nullptr;
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      ConstantPtr value;
      // Code 0 means the evaluation raised nothing.
      const Raised raised = ErrorOf([&] { value = Evaluate(row.text, lookup); });
      BOOST_TEST(raised.code == 0);
      BOOST_TEST(Show(value) == row.value);
    }
  }
}

BOOST_AUTO_TEST_CASE(ErrorsOfFormulas) {
  struct Row {
    const wchar_t* text;
    int code;
    uint64_t start;
    uint64_t end;
  };
  // Each row gives the error code and the character span it reports; most spans cover the whole
  // text, but the failing power in "1 + (2 m)^0.5" reports 4 to 13.
  const Row rows[] = {
      {L"ASIN(1 m)", 1968, 0, 9},
      {L"EXP(1 m)", 1968, 0, 8},
      {L"LN(SQRT(4 m2))", 1968, 0, 14},
      {L"SIN(1 m)", 1969, 0, 8},
      {L"SIN(SIN(0.5))", 1969, 0, 13},
      {L"COS(2 \u00B0 * 1 \u00B0)", 1969, 0, 14},
      {L"SQRT(2 m)", 1970, 0, 9},
      {L"1 + (2 m)^0.5", 1972, 4, 13},
      {L"2^(3 m)", 1974, 0, 7},
      {L"2 mm + 3 \u00B0", 1975, 0, 10},
      {L"1 m < 1 rad", 1975, 0, 11},
      {L"SIN(0) + 1 mm", 1975, 0, 13},
      {L"IF(1 > 0, 2 m, 3 \u00B0)", 1975, 0, 19},
      {L"* 5", 1982, 0, 3},
      {L"-\"a\"", 1983, 0, 4},
      {L"\"a\" - \"b\"", 1983, 0, 9},
      {L"\"a\" = 1", 1983, 0, 7},
      {L"(1 = 1) < (2 = 2)", 1983, 0, 17},
      {L"(1 = 1) + (2 = 2)", 1983, 0, 17},
      {L"IF(1, 2, 3)", 1983, 0, 11},
      {L"IF(1 = 1, 2, \"a\")", 1983, 0, 17},
      {L"AND(1, 2)", 1983, 0, 9},
      {L"NOT(1)", 1983, 0, 6},
      {L"SIN(\"a\")", 1983, 0, 8},
      {L"Unknown + 1", 1983, 0, 11},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      const Raised raised =
          ErrorOf([&] { Evaluate(row.text, [](const std::wstring&) { return ConstantPtr(); }); });
      BOOST_TEST(raised.code == row.code);
      BOOST_TEST((raised.position == Position{row.start, row.end}));
      // Only the unit mismatch code 1975 carries the two units involved.
      BOOST_TEST(raised.unit1.has_value() == (row.code == 1975));
    }
  }
  // Seconds have no keyword; a host builds them.
  BinaryOperatorExpression plus;
  plus.type = 1;
  // A length plus a time raises the mismatch with the units in operand order, mm then s.
  const Raised mismatch = ErrorOf([&] {
    plus.evaluate(NumberValue(2, MakeUnit(Name::Metre, Prefix::Milli)),
                  NumberValue(3, MakeUnit(Name::Second)));
  });
  BOOST_TEST_REQUIRE(mismatch.unit1.has_value());
  BOOST_TEST(mismatch.unit1->toString() == L"mm");
  BOOST_TEST(mismatch.unit2->toString() == L"s");
  // Both IF branches are checked even though the condition picks the second; the units come in
  // branch order.
  const Raised branches = ErrorOf([] { Evaluate(L"IF(1 < 0, 2 m, 3 rad)"); });
  BOOST_TEST(branches.unit1->toString() == L"m");
  BOOST_TEST(branches.unit2->toString() == L"rad");
}

BOOST_AUTO_TEST_CASE(OperationsCalledDirectly) {
  BinaryOperatorExpression binary;
  binary.position = {3, 9};
  binary.type = 12;
  // Type 12 refuses both two undefined numbers and two texts.
  BOOST_TEST(ErrorOf([&] { binary.evaluate(Undefined(1), Undefined(2)); }).code == 1978);
  BOOST_TEST(ErrorOf([&] { binary.evaluate(Text(L"a"), Text(L"b")); }).code == 1983);
  binary.type = 1;
  // A null operand and two truth values are refused alike.
  BOOST_TEST(ErrorOf([&] { binary.evaluate(nullptr, Undefined(2)); }).code == 1983);
  BOOST_TEST(ErrorOf([&] { binary.evaluate(Truth(true), Truth(true)); }).code == 1983);
  // The sum is a new constant with no expression index, carrying the operator's position.
  const ConstantPtr sum = binary.evaluate(Undefined(1), Undefined(2));
  BOOST_TEST(sum->index == kNoExpression);
  BOOST_TEST((sum->position == Position{3, 9}));

  // Mult of the operands travels on with "+" and is not applied.
  Unit scaled = MakeUnit(Name::Metre);
  scaled.mult = 7.0;
  const ConstantPtr kept_value = binary.evaluate(NumberValue(1, scaled), Undefined(1));
  auto* kept = dynamic_cast<NumberConstantExpression*>(kept_value.get());
  BOOST_TEST(kept->unit.mult == 7.0);

  FunctionExpression function;
  function.position = {1, 2};
  struct Row {
    int kind;
    std::vector<ConstantPtr> values;
    int code;
  };
  // Each row sets a function kind and its argument values; whatever the code, the error carries
  // the function's position, 1 to 2.
  const std::vector<Row> rows = {
      {1, {}, 1978},
      {7, {Undefined(1)}, 1978},
      {8, {Undefined(1)}, 1978},
      {11, {Undefined(1)}, 1978},
      {0, {Undefined(1)}, 1978},
      {11, {Text(L"x")}, 1983},
      {11, {Truth(true), Undefined(1)}, 1978},
      {8, {Truth(true), Undefined(1)}, 1983},
      {8, {Truth(true), Truth(true), Truth(true)}, 1978},
      {11, {Truth(true), Truth(true), Truth(true), Truth(true)}, 1978},
      {11, {Truth(true), Text(L"x"), Truth(true)}, 1983},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("kind " << row.kind << " with " << row.values.size()) {
      function.kind = row.kind;
      const Raised raised = ErrorOf([&] { function.evaluate(row.values); });
      BOOST_TEST(raised.code == row.code);
      BOOST_TEST((raised.position == Position{1, 2}));
    }
  }

  UnaryOperatorExpression unary;
  unary.type = 3;
  // Type 3 refuses text with a code other than the general 1983.
  BOOST_TEST(ErrorOf([&] { unary.evaluate(Text(L"a")); }).code == 1982);
  unary.type = 2;
  // Negating an undefined 0 gives -0.0 bit for bit, so negation flips the sign; subtracting from 0
  // would give +0.
  BOOST_TEST(Bits(dynamic_cast<NumberConstantExpression&>(*unary.evaluate(Undefined(0))).value) ==
             Bits(-0.0));
}

BOOST_AUTO_TEST_CASE(IntegralPowersStepByStep) {
  // Exponents up to 4096 keep the repeated-multiplication result bit for
  // bit; from 4097 on the power is std::pow's (the two differ there).
  struct Row {
    const wchar_t* text;
    double base;
    int steps;  // negative: divisions
    bool stepwise;
  };
  const Row rows[] = {
      {L"1.1^23", 1.1, 23, true},      {L"1.3^-7", 1.3, -7, true},
      {L"1.1^4096", 1.1, 4096, true},  {L"1.1^-4096", 1.1, -4096, true},
      {L"1.1^4097", 1.1, 4097, false}, {L"1.1^-4097", 1.1, -4097, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      // The stepwise product is rebuilt here in the same order of operations, so the bits can be
      // compared exactly.
      double expected = std::pow(row.base, row.steps);
      if (row.stepwise) {
        expected = 1.0;
        for (int i = 0; i < std::abs(row.steps); ++i) {
          // Negative exponents divide by the base at each step rather than dividing 1 by the
          // finished product; the two can differ in the last bit.
          expected = row.steps > 0 ? expected * row.base : expected / row.base;
        }
      }
      const ConstantPtr held = Evaluate(row.text);
      const auto* value = dynamic_cast<NumberConstantExpression*>(held.get());
      BOOST_REQUIRE(value != nullptr);
      // The comparison is bit for bit, so even one rounding difference fails.
      BOOST_TEST(Bits(value->value) == Bits(expected));
    }
  }
}

BOOST_AUTO_TEST_CASE(HugeExponentsFinishQuickly) {
  // Timing the whole case catches any evaluation that steps through billions of multiplications.
  const auto start = std::chrono::steady_clock::now();
  struct Row {
    const wchar_t* text;
    std::string value;
  };
  const Row rows[] = {
      {L"1.0000001^2147483647", Number(std::pow(1.0000001, 2147483647.0)) + " ?"},
      {L"(0-1)^2147483647", "-1 ?"},
      {L"(0-1)^(0-2147483648)", "1 ?"},
      {L"0.5^(0-100000)", "inf ?"},
      {L"2^10000000000", "inf ?"},
      {L"1^99999999999999999999999999999999", "1 ?"},
      {L"(2 m)^0", "1 1"},
      {L"SIN(0)^3000000000", "0 1"},
  };
  // Results include inf for an overflowing power and a dimensionless 1 for (2 m)^0.
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      ConstantPtr result;
      BOOST_TEST(ErrorOf([&] { result = Evaluate(row.text); }).code == 0);
      BOOST_TEST(Show(result) == row.value);
    }
  }
  // A unit power beyond the 32-bit exponent range cannot be formed.
  for (const wchar_t* text :
       {L"(1 m)^3000000000", L"(1 m)^2147483647 * (1 m)^2147483647", L"1 / (1 m)^(0-2147483648)"}) {
    // The unit exponent would leave the 32-bit range: 3000000000 directly, 2147483647 added to
    // itself by the product, and -2147483648 negated by the division.
    BOOST_TEST_CONTEXT(Narrow(text)) {
      const Raised raised = ErrorOf([&] { Evaluate(text); });
      BOOST_TEST(raised.code == 1972);
      BOOST_TEST(raised.position.has_value());
    }
  }
  // Five seconds is ample for these eleven evaluations; only a stepwise loop over the huge
  // exponents would exceed it.
  BOOST_TEST((std::chrono::steady_clock::now() - start < std::chrono::seconds(5)));
}

BOOST_AUTO_TEST_SUITE_END()
