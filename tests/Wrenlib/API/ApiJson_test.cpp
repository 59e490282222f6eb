/*
 * Checks the JSON readers and writers of the API requests and responses. Read and ReadError turn
 * payload text into a request through API::from_json, and ErrorRow tables compare the exact
 * exception text. The error texts reveal which members are read with at() and which with value(),
 * and in what order, so changing the readers' lookups changes these expectations. Write serialises
 * responses through API::to_json into compact text compared literally. Separate cases cover the
 * shared 32-bit conversions in API::json_read.
 */
#include "Wrenlib/API/internal/ApiJson.h"

#include <boost/test/unit_test.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Any parse_error from json::parse, or exception from from_json, propagates to the caller;
// ReadError relies on this.
template <class Request>
Request Read(const std::string& payload_text) {
  Request request{};
  API::from_json(json::parse(payload_text), request);
  return request;
}

// The text of the exception reading `payload_text` into a Request raises, or
// "" when it reads without one.
template <class Request>
std::string ReadError(const std::string& payload_text) {
  // Catching std::exception covers every nlohmann json exception, since they derive from it; the
  // request that was read is discarded.
  try {
    Read<Request>(payload_text);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The output is compact and sorted by key, because nlohmann::json keeps object members in a
// std::map.
template <class Response>
std::string Write(const Response& response) {
  json out;
  API::to_json(out, response);
  return out.dump(-1, ' ', false);
}

struct ErrorRow {
  const char* payload;
  const char* error;  // "" when the payload reads without error
};

// ---------------------------------------------------------------------------
// ExecuteQuery

BOOST_AUTO_TEST_CASE(execute_query_defaults_when_payload_is_not_an_object_or_empty) {
  // Arrays and scalars at the top level are not looked into. In "[{\"paging\":null}]" the null
  // paging is never reached, whereas the same member in an object raises an error in the next
  // test.
  for (const char* payload : {"null", "{}", "[]", "[{\"paging\":null}]", "5", "\"x\"", "true"}) {
    BOOST_TEST_CONTEXT("payload " << payload) {
      const auto request = Read<API::ExecuteQueryRequest>(payload);
      BOOST_TEST(request.scope.inProject == false);
      BOOST_TEST(!request.scope.inView.has_value());
      BOOST_TEST(request.scope.viewKinds.empty());
      BOOST_TEST(request.filter.type.empty());
      BOOST_TEST(request.filter.children.empty());
      BOOST_TEST((request.filter.child == nullptr));
      BOOST_TEST(request.filter.kinds.empty());
      BOOST_TEST(!request.filter.buildingId.has_value());
      BOOST_TEST(!request.filter.levelId.has_value());
      BOOST_TEST(!request.filter.min.has_value());
      BOOST_TEST(!request.filter.max.has_value());
      BOOST_TEST(request.filter.name.empty());
      BOOST_TEST(request.filter.value.empty());
      BOOST_TEST(request.paging.skip == 0);
      // With no paging given, the request keeps skip 0 and take 200.
      BOOST_TEST(request.paging.take == 200);
    }
  }
}

BOOST_AUTO_TEST_CASE(execute_query_reading_errors) {
  // The message numbers show how each member is read. "key 'take' not found" (403) and "cannot use
  // at() with null" (304) mean paging and its members go through at(). "cannot use value() with
  // ..." (306) means scope, filter and child nodes go through value(), which needs an object.
  const ErrorRow rows[] = {
      {R"({"paging":{"skip":1}})", "[json.exception.out_of_range.403] key 'take' not found"},
      {R"({"paging":null})", "[json.exception.type_error.304] cannot use at() with null"},
      {R"({"paging":{"skip":"1","take":2}})",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"scope":null})", "[json.exception.type_error.306] cannot use value() with null"},
      {R"({"scope":[]})", "[json.exception.type_error.306] cannot use value() with array"},
      {R"({"scope":{"inProject":1}})",
       "[json.exception.type_error.302] type must be boolean, but is number"},
      {R"({"scope":{"inView":"3"}})",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"scope":{"viewKinds":[1,true]}})",
       "[json.exception.type_error.302] type must be number, but is boolean"},
      {R"({"filter":null})", "[json.exception.type_error.306] cannot use value() with null"},
      {R"({"filter":{"type":null}})",
       "[json.exception.type_error.302] type must be string, but is null"},
      {R"({"filter":{"kinds":[true]}})",
       "[json.exception.type_error.302] type must be number, but is boolean"},
      {R"({"filter":{"kinds":["3"]}})",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"filter":{"children":[null]}})",
       "[json.exception.type_error.306] cannot use value() with null"},
      {R"({"filter":{"children":[{},5]}})",
       "[json.exception.type_error.306] cannot use value() with number"},
      {R"({"filter":{"child":[]}})",
       "[json.exception.type_error.306] cannot use value() with array"},
      {R"({"filter":{"child":{"child":{"kinds":[false]}}}})",
       "[json.exception.type_error.302] type must be number, but is boolean"},
      {R"({"filter":{"name":5}})",
       "[json.exception.type_error.302] type must be string, but is number"},
      {R"({"filter":{"value":false}})",
       "[json.exception.type_error.302] type must be string, but is boolean"},
      {R"({"filter":{"min":true}})",
       "[json.exception.type_error.302] type must be number, but is boolean"},
      {R"({"filter":{"max":"1"}})",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"filter":{"levelId":{}}})",
       "[json.exception.type_error.302] type must be number, but is object"},
      // A floating-point id beyond the 32-bit range is refused, not cast.
      {R"({"filter":{"buildingId":3e9}})",
       "[json.exception.out_of_range.406] number overflow converting 3000000000.0 to a 32-bit "
       "integer"},
      {R"({"filter":{"buildingId":-2147483649.5}})",
       "[json.exception.out_of_range.406] number overflow converting -2147483649.5 to a 32-bit "
       "integer"},
      {R"({"scope":{"viewKinds":[1e300]}})",
       "[json.exception.out_of_range.406] number overflow converting 1e+300 to a 32-bit integer"},
      // The first error ends the reading: scope is read before paging.
      {R"({"paging":null,"scope":null})",
       "[json.exception.type_error.306] cannot use value() with null"},
  };
  // Each row compares the whole what() text, including the library's id prefix.
  for (const ErrorRow& row : rows) {
    BOOST_TEST_CONTEXT("payload " << row.payload) {
      BOOST_TEST(ReadError<API::ExecuteQueryRequest>(row.payload) == row.error);
    }
  }
}

