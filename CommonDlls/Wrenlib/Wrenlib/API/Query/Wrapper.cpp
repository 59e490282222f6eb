#include "Wrenlib/API/Query/Wrapper.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "API_Base/API_Base.h"
#include "Types/Platform/CodePage.h"
#include "Wrenlib/API/Query/QueryBuilder.h"
#include "Wrenlib/API/Query/internal/ExprNode.h"

namespace DBQuery {
namespace Wrapper {

namespace {

// UTF-8 to UTF-16 (characters above U+FFFF as surrogate pairs). Ill-formed
// input raises std::range_error, as the standard conversion facets do: the
// shared decoder replaces each ill-formed piece with U+FFFD, so a text is
// well-formed exactly when its decoding encodes back to the same bytes.
std::wstring Utf8ToUtf16(const std::string& text) {
  std::wstring wide = platform::Utf8ToUtf16(text.data(), text.size());
  if (platform::Utf16ToUtf8(wide.data(), wide.size()) != text) {
    throw std::range_error("Invalid UTF-8 in a query filter text");
  }
  return wide;
}

void BuildFromFilterDto(const API::FilterDto& filter, QueryBuilder& builder, int depth);

void BuildChildren(const API::FilterDto& filter, QueryBuilder& builder, int depth) {
  for (const API::FilterDto& child : filter.children) {
    BuildFromFilterDto(child, builder, depth + 1);
  }
}

// Adds one filter record to the group of `builder`.
void BuildFromFilterDto(const API::FilterDto& filter, QueryBuilder& builder, int depth) {
  if (depth > kMaxFilterDepth) {
    throw std::runtime_error("Query filter nested deeper than " + std::to_string(kMaxFilterDepth) +
                             " levels");
  }
  const std::string& type = filter.type;
  if (type == "And") {
    if (builder.node->type != NodeType::Or) {
      BuildChildren(filter, builder, depth);
      return;
    }
    // Inside an Or the children must hold together: adding them to the Or
    // itself would accept elements that pass any one of them.
    ExprNode::Ptr group = ExprNode::create();
    group->type = NodeType::And;
    QueryBuilder inner;
    inner.node = group;
    BuildChildren(filter, inner, depth);
    RecomputeCost(*group);
    builder.node->children.push_back(std::move(group));
    RecomputeCost(*builder.node);
  } else if (type == "Or") {
    builder.WhereGroupOr([&](QueryBuilder& inner) { BuildChildren(filter, inner, depth); });
  } else if (type == "Not") {
    builder.WhereNot([&](QueryBuilder& inner) {
      if (filter.child) BuildFromFilterDto(*filter.child, inner, depth + 1);
    });
  } else if (type == "KindIn") {
    builder.whereKindIn(std::vector<ElemTipusa>(filter.kinds.begin(), filter.kinds.end()));
  } else if (type == "BuildingEquals") {
    builder.whereBuilding(filter.buildingId.value_or(0));
  } else if (type == "LevelEquals") {
    builder.whereLevel(filter.levelId.value_or(0));
  } else if (type == "PropertyInRange") {
    builder.WherePropertyInRange(Utf8ToUtf16(filter.name), filter.min.value_or(0.0),
                                 filter.max.value_or(0.0));
  } else if (type == "PropertyEquals") {
    builder.WherePropertyEquals(Utf8ToUtf16(filter.name), Utf8ToUtf16(filter.value));
  } else if (type == "PropertyContains") {
    builder.WherePropertyContains(Utf8ToUtf16(filter.name), Utf8ToUtf16(filter.value));
  } else {
    throw std::runtime_error("Unknown filter type in BuildFromFilterDto: " + type);
  }
}

}  // namespace

QueryExpression buildQueryFromRequest(const API::ExecuteQueryRequest& request) {
  QueryBuilder builder;
  if (request.filter.type == "And") {
    BuildChildren(request.filter, builder, 1);
  } else {
    BuildFromFilterDto(request.filter, builder, 1);
  }
  return builder.Build();
}

API::ExecuteQueryResponse BuildQuery(const API::ExecuteQueryRequest& request) {
  API::ITessaronAPI* api = API::GetAPI();
  if (api == nullptr) throw std::runtime_error("No API interface set");
  return api->ExecuteQuery(request);
}

}  // namespace Wrapper
}  // namespace DBQuery
