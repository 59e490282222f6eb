/*
 * Checks the lighting plan's connector list and symbol replacements with Boost unit tests.
 * Connectors come from a process-wide factory hook; WithFactory sets that hook for one case, and
 * factory_calls counts what the hook made. List derives from ConnectorElementList to read its
 * elements map. The cases cover creation without a factory, numbering on add, finding free
 * connectors, disconnecting pairs across two lists, the walks, loading and saving through host
 * hooks installed by ElementStorageHooks, and the symbol defaults.
 */
#include "Types/Elements/LightingPlan.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Wrenlib/Stream/Stream.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::ElementStorageHooks;
using tessaron_test::FakeHost;
using TypesDll::VELGUID;
using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::LightingPlan::ConnectorElementList;
using TypesDll::LightingPlan::SymbolReplacements;

// Shared by every case; WithFactory zeroes it when it installs a factory.
int factory_calls = 0;

// The factory as Wrenlib's makes connectors: empty identifier, stamp 0,
// connection 0, partner -1, number -1.
ConnectorElement* Factory() {
  ++factory_calls;
  return new ConnectorElement();
}
ConnectorElement* NullFactory() { return nullptr; }

// Sets the factory hook for one test and empties it afterwards.
struct WithFactory {
  // Installs the given factory, Factory by default, and restarts the call count.
  explicit WithFactory(ConnectorElement::CreateFunction f = Factory) {
    ConnectorElement::_fnCreateConnectorElement = f;
    factory_calls = 0;
  }
  // Leaves no factory behind, which the first case requires on entry.
  ~WithFactory() { ConnectorElement::_fnCreateConnectorElement = nullptr; }
};

// A list with its map in view.
class List : public ConnectorElementList {
 public:
  std::size_t size() const { return elements.size(); }
  using ConnectorElementList::elements;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(LightingPlanTest)

BOOST_AUTO_TEST_CASE(CreationThrowsWhileTheFactoryIsUnset) {
  // Stops the case if an earlier case left a factory installed.
  BOOST_REQUIRE(ConnectorElement::_fnCreateConnectorElement == nullptr);
  List list;
  // With no factory, creation, add and getFreeConnector(true) all throw, and the list stays empty.
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);
  BOOST_CHECK_THROW(list.add(), std::exception);
  BOOST_CHECK_THROW(list.getFreeConnector(true), std::exception);
  BOOST_TEST(list.size() == 0u);

  // A factory that returns null is treated the same as no factory.
  WithFactory null_factory(NullFactory);
  BOOST_CHECK_THROW(list.add(), std::exception);
  BOOST_TEST(list.size() == 0u);
}

BOOST_AUTO_TEST_CASE(FactorySetByTheTestIsSeenByTheLibrary) {
  WithFactory factory;
  std::unique_ptr<ConnectorElement> made(ConnectorElement::create());
  BOOST_TEST(factory_calls == 1);
  BOOST_TEST(made->getGUID().empty());
  BOOST_TEST(made->stamp.value == 0);
  BOOST_TEST(made->connection == 0);
  BOOST_TEST(made->partner == -1);
  BOOST_TEST(made->number == -1);
}

BOOST_AUTO_TEST_CASE(AddNumbersAndIdentifies) {
  WithFactory factory;
  List list;
  // A stamp in seconds since the epoch; the new connector's stamp must lie between this reading
  // and one taken afterwards.
  const int32_t before = static_cast<int32_t>(std::time(nullptr));
  auto c0 = list.add();
  auto c1 = list.add();
  auto c2 = list.add();
  BOOST_TEST(c0->number == 0);
  BOOST_TEST(c1->number == 1);
  BOOST_TEST(c2->number == 2);
  // Three GUIDs in a set of size 3 are all distinct.
  const std::set<VELGUID> ids{c0->getGUID(), c1->getGUID(), c2->getGUID()};
  BOOST_TEST(ids.size() == 3u);
  BOOST_TEST(!c0->getGUID().empty());
  BOOST_TEST(c0->stamp.value >= before);
  BOOST_TEST(c0->stamp.value <= static_cast<int32_t>(std::time(nullptr)));
  BOOST_TEST(c0.use_count() == 2);  // the list owns it too

  // Numbers never repeat after a removal: the next is one above the
  // highest, not the list's size.
  list.erase(c0->getGUID());
  auto c3 = list.add();
  BOOST_TEST(c3->number == 3);
  list.erase(c3->getGUID());
  list.erase(c2->getGUID());
  BOOST_TEST(list.add()->number == 2);  // 1 is now the highest
}

