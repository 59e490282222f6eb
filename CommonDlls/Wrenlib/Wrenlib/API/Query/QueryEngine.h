// Evaluates a query tree over an element store and returns the ids of the
// elements that satisfy it.
//
// Every node filters a list of candidate ids, starting with all ids of the
// store: an And narrows the list child by child in ascending cost and stops
// when it is empty; an Or unites its children's results; a Not removes its
// child's result from its candidates; a leaf keeps the candidates whose
// element passes its test. Leaves and Ands keep the candidates' order, Or
// and Not return ascending ids.
//
// A leaf that keeps nothing leaves its code in the store's `lastErrorCode`:
// 10003 kind, 10004 building, 10005 level, 10006 property equals, 10007
// property range, 10008 property contains (hooks leave none); the last such
// leaf evaluated wins, and the code is 0 when none kept nothing.
//
// Failures: errors of hooks and property providers pass out unchanged; a
// tree nested deeper than kMaxQueryDepth nodes raises std::runtime_error
// before the stack can run out. A store serves one query at a time.
#ifndef WRENLIB_API_QUERY_QUERYENGINE_H_
#define WRENLIB_API_QUERY_QUERYENGINE_H_

#include <cstdint>
#include <vector>

#include "Wrenlib/API/Query/ElementStore.h"
#include "Wrenlib/API/Query/ExprNode.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

// Deepest node (the root at depth 1) that the engine evaluates.
constexpr int kMaxQueryDepth = 256;

class WRENLIB_API QueryEngine {
 public:
  std::vector<int32_t> execute(const QueryExpression& query, const ElementStore& store) const;
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_QUERYENGINE_H_
