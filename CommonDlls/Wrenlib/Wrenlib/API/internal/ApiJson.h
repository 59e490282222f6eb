// JSON forms of the command API's records: one reader per request record
// (from a command's payload) and one writer per response record (into the
// reply payload). Internal to the library; the command handlers use them.
//
// Readers follow fixed rules per key: required (at(): the payload must be an
// object that holds the key), with a default (value(): the payload must be an
// object), "if present and not null" and "if present and an array" (wrong
// shapes leave the field at its default). A key of the wrong type raises the
// JSON library's exception (nlohmann::json::exception, a std::exception) with
// the library's own text, and ends the reading of the whole request.
//
// Conversions: a 32-bit integer field takes any number (integers are cut to
// 32 bits, floating-point values truncated toward zero) or a boolean (0 or 1);
// a floating-point value whose truncation lies outside the 32-bit range
// raises out_of_range 406. Element kinds and view kinds take numbers only.
// Doubles take numbers only, strings strings, bools booleans.
//
// Writers produce objects whose keys come out in ascending byte order when
// dumped; strings are written unchanged.
#ifndef WRENLIB_API_INTERNAL_APIJSON_H_
#define WRENLIB_API_INTERNAL_APIJSON_H_

#include <cstdint>
#include <nlohmann/json.hpp>

#include "Wrenlib/API/ApiRecords.h"

namespace API {

// Readers. Each starts from the record as given (the handlers pass a record
// with its defaults) and fills what the payload holds.
void from_json(const nlohmann::json& payload, OpenProjectRequest& request);
void from_json(const nlohmann::json& payload, GetViewsRequest& request);  // reads nothing
void from_json(const nlohmann::json& payload, GetViewGraphRequest& request);
void from_json(const nlohmann::json& payload, ExecuteQueryRequest& request);
void from_json(const nlohmann::json& member, ScopeDto& scope);
void from_json(const nlohmann::json& member, FilterDto& filter);  // resets the node first
void from_json(const nlohmann::json& member, PagingDto& paging);

// Writers.
void to_json(nlohmann::json& out, const OpenProjectResponse& response);
void to_json(nlohmann::json& out, const GetViewsResponse& response);
void to_json(nlohmann::json& out, const GetViewGraphResponse& response);
void to_json(nlohmann::json& out, const ExecuteQueryResponse& response);
void to_json(nlohmann::json& out, const ViewDto& view);
void to_json(nlohmann::json& out, const BuildingDto& building);
void to_json(nlohmann::json& out, const LevelDto& level);
void to_json(nlohmann::json& out, const LayerDto& layer);
void to_json(nlohmann::json& out, const ElementRefDto& ref);
void to_json(nlohmann::json& out, const FailureDto& failure);

namespace json_read {

// A 32-bit integer field: numbers and booleans, see above.
int32_t Int32(const nlohmann::json& value);
// An element-kind or view-kind number: numbers only.
int32_t KindNumber(const nlohmann::json& value);

}  // namespace json_read

}  // namespace API

#endif  // WRENLIB_API_INTERNAL_APIJSON_H_