BOOST_AUTO_TEST_CASE(execute_query_scope_and_paging) {
  // The view kinds [3,1,3] come back as the set {1,3}: duplicates collapse and the order is lost.
  auto request = Read<API::ExecuteQueryRequest>(
      R"({"scope":{"inProject":true,"inView":7,"viewKinds":[3,1,3]},"paging":{"skip":5,"take":10}})");
  BOOST_TEST(request.scope.inProject);
  BOOST_TEST(request.scope.inView.value() == 7);
  BOOST_TEST((request.scope.viewKinds == std::set<int32_t>{1, 3}));
  BOOST_TEST(request.paging.skip == 5);
  BOOST_TEST(request.paging.take == 10);

  // Shapes the reader passes over: a null view, view kinds that are no array.
  request = Read<API::ExecuteQueryRequest>(R"({"scope":{"inView":null,"viewKinds":4}})");
  BOOST_TEST(!request.scope.inView.has_value());
  BOOST_TEST(request.scope.viewKinds.empty());
  BOOST_TEST(!request.scope.inProject);
}

BOOST_AUTO_TEST_CASE(execute_query_filter_tree) {
  // Child nodes are read recursively through children and child. A boolean buildingId is accepted,
  // kinds that is not an array is skipped, and null members stay unset.
  const auto request = Read<API::ExecuteQueryRequest>(R"({"filter":{
      "type":"And",
      "children":[
        {"type":"KindIn","kinds":[3,1,3]},
        {"type":"Not","child":{"type":"BuildingEquals","buildingId":true}},
        {"type":"PropertyEquals","name":"Höhe","value":"5"},
        {"type":"PropertyInRange","name":"w","min":-1.5,"max":2},
        {"type":"LevelEquals","levelId":4,"buildingId":null,"name":null,"min":null}
      ],
      "kinds":{"not":"an array"}}})");
  const API::FilterDto& root = request.filter;
  BOOST_TEST(root.type == "And");
  BOOST_TEST(root.kinds.empty());
  BOOST_TEST_REQUIRE(root.children.size() == 5u);

  // Filter kinds are a vector, so unlike viewKinds they keep duplicates and the given order.
  BOOST_TEST((root.children[0].kinds == std::vector<ElemTipusa>{3, 1, 3}));

  const API::FilterDto& negation = root.children[1];
  BOOST_TEST(negation.type == "Not");
  BOOST_TEST_REQUIRE((negation.child != nullptr));
  BOOST_TEST(negation.child->type == "BuildingEquals");
  // The boolean true reads as 1, because the 32-bit reader accepts booleans.
  BOOST_TEST(negation.child->buildingId.value() == 1);
  BOOST_TEST(!negation.child->levelId.has_value());

  BOOST_TEST(root.children[2].name == "Höhe");
  BOOST_TEST(root.children[2].value == "5");

  BOOST_TEST(root.children[3].min.value() == -1.5);
  BOOST_TEST(root.children[3].max.value() == 2.0);

  const API::FilterDto& level = root.children[4];
  BOOST_TEST(level.levelId.value() == 4);
  BOOST_TEST(!level.buildingId.has_value());
  BOOST_TEST(level.name.empty());
  // The explicit null values for buildingId, name and min leave those members empty rather than
  // raising an error.
  BOOST_TEST(!level.min.has_value());
}

