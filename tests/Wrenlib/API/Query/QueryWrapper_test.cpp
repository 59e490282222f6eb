/*
 * Tests how buildQueryFromRequest turns an API filter record into a query tree, and how BuildQuery
 * hands a request to the host registered with API::SetAPI. Filters are read from JSON text into an
 * ExecuteQueryRequest, built into a tree and run by QueryEngine against the fixture's six-element
 * store. The ids come back as text and are compared together with the store's last error code.
 * Further cases check the tree's shape and costs, UTF-8 to UTF-16 conversion of names and values,
 * and refusal of unknown types, ill-formed UTF-8 and filters nested too deeply.
 */
#include <boost/test/unit_test.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "API_Base/API_Base.h"
#include "QueryFixture.h"
#include "Wrenlib/API/Query/QueryEngine.h"
#include "Wrenlib/API/Query/Wrapper.h"
#include "Wrenlib/API/internal/ApiJson.h"

using DBQuery::ExprNode;
using DBQuery::NodeType;
using DBQuery::QueryEngine;
using DBQuery::Wrapper::buildQueryFromRequest;
using query_test::Show;

namespace {

// Wraps the filter text as the "filter" key of a request object and reads it through
// API::from_json, so each row goes through the same JSON reading as a real request.
API::ExecuteQueryRequest Request(const std::string& filter_json) {
  API::ExecuteQueryRequest request;
  API::from_json(nlohmann::json::parse("{\"filter\":" + filter_json + "}"), request);
  return request;
}

// A filter record with only its type set; every other field keeps its default, which lets the
// tests leave operands out.
API::FilterDto Filter(const std::string& type) {
  API::FilterDto filter;
  filter.type = type;
  return filter;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(WrapperTest)

BOOST_AUTO_TEST_CASE(FiltersAnswerAsTheirQueries) {
  // One case: the filter's JSON, the ids expected in the order the engine returns them, and the
  // store error code the row expects, 0 where none is expected.
  struct Row {
    const char* filter;
    const char* ids;
    int32_t code;
  };
  // KindIn [1] picks 30, 20 and 60 in store order. PropertyInRange h 10..20 picks 30 (Int 10), 10
  // (Double 20.0) and 20 (text "15 cm"), and leaves out 40 ("abc") and 60 (25.5). Filters lacking
  // their operands give no ids and their row's code, and a Not with no child gives none. The last
  // row expects every id in ascending order, not store order.
  const std::vector<Row> rows = {
      {R"({"type":"And"})", "[30,10,20,40,50,60]", 0},
      {R"({"type":"KindIn","kinds":[1]})", "[30,20,60]", 0},
      {R"({"type":"KindIn"})", "[]", 10003},
      {R"({"type":"BuildingEquals","buildingId":2})", "[20,40]", 0},
      {R"({"type":"BuildingEquals"})", "[]", 10004},
      {R"({"type":"LevelEquals","levelId":11})", "[10,60]", 0},
      {R"({"type":"PropertyInRange","name":"h","min":10,"max":20})", "[30,10,20]", 0},
      {R"({"type":"PropertyInRange","name":"h"})", "[]", 10007},
      // Values are texts: "5" matches the text property only.
      {R"({"type":"PropertyEquals","name":"tag","value":"5"})", "[]", 10006},
      {R"({"type":"PropertyEquals","name":"name","value":"5"})", "[60]", 0},
      {R"({"type":"PropertyContains","name":"name","value":"all"})", "[30]", 0},
      {R"({"type":"Not"})", "[]", 0},
      {R"({"type":"Not","child":{"type":"KindIn","kinds":[1]}})", "[10,40,50]", 0},
      {R"({"type":"Not","child":{"type":"And","children":[
           {"type":"KindIn","kinds":[1]},{"type":"LevelEquals","levelId":10}]}})",
       "[10,20,40,50,60]", 0},
      {R"({"type":"Or","children":[{"type":"KindIn","kinds":[3]},{"type":"KindIn","kinds":[2]}]})",
       "[10,40,50]", 0},
      {R"({"type":"And","children":[{"type":"KindIn","kinds":[1]},
           {"type":"And","children":[{"type":"LevelEquals","levelId":11}]}]})",
       "[60]", 0},
      // The And inside the Or must hold as a whole: kind 1 on level 11, or kind 3.
      {R"({"type":"Or","children":[
           {"type":"And","children":[{"type":"KindIn","kinds":[1]},{"type":"LevelEquals","levelId":11}]},
           {"type":"KindIn","kinds":[3]}]})",
       "[40,60]", 0},
      {R"({"type":"Or","children":[{"type":"And"},{"type":"KindIn","kinds":[9]}]})",
       "[10,20,30,40,50,60]", 10003},
  };
  // One engine serves every row; only the store is rebuilt.
  const QueryEngine engine;
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.filter) {
      // A fresh store per row, so one row's error code cannot carry over into the next row's
      // check.
      DBQuery::ElementStore store;
      query_test::FillSampleStore(store);
      const DBQuery::QueryExpression query = buildQueryFromRequest(Request(row.filter));
      // Every row expects an And root, including rows whose top filter is an Or or a Not.
      BOOST_TEST((query.root->type == NodeType::And));
      // Show prints ids as "[a,b,...]" with no spaces, the same form as the row strings.
      BOOST_TEST(Show(engine.execute(query, store)) == row.ids);
      BOOST_TEST(store.lastErrorCode == row.code);
    }
  }
}

