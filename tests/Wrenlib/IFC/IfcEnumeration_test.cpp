/*
 * Tests IFC enumeration word lists. A hand-built list first pins down how AddItem, the undefined
 * item, SearchItem and out-of-range reads behave. Then every built-in list is fetched by its eType
 * and checked for length, first and last item, and undefined item. A list holds an English and a
 * national name for each item. For the built-in lists the national names equal the English ones,
 * and both searches give the same index.
 */
#include "Wrenlib/IFC/IfcEnumeration.h"

#include <boost/test/unit_test.hpp>
#include <iterator>
#include <string>

#include "Types/Base/Convert.h"
#include "Wrenlib/IFC/IfcTypeCatalogue.h"

namespace {

// No list holds an empty item, so the first empty name marks the end.
uint64_t ItemCount(const IFC_Type::Enumeration& list) {
  // Counting reads items until the first empty one, which relies on operator[] returning an empty
  // text past the end. A list holding an empty item would be counted short.
  uint64_t count = 0;
  while (!list[count].empty()) ++count;
  return count;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(IfcEnumerationBase)

BOOST_AUTO_TEST_CASE(AddItemAlwaysReturnsZeroAndTheLastUndefinedWins) {
  // A new list has no undefined item.
  IFC_Type::Enumeration list;
  BOOST_TEST(!list.GetUndefinedValue(nullptr, false));
  // AddItem returns 0 on every call, not the new index. Its second argument marks the item as the
  // undefined one.
  BOOST_TEST(list.AddItem(L"a", false) == 0u);
  BOOST_TEST(list.AddItem(L"b", true) == 0u);
  BOOST_TEST(list.AddItem(L"c", false) == 0u);
  BOOST_TEST(list.AddItem(L"d", true) == 0u);
  std::wstring name = L"kept?";
  // With two items marked, the later one, d, is reported and replaces the old text.
  BOOST_TEST(list.GetUndefinedValue(&name, false));
  BOOST_TEST(name == L"d");
  // A null name pointer is accepted, and only the found flag is returned.
  BOOST_TEST(list.GetUndefinedValue(nullptr, true));
  // Marking an item as undefined does not keep it out of the list, so all four are counted.
  BOOST_TEST(ItemCount(list) == 4u);
}

BOOST_AUTO_TEST_CASE(SearchItemFindsTheFirstExactMatchInTheChosenList) {
  IFC_Type::Enumeration list;
  list.AddItem(L"x", false);
  list.AddItem(L"Unset", false);
  list.AddItem(L"Unset", false);
  uint64_t index = 99;
  // With duplicates, the first match, at index 1, is found both in the English list (true) and in
  // the national list (false).
  BOOST_TEST(list.SearchItem(L"Unset", &index, true));
  BOOST_TEST(index == 1u);
  index = 99;
  BOOST_TEST(list.SearchItem(L"Unset", &index, false));
  BOOST_TEST(index == 1u);
  BOOST_TEST(list.SearchItem(L"x", nullptr, true));  // a null index is accepted
  index = 99;
  // Matching is exact: other case, a trailing space or the empty text all miss. A miss leaves the
  // index at 99.
  for (const wchar_t* miss : {L"UNSET", L"Unset ", L"", L"unset"}) {
    BOOST_TEST_INFO("text " << TypesDll::Convert::UTF16ToUTF8(miss));
    BOOST_TEST(!list.SearchItem(miss, &index, true));
    BOOST_TEST(index == 99u);
  }
}

BOOST_AUTO_TEST_CASE(ReadingPastTheEndGivesEmptyTexts) {
  IFC_Type::Enumeration list;
  BOOST_TEST(list[0].empty());
  BOOST_TEST(list.GetNationalName(0).empty());
  list.AddItem(L"only", false);
  BOOST_TEST(list[0] == L"only");
  BOOST_TEST(list[1].empty());
  BOOST_TEST(list.GetNationalName(1).empty());
  // Even the largest index is answered with an empty text rather than an error.
  BOOST_TEST(list[~uint64_t{0}].empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(IfcEnumerationLists)

struct ListCase {
  // count is the expected number of items, and first and last are items 0 and count - 1.
  IFC_Type::eType type;
  uint64_t count;
  const wchar_t* first;
  const wchar_t* last;
  const wchar_t* undefined;  // null: the list has no undefined item
};

// Thirty-four lists, nine of them with an undefined item. Both totals are checked below, so a list
// added to the catalogue needs a row here.
const ListCase kLists[] = {
    {IFC_Type::eBoxAlignment, 9, L"top - left", L"bottom - right", nullptr},
    {IFC_Type::eFontStyle, 3, L"normal", L"oblique", nullptr},
    {IFC_Type::eFontVariant, 2, L"normal", L"small - caps", nullptr},
    {IFC_Type::eFontWeight, 11, L"normal", L"900", nullptr},
    {IFC_Type::eLogical, 3, L"TRUE", L"UNKNOWN", L"UNKNOWN"},
    {IFC_Type::eTextAlignment, 4, L"left", L"justify", nullptr},
    {IFC_Type::eTextDecoration, 5, L"none", L"blink", L"none"},
    {IFC_Type::ePEnum_LightFixtureMountingType, 11, L"CableSpanned", L"Unset", L"Unset"},
    {IFC_Type::ePEnum_LightFixturePlacingType, 8, L"Ceiling", L"Unset", L"Unset"},
    {IFC_Type::ePEnum_LampMountingLocation, 6, L"Unset", L"Spot", nullptr},
    {IFC_Type::ePEnum_LampMountingType, 3, L"Unset", L"Surface", nullptr},
    {IFC_Type::ePEnum_LightDistribution, 5, L"Point", L"Area", nullptr},
    {IFC_Type::ePEnum_LightType, 9, L"Incandescent", L"Varies", nullptr},
    {IFC_Type::ePEnum_ToiletType, 8, L"BedPanWasher", L"Unset", L"Unset"},
    {IFC_Type::ePEnum_ToiletPanType, 7, L"Siphonic", L"Unset", L"Unset"},
    {IFC_Type::ePEnum_SanitaryMounting, 7, L"BackToWall", L"Unset", L"Unset"},
    {IFC_Type::ePEnum_FanDischargeType, 7, L"DUCT", L"UNSET", nullptr},
    {IFC_Type::ePEnum_FanApplicationType, 7, L"SUPPLY", L"UNSET", nullptr},
    {IFC_Type::ePEnum_FanCoilPosition, 5, L"DRAWTHROUGH", L"UNSET", nullptr},
    {IFC_Type::ePEnum_FanMotorPosition, 5, L"INAIRSTREAM", L"UNSET", nullptr},
    {IFC_Type::ePEnum_FanMountingType, 9, L"MANUFACTUREDCURB", L"UNSET", nullptr},
    {IFC_Type::ePEnum_CentrifugalFanDischargePosition, 11, L"TOPHORIZONTAL", L"UNSET", nullptr},
    {IFC_Type::ePEnum_CentrifugalFanRotation, 5, L"CLOCKWISE", L"UNSET", nullptr},
    {IFC_Type::ePEnum_CentrifugalFanArrangement, 11, L"ARRANGEMENT1", L"UNSET", nullptr},
    {IFC_Type::ePEnum_PumpBaseType, 6, L"FRAME", L"UNSET", nullptr},
    {IFC_Type::ePEnum_PumpDriveConnectionType, 6, L"DIRECTDRIVE", L"UNSET", nullptr},
    {IFC_Type::ePEnum_DamperSizingMethod, 4, L"NOMINAL", L"UNSET", nullptr},
    {IFC_Type::ePEnum_FlowMeterPurpose, 6, L"MASTER", L"UNSET", nullptr},
    {IFC_Type::ePEnum_TankComposition, 5, L"COMPLEX", L"UNSET", nullptr},
    {IFC_Type::ePEnum_AirTerminalAirflowType, 6, L"SUPPLYAIR", L"UNSET", nullptr},
    {IFC_Type::ePEnum_AirTerminalLocation, 9, L"SIDEWALLHIGH", L"UNSET", nullptr},
    {IFC_Type::ePEnum_SpaceHeaterTemperatureClassification, 5, L"LOWTEMPERATURE", L"UNSET",
     L"UNSET"},
    {IFC_Type::ePEnum_HeatingSource, 8, L"FUEL", L"UNSET", L"UNSET"},
    {IFC_Type::ePEnum_ElementStatus, 7, L"NEW", L"UNSET", nullptr},
};

BOOST_AUTO_TEST_CASE(EveryListHasItsItemsAndUndefinedItem) {
  BOOST_TEST(std::size(kLists) == 34u);
  int with_undefined = 0;
  for (const ListCase& c : kLists) {
    BOOST_TEST_INFO("eType " << c.type);
    const IFC_Type::Enumeration& list = IFC_Type::GetEnumerationByType(c.type);
    BOOST_TEST(ItemCount(list) == c.count);
    BOOST_TEST(list[0] == c.first);
    BOOST_TEST(list[c.count - 1] == c.last);
    std::wstring english = L"untouched";
    std::wstring national = L"untouched";
    // The flag has the opposite sense from SearchItem's: here true asks for the national name,
    // while in SearchItem true searches the English list.
    BOOST_TEST(list.GetUndefinedValue(&english, false) == (c.undefined != nullptr));
    BOOST_TEST(list.GetUndefinedValue(&national, true) == (c.undefined != nullptr));
    // Without an undefined item, both output texts are left untouched.
    BOOST_TEST(english == (c.undefined != nullptr ? c.undefined : L"untouched"));
    BOOST_TEST(national == english);
    if (c.undefined != nullptr) ++with_undefined;
    // National names are copies of the English ones, and either list finds
    // an item at the same index.
    for (uint64_t i = 0; i < c.count; ++i) {
      BOOST_TEST(list.GetNationalName(i) == list[i]);
      uint64_t in_english = 99, in_national = 98;
      // Both searches must agree on the index. With duplicate items that index is the first match,
      // not necessarily i.
      BOOST_TEST(list.SearchItem(list[i], &in_english, true));
      BOOST_TEST(list.SearchItem(list[i], &in_national, false));
      BOOST_TEST(in_english == in_national);
    }
  }
  BOOST_TEST(with_undefined == 9);
}

BOOST_AUTO_TEST_CASE(ItemsAreTextsAsListed) {
  const auto& weight = IFC_Type::GetEnumerationByType(IFC_Type::eFontWeight);
  // The weights 100 to 900 take indices 2 to 10 in steps of 100, with 900 as the last item.
  BOOST_TEST(weight[2] == L"100");
  BOOST_TEST(weight[6] == L"500");
  BOOST_TEST(IFC_Type::GetEnumerationByType(IFC_Type::eTextDecoration)[3] == L"line - through");
  const auto& arrangement =
      IFC_Type::GetEnumerationByType(IFC_Type::ePEnum_CentrifugalFanArrangement);
  uint64_t index = 0;
  // ARRANGEMENT10 sits at index 7 and ARRANGEMENT5 is absent, so the numbered names are not a
  // plain run from 1.
  BOOST_TEST(arrangement.SearchItem(L"ARRANGEMENT10", &index, true));
  BOOST_TEST(index == 7u);
  BOOST_TEST(!arrangement.SearchItem(L"ARRANGEMENT5", &index, true));
  // No OTHER item: NOTKNOWN follows the last proper value.
  BOOST_TEST(IFC_Type::GetEnumerationByType(IFC_Type::ePEnum_DamperSizingMethod)[2] == L"NOTKNOWN");
  BOOST_TEST(IFC_Type::GetEnumerationByType(IFC_Type::ePEnum_TankComposition)[3] == L"NOTKNOWN");
  // Names match with their case.
  BOOST_TEST(!IFC_Type::GetEnumerationByType(IFC_Type::ePEnum_HeatingSource)
                  .SearchItem(L"Unset", nullptr, true));
  // The type name carries a Type suffix that the eType name lacks.
  BOOST_TEST(IFC_Type::GetTypeName(IFC_Type::ePEnum_LightDistribution) ==
             L"PEnum_LightDistributionType");
}

BOOST_AUTO_TEST_SUITE_END()
