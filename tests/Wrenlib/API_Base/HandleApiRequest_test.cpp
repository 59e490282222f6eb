/*
 * Tests API::HandleApiRequest, which reads one JSON text carrying "cmd" and "payload", reads the
 * payload for the named command and calls the host registered with API::SetAPI. It answers with
 * one JSON text holding "cmd", "ok" and either "payload" or "error", keys in alphabetical order. A
 * fake host answers with fixed records, records each call and can throw, and a fixture registers a
 * fresh one for each case. The cases compare exact reply texts, check that reading errors keep the
 * JSON library's message and never reach the host, and cover zero bytes, ill-formed UTF-8, nesting
 * depth and exceptions that are not std::exception.
 */
#include <boost/test/unit_test.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "API_Base/API_Base.h"
#include "API_Base/internal/API_Base.h"

namespace {

using nlohmann::json;

// Thrown by the host in its non-standard failure mode.
struct HostPanic {
  int code;
};

// A host that answers with fixed records, raises a standard exception or
// raises something that is not a std::exception, and keeps what it was asked.
class FakeHost : public API::ITessaronAPI {
 public:
  // kAnswer returns the fixed records, kThrowStandard throws std::invalid_argument carrying
  // error_text, and kThrowOther throws HostPanic, which is not a std::exception.
  enum class Mode { kAnswer, kThrowStandard, kThrowOther };

  Mode mode = Mode::kAnswer;
  std::string error_text = "host failed";
  // A non-ASCII name shows that the host's UTF-8 text reaches the reply unchanged.
  std::string view_name = "Grundriss É";
  // Method names in call order, including calls that then threw, since Enter records a name before
  // checking the mode.
  std::vector<std::string> calls;
  API::GetViewGraphRequest last_graph;
  API::ExecuteQueryRequest last_query;
  API::OpenProjectRequest last_open;

  // Echoes the requested viewId in the view record, with kind 2, so the reply shows the id was
  // read from the payload.
  API::GetViewGraphResponse GetViewGraph(API::GetViewGraphRequest request) override {
    Enter("GetViewGraph");
    last_graph = request;
    API::GetViewGraphResponse response;
    response.view = {request.viewId, view_name, 2};
    return response;
  }
  API::GetViewsResponse GetViews(const API::GetViewsRequest&) override {
    Enter("GetViews");
    API::GetViewsResponse response;
    response.views = {{1, view_name, 3}};
    return response;
  }
  // Keeps only scope, paging and the filter's type, and clears children, so last_query never holds
  // the request's operand tree. The answer's viewId is scope.inView, or 0 when it is absent, and
  // its Id is 42.
  API::ExecuteQueryResponse ExecuteQuery(const API::ExecuteQueryRequest& request) override {
    Enter("ExecuteQuery");
    last_query.scope = request.scope;
    last_query.paging = request.paging;
    last_query.filter.type = request.filter.type;
    last_query.filter.children.clear();
    API::ExecuteQueryResponse response;
    response.ids = {{request.scope.inView.value_or(0), 42}};
    return response;
  }
  API::OpenProjectResponse OpenProject(const API::OpenProjectRequest& request) override {
    Enter("OpenProject");
    last_open = request;
    API::OpenProjectResponse response;
    // The result mirrors options.save, and is false when save is absent.
    response.result = request.options.save.value_or(false);
    return response;
  }

