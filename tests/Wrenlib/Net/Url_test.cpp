// URL texts, URL lists, query parameters and collected links.
#include "Wrenlib/Net/Url.h"

#include <boost/test/unit_test.hpp>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Wrenlib/Net/LinkCollector.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "support/SelfReference.h"

namespace {

using tessaron_test::WithPartAndWithCopy;
using Wrenlib::Net::getVariableFromUrl;
using Wrenlib::Net::LinkCollector;
using Wrenlib::Net::URL;
using Wrenlib::Net::UrlParameters;
using Wrenlib::Net::URLs;

enum class Op { kIsValid, kFindParam, kVariable, kReplace, kServerName };

const char* OpName(Op op) {
  switch (op) {
    case Op::kIsValid:
      return "isValid";
    case Op::kFindParam:
      return "findParam";
    case Op::kVariable:
      return "getVariableFromUrl";
    case Op::kReplace:
      return "replaceParam";
    case Op::kServerName:
      return "getServerName";
  }
  return "?";
}

struct Row {
  Op op;
  std::string text;
  std::string name;      // parameter name
  std::string argument;  // new value of replaceParam
  bool result;
  // The value found, the text after replaceParam or the server name. A
  // failed lookup must leave the caller's value as it was ("untouched").
  std::string expected;
};

const std::string kQuery = "https://h.example.com/p.php?";
const std::string kLong = "https://" + std::string(142, 'x');  // 150 characters

}  // namespace

// Lookup rows turn on boundaries. findParam on "pid=3&id=4" yields "3" because "id=" also matches
// inside "pid=". getVariableFromUrl fails on the same text because only the first occurrence
// counts, and it is not at the start or after "?" or "&".
BOOST_AUTO_TEST_CASE(UrlTextOperations) {
  const Row rows[] = {
      // isValid: exact, case-sensitive scheme
      {Op::kIsValid, "http://a", "", "", true, ""},
      {Op::kIsValid, "https://a", "", "", true, ""},
      {Op::kIsValid, "http://", "", "", true, ""},
      {Op::kIsValid, "HTTP://a", "", "", false, ""},
      {Op::kIsValid, "Https://a", "", "", false, ""},
      {Op::kIsValid, "http:/", "", "", false, ""},
      {Op::kIsValid, "https:/", "", "", false, ""},
      {Op::kIsValid, " http://a", "", "", false, ""},
      {Op::kIsValid, "", "", "", false, ""},
      // findParam: the name and "=" anywhere, the first one counts
      {Op::kFindParam, kQuery + "pid=3&id=4", "id", "", true, "3"},
      {Op::kFindParam, kQuery + "a=1&b=2", "b", "", true, "2"},
      {Op::kFindParam, kQuery + "a=&b=2", "a", "", true, ""},
      {Op::kFindParam, "id=7", "id", "", true, "7"},
      {Op::kFindParam, kQuery + "a=1&b", "b", "", false, "untouched"},
      {Op::kFindParam, kQuery + "A=1", "a", "", false, "untouched"},
      {Op::kFindParam, "", "a", "", false, "untouched"},
      // getVariableFromUrl: only the first occurrence, at the start or after
      // "?" or "&"
      {Op::kVariable, kQuery + "pid=3&id=4", "id", "", false, "untouched"},
      {Op::kVariable, kQuery + "x=1&id=4&y=2", "id", "", true, "4"},
      {Op::kVariable, kQuery + "id=4", "id", "", true, "4"},
      {Op::kVariable, "id=5&x=1", "id", "", true, "5"},
      {Op::kVariable, kQuery + "x=1&id=", "id", "", true, ""},
      {Op::kVariable, kQuery + "x=a=b&y", "x", "", true, "a=b"},
      {Op::kVariable, "id", "id", "", false, "untouched"},
      {Op::kVariable, "", "id", "", false, "untouched"},
      {Op::kVariable, "/id=3", "id", "", false, "untouched"},
      // replaceParam: after the "?" only, never adds
      {Op::kReplace, kQuery + "a=1&b=2", "a", "9", true, kQuery + "a=9&b=2"},
      {Op::kReplace, kQuery + "a=1&b=2", "b", "", true, kQuery + "a=1&b="},
      {Op::kReplace, kQuery + "b=2", "a", "9", false, kQuery + "b=2"},
      {Op::kReplace, "a=1&b=2", "a", "9", false, "a=1&b=2"},
      {Op::kReplace, "", "a", "9", false, ""},
      {Op::kReplace, "https://h/a=1?b=2&a=3", "a", "9", true, "https://h/a=1?b=2&a=9"},
      {Op::kReplace, kQuery + "ba=1&a=2", "a", "9", true, kQuery + "ba=9&a=2"},
      {Op::kReplace, kQuery + "id=12345", "id", "99", true, kQuery + "id=99"},
      // getServerName: from the first "https://" of a valid URL, 100 at most
      {Op::kServerName, "http://h.example.com/p", "", "", true, ""},
      {Op::kServerName, "https://h.example.com/p", "", "", true, "https://h.example.com/p"},
      {Op::kServerName, "http://a?r=https://b", "", "", true, "https://b"},
      {Op::kServerName, "ftp://https://b", "", "", true, ""},
      {Op::kServerName, kLong, "", "", true, kLong.substr(0, 100)},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(OpName(row.op)
                       << " of \"" << row.text << "\", name \"" << row.name << "\"") {
      // Index 0 is only needed by the constructor. kIsValid calls the static function on row.text,
      // and kReplace compares the mutated url.url.
      URL url(row.text, 0);
      // Preset so that rows whose lookup fails prove the output argument was left unwritten.
      std::string value = "untouched";
      switch (row.op) {
        case Op::kIsValid:
          BOOST_TEST(URL::isValid(row.text) == row.result);
          break;
        case Op::kFindParam:
          BOOST_TEST(url.findParam(row.name, value) == row.result);
          BOOST_TEST(value == row.expected);
          break;
        case Op::kVariable:
          BOOST_TEST(getVariableFromUrl(row.text, row.name, value) == row.result);
          BOOST_TEST(value == row.expected);
          break;
        case Op::kReplace:
          BOOST_TEST(url.replaceParam(row.name, row.argument) == row.result);
          BOOST_TEST(url.url == row.expected);
          break;
        case Op::kServerName:
          // The bool returned by getServerName is not checked, so row.result has no effect for
          // these rows.
          BOOST_TEST(url.getServerName() == row.expected);
          break;
      }
    }
  }
  // isAvailable answers true even for empty or non-URL text.
  BOOST_TEST(URL::isAvailable(""));
  BOOST_TEST(URL::isAvailable("not a url"));
  // The test only requires the class's own checks to return without throwing.
  URL::selfTest();
}

BOOST_AUTO_TEST_CASE(ListCursorAndSplitting) {
  URLs list;
  list.fromString("https://a?;https://b?");
  BOOST_TEST(list.urls.size() == 2u);
  // getUrl hands out the entry at the cursor together with its index, then advances the cursor.
  for (std::uint64_t expected : {0u, 1u}) {
    const URL url = list.getUrl();
    BOOST_TEST(url.index == expected);
    BOOST_TEST(url.url == list[expected]);
  }
  // Once past the end, getUrl gives an empty URL with index 0, and the cursor stays at the size,
  // 2.
  for (int i = 0; i < 3; ++i) {  // the end: an empty URL of index 0, for ever
    const URL url = list.getUrl();
    BOOST_TEST(url.url.empty());
    BOOST_TEST(url.index == 0u);
    BOOST_TEST(list.cursor == 2u);
  }
  BOOST_TEST(list[2].empty());
  // operator[] gives an empty string for any index out of range, even UINT64_MAX.
  BOOST_TEST(list[UINT64_MAX].empty());

  // Each copy has its own cursor; fromString keeps it.
  URLs copy = list;
  copy.cursor = 0;
  // A doubled ";" keeps an empty entry in the middle: three entries.
  copy.fromString("x;;y");
  BOOST_TEST((copy.urls == std::vector<std::string>{"x", "", "y"}));
  BOOST_TEST(copy.cursor == 0u);
  BOOST_TEST(list.cursor == 2u);
  BOOST_TEST(copy.toString() == "x;;y");
  BOOST_TEST(copy.getUrl().url == "x");
  // The entries are replaced but the cursor stays at 2, so the next getUrl returns the third
  // entry, "c", and the one after that is empty.
  list.fromString("a;b;c");
  BOOST_TEST(list.getUrl().url == "c");  // the cursor stayed at 2
  BOOST_TEST(list.getUrl().url.empty());

  // n separators give n + 1 tokens, except that empty text gives none. The previous "old" entry is
  // always replaced, and toString restores the text exactly.
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } splits[] = {
      {"", {}}, {";", {"", ""}}, {"a;", {"a", ""}}, {";a", {"", "a"}}, {"a", {"a"}},
  };
  for (const auto& split : splits) {
    BOOST_TEST_CONTEXT("fromString \"" << split.text << "\"") {
      URLs urls;
      urls.urls = {"old"};
      urls.fromString(split.text);
      BOOST_TEST(urls.urls == split.tokens);
      BOOST_TEST(urls.toString() == split.text);
    }
  }
}

BOOST_AUTO_TEST_CASE(AppendingPathsAndParameters) {
  const struct {
    std::string base, path, expected;
  } rows[] = {
      {"https://a", "p", "https://a/p"},
      {"https://a/", "p", "https://a/p"},
      {"https://a", "/p", "https://a/p"},
      {"https://a/", "/p", "https://a//p"},
      {"", "p", "p"},
      {"", "/p", "/p"},
      {"https://a", "", "https://a/"},
      {"https://a/", "", "https://a/"},
      {"", "", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("appendPath \"" << row.base << "\" + \"" << row.path << "\"") {
      std::string base = row.base;
      URLs::appendPath(base, row.path);
      BOOST_TEST(base == row.expected);
    }
  }
  URLs list;
  // The trailing ";" makes an empty third entry, which becomes "p" with no slash, as in the table
  // row for an empty base.
  list.fromString("https://a;https://b/;");
  list.appendPath("p");
  BOOST_TEST(list.toString() == "https://a/p;https://b/p;p");
  // appendParameters appends the text to each entry as given, with no separator or escaping.
  list.appendParameters("?x=1&y=%20");
  BOOST_TEST(list.toString() == "https://a/p?x=1&y=%20;https://b/p?x=1&y=%20;p?x=1&y=%20");
}

// A text the list holds, given back to the list, acts as a copy of it
// would: the list is not emptied or extended under it.
BOOST_AUTO_TEST_CASE(ArgumentsFromTheListItself) {
  const std::string long_url = "https://" + std::string(40, 'h');
  using Part = std::function<const std::string&(const URLs&)>;
  using Call = std::function<void(URLs&, const std::string&)>;
  // Part chooses which entry of the list is passed back to it as the argument, and Call applies
  // the operation.
  const Part first = [](const URLs& list) -> const std::string& { return list.urls.front(); };
  const Part last = [](const URLs& list) -> const std::string& { return list.urls.back(); };
  const Call from_string = [](URLs& list, const std::string& text) { list.fromString(text); };
  const Call parameters = [](URLs& list, const std::string& text) { list.appendParameters(text); };
  const Call path = [](URLs& list, const std::string& text) { list.appendPath(text); };
  const struct {
    const char* what;
    std::string list;
    Part part;
    Call call;
    std::string expected;
  } rows[] = {
      {"fromString(urls[0]) of a long URL", long_url + ";b", first, from_string, long_url},
      {"fromString(urls.back()) of a list", "b;" + long_url + ";c;" + long_url, last, from_string,
       long_url},
      {"appendParameters(urls[0])", "http://a;http://b;http://c", first, parameters,
       "http://ahttp://a;http://bhttp://a;http://chttp://a"},
      {"appendParameters(urls[0]) of a long URL", long_url + ";x", first, parameters,
       long_url + long_url + ";x" + long_url},
      {"appendPath(urls[0])", "x;y", first, path, "x/x;y/x"},
      {"appendPath(urls.back())", "x;y", last, path, "x/y;y/y"},
      {"appendPath(urls[0]) of a long URL", long_url + ";y", first, path,
       long_url + "/" + long_url + ";y/" + long_url},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what << " of \"" << row.list << "\"") {
      URLs start;
      start.fromString(row.list);
      const auto [aliased, copied] = WithPartAndWithCopy(start, row.part, row.call);
      // Equal results show that the argument taken from the list behaved as its copy did.
      BOOST_TEST(aliased.toString() == copied.toString());
      BOOST_TEST(aliased.toString() == row.expected);
    }
  }

  // The static form with one text for both the base and the path.
  const struct {
    std::string text, expected;
  } joins[] = {
      {"a", "a/a"},
      {long_url, long_url + "/" + long_url},
  };
  // appendPath(s, s) with "a" gives "a/a": the base's original text is used as the path.
  for (const auto& join : joins) {
    BOOST_TEST_CONTEXT("appendPath(s, s) of \"" << join.text << "\"") {
      const auto [aliased, copied] = WithPartAndWithCopy(
          join.text, [](const std::string& s) -> const std::string& { return s; },
          [](std::string& base, const std::string& path) { URLs::appendPath(base, path); });
      BOOST_TEST(aliased == copied);
      BOOST_TEST(aliased == join.expected);
    }
  }

  // The collector's own list added to itself.
  using Links = std::vector<std::string>;
  const Links lists[] = {{"l1", "l2"}, {long_url, "l2", long_url + "3"}};
  for (const Links& list : lists) {
    BOOST_TEST_CONTEXT("addLinks(links) of " << list.size() << " links") {
      LinkCollector start;
      start.links = list;
      const auto [aliased, copied] = WithPartAndWithCopy(
          start, [](const LinkCollector& c) -> const Links& { return c.links; },
          [](LinkCollector& c, const Links& added) { c.addLinks(added); });
      BOOST_TEST(aliased.links == copied.links);
      // addLinks appends every given link, so adding the collector's own list yields the list
      // followed by itself.
      Links twice = list;
      twice.insert(twice.end(), list.begin(), list.end());
      BOOST_TEST(aliased.links == twice);
    }
  }
}

