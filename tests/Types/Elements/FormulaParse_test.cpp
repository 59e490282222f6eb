// Formula parsing: leaves by mode, groups and calls, unary before binary,
// precedence and associativity, the errors with their positions, and the
// nesting limit.
#include <boost/test/unit_test.hpp>
#include <string>

#include "support/FormulaFixtures.h"

using namespace tessaron_test;
using namespace TypesDll::Property;

BOOST_AUTO_TEST_SUITE(FormulaParse)

BOOST_AUTO_TEST_CASE(TreesByPrecedenceAndAssociativity) {
  // Each row parses `text` in the given mode and compares the dump of the tree at the root with
  // `tree`.
  struct Row {
    const wchar_t* text;
    // Mode decides how a name leaf is read: in mode 1 "Wall height" stays a leaf, in mode 2 the
    // name "Height" leaves only Unary(*, 2), and in mode 0 the same text fails with 1982 over
    // positions 0 to 6.
    int mode;
    const char* tree;
  };
  // "-2^2" shows the unary minus binding before "^", while "2^3^2" nests to the right and "1 - 2 -
  // 3" nests to the left. Call(n) carries the function's kind, as with PI at 7.
  const Row rows[] = {
      {L"1 + 2 * 3", 1, "Binary(+, 1, Binary(*, 2, 3))"},
      {L"(1 + 2) * 3", 1, "Binary(*, Paren(Binary(+, 1, 2)), 3)"},
      {L"-2^2", 1, "Binary(^, Unary(-, 2), 2)"},
      {L"2^-1", 1, "Binary(^, 2, Unary(-, 1))"},
      {L"2^3^2", 1, "Binary(^, 2, Binary(^, 3, 2))"},
      {L"1 - 2 - 3", 1, "Binary(-, Binary(-, 1, 2), 3)"},
      {L"8 / 4 * 2", 1, "Binary(*, Binary(/, 8, 4), 2)"},
      {L"1 - -2", 1, "Binary(-, 1, Unary(-, 2))"},
      {L"1 < 2 = 2 >= 1", 1, "Binary(=, Binary(<, 1, 2), Binary(>=, 2, 1))"},
      {L"* 5", 1, "Unary(*, 5)"},
      {L"PI()", 1, "Call(7)"},
      {L"IF(AND(a, b), 1, 2)", 1, "Call(11, Call(8, a, b), 1, 2)"},
      {L"2 mm + 3", 1, "Binary(+, 2[mm], 3)"},
      {L"Height * 2", 2, "Unary(*, 2)"},
      {L"Wall height * 2", 1, "Binary(*, Wall height, 2)"},
      {L"\"a\" + [b c]", 1, "Binary(+, \"a\", b c)"},
      {L"SIN((30\u00B0))", 1, "Call(1, Paren(30[\u00B0]))"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      const Formula formula = Process(row.text, row.mode);
      BOOST_TEST(Dump(formula, formula.root) == std::string(row.tree));
      // Every expression sits at its own index, children before parents, and
      // the root is the last one.
      BOOST_TEST(formula.root + 1 == formula.expressions.size());
      for (size_t i = 0; i < formula.expressions.size(); ++i) {
        BOOST_TEST(formula.expressions[i]->index == i);
      }
    }
  }
}

// Positions are half-open {start, end} over the text. A number with a unit spans both, so "2 mm"
// covers 0 to 4, and the Binary root covers all 8 characters.
BOOST_AUTO_TEST_CASE(PositionsOfLeavesAndOperators) {
  const Formula formula = Process(L"2 mm + 3");
  BOOST_TEST(formula.expressions.size() == 3u);
  auto* number = dynamic_cast<NumberConstantExpression*>(formula.expressions[0].get());
  BOOST_TEST_REQUIRE(number != nullptr);
  BOOST_TEST((number->position == Position{0, 4}));
  BOOST_TEST(number->unit.toString() == L"mm");
  auto* plain = dynamic_cast<NumberConstantExpression*>(formula.expressions[1].get());
  BOOST_TEST_REQUIRE(plain != nullptr);
  BOOST_TEST(plain->unit.isUndefined());
  BOOST_TEST((formula.expressions[2]->position == Position{0, 8}));

  // The root Binary spans the whole text, 0 to 14, and the ROUND call before it spans 4 to 14,
  // from its name to its closing parenthesis.
  const Formula call = Process(L"x + ROUND((1))");
  BOOST_TEST((call.expressions.back()->position == Position{0, 14}));
  BOOST_TEST((call.expressions[call.expressions.size() - 2]->position == Position{4, 14}));
  // Parentheses carry the depth of their pair.
  std::string depths;
  // In "x + ROUND((1))" the four parentheses read outer "(" 1, inner "(" 2, inner ")" 2, outer ")"
  // 1, which gives "1221".
  for (const auto& token : call.tokens) {
    if (auto* separator = dynamic_cast<Separator*>(token.get())) {
      depths += std::to_string(separator->depth);
    }
  }
  BOOST_TEST(depths == "1221");
}

