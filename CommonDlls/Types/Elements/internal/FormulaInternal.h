// Internal helpers of the unit and formula code, shared by its source files,
// the tests, the fuzz target and the benchmark. Not exported.
#ifndef TYPES_ELEMENTS_INTERNAL_FORMULAINTERNAL_H_
#define TYPES_ELEMENTS_INTERNAL_FORMULAINTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TypesDll {
namespace Property {

class ConstantExpression;
class Formula;

namespace internal {

// Operator types (Operator::type).
enum OperatorType : int32_t {
  kPlus = 1,
  kMinus = 2,
  kTimes = 3,
  kDivide = 4,
  kPower = 5,
  kEqual = 6,
  kGreater = 7,
  kGreaterEqual = 8,
  kLess = 9,
  kLessEqual = 10,
  kNotEqual = 11,
};

// Function kinds (FunctionKeyword::kind).
enum FunctionKind : int32_t {
  kSin = 1,
  kCos = 2,
  kTan = 3,
  kAsin = 4,
  kAcos = 5,
  kAtan = 6,
  kPiFunction = 7,
  kAnd = 8,
  kOr = 9,
  kNot = 10,
  kIf = 11,
  kSqrt = 12,
  kExp = 13,
  kLog = 14,
  kLn = 15,
  kAbs = 16,
  kRound = 17,
  kRoundUp = 18,
  kRoundDown = 19,
};

// Powers of at most this many steps are formed by repeated multiplication, so
// their rounding is that of the step-by-step product; longer ones go through
// std::pow (a loop of billions of steps would hang the caller). Past the
// bound the result moves in its last bits: std::pow gives 1.1^4097 correctly
// rounded, where the product would be some 26 units in the last place off.
constexpr uint64_t kMaxStepwisePower = 4096;

// 1.0 multiplied by `base` n times in a row (n > 0), divided by it |n| times
// (n < 0), or 1.0. With a positive base the loop stops once the product no
// longer changes (it would not change again, so the result is the same).
// More than `max_steps` steps give std::pow(base, n).
double RepeatedPower(double base, int64_t n, uint64_t max_steps = kMaxStepwisePower);

// A power within this distance of a whole number is taken as integral.
constexpr double kIntegralTolerance = 5e-6;

// How "^" reads its exponent: a whole number (within kIntegralTolerance) in
// the 32-bit range, which ReadExponent stores in `n`; a whole number beyond
// it; or a fraction (NaN and the infinities included).
enum class ExponentForm { kWhole, kWholeBeyond, kFraction };
ExponentForm ReadExponent(double exponent, int32_t& n);

// The number "^" gives: whole exponents of magnitude at most
// kMaxStepwisePower (4096) step by step (RepeatedPower); longer whole
// exponents, those beyond the 32-bit range and fractions through std::pow.
double PowerValue(double base, double exponent);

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

// Marks (1) the expressions the root of a parsed formula needs, by index up
// to the root. Throws FormulaException 1982 when there is no root or a
// needed expression is missing or does not stand after its children.
std::vector<char> NeededExpressions(const Formula& formula);

// Evaluates a parsed formula bottom-up: constants stand for themselves,
// a parameter for `lookup`'s answer, a group for its inner value, operators
// and functions through their evaluate. Children always precede their parents
// in Formula::expressions, so one pass in index order needs no recursion.
// Throws FormulaException 1982 (no position) when the formula has no
// expression to evaluate, and whatever the evaluation throws. A formula
// evaluated many times is better compiled once (FormulaProgram.h).
std::shared_ptr<ConstantExpression> EvaluateFormula(const Formula& formula,
                                                    const ParameterLookup& lookup);

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_INTERNAL_FORMULAINTERNAL_H_
