// Compiled formula programs against the tree walk: which formulas compile,
// and for those that do, the same kind, bits, unit and position as the tree
// walk over many formulas and several sets of parameter values.
#include "Types/Elements/internal/FormulaProgram.h"

#include <boost/test/unit_test.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/FormulaFixtures.h"

using namespace tessaron_test;
using namespace TypesDll::Property;
using internal::FormulaProgram;

namespace {

// Parameters by name, each of one kind and unit; `scale` sets the number:
//   U undefined, L metres, A square millimetres, D degrees, N dimensionless,
//   B a truth value (true unless scale is 0), T a text.
ConstantPtr Parameter(const std::wstring& name, double scale) {
  if (name == L"B") {
    auto truth = std::make_shared<BooleanConstantExpression>();
    truth->value = scale != 0;
    return truth;
  }
  if (name == L"T") {
    auto text = std::make_shared<StringConstantExpression>();
    text->value = L"text";
    return text;
  }
  auto number = std::make_shared<NumberConstantExpression>();
  number->value = 1.75 * scale;
  number->position = {1, 2};
  if (name == L"U") number->unit.setUndefined();
  if (name == L"L") number->unit = MakeUnit(Name::Metre);
  if (name == L"A") number->unit = MakeUnit(Name::Metre, Prefix::Milli, 2);
  if (name == L"D") number->unit = MakeUnit(Name::Degree);
  if (name == L"N") number->unit = Unit();
  return number;
}

internal::ParameterLookup LookupAt(double scale) {
  return [scale](const std::wstring& name) { return Parameter(name, scale); };
}

std::vector<double> ValuesAt(const FormulaProgram& program, double scale) {
  std::vector<double> values;
  for (const std::wstring& name : program.parameters()) {
    const ConstantPtr value = Parameter(name, scale);
    if (auto* truth = dynamic_cast<const BooleanConstantExpression*>(value.get())) {
      values.push_back(truth->value ? 1.0 : 0.0);
    } else {
      values.push_back(dynamic_cast<const NumberConstantExpression&>(*value).value);
    }
  }
  return values;
}

const double kScales[] = {1.0, -0.5, 2.5, 0.0, 1e300};

// Compiles `formula` with the values at scale 1 and compares it with the tree
// walk at every scale. Returns whether it compiled; a mismatch fails the test
// with the formula's text.
bool CompareWithWalk(const Formula& formula) {
  const FormulaProgram program(formula, LookupAt(1.0));
  if (!program.compiled()) return false;
  for (double scale : kScales) {
    BOOST_TEST_CONTEXT(Narrow(formula.text) << " at scale " << scale) {
      ConstantPtr walked;
      const Raised raised =
          ErrorOf([&] { walked = internal::EvaluateFormula(formula, LookupAt(scale)); });
      BOOST_TEST(raised.code == 0);
      const std::vector<double> values = ValuesAt(program, scale);
      BOOST_TEST(
          internal::IdenticalValues(walked, program.toConstant(program.evaluate(values.data()))));
    }
  }
  return true;
}

// Random formula texts over the whole language: numbers with and without
// units, the parameters above, every operator and function, groups.
class FormulaMaker {
 public:
  explicit FormulaMaker(uint32_t seed) : random_(seed) {}

  std::wstring Make() { return Expression(0); }

 private:
  size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }

  std::wstring Leaf() {
    static const wchar_t* const kNumbers[] = {L"2", L"0.5", L"3", L"0", L"1.5", L"40000000000"};
    static const wchar_t* const kUnits[] = {L"",  L"",    L" mm", L" m",  L"m2",
                                            L"°", L"rad", L" in", L"ft2", L"cm3"};
    static const wchar_t* const kParameters[] = {L"U", L"L", L"A", L"D", L"N", L"B", L"T"};
    static const wchar_t* const kOthers[] = {L"\"a\"", L"\"b\"", L"PI()", L"(1 = 1)"};
    switch (Pick(4)) {
      case 0:
      case 1:
        return std::wstring(kNumbers[Pick(std::size(kNumbers))]) + kUnits[Pick(std::size(kUnits))];
      case 2:
        return kParameters[Pick(std::size(kParameters))];
      default:
        return kOthers[Pick(std::size(kOthers))];
    }
  }

  std::wstring Expression(int depth) {
    if (depth > 4 || Pick(3) == 0) return Leaf();
    static const wchar_t* const kOperators[] = {L" + ", L" - ",  L" * ", L" / ",  L"^",   L" = ",
                                                L" > ", L" >= ", L" < ", L" <= ", L" != "};
    static const wchar_t* const kOne[] = {L"SIN",  L"COS", L"TAN",   L"ASIN",    L"ACOS",
                                          L"ATAN", L"NOT", L"SQRT",  L"EXP",     L"LOG",
                                          L"LN",   L"ABS", L"ROUND", L"ROUNDUP", L"ROUNDDOWN"};
    switch (Pick(6)) {
      case 0:
        return L"-" + Expression(depth + 1);
      case 1:
        return L"(" + Expression(depth + 1) + L")";
      case 2:
        return std::wstring(kOne[Pick(std::size(kOne))]) + L"(" + Expression(depth + 1) + L")";
      case 3:
        return std::wstring(Pick(2) == 0 ? L"AND(" : L"OR(") + Expression(depth + 1) + L", " +
               Expression(depth + 1) + L")";
      case 4:
        return L"IF(" + Expression(depth + 1) + L", " + Expression(depth + 1) + L", " +
               Expression(depth + 1) + L")";
      default:
        return Expression(depth + 1) + kOperators[Pick(std::size(kOperators))] +
               Expression(depth + 1);
    }
  }

