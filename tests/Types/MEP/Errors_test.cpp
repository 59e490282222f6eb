/*
 * Tests Error and the Errors list that holds them: how an entry's key is built from level, type,
 * connectors and text, which entries count as errors, and how filtering by level and type and the
 * unique option select them. It also covers how connectors reach the last entry, either directly
 * or through RecipientConnectors scopes that attach them when they end. Further cases cover how
 * toString builds texts with and without the host's text hooks, and how show hands the list and a
 * filter to the host. The host text hooks are static, so HostTexts sets them for one case and
 * clears them afterwards.
 */
#include "Types/MEP/Errors.h"

#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Types/Base/HostTexts.h"
#include "support/ConnectorFixtures.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::MEPHooks;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::Error;
using TypesDll::MEP::Errors;
using Filter = TypesDll::MEP::Error::FilterParameters;
using Recipient = TypesDll::MEP::Errors::RecipientConnectors;
namespace Texts = TypesDll::String::StaticFunctions;

// The host's text tables while it lives: dialog texts "dlg <n>", message
// texts "msg <n> [{0}]".
struct HostTexts {
  // Installs both text hooks, so toString builds a prefix from the dialog table and a message from
  // the message table.
  HostTexts() {
    Texts::_fnfromDlgW = [](int id, uint64_t) { return L"dlg " + std::to_wstring(id); };
    Texts::_fnfromMsgW = [](int id) { return L"msg " + std::to_wstring(id) + L" [{0}]"; };
  }
  // Clears both hooks, so that later cases run without host texts again.
  ~HostTexts() {
    Texts::_fnfromDlgW = nullptr;
    Texts::_fnfromMsgW = nullptr;
  }
};

// Keeps the list order, so a filter result is compared in order as well as by content.
std::vector<std::wstring> TextsOf(const std::vector<Error>& entries) {
  std::vector<std::wstring> texts;
  for (const Error& e : entries) texts.push_back(e.text);
  return texts;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ErrorsTest)

BOOST_AUTO_TEST_CASE(KeyJoinsLevelTypeConnectorsAndText) {
  // The key is the level, the type, the number of connectors, each connector's model and item, and
  // then the text: here level 0, type 1 and no connectors give "010x".
  BOOST_TEST(Error(L"x", 0, 1).key == L"010x");
  // Model and item of each connector count; the port does not.
  const Error e(L"a <-> b", 2, 4, {ConnectorID(3, 15, 1), ConnectorID(0, 7, 9)});
  BOOST_TEST(e.key ==
             L"242"
             L"315"
             L"07"
             L"a <-> b");
  // Ports 0 instead of 1 and 9 leave the key unchanged.
  BOOST_TEST(Error(L"a <-> b", 2, 4, {ConnectorID(3, 15, 0), ConnectorID(0, 7, 0)}).key == e.key);
  BOOST_TEST(Error().key.empty());
}

// Only level 0 entries count as errors; levels 1 and 2 do not.
BOOST_AUTO_TEST_CASE(OnlyLevelZeroCounts) {
  Errors errors;
  BOOST_TEST(!errors.hasErrors());
  BOOST_TEST(errors.errorCount() == 0);
  errors.entries = {Error(L"w", 1, 0), Error(L"i", 2, 0)};
  BOOST_TEST(!errors.hasErrors());
  BOOST_TEST(errors.errorCount() == 0);
  errors.entries.emplace_back(L"e", 0, 1);
  errors.entries.emplace_back(L"f", 0, 2);
  BOOST_TEST(errors.hasErrors());
  BOOST_TEST(errors.errorCount() == 2);
}

// The filter fields are unique, the levels to include, the types to include, the levels to exclude
// and the types to exclude. Within level and within type, a non-empty exclusion set replaces the
// inclusion set. In the fourth row level 2 passes although only levels {0, 1} are included, and in
// the fifth row type 4 passes although only types {1, 2} are. An empty inclusion set lets every
// value through.
BOOST_AUTO_TEST_CASE(FiltersByLevelThenType) {
  Errors errors;
  errors.entries = {Error(L"0/1", 0, 1), Error(L"0/2", 0, 2), Error(L"0/4", 0, 4),
                    Error(L"1/1", 1, 1), Error(L"2/2", 2, 2)};
  const struct {
    const char* name;
    Filter filter;
    std::vector<std::wstring> expected;
  } rows[] = {
      {"nothing", {}, {L"0/1", L"0/2", L"0/4", L"1/1", L"2/2"}},
      {"levels {0} without type 2", {false, {0}, {}, {}, {2}}, {L"0/1", L"0/4"}},
      {"types {2}", {false, {}, {2}, {}, {}}, {L"0/2", L"2/2"}},
      {"excluded levels win", {false, {0, 1}, {}, {0}, {}}, {L"1/1", L"2/2"}},
      {"excluded types win", {false, {}, {1, 2}, {}, {2}}, {L"0/1", L"0/4", L"1/1"}},
      {"levels {1, 2} and types {1}", {false, {1, 2}, {1}, {}, {}}, {L"1/1"}},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST(TextsOf(errors.getFilteredList(row.filter)) == row.expected);
    }
  }
}