// Each text here is one lone token, so the parse builds no expression and the root keeps
// kNoExpression.
BOOST_AUTO_TEST_CASE(LoneTokensLeaveNoRoot) {
  for (const wchar_t* text : {L"PI", L"+", L",", L"mm"}) {
    BOOST_TEST_CONTEXT(Narrow(text)) {
      const Formula formula = Process(text);
      BOOST_TEST(formula.root == kNoExpression);
      // The walk over the tree refuses it rather than indexing with it.
      BOOST_TEST(ErrorOf([&] { internal::EvaluateFormula(formula, nullptr); }).code == 1982);
    }
  }
}

BOOST_AUTO_TEST_CASE(SyntaxErrors) {
  struct Row {
    const wchar_t* text;
    int mode;
    int code;
    // The rows "()", "" and "1 + ()" fail with 1982 but carry no position.
    bool has_position;
    uint64_t start;
    uint64_t end;
  };
  const Row rows[] = {
      {L"--5", 1, 1979, true, 0, 2},
      {L"5 +", 1, 1979, true, 0, 3},
      {L"1 + *", 1, 1979, true, 2, 5},
      {L"1 2", 1, 1982, true, 0, 3},
      {L"\"abcdefgh\" 22", 1, 1982, true, 5, 13},
      {L"(1", 1, 1977, true, 0, 2},
      {L"1)", 1, 1977, true, 1, 2},
      {L"a, b)", 1, 1977, true, 1, 5},
      {L"PI(1)", 1, 1984, true, 0, 5},
      {L"SIN()", 1, 1984, true, 0, 5},
      {L"IF(a,,b)", 1, 1984, true, 0, 8},
      {L"AND(a,)", 1, 1984, true, 0, 7},
      {L"PI(1 2)", 1, 1982, true, 3, 6},
      {L"Height * 2", 0, 1982, true, 0, 6},
      {L"1 + ,", 1, 1982, true, 4, 5},
      {L"PI + 1", 1, 1982, true, 0, 2},
      {L"()", 1, 1982, false, 0, 0},
      {L"", 1, 1982, false, 0, 0},
      {L"1 + ()", 1, 1982, false, 0, 0},
      // A group or argument that is one lone token is no expression.
      {L"SIN(+)", 1, 1979, true, 4, 5},
      {L"(+)", 1, 1979, true, 1, 2},
      {L"(,)", 1, 1982, true, 1, 2},
      // A comma in a plain group is a stray token, in a call's argument too.
      {L"IF((1, 2) , 3, 4)", 2, 1982, true, 5, 6},
      {L"SIN(PI)", 1, 1982, true, 4, 6},
      {L"IF(1, mm, 2)", 1, 1982, true, 6, 8},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text) << " mode " << row.mode) {
      // The root is preset to 42 so that the check after the call can show a failed parse leaves
      // the root as it was.
      Formula formula;
      formula.mode = row.mode;
      formula.text = row.text;
      formula.root = 42;
      // processFormula(false) builds the tree; with true it only cuts tokens.
      const Raised raised = ErrorOf([&] { formula.processFormula(false); });
      BOOST_TEST(raised.code == row.code);
      BOOST_TEST(raised.position.has_value() == row.has_position);
      if (row.has_position) BOOST_TEST((raised.position == Position{row.start, row.end}));
      BOOST_TEST(formula.root == 42u);
    }
  }
}

BOOST_AUTO_TEST_CASE(NestingIsBounded) {
  const auto nested = [](int depth) {
    // nested(3) gives "(((1)))".
    return std::wstring(depth, L'(') + L"1" + std::wstring(depth, L')');
  };
  const Formula deepest = Process(nested(internal::kMaxFormulaNesting));
  BOOST_TEST(Dump(deepest, deepest.root).substr(0, 12) == "Paren(Paren(");

  // One level past the limit raises 1977, with a span from 0 over the kMaxFormulaNesting + 1
  // opening parentheses.
  const Raised too_deep = ErrorOf([&] { Process(nested(internal::kMaxFormulaNesting + 1)); });
  BOOST_TEST(too_deep.code == 1977);
  BOOST_TEST(
      (too_deep.position == Position{0, static_cast<uint64_t>(internal::kMaxFormulaNesting) + 1}));

  // Far deeper texts and long flat chains neither recurse nor overflow the
  // stack.
  BOOST_TEST(ErrorOf([&] { Process(nested(200000)); }).code == 1977);
  // An unclosed call after many open groups also ends in 1977 rather than in deep recursion.
  BOOST_TEST(ErrorOf([&] { Process(std::wstring(100000, L'(') + L"SIN("); }).code == 1977);
  std::wstring chain = L"1";
  // The chain holds 100001 numbers joined by 100000 Binary nodes, 200001 expressions in all, and
  // it sums to 100001.
  for (int i = 0; i < 100000; ++i) chain += L"+1";
  const Formula flat = Process(chain);
  BOOST_TEST(flat.expressions.size() == 200001u);
  const ConstantPtr total = internal::EvaluateFormula(flat, nullptr);
  auto* sum = dynamic_cast<NumberConstantExpression*>(total.get());
  BOOST_TEST_REQUIRE(sum != nullptr);
  BOOST_TEST(sum->value == 100001.0);
}

BOOST_AUTO_TEST_SUITE_END()