  std::mt19937 random_;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(FormulaProgramSuite)

// What compiles: units and errors that are settled by the parameters' kinds
// and units compile; a result kind, unit or error that could follow a number
// does not, nor does a formula whose walk fails.
BOOST_AUTO_TEST_CASE(WhatCompiles) {
  struct Row {
    const wchar_t* text;
    bool compiles;
  };
  const Row rows[] = {
      {L"1 + U * 3 - 4 / U", true},
      {L"SIN(U) + COS(0.25) * SQRT(U) - U^3", true},
      {L"IF(U > 2, U * 3, 4) + ABS(-U)", true},
      {L"L + 20 mm - A / L", true},
      {L"L * L + 2 m2 > A", true},
      {L"SIN(D) + TAN(2 rad) + EXP(N) - LOG(U) * LN(U)", true},
      {L"ASIN(N) + ACOS(U) + ATAN(U) + 1 rad", true},
      {L"L^2 + A", true},
      {L"SQRT(A) + 1 mm", true},
      {L"2^U + N^U", true},
      {L"L^U", false},
      {L"IF(B, 1 m, 2 m) + IF(B, 3, 4)", true},
      {L"IF(B, 1 m, 200 mm)", false},
      {L"IF(1 > 0, L, 200 mm)", true},
      {L"IF(B, \"a\", \"b\")", false},
      {L"AND(B, NOT(B)) = OR(B, 1 = 1)", true},
      {L"(\"a\" < \"b\") = B", true},
      {L"T = \"text\"", false},
      {L"L + D", false},
      {L"SIN(L)", false},
      {L"Missing + 1", false},
      {L"PI() * 2 m", true},
      {L"\"a\" + \"b\"", false},
      {L"(L)", true},
      {L"+B", false},
  };
  const auto lookup = [](const std::wstring& name) {
    return name == L"Missing" ? nullptr : Parameter(name, 1.0);
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      const Formula formula = Process(row.text);
      BOOST_TEST(FormulaProgram(formula, lookup).compiled() == row.compiles);
      if (row.compiles) BOOST_TEST(CompareWithWalk(formula));
    }
  }
}

// A parameter read three times is one value; a formula without parameters is
// its folded value; a long formula gives the walk's result; a formula that is
// a parameter keeps its position.
BOOST_AUTO_TEST_CASE(ParametersAndFolding) {
  const FormulaProgram repeated(Process(L"L * L + A - L * 2 m"), LookupAt(1.0));
  BOOST_TEST(repeated.compiled());
  BOOST_TEST((repeated.parameters() == std::vector<std::wstring>{L"L", L"A"}));

  const FormulaProgram constant(Process(L"2 m * 3 mm + 1"), nullptr);
  BOOST_TEST(constant.compiled());
  BOOST_TEST(constant.parameters().empty());
  BOOST_TEST(constant.evaluate(nullptr) == (3.0 * 2.0) * 0.001 + 1.0);
  BOOST_TEST(Narrow(constant.unit().toString()) == "m^2");

  // More slots than the program keeps on the stack.
  std::wstring longer = L"L";
  for (int n = 0; n < 200; ++n) longer += n % 2 == 0 ? L" + 1 mm * U" : L" - L / (2 + U)";
  BOOST_TEST(CompareWithWalk(Process(longer)));

  const Formula alone = Process(L"(L)");
  BOOST_TEST(CompareWithWalk(alone));
  const double value = 4.0;
  BOOST_TEST((FormulaProgram(alone, LookupAt(1.0)).toConstant(value)->position == Position{1, 2}));
}

// Random formulas over the whole language: every one that compiles gives
// the tree walk's result at every scale, every one whose walk fails at the
// compile-time values does not compile, and both kinds occur in numbers.
BOOST_AUTO_TEST_CASE(RandomFormulasMatchTheWalk) {
  FormulaMaker maker(20261214);
  int compiled = 0;
  int refused = 0;
  for (int n = 0; n < 4000; ++n) {
    Formula formula;
    formula.mode = 1;
    formula.text = maker.Make();
    try {
      formula.processFormula(false);
    } catch (const FormulaException&) {
      continue;
    }
    const Raised raised = ErrorOf([&] { internal::EvaluateFormula(formula, LookupAt(1.0)); });
    if (CompareWithWalk(formula)) {
      BOOST_TEST(raised.code == 0, Narrow(formula.text));
      ++compiled;
    } else {
      ++refused;
    }
  }
  BOOST_TEST(compiled > 500);
  BOOST_TEST(refused > 500);
}

BOOST_AUTO_TEST_SUITE_END()
