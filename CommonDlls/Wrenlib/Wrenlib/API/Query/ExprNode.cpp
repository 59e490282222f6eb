#include "Wrenlib/API/Query/ExprNode.h"

#include <algorithm>
#include <limits>

namespace DBQuery {

ExprNode::Ptr ExprNode::create() { return std::make_shared<ExprNode>(Token{}); }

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
