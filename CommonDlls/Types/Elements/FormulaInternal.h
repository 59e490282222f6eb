// Internal helpers of the unit and formula code, shared by its source files,
// the tests, the fuzz target and the benchmark. Not exported.
#ifndef TYPES_ELEMENTS_FORMULAINTERNAL_H_
#define TYPES_ELEMENTS_FORMULAINTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace TypesDll {
namespace Property {

class ConstantExpression;
class Formula;

namespace internal {

// Powers of at most this many steps are formed by repeated multiplication, so
// their rounding is that of the step-by-step product; longer ones go through
// std::pow (a loop of billions of steps would hang the caller).
constexpr uint64_t kMaxStepwisePower = 4096;

// 1.0 multiplied by `base` n times in a row (n > 0), divided by it |n| times
// (n < 0), or 1.0. With a positive base the loop stops once the product no
// longer changes (it would not change again, so the result is the same).
// More than `max_steps` steps give std::pow(base, n).
double RepeatedPower(double base, int64_t n, uint64_t max_steps = kMaxStepwisePower);

// Parentheses nested deeper than this are refused (FormulaException 1977), so
// parsing a hostile text cannot exhaust the stack.
constexpr int32_t kMaxFormulaNesting = 256;

// The character classes and patterns of the formula language, as the
// ECMAScript regular-expression grammar reads them with the classic "C"
// locale: white space is the six ASCII blanks, digits are ASCII, "." stops at
// line feed, form feed, carriage return, U+0085, U+2028 and U+2029, and case
// is folded for ASCII letters only.
bool IsFormulaSpace(wchar_t c);
// `\b[mcdk]?m[23]?|in[23]?|ft[23]?|°|rad\b` matching the whole text.
bool IsUnitText(std::wstring_view text);
// The 19 function names, case-insensitive, matching the whole text.
bool IsFunctionText(std::wstring_view text);
// `[+-]?[\d]+(\.[\d]*)?` matching the whole text.
bool IsNumberText(std::wstring_view text);
// `".*[^\\]?"` matching the whole text.
bool IsStringText(std::wstring_view text);
// Length of the longest prefix that `[+-]?[\d]+(\.[\d]*)?` matches; 0 when it
// does not match at the start.
size_t NumberPrefixLength(std::wstring_view text);
// First match of `[\(\),]` (length 1) or of `<=|>=|!=|[\+\-/\*\^=<>]` at or
// after `from`: its start and length, or npos and 0.
std::pair<size_t, size_t> FindSeparator(std::wstring_view text, size_t from);
std::pair<size_t, size_t> FindOperator(std::wstring_view text, size_t from);

// Value of a parameter reference, by name; may throw FormulaException.
using ParameterLookup =
    std::function<std::shared_ptr<ConstantExpression>(const std::wstring& name)>;

// Evaluates a parsed formula bottom-up: constants stand for themselves,
// a parameter for `lookup`'s answer, a group for its inner value, operators
// and functions through their evaluate. Children always precede their parents
// in Formula::expressions, so one pass in index order needs no recursion.
// Throws FormulaException 1982 (no position) when the formula has no
// expression to evaluate, and whatever the evaluation throws.
std::shared_ptr<ConstantExpression> EvaluateFormula(const Formula& formula,
                                                    const ParameterLookup& lookup);

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FORMULAINTERNAL_H_