// Leaves build even when their operands are missing, so only the structure is under test. The
// inner And's two leaves are lifted beside PropertyEquals, giving three leaves at cost 1. An Or
// becomes the root's single child, and its And group keeps both leaves, at cost 2.
BOOST_AUTO_TEST_CASE(TreeShape) {
  // And in And stays flat; And in Or becomes its own group.
  const auto flat = buildQueryFromRequest(Request(R"({"type":"And","children":[
      {"type":"And","children":[{"type":"LevelEquals"},{"type":"KindIn"}]},
      {"type":"PropertyEquals","name":"n"}]})"));
  BOOST_TEST_REQUIRE(flat.root->children.size() == 3u);
  BOOST_TEST(flat.root->cost == 1);
  for (const auto& child : flat.root->children) BOOST_TEST((child->type == NodeType::Leaf));

  const auto grouped = buildQueryFromRequest(Request(R"({"type":"Or","children":[
      {"type":"And","children":[{"type":"LevelEquals"},{"type":"PropertyEquals"}]},
      {"type":"PropertyContains"}]})"));
  BOOST_TEST_REQUIRE(grouped.root->children.size() == 1u);
  const ExprNode& any = *grouped.root->children[0];
  BOOST_TEST((any.type == NodeType::Or));
  BOOST_TEST_REQUIRE(any.children.size() == 2u);
  BOOST_TEST((any.children[0]->type == NodeType::And));
  BOOST_TEST(any.children[0]->children.size() == 2u);
  BOOST_TEST(any.children[0]->cost == 2);
  BOOST_TEST(any.cost == 2);
  // Once a grouped Or is below it, the root's cost is 2, against 1 for the flat tree.
  BOOST_TEST(grouped.root->cost == 2);
}

BOOST_AUTO_TEST_CASE(TextsBecomeUtf16) {
  // U+00E9 and U+1F600 (a surrogate pair in UTF-16).
  const auto query = buildQueryFromRequest(
      Request(R"({"type":"PropertyEquals","name":"h\u00e9","value":"\ud83d\ude00"})"));
  const DBQuery::Condition& leaf = query.root->children.at(0)->condition;
  BOOST_TEST((leaf.propertyName == std::wstring{L'h', static_cast<wchar_t>(0xE9)}));
  BOOST_TEST((leaf.value.type == DBQuery::ValueType::String));
  BOOST_TEST((leaf.value.stringValue ==
              std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));

  // A replacement character that is really in the text, and an embedded zero,
  // are ordinary characters.
  API::ExecuteQueryRequest request;
  request.filter = Filter("PropertyContains");
  // The length argument keeps the zero byte; a plain C string would end the name at "a".
  request.filter.name = std::string("a\0b", 3);
  request.filter.value = "\xEF\xBF\xBD";
  // A record built directly, skipping JSON, so the bytes reach the conversion exactly as written.
  const auto kept = buildQueryFromRequest(request);
  const DBQuery::Condition& contains = kept.root->children.at(0)->condition;
  BOOST_TEST((contains.propertyName == std::wstring{L'a', L'\0', L'b'}));
  BOOST_TEST((contains.value.stringValue == std::wstring{static_cast<wchar_t>(0xFFFD)}));
}

// Type names are matched exactly: a lowercase "and", a trailing space or an empty name is refused.
// Each name is tried at the top level and as the only operand of an Or, and the error text names
// it both ways.
BOOST_AUTO_TEST_CASE(UnknownTypesAreRefused) {
  const std::vector<std::string> types = {"", "and", "Xor", "KindIn "};
  for (const std::string& type : types) {
    BOOST_TEST_CONTEXT("type '" << type << "'") {
      for (const bool nested : {false, true}) {
        API::ExecuteQueryRequest request;
        request.filter = Filter(nested ? "Or" : type);
        if (nested) request.filter.children.push_back(Filter(type));
        try {
          buildQueryFromRequest(request);
          BOOST_ERROR("no error");
        } catch (const std::runtime_error& e) {
          BOOST_TEST(std::string(e.what()) == "Unknown filter type in BuildFromFilterDto: " + type);
        }
      }
    }
  }
}

