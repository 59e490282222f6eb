// Class properties as property sets: grouping by "propertySet", the fields
// each property gets, the IFC type of a "dataType" and the order of the
// allowed values.
#include "Wrenlib/bSDD/internal/ClassPropertySets.h"

#include <boost/test/unit_test.hpp>
#include <optional>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"

namespace {

using bSDD::PropertyValueContract_v4;
using Texts = std::vector<std::wstring>;

// Builds one allowed value as a reply carries it; the cases below vary only its text and its sort
// number.
PropertyValueContract_v4 Value(const std::wstring& value, int sort_number) {
  PropertyValueContract_v4 item;
  item.value = value;
  item.sortNumber = sort_number;
  return item;
}

// Parses the stored reply class_property_sets.json into the record the set builder reads; a reply
// that fails to read ends the test here rather than testing an empty record.
bSDD::ClassPropertiesContract_v1 FixtureProperties() {
  bSDD::ClassPropertiesContract_v1 reply;
  BOOST_REQUIRE(reply.read(bSDD::ParseReply(tessaron_test::ReplyText("class_property_sets.json"))));
  return reply;
}

// A missing set ends the test through BOOST_REQUIRE, so callers may use the returned reference
// without checking it.
const TypesDll::Property::Set& SetNamed(const TypesDll::Property::Sets& sets,
                                        const std::wstring& name) {
  const auto found = sets.FindByName(name, true);
  BOOST_REQUIRE(found != sets.sets.end());
  return found->second;
}

// Keeps the set's stored order, so comparisons check the order of the properties as well as which
// ones are present.
Texts PropertyNames(const TypesDll::Property::Set& set) {
  Texts names;
  for (const auto& info : set.properties) names.push_back(info.name);
  return names;
}

// Types that begin with "ifc" pass through unchanged, "ifc" alone included. "if" and "strings" are
// not known names, so they fall back to IfcText like the empty text does.
BOOST_AUTO_TEST_CASE(ifc_type_of_data_type) {
  struct Case {
    const wchar_t* dataType;
    const wchar_t* expected;
  };
  // "dataType" arrives lower-cased; IFC names keep that spelling.
  const Case cases[] = {
      {L"ifclabel", L"ifclabel"},  {L"ifc", L"ifc"},           {L"string", L"IfcText"},
      {L"boolean", L"IfcBoolean"}, {L"double", L"IfcReal"},    {L"real", L"IfcReal"},
      {L"integer", L"IfcInteger"}, {L"character", L"IfcText"}, {L"", L"IfcText"},
      {L"if", L"IfcText"},         {L"strings", L"IfcText"},
  };
  for (const Case& c : cases) {
    // BOOST_TEST_CONTEXT takes narrow text, so the wide case is converted to UTF-8 to name a
    // failing case.
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(c.dataType)) {
      BOOST_TEST(bSDD::Interface::ifcTypeOfDataType(c.dataType) == c.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(allowed_values_in_sort_order_without_losing_any) {
  // Cast to int so it can be added to sort numbers and used as a vector size.
  const int gap = static_cast<int>(bSDD::Interface::kSortNumberGap);
  // The gap empty texts put "a" at index gap, which is the place of sort number gap + 1.
  Texts padded(gap, L"");  // the furthest a lone value may go
  padded.push_back(L"a");
  // Two values may go one further; the repeat is appended after the first.
  Texts padded_twice(gap + 1, L"");
  padded_twice.insert(padded_twice.end(), {L"a", L"b"});
  struct Case {
    const char* name;
    std::vector<PropertyValueContract_v4> items;
    Texts expected;
  };
  // A sort number n lands at index n - 1, with empty texts filling the holes: in "3 alone", c sits
  // at index 2 after two empty texts. A number as far out as 2147483647 is appended with no
  // padding at all.
  const Case cases[] = {
      {"none", {}, {}},
      {"2 then 1", {Value(L"b", 2), Value(L"a", 1)}, {L"a", L"b"}},
      {"3 alone", {Value(L"c", 3)}, {L"", L"", L"c"}},
      {"gap filled later", {Value(L"c", 3), Value(L"a", 1)}, {L"a", L"", L"c"}},
      // Without "sortNumber" (0) every value wants position 0: appended.
      {"no sort numbers", {Value(L"x", 0), Value(L"y", 0), Value(L"z", 0)}, {L"x", L"y", L"z"}},
      {"negative is first", {Value(L"b", 2), Value(L"n", -5)}, {L"n", L"b"}},
      {"repeated", {Value(L"a", 1), Value(L"b", 1), Value(L"c", 2)}, {L"a", L"b", L"c"}},
      {"repeated after gap", {Value(L"c", 3), Value(L"d", 3)}, {L"", L"", L"c", L"d"}},
      {"edge of the gap", {Value(L"a", gap + 1)}, padded},
      {"beyond the gap", {Value(L"a", 1), Value(L"far", gap + 3)}, {L"a", L"far"}},
      {"repeated at the edge", {Value(L"a", gap + 2), Value(L"b", gap + 2)}, padded_twice},
      {"largest number", {Value(L"max", 2147483647)}, {L"max"}},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) {
      // per_element reports each differing position instead of a single unequal result.
      BOOST_TEST(bSDD::Interface::sortedAllowedValues(c.items) == c.expected,
                 boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(properties_grouped_into_sets_by_name) {
  const bSDD::ClassPropertiesContract_v1 reply = FixtureProperties();
  const std::optional<TypesDll::Property::Sets> built =
      bSDD::Interface::classPropertySets(reply.classProperties);
  BOOST_TEST_REQUIRE(built.has_value());
  const TypesDll::Property::Sets& sets = *built;
  // The three sets are Pset_WallCommon, Pset_Structure and a set named by the empty text, which
  // holds Note.
  BOOST_TEST(sets.sets.size() == 3u);

  const auto& common = SetNamed(sets, L"Pset_WallCommon");
  const auto& structure = SetNamed(sets, L"Pset_Structure");
  const auto& unnamed = SetNamed(sets, L"");
  BOOST_TEST(PropertyNames(common) == (Texts{L"Width", L"FireRating", L"Colour"}),
             boost::test_tools::per_element());
  BOOST_TEST(PropertyNames(structure) == (Texts{L"LoadBearing", L"Grade", L"Layers", L"Ratio"}),
             boost::test_tools::per_element());
  BOOST_TEST(PropertyNames(unnamed) == Texts{L"Note"}, boost::test_tools::per_element());
  for (const auto* set : {&common, &structure, &unnamed}) {
    // Each set's ID is 22 characters long and is the key the set is stored under in sets.sets.
    BOOST_TEST(set->kind == 4);
    BOOST_TEST(set->ID.size() == 22u);
    BOOST_TEST(sets.sets.count(set->ID) == 1u);
  }
  BOOST_TEST(common.ID != structure.ID);
  // No set becomes the common set, not even Pset_WallCommon.
  BOOST_TEST(sets.commonSetID.empty());

  // Width is the one property with a unit; its "dataType" keeps its own lower-case IFC spelling.
  const auto& width = common.properties[0];
  BOOST_TEST(width.description == L"Thickness of the wall");
  BOOST_TEST(width.kind == 2);
  BOOST_TEST(!width.readOnly);
  BOOST_TEST(width.value.valueText.empty());
  BOOST_TEST(width.value.type == L"ifclengthmeasure");
  BOOST_TEST(width.value.unit == L"cm");  // the first of "mm" and "cm" in text order
  BOOST_TEST(width.value.allowedValues.empty());

  struct Expected {
    // A reference into the built sets, valid while `built` lives.
    const TypesDll::Property::Info& info;
    const wchar_t* type;
    Texts allowed;
  };
  // Structure's first property shows the padding of allowed values: High arrives with sort number
  // 3, so two empty texts come before it.
  const Expected expected[] = {
      {common.properties[1], L"IfcText", {L"EI 60", L"EI 30"}},
      {common.properties[2], L"IfcText", {L"Red", L"Green", L"Blue"}},
      {structure.properties[0], L"IfcBoolean", {L"", L"", L"High"}},
      {structure.properties[1], L"IfcReal", {L"A", L"B", L"C"}},
      {structure.properties[2], L"IfcInteger", {L"zero", L"minus"}},
      {structure.properties[3], L"IfcReal", {L"far"}},
      {unnamed.properties[0], L"IfcText", {}},
  };
  for (const Expected& e : expected) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(e.info.name)) {
      BOOST_TEST(e.info.value.type == e.type);
      BOOST_TEST(e.info.value.allowedValues == e.allowed, boost::test_tools::per_element());
      BOOST_TEST(e.info.value.unit.empty());
      BOOST_TEST(e.info.kind == 2);
    }
  }
}

// Set names match exactly, case included: "PSET" opens a second set, while C joins Pset after A,
// in the order the properties were added.
BOOST_AUTO_TEST_CASE(added_property_joins_an_existing_set_by_exact_name) {
  TypesDll::Property::Sets sets;
  bSDD::ClassProperty first;
  first.name = L"A";
  first.propertySet = L"Pset";
  bSDD::ClassProperty other_case = first;
  other_case.name = L"B";
  other_case.propertySet = L"PSET";
  bSDD::ClassProperty same = first;
  same.name = L"C";
  for (const auto* property : {&first, &other_case, &same}) {
    bSDD::Interface::addClassProperty(*property, sets);
  }
  // Two sets result because names that differ only in case stay apart.
  BOOST_TEST(sets.sets.size() == 2u);
  BOOST_TEST(PropertyNames(SetNamed(sets, L"Pset")) == (Texts{L"A", L"C"}),
             boost::test_tools::per_element());
  BOOST_TEST(PropertyNames(SetNamed(sets, L"PSET")) == Texts{L"B"},
             boost::test_tools::per_element());
}

}  // namespace
