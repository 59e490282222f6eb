#include "Wrenlib/bSDD/ReplyTree.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/test/unit_test.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using boost::property_tree::json_parser::json_parser_error;
using bSDD::ParseReply;
using bSDD::ReplyTree;

// Arrays and objects alternately nested `depth` deep, innermost empty.
std::wstring Nested(int depth) {
  std::wstring open, close;
  for (int i = 0; i < depth; ++i) {
    open += (i % 2 == 0) ? L"[" : L"{\"a\":";
    close.insert(0, (i % 2 == 0) ? L"]" : L"}");
  }
  if (depth % 2 == 1) return open + close;  // innermost is an empty array
  return open + L"0" + close;
}

// `text` as the test log prints wide text.
std::string Shown(const std::wstring& text) {
  std::ostringstream out;
  std::boost_test_print_type(out, text);
  return out.str();
}

// The message of the parse error `text` raises, or "" when it parses.
std::string ParseError(const std::wstring& text) {
  try {
    ParseReply(text);
  } catch (const json_parser_error& error) {
    return error.what();
  }
  return "";
}

BOOST_AUTO_TEST_CASE(values_are_held_as_text_and_arrays_as_unnamed_children) {
  const ReplyTree tree = ParseReply(
      L"{\"s\":\"x y\",\"n\":-12.5e1,\"t\":true,\"f\":false,\"z\":null,"
      L"\"a\":[1,\"b\",{\"c\":2}],\"o\":{\"p\":\"\"}}");
  BOOST_TEST(tree.get<std::wstring>(L"s") == L"x y");
  BOOST_TEST(tree.get<std::wstring>(L"n") == L"-12.5e1");
  BOOST_TEST(tree.get<std::wstring>(L"t") == L"true");
  BOOST_TEST(tree.get<std::wstring>(L"f") == L"false");
  BOOST_TEST(tree.get<std::wstring>(L"z") == L"null");
  const ReplyTree& array = tree.get_child(L"a");
  BOOST_REQUIRE(array.size() == 3u);
  std::vector<std::wstring> names, texts;
  for (const auto& child : array) {
    names.push_back(child.first);
    texts.push_back(child.second.data());
  }
  BOOST_TEST(names == (std::vector<std::wstring>{L"", L"", L""}));
  BOOST_TEST(texts == (std::vector<std::wstring>{L"1", L"b", L""}));
  BOOST_TEST(array.back().second.get<std::wstring>(L"c") == L"2");
  BOOST_TEST(tree.get_child(L"o").get<std::wstring>(L"p") == L"");
}

// Wide text holds UTF-16 units whatever the width of wchar_t: escapes give
// one unit per escaped unit, and units of the input are kept as they are.
BOOST_AUTO_TEST_CASE(texts_are_utf16_units) {
  struct Row {
    const char* what;
    std::wstring json_text;  // the value of member "v"
    std::wstring expected;
  };
  const wchar_t high = 0xD83D, low = 0xDE00;  // U+1F600 as UTF-16
  const std::vector<Row> rows = {
      {"escaped BMP character", L"\"\\u00e9\\u20AC\"", std::wstring{0xE9, 0x20AC}},
      {"escaped surrogate pair", L"\"a\\ud83d\\ude00b\"", std::wstring{L'a', high, low, L'b'}},
      {"upper-case surrogate escape", L"\"\\uD83D\\uDE00\"", std::wstring{high, low}},
      {"surrogate pair in the input", std::wstring{L'"', high, low, L'"'}, std::wstring{high, low}},
      {"plain escapes", L"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", L"\"\\/\b\f\n\r\t"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const ReplyTree tree = ParseReply(L"{\"v\":" + row.json_text + L"}");
      BOOST_TEST(tree.get<std::wstring>(L"v") == row.expected);
    }
  }
  // Member names go through the same decoding.
  const ReplyTree tree = ParseReply(L"{\"\\ud83d\\ude00\":1}");
  BOOST_TEST(tree.begin()->first == (std::wstring{high, low}));
}