// With unique set, each key is listed once and the list is sorted by key as a string. The two
// plain "b" entries share "020b", while the one with a connector has its own key "02101b".
BOOST_AUTO_TEST_CASE(UniqueListsEachKeyOnceInKeyOrder) {
  Errors errors;
  errors.entries = {Error(L"b", 0, 2), Error(L"a", 0, 2), Error(L"b", 0, 2), Error(L"c", 0, 1),
                    Error(L"b", 0, 2, {ConnectorID(0, 1, 0)})};
  Filter filter;
  BOOST_TEST(errors.getFilteredList(filter).size() == 5u);
  filter.unique = true;
  const std::vector<Error> unique = errors.getFilteredList(filter);
  std::vector<std::wstring> keys;
  for (const Error& e : unique) keys.push_back(e.key);
  BOOST_TEST(keys == (std::vector<std::wstring>{L"010c", L"020a", L"020b", L"02101b"}));
}

// On an empty list the call does nothing. Otherwise the connector is added to the last entry only,
// and that entry's key is rebuilt: level 0, type 1, one connector with model 2 and item 5, then
// "b" give "01125b".
BOOST_AUTO_TEST_CASE(ConnectorsGoToTheLastEntry) {
  Errors errors;
  errors.addConnectorToLastEntry(ConnectorID(0, 1, 0));
  BOOST_TEST(errors.entries.empty());
  errors.entries = {Error(L"a", 0, 1), Error(L"b", 0, 1)};
  errors.addConnectorToLastEntry(ConnectorID(2, 5, 1));
  BOOST_TEST(errors.entries[0].connectors.empty());
  BOOST_TEST(errors.entries[1].connectors == std::vector<ConnectorID>{ConnectorID(2, 5, 1)});
  BOOST_TEST(errors.entries[1].key == L"01125b");
}

// A recipient attaches its connectors when it is destroyed, to every entry added since it was
// created. The inner scope therefore gives entry 2 its two connectors first, and the outer scope
// then adds its own connector to entries 1 and 2. Entry 0 is untouched, and entry 2's key counts
// all three connectors.
BOOST_AUTO_TEST_CASE(RecipientAttachesToEntriesAddedMeanwhile) {
  Errors errors;
  errors.entries.emplace_back(L"before", 0, 1);
  {
    Recipient outer(errors, {ConnectorID(0, 1, 0)});
    errors.entries.emplace_back(L"outer", 0, 1);
    {
      Recipient inner(errors, {ConnectorID(0, 2, 0), ConnectorID(0, 3, 1)});
      errors.entries.emplace_back(L"inner", 0, 2);
    }
    BOOST_TEST(errors.entries[2].connectors ==
               (std::vector<ConnectorID>{ConnectorID(0, 2, 0), ConnectorID(0, 3, 1)}));
    BOOST_TEST(errors.entries[1].connectors.empty());
  }
  BOOST_TEST(errors.entries[0].connectors.empty());
  BOOST_TEST(errors.entries[1].connectors == std::vector<ConnectorID>{ConnectorID(0, 1, 0)});
  BOOST_TEST(
      errors.entries[2].connectors ==
      (std::vector<ConnectorID>{ConnectorID(0, 2, 0), ConnectorID(0, 3, 1), ConnectorID(0, 1, 0)}));
  BOOST_TEST(errors.entries[2].key ==
             L"023"
             L"02"
             L"03"
             L"01"
             L"inner");
}

// Destroying an older recipient while a newer one lives adds nothing, and only the newer
// recipient's connector ends up on the entry.
BOOST_AUTO_TEST_CASE(OnlyTheNewestRecipientAttaches) {
  Errors errors;
  auto older = std::make_unique<Recipient>(errors, std::vector<ConnectorID>{ConnectorID(0, 1, 0)});
  {
    Recipient newer(errors, {ConnectorID(0, 2, 0)});
    errors.entries.emplace_back(L"e", 0, 1);
    older.reset();  // not the newest: changes nothing
    BOOST_TEST(errors.entries[0].connectors.empty());
    BOOST_TEST(errors.entries[0].key == L"010e");
  }
  BOOST_TEST(errors.entries[0].connectors == std::vector<ConnectorID>{ConnectorID(0, 2, 0)});

  // A recipient may outlive its list; a copy of a list takes no recipients.
  auto list = std::make_unique<Errors>();
  // The recipient lives on after its list is destroyed; its errors pointer becomes null.
  Recipient orphan(*list, {ConnectorID(0, 4, 0)});
  Errors copy = *list;
  copy.entries.emplace_back(L"c", 0, 1);
  list.reset();
  BOOST_TEST(orphan.errors == nullptr);
  { Recipient onCopy(copy, {ConnectorID(0, 5, 0)}); }
  // The entry was added before this recipient was created, so the recipient attaches nothing to
  // the copy.
  BOOST_TEST(copy.entries[0].connectors.empty());  // nothing was added while it lived
}

// Without host texts, type 0 shows the free text while types 1 and 3 show nothing. Connectors are
// appended as " <item:port&item:port>" even when the text itself is empty, as with type 9.
BOOST_AUTO_TEST_CASE(TextsWithoutHostTexts) {
  // No prefix and no message: free text alone, the others empty.
  BOOST_TEST(Error(L"alone", 0, 0).toString() == L"alone");
  BOOST_TEST(Error(L"hidden", 0, 1).toString().empty());
  BOOST_TEST(Error(L"hidden", 0, 3).toString().empty());
  BOOST_TEST(Error(L"t", 0, 0, {ConnectorID(0, 5, 0), ConnectorID(0, 7, 1)}).toString() ==
             L"t <5:0&7:1>");
  BOOST_TEST(Error(L"t", 0, 9, {ConnectorID(0, 5, 0)}).toString() == L" <5:0>");
}

// The prefix comes from the dialog table by level, with none for levels 3 and -1. The message
// comes from the message table by type, with the free text replacing "{0}", except for type 3,
// which keeps "{0}" as it is.
BOOST_AUTO_TEST_CASE(TextsFromTheHost) {
  HostTexts texts;
  const struct {
    int level, type;
    std::wstring expected;
  } rows[] = {
      {0, 0, L"dlg 886: t"},
      {0, 1, L"dlg 886: msg 1455 [t]"},
      {1, 2, L"dlg 97: msg 1376 [t]"},
      {2, 3, L"dlg 98: msg 1463 [{0}]"},  // appended as is, the text left out
      {0, 4, L"dlg 886: msg 1462 [t]"},
      {3, 5, L"msg 1466 [t]"},  // no prefix for level 3
      {-1, 6, L""},             // neither prefix nor message
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("level " << row.level << " type " << row.type) {
      BOOST_TEST(Error(L"t", row.level, row.type).toString() == row.expected);
    }
  }
  BOOST_TEST(Error(L"t", 0, 1, {ConnectorID(0, 5, 0), ConnectorID(0, 7, 1)}).toString() ==
             L"dlg 886: msg 1455 [t] <5:0&7:1>");
  // Type 3 never shows its free text.
  BOOST_TEST(Error(L"hidden", 0, 3).toString().find(L"hidden") == std::wstring::npos);
}

// With the hook unset, show does nothing. Without arguments, it passes the list itself, an empty
// title and a unique filter with every set empty. A title and filter, when given, reach the host
// unchanged.
BOOST_AUTO_TEST_CASE(ShowHandsTheListToTheHost) {
  Errors errors;
  errors.entries.emplace_back(L"e", 0, 1);
  errors.show();  // hook unset: nothing

  MEPHooks hooks;
  errors.show();
  Filter filter = hooks.LastShownFilter();
  BOOST_TEST(filter.unique);
  BOOST_TEST((filter.levelsToInclude.empty() && filter.typesToInclude.empty() &&
              filter.levelsToExclude.empty() && filter.typesToExclude.empty()));
  BOOST_TEST(FakeHost::Get().LastObject() == &errors);

  errors.show(L"Check", Filter{false, {0}, {}, {}, {2}});
  filter = hooks.LastShownFilter();
  BOOST_TEST(!filter.unique);
  BOOST_TEST(filter.levelsToInclude == std::set<int>{0});
  BOOST_TEST(filter.typesToExclude == std::set<int>{2});
  BOOST_TEST(FakeHost::Get().Calls() ==
             (std::vector<std::string>{"ShowMessage ", "ShowMessage Check"}));
}

BOOST_AUTO_TEST_SUITE_END()
