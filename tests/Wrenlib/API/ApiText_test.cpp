// The reply text written straight from the records must be byte for byte
// what dumping their JSON values gives: strings with every escape and every
// kind of bad UTF-8, numbers of every form, and whole responses.
#include "Wrenlib/API/internal/ApiText.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "Wrenlib/API/internal/ApiJson.h"

namespace {

using nlohmann::json;

// Reference text the writer must match: compact (indent -1), bytes above 127 written as they are
// because ensure_ascii is false, and invalid UTF-8 replaced with U+FFFD rather than thrown, so the
// malformed inputs below still yield text.
std::string Dumped(const json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

// The expected text comes from to_json and then Dumped, the actual text from write_json, so one
// call checks any response type that has both overloads.
template <class Response>
void CheckResponse(const Response& response) {
  json value;
  API::to_json(value, response);
  std::string text;
  API::write_json(text, response);
  BOOST_TEST(text == Dumped(value));
}

}  // namespace

BOOST_AUTO_TEST_CASE(StringsAsDumped) {
  const std::string texts[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("controls \x01\x08\x09\x0A\x0B\x0C\x0D\x1F\x7F and zero ") + '\0' + "!",
      "Grundriss \xC3\x89 \xE6\xBC\xA2 \xF0\x9F\x98\x80",  // two- to four-byte forms
      "stray \x80 continuation",
      "bad leads \xC0\xAF \xC1\xBF \xF5\x80\x80\x80 \xFF",
      "overlong \xE0\x80\xAF and surrogate \xED\xA0\x80",
      "beyond \xF4\x90\x80\x80 and short \xE6\xBC x",
      "lead then lead \xC3\xC3\xA9",
      "cut at the end \xF0\x9F\x98",
      "\xE2",
      "\xC3\xA9\x80\x80\xA9",
  };
  for (const std::string& text : texts) {
    // The label is dumped with ensure_ascii true, so a failing input shows as escaped ASCII even
    // when its bytes are invalid.
    BOOST_TEST_CONTEXT("text " << json(text).dump(-1, ' ', true, json::error_handler_t::replace)) {
      std::string out;
      API::json_text::String(out, text);
      BOOST_TEST(out == Dumped(json(text)));
    }
  }
  // Every one- and two-byte string.
  for (int a = 0; a < 256; ++a) {
    // b = -1 gives one pass with no second byte, so all 256 one-byte and 65536 two-byte strings
    // are tried.
    for (int b = -1; b < 256; ++b) {
      std::string text(1, static_cast<char>(a));
      if (b >= 0) text.push_back(static_cast<char>(b));
      std::string out;
      API::json_text::String(out, text);
      if (out != Dumped(json(text))) BOOST_ERROR("bytes " << a << " " << b);
    }
  }
}

BOOST_AUTO_TEST_CASE(NumbersAsDumped) {
  // Besides plain values these reach the limits of double and the non-finite values, which
  // nlohmann dumps as null.
  const double doubles[] = {0.0,
                            -0.0,
                            0.25,
                            3.0,
                            -3.25,
                            0.1,
                            1.0 / 3.0,
                            1e20,
                            1e21,
                            1e-7,
                            123456789012345678.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double value : doubles) {
    BOOST_TEST_CONTEXT("double " << value) {
      std::string out;
      API::json_text::Number(out, value);
      BOOST_TEST(out == Dumped(json(value)));
    }
  }
  // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // an int.
  for (int32_t value : {0, 1, -1, 2147483647, -2147483647 - 1}) {
    std::string out;
    API::json_text::Number(out, value);
    BOOST_TEST(out == Dumped(json(value)));
  }
}

BOOST_AUTO_TEST_CASE(ResponsesAsDumped) {
  API::GetViewGraphResponse graph;
  graph.view = {7, "Grundriss \"EG\"\n", -3};
  // The names include an invalid byte and an empty string, next to a negative zero and an empty
  // inner list.
  graph.buildings = {{1, "Haus \xFF", {{2, "Ebene", 3.25}, {3, "", -0.0}}}, {4, "leer", {}}};
  graph.layers = {{5, "Layer", "#00FF00", "solid", 0.1, true, false},
                  {6, "\xC3", "", "dash", std::nan(""), false, true}};
  CheckResponse(graph);
  CheckResponse(API::GetViewGraphResponse());

  API::GetViewsResponse views;
  views.views = {{1, "a", 2}, {3, "b\\", 4}};
  CheckResponse(views);
  CheckResponse(API::GetViewsResponse());

  API::ExecuteQueryResponse query;
  query.ids = {{7, 1000}, {7, -1}};
  CheckResponse(query);
  API::FailureDto failure;
  failure.severity = "E";
  failure.code = "E10003";
  failure.message = "nothing \xE6\xBC";
  failure.elementIds = {{1, 2}};
  // The keys are given out of order; json keeps object keys sorted, so write_json must put them
  // out in that order too, along with the invalid byte and the null inside.
  failure.details = json::object({{"z", 1}, {"a", "\xFF"}, {"m", json::array({1.5, nullptr})}});
  query.failures = {failure, API::FailureDto()};
  CheckResponse(query);

  API::OpenProjectResponse open;
  CheckResponse(open);
  open.result = true;
  CheckResponse(open);
}
