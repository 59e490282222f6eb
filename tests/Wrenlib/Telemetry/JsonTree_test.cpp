// The writer of the telemetry files: layout (4 blanks, CR LF, ": "), the
// three node forms (string, array, object) with "" for an empty list, the
// dotted paths, the byte form of every character, and the number texts.
#include "Wrenlib/Telemetry/internal/JsonTree.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "support/FailingAllocations.h"

using namespace Telemetrics;

BOOST_AUTO_TEST_CASE(LayoutOfObjectsArraysAndEmptyLists) {
  JsonTree tree;
  tree.put_text("name", "Wall");
  tree.put_text("note.returnId", "IDOK");
  tree.put_number("note.count", -1);
  JsonTree list;
  list.push_back(JsonTree()).put_text("a", "1");
  list.push_back(JsonTree(L"plain"));
  tree.add_child("records", std::move(list));
  tree.add_child("idleTimes", JsonTree());
  tree.put_text("note.extra.deep", "x");

  const std::string expected =
      "{\r\n"
      "    \"name\": \"Wall\",\r\n"
      "    \"note\": {\r\n"
      "        \"returnId\": \"IDOK\",\r\n"
      "        \"count\": \"-1\",\r\n"
      "        \"extra\": {\r\n"
      "            \"deep\": \"x\"\r\n"
      "        }\r\n"
      "    },\r\n"
      "    \"records\": [\r\n"
      "        {\r\n"
      "            \"a\": \"1\"\r\n"
      "        },\r\n"
      "        \"plain\"\r\n"
      "    ],\r\n"
      "    \"idleTimes\": \"\"\r\n"
      "}\r\n";
  BOOST_TEST(tree.write() == expected);
}

BOOST_AUTO_TEST_CASE(AnEmptyRootIsAnEmptyObject) { BOOST_TEST(JsonTree().write() == "{\r\n}\r\n"); }

BOOST_AUTO_TEST_CASE(PutReplacesTheFirstOfAPathAndAddChildAppends) {
  JsonTree tree;
  tree.put_text("a", "1");
  tree.put_text("a", "2");
  tree.add_child("a", JsonTree(L"3"));
  tree.put_text("a", "4");
  BOOST_TEST(tree.write() == "{\r\n    \"a\": \"4\",\r\n    \"a\": \"3\"\r\n}\r\n");
}

BOOST_AUTO_TEST_CASE(EveryCharacterHasItsByteForm) {
  struct Row {
    std::wstring text;
    std::string bytes;
  };
  const Row rows[] = {
      {L"plain text 123", "plain text 123"},
      {L"\u00e9", "\xE9"},
      {L"\u00ff\u007f\u0080", "\xFF\x7F\x80"},
      {L"\u0100", "\\u0100"},
      {L"\u20ac", "\\u20AC"},
      {L"\u001f\u0001", "\\u001F\\u0001"},
      {std::wstring(1, L'\0'), "\\u0000"},
      {L"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
      {L"\"/\\", "\\\"\\/\\\\"},
      // A character outside the BMP is two units, each escaped.
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\\uD83D\\uDE00"},
      // No UTF-16 unit: clamped.
      {std::wstring(1, wchar_t(0x1F600)), "\\uFFFF"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("bytes " << row.bytes) {
      JsonTree tree;
      tree.put_wide("k", row.text);
      BOOST_TEST(tree.write() == "{\r\n    \"k\": \"" + row.bytes + "\"\r\n}\r\n");
    }
  }
}

BOOST_AUTO_TEST_CASE(NarrowTextsAreReadAsUtf8) {
  JsonTree tree;
  tree.put_text("k", "\xC3\xA9\xE2\x82\xAC");
  BOOST_TEST(tree.value() == L"");
  BOOST_TEST(tree.write() == "{\r\n    \"k\": \"\xE9\\u20AC\"\r\n}\r\n");
  // A character outside the BMP becomes its two UTF-16 units.
  tree.put_text("k", "\xF0\x9F\x98\x80");
  BOOST_TEST(tree.write() == "{\r\n    \"k\": \"\\uD83D\\uDE00\"\r\n}\r\n");
}

BOOST_AUTO_TEST_CASE(NumberTexts) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {15, "15"},
      {1.0 / 3, "0.33333333333333331"},
      {0.1, "0.10000000000000001"},
      {-1, "-1"},
      {0, "0"},
      {2.5, "2.5"},
      {1e20, "1e+20"},
      {1e-5, "1.0000000000000001e-05"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text " << row.text) { BOOST_TEST(double_text(row.value) == row.text); }
  }
  JsonTree tree;
  tree.put_number("min", std::numeric_limits<int64_t>::min());
  tree.put_bool("yes", true);
  tree.put_bool("no", false);
  BOOST_TEST(tree.write() ==
             "{\r\n    \"min\": \"-9223372036854775808\",\r\n    \"yes\": \"true\",\r\n"
             "    \"no\": \"false\"\r\n}\r\n");
}

// A text put where memory runs out lets it out: a file is never written
// with an empty value in place of the text.
BOOST_AUTO_TEST_CASE(RunningOutOfMemoryLeavesNoValueEmpty) {
  const std::string text = "\xC3\xA9t\xC3\xA9 in a value longer than a short text";
  JsonTree whole;
  whole.put_text("k", text);
  JsonTree tree;
  tessaron_test::FailEachAllocationLettingOut([&] { tree = JsonTree(); },
                                              [&] { tree.put_text("k", text); },
                                              [&](bool threw) {
                                                if (!threw)
                                                  BOOST_TEST(tree.write() == whole.write());
                                              });
}