BOOST_AUTO_TEST_CASE(filter_shapes_that_are_passed_over) {
  // Children given as an object are ignored; a null child is none.
  const auto request =
      Read<API::ExecuteQueryRequest>(R"({"filter":{"type":"Or","children":{"a":1},"child":null}})");
  BOOST_TEST(request.filter.type == "Or");
  BOOST_TEST(request.filter.children.empty());
  BOOST_TEST((request.filter.child == nullptr));
}

// Reading into a node that already has content must clear every member first; otherwise type,
// child, kinds and min would survive from before.
BOOST_AUTO_TEST_CASE(filter_reader_resets_the_node_first) {
  API::FilterDto filter;
  filter.type = "old";
  filter.child = std::make_unique<API::FilterDto>();
  filter.kinds = {9};
  filter.min = 1.0;
  // The payload sets only name, so every other member must show the reset state.
  API::from_json(json::parse(R"({"name":"n"})"), filter);
  BOOST_TEST(filter.type.empty());
  BOOST_TEST((filter.child == nullptr));
  BOOST_TEST(filter.kinds.empty());
  BOOST_TEST(!filter.min.has_value());
  BOOST_TEST(filter.name == "n");
}

// ---------------------------------------------------------------------------
// 32-bit integer conversion

BOOST_AUTO_TEST_CASE(int32_conversion_of_numbers_and_booleans) {
  struct Row {
    const char* value;
    int32_t expected;
  };
  // Integers wrap modulo 2^32: 4294967297 = 2^32+1 gives 1, 2147483648 = 2^31 gives the minimum,
  // -4294967295 gives 1, and 2^64-1 gives -1. The minimum is written as -2147483647 - 1 because
  // the literal 2147483648 does not fit in an int.
  const Row rows[] = {
      {"0", 0},
      {"-5", -5},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"4294967297", 1},  // integers are cut to 32 bits
      {"2147483648", -2147483647 - 1},
      {"-4294967295", 1},
      {"18446744073709551615", -1},
      {"3.9", 3},  // floating-point values truncate toward zero
      {"-3.9", -3},
      {"2147483647.9", 2147483647},
      {"-2147483648.9", -2147483647 - 1},
      {"1e3", 1000},
      {"true", 1},
      {"false", 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.value) {
      BOOST_TEST(API::json_read::Int32(json::parse(row.value)) == row.expected);
    }
  }
  // View and element kinds take numbers but not booleans.
  BOOST_TEST(API::json_read::KindNumber(json::parse("-2.5")) == -2);
  BOOST_CHECK_THROW(API::json_read::KindNumber(json::parse("true")), json::type_error);
  // 2147483648.0 is a float, so it goes through the range check and throws, whereas the integer
  // 2147483648 above wraps instead.
  BOOST_CHECK_THROW(API::json_read::Int32(json::parse("2147483648.0")), json::out_of_range);
  BOOST_CHECK_THROW(API::json_read::Int32(json::parse("null")), json::type_error);
}

