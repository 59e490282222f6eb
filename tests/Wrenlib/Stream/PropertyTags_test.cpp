// The tag table of the property-set text form: indices and lengths both
// ways, and FindKeyWord's moves over tags, stray text and brace groups that
// are no tag.
#include "Wrenlib/Stream/PropertyTags.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/PropertyFixtures.h"

using tessaron_test::Narrow;
using TypesDll::Property::Constants;

BOOST_AUTO_TEST_SUITE(PropertyTags)

// First in the program, so the threads race to fill the table.
BOOST_AUTO_TEST_CASE(FirstUseFromManyThreadsFillsOneTable) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 200; ++i) {
        size_t position = 0;
        if (Constants::FindKeyWord(L"{vs}C", position) != Constants::eValueSource ||
            Constants::GetKeyWordSize(Constants::eSetEnd) != 5u) {
          ++wrong[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : wrong) BOOST_TEST(count == 0);
}

BOOST_AUTO_TEST_CASE(EveryTagHasItsIndexAndLength) {
  const struct {
    const wchar_t* tag;
    size_t size;
  } kRows[] = {{L"{ps}", 4}, {L"{/ps}", 5}, {L"{p}", 3}, {L"{/p}", 4}, {L"{k}", 3},
               {L"{n}", 3},  {L"{sk}", 4},  {L"{d}", 3}, {L"{v}", 3},  {L"{i}", 3},
               {L"{r}", 3},  {L"{vs}", 4},  {L"{a}", 3}, {L"{u}", 3},  {L"{f}", 3}};
  int index = 0;
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT("row " << index) {
      BOOST_TEST(Constants::GetKeyWordIndex(row.tag) == index);
      BOOST_TEST(Constants::GetKeyWordSize(index) == row.size);
      BOOST_TEST(Constants::GetKeyWordSize(row.tag) == row.size);
    }
    ++index;
  }
}

BOOST_AUTO_TEST_CASE(TextsThatAreNoTagHaveNoIndexAndNoLength) {
  for (const wchar_t* text : {L"{PS}", L"{xy}", L"ps", L"{ps", L"{ps} ", L" {ps}", L"", L"{}"}) {
    BOOST_TEST_CONTEXT(Narrow(text)) {
      BOOST_TEST(Constants::GetKeyWordIndex(text) == Constants::eNotAKeyWord);
      BOOST_TEST(Constants::GetKeyWordSize(std::wstring(text)) == 0u);
    }
  }
  for (int index : {-1, 15, 1000, -1000}) {
    BOOST_TEST_CONTEXT("index " << index) { BOOST_TEST(Constants::GetKeyWordSize(index) == 0u); }
  }
}

BOOST_AUTO_TEST_CASE(FindKeyWordMovesJustPastTheGroupItFound) {
  const struct {
    const wchar_t* text;
    size_t from;
    int index;
    size_t to;
  } kRows[] = {
      {L"{n}abc", 0, Constants::eName, 3},
      // Stray text before a tag: the position lands after the tag, not
      // inside it.
      {L"abc{n}", 0, Constants::eName, 6},
      // A group that is no tag is passed over the same way.
      {L"x{ab}{n}", 0, Constants::eNotAKeyWord, 5},
      {L"x{ab}{n}", 5, Constants::eName, 8},
      // The first "}" after the "{" closes the group.
      {L"{a{n}", 0, Constants::eNotAKeyWord, 5},
      {L"{ps}{/ps}", 4, Constants::eSetEnd, 9},
      // Nothing more to find: the position stays.
      {L"abc", 0, Constants::eNotAKeyWord, 0},
      {L"ab{n", 1, Constants::eNotAKeyWord, 1},
      {L"{n}", 3, Constants::eNotAKeyWord, 3},
      {L"{n}", 7, Constants::eNotAKeyWord, 7},
      {L"", 0, Constants::eNotAKeyWord, 0},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT(Narrow(row.text) << " from " << row.from) {
      size_t position = row.from;
      BOOST_TEST(Constants::FindKeyWord(row.text, position) == row.index);
      BOOST_TEST(position == row.to);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
