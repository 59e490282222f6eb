/*
 * Converts between command payloads and the request and response records. Readers fill a default
 * request record from the payload and raise the JSON library's errors for missing required keys or
 * wrong types; the command layer turns those errors into the reply's "error". Every 32-bit id and
 * number passes through json_read::Int32, and every kind number also passes through KindNumber
 * first. Writers build each response record as a JSON object, leaving out failures, details and
 * elementIds when they are empty or null.
 */
#include "Wrenlib/API/internal/ApiJson.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace API {

using nlohmann::json;

namespace json_read {

int32_t Int32(const json& value) {
  if (value.is_number_float()) {
    // Casting a double outside the target range is undefined; such a number
    // is refused rather than turned into an arbitrary id.
    const double truncated = std::trunc(value.get<double>());
    // The check is negated so that NaN, for which both comparisons are false, is refused as well.
    // For example, 3.9 becomes 3 and -2.5 becomes -2, while 3e9 is above the int32 maximum and
    // raises error 406.
    if (!(truncated >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          truncated <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
      throw json::out_of_range::create(
          406, "number overflow converting " + value.dump() + " to a 32-bit integer", &value);
    }
    return static_cast<int32_t>(truncated);
  }
  // Integers are cut to 32 bits, booleans give 0 or 1; other types raise the
  // library's "type must be number" error.
  return value.get<int32_t>();
}

// Only numbers are accepted, because Int32 alone would take true as kind 1. For example, a kinds
// list of [true] raises 302 here.
int32_t KindNumber(const json& value) {
  if (!value.is_number()) {
    throw json::type_error::create(
        302, std::string("type must be number, but is ") + value.type_name(), &value);
  }
  return Int32(value);
}

}  // namespace json_read

namespace {

// The member `key` of the object `object` when it is there and not null.
const json* PresentNotNull(const json& object, const char* key) {
  // On a payload member that is not an object, find returns end(), so the member counts as absent.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The member `key` of the object `object` when it is there and an array.
const json* PresentArray(const json& object, const char* key) {
  // A member that is present but is not an array is ignored rather than rejected. For example,
  // "viewKinds": 5 leaves the set empty.
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return nullptr;
  return &*it;
}

template <class T>
json ArrayOf(const std::vector<T>& items) {
  // The array is created up front so that an empty list is written as [] and not as null.
  json out = json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Readers

void from_json(const json& payload, OpenProjectRequest& request) {
  // "filePath" and "options" are both required, and at() raises for a missing key. Options that
  // are not an object, such as null, are accepted and leave save absent.
  request.filePath = payload.at("filePath").get<std::string>();
  const json& options = payload.at("options");
  if (options.is_object()) {
    const auto save = options.find("save");
    if (save != options.end()) request.options.save = save->get<bool>();
  }
}

// Any payload, null included, is accepted and ignored.
void from_json(const json& /*payload*/, GetViewsRequest& /*request*/) {}

void from_json(const json& payload, GetViewGraphRequest& request) {
  request.viewId = json_read::Int32(payload.at("viewId"));
}

void from_json(const json& payload, ExecuteQueryRequest& request) {
  // A payload that is not an object, such as null or an array, leaves every default in place: no
  // scope, an empty filter, and paging with skip 0 and take 200.
  if (!payload.is_object()) return;
  // A member that is present goes to its reader even when it is null; the
  // reader then rejects it.
  if (const auto it = payload.find("scope"); it != payload.end()) from_json(*it, request.scope);
  if (const auto it = payload.find("filter"); it != payload.end()) from_json(*it, request.filter);
  if (const auto it = payload.find("paging"); it != payload.end()) from_json(*it, request.paging);
}

void from_json(const json& member, ScopeDto& scope) {
  // If "inProject" is missing it reads as false. value() raises when the member is not an object
  // or the flag is not a boolean.
  scope.inProject = member.value("inProject", false);
  if (const json* view = PresentNotNull(member, "inView")) scope.inView = json_read::Int32(*view);
  if (const json* kinds = PresentArray(member, "viewKinds")) {
    // The set collapses duplicates and sorts its numbers. For example, [5,2,5] becomes {2,5}.
    for (const auto& kind : *kinds) scope.viewKinds.insert(json_read::KindNumber(kind));
  }
}

void from_json(const json& member, FilterDto& filter) {
  // The node is reset first, so a target that is reused keeps none of its earlier operands or
  // conditions.
  filter = FilterDto();
  filter.type = member.value("type", std::string());
  if (const json* children = PresentArray(member, "children")) {
    // The operands are read into a local list, and the node takes them only once every item has
    // been read.
    std::vector<FilterDto> list;
    list.reserve(children->size());
    for (const auto& item : *children) {
      list.emplace_back();
      from_json(item, list.back());
    }
    filter.children = std::move(list);
  }
  // A null "child" means no operand, the same as a missing key.
  if (const json* child = PresentNotNull(member, "child")) {
    auto node = std::make_unique<FilterDto>();
    from_json(*child, *node);
    filter.child = std::move(node);
  }
  if (const json* kinds = PresentArray(member, "kinds")) {
    filter.kinds.reserve(kinds->size());
    // Unlike viewKinds, this list keeps the given order and any duplicates.
    for (const auto& kind : *kinds) filter.kinds.push_back(json_read::KindNumber(kind));
  }
  if (const json* id = PresentNotNull(member, "buildingId"))
    filter.buildingId = json_read::Int32(*id);
  if (const json* id = PresentNotNull(member, "levelId")) filter.levelId = json_read::Int32(*id);
  if (const json* name = PresentNotNull(member, "name")) filter.name = name->get<std::string>();
  // get<double> accepts integers too, so a "min" of 3 reads as 3.0.
  if (const json* min = PresentNotNull(member, "min")) filter.min = min->get<double>();
  if (const json* max = PresentNotNull(member, "max")) filter.max = max->get<double>();
  if (const json* value = PresentNotNull(member, "value")) filter.value = value->get<std::string>();
}

void from_json(const json& member, PagingDto& paging) {
  // Once paging is present, both keys are required. A paging object with only "skip" raises an
  // error instead of falling back to take 200.
  paging.skip = json_read::Int32(member.at("skip"));
  paging.take = json_read::Int32(member.at("take"));
}

// ---------------------------------------------------------------------------
// Writers

void to_json(json& out, const OpenProjectResponse& response) {
  out = json::object();
  out["result"] = response.result;
}

void to_json(json& out, const GetViewsResponse& response) {
  out = json::object();
  out["views"] = ArrayOf(response.views);
}

void to_json(json& out, const GetViewGraphResponse& response) {
  out = json::object();
  out["buildings"] = ArrayOf(response.buildings);
  out["layers"] = ArrayOf(response.layers);
  out["view"] = response.view;
}

void to_json(json& out, const ExecuteQueryResponse& response) {
  out = json::object();
  // "failures" is written only when the list is non-empty, while "ids" is always written, even as
  // an empty [].
  if (!response.failures.empty()) out["failures"] = ArrayOf(response.failures);
  out["ids"] = ArrayOf(response.ids);
}

void to_json(json& out, const ViewDto& view) {
  out = json::object();
  out["id"] = view.id;
  out["kind"] = view.kind;
  out["name"] = view.name;
}

void to_json(json& out, const BuildingDto& building) {
  out = json::object();
  out["id"] = building.id;
  out["levels"] = ArrayOf(building.levels);
  out["name"] = building.name;
}

void to_json(json& out, const LevelDto& level) {
  out = json::object();
  out["elevation"] = level.elevation;
  out["id"] = level.id;
  out["name"] = level.name;
}

void to_json(json& out, const LayerDto& layer) {
  out = json::object();
  out["color"] = layer.color;
  out["id"] = layer.id;
  out["lineType"] = layer.lineType;
  out["lineWidth"] = layer.lineWidth;
  out["name"] = layer.name;
  out["printable"] = layer.printable;
  out["visible"] = layer.visible;
}

void to_json(json& out, const ElementRefDto& ref) {
  out = json::object();
  out["Id"] = ref.Id;
  out["viewId"] = ref.viewId;
}

void to_json(json& out, const FailureDto& failure) {
  out = json::object();
  out["code"] = failure.code;
  // Null details and empty elementIds are left out of the object instead of being written as null
  // or [].
  if (!failure.details.is_null()) out["details"] = failure.details;
  if (!failure.elementIds.empty()) out["elementIds"] = ArrayOf(failure.elementIds);
  out["message"] = failure.message;
  out["severity"] = failure.severity;
}

}  // namespace API
