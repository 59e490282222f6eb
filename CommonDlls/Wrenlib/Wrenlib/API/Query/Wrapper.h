// Joins the JSON command API to the element queries: turns the filter tree
// of an ExecuteQuery request into a query tree, and hands a request to the
// host's ExecuteQuery. Neither function runs the query engine.
//
// Filter types (compared exactly, case-sensitively) and what each adds to
// the group being built:
//   "And"               its children, in order, into the same group; inside
//                       an "Or", an And group of its own holding them
//   "Or"                an Or group holding its children
//   "Not"               a Not over an And group holding its child (empty
//                       without one, so it matches nothing)
//   "KindIn"            whereKindIn(kinds)
//   "BuildingEquals"    whereBuilding(buildingId, 0 when absent)
//   "LevelEquals"       whereLevel(levelId, 0 when absent)
//   "PropertyInRange"   WherePropertyInRange(name, min, max; 0.0 when absent)
//   "PropertyEquals"    WherePropertyEquals(name, value as a text)
//   "PropertyContains"  WherePropertyContains(name, value)
//
// Failures, all standard exceptions that leave buildQueryFromRequest:
// std::runtime_error "Unknown filter type in BuildFromFilterDto: " and the
// type for any other type (the empty one included); std::range_error for a
// name or value that is not valid UTF-8; std::runtime_error for filters
// nested deeper than kMaxFilterDepth records.
#ifndef WRENLIB_API_QUERY_WRAPPER_H_
#define WRENLIB_API_QUERY_WRAPPER_H_

#include "Wrenlib/API/ApiRecords.h"
#include "Wrenlib/API/Query/ExprNode.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {
namespace Wrapper {

// Deepest filter record (the request's filter at depth 1) that is turned
// into a query. Each record adds at most two levels to the query tree, so
// every accepted filter stays within the engine's kMaxQueryDepth.
constexpr int kMaxFilterDepth = 100;

// A query whose root is an And group holding what the request's filter adds.
// Only the filter is read; scope and paging are the host's concern.
WRENLIB_API QueryExpression buildQueryFromRequest(const API::ExecuteQueryRequest& request);

// The response of ExecuteQuery of the host interface stored with
// API::SetAPI, unchanged. Raises std::runtime_error "No API interface set"
// when none is stored; errors of the host pass out unchanged.
WRENLIB_API API::ExecuteQueryResponse BuildQuery(const API::ExecuteQueryRequest& request);

}  // namespace Wrapper
}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_WRAPPER_H_
