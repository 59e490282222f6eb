#include "Wrenlib/API/Query/Wrapper.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "API_Base/API_Base.h"
#include "Wrenlib/API/Query/QueryBuilder.h"

namespace DBQuery {
namespace Wrapper {

namespace {

// Strict UTF-8 to UTF-16: overlong forms, surrogates, code points above
// U+10FFFF and cut sequences raise std::range_error, as the standard
// conversion facets do.
std::wstring Utf8ToUtf16(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  const auto fail = [] { throw std::range_error("Invalid UTF-8 in a query filter text"); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    uint32_t code = 0;
    uint32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
      fail();
    }
    if (text.size() - i < length) fail();
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) fail();
      code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) fail();
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(code));
    }
    i += length;
  }
  return out;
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
