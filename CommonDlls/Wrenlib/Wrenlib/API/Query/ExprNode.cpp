#include "Wrenlib/API/Query/ExprNode.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "Types/Base/internal/TreeTeardown.h"
#include "Wrenlib/API/Query/internal/ExprNode.h"
#include "Wrenlib/internal/SoleOwner.h"

namespace DBQuery {

ExprNode::Ptr ExprNode::create() { return std::make_shared<ExprNode>(Token{}); }

ExprNode& ExprNode::operator=(const ExprNode& other) {
  // Built apart before it is swapped in: `other` may be held only through
  // the children that the swap hands over to the local, and would go with
  // them. Given itself, it does nothing.
  if (this == &other) return *this;
  ExprNode copy(other);
  swap(copy);
  return *this;
}

static_assert(std::is_nothrow_swappable<Condition>::value,
              "a condition is swapped without throwing");

void ExprNode::swap(ExprNode& other) noexcept {
  std::swap(type, other.type);
  std::swap(condition, other.condition);
  children.swap(other.children);
  std::swap(cost, other.cost);
}

ExprNode::~ExprNode() {
  // Children that only this node holds are taken apart with it; a child that
  // something else still holds stays whole with its owner.
  TypesDll::internal::TakeApartTree(children, [](Ptr& node) -> std::vector<Ptr>* {
    if (!node || node.use_count() != 1) return nullptr;
    // Other owners may have let the node go on other threads: their uses of
    // its children come before the children are taken apart here.
    Wrenlib::internal::AcquireSoleOwnership(node);
    return &node->children;
  });
}

void RecomputeCost(ExprNode& node) {
  if (node.type == NodeType::Leaf) {
    node.cost = node.condition.cost;
    return;
  }
  constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  int32_t lowest = kNone;
  for (const ExprNode::Ptr& child : node.children) {
    if (child) lowest = std::min(lowest, child->cost);
  }
  node.cost = lowest == kNone ? 0 : lowest;
}

}  // namespace DBQuery
