/*
 * Evaluates formula expression nodes once their operands are constants: unary signs, binary
 * arithmetic and comparisons, and the built-in functions. Each result is a new number, text or
 * truth constant carrying the node's position. Operand kinds are told apart by dynamic_cast
 * through AsNumber, AsString and AsBoolean. Unit arithmetic uses Unit's operators, wrapped in
 * AtPosition so that a unit error raised without a position gets the node's. ReadExponent sorts an
 * exponent into whole within int32, whole beyond int32, or fractional; PowerValue uses that to
 * compute the value and Power uses it to choose the result unit.
 */
#include "Types/Elements/FormulaExpression.h"

#include <cmath>
#include <limits>

#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace {

constexpr double kPi = 3.141592653589793;

using namespace internal;

const NumberConstantExpression* AsNumber(const ConstantPtr& value) {
  return dynamic_cast<const NumberConstantExpression*>(value.get());
}
const StringConstantExpression* AsString(const ConstantPtr& value) {
  return dynamic_cast<const StringConstantExpression*>(value.get());
}
const BooleanConstantExpression* AsBoolean(const ConstantPtr& value) {
  return dynamic_cast<const BooleanConstantExpression*>(value.get());
}

// A plain unit escapes dimension checks. Exponents, ASIN, ACOS, ATAN, EXP, LOG and LN accept only
// plain operands.
bool IsPlain(const Unit& unit) { return unit.isDimensionless() || unit.isUndefined(); }

ConstantPtr MakeNumber(const Position& position, double value, const Unit& unit) {
  auto result = std::make_shared<NumberConstantExpression>();
  result->position = position;
  result->value = value;
  result->unit = unit;
  return result;
}

ConstantPtr MakeString(const Position& position, const std::wstring& value) {
  auto result = std::make_shared<StringConstantExpression>();
  result->position = position;
  result->value = value;
  return result;
}

ConstantPtr MakeBoolean(const Position& position, bool value) {
  auto result = std::make_shared<BooleanConstantExpression>();
  result->position = position;
  result->value = value;
  return result;
}

// This is the radian with no prefix and exponent 1. SIN, COS and TAN convert their angles into it,
// and ASIN, ACOS and ATAN label their results with it.
Unit RadianUnit() {
  return Unit(SingleUnit(SingleUnit::NameEnum::Radian, SingleUnit::PrefixEnum::None, 1));
}

// PI() carries this unit, so it adopts its partner's unit in + and -. For example, PI() + 2 mm
// skips conversion and yields about 5.1416 with the unit mm.
Unit UndefinedUnit() {
  Unit unit;
  unit.setUndefined();
  return unit;
}

// Runs a unit operation and gives an error it raises without a position the
// position of the expression being evaluated.
template <typename Operation>
auto AtPosition(const Position& position, Operation operation) -> decltype(operation()) {
  // Only FormulaException is caught. It is caught by reference and rethrown with a bare throw, so
  // the position set here stays on the original object.
  try {
    return operation();
  } catch (FormulaException& error) {
    if (!error.position) error.position = position;
    throw;
  }
}

// Any type other than the five listed cases falls to <=. Callers reach this only after
// IsComparison.
bool Compare(int32_t type, double left, double right) {
  switch (type) {
    case kEqual:
      return left == right;
    case kNotEqual:
      return left != right;
    case kGreater:
      return left > right;
    case kGreaterEqual:
      return left >= right;
    case kLess:
      return left < right;
    default:
      return left <= right;
  }
}

// Texts compare by their UTF-16 code units; a prefix is the smaller.
bool Compare(int32_t type, const std::wstring& left, const std::wstring& right) {
  // The compare is by code unit, so case matters: "B" < "a" is true, because uppercase letters
  // come first.
  const int order = left.compare(right);
  switch (type) {
    case kEqual:
      return order == 0;
    case kNotEqual:
      return order != 0;
    case kGreater:
      return order > 0;
    case kGreaterEqual:
      return order >= 0;
    case kLess:
      return order < 0;
    default:
      return order <= 0;
  }
}

