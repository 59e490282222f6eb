#include <memory>
#include <vector>

#include "Types/Elements/Formula.h"
#include "Types/Elements/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace internal {
namespace {

// The children of an expression, by index; empty for a leaf.
std::vector<uint64_t> ChildrenOf(const Expression& expression) {
  if (auto* unary = dynamic_cast<const UnaryOperatorExpression*>(&expression)) {
    return {unary->operand};
  }
  if (auto* binary = dynamic_cast<const BinaryOperatorExpression*>(&expression)) {
    return {binary->left, binary->right};
  }
  if (auto* call = dynamic_cast<const FunctionExpression*>(&expression)) return call->arguments;
  if (auto* group = dynamic_cast<const ParenExpression*>(&expression)) return {group->inner};
  return {};
}

}  // namespace

std::shared_ptr<ConstantExpression> EvaluateFormula(const Formula& formula,
                                                    const ParameterLookup& lookup) {
  const auto& expressions = formula.expressions;
  const uint64_t root = formula.root;
  if (root >= expressions.size() || !expressions[root]) throw FormulaException(1982);

  // Which expressions the root needs: parents stand after their children, so
  // one backward pass marks them all. A child that does not stand before its
  // parent (or is kNoExpression) makes the tree malformed.
  std::vector<bool> needed(root + 1, false);
  needed[root] = true;
  for (uint64_t i = root + 1; i-- > 0;) {
    if (!needed[i]) continue;
    if (!expressions[i]) throw FormulaException(1982);
    for (uint64_t child : ChildrenOf(*expressions[i])) {
      if (child >= i) throw FormulaException(1982, expressions[i]->position);
      needed[child] = true;
    }
  }

  std::vector<ConstantPtr> values(root + 1);
  for (uint64_t i = 0; i <= root; ++i) {
    if (!needed[i]) continue;
    const Expression& expression = *expressions[i];
    if (auto* unary = dynamic_cast<const UnaryOperatorExpression*>(&expression)) {
      values[i] = unary->evaluate(values[unary->operand]);
    } else if (auto* binary = dynamic_cast<const BinaryOperatorExpression*>(&expression)) {
      values[i] = binary->evaluate(values[binary->left], values[binary->right]);
    } else if (auto* call = dynamic_cast<const FunctionExpression*>(&expression)) {
      std::vector<ConstantPtr> arguments;
      arguments.reserve(call->arguments.size());
      for (uint64_t argument : call->arguments) arguments.push_back(values[argument]);
      values[i] = call->evaluate(arguments);
    } else if (auto* group = dynamic_cast<const ParenExpression*>(&expression)) {
      values[i] = values[group->inner];
    } else if (auto* parameter = dynamic_cast<const ParameterExpression*>(&expression)) {
      values[i] = lookup ? lookup(parameter->name) : nullptr;
    } else if (std::dynamic_pointer_cast<ConstantExpression>(expressions[i])) {
      values[i] = std::static_pointer_cast<ConstantExpression>(expressions[i]);
    } else {
      throw FormulaException(1982, expression.position);
    }
  }
  return values[root];
}

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll
