#include "Wrenlib/API/Query/ExprNode.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Wrenlib/API/Query/internal/ExprNode.h"

namespace DBQuery {

ExprNode::Ptr ExprNode::create() { return std::make_shared<ExprNode>(Token{}); }

ExprNode::~ExprNode() {
  // Children that only this node holds are detached onto a work list before
  // they go, so each node is destroyed with no children left to recurse into.
  // A child that something else still holds stays whole with its owner.
  std::vector<Ptr> pending = std::move(children);
  while (!pending.empty()) {
    Ptr node = std::move(pending.back());
    pending.pop_back();
    if (node && node.use_count() == 1) {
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
