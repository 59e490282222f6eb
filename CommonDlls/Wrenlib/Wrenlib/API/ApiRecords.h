// Records exchanged between the JSON command API and the host's
// API::ITessaronAPI implementation: one request and one response record per
// command and the records nested in them.
//
// All records are plain structures with value semantics (FilterDto and the
// request that holds it are move-only, because a filter node owns its single
// child exclusively). Strings are narrow UTF-8. Lists own their items and keep
// their order. The library fills request records from a command's JSON payload
// and writes response records back (Wrenlib/API/ApiJson.h); the host fills
// the response records, FailureDto entries included.
#ifndef WRENLIB_API_APIRECORDS_H_
#define WRENLIB_API_APIRECORDS_H_

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/WrenlibExport.h"

namespace API {

// ---------------------------------------------------------------------------
// Requests

struct OpenProjectOptionsDto {
  std::optional<bool> save;  // absent unless the request gives it
};

struct OpenProjectRequest {
  std::string filePath;
  OpenProjectOptionsDto options;
};

struct GetViewsRequest {};

struct GetViewGraphRequest {
  int32_t viewId = 0;
};

// Where a query looks. The library reads these and passes them on; it does
// not act on them itself.
struct ScopeDto {
  bool inProject = false;
  std::optional<int32_t> inView;  // a view id of the host
  std::set<int32_t> viewKinds;    // the host's view-kind numbers; duplicates collapse
};

// One node of a query's filter tree. `type` names a combining node ("And",
// "Or", "Not") or a leaf condition; which names are accepted is up to the
// code that turns the tree into a query. A node owns its children and its
// child: moving a node moves its subtree, destroying it destroys the subtree
// (without recursing once per level, so a tree of any depth can go, and
// without allocating).
struct FilterDto {
  FilterDto() = default;
  FilterDto(FilterDto&&) = default;
  // `other` may lie among this node's own operands.
  FilterDto& operator=(FilterDto&& other) noexcept;
  WRENLIB_API ~FilterDto();
  // Exchanges every member, the subtree included, with `other`.
  void swap(FilterDto& other) noexcept;

  std::string type;
  std::vector<FilterDto> children;   // operands of "And" / "Or"
  std::unique_ptr<FilterDto> child;  // the single operand of "Not", or none
  std::vector<ElemTipusa> kinds;     // element kinds of a kind condition
  std::optional<int32_t> buildingId;
  std::optional<int32_t> levelId;
  std::string name;  // property name of a property condition
  std::optional<double> min;
  std::optional<double> max;
  std::string value;  // compared text of an equality or containment condition
};

// The assignment builds the new value apart before it swaps it in: `other`
// may lie among the operands that the swap hands over to the local, and
// would go with them.
static_assert(std::is_nothrow_move_constructible<FilterDto>::value,
              "the move assignment takes its source out without throwing");

inline FilterDto& FilterDto::operator=(FilterDto&& other) noexcept {
  FilterDto taken(std::move(other));
  swap(taken);
  return *this;
}

inline void FilterDto::swap(FilterDto& other) noexcept {
  type.swap(other.type);
  children.swap(other.children);
  child.swap(other.child);
  kinds.swap(other.kinds);
  buildingId.swap(other.buildingId);
  levelId.swap(other.levelId);
  name.swap(other.name);
  min.swap(other.min);
  max.swap(other.max);
  value.swap(other.value);
}

// Paging is handed to the host as given; the library applies none.
struct PagingDto {
  int32_t skip = 0;
  int32_t take = 200;
};

struct ExecuteQueryRequest {
  ScopeDto scope;
  FilterDto filter;  // root of the filter tree
  PagingDto paging;
};

// ---------------------------------------------------------------------------
// Responses and the records nested in them

// An element of the host, by the view it belongs to and its id in that view.
struct ElementRefDto {
  int32_t viewId = 0;
  int32_t Id = 0;
};

// One failure a response reports. The host fills the texts; API::Failures
// gives the letter, type word and code text of a failure code for that.
struct FailureDto {
  std::string severity;
  std::string code;
  std::string message;
  std::vector<ElementRefDto> elementIds;
  nlohmann::json details;  // any JSON value; null when there are none
};

struct ViewDto {
  int32_t id = 0;
  std::string name;
  int32_t kind = 0;  // the host's view-kind number
};

struct LevelDto {
  int32_t id = 0;
  std::string name;
  double elevation = 0.0;
};

struct BuildingDto {
  int32_t id = 0;
  std::string name;
  std::vector<LevelDto> levels;
};

struct LayerDto {
  int32_t id = 0;
  std::string name;
  std::string color;
  std::string lineType;
  double lineWidth = 0.0;
  bool visible = false;
  bool printable = false;
};

struct OpenProjectResponse {
  std::vector<FailureDto> failures;  // not written into the reply
  bool result = false;
};

struct GetViewsResponse {
  std::vector<ViewDto> views;
};

struct GetViewGraphResponse {
  ViewDto view;
  std::vector<BuildingDto> buildings;
  std::vector<LayerDto> layers;
};

struct ExecuteQueryResponse {
  std::vector<FailureDto> failures;
  std::vector<ElementRefDto> ids;
};

}  // namespace API

#endif  // WRENLIB_API_APIRECORDS_H_
