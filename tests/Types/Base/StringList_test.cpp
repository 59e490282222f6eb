#include "Types/Base/StringList.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <string>

#include "support/SelfReference.h"

using TypesDll::String::List;
using Set = std::set<std::wstring>;

BOOST_AUTO_TEST_CASE(PiecesBetweenSeparatorsEmptyOnesKept) {
  struct Row {
    const char* name;
    std::wstring text;
    Set expected;
  };
  const Row rows[] = {
      {"empty", L"", {}},
      {"separator at the end", L"dll;exe;", {L"", L"dll", L"exe"}},
      {"one piece", L"dll", {L"dll"}},
      {"separator alone", L";", {L""}},
      {"two separators", L";;", {L""}},
      {"separator first", L";dll", {L"", L"dll"}},
      {"adjacent separators", L"a;;b", {L"", L"a", L"b"}},
      {"repeated piece", L"exe;exe", {L"exe"}},
      {"other marks stay", L"a,b;c", {L"a,b", L"c"}},
      {"zero unit", std::wstring(L"a\0b;c", 5), {std::wstring(L"a\0b", 3), L"c"}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // The set is cleared first, also for an empty text.
      Set set = {L"stale"};
      List(L';').ParseStringlist(set, row.text);
      BOOST_TEST(set == row.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(TheListsOwnSeparatorSplits) {
  Set set;
  List(L',').ParseStringlist(set, L"a,b;c,");
  BOOST_TEST(set == (Set{L"", L"a", L"b;c"}));
}

// The text may be a piece of the very set that receives the pieces: the set
// is emptied first, the text must be split as it was given.
BOOST_AUTO_TEST_CASE(TextFromTheSetItself) {
  const std::wstring long_piece(40, L'x');
  const struct {
    const char* what;
    Set start;
  } rows[] = {
      {"short pieces", {L"a;b"}},
      {"long pieces", {long_piece + L";" + long_piece + L"y", L"z"}},
      {"an empty text", {L"", L"q"}},
  };
  for (const auto& row : rows) {
    const Set& start = row.start;
    BOOST_TEST_CONTEXT(row.what) {
      const auto [aliased, copied] = tessaron_test::WithPartAndWithCopy(
          start, [](const Set& set) -> const std::wstring& { return *set.begin(); },
          [](Set& set, const std::wstring& text) { List(L';').ParseStringlist(set, text); });
      BOOST_TEST(aliased == copied);
    }
  }
}
