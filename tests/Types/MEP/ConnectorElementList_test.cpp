/*
 * Fixes ConnectorElementList's behaviour over its elements map from VELGUID to shared pointers to
 * ConnectorElement, whose identifier order every walk and every first match follows. Lookups go by
 * number or by identifier, with get throwing where find gives null. The for_each family walks in
 * that order, and the breakable forms stop when the callback returns false. Further cases cover
 * disconnectAll, refiling under regenerated identifiers, isConnected between two lists, and the
 * protected key operations reached through KeyedList.
 */
#include "Types/MEP/ConnectorElementList.h"

#include <boost/test/unit_test.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "support/ConnectorFixtures.h"

namespace {

using tessaron_test::MakeList;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::ConnectorElementList;

// Reaches the protected key operations.
class KeyedList : public ConnectorElementList {
 public:
  using ConnectorElementList::clearKey;
  using ConnectorElementList::updateKey;
};

std::vector<int> Numbers(const ConnectorElementList& list) {
  std::vector<int> numbers;
  list.for_each_const([&](const ConnectorElement& e) { numbers.push_back(e.number); });
  return numbers;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ConnectorElementListTest)

BOOST_AUTO_TEST_CASE(LookUpsByNumberAndIdentifier) {
  auto list = MakeList({{3}, {1}, {3}});
  // By number: the first in identifier order.
  std::shared_ptr<ConnectorElement> firstThree;
  for (const auto& entry : list->elements) {
    if (entry.second->number == 3) {
      firstThree = entry.second;
      break;
    }
  }
  BOOST_TEST(list->findConnectorBy(3) == firstThree);
  BOOST_TEST(list->findConnectorBy(1)->number == 1);
  // An absent number gives null rather than throwing.
  BOOST_TEST(!list->findConnectorBy(2));

  std::set<VELGUID> ids;
  for (const auto& entry : list->elements) ids.insert(entry.first);
  BOOST_TEST((list->getConnectorIDs() == ids));

  const VELGUID id = *ids.begin();
  BOOST_TEST(list->find(id) == list->elements[id]);
  BOOST_TEST(&list->get(id) == list->elements[id].get());
  const ConnectorElementList& constList = *list;
  BOOST_TEST(&constList.get(id) == list->elements[id].get());
  // Both an empty identifier and a freshly generated one are absent.
  BOOST_TEST(!list->find(VELGUID()));
  BOOST_TEST(!list->find(VELGUID::generate()));
}

BOOST_AUTO_TEST_CASE(GetThrowsForAnAbsentIdentifier) {
  auto list = MakeList({{1}});
  const ConnectorElementList& constList = *list;
  const VELGUID absent = VELGUID::generate();
  // Both overloads of get throw for an absent identifier, the empty one included.
  BOOST_CHECK_THROW(list->get(absent), std::exception);
  BOOST_CHECK_THROW(constList.get(absent), std::exception);
  BOOST_CHECK_THROW(list->get(VELGUID()), std::exception);
  // A null entry counts as absent everywhere.
  list->elements[absent] = nullptr;
  // With a null entry filed, get still throws, getConnectorIDs leaves the entry out and the walks
  // skip it.
  BOOST_CHECK_THROW(constList.get(absent), std::exception);
  BOOST_TEST(list->getConnectorIDs().size() == 1u);
  BOOST_TEST(Numbers(*list) == std::vector<int>{1});
}

BOOST_AUTO_TEST_CASE(ForEachInIdentifierOrderAndBreaks) {
  auto list = MakeList({{1}, {2}, {3}, {4}});
  std::vector<int> inOrder;
  for (const auto& entry : list->elements) inOrder.push_back(entry.second->number);
  BOOST_TEST(Numbers(*list) == inOrder);

  // for_each hands each element by reference, so the +10 stays in the list.
  list->for_each([](ConnectorElement& e) { e.number += 10; });
  for (int& n : inOrder) n += 10;
  BOOST_TEST(Numbers(*list) == inOrder);

  std::vector<int> seen;
  // Returning false stops the walk after that element; the second call here returns false, so
  // exactly two elements are seen.
  list->for_each_breakable([&](ConnectorElement& e) {
    seen.push_back(e.number);
    return seen.size() < 2;
  });
  BOOST_TEST(seen == std::vector<int>(inOrder.begin(), inOrder.begin() + 2));
  seen.clear();
  const ConnectorElementList& constList = *list;
  constList.for_each_const_breakable([&](const ConnectorElement& e) {
    seen.push_back(e.number);
    return false;
  });
  BOOST_TEST(seen == std::vector<int>{inOrder.front()});

  // The callbacks are std::function objects invoked as given, so an empty one throws
  // std::bad_function_call.
  BOOST_CHECK_THROW(list->for_each(nullptr), std::bad_function_call);
  BOOST_CHECK_THROW(constList.for_each_const_breakable(nullptr), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(DisconnectAllLeavesUnconnectedAlone) {
  auto list = MakeList({{1}, {2}, {3}});
  // Only item 7 is reset, to item 0 and port -1; items 0 and -3 keep their ports.
  const struct {
    int item, port, itemAfter, portAfter;
  } rows[] = {{7, 2, 0, -1}, {0, 5, 0, 5}, {-3, 4, -3, 4}};
  // Rows are assigned in identifier order to the list's three elements.
  auto it = list->elements.begin();
  for (const auto& row : rows) {
    it->second->connectedItem = row.item;
    it->second->connectedPort = row.port;
    ++it;
  }
  list->disconnectAll();
  it = list->elements.begin();
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("connected to " << row.item << ":" << row.port) {
      BOOST_TEST(it->second->connectedItem == row.itemAfter);
      BOOST_TEST(it->second->connectedPort == row.portAfter);
    }
    ++it;
  }
}

BOOST_AUTO_TEST_CASE(RegeneratedIdentifiersRefileEveryElement) {
  auto list = MakeList({{1}, {2}, {3}});
  const std::set<VELGUID> before = list->getConnectorIDs();
  std::set<const ConnectorElement*> objects;
  for (const auto& entry : list->elements) objects.insert(entry.second.get());

  // Each old identifier maps to a new, non-empty one. The same objects are refiled under it, carry
  // it in guid, and are gone from the old identifier.
  const std::map<VELGUID, VELGUID> renamed = list->RegenerateConnectorIDs();
  BOOST_TEST(renamed.size() == 3u);
  BOOST_TEST(list->elements.size() == 3u);
  for (const auto& pair : renamed) {
    BOOST_TEST(before.count(pair.first) == 1u);
    BOOST_TEST(before.count(pair.second) == 0u);
    BOOST_TEST(!pair.second.empty());
    // Filed under the new identifier, which the element carries.
    const auto element = list->find(pair.second);
    BOOST_REQUIRE(element);
    BOOST_TEST(element->guid == pair.second);
    BOOST_TEST(objects.count(element.get()) == 1u);
    BOOST_TEST(!list->find(pair.first));
  }
}

BOOST_AUTO_TEST_CASE(ConnectedListsFindTheFirstFittingPair) {
  // Domain, type, profile and direction must all fit: only mine 2 with
  // theirs 1 do (directions 1 and 2 pair).
  auto mine = MakeList({{1, 2, 16, 0, 1}, {2, 1, 1, 1, 1}});
  auto theirs = MakeList({{1, 1, 1, 1, 2}, {2, 1, 1, 0, 2}, {3, 1, 2, 1, 2}});
  VELGUID own;
  VELGUID foreign;
  // own and foreign receive the identifiers of the matching pair, and either may be null.
  BOOST_TEST(mine->isConnected(*theirs, &own, &foreign));
  BOOST_TEST(mine->get(own).number == 2);
  BOOST_TEST(theirs->get(foreign).number == 1);
  BOOST_TEST(mine->isConnected(*theirs, nullptr, nullptr));

  // Two fitting partners: the first in identifier order is taken.
  auto two = MakeList({{5, 1, 1, 1, 3}, {6, 1, 1, 1, 3}});
  BOOST_TEST(mine->isConnected(*two, &own, &foreign));
  BOOST_TEST(foreign == two->elements.begin()->first);

  // Directions 1 and 1 do not pair.
  auto same = MakeList({{1, 1, 1, 1, 1}});
  // own is reset first, and with no match it is still empty afterwards.
  own = VELGUID();
  BOOST_TEST(!mine->isConnected(*same, &own, nullptr));
  BOOST_TEST(own.empty());
  // An empty list connects to nothing.
  BOOST_TEST(!mine->isConnected(ConnectorElementList(), nullptr, nullptr));
}

BOOST_AUTO_TEST_CASE(KeyIsReplacedAndCleared) {
  KeyedList list;
  // updateKey replaces the whole key, an empty one included, and clearKey empties it.
  list.updateKey({1, 2, 3});
  BOOST_TEST(list.key == (std::vector<uint8_t>{1, 2, 3}));
  list.updateKey({});
  BOOST_TEST(list.key.empty());
  list.updateKey({9});
  list.clearKey();
  BOOST_TEST(list.key.empty());
}

BOOST_AUTO_TEST_SUITE_END()