// ---------------------------------------------------------------------------
// OpenProject and GetViewGraph

BOOST_AUTO_TEST_CASE(open_project_reading) {
  // The backslashes are JSON escapes, so filePath holds a single backslash.
  auto request =
      Read<API::OpenProjectRequest>(R"({"filePath":"C:\\a.pln","options":{"save":true}})");
  BOOST_TEST(request.filePath == "C:\\a.pln");
  BOOST_TEST(request.options.save.value() == true);

  // Options that are not an object, or that lack "save", leave save unset. Key lookup is
  // case-sensitive, so "Save" is not matched. The options key itself must be present (see the 403
  // row below).
  for (const char* options : {"null", "5", "{}", "[true]", R"({"Save":true})"}) {
    BOOST_TEST_CONTEXT("options " << options) {
      request = Read<API::OpenProjectRequest>(std::string(R"({"filePath":"p","options":)") +
                                              options + "}");
      BOOST_TEST(!request.options.save.has_value());
    }
  }

  const ErrorRow rows[] = {
      {R"({"filePath":"p","options":{"save":null}})",
       "[json.exception.type_error.302] type must be boolean, but is null"},
      {R"({"filePath":"p","options":{"save":1}})",
       "[json.exception.type_error.302] type must be boolean, but is number"},
      {R"({"filePath":"p"})", "[json.exception.out_of_range.403] key 'options' not found"},
      {R"({"options":{}})", "[json.exception.out_of_range.403] key 'filePath' not found"},
      {R"({"filePath":1,"options":{}})",
       "[json.exception.type_error.302] type must be string, but is number"},
      {"null", "[json.exception.type_error.304] cannot use at() with null"},
      {"[]", "[json.exception.type_error.304] cannot use at() with array"},
  };
  for (const ErrorRow& row : rows) {
    BOOST_TEST_CONTEXT("payload " << row.payload) {
      BOOST_TEST(ReadError<API::OpenProjectRequest>(row.payload) == row.error);
    }
  }
}

BOOST_AUTO_TEST_CASE(get_view_graph_reading) {
  BOOST_TEST(Read<API::GetViewGraphRequest>(R"({"viewId":12})").viewId == 12);
  // viewId goes through the 32-bit reader, so false reads as 0.
  BOOST_TEST(Read<API::GetViewGraphRequest>(R"({"viewId":false})").viewId == 0);
  const ErrorRow rows[] = {
      {"{}", "[json.exception.out_of_range.403] key 'viewId' not found"},
      {"5", "[json.exception.type_error.304] cannot use at() with number"},
      {R"({"viewId":"1"})", "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"viewId":1e10})",
       "[json.exception.out_of_range.406] number overflow converting 10000000000.0 to a 32-bit "
       "integer"},
  };
  for (const ErrorRow& row : rows) {
    BOOST_TEST_CONTEXT("payload " << row.payload) {
      BOOST_TEST(ReadError<API::GetViewGraphRequest>(row.payload) == row.error);
    }
  }
  // GetViews reads nothing, whatever the payload.
  BOOST_TEST(ReadError<API::GetViewsRequest>(R"([1,{"x":null}])").empty());
}

