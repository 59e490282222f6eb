// Fluent construction of query trees for the query engine.
//
// A builder adds to one group node: the root And group for a builder made by
// its constructor, the new group for the builder handed to the callables of
// WhereGroupOr and WhereNot. Every where-operation appends one child to that
// group, recomputes the group's cost and returns the builder. Expressions
// returned by Build share the tree, so later additions show in them too.
// A builder belongs to one thread.
#ifndef WRENLIB_API_QUERY_QUERYBUILDER_H_
#define WRENLIB_API_QUERY_QUERYBUILDER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/API/Query/Element.h"
#include "Wrenlib/API/Query/ExprNode.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

class WRENLIB_API QueryBuilder {
 public:
  using Fill = std::function<void(QueryBuilder&)>;

  // The group this builder adds to.
  ExprNode::Ptr node;

  // A builder on a new root And group of cost 0.
  QueryBuilder();

  // Element kind is one of `kinds` (an empty list matches nothing); cost 1.
  QueryBuilder& whereKindIn(std::vector<ElemTipusa> kinds);
  // Element building / level equals the id; cost 2.
  QueryBuilder& whereBuilding(int32_t buildingId);
  QueryBuilder& whereLevel(int32_t levelId);
  // Property equals the value, of the same value type only; cost 10.
  QueryBuilder& WherePropertyEquals(const std::wstring& name, int32_t value);
  QueryBuilder& WherePropertyEquals(const std::wstring& name, double value);
  QueryBuilder& WherePropertyEquals(const std::wstring& name, const std::wstring& value);
  // Property read as a number lies in [min, max]; cost 10.
  QueryBuilder& WherePropertyInRange(const std::wstring& name, double min, double max);
  // Text property contains `text` (case-sensitive); cost 10.
  QueryBuilder& WherePropertyContains(const std::wstring& name, const std::wstring& text);
  // `hook` returns true for the element (an empty hook matches nothing).
  QueryBuilder& WhereHook(int32_t cost, Condition::HookFn hook);

  // Adds an Or group holding what `fill` adds to the builder it receives.
  // An empty `fill` raises std::bad_function_call; when `fill` throws, the
  // group is left out and the error passes on. Either way this builder's
  // group is unchanged.
  QueryBuilder& WhereGroupOr(const Fill& fill);
  // Adds a Not node over an And group holding what `fill` adds; failures as
  // for WhereGroupOr.
  QueryBuilder& WhereNot(const Fill& fill);

  // An expression whose root is this builder's group (shared, not copied).
  QueryExpression Build() const;

 private:
  struct OnGroup {};
  QueryBuilder(OnGroup, ExprNode::Ptr group);

  QueryBuilder& addPropertyEquals(const std::wstring& name, PropertyValue value);
  QueryBuilder& addLeaf(Condition condition);
  // Appends `child` to this builder's group and recomputes the group's cost.
  void append(ExprNode::Ptr child);
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_QUERYBUILDER_H_