// Every type value from kEqual through kNotEqual counts as a comparison, so this depends on how
// those constants are ordered.
bool IsComparison(int32_t type) { return type >= kEqual && type <= kNotEqual; }

// Left ^ exponent for two numbers whose exponent unit is plain.
ConstantPtr Power(const Position& position, const NumberConstantExpression& left, double exponent) {
  // The value is computed before any unit check. For example, (2 m) ^ 3 gives 8 with unit m raised
  // to 3.
  const double value = internal::PowerValue(left.value, exponent);
  int32_t n = 0;
  switch (internal::ReadExponent(exponent, n)) {
    case internal::ExponentForm::kWhole: {
      const Unit unit = AtPosition(position, [&] { return left.unit ^ n; });
      return MakeNumber(position, value, unit);
    }
    case internal::ExponentForm::kWholeBeyond:
      // Beyond the 32-bit range only a unit without exponents keeps its form.
      for (const auto& entry : left.unit.units) {
        if (entry.second.exponent != 0) throw FormulaException(1972, position);
      }
      return MakeNumber(position, value, left.unit);
    case internal::ExponentForm::kFraction:
      break;
  }
  // Only fractional exponents reach this line. (4 m) ^ 0.5 throws 1972, while 4 ^ 0.5 gives 2 with
  // the left operand's plain unit. A square root of an area goes through SQRT instead.
  if (!IsPlain(left.unit)) throw FormulaException(1972, position);
  return MakeNumber(position, value, left.unit);
}

}  // namespace

namespace internal {

ExponentForm ReadExponent(double exponent, int32_t& n) {
  const double whole = std::round(exponent);
  // An exponent counts as whole when it lies within kIntegralTolerance of its rounding. NaN, and
  // infinity (where inf - inf gives NaN), fail the < test and are treated as fractional.
  if (!(std::fabs(exponent - whole) < kIntegralTolerance)) return ExponentForm::kFraction;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // For example, 3e10 is whole but beyond int32, so n is left as it was.
  if (whole < kMin || whole > kMax) return ExponentForm::kWholeBeyond;
  n = static_cast<int32_t>(whole);
  return ExponentForm::kWhole;
}

// Whole exponents within int32 go to RepeatedPower. Larger whole exponents use pow with the
// rounded exponent, so near-whole values are snapped. Fractions use pow as given.
double PowerValue(double base, double exponent) {
  int32_t n = 0;
  switch (ReadExponent(exponent, n)) {
    case ExponentForm::kWhole:
      return RepeatedPower(base, n);
    case ExponentForm::kWholeBeyond:
      return std::pow(base, std::round(exponent));
    case ExponentForm::kFraction:
      break;
  }
  return std::pow(base, exponent);
}

}  // namespace internal

ConstantPtr UnaryOperatorExpression::evaluate(const ConstantPtr& operand) const {
  // Only + and - are unary. The operand must be a number (otherwise 1983), and its unit carries
  // over unchanged.
  if (type != kPlus && type != kMinus) throw FormulaException(1982, position);
  const NumberConstantExpression* number = AsNumber(operand);
  if (number == nullptr) throw FormulaException(1983, position);
  return MakeNumber(position, type == kMinus ? -number->value : number->value, number->unit);
}

