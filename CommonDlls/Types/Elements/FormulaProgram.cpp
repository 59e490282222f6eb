/*
 * Compiles a parsed formula into a flat list of double-valued instructions and runs that list for
 * new parameter values without walking the tree again. Compiling walks the needed expressions in
 * index order, so children come before parents, and evaluates each one through the tree walk with
 * the parameter values from `lookup`. An expression that depends on no parameter is folded into a
 * constant slot; any other becomes an instruction whose unit conversion is baked in as a factor.
 * The slots hold the parameters first, then constants and instruction outputs. Any case a fixed
 * result kind, unit and position cannot express makes compiling fail, and the program is left
 * empty.
 */
#include "Types/Elements/internal/FormulaProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

#include "Types/Elements/Formula.h"

namespace TypesDll {
namespace Property {
namespace internal {
namespace {

using Op = FormulaProgram::Op;
using Instruction = FormulaProgram::Instruction;

// Null for a null pointer or a constant of any other type.
const NumberConstantExpression* AsNumber(const ConstantPtr& value) {
  return dynamic_cast<const NumberConstantExpression*>(value.get());
}
const BooleanConstantExpression* AsBoolean(const ConstantPtr& value) {
  return dynamic_cast<const BooleanConstantExpression*>(value.get());
}

// A "^" whose base has this unit gives the base's unit back for every
// exponent: no dimension, or undefined, and no exponent anywhere.
bool UnitKeptByPower(const Unit& unit) {
  if (!unit.isDimensionless() && !unit.isUndefined()) return false;
  return std::all_of(unit.units.begin(), unit.units.end(),
                     [](const auto& entry) { return entry.second.exponent == 0; });
}

ConstantPtr MakeTruth(const Position& position, bool value) {
  auto truth = std::make_shared<BooleanConstantExpression>();
  truth->position = position;
  truth->value = value;
  return truth;
}

double Truth(bool value) { return value ? 1.0 : 0.0; }

// One operation on the slots, with the tree walk's arithmetic.
double Execute(const Instruction& i, const double* slot) {
  // Operand `a` is read for every op, so slot `i.a` must be valid even for ops that do not use it.
  const double a = slot[i.a];
  switch (i.op) {
    case Op::kNegate:
      return -a;
    case Op::kAdd:
      // `factor` converts the right value into the left operand's unit, as the tree walk does; it
      // is 1.0 when either unit is undefined.
      return a + slot[i.b] * i.factor;
    case Op::kSubtract:
      return a - slot[i.b] * i.factor;
    case Op::kEqual:
      return Truth(a == slot[i.b] * i.factor);
    case Op::kGreater:
      return Truth(a > slot[i.b] * i.factor);
    case Op::kGreaterEqual:
      return Truth(a >= slot[i.b] * i.factor);
    case Op::kLess:
      return Truth(a < slot[i.b] * i.factor);
    case Op::kLessEqual:
      return Truth(a <= slot[i.b] * i.factor);
    case Op::kNotEqual:
      return Truth(a != slot[i.b] * i.factor);
    case Op::kMultiply:
      // `factor` is the multiplier popped from the combined unit; the grouping follows the tree
      // walk, so results agree to the last bit.
      return (slot[i.b] * a) * i.factor;
    case Op::kDivide:
      return (a / slot[i.b]) * i.factor;
    case Op::kPower:
      return PowerValue(a, slot[i.b]);
    case Op::kSin:
      // `factor` turns the argument's angle unit into radians; it is 1.0 for an undefined unit.
      return std::sin(a * i.factor);
    case Op::kCos:
      return std::cos(a * i.factor);
    case Op::kTan:
      return std::tan(a * i.factor);
    case Op::kAsin:
      return std::asin(a);
    case Op::kAcos:
      return std::acos(a);
    case Op::kAtan:
      return std::atan(a);
    case Op::kExp:
      return std::exp(a);
    case Op::kLog:
      return std::log10(a);
    case Op::kLn:
      return std::log(a);
    case Op::kSqrt:
      return std::sqrt(a);
    case Op::kAbs:
      return std::fabs(a);
    case Op::kRound:
      return std::round(a);
    case Op::kRoundUp:
      return std::ceil(a);
    case Op::kRoundDown:
      return std::floor(a);
    case Op::kNot:
      // Truth values sit in slots as 1.0 and 0.0, and any nonzero value counts as true.
      return Truth(a == 0);
    case Op::kAnd:
      return Truth(a != 0 && slot[i.b] != 0);
    case Op::kOr:
      return Truth(a != 0 || slot[i.b] != 0);
    case Op::kTruthEqual:
      return Truth((a != 0) == (slot[i.b] != 0));
    case Op::kTruthNotEqual:
      return Truth((a != 0) != (slot[i.b] != 0));
    case Op::kIf:
      // Both branches were already computed by earlier instructions; IF only picks one slot.
      return a != 0 ? slot[i.b] : slot[i.c];
  }
  return a;
}

// The operation of a binary operator type other than "*", "/" and "^".
Op ComparingOp(int32_t type) {
  // Only "+", "-" and the comparisons reach here, and their samples have already been evaluated,
  // so the default case stands for "!=".
  switch (type) {
    case kPlus:
      return Op::kAdd;
    case kMinus:
      return Op::kSubtract;
    case kEqual:
      return Op::kEqual;
    case kGreater:
      return Op::kGreater;
    case kGreaterEqual:
      return Op::kGreaterEqual;
    case kLess:
      return Op::kLess;
    case kLessEqual:
      return Op::kLessEqual;
    default:
      return Op::kNotEqual;
  }
}

// The operation of a one-argument function kind other than NOT.
Op FunctionOp(int32_t kind) {
  // The two tables are parallel: the op at place k belongs to the kind at place k.
  static const Op kOps[] = {Op::kSin,  Op::kCos,   Op::kTan,     Op::kAsin,     Op::kAcos,
                            Op::kAtan, Op::kExp,   Op::kLog,     Op::kLn,       Op::kSqrt,
                            Op::kAbs,  Op::kRound, Op::kRoundUp, Op::kRoundDown};
  static const int32_t kKinds[] = {kSin, kCos, kTan,  kAsin, kAcos,  kAtan,    kExp,
                                   kLog, kLn,  kSqrt, kAbs,  kRound, kRoundUp, kRoundDown};
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    if (kKinds[k] == kind) return kOps[k];
  }
  return Op::kAbs;
}

// What compiling knows of one expression.
struct Node {
  // The tree walk's value of the expression with the compile-time
  // parameters: its kind, unit and position hold for every evaluation.
  ConstantPtr sample;
  // Depends on a parameter; else its value is folded into a slot.
  bool dynamic = false;
  // Index into the run-time slot array. A parameter's slot is its place in parameters_, and a "+"
  // or a group reuses its operand's slot.
  uint32_t slot = 0;
};

}  // namespace

bool IdenticalUnits(const Unit& a, const Unit& b) {
  // NaN multipliers count as equal here, unlike ==; the unit entries must match in order and
  // count.
  if (a.mult != b.mult && !(std::isnan(a.mult) && std::isnan(b.mult))) return false;
  return std::equal(a.units.begin(), a.units.end(), b.units.begin(), b.units.end(),
                    [](const auto& x, const auto& y) {
                      return x.first == y.first && x.second.name == y.second.name &&
                             x.second.prefix == y.second.prefix &&
                             x.second.exponent == y.second.exponent;
                    });
}

bool IdenticalValues(const ConstantPtr& a, const ConstantPtr& b) {
  if (a == nullptr || b == nullptr) return a == b;
  // A null pointer equals only another null pointer, and values at different positions never
  // compare equal.
  if (a->position != b->position) return false;
  const auto* x = AsNumber(a);
  const auto* y = AsNumber(b);
  if (x != nullptr || y != nullptr) {
    if (x == nullptr || y == nullptr || !IdenticalUnits(x->unit, y->unit)) return false;
    if (std::isnan(x->value) && std::isnan(y->value)) return true;
    // A bitwise comparison, so 0.0 and -0.0 differ, while two NaNs are equal whatever their bits.
    return std::memcmp(&x->value, &y->value, sizeof x->value) == 0;
  }
  const auto* s = dynamic_cast<const StringConstantExpression*>(a.get());
  const auto* t = dynamic_cast<const StringConstantExpression*>(b.get());
  if (s != nullptr || t != nullptr) return s != nullptr && t != nullptr && s->value == t->value;
  const auto* p = AsBoolean(a);
  const auto* q = AsBoolean(b);
  if (p != nullptr || q != nullptr) return p != nullptr && q != nullptr && p->value == q->value;
  const ConstantExpression* first = a.get();
  const ConstantExpression* second = b.get();
  // Any other constant types compare equal when their run-time types match.
  return typeid(*first) == typeid(*second);
}

FormulaProgram::FormulaProgram(const Formula& formula, const ParameterLookup& lookup) {
  compiled_ = compile(formula, lookup);
  // A half-finished compile may have filled these members, so they are emptied to leave a failed
  // program with no parameters, constants or code.
  if (!compiled_) {
    parameters_.clear();
    constants_.clear();
    code_.clear();
  }
}

bool FormulaProgram::compile(const Formula& formula, const ParameterLookup& lookup) {
  std::vector<char> needed;
  try {
    // NeededExpressions throws on a malformed formula, and that makes compiling fail rather than
    // propagate the exception.
    needed = NeededExpressions(formula);
  } catch (const FormulaException&) {
    return false;
  }
  const auto& expressions = formula.expressions;
  const uint64_t root = formula.root;

  // The parameters first, each name once, so their slots lead.
  std::map<std::wstring, uint32_t> slot_of_name;
  std::vector<ConstantPtr> parameter_values;
  // Expressions past the root are never looked at.
  for (uint64_t i = 0; i <= root; ++i) {
    const auto* parameter = dynamic_cast<const ParameterExpression*>(expressions[i].get());
    if (!needed[i] || parameter == nullptr || slot_of_name.count(parameter->name) != 0) continue;
    // A needed parameter with no lookup function cannot be compiled.
    if (!lookup) return false;
    ConstantPtr value = lookup(parameter->name);
    // Only numbers and truth values fit a double slot, so a text parameter makes compiling fail.
    if (AsNumber(value) == nullptr && AsBoolean(value) == nullptr) return false;
    // Every parameter is registered before any constant slot is made, so parameters_.size() stays
    // fixed while slots are being numbered.
    slot_of_name.emplace(parameter->name, static_cast<uint32_t>(parameters_.size()));
    parameters_.push_back(parameter->name);
    parameter_values.push_back(std::move(value));
  }

  const auto new_slot = [this](double value) {
    constants_.push_back(value);
    // Example: with one parameter, the first constant takes slot 1 and the second slot 2.
    return static_cast<uint32_t>(parameters_.size() + constants_.size() - 1);
  };
  const auto fold = [&](Node& node) {
    double value = 0.0;  // a text is never read by an operation
    if (const auto* number = AsNumber(node.sample)) value = number->value;
    if (const auto* truth = AsBoolean(node.sample)) value = Truth(truth->value);
    node.slot = new_slot(value);
  };
  const auto emit = [&](Node& node, Op op, uint32_t a, uint32_t b = 0, uint32_t c = 0,
                        double factor = 1.0) {
    // The output slot starts at 0.0 in constants_ and is overwritten each time the program runs.
    // For "2 * x", slot 0 is x, slot 1 holds the folded 2, slot 2 holds the output, and the one
    // instruction is kMultiply with out 2, a 1 and b 0.
    node.slot = new_slot(0.0);
    code_.push_back({op, node.slot, a, b, c, factor});
  };

  std::vector<Node> nodes(root + 1);
  std::vector<ConstantPtr> arguments;
  try {
    for (uint64_t i = 0; i <= root; ++i) {
      if (!needed[i]) continue;
      const Expression& expression = *expressions[i];
      const std::type_info& type = typeid(expression);
      Node& node = nodes[i];
      if (type == typeid(UnaryOperatorExpression)) {
        const auto& unary = static_cast<const UnaryOperatorExpression&>(expression);
        const Node& operand = nodes[unary.operand];
        // The sample is evaluated first so that any FormulaException happens at compile time and
        // fails the compile.
        node.sample = unary.evaluate(operand.sample);
        node.dynamic = operand.dynamic;
        if (!node.dynamic) {
          fold(node);
        } else if (unary.type == kMinus) {
          emit(node, Op::kNegate, operand.slot);
        } else {
          node.slot = operand.slot;  // "+" keeps the number
        }
      } else if (type == typeid(BinaryOperatorExpression)) {
        const auto& binary = static_cast<const BinaryOperatorExpression&>(expression);
        const Node& left = nodes[binary.left];
        const Node& right = nodes[binary.right];
        node.sample = binary.evaluate(left.sample, right.sample);
        node.dynamic = left.dynamic || right.dynamic;
        if (!node.dynamic) {
          fold(node);
          continue;
        }
        const NumberConstantExpression* a = AsNumber(left.sample);
        const NumberConstantExpression* b = AsNumber(right.sample);
        // The sample already passed evaluate, so if the operands are not both numbers they share
        // one kind. For two truth values, evaluate accepts only "=" and "!=".
        if (a == nullptr || b == nullptr) {
          // Two truth values (texts never depend on a parameter).
          if (AsBoolean(left.sample) == nullptr) return false;
          emit(node, binary.type == kEqual ? Op::kTruthEqual : Op::kTruthNotEqual, left.slot,
               right.slot);
          continue;
        }
        switch (binary.type) {
          case kTimes:
            emit(node, Op::kMultiply, left.slot, right.slot, 0, (a->unit * b->unit).popMult());
            break;
          case kDivide:
            emit(node, Op::kDivide, left.slot, right.slot, 0, (a->unit / b->unit).popMult());
            break;
          case kPower:
            // The unit of the power follows the exponent's number.
            if (right.dynamic && !UnitKeptByPower(a->unit)) return false;
            emit(node, Op::kPower, left.slot, right.slot);
            break;
          default: {
            double factor = 1.0;
            // An undefined unit matches any unit, so no conversion is applied in that case.
            if (!a->unit.isUndefined() && !b->unit.isUndefined()) {
              a->unit.convertFrom(b->unit, factor);
            }
            emit(node, ComparingOp(binary.type), left.slot, right.slot, 0, factor);
            break;
          }
        }
      } else if (type == typeid(FunctionExpression)) {
        const auto& call = static_cast<const FunctionExpression&>(expression);
        arguments.clear();
        for (uint64_t argument : call.arguments) {
          arguments.push_back(nodes[argument].sample);
          // A call depends on a parameter when any one of its arguments does.
          node.dynamic = node.dynamic || nodes[argument].dynamic;
        }
        node.sample = call.evaluate(arguments);
        if (!node.dynamic) {
          fold(node);
          continue;
        }
        const auto slot = [&](size_t k) { return nodes[call.arguments[k]].slot; };
        switch (call.kind) {
          case kNot:
            emit(node, Op::kNot, slot(0));
            break;
          case kAnd:
          case kOr:
            emit(node, call.kind == kAnd ? Op::kAnd : Op::kOr, slot(0), slot(1));
            break;
          case kIf: {
            const Node& condition = nodes[call.arguments[0]];
            if (!condition.dynamic) {
              // With a fixed condition, the call aliases the chosen branch's slot and emits no
              // instruction.
              node.slot = slot(AsBoolean(condition.sample)->value ? 1 : 2);
              break;
            }
            // Both outcomes must have one kind and unit.
            arguments[0] = MakeTruth(condition.sample->position, true);
            const ConstantPtr when_true = call.evaluate(arguments);
            arguments[0] = MakeTruth(condition.sample->position, false);
            const ConstantPtr when_false = call.evaluate(arguments);
            const auto* true_number = AsNumber(when_true);
            const auto* false_number = AsNumber(when_false);
            if (true_number != nullptr && false_number != nullptr) {
              if (!IdenticalUnits(true_number->unit, false_number->unit)) return false;
            } else if (AsBoolean(when_true) == nullptr) {
              return false;  // a text chosen by a parameter
            }
            emit(node, Op::kIf, slot(0), slot(1), slot(2));
            break;
          }
          default: {
            double factor = 1.0;
            // The tree walk's conversion is repeated here: an angle unit becomes a factor into
            // radians, while the other functions read the raw number.
            const Unit& unit = AsNumber(arguments[0])->unit;
            if ((call.kind == kSin || call.kind == kCos || call.kind == kTan) &&
                !unit.isUndefined()) {
              Unit(SingleUnit(SingleUnit::NameEnum::Radian, SingleUnit::PrefixEnum::None, 1))
                  .convertFrom(unit, factor);
            }
            emit(node, FunctionOp(call.kind), slot(0), 0, 0, factor);
            break;
          }
        }
      } else if (type == typeid(ParenExpression)) {
        // A group copies its inner node, including its slot, sample and position.
        node = nodes[static_cast<const ParenExpression&>(expression).inner];
      } else if (auto* parameter = dynamic_cast<const ParameterExpression*>(&expression)) {
        // The first loop registered every needed parameter up to the root, so this lookup by name
        // finds its slot.
        const uint32_t k = slot_of_name.at(parameter->name);
        node.sample = parameter_values[k];
        node.dynamic = true;
        node.slot = k;
      } else if (auto constant = std::dynamic_pointer_cast<ConstantExpression>(expressions[i])) {
        node.sample = std::move(constant);
        fold(node);
      } else {
        return false;
      }
    }
  } catch (const FormulaException&) {
    return false;
  }

  const Node& result = nodes[root];
  if (const auto* number = AsNumber(result.sample)) {
    // The result's kind and unit are fixed at compile time, and toConstant attaches them to every
    // run.
    unit_ = number->unit;
  } else if (AsBoolean(result.sample) != nullptr) {
    boolean_ = true;
  } else {
    return false;  // a text, or no value
  }
  position_ = result.sample->position;
  result_ = result.slot;
  // The total number of slots: parameters, then constants, including instruction outputs.
  slotCount_ = static_cast<uint32_t>(parameters_.size() + constants_.size());
  return true;
}

double FormulaProgram::evaluate(const double* parameters) const {
  // Up to 64 slots live on the stack; a larger program allocates them per call.
  constexpr size_t kInlineSlots = 64;
  double inline_slots[kInlineSlots];
  std::unique_ptr<double[]> heap;
  double* slot = inline_slots;
  if (slotCount_ > kInlineSlots) {
    heap.reset(new double[slotCount_]);
    slot = heap.get();
  }
  const size_t count = parameters_.size();
  // `parameters` must hold one value per name in parameters_, in that order, with truth values
  // given as 0 or nonzero.
  std::copy(parameters, parameters + count, slot);
  std::copy(constants_.begin(), constants_.end(), slot + count);
  // Instructions were emitted in child-before-parent order, so each one reads only slots that are
  // already set.
  for (const Instruction& instruction : code_) {
    slot[instruction.out] = Execute(instruction, slot);
  }
  return slot[result_];
}

ConstantPtr FormulaProgram::toConstant(double value) const {
  // For a truth result, any nonzero value gives true.
  if (boolean_) return MakeTruth(position_, value != 0);
  auto number = std::make_shared<NumberConstantExpression>();
  number->position = position_;
  number->value = value;
  number->unit = unit_;
  return number;
}

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll
