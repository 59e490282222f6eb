// The merged statistics file as it is written while the daily files are
// read: the forms a written element takes (string, array, object, and the
// array an object of empty names is written as), which "dailyStatistics"
// counts, and what a refused file or one without the array leaves behind.
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

using Telemetrics::DailyStatisticsMerge;

namespace {

// The merged file whose "dailyStatistics" is written as `list`.
std::string Merged(const std::string& list) {
  return "{\r\n    \"dailyStatistics\": " + list + "\r\n}\r\n";
}

std::string Merge(const std::vector<std::string>& files) {
  DailyStatisticsMerge merge;
  for (const std::string& file : files) merge.Append(file);
  return std::move(merge).Finish();
}

}  // namespace

BOOST_AUTO_TEST_CASE(ElementsAreWrittenInTheFormOfTheTelemetryFiles) {
  struct Row {
    const char* what;
    std::string file;
    std::string list;
  };
  const std::vector<Row> rows = {
      {"values of every kind as strings", R"({"dailyStatistics":["s",-1.5e+3,true,false,null]})",
       "[\r\n        \"s\",\r\n        \"-1.5e+3\",\r\n        \"true\",\r\n        \"false\",\r\n"
       "        \"null\"\r\n    ]"},
      {"empty lists are empty strings", R"({"dailyStatistics":[[],{},{"a":[]}]})",
       "[\r\n        \"\",\r\n        \"\",\r\n        {\r\n            \"a\": \"\"\r\n"
       "        }\r\n    ]"},
      {"members of an object keep their names", R"({"dailyStatistics":{"a":"1","b":{"c":"2"}}})",
       "{\r\n        \"a\": \"1\",\r\n        \"b\": {\r\n            \"c\": \"2\"\r\n"
       "        }\r\n    }"},
      {"an object of empty names is an array", R"({"dailyStatistics":[{"":"1","":{"":"2"}}]})",
       "[\r\n        [\r\n            \"1\",\r\n            [\r\n                \"2\"\r\n"
       "            ]\r\n        ]\r\n    ]"},
      {"a named member after empty ones makes an object",
       R"({"dailyStatistics":[{"":"1","x":"2"}]})",
       "[\r\n        {\r\n            \"\": \"1\",\r\n            \"x\": \"2\"\r\n        }\r\n    "
       "]"},
      {"texts are written byte for byte or escaped",
       "{\"dailyStatistics\":[\"caf\xE9 \\u00e9\\u4e2d\\ud83d\\ude00/\\/\\\"\\\\\\t\x7F\"]}",
       "[\r\n        \"caf\xE9 \xE9\\u4E2D\\uD83D\\uDE00\\/\\/\\\"\\\\\\t\x7F\"\r\n    ]"},
      // Names are written as texts are: a character above U+00FF, a zero
      // among them, as its escape, whole.
      {"names escaped as texts",
       R"({"dailyStatistics":[{"\u00e9":"1","\u00e9\u4e2d\u0000z":"2","\ud83d\ude00":"3"}]})",
       "[\r\n        {\r\n            \"\xE9\": \"1\",\r\n"
       "            \"\xE9\\u4E2D\\u0000z\": \"2\",\r\n"
       "            \"\\uD83D\\uDE00\": \"3\"\r\n        }\r\n    ]"},
      {"the first member of that name, spelt exactly, after escapes",
       R"({"dailystatistics":["a"],"daily\u0053tatistics":["b"],"dailyStatistics":["c"]})",
       "[\r\n        \"b\"\r\n    ]"},
      {"a text is an array without elements", R"({"dailyStatistics":"x"})", "\"\""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) { BOOST_TEST(Merge({row.file}) == Merged(row.list)); }
  }
}

BOOST_AUTO_TEST_CASE(NamesOfTheMergedListComeFromEveryFile) {
  // Elements of an array have empty names: with a named member of another
  // file the merged list is an object, and they keep "" as their name.
  BOOST_TEST(Merge({R"({"dailyStatistics":["a"]})", R"({"dailyStatistics":{"n":"b"}})"}) ==
             Merged("{\r\n        \"\": \"a\",\r\n        \"n\": \"b\"\r\n    }"));
  BOOST_TEST(Merge({R"({"dailyStatistics":{"":"a"}})", R"({"dailyStatistics":["b"]})"}) ==
             Merged("[\r\n        \"a\",\r\n        \"b\"\r\n    ]"));
}

BOOST_AUTO_TEST_CASE(ARefusedFileLeavesTheMergeAsItWas) {
  const std::string before = R"({"dailyStatistics":["a"]})";
  struct Row {
    const char* what;
    std::string file;
  };
  const std::vector<Row> rows = {
      {"broken after a named element", R"({"dailyStatistics":{"n":{"m":"b"}},x})"},
      {"cut", R"({"dailyStatistics":["b","c")"},
      {"nested too deep",
       "{\"dailyStatistics\":[" + std::string(63, '[') + std::string(63, ']') + "]}"},
      {"a byte order mark", "\xEF\xBB\xBF" + before},
      {"a raw control character", "{\"dailyStatistics\":[\"\t\"]}"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      DailyStatisticsMerge merge;
      BOOST_TEST(merge.Append(before));
      BOOST_TEST(!merge.Append(row.file));
      BOOST_TEST(std::move(merge).Finish() == Merged("[\r\n        \"a\"\r\n    ]"));
    }
  }
  // At the limit the file is merged.
  DailyStatisticsMerge merge;
  BOOST_TEST(merge.Append("{\"dailyStatistics\":[" + std::string(62, '[') + "0" +
                          std::string(62, ']') + "]}"));
}

BOOST_AUTO_TEST_CASE(AFileWithoutTheArrayRaisesAndAddsNothing) {
  for (const std::string& file :
       {std::string(R"({"other":["x"]})"), std::string(R"(["dailyStatistics"])"),
        std::string(R"("dailyStatistics")"), std::string(R"({"a":{"dailyStatistics":["x"]}})")}) {
    BOOST_TEST_CONTEXT(file) {
      DailyStatisticsMerge merge;
      BOOST_CHECK_THROW(merge.Append(file), boost::property_tree::ptree_bad_path);
      BOOST_TEST(std::move(merge).Finish() == Merged("\"\""));
    }
  }
}