 private:
  // Every host method starts here, so each mode applies to all four commands alike.
  void Enter(const char* name) {
    calls.push_back(name);
    if (mode == Mode::kThrowStandard) throw std::invalid_argument(error_text);
    if (mode == Mode::kThrowOther) throw HostPanic{7};
  }
};

// Registers a fresh fake host for one test and removes it afterwards.
struct HostFixture {
  FakeHost host;
  HostFixture() { API::SetAPI(&host); }
  ~HostFixture() { API::SetAPI(nullptr); }
};

struct ReplyRow {
  const char* request;
  const char* reply;
};

// Compares whole reply texts, so key order, escaping and spacing all count.
void CheckReplies(const ReplyRow* begin, const ReplyRow* end) {
  for (const ReplyRow* row = begin; row != end; ++row) {
    BOOST_TEST_CONTEXT("request " << row->request) {
      BOOST_TEST(API::HandleApiRequest(row->request) == row->reply);
    }
  }
}

BOOST_FIXTURE_TEST_SUITE(handle_api_request, HostFixture)

BOOST_AUTO_TEST_CASE(replies_of_the_four_commands) {
  // GetViews answers the same whether its payload is null, an object or 5, and extra request keys
  // are ignored. Whitespace around the text, including CR, LF and tab, is accepted. The
  // ExecuteQuery row shows inView 5 coming back as viewId 5 beside the host's Id 42.
  const ReplyRow rows[] = {
      {R"({"cmd":"GetViews","payload":null})",
       R"({"cmd":"GetViews","ok":true,"payload":{"views":[{"id":1,"kind":3,"name":"Grundriss É"}]}})"},
      // GetViews does not look at its payload; other request keys are ignored.
      {R"({"x":[1,2],"payload":{"any":"thing"},"cmd":"GetViews"})",
       R"({"cmd":"GetViews","ok":true,"payload":{"views":[{"id":1,"kind":3,"name":"Grundriss É"}]}})"},
      {R"({"cmd":"GetViews","payload":5})",
       R"({"cmd":"GetViews","ok":true,"payload":{"views":[{"id":1,"kind":3,"name":"Grundriss É"}]}})"},
      {" {\"cmd\":\"GetViewGraph\",\"payload\":{\"viewId\":7}}\r\n\t",
       R"({"cmd":"GetViewGraph","ok":true,"payload":{"buildings":[],"layers":[],"view":{"id":7,"kind":2,"name":"Grundriss É"}}})"},
      {R"({"cmd":"ExecuteQuery","payload":{"scope":{"inView":5}}})",
       R"({"cmd":"ExecuteQuery","ok":true,"payload":{"ids":[{"Id":42,"viewId":5}]}})"},
      {R"({"cmd":"OpenProject","payload":{"filePath":"C:\\p.pln","options":{"save":true}}})",
       R"({"cmd":"OpenProject","ok":true,"payload":{"result":true}})"},
  };
  CheckReplies(std::begin(rows), std::end(rows));
  BOOST_TEST(host.last_graph.viewId == 7);
  BOOST_TEST(host.last_open.filePath == "C:\\p.pln");
  // Six calls: each row reached the host exactly once.
  BOOST_TEST(host.calls.size() == 6u);
}

BOOST_AUTO_TEST_CASE(replies_to_bad_requests) {
  // Until "cmd" has been read as a string, the reply's "cmd" is empty; once it has, it is echoed
  // even when the payload fails. Trailing text, comments, a non-object request and a missing "cmd"
  // or "payload" are refused with the library's own messages. Names are matched exactly, so
  // "getviews" is unknown, and 1e10 overflows a 32-bit viewId.
  const ReplyRow rows[] = {
      {"",
       R"({"cmd":"","error":"[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal","ok":false})"},
      {R"({"cmd":"GetViews","payload":1} x)",
       R"({"cmd":"","error":"[json.exception.parse_error.101] parse error at line 1, column 32: syntax error while parsing value - invalid literal; last read: '1} x'; expected end of input","ok":false})"},
      {R"(/**/{"cmd":"GetViews","payload":1})",
       R"({"cmd":"","error":"[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '/'","ok":false})"},
      {R"([1])",
       R"({"cmd":"","error":"[json.exception.type_error.304] cannot use at() with array","ok":false})"},
      {R"("GetViews")",
       R"({"cmd":"","error":"[json.exception.type_error.304] cannot use at() with string","ok":false})"},
      {R"({"payload":{}})",
       R"({"cmd":"","error":"[json.exception.out_of_range.403] key 'cmd' not found","ok":false})"},
      {R"({"cmd":"GetViews"})",
       R"({"cmd":"","error":"[json.exception.out_of_range.403] key 'payload' not found","ok":false})"},
      {R"({"cmd":1,"payload":{}})",
       R"({"cmd":"","error":"[json.exception.type_error.302] type must be string, but is number","ok":false})"},
      {R"({"cmd":"getviews","payload":{}})",
       R"({"cmd":"getviews","error":"Unknown command: getviews","ok":false})"},
      {R"({"cmd":"","payload":{}})", R"({"cmd":"","error":"Unknown command: ","ok":false})"},
      {R"({"cmd":"Öffnen","payload":{}})",
       R"({"cmd":"Öffnen","error":"Unknown command: Öffnen","ok":false})"},
      {R"({"cmd":"GetViewGraph","payload":[]})",
       R"({"cmd":"GetViewGraph","error":"[json.exception.type_error.304] cannot use at() with array","ok":false})"},
      {R"({"cmd":"GetViewGraph","payload":{"viewId":1e10}})",
       R"({"cmd":"GetViewGraph","error":"[json.exception.out_of_range.406] number overflow converting 10000000000.0 to a 32-bit integer","ok":false})"},
      {R"({"cmd":"OpenProject","payload":{"filePath":"p","options":{"save":null}}})",
       R"({"cmd":"OpenProject","error":"[json.exception.type_error.302] type must be boolean, but is null","ok":false})"},
      {R"({"cmd":"ExecuteQuery","payload":{"paging":null}})",
       R"({"cmd":"ExecuteQuery","error":"[json.exception.type_error.304] cannot use at() with null","ok":false})"},
  };
  CheckReplies(std::begin(rows), std::end(rows));
  // Every row failed while the request was being read, so none reached the host.
  BOOST_TEST(host.calls.empty());
}

// Each text fails json::parse by itself; the reply must carry exactly that exception's what()
// text, unchanged.
BOOST_AUTO_TEST_CASE(parse_errors_carry_the_json_library_text) {
  for (const char* text : {"{", "nul", "[1,]", "{\"cmd\":\"GetViews\",}", "{\"a\":1e400}",
                           "{\"cmd\":\"\\ud800\"}", "\"\\u00\"", "{} {}", "\x01"}) {
    BOOST_TEST_CONTEXT("request " << text) {
      std::string expected;
      try {
        // Should a text parse after all, expected stays empty; the message logs what was read and
        // the REQUIRE below stops that row.
        const json ignored = json::parse(text);
        BOOST_TEST_MESSAGE(ignored.dump());
      } catch (const json::exception& error) {
        expected = error.what();
      }
      BOOST_TEST_REQUIRE(!expected.empty());
      const json reply = json::parse(API::HandleApiRequest(text));
      BOOST_TEST(reply.at("ok") == false);
      BOOST_TEST(reply.at("cmd") == "");
      BOOST_TEST(reply.at("error").get<std::string>() == expected);
    }
  }
}

// The s suffix keeps each zero byte in the string, so the request is read by its full length, not
// up to its first zero. The first object is 30 characters long, so the zero stands at column 31;
// in the fourth row it follows 18 characters, at column 19.
BOOST_AUTO_TEST_CASE(zero_bytes_never_end_a_request) {
  using namespace std::string_literals;
  // A zero byte is a stray byte wherever it stands: never the end of the text.
  const std::pair<std::string, std::string> rows[] = {
      {R"({"cmd":"GetViews","payload":1})"s + "\0junk"s,
       "[json.exception.parse_error.101] parse error at line 1, column 31: syntax error while "
       "parsing value - invalid literal; last read: '1}<U+0000>'; expected end of input"},
      {R"({"cmd":"GetViews","payload":1})"s + "\0"s,
       "[json.exception.parse_error.101] parse error at line 1, column 31: syntax error while "
       "parsing value - invalid literal; last read: '1}<U+0000>'; expected end of input"},
      {"\0"s,
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: '<U+0000>'"},
      {R"({"cmd":"GetViews",)"s + "\0"s + R"("payload":1})",
       "[json.exception.parse_error.101] parse error at line 1, column 19: syntax error while "
       "parsing object key - invalid literal; last read: '\"GetViews\",<U+0000>'; expected string "
       "literal"},
      // Inside a string the zero is an unescaped control character; an
      // escaped quote does not end the string early.
      {R"({"cmd":"Get\"Vi)"s + "\0"s + R"(ews","payload":1})",
       "[json.exception.parse_error.101] parse error at line 1, column 16: syntax error while "
       "parsing value - invalid string: control character U+0000 (NUL) must be escaped to "
       "\\u0000; last read: '\"Get\\\"Vi<U+0000>'"},
  };
  for (const auto& [request, error] : rows) {
    // Dumping the request as a JSON string escapes the zero bytes, so the context stays readable
    // in the log.
    BOOST_TEST_CONTEXT("request " << json(request).dump()) {
      const json reply = json::parse(API::HandleApiRequest(request));
      BOOST_TEST(reply.at("ok") == false);
      BOOST_TEST(reply.at("cmd") == "");
      BOOST_TEST(reply.at("error").get<std::string>() == error);
    }
  }
  BOOST_TEST(host.calls.empty());
}

BOOST_AUTO_TEST_CASE(unknown_command_names_come_back_whole) {
  using namespace std::string_literals;
  const std::string name = "Get\0Views\0"s;
  const std::string reply = API::HandleApiRequest(R"({"cmd":"Get\u0000Views\u0000","payload":{}})");
  BOOST_TEST(
      reply ==
      R"({"cmd":"Get\u0000Views\u0000","error":"Unknown command: Get\u0000Views\u0000","ok":false})");
  const json parsed = json::parse(reply);
  BOOST_TEST(parsed.at("cmd").get<std::string>() == name);
  BOOST_TEST(parsed.at("error").get<std::string>() == "Unknown command: " + name);
  BOOST_TEST(host.calls.empty());
}

BOOST_AUTO_TEST_CASE(execute_query_with_null_payload_passes_the_default_request) {
  // Stale values set before the call: the host copies scope, paging and the filter type over them,
  // so the checks below see what the null payload produced.
  host.last_query.paging.take = -1;
  host.last_query.filter.type = "stale";
  BOOST_TEST(API::HandleApiRequest(R"({"cmd":"ExecuteQuery","payload":null})") ==
             R"({"cmd":"ExecuteQuery","ok":true,"payload":{"ids":[{"Id":42,"viewId":0}]}})");
  BOOST_TEST(host.last_query.scope.inProject == false);
  BOOST_TEST(!host.last_query.scope.inView.has_value());
  BOOST_TEST(host.last_query.scope.viewKinds.empty());
  BOOST_TEST(host.last_query.filter.type.empty());
  BOOST_TEST(host.last_query.paging.skip == 0);
  // A null payload yields a default request: no scope restrictions, an empty filter type, skip 0
  // and take 200.
  BOOST_TEST(host.last_query.paging.take == 200);
}

// A standard exception's what() becomes "error", and an empty what() leaves "error" out of the
// reply. Any other exception escapes HandleApiRequest. All three attempts are counted, because
// Enter records each call before it throws.
BOOST_AUTO_TEST_CASE(host_failures) {
  const char* const open = R"({"cmd":"OpenProject","payload":{"filePath":"p","options":null}})";

  host.mode = FakeHost::Mode::kThrowStandard;
  BOOST_TEST(API::HandleApiRequest(open) ==
             R"({"cmd":"OpenProject","error":"host failed","ok":false})");
  // An exception with an empty text gives a reply without "error".
  host.error_text.clear();
  BOOST_TEST(API::HandleApiRequest(open) == R"({"cmd":"OpenProject","ok":false})");

  // Exceptions of other kinds are not the API's to answer: they pass through.
  host.mode = FakeHost::Mode::kThrowOther;
  BOOST_CHECK_THROW(API::HandleApiRequest(open), HostPanic);
  BOOST_TEST(host.calls.size() == 3u);

  // The request is read before the host is called: a reading error wins.
  host.calls.clear();
  // The payload lacks "filePath", so reading fails and the host is never called, whatever its
  // mode.
  BOOST_TEST(
      API::HandleApiRequest(R"({"cmd":"OpenProject","payload":{}})") ==
      R"({"cmd":"OpenProject","error":"[json.exception.out_of_range.403] key 'filePath' not found","ok":false})");
  BOOST_TEST(host.calls.empty());
}

// Ill-formed bytes in the host's text become U+FFFD in the reply, one for each bad byte: the two
// in the view name give two, the one in the error text gives one.
BOOST_AUTO_TEST_CASE(host_text_that_is_not_utf8_is_replaced) {
  host.view_name = "Plan \xff\xc3 end";
  const std::string reply = API::HandleApiRequest(R"({"cmd":"GetViews","payload":{}})");
  BOOST_TEST(reply ==
             "{\"cmd\":\"GetViews\",\"ok\":true,\"payload\":{\"views\":[{\"id\":1,\"kind\":3,"
             "\"name\":\"Plan \xEF\xBF\xBD\xEF\xBF\xBD end\"}]}}");

  host.mode = FakeHost::Mode::kThrowStandard;
  host.error_text = "bad \x80 text";
  BOOST_TEST(API::HandleApiRequest(R"({"cmd":"GetViews","payload":{}})") ==
             "{\"cmd\":\"GetViews\",\"error\":\"bad \xEF\xBF\xBD text\",\"ok\":false}");

  // The library's own text for ill-formed UTF-8 quotes the bad byte.
  const std::string parse_reply = API::HandleApiRequest("{\"cmd\":\"\xff\",\"payload\":1}");
  const json parsed = json::parse(parse_reply);
  BOOST_TEST(parsed.at("ok") == false);
  BOOST_TEST(parsed.at("error").get<std::string>().find("ill-formed UTF-8 byte") !=
             std::string::npos);
}

// With no host registered, each of the four commands gets an ok:false reply naming the missing
// interface instead of an exception.
BOOST_AUTO_TEST_CASE(no_host_interface_gives_a_reply) {
  API::SetAPI(nullptr);
  BOOST_TEST(API::GetAPI() == nullptr);
  const ReplyRow rows[] = {
      {R"({"cmd":"GetViews","payload":null})",
       R"({"cmd":"GetViews","error":"No API interface set","ok":false})"},
      {R"({"cmd":"GetViewGraph","payload":{"viewId":1}})",
       R"({"cmd":"GetViewGraph","error":"No API interface set","ok":false})"},
      {R"({"cmd":"ExecuteQuery","payload":{}})",
       R"({"cmd":"ExecuteQuery","error":"No API interface set","ok":false})"},
      {R"({"cmd":"OpenProject","payload":{"filePath":"p","options":{}}})",
       R"({"cmd":"OpenProject","error":"No API interface set","ok":false})"},
  };
  CheckReplies(std::begin(rows), std::end(rows));
}

// SetAPI replaces the registered host; the fixture's host gets no calls, and the fixture's
// destructor later unregisters this local one.
BOOST_AUTO_TEST_CASE(a_new_interface_takes_effect_for_the_next_request) {
  FakeHost second;
  second.view_name = "second";
  API::SetAPI(&second);
  BOOST_TEST(API::GetAPI() == &second);
  BOOST_TEST(
      API::HandleApiRequest(R"({"cmd":"GetViews","payload":0})") ==
      R"({"cmd":"GetViews","ok":true,"payload":{"views":[{"id":1,"kind":3,"name":"second"}]}})");
  BOOST_TEST(host.calls.empty());
  BOOST_TEST(second.calls.size() == 1u);
}

// Text with `depth` nested arrays as the ExecuteQuery payload's "x".
std::string NestedRequest(std::size_t depth) {
  return R"({"cmd":"ExecuteQuery","payload":{"x":)" + std::string(depth, '[') +
         std::string(depth, ']') + "}}";
}

BOOST_AUTO_TEST_CASE(nesting_depth_is_limited) {
  // The envelope and the payload take two levels.
  const std::size_t room = API::kMaxRequestDepth - 2;
  BOOST_TEST(json::parse(API::HandleApiRequest(NestedRequest(room))).at("ok") == true);

  const std::string refused =
      R"({"cmd":"","error":"JSON nesting deeper than 256 levels","ok":false})";
  BOOST_TEST(API::HandleApiRequest(NestedRequest(room + 1)) == refused);
  // A million brackets are refused with the depth message; a million braces fail at the second one
  // as a syntax error, since an object needs a string key there, so no depth is reached.
  BOOST_TEST(API::HandleApiRequest(std::string(1000000, '[')) == refused);
  BOOST_TEST(API::HandleApiRequest(std::string(1000000, '{')).find("parse_error") !=
             std::string::npos);

  // A deep filter tree through "child": each level nests one object.
  std::string deep = R"({"cmd":"ExecuteQuery","payload":{"filter":)";
  for (int i = 0; i < 100000; ++i) deep += R"({"type":"Not","child":)";
  deep += "{}";
  deep += std::string(100000, '}') + "}}";
  // Each Not adds one object level through "child", so 100000 of them are refused before any
  // filter tree is built.
  BOOST_TEST(API::HandleApiRequest(deep) == refused);

  // A syntax error before the limit is reached keeps the library's text.
  const json early = json::parse(API::HandleApiRequest("[[[x" + std::string(1000, '[')));
  BOOST_TEST(early.at("error").get<std::string>().find("parse_error.101") != std::string::npos);

  // A filter tree within the limit is read whole.
  std::string filter = R"({"cmd":"ExecuteQuery","payload":{"filter":)";
  for (int i = 0; i < 100; ++i) filter += R"({"type":"Not","child":)";
  filter += "{}";
  filter += std::string(100, '}') + "}}";
  // A hundred nested Not filters fit under the limit, the request reaches the host, and its top
  // filter type arrives as "Not".
  BOOST_TEST(json::parse(API::HandleApiRequest(filter)).at("ok") == true);
  BOOST_TEST(host.last_query.filter.type == "Not");
}

BOOST_AUTO_TEST_SUITE_END()

}  // namespace