BOOST_AUTO_TEST_CASE(NumberingPastTheTopNumber) {
  WithFactory factory;
  List list;
  auto top = list.add();
  auto zero = list.add();
  // top leaves the list and comes back carrying the largest int32, so "one above the highest" has
  // no room.
  list.erase(top->getGUID());
  top->number = 2147483647;  // as a stored list may carry it
  // The base-class add keeps the stored number instead of assigning a new one.
  list.TMLElementList::add(top);
  zero->number = 0;
  BOOST_TEST(list.add()->number == 1);  // the smallest free number
  BOOST_TEST(list.add()->number == 2);
}

BOOST_AUTO_TEST_CASE(FreeConnector) {
  WithFactory factory;
  List list;
  auto a = list.add();
  auto b = list.add();
  a->connection = 4;
  b->connection = 5;
  // Both connections are above 0, so there is no free connector, and false stops one from being
  // made.
  BOOST_TEST(list.getFreeConnector(false) == nullptr);
  BOOST_TEST(list.size() == 2u);

  // With true, a new free connector (connection 0, partner -1) is made and added to the list.
  auto made = list.getFreeConnector(true);
  BOOST_REQUIRE(made);
  BOOST_TEST(list.size() == 3u);
  BOOST_TEST(made->connection == 0);
  BOOST_TEST(made->partner == -1);
  BOOST_TEST(list.getFreeConnector(false) == made);

  b->connection = -3;  // 0 or below counts as free
  std::shared_ptr<ConnectorElement> first_free;
  for (const auto& entry : list.elements) {
    auto c = std::static_pointer_cast<ConnectorElement>(entry.second);
    // The expected answer is the first free connector in the map's order, so getFreeConnector must
    // search in that order too.
    if (!first_free && c->connection <= 0) first_free = c;
  }
  BOOST_TEST(list.getFreeConnector(false) == first_free);
}

BOOST_AUTO_TEST_CASE(Disconnect) {
  WithFactory factory;
  List mine, theirs;
  auto here = mine.add();
  auto there_0 = theirs.add();
  auto there_1 = theirs.add();
  here->connection = 9;
  here->partner = 1;
  there_1->connection = 9;
  there_1->partner = here->number;

  BOOST_TEST(!mine.disconnect(0, 8, theirs));  // no connector with that key
  BOOST_TEST(!mine.disconnect(0, 0, theirs));  // free connectors carry no key
  here->partner = 7;                           // partner number missing over there
  // A missing partner number makes the call fail, and neither end changes.
  BOOST_TEST(!mine.disconnect(0, 9, theirs));
  BOOST_TEST(here->connection == 9);
  BOOST_TEST(there_1->connection == 9);

  here->partner = 1;
  // Success resets both ends to connection 0 and partner -1; the other connector over there is not
  // touched.
  BOOST_TEST(mine.disconnect(0, 9, theirs));
  BOOST_TEST(here->connection == 0);
  BOOST_TEST(here->partner == -1);
  BOOST_TEST(there_1->connection == 0);
  BOOST_TEST(there_1->partner == -1);
  BOOST_TEST(there_0->partner == -1);
}

BOOST_AUTO_TEST_CASE(DisconnectAllAndFind) {
  WithFactory factory;
  List list;
  auto a = list.add(), b = list.add(), c = list.add();
  a->connection = 2;
  a->partner = 5;
  b->connection = -1;
  b->partner = 6;
  // disconnectAll resets only connectors whose connection is above 0.
  list.disconnectAll();
  BOOST_TEST(a->connection == 0);
  BOOST_TEST(a->partner == -1);
  BOOST_TEST(b->connection == -1);  // not connected: left alone
  BOOST_TEST(b->partner == 6);

  // findConnectorBy looks up by connector number: c carries 2, and no connector carries 3.
  BOOST_TEST(list.findConnectorBy(2) == c);
  BOOST_TEST(list.findConnectorBy(3) == nullptr);
}

BOOST_AUTO_TEST_CASE(Walks) {
  WithFactory factory;
  List list;
  for (int i = 0; i < 3; ++i) list.add();
  std::vector<VELGUID> order;
  // for_each hands out mutable connectors in ascending GUID order.
  list.for_each([&](ConnectorElement& c) {
    order.push_back(c.getGUID());
    c.partner = 4;
  });
  BOOST_TEST(order.size() == 3u);
  BOOST_TEST(std::is_sorted(order.begin(), order.end()));
  list.for_each_const([](const ConnectorElement& c) { BOOST_TEST(c.partner == 4); });

  // A null function throws bad_function_call once there is an element to call it on; an empty list
  // never calls it, so nothing is thrown.
  BOOST_CHECK_THROW(list.for_each(nullptr), std::bad_function_call);
  BOOST_CHECK_THROW(list.for_each_const(nullptr), std::bad_function_call);
  List empty;
  BOOST_CHECK_NO_THROW(empty.for_each(nullptr));
}

