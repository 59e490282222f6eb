/*
 * Builds query trees. A builder holds one group node, and each where call wraps a condition in a
 * leaf with its fixed cost and appends it; appending recomputes the group's cost as the lowest of
 * its children. WhereGroupOr and WhereNot fill a fresh group through a nested builder on it and
 * then append that group, the latter wrapped in a Not node with the same cost. Build shares the
 * builder's root rather than copying it, so later calls still change an expression already built.
 */
#include "Wrenlib/API/Query/QueryBuilder.h"

#include <utility>

#include "Wrenlib/API/Query/internal/ExprNode.h"

namespace DBQuery {

namespace {

ExprNode::Ptr NewGroup(NodeType type) {
  ExprNode::Ptr group = ExprNode::create();
  group->type = type;
  group->cost = 0;
  return group;
}

Condition MakeCondition(ConditionType type, int32_t cost) {
  Condition condition;
  condition.type = type;
  condition.cost = cost;
  return condition;
}

}  // namespace

// The default root is an And group, so successive where calls combine with And.
QueryBuilder::QueryBuilder() : node(NewGroup(NodeType::And)) {}

QueryBuilder::QueryBuilder(OnGroup, ExprNode::Ptr group) : node(std::move(group)) {}

QueryBuilder& QueryBuilder::whereKindIn(std::vector<ElemTipusa> kinds) {
  Condition condition = MakeCondition(ConditionType::KindIn, 1);
  condition.kinds = std::move(kinds);
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::whereBuilding(int32_t buildingId) {
  Condition condition = MakeCondition(ConditionType::BuildingEquals, 2);
  condition.buildingId = buildingId;
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::whereLevel(int32_t levelId) {
  Condition condition = MakeCondition(ConditionType::LevelEquals, 2);
  condition.levelId = levelId;
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::WherePropertyEquals(const std::wstring& name, int32_t value) {
  return addPropertyEquals(name, PropertyValue(value));
}

QueryBuilder& QueryBuilder::WherePropertyEquals(const std::wstring& name, double value) {
  return addPropertyEquals(name, PropertyValue(value));
}

QueryBuilder& QueryBuilder::WherePropertyEquals(const std::wstring& name,
                                                const std::wstring& value) {
  return addPropertyEquals(name, PropertyValue(value));
}

QueryBuilder& QueryBuilder::WherePropertyInRange(const std::wstring& name, double min, double max) {
  Condition condition = MakeCondition(ConditionType::PropertyInRange, 10);
  condition.propertyName = name;
  condition.min = min;
  condition.max = max;
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::WherePropertyContains(const std::wstring& name,
                                                  const std::wstring& text) {
  Condition condition = MakeCondition(ConditionType::PropertyContains, 10);
  condition.propertyName = name;
  condition.value = PropertyValue(text);
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::WhereHook(int32_t cost, Condition::HookFn hook) {
  Condition condition = MakeCondition(ConditionType::Hook, cost);
  condition.hook = std::move(hook);
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::WhereGroupOr(const Fill& fill) {
  ExprNode::Ptr group = NewGroup(NodeType::Or);
  QueryBuilder inner(OnGroup{}, group);
  // The group is made before the fill is checked, but an empty fill throws before anything is
  // appended to this builder.
  if (!fill) throw std::bad_function_call();
  fill(inner);
  // The Or takes the cost of its cheapest child, e.g. children of cost 1 and 10 give 1; an empty
  // Or gets 0.
  RecomputeCost(*group);
  append(std::move(group));
  return *this;
}

QueryBuilder& QueryBuilder::WhereNot(const Fill& fill) {
  // The negated conditions go into one And group, so WhereNot negates all of them together, not
  // each one.
  ExprNode::Ptr group = NewGroup(NodeType::And);
  QueryBuilder inner(OnGroup{}, group);
  if (!fill) throw std::bad_function_call();
  fill(inner);
  RecomputeCost(*group);
  ExprNode::Ptr negation = ExprNode::create();
  negation->type = NodeType::Not;
  negation->cost = group->cost;
  negation->children.push_back(std::move(group));
  append(std::move(negation));
  return *this;
}

QueryExpression QueryBuilder::Build() const { return QueryExpression{node}; }

QueryBuilder& QueryBuilder::addPropertyEquals(const std::wstring& name, PropertyValue value) {
  Condition condition = MakeCondition(ConditionType::PropertyEquals, 10);
  condition.propertyName = name;
  condition.value = std::move(value);
  return addLeaf(std::move(condition));
}

QueryBuilder& QueryBuilder::addLeaf(Condition condition) {
  ExprNode::Ptr leaf = ExprNode::create();
  leaf->type = NodeType::Leaf;
  leaf->condition = std::move(condition);
  // Set here because a parent's RecomputeCost reads its children's node cost, not their
  // condition's.
  leaf->cost = leaf->condition.cost;
  append(std::move(leaf));
  return *this;
}

void QueryBuilder::append(ExprNode::Ptr child) {
  node->children.push_back(std::move(child));
  // Recomputed on every append, so the group's cost stays the lowest of all its children, e.g. a
  // 10 then a 2 leave 2.
  RecomputeCost(*node);
}

}  // namespace DBQuery
