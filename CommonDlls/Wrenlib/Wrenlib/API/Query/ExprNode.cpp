#include "Wrenlib/API/Query/ExprNode.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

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
  // Children that only this node holds are detached onto a work list before
  // they go, so each node is destroyed with no children left to recurse into.
  // A child that something else still holds stays whole with its owner.
  std::vector<Ptr> pending = std::move(children);
  while (!pending.empty()) {
    Ptr node = std::move(pending.back());
    pending.pop_back();
    if (node && node.use_count() == 1) {
      // Other owners may have let the node go on other threads: their uses
      // of its children come before the children are taken apart here.
      Wrenlib::internal::AcquireSoleOwnership(node);
      for (Ptr& child : node->children) pending.push_back(std::move(child));
      node->children.clear();
    }
  }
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
