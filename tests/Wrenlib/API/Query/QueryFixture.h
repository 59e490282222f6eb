// A small element store shared by the query tests. Ids are not in ascending
// order, so tests can tell store order from ascending order.
//
//   id  kind building level  properties
//   30   1     1      10     h Int 10,        name "Wall A"
//   10   2     1      11     h Double 20.0,   name "door"
//   20   1     2      20     h "15 cm",       name "WALL b"
//   40   3     2      20     h "abc",         tag Int 5
//   50   2     1      10     (none)
//   60   1     1      11     h Double 25.5,   tag Double 5.0, name "5"
#ifndef TESTS_WRENLIB_API_QUERY_QUERYFIXTURE_H_
#define TESTS_WRENLIB_API_QUERY_QUERYFIXTURE_H_

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Wrenlib/API/Query/ElementStore.h"

namespace query_test {

inline DBQuery::Element MakeElement(int32_t id, ElemTipusa kind, int32_t building, int32_t level,
                                    DBQuery::LazyProperties::Values values = {}) {
  DBQuery::Element element;
  element.id = id;
  element.kind = kind;
  element.buildingId = building;
  element.levelId = level;
  // Properties arrive through the provider, as hosts load them on first use.
  if (!values.empty()) {
    element.properties.provider = [values](DBQuery::LazyProperties::Values& out) { out = values; };
  }
  return element;
}

inline void FillSampleStore(DBQuery::ElementStore& store) {
  using DBQuery::PropertyValue;
  std::vector<DBQuery::Element> elements;
  elements.push_back(
      MakeElement(30, 1, 1, 10, {{L"h", PropertyValue(10)}, {L"name", PropertyValue(L"Wall A")}}));
  elements.push_back(
      MakeElement(10, 2, 1, 11, {{L"h", PropertyValue(20.0)}, {L"name", PropertyValue(L"door")}}));
  elements.push_back(MakeElement(
      20, 1, 2, 20, {{L"h", PropertyValue(L"15 cm")}, {L"name", PropertyValue(L"WALL b")}}));
  elements.push_back(
      MakeElement(40, 3, 2, 20, {{L"h", PropertyValue(L"abc")}, {L"tag", PropertyValue(5)}}));
  elements.push_back(MakeElement(50, 2, 1, 10));
  elements.push_back(MakeElement(
      60, 1, 1, 11,
      {{L"h", PropertyValue(25.5)}, {L"tag", PropertyValue(5.0)}, {L"name", PropertyValue(L"5")}}));
  store.setElements(std::move(elements));
}

inline std::string Show(const std::vector<int32_t>& ids) {
  std::ostringstream out;
  out << '[';
  for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? "," : "") << ids[i];
  out << ']';
  return out.str();
}

}  // namespace query_test

#endif  // TESTS_WRENLIB_API_QUERY_QUERYFIXTURE_H_