BOOST_AUTO_TEST_CASE(a_leading_byte_order_mark_is_skipped) {
  const ReplyTree tree = ParseReply(std::wstring(1, wchar_t{0xFEFF}) + L"{\"a\":1}");
  BOOST_TEST(tree.get<std::wstring>(L"a") == L"1");
}

BOOST_AUTO_TEST_CASE(texts_that_are_not_json_raise_the_readers_error) {
  const std::vector<std::wstring> rows = {
      L"",
      L"   ",
      L"{",
      L"{\"a\":1",
      L"{\"a\" 1}",
      L"{\"a\":1,}",
      L"[1 2]",
      L"{\"a\":tru}",
      L"{\"a\":\"x}",
      L"{a:1}",
      L"{\"a\":1}}",
      L"{\"a\":1} x",
      L"{\"a\":01}",
      L"{\"a\":\"\\x\"}",
      L"{\"a\":\"\\ud83d\"}",         // high surrogate without its low half
      L"{\"a\":\"\\ude00\"}",         // stray low surrogate
      L"{\"a\":\"\\ud83d\\u0041\"}",  // high surrogate followed by no low one
      L"{\"a\":\"\\u12\"}",
      std::wstring(L"{\"a\":\"x\ny\"}"),  // raw control character in a string
      std::wstring(L"{\"a\":1}\0", 8),
      std::wstring(L"{\"a\":\"x\0\"}", 10),
  };
  for (const std::wstring& text : rows) {
    BOOST_TEST_CONTEXT("text " << Shown(text)) {
      BOOST_CHECK_THROW(ParseReply(text), json_parser_error);
    }
  }
}

// The reader recurses once per level; nesting past the limit is refused with
// the reader's own error before the reader runs, so no input can exhaust the
// stack.
BOOST_AUTO_TEST_CASE(nesting_is_limited_before_the_reader_runs) {
  BOOST_CHECK_NO_THROW(ParseReply(Nested(bSDD::kMaxReplyDepth)));
  BOOST_TEST(ParseError(Nested(bSDD::kMaxReplyDepth + 1)).find("nesting too deep") !=
             std::string::npos);
  // Far deeper than any stack would survive.
  BOOST_TEST(ParseError(std::wstring(1000000, L'[')).find("nesting too deep") != std::string::npos);
  // The error names the line where the limit was passed.
  BOOST_TEST(ParseError(L"\n\n" + Nested(bSDD::kMaxReplyDepth + 1)) ==
             "<unspecified file>(3): nesting too deep");
  // Closed levels do not count; only the current depth does.
  std::wstring wide = L"[";
  for (int i = 0; i < 100; ++i) wide += Nested(bSDD::kMaxReplyDepth - 1) + L",";
  wide += L"0]";
  BOOST_CHECK_NO_THROW(ParseReply(wide));
}

BOOST_AUTO_TEST_CASE(brackets_inside_strings_do_not_count_as_nesting) {
  const std::wstring brackets(2 * bSDD::kMaxReplyDepth, L'[');
  // In a value, in a member name and behind escaped quotes and backslashes.
  for (const std::wstring& text : {L"{\"a\":\"" + brackets + L"\"}", L"{\"" + brackets + L"\":1}",
                                   L"[\"\\\"" + brackets + L"\",\"\\\\\",\"" + brackets + L"\"]"}) {
    BOOST_TEST_CONTEXT("text " << Shown(text.substr(0, 12))) {
      BOOST_CHECK_NO_THROW(ParseReply(text));
    }
  }
  // A string that ends just before deep nesting does not hide it.
  BOOST_TEST(
      ParseError(L"[\"\\\\\"," + Nested(bSDD::kMaxReplyDepth) + L"]").find("nesting too deep") !=
      std::string::npos);
}

}  // namespace