// ---------------------------------------------------------------------------
// Writers

BOOST_AUTO_TEST_CASE(writers_give_sorted_keys_and_the_optional_members_only_when_set) {
  API::ExecuteQueryResponse query;
  // An empty ids list is still written as [], while failures is left out.
  BOOST_TEST(Write(query) == R"({"ids":[]})");
  // Each pair is {viewId, Id}. "Id" sorts before "viewId" because uppercase letters precede
  // lowercase ones byte-wise.
  query.ids = {{7, 1}, {8, -2}};
  BOOST_TEST(Write(query) == R"({"ids":[{"Id":1,"viewId":7},{"Id":-2,"viewId":8}]})");

  API::FailureDto plain;
  plain.severity = "W";
  plain.code = "W10003";
  plain.message = "No such item found";
  API::FailureDto full = plain;
  full.elementIds = {{1, 2}};
  // details is copied as nested JSON and written with its own keys sorted: "a" before "z".
  full.details = json::parse(R"({"z":[1,null],"a":"ü"})");
  query.ids.clear();
  query.failures = {plain, full};
  // elementIds and details appear only on the failure that sets them; an empty failures list is
  // written not at all.
  BOOST_TEST(
      Write(query) ==
      R"({"failures":[{"code":"W10003","message":"No such item found","severity":"W"},)"
      R"({"code":"W10003","details":{"a":"ü","z":[1,null]},"elementIds":[{"Id":2,"viewId":1}],)"
      R"("message":"No such item found","severity":"W"}],"ids":[]})");

  API::OpenProjectResponse open;
  open.result = true;
  open.failures = {plain};
  // The open-project writer emits only result; the failures set above do not appear.
  BOOST_TEST(Write(open) == R"({"result":true})");

  API::GetViewsResponse views;
  BOOST_TEST(Write(views) == R"({"views":[]})");
  // Each view is {id, name, kind}, written in key order id, kind, name.
  views.views = {{3, "Grundriss EG", 2}, {4, "", -1}};
  BOOST_TEST(Write(views) ==
             R"({"views":[{"id":3,"kind":2,"name":"Grundriss EG"},{"id":4,"kind":-1,"name":""}]})");

  API::GetViewGraphResponse graph;
  // A default graph writes empty arrays and a zeroed view.
  BOOST_TEST(Write(graph) == R"({"buildings":[],"layers":[],"view":{"id":0,"kind":0,"name":""}})");
  graph.view = {9, "Schnitt", 5};
  // Levels are {id, name, elevation}. nlohmann writes a whole double as "0.0", so the elevation
  // keeps its decimal point.
  graph.buildings = {{1, "A", {{10, "EG", 0.0}, {11, "OG", 3.25}}}};
  // The layer members are {id, name, color, lineType, lineWidth, visible, printable}: here visible
  // is true and printable is false.
  graph.layers = {{2, "Wände", "#FF0000", "solid", 0.35, true, false}};
  BOOST_TEST(Write(graph) ==
             R"({"buildings":[{"id":1,"levels":[{"elevation":0.0,"id":10,"name":"EG"},)"
             R"({"elevation":3.25,"id":11,"name":"OG"}],"name":"A"}],)"
             R"("layers":[{"color":"#FF0000","id":2,"lineType":"solid","lineWidth":0.35,)"
             R"("name":"Wände","printable":false,"visible":true}],)"
             R"("view":{"id":9,"kind":5,"name":"Schnitt"}})");
}

}  // namespace