ConstantPtr BinaryOperatorExpression::evaluate(const ConstantPtr& left,
                                               const ConstantPtr& right) const {
  // Number pairs are tried first, then text pairs, then truth pairs. Any mixed pair, such as a
  // number and a text, ends in 1983 at the bottom.
  const NumberConstantExpression* left_number = AsNumber(left);
  const NumberConstantExpression* right_number = AsNumber(right);
  if (left_number != nullptr && right_number != nullptr) {
    const NumberConstantExpression& a = *left_number;
    const NumberConstantExpression& b = *right_number;
    switch (type) {
      case kTimes: {
        Unit product = AtPosition(position, [&] { return a.unit * b.unit; });
        // The value is scaled by whatever factor popMult returns for the combined unit, before the
        // unit is stored.
        const double value = (b.value * a.value) * product.popMult();
        return MakeNumber(position, value, product);
      }
      case kDivide: {
        Unit quotient = AtPosition(position, [&] { return a.unit / b.unit; });
        const double value = (a.value / b.value) * quotient.popMult();
        return MakeNumber(position, value, quotient);
      }
      case kPower:
        // The exponent must be plain, so 2 ^ (3 m) throws 1974.
        if (!IsPlain(b.unit)) throw FormulaException(1974, position);
        return Power(position, a, b.value);
      case kPlus:
      case kMinus:
      case kEqual:
      case kGreater:
      case kGreaterEqual:
      case kLess:
      case kLessEqual:
      case kNotEqual:
        break;
      default:
        throw FormulaException(1978, position);
    }
    // When both units are defined, convertFrom rewrites right_value into the left unit. If it
    // refuses, 1975 is thrown carrying both units. The result keeps the left unit.
    double right_value = b.value;
    if (!a.unit.isUndefined() && !b.unit.isUndefined() &&
        !a.unit.convertFrom(b.unit, right_value)) {
      throw FormulaException(1975, position, a.unit, b.unit);
    }
    if (IsComparison(type)) return MakeBoolean(position, Compare(type, a.value, right_value));
    // An undefined left unit takes the right one. When both are undefined, the result stays
    // undefined.
    const Unit& unit = a.unit.isUndefined() ? b.unit : a.unit;
    const double value = type == kPlus ? a.value + right_value : a.value - right_value;
    return MakeNumber(position, value, unit);
  }

  const StringConstantExpression* left_text = AsString(left);
  const StringConstantExpression* right_text = AsString(right);
  if (left_text != nullptr && right_text != nullptr) {
    // Texts support only + (concatenation, "a" + "b" gives "ab") and the comparisons.
    if (type == kPlus) return MakeString(position, left_text->value + right_text->value);
    if (IsComparison(type)) {
      return MakeBoolean(position, Compare(type, left_text->value, right_text->value));
    }
    throw FormulaException(1983, position);
  }

  const BooleanConstantExpression* left_truth = AsBoolean(left);
  const BooleanConstantExpression* right_truth = AsBoolean(right);
  // Truths support only = and !=. Ordering comparisons and arithmetic on truths fall through to
  // 1983.
  if (left_truth != nullptr && right_truth != nullptr && (type == kEqual || type == kNotEqual)) {
    const bool equal = left_truth->value == right_truth->value;
    return MakeBoolean(position, type == kEqual ? equal : !equal);
  }
  throw FormulaException(1983, position);
}

