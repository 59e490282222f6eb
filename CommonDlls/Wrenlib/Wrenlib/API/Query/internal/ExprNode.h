// Internal to Wrenlib: the cost rule that the builder and the request
// wrapper apply after they change a group.
#ifndef WRENLIB_API_QUERY_INTERNAL_EXPRNODE_H_
#define WRENLIB_API_QUERY_INTERNAL_EXPRNODE_H_

#include "Wrenlib/API/Query/ExprNode.h"

namespace DBQuery {

// Sets `node.cost`: a leaf costs its condition's cost; a group costs the
// lowest cost among its children, and 0 when it has none (children that
// all cost INT32_MAX count as none).
void RecomputeCost(ExprNode& node);

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_INTERNAL_EXPRNODE_H_
