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
//    expressions they stand for.
#include <boost/regex.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/Elements/Formula.h"
#include "Types/Elements/FormulaInternal.h"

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
  try {
    const ConstantPtr value = internal::EvaluateFormula(formula, [](const std::wstring& name) {
      auto number = std::make_shared<NumberConstantExpression>();
      number->value = static_cast<double>(name.size());
      number->unit = Unit(SingleUnit(SingleUnit::NameEnum::Metre, SingleUnit::PrefixEnum::None, 1));
      return number;
    });
    Check(value != nullptr);
  } catch (const FormulaException&) {
  }
  return 0;
}