// str joins name=value pairs with "&" in insertion order. An empty list gives empty text.
BOOST_AUTO_TEST_CASE(ParametersInOrderUnescaped) {
  UrlParameters parameters;
  BOOST_TEST(parameters.str().empty());
  parameters.emplace_back("a", 1);
  parameters.emplace_back("b", "");
  BOOST_TEST(parameters.str() == "a=1&b=");

  UrlParameters more;
  // A null char* value becomes an empty value, as "null=" in the result shows.
  const char* none = nullptr;
  more.emplace_back("t", true);
  more.emplace_back("f", false);
  more.emplace_back("n", -12);
  // INT64_MIN is written out in full decimal.
  more.emplace_back("big", INT64_MIN);
  // Spaces, "&" and "=" are kept as given, without escaping.
  more.emplace_back("raw", std::string("a b&c=d"));
  more.emplace_back("null", none);
  // A repeated name is not merged: both "a" pairs appear.
  more.emplace_back("a", "again");
  parameters += more;
  BOOST_TEST(parameters.str() ==
             "a=1&b=&t=true&f=false&n=-12&big=-9223372036854775808&raw=a b&c=d&null=&a=again");
  UrlParameters twice;
  twice.emplace_back("x", 1);
  // Adding a list to itself doubles it once: "x=1&x=1".
  twice += twice;
  BOOST_TEST(twice.str() == "x=1&x=1");

  LinkCollector links;
  // addLink and addLinks append in call order, and clear empties the list.
  links.addLink("u1");
  links.addLinks({"u2", "u3"});
  BOOST_TEST((links.links == std::vector<std::string>{"u1", "u2", "u3"}));
  links.clear();
  BOOST_TEST(links.links.empty());
}
