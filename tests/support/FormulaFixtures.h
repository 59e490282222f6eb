// Helpers shared by the unit and formula tests: units by name, a formula
// parsed from a text, its tree printed as text, and the error a call raises.
#ifndef TESTS_SUPPORT_FORMULAFIXTURES_H_
#define TESTS_SUPPORT_FORMULAFIXTURES_H_

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"
#include "support/PropertyFixtures.h"

namespace tessaron_test {

using TypesDll::Property::Formula;
using TypesDll::Property::FormulaException;
using TypesDll::Property::SingleUnit;
using TypesDll::Property::Unit;
using Name = SingleUnit::NameEnum;
using Prefix = SingleUnit::PrefixEnum;
using Dimension = SingleUnit::DimensionEnum;

inline Unit MakeUnit(Name name, Prefix prefix = Prefix::None, int exponent = 1) {
  return Unit(SingleUnit(name, prefix, exponent));
}

// A formula holding `text`, processed with `mode` (tokens only when asked).
inline Formula Process(const std::wstring& text, int mode = 1, bool tokens_only = false) {
  Formula formula;
  formula.mode = mode;
  formula.text = text;
  formula.processFormula(tokens_only);
  return formula;
}

// What a call raised: the code, and the position when there is one.
struct Raised {
  int code = 0;
  std::optional<TypesDll::Property::Position> position;
  std::optional<Unit> unit1;
  std::optional<Unit> unit2;
};

// The FormulaException that `call` throws, or code 0 when it throws none.
inline Raised ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const FormulaException& error) {
    return {error.code, error.position, error.unit1, error.unit2};
  }
  return {};
}

inline std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// The tree below `index` as text: numbers with their unit in brackets unless
// undefined, texts quoted, parameters by name, Unary(op, x), Binary(op, l, r),
// Paren(x), Call(kind, args...).
inline std::string Dump(const Formula& formula, uint64_t index) {
  using namespace TypesDll::Property;
  if (index >= formula.expressions.size()) return "<none>";
  const Expression* e = formula.expressions[index].get();
  const auto op = [](int32_t type) {
    static const char* const kTexts[] = {"?", "+", "-",  "*", "/",  "^",
                                         "=", ">", ">=", "<", "<=", "!="};
    return std::string(type >= 0 && type < 12 ? kTexts[type] : "?");
  };
  if (auto* n = dynamic_cast<const NumberConstantExpression*>(e)) {
    std::string text = Number(n->value);
    if (!n->unit.isUndefined()) text += "[" + Narrow(n->unit.toString()) + "]";
    return text;
  }
  if (auto* s = dynamic_cast<const StringConstantExpression*>(e))
    return "\"" + Narrow(s->value) + "\"";
  if (auto* p = dynamic_cast<const ParameterExpression*>(e)) return Narrow(p->name);
  if (auto* u = dynamic_cast<const UnaryOperatorExpression*>(e)) {
    return "Unary(" + op(u->type) + ", " + Dump(formula, u->operand) + ")";
  }
  if (auto* b = dynamic_cast<const BinaryOperatorExpression*>(e)) {
    return "Binary(" + op(b->type) + ", " + Dump(formula, b->left) + ", " +
           Dump(formula, b->right) + ")";
  }
  if (auto* g = dynamic_cast<const ParenExpression*>(e))
    return "Paren(" + Dump(formula, g->inner) + ")";
  if (auto* c = dynamic_cast<const FunctionExpression*>(e)) {
    std::string text = "Call(" + std::to_string(c->kind);
    for (uint64_t a : c->arguments) text += ", " + Dump(formula, a);
    return text + ")";
  }
  return "<unknown>";
}

// Parses and evaluates `text` in mode 1; parameters come from `lookup`.
inline TypesDll::Property::ConstantPtr Evaluate(
    const std::wstring& text,
    const TypesDll::Property::internal::ParameterLookup& lookup = nullptr) {
  Formula formula = Process(text);
  return TypesDll::Property::internal::EvaluateFormula(formula, lookup);
}

}  // namespace tessaron_test

namespace std {

inline ostream& boost_test_print_type(ostream& out, const pair<uint64_t, uint64_t>& position) {
  return out << '(' << position.first << ", " << position.second << ')';
}

inline ostream& boost_test_print_type(ostream& out,
                                      const optional<pair<uint64_t, uint64_t>>& position) {
  if (!position) return out << "(no position)";
  return boost_test_print_type(out, *position);
}

}  // namespace std

#endif  // TESTS_SUPPORT_FORMULAFIXTURES_H_
