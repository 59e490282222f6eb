#include <memory>
#include <typeinfo>
#include <vector>

#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace internal {
namespace {

// Calls `visit` with each child index of an expression; nothing for a leaf.
// The expression classes are told apart by their exact type: nothing derives
// from the operator, call and group classes.
template <typename Visit>
void ForEachChild(const Expression& expression, Visit visit) {
  const std::type_info& type = typeid(expression);
  if (type == typeid(UnaryOperatorExpression)) {
    visit(static_cast<const UnaryOperatorExpression&>(expression).operand);
  } else if (type == typeid(BinaryOperatorExpression)) {
    const auto& binary = static_cast<const BinaryOperatorExpression&>(expression);
    visit(binary.left);
    visit(binary.right);
  } else if (type == typeid(FunctionExpression)) {
    for (uint64_t argument : static_cast<const FunctionExpression&>(expression).arguments) {
      visit(argument);
    }
  } else if (type == typeid(ParenExpression)) {
    visit(static_cast<const ParenExpression&>(expression).inner);
  }
}

}  // namespace

std::vector<char> NeededExpressions(const Formula& formula) {
  const auto& expressions = formula.expressions;
  const uint64_t root = formula.root;
  if (root >= expressions.size() || !expressions[root]) throw FormulaException(1982);

  // Which expressions the root needs: parents stand after their children, so
  // one backward pass marks them all. A child that does not stand before its
  // parent (or is kNoExpression) makes the tree malformed.
  std::vector<char> needed(root + 1, 0);
  needed[root] = 1;
  for (uint64_t i = root + 1; i-- > 0;) {
    if (!needed[i]) continue;
    if (!expressions[i]) throw FormulaException(1982);
    ForEachChild(*expressions[i], [&](uint64_t child) {
      if (child >= i) throw FormulaException(1982, expressions[i]->position);
      needed[child] = 1;
    });
  }
  return needed;
}

std::shared_ptr<ConstantExpression> EvaluateFormula(const Formula& formula,
                                                    const ParameterLookup& lookup) {
  const auto& expressions = formula.expressions;
  const std::vector<char> needed = NeededExpressions(formula);
  const uint64_t root = formula.root;

  std::vector<ConstantPtr> values(root + 1);
  std::vector<ConstantPtr> arguments;
  for (uint64_t i = 0; i <= root; ++i) {
    if (!needed[i]) continue;
    const Expression& expression = *expressions[i];
    const std::type_info& type = typeid(expression);
    if (type == typeid(UnaryOperatorExpression)) {
      const auto& unary = static_cast<const UnaryOperatorExpression&>(expression);
      values[i] = unary.evaluate(values[unary.operand]);
    } else if (type == typeid(BinaryOperatorExpression)) {
      const auto& binary = static_cast<const BinaryOperatorExpression&>(expression);
      values[i] = binary.evaluate(values[binary.left], values[binary.right]);
    } else if (type == typeid(FunctionExpression)) {
      const auto& call = static_cast<const FunctionExpression&>(expression);
      arguments.clear();
      for (uint64_t argument : call.arguments) arguments.push_back(values[argument]);
      values[i] = call.evaluate(arguments);
    } else if (type == typeid(ParenExpression)) {
      values[i] = values[static_cast<const ParenExpression&>(expression).inner];
    } else if (auto* parameter = dynamic_cast<const ParameterExpression*>(&expression)) {
      values[i] = lookup ? lookup(parameter->name) : nullptr;
    } else if (auto constant = std::dynamic_pointer_cast<ConstantExpression>(expressions[i])) {
      values[i] = std::move(constant);
    } else {
      throw FormulaException(1982, expression.position);
    }
  }
  return values[root];
}

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll
