/*
 * Checks the element store filled by query_test::FillSampleStore or from given elements: ids and
 * the per-kind, per-building and per-level lists keep element order, indexById gives positions,
 * and elementById throws out_of_range for unknown ids. Filling again replaces the contents.
 * LazyProperties runs its provider on the first find, runs it again after a throw, and after a
 * success marks itself loaded and drops the provider.
 */
#include "Wrenlib/API/Query/ElementStore.h"

#include <boost/test/unit_test.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "QueryFixture.h"

using DBQuery::Element;
using DBQuery::ElementStore;
using DBQuery::LazyProperties;
using DBQuery::PropertyValue;
using query_test::MakeElement;

namespace {

// Passes only when elementById throws out_of_range with exactly this message; a normal return logs
// "no error", and other exception types are not caught here.
void CheckInvalid(const ElementStore& store, int32_t id) {
  BOOST_TEST_CONTEXT("id " << id) {
    try {
      store.elementById(id);
      BOOST_ERROR("no error");
    } catch (const std::out_of_range& e) {
      BOOST_TEST(std::string(e.what()) == "Invalid ElementIndex");
    }
  }
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ElementStoreTest)

BOOST_AUTO_TEST_CASE(IndexesFollowElementOrder) {
  ElementStore store;
  query_test::FillSampleStore(store);
  BOOST_TEST(store.ids() == (std::vector<int32_t>{30, 10, 20, 40, 50, 60}),
             boost::test_tools::per_element());
  BOOST_TEST(store.idsByKind().at(1) == (std::vector<int32_t>{30, 20, 60}),
             boost::test_tools::per_element());
  BOOST_TEST(store.idsByBuilding().at(2) == (std::vector<int32_t>{20, 40}),
             boost::test_tools::per_element());
  BOOST_TEST(store.idsByLevel().at(11) == (std::vector<int32_t>{10, 60}),
             boost::test_tools::per_element());
  BOOST_TEST(store.indexById().at(40) == 3u);
  BOOST_TEST(store.elementById(40).kind == 3);

  // Refilling replaces everything rather than appending to it.
  query_test::FillSampleStore(store);
  BOOST_TEST(store.ids().size() == 6u);
  BOOST_TEST(store.idsByKind().at(1).size() == 3u);
}

BOOST_AUTO_TEST_CASE(LookupByIdDenseAndSparse) {
  // Dense ids use the direct table, widely spread ones the hash map; both
  // must agree on hits, misses, extreme ids and duplicates (last wins).
  const std::vector<std::vector<int32_t>> layouts = {
      {5, 3, 4, 3},
      {INT32_MIN, 0, INT32_MAX, 0},
  };
  for (const auto& layout : layouts) {
    BOOST_TEST_CONTEXT("first id " << layout[0]) {
      std::vector<Element> elements;
      for (std::size_t i = 0; i < layout.size(); ++i) {
        elements.push_back(MakeElement(layout[i], static_cast<ElemTipusa>(i), 0, 0));
      }
      ElementStore store;
      store.setElements(elements);
      // The duplicate id keeps both its entries in ids(), while lookup returns the later element,
      // whose kind is 3.
      BOOST_TEST(store.ids() == layout, boost::test_tools::per_element());
      BOOST_TEST(store.elementById(layout[0]).kind == 0);
      BOOST_TEST(store.elementById(layout[1]).kind == 3);  // the later duplicate
      BOOST_TEST(store.elementById(layout[2]).kind == 2);
      // The misses are 6 and INT32_MIN for the dense layout, 1 and -1 for the spread one.
      CheckInvalid(store, layout[0] == 5 ? 6 : 1);
      CheckInvalid(store, layout[0] == 5 ? INT32_MIN : -1);
    }
  }
  ElementStore empty;
  CheckInvalid(empty, 0);
}

BOOST_AUTO_TEST_CASE(ProviderRunsOnceAndIsRetriedAfterAnError) {
  LazyProperties properties;
  int calls = 0;
  properties.provider = [&calls](LazyProperties::Values& values) {
    // The first call stores a value and then throws; find passes the error on, leaves loaded false
    // and keeps the provider, so the next find calls it again. After a success the provider is
    // gone and calls stays 2 through the later finds.
    if (++calls == 1) {
      values[L"partial"] = PropertyValue(1);
      throw std::runtime_error("host not ready");
    }
    values[L"Height"] = PropertyValue(3.0);
  };
  BOOST_CHECK_THROW(properties.find(L"Height"), std::runtime_error);
  BOOST_TEST(!properties.loaded);
  BOOST_TEST(static_cast<bool>(properties.provider));

  const PropertyValue* height = properties.find(L"Height");
  BOOST_TEST_REQUIRE(height != nullptr);
  BOOST_TEST(height->doubleValue == 3.0);
  BOOST_TEST(properties.loaded);
  BOOST_TEST(!properties.provider);
  BOOST_TEST(properties.find(L"height") == nullptr);  // exact, case-sensitive
  BOOST_TEST(properties.find(L"Heigh") == nullptr);
  BOOST_TEST(calls == 2);
}

BOOST_AUTO_TEST_CASE(WithoutProviderOnlyStoredValuesAreFound) {
  LazyProperties properties;
  properties.values[L"a"] = PropertyValue(std::wstring(L"x"));
  BOOST_TEST(properties.find(L"a") != nullptr);
  BOOST_TEST(properties.find(L"b") == nullptr);
  BOOST_TEST(properties.loaded);
}

BOOST_AUTO_TEST_SUITE_END()