BOOST_AUTO_TEST_CASE(LoadAndSaveThroughTheHost) {
  List list;
  // Without any hooks, both load and save fail.
  BOOST_TEST(!list.load(3, "text", true, nullptr));  // no hooks at all
  BOOST_TEST(!list.save(3));

  ElementStorageHooks hooks;
  FakeHost& host = FakeHost::Get();
  // Each call runs the list hook and then the parameters hook with the same number; the text
  // argument is not passed on.
  BOOST_TEST(list.load(3, "ignored", false, nullptr));
  BOOST_TEST(list.save(4));
  BOOST_TEST(host.Calls() == (std::vector<std::string>{
                                 "LoadConnectorElementList 3", "LoadConnectorElementPars 3",
                                 "SaveConnectorElementList 4", "SaveConnectorElementPars 4"}));
  // The list itself is handed to the hooks as the object.
  BOOST_TEST(host.LastObject() == static_cast<const void*>(&list));

  // The parameters hook's answer does not count.
  host.Reset();
  host.SetAnswer("LoadConnectorElementPars", false);
  BOOST_TEST(list.load(1, "", false, nullptr));

  // A failing list hook stops before the parameters.
  host.Reset();
  host.SetAnswer("LoadConnectorElementList", false);
  host.SetAnswer("SaveConnectorElementList", false);
  BOOST_TEST(!list.load(2, "", false, nullptr));
  BOOST_TEST(!list.save(2));
  BOOST_TEST(host.Calls() == (std::vector<std::string>{"LoadConnectorElementList 2",
                                                       "SaveConnectorElementList 2"}));

  // Only the list hooks set: false, although the list hook ran and succeeded.
  host.Reset();
  ConnectorElementList::_fnLoadConnectorElementPars = nullptr;
  ConnectorElementList::_fnSaveConnectorElementPars = nullptr;
  BOOST_TEST(!list.load(5, "", false, nullptr));
  BOOST_TEST(!list.save(5));
  BOOST_TEST(host.Calls() == (std::vector<std::string>{"LoadConnectorElementList 5",
                                                       "SaveConnectorElementList 5"}));
}

BOOST_AUTO_TEST_CASE(SymbolDefaultsAndLookUp) {
  SymbolReplacements symbols;
  symbols.replace = true;
  symbols.symbols[0] = {"Mine", 7};
  symbols.symbols[3].number = 4;
  symbols.guids[1] = VELGUID::generate();
  symbols.lastNumber = 9;
  // clear restores replace to false, lastNumber to 2, empty GUIDs and the default symbols, each
  // with number 0.
  symbols.clear();

  BOOST_TEST(!symbols.replace);
  BOOST_TEST(symbols.lastNumber == 2);
  for (const VELGUID& guid : symbols.guids) BOOST_TEST(guid.empty());
  const struct {
    int type;
    const char* name;
  } rows[] = {{1, "Ceiling_lamp"}, {2, "Wall_lamp"},    {3, "Floor_lamp"},   {4, "Floor_lamp"},
              {5, "Spot_lamp"},    {0, "Ceiling_lamp"}, {6, "Ceiling_lamp"}, {-1, "Ceiling_lamp"}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("type " << row.type) {
      int number = -5;
      // The entry's number overwrites the value passed in, here -5 becoming 0.
      BOOST_TEST(symbols.getSymbolByType(row.type, number) == row.name);
      BOOST_TEST(number == 0);
    }
  }

  symbols.symbols[1] = {"Wall_x", 12};
  symbols.symbols[0].number = 3;
  int number = 0;
  // Type 2 reads the changed second entry, and type -7 falls back to the first entry and its
  // number 3.
  BOOST_TEST(symbols.getSymbolByType(2, number) == "Wall_x");
  BOOST_TEST(number == 12);
  BOOST_TEST(symbols.getSymbolByType(-7, number) == "Ceiling_lamp");
  BOOST_TEST(number == 3);

  const SymbolReplacements fresh;  // constructed with the defaults
  BOOST_TEST(fresh.symbols[4].name == "Spot_lamp");
  BOOST_TEST(fresh.lastNumber == 2);
}

BOOST_AUTO_TEST_SUITE_END()