ConstantPtr FunctionExpression::evaluate(const std::vector<ConstantPtr>& values) const {
  // The switch chooses by argument count first, then by kind. A known function called with the
  // wrong count, such as SIN with two arguments, gets 1978.
  switch (values.size()) {
    case 0:
      if (kind != kPiFunction) throw FormulaException(1978, position);
      return MakeNumber(position, kPi, UndefinedUnit());

    case 1: {
      if (kind == kNot) {
        const BooleanConstantExpression* truth = AsBoolean(values[0]);
        if (truth == nullptr) throw FormulaException(1983, position);
        return MakeBoolean(position, !truth->value);
      }
      const NumberConstantExpression* number = AsNumber(values[0]);
      if (number == nullptr) throw FormulaException(1983, position);
      const double x = number->value;
      const Unit& unit = number->unit;
      switch (kind) {
        case kSin:
        case kCos:
        case kTan: {
          // The argument must be an angle or undefined, so SIN(2 m) throws 1969.
          if (!unit.isUndefined() && !unit.isType(SingleUnit::DimensionEnum::Angle, 1)) {
            throw FormulaException(1969, position);
          }
          // A number without a unit is taken as radians.
          double radians = x;
          if (!unit.isUndefined()) RadianUnit().convertFrom(unit, radians);
          const double result = kind == kSin   ? std::sin(radians)
                                : kind == kCos ? std::cos(radians)
                                               : std::tan(radians);
          return MakeNumber(position, result, Unit());
        }
        case kAsin:
        case kAcos:
        case kAtan: {
          if (!IsPlain(unit)) throw FormulaException(1968, position);
          const double result = kind == kAsin   ? std::asin(x)
                                : kind == kAcos ? std::acos(x)
                                                : std::atan(x);
          return MakeNumber(position, result, RadianUnit());
        }
        case kExp:
        case kLog:
        case kLn: {
          if (!IsPlain(unit)) throw FormulaException(1968, position);
          const double result = kind == kExp   ? std::exp(x)
                                : kind == kLog ? std::log10(x)
                                               : std::log(x);
          return MakeNumber(position, result, Unit());
        }
        case kSqrt:
          // SQRT accepts plain or square units. The result unit comes from the unit's own sqrt,
          // and any error it raises is tagged with the position.
          if (!IsPlain(unit) && !unit.isSquare()) throw FormulaException(1970, position);
          return MakeNumber(position, std::sqrt(x),
                            AtPosition(position, [&] { return unit.sqrt(); }));
        case kAbs:
          return MakeNumber(position, std::fabs(x), unit);
        case kRound:
          // std::round rounds halves away from zero, so ROUND(-2.5) gives -3. ROUNDUP uses ceil,
          // so ROUNDUP(-2.5) gives -2.
          return MakeNumber(position, std::round(x), unit);
        case kRoundUp:
          return MakeNumber(position, std::ceil(x), unit);
        case kRoundDown:
          return MakeNumber(position, std::floor(x), unit);
        default:
          throw FormulaException(1978, position);
      }
    }

    case 2: {
      if (kind != kAnd && kind != kOr) throw FormulaException(1978, position);
      const BooleanConstantExpression* a = AsBoolean(values[0]);
      const BooleanConstantExpression* b = AsBoolean(values[1]);
      // Both arguments arrive already evaluated, so each must be a truth even when the first alone
      // decides the result.
      if (a == nullptr || b == nullptr) throw FormulaException(1983, position);
      return MakeBoolean(position, kind == kAnd ? (a->value && b->value) : (a->value || b->value));
    }

    case 3: {
      if (kind != kIf) throw FormulaException(1978, position);
      const BooleanConstantExpression* condition = AsBoolean(values[0]);
      if (condition == nullptr) throw FormulaException(1983, position);
      // Both branches arrive evaluated and must be of the same kind. Only the choice between them
      // depends on the condition.
      const ConstantPtr& chosen = condition->value ? values[1] : values[2];
      const ConstantPtr& other = condition->value ? values[2] : values[1];
      if (AsBoolean(values[1]) != nullptr && AsBoolean(values[2]) != nullptr) {
        // Both branches are truths, so AsBoolean(chosen) is never null here.
        return MakeBoolean(position, AsBoolean(chosen)->value);
      }
      if (AsString(values[1]) != nullptr && AsString(values[2]) != nullptr) {
        return MakeString(position, AsString(chosen)->value);
      }
      const NumberConstantExpression* when_true = AsNumber(values[1]);
      const NumberConstantExpression* when_false = AsNumber(values[2]);
      if (when_true == nullptr || when_false == nullptr) throw FormulaException(1983, position);
      // Units of different types are refused even for the branch not taken. IF(c, 2 m, 3 s) throws
      // 1975.
      if (!when_true->unit.isUndefined() && !when_false->unit.isUndefined() &&
          !when_true->unit.isSameType(when_false->unit)) {
        throw FormulaException(1975, position, when_true->unit, when_false->unit);
      }
      // The chosen branch as it is, not converted; an undefined unit takes
      // the other branch's.
      const NumberConstantExpression& picked = *AsNumber(chosen);
      // IF(true, PI(), 2 mm) picks PI's value and takes mm from the other branch.
      const Unit& unit = picked.unit.isUndefined() ? AsNumber(other)->unit : picked.unit;
      return MakeNumber(position, picked.value, unit);
    }

    default:
      // Four or more arguments match no function.
      throw FormulaException(1978, position);
  }
}

}  // namespace Property
}  // namespace TypesDll