// Each byte sequence is ill-formed UTF-8. It is given as the property name of every filter that
// has one, and as the value of PropertyContains; each must raise std::range_error instead of being
// converted or passed through.
BOOST_AUTO_TEST_CASE(InvalidUtf8IsARangeError) {
  const std::vector<std::string> bad = {
      "\xC3",              // cut short
      "a\x80z",            // stray continuation byte
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
      "\xF8\x88\x80\x80\x80",  // five-byte form
      "ok \xEF\xBF",           // replacement character cut short
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    BOOST_TEST_CONTEXT("row " << i) {
      for (const char* type : {"PropertyEquals", "PropertyContains", "PropertyInRange"}) {
        API::ExecuteQueryRequest request;
        request.filter = Filter(type);
        request.filter.name = bad[i];
        BOOST_CHECK_THROW(buildQueryFromRequest(request), std::range_error);
      }
      API::ExecuteQueryRequest request;
      request.filter = Filter("PropertyContains");
      request.filter.value = bad[i];
      BOOST_CHECK_THROW(buildQueryFromRequest(request), std::range_error);
    }
  }
}

// Filters past kMaxFilterDepth must raise std::runtime_error before deep recursion can exhaust the
// stack.
BOOST_AUTO_TEST_CASE(DeepFiltersRaiseInsteadOfOverflowing) {
  // A chain of `depth` filter records, Not and Or alternating, ending in a leaf.
  const auto chain = [](int depth) {
    API::ExecuteQueryRequest request;
    API::FilterDto* tip = &request.filter;
    // The loop makes depth - 1 Not or Or records and the leaf adds one more, so chain(n) is n
    // records deep.
    for (int d = 1; d < depth; ++d) {
      if (d % 2) {
        tip->type = "Not";
        tip->child = std::make_unique<API::FilterDto>();
        tip = tip->child.get();
      } else {
        tip->type = "Or";
        tip->children.emplace_back();
        tip = &tip->children.back();
      }
    }
    tip->type = "KindIn";
    tip->kinds = {1};
    return request;
  };
  DBQuery::ElementStore store;
  query_test::FillSampleStore(store);
  const auto deepest = buildQueryFromRequest(chain(DBQuery::Wrapper::kMaxFilterDepth));
  // Three ids are the kind-1 elements 30, 20 and 60, so the chain at the limit is built and run
  // whole.
  BOOST_TEST(QueryEngine().execute(deepest, store).size() == 3u);  // an even number of Nots
  BOOST_CHECK_THROW(buildQueryFromRequest(chain(DBQuery::Wrapper::kMaxFilterDepth + 1)),
                    std::runtime_error);
  // Far past the limit, the refusal must come as an exception rather than a crash.
  BOOST_CHECK_THROW(buildQueryFromRequest(chain(20000)), std::runtime_error);
}

namespace {

// A host that records the address of the request it got, answers one id pair (view 3, id 7) and
// throws std::invalid_argument when fail is set.
class FakeHost : public API::ITessaronAPI {
 public:
  API::GetViewGraphResponse GetViewGraph(API::GetViewGraphRequest) override { return {}; }
  API::GetViewsResponse GetViews(const API::GetViewsRequest&) override { return {}; }
  API::ExecuteQueryResponse ExecuteQuery(const API::ExecuteQueryRequest& request) override {
    seen = &request;
    if (fail) throw std::invalid_argument("host failed");
    API::ExecuteQueryResponse response;
    response.ids.push_back({3, 7});
    return response;
  }
  API::OpenProjectResponse OpenProject(const API::OpenProjectRequest&) override { return {}; }

  // Comparing this address with the caller's request shows the host received that very object.
  const API::ExecuteQueryRequest* seen = nullptr;
  bool fail = false;
};

}  // namespace

BOOST_AUTO_TEST_CASE(BuildQueryForwardsToTheHost) {
  API::ExecuteQueryRequest request;
  // With no host registered, BuildQuery must raise std::runtime_error with this exact text.
  API::SetAPI(nullptr);
  try {
    DBQuery::Wrapper::BuildQuery(request);
    BOOST_ERROR("no error");
  } catch (const std::runtime_error& e) {
    BOOST_TEST(std::string(e.what()) == "No API interface set");
  }

  FakeHost host;
  API::SetAPI(&host);
  const API::ExecuteQueryResponse response = DBQuery::Wrapper::BuildQuery(request);
  BOOST_TEST(host.seen == &request);
  BOOST_TEST_REQUIRE(response.ids.size() == 1u);
  BOOST_TEST(response.ids[0].viewId == 3);
  BOOST_TEST(response.ids[0].Id == 7);
  host.fail = true;
  // The host's own exception reaches the caller unchanged.
  BOOST_CHECK_THROW(DBQuery::Wrapper::BuildQuery(request), std::invalid_argument);
  // The host is a local; unregistering it keeps later tests from reaching a destroyed object.
  API::SetAPI(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
