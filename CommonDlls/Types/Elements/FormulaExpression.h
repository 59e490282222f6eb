// The expression tree of a parsed formula and the evaluation rules of its
// operators and functions.
//
// Expressions are held by shared pointer and told apart by their run-time
// type. A parsed formula keeps them in Formula::expressions; children refer
// to each other by index into that list and always stand before their
// parents. kNoExpression (all bits set) is the index of an expression that is
// not in the list.
//
// Evaluation is bottom-up and the caller's walk: each operator or function
// expression turns the already evaluated values of its children into a new
// constant (not in the list, positioned at the expression evaluated). Units
// convert and combine as Unit does; a number's undefined unit matches any
// unit. Every failure is a FormulaException:
//   1968 ASIN, ACOS, ATAN, EXP, LOG, LN of a number with a unit
//   1969 SIN, COS, TAN of a number that is neither undefined nor an angle
//   1970 SQRT of a unit with an odd exponent
//   1972 "^" with a non-integral exponent on a number with a unit, or a unit
//        power whose exponent leaves the 32-bit range
//   1974 "^" with an exponent that has a unit
//   1975 "+", "-", a comparison or IF's branches with units of two kinds
//        (carries both units)
//   1978 an unknown operator type; a function given a number of values it
//        does not take
//   1982 a unary operator other than "+" and "-"
//   1983 a value of the wrong kind
// No lock; evaluation reads only its arguments and the expression.
#ifndef TYPES_ELEMENTS_FORMULAEXPRESSION_H_
#define TYPES_ELEMENTS_FORMULAEXPRESSION_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Types/Elements/FormulaException.h"
#include "Types/Elements/Unit.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

constexpr uint64_t kNoExpression = std::numeric_limits<uint64_t>::max();

class ConstantExpression;
using ConstantPtr = std::shared_ptr<ConstantExpression>;

class TYPES_API Expression {
 public:
  virtual ~Expression() {}

  // Place in Formula::expressions, or kNoExpression.
  uint64_t index = kNoExpression;
  Position position{0, 0};
};

// An operator, separator, function keyword or stray unit keyword while the
// parser works; never in Formula::expressions.
class TYPES_API UnresolvedToken : public Expression {
 public:
  // Place of the token in Formula::tokens.
  uint64_t tokenIndex = 0;
};

class TYPES_API ConstantExpression : public Expression {};

class TYPES_API NumberConstantExpression : public ConstantExpression {
 public:
  double value = 0.0;
  Unit unit;
};

class TYPES_API StringConstantExpression : public ConstantExpression {
 public:
  std::wstring value;
};

class TYPES_API BooleanConstantExpression : public ConstantExpression {
 public:
  bool value = false;
};

class TYPES_API VariableExpression : public Expression {};

// A reference to another parameter, by name; its value is the caller's.
class TYPES_API ParameterExpression : public VariableExpression {
 public:
  std::wstring name;
};

class TYPES_API UnaryOperatorExpression : public Expression {
 public:
  // "+" keeps the operand's value, "-" flips its sign (0 gives -0.0); the
  // unit is the operand's, mult included. Any other type throws 1982, an
  // operand that is not a number 1983.
  ConstantPtr evaluate(const ConstantPtr& operand) const;

  // Operator type (1 "+" ... 11 "!=").
  int32_t type = 0;
  uint64_t operand = kNoExpression;
};

class TYPES_API BinaryOperatorExpression : public Expression {
 public:
  // Two numbers: "+", "-" and the comparisons convert the right value into
  // the left unit when neither is undefined; "*" and "/" combine the units
  // and apply their multiplier; "^" forms a whole power of at most 4096
  // steps step by step (repeated multiplication or division) and any longer
  // one, like a fractional power, with std::pow.
  // Two texts: "+" joins them, the comparisons compare UTF-16 code units.
  // Two truth values: "=" and "!=".
  ConstantPtr evaluate(const ConstantPtr& left, const ConstantPtr& right) const;

  int32_t type = 0;
  uint64_t left = kNoExpression;
  uint64_t right = kNoExpression;
};

class TYPES_API FunctionExpression : public Expression {
 public:
  // `values` are the arguments' values in call order (AND and OR take both
  // evaluated). Trigonometric functions take radians (or an angle unit),
  // inverse ones give radians; ROUND rounds halves away from zero.
  ConstantPtr evaluate(const std::vector<ConstantPtr>& values) const;

  // Function kind (1 SIN ... 19 ROUNDDOWN).
  int32_t kind = 0;
  std::vector<uint64_t> arguments;
};

class TYPES_API ParenExpression : public Expression {
 public:
  uint64_t inner = kNoExpression;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FORMULAEXPRESSION_H_
