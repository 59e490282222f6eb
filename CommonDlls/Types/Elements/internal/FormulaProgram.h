// A parsed formula compiled into a flat program on plain doubles, for
// evaluating it many times with new parameter values.
//
// The tree walk (EvaluateFormula) builds a value object with its own unit for
// every operation. Most of that work depends only on the kinds and units of
// the parameters, not on their numbers: which unit a product has, the factor
// that converts the right operand of "+" into the left one's unit, whether an
// operation is refused. The program settles all of it once, from the values
// the parameters have when it is compiled, by running the tree's own
// evaluation rules on them; parts without parameters are folded to their
// values. What is left is a list of operations on doubles that repeats the
// tree walk's arithmetic step for step, so each result is the same to the
// bit, with the same unit.
//
// A formula whose result kind, unit or errors could change with the numbers
// is not compiled, and compiled() tells the caller to use the tree walk:
//   - evaluating it with the compile-time values raises an error;
//   - a parameter that is a text, null or no number or truth value;
//   - a text result that depends on a parameter;
//   - "^" whose exponent depends on a parameter, unless its base has no unit
//     or an undefined one with no exponents (then its unit never changes);
//   - IF whose condition depends on a parameter and whose two outcomes
//     differ in kind or unit.
// Internal; not exported. A compiled program is constant: any thread may
// evaluate it at any time.
#ifndef TYPES_ELEMENTS_INTERNAL_FORMULAPROGRAM_H_
#define TYPES_ELEMENTS_INTERNAL_FORMULAPROGRAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Elements/FormulaExpression.h"
#include "Types/Elements/Unit.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace internal {

// Same entries (dimension, name, prefix, exponent) and the same mult.
bool IdenticalUnits(const Unit& a, const Unit& b);
// Same kind and position, and the same value: numbers bit for bit (any NaN
// matches any NaN) with identical units, texts and truth values equal. Two
// nulls match.
bool IdenticalValues(const ConstantPtr& a, const ConstantPtr& b);

class FormulaProgram {
 public:
  // Compiles the parsed `formula`. `lookup` is asked once per parameter name
  // (in the order the names first occur in `expressions`); the kind and unit
  // of each answer are fixed from then on. What `lookup` throws passes
  // through; a formula that cannot be compiled leaves compiled() false.
  FormulaProgram(const Formula& formula, const ParameterLookup& lookup);

  bool compiled() const { return compiled_; }

  // The parameter names, in the order evaluate expects their values.
  const std::vector<std::wstring>& parameters() const { return parameters_; }

  // The formula's value with parameters[k] the number of parameter k, in the
  // unit it had when compiled (a truth value: nonzero for true). A truth
  // result is 1.0 or 0.0. Only for a compiled program; never throws.
  double evaluate(const double* parameters) const;

  // The kind, unit and position of every result.
  bool isBoolean() const { return boolean_; }
  const Unit& unit() const { return unit_; }

  // The value the tree walk returns for the result `value`: a number with
  // the result's unit or a truth value, at the result's position.
  ConstantPtr toConstant(double value) const;

  enum class Op : uint8_t;
  struct Instruction;

 private:
  bool compile(const Formula& formula, const ParameterLookup& lookup);

  bool compiled_ = false;
  std::vector<std::wstring> parameters_;
  // Slots [0, parameters_.size()) take the parameters; the rest start as
  // `constants_` (folded values, then room for each operation's result).
  std::vector<double> constants_;
  std::vector<Instruction> code_;
  uint32_t slotCount_ = 0;
  uint32_t result_ = 0;
  bool boolean_ = false;
  Unit unit_;
  Position position_{0, 0};
};

enum class FormulaProgram::Op : uint8_t {
  kNegate,
  kAdd,
  kSubtract,
  kEqual,
  kGreater,
  kGreaterEqual,
  kLess,
  kLessEqual,
  kNotEqual,
  kMultiply,
  kDivide,
  kPower,
  kSin,
  kCos,
  kTan,
  kAsin,
  kAcos,
  kAtan,
  kExp,
  kLog,
  kLn,
  kSqrt,
  kAbs,
  kRound,
  kRoundUp,
  kRoundDown,
  kNot,
  kAnd,
  kOr,
  kTruthEqual,
  kTruthNotEqual,
  kIf,
};

// slot[out] = op(slot[a], slot[b], slot[c]) with `factor` the unit factor
// fixed at compile time: the conversion of b into a's unit for "+", "-" and
// the comparisons, the unit multiplier for "*" and "/", the conversion into
// radians for SIN, COS and TAN.
struct FormulaProgram::Instruction {
  Op op;
  uint32_t out;
  uint32_t a;
  uint32_t b;
  uint32_t c;
  double factor;
};

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_INTERNAL_FORMULAPROGRAM_H_
