// The formula language. The first input byte chooses the identifier mode (its
// value modulo 3: a seed beginning with "0", "1" or "2" reads naturally); the
// rest is the formula text in UTF-8.
// Invariants:
//  - tokenizing, parsing and evaluating end in a value, a FormulaException or
//    the standard out-of-range or invalid-argument error, never a crash;
//  - token positions lie inside the text, in order;
//  - a parsed tree keeps every expression at its own index with its children
//    before it, and the root is the last expression or kNoExpression;
//  - on short texts the hand-written scanners agree with the regular
//    expressions they stand for;
//  - a formula that compiles to a program gives, for two sets of parameter
//    values of the same kinds and units, what the tree walk gives: the same
//    kind, the same bits, unit and position, and no error.
#include <boost/regex.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"
#include "Types/Elements/internal/FormulaProgram.h"

namespace {

using namespace TypesDll::Property;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckScanners(const std::wstring& text) {
  using boost::regex_constants::ECMAScript;
  using boost::regex_constants::icase;
  static const boost::wregex unit(L"\\b[mcdk]?m[23]?|in[23]?|ft[23]?|\u00B0|rad\\b", ECMAScript);
  static const boost::wregex function(
      L"\\b(SIN|COS|TAN|ASIN|ACOS|ATAN|PI|AND|OR|NOT|IF|SQRT|EXP|LOG|LN|ABS|ROUND|ROUNDUP|"
      L"ROUNDDOWN)\\b",
      ECMAScript | icase);
  static const boost::wregex number(L"[+-]?[\\d]+(\\.[\\d]*)?", ECMAScript);
  static const boost::wregex string(L"\".*[^\\\\]?\"", ECMAScript);
  static const boost::wregex op(L"<=|>=|!=|[\\+\\-/\\*\\^=<>]", ECMAScript);
  const auto flags = boost::match_not_dot_newline;
  Check(internal::IsUnitText(text) == boost::regex_match(text, unit, flags));
  Check(internal::IsFunctionText(text) == boost::regex_match(text, function, flags));
  Check(internal::IsNumberText(text) == boost::regex_match(text, number, flags));
  Check(internal::IsStringText(text) == boost::regex_match(text, string, flags));
  boost::wsmatch match;
  const bool found = boost::regex_search(text, match, op, flags);
  const auto [at, length] = internal::FindOperator(text, 0);
  Check(found == (at != std::wstring::npos));
  if (found) {
    Check(at == static_cast<size_t>(match[0].first - text.begin()));
    Check(length == static_cast<size_t>(match[0].length()));
  }
}

void CheckTree(const Formula& formula) {
  const auto& expressions = formula.expressions;
  Check(formula.root == kNoExpression || formula.root + 1 == expressions.size());
  for (size_t i = 0; i < expressions.size(); ++i) {
    const Expression* e = expressions[i].get();
    Check(e != nullptr && e->index == i);
    std::vector<uint64_t> children;
    if (auto* u = dynamic_cast<const UnaryOperatorExpression*>(e)) children = {u->operand};
    if (auto* b = dynamic_cast<const BinaryOperatorExpression*>(e)) children = {b->left, b->right};
    if (auto* f = dynamic_cast<const FunctionExpression*>(e)) children = f->arguments;
    if (auto* p = dynamic_cast<const ParenExpression*>(e)) children = {p->inner};
    for (uint64_t child : children) Check(child < i);
  }
}

// A parameter's value, chosen by its name so that formulas meet every kind
// and several units: `scale` sets the number, the name the rest.
ConstantPtr ParameterValue(const std::wstring& name, double scale) {
  const double number = static_cast<double>(name.size()) * scale;
  const wchar_t first = name.empty() ? L'\0' : name[0];
  if (first % 7 == 5) {
    auto truth = std::make_shared<BooleanConstantExpression>();
    truth->value = name.size() % 2 == 0;
    return truth;
  }
  if (first % 7 == 6) {
    auto text = std::make_shared<StringConstantExpression>();
    text->value = name;
    return text;
  }
  using N = SingleUnit::NameEnum;
  using P = SingleUnit::PrefixEnum;
  auto value = std::make_shared<NumberConstantExpression>();
  value->value = number;
  switch (first % 7) {
    case 0:
      value->unit.setUndefined();
      break;
    case 1:
      value->unit = Unit(SingleUnit(N::Metre, P::None, 1));
      break;
    case 2:
      value->unit = Unit(SingleUnit(N::Metre, P::Milli, 2));
      break;
    case 3:
      value->unit = Unit(SingleUnit(N::Degree, P::None, 1));
      break;
    default:
      break;  // no dimension
  }
  return value;
}

// The program against the tree walk, for the values at compile time and for
// other numbers of the same kinds and units.
void CheckProgram(const Formula& formula, bool walk_failed) {
  const internal::FormulaProgram program(
      formula, [](const std::wstring& name) { return ParameterValue(name, 1.0); });
  if (!program.compiled()) return;
  Check(!walk_failed);
  for (double scale : {1.0, -0.37}) {
    std::vector<double> values;
    for (const std::wstring& name : program.parameters()) {
      const ConstantPtr value = ParameterValue(name, scale);
      auto* number = dynamic_cast<const NumberConstantExpression*>(value.get());
      auto* truth = dynamic_cast<const BooleanConstantExpression*>(value.get());
      Check(number != nullptr || truth != nullptr);
      values.push_back(number != nullptr ? number->value : truth->value ? 1.0 : 0.0);
    }
    const ConstantPtr walked = internal::EvaluateFormula(
        formula, [scale](const std::wstring& name) { return ParameterValue(name, scale); });
    Check(internal::IdenticalValues(walked, program.toConstant(program.evaluate(values.data()))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Formula formula;
  formula.mode = data[0] % 3;
  formula.text = TypesDll::Convert::UTF8ToUTF16(
      std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (formula.text.size() <= 64) CheckScanners(formula.text);
  try {
    formula.processFormula(false);
  } catch (const FormulaException& error) {
    if (error.position) {
      Check(error.position->first <= error.position->second);
      Check(error.position->second <= formula.text.size());
    }
    return 0;
  } catch (const std::out_of_range&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  uint64_t last_end = 0;
  for (const auto& token : formula.tokens) {
    Check(token->position.first >= last_end && token->position.first < token->position.second);
    Check(token->position.second <= formula.text.size());
    last_end = token->position.second;
  }
  CheckTree(formula);
  if (formula.root == kNoExpression) return 0;
  bool walk_failed = false;
  try {
    const ConstantPtr value = internal::EvaluateFormula(
        formula, [](const std::wstring& name) { return ParameterValue(name, 1.0); });
    Check(value != nullptr);
  } catch (const FormulaException&) {
    walk_failed = true;
  }
  CheckProgram(formula, walk_failed);
  return 0;
}
