// The query tree: leaves that test one condition on an element, And, Or and
// Not groups over child nodes, each node with a cost that decides the order
// in which an And evaluates its children.
//
// Nodes are shared: a tree lives as long as any builder, expression or
// parent holds it. Trees are not thread-safe; build one on one thread.
#ifndef WRENLIB_API_QUERY_EXPRNODE_H_
#define WRENLIB_API_QUERY_EXPRNODE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/API/Query/Element.h"
#include "Wrenlib/API/Query/PropertyValue.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

enum class NodeType : int32_t { Leaf = 0, And = 1, Or = 2, Not = 3 };

// What a leaf tests; the builder gives each kind the cost in brackets.
enum class ConditionType : int32_t {
  KindIn = 0,            // element kind is one of `kinds` [1]
  BuildingEquals = 1,    // element building is `buildingId` [2]
  LevelEquals = 2,       // element level is `levelId` [2]
  PropertyEquals = 3,    // property `propertyName` equals `value` [10]
  PropertyInRange = 4,   // property read as a number lies in [min, max] [10]
  PropertyContains = 5,  // text property contains the text of `value` [10]
  Hook = 6,              // `hook` returns true for the element [caller's]
};

// The test of a leaf. Only the fields of its `type` are meaningful.
struct Condition {
  using HookFn = std::function<bool(const Element&)>;

  ConditionType type = ConditionType::KindIn;
  int32_t cost = 0;
  std::vector<ElemTipusa> kinds;
  int32_t buildingId = 0;
  int32_t levelId = 0;
  std::wstring propertyName;
  PropertyValue value;
  double min = 0.0;
  double max = 0.0;
  HookFn hook;
};

class WRENLIB_API ExprNode {
  struct Token {};

 public:
  using Ptr = std::shared_ptr<ExprNode>;

  NodeType type = NodeType::Leaf;
  Condition condition;        // leaves only
  std::vector<Ptr> children;  // in order of addition; empty for a leaf
  int32_t cost = 0;

  // The only way to make a node: a leaf with an empty KindIn condition,
  // no children and every number 0.
  static Ptr create();

  explicit ExprNode(Token) {}
  ExprNode(const ExprNode&) = default;
  // A copy of `other`'s fields; its children are shared, not copied.
  // `other` may be a node of this node's own subtree. A failed copy leaves
  // this node as it was.
  ExprNode& operator=(const ExprNode& other);
  // Exchanges every field with `other`.
  void swap(ExprNode& other) noexcept;
  // Releases the subtree without recursing once per level, so chains of any
  // depth can be dropped on a small stack, and without allocating.
  ~ExprNode();
};

// A built query; an empty root matches every element of a store.
struct QueryExpression {
  ExprNode::Ptr root;
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_EXPRNODE_H_
