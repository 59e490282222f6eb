/*
 * Checks that the reply records of the dictionary, class, property and search services fill every
 * field from a parsed reply and return the right result. Fixture loads a sample JSON reply from
 * the source tree, widens it to UTF-16 and parses it with ParseReply. Item picks one array
 * element, and Read parses an inline wide JSON text into an existing record. The cases read the
 * fixtures in full, then check which members decide the boolean result and how repeated reads
 * append and keep earlier values. They also check conversions under a changed global locale, the
 * property-tree errors that reach the caller, and edge cases around counts, nesting and lists.
 */
#include <boost/property_tree/exceptions.hpp>
#include <boost/test/unit_test.hpp>
#include <functional>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "support/Scratch.h"

namespace {

using bSDD::ParseReply;
using bSDD::ReplyTree;
using Texts = std::set<std::wstring>;

// A reply of tests/Wrenlib/bSDD/replies/, parsed.
ReplyTree Fixture(const std::string& name) {
  // The path is built from TESSARON_SOURCE_DIR, so the fixtures are found whatever the working
  // directory of the test run is.
  const std::string bytes = tessaron_test::ReadFileBytes(std::string(TESSARON_SOURCE_DIR) +
                                                         "/tests/Wrenlib/bSDD/replies/" + name);
  // An empty result stands for a missing or unreadable file (an empty fixture stops here too);
  // REQUIRE ends the case at once instead of parsing nothing and failing every later check.
  BOOST_REQUIRE_MESSAGE(!bytes.empty(), "missing fixture " << name);
  // Fixtures are UTF-8 on disk and are widened before parsing, so a raw non-ASCII character and
  // its JSON escape reach the records as the same wide units.
  return ParseReply(TypesDll::Convert::UTF8ToUTF16(bytes));
}

// The n-th element of the array member `name` of `node`.
const ReplyTree& Item(const ReplyTree& node, const wchar_t* name, std::size_t n) {
  // n counts from zero and is not checked against the array's size, so callers must pass an index
  // inside the array.
  auto it = node.get_child(name).begin();
  std::advance(it, static_cast<std::ptrdiff_t>(n));
  // The reference points into node; the row lambdas below return it as a ReplyTree by value, which
  // copies it before the temporary tree from Fixture is destroyed at the end of the full
  // expression.
  return it->second;
}

// Parses a wide JSON text into a record that may already hold values, so fields an earlier read
// set stay unless this reply overwrites them; returns that read's result.
template <typename Record>
bool Read(Record& record, const std::wstring& reply) {
  return record.read(ParseReply(reply));
}

// ---------------------------------------------------------------------------
// The service's replies, read completely

BOOST_AUTO_TEST_CASE(dictionary_list_reply) {
  bSDD::DictionaryResponseContract_v1 reply;
  // Read returns true here because every required member is present and count equals the number of
  // dictionaries read, two.
  BOOST_TEST(reply.read(Fixture("dictionaries.json")));
  // totalCount and offset are stored as sent; only count is compared with the list's length, as
  // the row table below shows.
  BOOST_TEST(reply.totalCount == 57);
  BOOST_TEST(reply.offset == 10);
  BOOST_TEST(reply.count == 2);
  BOOST_REQUIRE(reply.dictionaries.size() == 2u);

  const bSDD::DictionaryContract_v1& demo = reply.dictionaries[0];
  BOOST_TEST(demo.code == L"demo");
  BOOST_TEST(demo.uri == L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(demo.name == L"Demo building elements");
  BOOST_TEST(demo.version == L"1.2");
  BOOST_TEST(demo.organizationCodeOwner == L"demo-org");
  BOOST_TEST(demo.organizationNameOwner == L"Demo Organisation");
  BOOST_TEST(demo.changeRequestEmail == L"changes@example.org");
  BOOST_TEST(demo.defaultLanguageCode == L"EN");
  // Parenthesised, the comparison is checked as one bool, so BOOST_TEST need not print either side
  // of a comparison on an optional field.
  BOOST_TEST((demo.isLatestVersion == true));
  BOOST_TEST((demo.isVerified == false));
  BOOST_TEST(demo.license == L"CC BY-ND 4.0");
  BOOST_TEST(demo.licenseUrl == L"https://creativecommons.org/licenses/by-nd/4.0/");
  BOOST_TEST(demo.qualityAssuranceProcedure == L"Peer review");
  BOOST_TEST(demo.qualityAssuranceProcedureUrl == L"https://example.org/qa");
  // An unset status compares unequal to any text, so this also checks that status is set.
  BOOST_TEST((demo.status == std::wstring(L"Active")));
  BOOST_TEST(demo.moreInfoUrl == L"https://example.org/demo");
  BOOST_TEST(demo.releaseDate == L"2023-05-10T00:00:00Z");
  BOOST_TEST(demo.lastUpdatedUtc == L"2024-01-02T03:04:05Z");
  // REQUIRE stops the case before indexing, so a short list cannot be read out of range.
  BOOST_REQUIRE(demo.availableLanguages.size() == 2u);
  BOOST_TEST(demo.availableLanguages[0].code == L"EN");
  BOOST_TEST(demo.availableLanguages[0].name == L"English");
  BOOST_TEST(demo.availableLanguages[1].code == L"de-DE");
  BOOST_TEST(demo.availableLanguages[1].name == L"Deutsch");

  // The second lists only its required members; raw and escaped non-ASCII
  // characters arrive as the same UTF-16 units.
  const bSDD::DictionaryContract_v1& bk = reply.dictionaries[1];
  BOOST_TEST(bk.name == L"Bauteilkatalog f\u00fcr Geb\u00e4ude");
  BOOST_TEST(bk.organizationNameOwner == L"Bau \u00d6sterreich");
  BOOST_TEST((bk.isLatestVersion == false));
  BOOST_TEST((bk.isVerified == true));
  // Absent optional fields stay unset, while absent plain texts and lists stay empty, so "missing"
  // and "empty" differ only for the optional fields.
  BOOST_TEST(!bk.status.has_value());
  BOOST_TEST(bk.license.empty());
  BOOST_TEST(bk.availableLanguages.empty());
}

BOOST_AUTO_TEST_CASE(class_list_reply_keeps_the_class_tree) {
  bSDD::DictionaryClassesResponseContract_v1_Classes reply;
  // Classes nest through children: each listed class holds its own vector of listed classes, three
  // levels deep in this fixture (Wall, CurtainWall, CurtainWallPanel).
  BOOST_TEST(reply.read(Fixture("dictionary_classes.json")));
  BOOST_TEST(reply.code == L"demo");
  // Unlike a dictionary's, this status is a plain text; an absent status reads as empty (see the
  // edge cases).
  BOOST_TEST(reply.status == L"Preview");
  BOOST_TEST((reply.isLatestVersion == true));
  BOOST_TEST((reply.isVerified == false));
  BOOST_TEST(reply.lastUpdatedUtc == L"2024-01-02T03:04:05Z");
  // classesCount is compared with the top-level classes only, not with all nested ones.
  BOOST_TEST(reply.classesTotalCount == 120);
  BOOST_TEST(reply.classesOffset == 0);
  BOOST_TEST(reply.classesCount == 2);
  BOOST_REQUIRE(reply.classes.size() == 2u);

  const bSDD::ClassListItemContract_v1_Classes& wall = reply.classes[0];
  BOOST_TEST(wall.uri == L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Wall");
  BOOST_TEST(wall.code == L"Wall");
  BOOST_TEST(wall.name == L"Wall");
  BOOST_TEST(wall.classType == L"Class");
  BOOST_TEST(wall.referenceCode == L"W");
  // A top-level class has an empty parent code; nested ones name the code of the class they sit
  // under.
  BOOST_TEST(wall.parentClassCode == L"");
  BOOST_TEST(wall.descriptionPart == L"Vertical construction that bounds or subdivides spaces");
  // Each REQUIRE on a child count guards the indexing that follows it.
  BOOST_REQUIRE(wall.children.size() == 1u);
  const auto& curtain = wall.children[0];
  BOOST_TEST(curtain.code == L"CurtainWall");
  BOOST_TEST(curtain.parentClassCode == L"Wall");
  BOOST_REQUIRE(curtain.children.size() == 1u);
  BOOST_TEST(curtain.children[0].code == L"CurtainWallPanel");
  BOOST_TEST(curtain.children[0].referenceCode == L"W.1.1");
  BOOST_TEST(curtain.children[0].children.empty());

  BOOST_TEST(reply.classes[1].code == L"Door");
  BOOST_TEST(reply.classes[1].parentClassCode.empty());
  BOOST_TEST(reply.classes[1].children.empty());
}

// A listed class given one of its own nested classes, by a copy or a move,
// holds that class, although it lies inside the children the assignment
// replaces.
BOOST_AUTO_TEST_CASE(listed_class_assigned_its_own_nested_class) {
  using Item = bSDD::ClassListItemContract_v1_Classes;
  // Each name is far longer than small-string storage, so its characters live on the heap and a
  // value taken from freed children would not match by chance.
  const auto make = [](const std::wstring& code) {
    Item item;
    item.code = code;
    item.name = code + L", a name longer than a short text";
    return item;
  };
  // The same checks run once for copy assignment and once for move assignment.
  for (const bool move : {false, true}) {
    BOOST_TEST_CONTEXT((move ? "move" : "copy") << " of a nested class") {
      // R gets children A and B, A gets A.1 and A.2, and A.2 gets A.2.1, so the class assigned
      // into R brings two levels of its own.
      Item tree = make(L"R");
      tree.children = {make(L"A"), make(L"B")};
      tree.children[0].children = {make(L"A.1"), make(L"A.2")};
      tree.children[0].children[1].children = {make(L"A.2.1")};
      // expected is a separate deep copy taken before the assignment, so the checks compare
      // against values the assignment cannot touch.
      const Item expected = tree.children[0];
      if (move) {
        // The source lives inside tree.children, the vector this assignment replaces, so the
        // record must take A's contents before it releases its old children.
        tree = std::move(tree.children[0]);
      } else {
        tree = tree.children[0];
      }
      // After the assignment tree is A: A's code and name, children A.1 and A.2, and A.2.1 under
      // A.2.
      BOOST_TEST(tree.code == expected.code);
      BOOST_TEST(tree.name == expected.name);
      BOOST_REQUIRE(tree.children.size() == 2u);
      BOOST_TEST(tree.children[1].code == L"A.2");
      BOOST_REQUIRE(tree.children[1].children.size() == 1u);
      // Compares the long name two levels below the assigned class, the deepest copied text.
      BOOST_TEST(tree.children[1].children[0].name == expected.children[1].children[0].name);
      // Given itself, the class stays as it is, its nested classes where
      // they were.
      Item& same = tree;
      // Remembers where the first child lives before the class is assigned to itself.
      const Item* const first = &tree.children[0];
      if (move) {
        // same aliases tree, so this moves the record into itself.
        tree = std::move(same);
      } else {
        tree = same;
      }
      BOOST_TEST(tree.code == expected.code);
      BOOST_REQUIRE(tree.children.size() == 2u);
      // The unchanged address shows that assigning the class to itself neither rebuilt nor
      // reallocated its children.
      BOOST_TEST(&tree.children[0] == first);
    }
  }
}

BOOST_AUTO_TEST_CASE(property_list_reply) {
  bSDD::DictionaryPropertiesResponseContract_v1 reply;
  // The count check here runs against the properties list; the fixture sends two properties and a
  // count of two.
  BOOST_TEST(reply.read(Fixture("dictionary_properties.json")));
  BOOST_TEST(reply.name == L"Demo building elements");
  BOOST_TEST(reply.status == L"Active");
  BOOST_TEST((reply.isLatestVersion == false));
  BOOST_TEST((reply.isVerified == true));
  BOOST_TEST(reply.propertiesTotalCount == 300);
  BOOST_TEST(reply.propertiesOffset == 100);
  BOOST_TEST(reply.propertiesCount == 2);
  BOOST_REQUIRE(reply.properties.size() == 2u);
  BOOST_TEST(reply.properties[0].uri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2/prop/Width");
  BOOST_TEST(reply.properties[0].code == L"Width");
  BOOST_TEST(reply.properties[0].name == L"Width");
  BOOST_TEST(reply.properties[0].descriptionPart == L"Nominal width of the element");
  BOOST_TEST(reply.properties[1].name == L"Fire rating");
  // The second property's description part reads as empty.
  BOOST_TEST(reply.properties[1].descriptionPart.empty());
}

BOOST_AUTO_TEST_CASE(class_properties_reply_with_allowed_values) {
  bSDD::ClassPropertiesContract_v1 reply;
  // Each class property is a full record of its own with about three dozen members; the fixture's
  // second property carries the allowed values.
  BOOST_TEST(reply.read(Fixture("class_properties.json")));
  BOOST_TEST(reply.classUri == L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Door");
  BOOST_TEST(reply.totalCount == 2);
  BOOST_TEST(reply.offset == 0);
  BOOST_TEST(reply.count == 2);
  BOOST_REQUIRE(reply.classProperties.size() == 2u);

  const bSDD::ClassProperty& width = reply.classProperties[0];
  BOOST_TEST(width.name == L"Width");
  BOOST_TEST(width.uri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Door/prop/Width");
  BOOST_TEST(width.description == L"Clear width of the door leaf");
  BOOST_TEST(width.definition == L"Width of the opening measured between the frames");
  // dataType is held in lower case; reading lowers capitals (see the IfcLengthMeasure edge case).
  BOOST_TEST(width.dataType == L"ifclengthmeasure");
  // dimension is kept as its text, and the seven dimension integers are read as separate members
  // that need not agree with it: "1 0 0 0 0 0 0" stands beside 1, 2, 3, 4, 5, -6 and 0.
  BOOST_TEST(width.dimension == L"1 0 0 0 0 0 0");
  BOOST_TEST((width.dimensionLength == 1));
  BOOST_TEST((width.dimensionMass == 2));
  BOOST_TEST((width.dimensionTime == 3));
  BOOST_TEST((width.dimensionElectricCurrent == 4));
  BOOST_TEST((width.dimensionThermodynamicTemperature == 5));
  BOOST_TEST((width.dimensionAmountOfSubstance == -6));
  BOOST_TEST((width.dimensionLuminousIntensity == 0));
  // Set members are std::set, so the comparison ignores the order the reply lists them in and
  // duplicates collapse.
  BOOST_TEST(width.dynamicParameterPropertyCodes == (Texts{L"Depth", L"Height"}));
  BOOST_TEST(width.example == L"900 mm");
  BOOST_TEST((width.isDynamic == false));
  BOOST_TEST((width.isRequired == true));
  BOOST_TEST((width.isWritable == false));
  // Exact comparison of doubles holds because 3000.5, 3000.0, -0.25 and 150.0 are all exact in
  // binary.
  BOOST_TEST((width.maxExclusive == 3000.5));
  BOOST_TEST((width.maxInclusive == 3000.0));
  BOOST_TEST((width.minExclusive == -0.25));
  BOOST_TEST((width.minInclusive == 150.0));
  BOOST_TEST(width.pattern == L"^[0-9]+$");
  BOOST_TEST(width.physicalQuantity == L"Length");
  BOOST_TEST(width.allowedValues.empty());
  BOOST_TEST(width.predefinedValue == L"900");
  BOOST_TEST(width.propertyCode == L"Width");
  BOOST_TEST(width.propertyDictionaryName == L"Demo building elements");
  BOOST_TEST(width.propertyDictionaryUri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(width.propertyUri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2/prop/Width");
  BOOST_TEST(width.propertySet == L"Pset_DoorCommon");
  BOOST_TEST((width.propertyStatus == std::wstring(L"Active")));
  BOOST_TEST((width.propertyValueKind == std::wstring(L"Single")));
  BOOST_TEST(width.symbol == L"b");
  BOOST_TEST(width.units == (Texts{L"m", L"mm"}));
  BOOST_TEST(width.qudtCodes == (Texts{L"M", L"MilliM"}));

  // An optional text is present even when empty; absent optionals stay unset.
  const bSDD::ClassProperty& fire = reply.classProperties[1];
  BOOST_TEST(fire.dataType == L"string");
  // An empty text that is present sets the optional to an empty text rather than leaving it unset.
  BOOST_TEST((fire.propertyStatus == std::wstring()));
  BOOST_TEST(!fire.propertyValueKind.has_value());
  BOOST_TEST((fire.isDynamic == true));
  BOOST_TEST(!fire.isRequired.has_value());
  BOOST_TEST(!fire.dimensionLength.has_value());
  BOOST_TEST(!fire.maxExclusive.has_value());
  BOOST_REQUIRE(fire.allowedValues.size() == 3u);
  // The fire rating property lists three allowed values, each a record with its own uri, code,
  // value, description and sort number.
  const bSDD::PropertyValueContract_v4& ei30 = fire.allowedValues[0];
  BOOST_TEST(ei30.uri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2/prop/FireRating/value/EI30");
  BOOST_TEST(ei30.code == L"EI30");
  BOOST_TEST(ei30.value == L"EI 30");
  BOOST_TEST(ei30.description == L"Fire resistance of 30 minutes");
  // EI30 is first in the array with sort number 2, EI60 second with sort number 1.
  BOOST_TEST(ei30.sortNumber == 2);
  // Array order is kept, not the sort numbers'.
  BOOST_TEST(fire.allowedValues[1].code == L"EI60");
  BOOST_TEST(fire.allowedValues[1].sortNumber == 1);
  BOOST_TEST(fire.allowedValues[2].code == L"NONE");
  // An allowed value whose value is empty is still kept in the list.
  BOOST_TEST(fire.allowedValues[2].value.empty());
}

BOOST_AUTO_TEST_CASE(class_reply) {
  bSDD::ClassContract_v1 reply;
  // The fixture holds all six members a class requires, so the read returns true.
  BOOST_TEST(reply.read(Fixture("class.json")));
  BOOST_TEST(reply.dictionaryUri == L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(reply.activationDateUtc == L"2023-05-10T00:00:00Z");
  BOOST_TEST(reply.code == L"Door");
  BOOST_TEST(reply.creatorLanguageCode == L"EN");
  // Country, replaced, replacing, subdivision, synonym and IFC entity lists are all sets, compared
  // without regard to order.
  BOOST_TEST(reply.countriesOfUse == (Texts{L"DE", L"NL"}));
  BOOST_TEST(reply.countryOfOrigin == L"NL");
  BOOST_TEST(reply.deActivationDateUtc == L"2030-01-01T00:00:00Z");
  BOOST_TEST(reply.definition == L"Building element that closes an opening");
  BOOST_TEST(reply.deprecationExplanation == L"Not deprecated");
  BOOST_TEST(reply.description == L"Opening element that people pass through");
  BOOST_TEST(reply.documentReference == L"EN 12519");
  BOOST_TEST(reply.name == L"Door");
  BOOST_TEST(reply.uri == L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Door");
  BOOST_TEST(reply.replacedObjectCodes == (Texts{L"OldDoor"}));
  BOOST_TEST(reply.replacingObjectCodes == (Texts{L"NewDoor", L"SlidingDoor"}));
  BOOST_TEST(reply.revisionDateUtc == L"2024-02-03T00:00:00Z");
  BOOST_TEST(reply.revisionNumber == 3);
  BOOST_TEST(reply.status == L"Active");
  BOOST_TEST(reply.subdivisionsOfUse == (Texts{L"DE-BY", L"NL-NH"}));
  BOOST_TEST(reply.uid == L"2f1c8a56-8a52-4b8f-9d4e-000000000001");
  BOOST_TEST(reply.versionDateUtc == L"2024-01-02T00:00:00Z");
  BOOST_TEST(reply.versionNumber == 2);
  BOOST_TEST(reply.visualRepresentationUri == L"https://example.org/door.png");
  BOOST_TEST(reply.classType == L"Class");
  BOOST_TEST(reply.referenceCode == L"D");
  BOOST_TEST(reply.synonyms == (Texts{L"Doorway", L"Entrance"}));
  BOOST_TEST(reply.relatedIfcEntityNames == (Texts{L"IfcDoor", L"IfcDoorType"}));
  // parentClassReference is a nested record read from its own object node.
  BOOST_TEST(reply.parentClassReference.uri ==
             L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Opening");
  BOOST_TEST(reply.parentClassReference.name == L"Opening");
  BOOST_TEST(reply.parentClassReference.code == L"Opening");
  // The service sends "classProperties" as an array; the single property
  // record reads its members from that node itself and finds none.
  BOOST_TEST(reply.classProperties.name.empty());
  BOOST_TEST(reply.classProperties.dataType.empty());
  BOOST_TEST(reply.classProperties.propertyCode.empty());

  // As an object, its members fill the single record.
  bSDD::ClassContract_v1 single;
  // The result is false because this reply lacks the class's required members, yet the present
  // classProperties object still fills the single record.
  BOOST_TEST(!Read(single,
                   LR"({"classProperties": {"name": "Width", "dataType": "REAL",
                                "units": ["mm"], "allowedValues": [{"value": "1"}]}})"));
  BOOST_TEST(single.classProperties.name == L"Width");
  // "REAL" is held as "real", the same lowering as for a listed property.
  BOOST_TEST(single.classProperties.dataType == L"real");
  BOOST_TEST(single.classProperties.units == (Texts{L"mm"}));
  // The nested allowed values list is read inside the single property as well.
  BOOST_TEST(single.classProperties.allowedValues.size() == 1u);
}

BOOST_AUTO_TEST_CASE(search_reply) {
  bSDD::TextSearchResponseContract_v1 reply;
  // The search record has no count check: count is 3 while the lists hold two classes, one
  // dictionary and one property, four in all, and read still returns true.
  BOOST_TEST(reply.read(Fixture("search.json")));
  BOOST_TEST(reply.totalCount == 3);
  BOOST_TEST(reply.offset == 0);
  BOOST_TEST(reply.count == 3);
  BOOST_REQUIRE(reply.classes.size() == 2u);
  const bSDD::SearchClass& door = reply.classes[0];
  BOOST_TEST(door.dictionaryUri == L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(door.dictionaryName == L"Demo building elements");
  BOOST_TEST(door.name == L"Door");
  BOOST_TEST(door.referenceCode == L"D");
  BOOST_TEST(door.uri == L"https://identifier.example.org/uri/demo-org/demo/1.2/class/Door");
  BOOST_TEST(door.classType == L"Class");
  BOOST_TEST(door.description == L"Opening element that people pass through");
  BOOST_TEST(door.parentClassName == L"Opening");
  BOOST_TEST(door.relatedIfcEntityNames == (Texts{L"IfcDoor", L"IfcDoorStandardCase"}));
  // The second class carries only a name; its uri stays empty and the class is still kept.
  BOOST_TEST(reply.classes[1].name == L"T\u00fcr");
  BOOST_TEST(reply.classes[1].uri.empty());
  BOOST_REQUIRE(reply.dictionaries.size() == 1u);
  BOOST_TEST(reply.dictionaries[0].uri == L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(reply.dictionaries[0].name == L"Demo building elements");
  BOOST_REQUIRE(reply.properties.size() == 1u);
  const bSDD::SearchProperty& width = reply.properties[0];
  BOOST_TEST(width.dictionaryUri == L"https://identifier.example.org/uri/demo-org/demo/1.2");
  BOOST_TEST(width.dictionaryName == L"Demo building elements");
  BOOST_TEST(width.uri == L"https://identifier.example.org/uri/demo-org/demo/1.2/prop/DoorWidth");
  BOOST_TEST(width.name == L"Door width");
  BOOST_TEST(width.description == L"Clear width of a door");
}

// ---------------------------------------------------------------------------
// Required members and count checks

// Reads a fresh record of type Record from a node; its result.
template <typename Record>
bool ReadFresh(const ReplyTree& node) {
  Record record;
  return record.read(node);
}

// For every record with a result: a node of a fixture that holds each member
// the record lists, the required members, and the list whose count the
// fixture gives (without that list the count check fails).
struct ResultRow {
  // The record's name, printed in the test context of each row.
  const char* record;
  // Builds the node afresh on each call, so erasing members for one check cannot change another.
  std::function<ReplyTree()> node;
  // The number of direct members the node must have; a member added to a fixture without updating
  // its row fails the first check.
  std::size_t members;
  std::set<std::wstring> required;
  // The list whose size the record's count must equal; an empty text means no count decides the
  // result.
  std::wstring counted;
  // A ReadFresh instance, so every read starts from a default record and no earlier read leaks
  // into the result.
  std::function<bool(const ReplyTree&)> read;
};

BOOST_AUTO_TEST_CASE(each_required_member_and_only_those_decide_the_result) {
  // The nine members the dictionary record requires; the class list and property list records
  // require the same nine.
  const std::set<std::wstring> description = {L"code",
                                              L"uri",
                                              L"name",
                                              L"version",
                                              L"organizationCodeOwner",
                                              L"organizationNameOwner",
                                              L"defaultLanguageCode",
                                              L"isLatestVersion",
                                              L"isVerified"};
  // Each row gives the fixture node, its member count, the members whose absence must make read
  // return false, and the counted list.
  const std::vector<ResultRow> rows = {
      {"DictionaryResponseContract_v1",
       [] { return Fixture("dictionaries.json"); },
       4,
       {},
       L"dictionaries",
       ReadFresh<bSDD::DictionaryResponseContract_v1>},
      {"DictionaryContract_v1",
       [] { return Item(Fixture("dictionaries.json"), L"dictionaries", 0); }, 19, description, L"",
       ReadFresh<bSDD::DictionaryContract_v1>},
      {"DictionaryClassesResponseContract_v1_Classes",
       [] { return Fixture("dictionary_classes.json"); }, 22, description, L"classes",
       ReadFresh<bSDD::DictionaryClassesResponseContract_v1_Classes>},
      {"ClassListItemContract_v1_Classes",
       [] { return Item(Fixture("dictionary_classes.json"), L"classes", 0); },
       8,
       {},
       L"",
       ReadFresh<bSDD::ClassListItemContract_v1_Classes>},
      {"DictionaryPropertiesResponseContract_v1",
       [] { return Fixture("dictionary_properties.json"); }, 22, description, L"properties",
       ReadFresh<bSDD::DictionaryPropertiesResponseContract_v1>},
      {"PropertyListItem",
       [] { return Item(Fixture("dictionary_properties.json"), L"properties", 0); },
       4,
       {},
       L"",
       ReadFresh<bSDD::PropertyListItem>},
      {"ClassPropertiesContract_v1",
       [] { return Fixture("class_properties.json"); },
       5,
       {L"classUri"},
       L"classProperties",
       ReadFresh<bSDD::ClassPropertiesContract_v1>},
      {"ClassProperty",
       [] { return Item(Fixture("class_properties.json"), L"classProperties", 0); },
       36,
       {L"name"},
       L"",
       ReadFresh<bSDD::ClassProperty>},
      {"PropertyValueContract_v4",
       [] {
         // Taken from the second class property, since the first has no allowed values.
         return Item(Item(Fixture("class_properties.json"), L"classProperties", 1),
                     L"allowedValues", 0);
       },
       5,
       {L"value"},
       L"",
       ReadFresh<bSDD::PropertyValueContract_v4>},
      {"ClassContract_v1",
       [] { return Fixture("class.json"); },
       29,
       {L"activationDateUtc", L"code", L"name", L"uri", L"status", L"versionDateUtc"},
       L"",
       ReadFresh<bSDD::ClassContract_v1>},
      {"ClassReference",
       [] { return Fixture("class.json").get_child(L"parentClassReference"); },
       3,
       {L"uri"},
       L"",
       ReadFresh<bSDD::ClassReference>},
      {"TextSearchResponseContract_v1",
       [] { return Fixture("search.json"); },
       6,
       {},
       L"",
       ReadFresh<bSDD::TextSearchResponseContract_v1>},
      {"SearchClass",
       [] { return Item(Fixture("search.json"), L"classes", 0); },
       9,
       {},
       L"",
       ReadFresh<bSDD::SearchClass>},
      {"SearchDictionary",
       [] { return Item(Fixture("search.json"), L"dictionaries", 0); },
       2,
       {L"uri", L"name"},
       L"",
       ReadFresh<bSDD::SearchDictionary>},
      {"SearchProperty",
       [] { return Item(Fixture("search.json"), L"properties", 0); },
       5,
       {},
       L"",
       ReadFresh<bSDD::SearchProperty>},
  };
  for (const ResultRow& row : rows) {
    BOOST_TEST_CONTEXT("record " << row.record) {
      // The full node is copied once per row and serves as the base from which each single member
      // is erased.
      const ReplyTree full = row.node();
      BOOST_TEST(full.size() == row.members);  // the fixture holds every member
      // With every member present, each record reads true.
      BOOST_TEST(row.read(full));
      // An empty tree reads true only for a record with no required member; with no count and no
      // list the count check passes, as for DictionaryResponseContract_v1.
      BOOST_TEST(row.read(ReplyTree()) == row.required.empty());
      for (const auto& member : full) {
        // A copy with exactly one member removed, so each member's effect on the result is tested
        // alone.
        ReplyTree without = full;
        without.erase(member.first);
        // Removing the counted list fails because its size drops to zero while the count remains:
        // for the dictionary list, count 2 against 0 dictionaries. Removing the count alone
        // passes, since an absent count is not compared.
        const bool needed = row.required.count(member.first) != 0 || member.first == row.counted;
        // Member names are wide; they are narrowed to UTF-8 only for the test log.
        BOOST_TEST_CONTEXT("without member " << TypesDll::Convert::UTF16ToUTF8(member.first)) {
          BOOST_TEST(row.read(without) == !needed);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Reading rules

BOOST_AUTO_TEST_CASE(absent_members_leave_fields_and_lists_grow) {
  bSDD::ClassProperty property;
  // The first read fills the record from the Width property of the fixture.
  BOOST_TEST(property.read(Item(Fixture("class_properties.json"), L"classProperties", 0)));
  // The second reply sets only some members; members it leaves out keep what the first read set.
  BOOST_TEST(Read(property,
                  LR"({"name": "Height", "units": ["cm"], "isDynamic": true,
                                 "allowedValues": [{"value": "1"}], "propertyStatus": ""})"));
  BOOST_TEST(property.name == L"Height");
  // definition, dataType, dimensionMass and maxExclusive are absent from the second reply and keep
  // their earlier values.
  BOOST_TEST(property.definition == L"Width of the opening measured between the frames");
  BOOST_TEST(property.dataType == L"ifclengthmeasure");
  BOOST_TEST((property.dimensionMass == 2));
  BOOST_TEST((property.isDynamic == true));
  BOOST_TEST((property.maxExclusive == 3000.5));
  // A present empty propertyStatus overwrites "Active"; the absent propertyValueKind keeps
  // "Single".
  BOOST_TEST((property.propertyStatus == std::wstring()));
  BOOST_TEST((property.propertyValueKind == std::wstring(L"Single")));
  // Sets grow by union: {m, mm} plus {cm} gives three units, while qudtCodes, absent from the
  // second reply, keeps its two codes.
  BOOST_TEST(property.units == (Texts{L"cm", L"m", L"mm"}));
  BOOST_TEST(property.qudtCodes == (Texts{L"M", L"MilliM"}));
  // Lists append: Width had no allowed values and the second reply adds one, so the list holds
  // one.
  BOOST_TEST(property.allowedValues.size() == 1u);

  bSDD::DictionaryContract_v1 dictionary;
  BOOST_TEST(dictionary.read(Item(Fixture("dictionaries.json"), L"dictionaries", 0)));
  // The result reflects this reply alone: its required members are absent, so read returns false
  // although the record still holds them from the first read.
  BOOST_TEST(!Read(dictionary, LR"({"availableLanguages": [{"code": "fr"}], "status": "x"})"));
  BOOST_TEST(dictionary.code == L"demo");
  BOOST_TEST((dictionary.isVerified == false));
  BOOST_TEST((dictionary.status == std::wstring(L"x")));
  // Two languages from the fixture plus one appended gives three.
  BOOST_REQUIRE(dictionary.availableLanguages.size() == 3u);
  BOOST_TEST(dictionary.availableLanguages[2].code == L"fr");
  // The appended language has no name in the reply, so its name is empty.
  BOOST_TEST(dictionary.availableLanguages[2].name.empty());
}

BOOST_AUTO_TEST_CASE(members_are_direct_children_found_by_exact_name) {
  bSDD::ClassReference reference;
  // Other spelling, a nested member, a dotted name: none is "uri".
  BOOST_TEST(!Read(reference, LR"({"URI": "a", "x": {"uri": "b"}, "uri.x": "c", "name": "n"})"));
  BOOST_TEST(reference.uri.empty());
  BOOST_TEST(reference.name == L"n");
  // Texts are taken as stored: numbers, bools and null by their JSON text,
  // an object or array as the empty text.
  BOOST_TEST(Read(reference, LR"({"uri": 12.50, "name": null, "code": {"a": "b"}})"));
  BOOST_TEST(reference.uri == L"12.50");
  BOOST_TEST(reference.name == L"null");
  BOOST_TEST(reference.code.empty());
  // Set members take the text of every child.
  bSDD::SearchClass found;
  // Seven elements give five texts: "b" appears twice and collapses, 1 and true become "1" and
  // "true", and both "" and the array [2] give the empty text.
  BOOST_TEST(Read(found, LR"({"relatedIfcEntityNames": ["b", 1, true, "a", "b", "", [2]]})"));
  BOOST_TEST(found.relatedIfcEntityNames == (Texts{L"", L"1", L"a", L"b", L"true"}));
}

// Booleans and numbers use the property tree's conversion in the classic
// locale: "true"/"false" (and "1"/"0") for bools, whole 32-bit numbers for
// ints, decimal text for doubles; the global locale does not matter.
BOOST_AUTO_TEST_CASE(conversions) {
  // A facet with a comma as decimal point and a dot as thousands separator; if conversion followed
  // the global locale, "1.5" would not read as one and a half.
  struct CommaPunct : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // std::locale::global returns the locale it replaces; the new locale takes ownership of the
  // facet allocated here.
  const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaPunct));
  bSDD::ClassProperty property;
  const bool read = Read(property,
                         LR"({"name": "n", "isDynamic": 1, "isRequired": "0",
      "isWritable": "true", "maxExclusive": 1.5, "minExclusive": -2e-3, "minInclusive": "7",
      "dimensionLength": -2147483648, "dimensionMass": 2147483647, "dimensionTime": "+4"})");
  // The previous global locale is restored right after the read, before any check runs.
  std::locale::global(previous);
  BOOST_TEST(read);
  // The number 1 reads as true and the string "0" as false, so quoted and unquoted forms both
  // convert.
  BOOST_TEST((property.isDynamic == true));
  BOOST_TEST((property.isRequired == false));
  BOOST_TEST((property.isWritable == true));
  BOOST_TEST((property.maxExclusive == 1.5));
  // -2e-3 and the literal -0.002 round to the same double, so exact comparison holds.
  BOOST_TEST((property.minExclusive == -0.002));
  BOOST_TEST((property.minInclusive == 7.0));
  // Both ends of the 32-bit range are accepted, and "+4" reads as 4.
  BOOST_TEST((property.dimensionLength == INT32_MIN));
  BOOST_TEST((property.dimensionMass == INT32_MAX));
  BOOST_TEST((property.dimensionTime == 4));
}

// A member that does not convert raises the property tree's error to the
// caller; the members read before it keep what they read.
BOOST_AUTO_TEST_CASE(members_that_do_not_convert_raise_the_library_error) {
  // what labels the row in the test log; read runs the failing read.
  struct Row {
    const char* what;
    std::function<void()> read;
  };
  // Returns a closure that runs the read later, inside BOOST_CHECK_THROW.
  const auto property = [](const std::wstring& reply) {
    // reply is captured by value because the parameter ends when the outer lambda returns.
    return [reply] {
      bSDD::ClassProperty record;
      record.read(ParseReply(reply));
    };
  };
  // Each row holds one member that cannot convert to its field's type; an empty text is accepted
  // for a text field but not for an int.
  const std::vector<Row> rows = {
      {"bool as text", property(LR"({"isDynamic": "yes"})")},
      {"bool as null", property(LR"({"isRequired": null})")},
      {"bool as number 2", property(LR"({"isWritable": 2})")},
      {"bool as object", property(LR"({"isWritable": {}})")},
      {"int with fraction", property(LR"({"dimensionLength": 1.5})")},
      {"int with exponent", property(LR"({"dimensionMass": 1e3})")},
      {"int above 32 bits", property(LR"({"dimensionTime": 2147483648})")},
      {"int below 32 bits", property(LR"({"dimensionTime": -2147483649})")},
      {"int empty", property(LR"({"dimensionTime": ""})")},
      {"double as text", property(LR"({"maxInclusive": "abc"})")},
      {"double out of range", property(LR"({"minInclusive": 1e999})")},
      {"double as array", property(LR"({"minInclusive": [1]})")},
      {"count of a dictionary list",
       [] {
         // Count fields of the list records convert the same way, so a count sent as a word
         // throws.
         bSDD::DictionaryResponseContract_v1 record;
         record.read(ParseReply(LR"({"count": "two"})"));
       }},
      {"sort number of an allowed value",
       [] {
         // A bad member deep inside a list element, here an allowed value's sort number, still
         // reaches the caller.
         bSDD::ClassPropertiesContract_v1 record;
         record.read(
             ParseReply(LR"({"classProperties": [{"allowedValues": [{"sortNumber": null}]}]})"));
       }},
      {"isVerified of a dictionary in a list",
       [] {
         // Errors raised while reading a list element are not caught by the list's record.
         bSDD::DictionaryResponseContract_v1 record;
         record.read(ParseReply(LR"({"dictionaries": [{"isVerified": "no"}]})"));
       }},
      {"revision number of a class",
       [] {
         bSDD::ClassContract_v1 record;
         record.read(ParseReply(LR"({"revisionNumber": true})"));
       }},
      {"classes count of a class list",
       [] {
         bSDD::DictionaryClassesResponseContract_v1_Classes record;
         record.read(ParseReply(LR"({"classesCount": -})"));
       }},
      {"properties offset of a property list",
       [] {
         bSDD::DictionaryPropertiesResponseContract_v1 record;
         record.read(ParseReply(LR"({"propertiesOffset": "0x10"})"));
       }},
      {"total count of a search",
       [] {
         bSDD::TextSearchResponseContract_v1 record;
         record.read(ParseReply(LR"({"totalCount": " "})"));
       }},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      // Any ptree_error subtype satisfies the row.
      BOOST_CHECK_THROW(row.read(), boost::property_tree::ptree_error);
    }
  }

  // Only name reads before the failing member in this reply.
  bSDD::ClassProperty partly;
  // A value that does not convert raises ptree_bad_data specifically.
  BOOST_CHECK_THROW(Read(partly, LR"({"name": "n", "dimensionLength": "x", "example": "e"})"),
                    boost::property_tree::ptree_bad_data);
  // What was read before the error stays in the record; the members read after it keep their
  // defaults.
  BOOST_TEST(partly.name == L"n");
  BOOST_TEST(partly.example.empty());
}

// ---------------------------------------------------------------------------
// Edge cases of the replies

BOOST_AUTO_TEST_CASE(edge_cases) {
  struct Row {
    const char* what;
    std::function<bool()> run;  // reads, checks the record, gives the result
    bool expected;
  };
  // Each row reads a reply, checks the record's fields itself, and returns read's result for
  // comparison with expected.
  const std::vector<Row> rows = {
      {"dictionary list without count, any number of dictionaries",
       [] {
         bSDD::DictionaryResponseContract_v1 reply;
         // Without a count the list is not checked: three dictionaries read true while count stays
         // 0.
         const bool result = Read(reply, LR"({"totalCount": 9, "dictionaries": [{}, {}, {}]})");
         BOOST_TEST(reply.dictionaries.size() == 3u);
         BOOST_TEST(reply.count == 0);
         return result;
       },
       true},
      {"second reply appended into the same record fails its count",
       [] {
         bSDD::DictionaryResponseContract_v1 reply;
         BOOST_TEST(reply.read(Fixture("dictionaries.json")));
         // The second read appends, so the list holds 2 + 2 = 4 dictionaries, while the reply's
         // count of 2 is compared with all four and fails.
         const bool result = reply.read(Fixture("dictionaries.json"));
         BOOST_TEST(reply.dictionaries.size() == 4u);
         BOOST_TEST(reply.dictionaries[2].code == L"demo");
         return result;
       },
       false},
      {"count that a second reply makes right counts the earlier items",
       [] {
         bSDD::DictionaryResponseContract_v1 reply;
         BOOST_TEST(reply.read(Fixture("dictionaries.json")));
         // Two dictionaries from the fixture plus one here give three, matching count 3, so read
         // returns true.
         return Read(reply, LR"({"count": 3, "dictionaries": [{}]})");
       },
       true},
      {"class list without isVerified, classes read completely",
       [] {
         ReplyTree tree = Fixture("dictionary_classes.json");
         tree.erase(L"isVerified");
         bSDD::DictionaryClassesResponseContract_v1_Classes reply;
         // isVerified is required for the class list, so read returns false, but every class and
         // the total count are still read.
         const bool result = reply.read(tree);
         BOOST_TEST(!reply.isVerified.has_value());
         BOOST_TEST(reply.classes.size() == 2u);
         BOOST_TEST(reply.classes[0].children[0].children[0].code == L"CurtainWallPanel");
         BOOST_TEST(reply.classesTotalCount == 120);
         return result;
       },
       false},
      {"class list whose count differs from its classes",
       [] {
         bSDD::DictionaryClassesResponseContract_v1_Classes reply;
         ReplyTree tree = Fixture("dictionary_classes.json");
         // put replaces the fixture's count of 2 with 3, which no longer matches the two top-level
         // classes.
         tree.put(L"classesCount", 3);
         const bool result = reply.read(tree);
         BOOST_TEST(reply.classes.size() == 2u);
         return result;
       },
       false},
      {"count check counts top-level classes, not nested ones",
       [] {
         bSDD::DictionaryClassesResponseContract_v1_Classes reply;
         ReplyTree tree = Fixture("dictionary_classes.json");
         tree.put(L"classesCount", 4);  // 2 top-level, 4 in all
         return reply.read(tree);
       },
       false},
      {"classes nested far below the top",
       [] {
         std::wstring reply = LR"({"classesCount": 1, "classes": )";
         // The reply nests one object inside the outermost object, then an array and an object per
         // level, then a final empty array, 2 × levels + 2 levels in all; for an even
         // kMaxReplyDepth that reaches the limit exactly.
         const int levels = bSDD::kMaxReplyDepth / 2 - 1;
         for (int i = 0; i < levels; ++i)
           reply += L"[{\"code\":\"" + std::to_wstring(i) + L"\",\"children\":";
         reply += L"[]";
         for (int i = 0; i < levels; ++i) reply += L"}]";
         reply += L"}";
         bSDD::DictionaryClassesResponseContract_v1_Classes classes;
         // The result is not used here; the row checks the nested structure that was built.
         Read(classes, reply);
         const bSDD::ClassListItemContract_v1_Classes* level = &classes.classes.at(0);
         int depth = 1;
         // Walks down the single chain of children, counting the levels read.
         while (!level->children.empty()) {
           BOOST_TEST(level->children.size() == 1u);
           level = &level->children[0];
           ++depth;
         }
         // Every level survives, down to the last code, levels - 1.
         BOOST_TEST(depth == levels);
         BOOST_TEST(level->code == std::to_wstring(levels - 1));
         return classes.classes.size() == 1u;
       },
       true},
      {"status absent: unset in a dictionary, empty in class and property lists",
       [] {
         // A dictionary node is read by all three records; it has no classes or properties list
         // and no count, so their count checks pass.
         ReplyTree tree = Item(Fixture("dictionaries.json"), L"dictionaries", 0);
         tree.erase(L"status");
         bSDD::DictionaryContract_v1 dictionary;
         bSDD::DictionaryClassesResponseContract_v1_Classes classes;
         bSDD::DictionaryPropertiesResponseContract_v1 properties;
         // && stops at the first false result, so the later records are read only when the earlier
         // ones return true.
         const bool result = dictionary.read(tree) && classes.read(tree) && properties.read(tree);
         BOOST_TEST(!dictionary.status.has_value());
         BOOST_TEST(classes.status.empty());
         BOOST_TEST(properties.status.empty());
         return result;
       },
       true},
      {"array as classProperties of a class leaves its property empty",
       [] {
         bSDD::ClassContract_v1 reply;
         // All six required class members are present, so the array sent as classProperties leaves
         // the property empty and read still returns true.
         const bool result = Read(reply,
                                  LR"({"activationDateUtc": "a", "code": "c", "name": "n",
             "uri": "u", "status": "s", "versionDateUtc": "v",
             "classProperties": [{"name": "Width", "dataType": "Real"}]})");
         BOOST_TEST(reply.classProperties.name.empty());
         BOOST_TEST(reply.classProperties.dataType.empty());
         return result;
       },
       true},
      {"dataType with capitals held in lower case",
       [] {
         bSDD::ClassProperty property;
         const bool result = Read(property, LR"({"name": "n", "dataType": "IfcLengthMeasure"})");
         BOOST_TEST(property.dataType == L"ifclengthmeasure");
         return result;
       },
       true},
      {"units [mm, m] held as m, mm; a repeated unit once",
       [] {
         bSDD::ClassProperty property;
         // Three units with one repeat give two set entries, ordered m before mm.
         const bool result = Read(property, LR"({"name": "n", "units": ["mm", "m", "mm"]})");
         BOOST_TEST(property.units == (Texts{L"m", L"mm"}));
         return result;
       },
       true},
      {"allowed value without value still appended",
       [] {
         bSDD::ClassProperty property;
         // value is required for an allowed value, yet the element missing it is appended and the
         // property's result stays true.
         const bool result = Read(property,
                                  LR"({"name": "n", "allowedValues":
             [{"code": "A", "value": "a"}, {"code": "B"}]})");
         BOOST_TEST(property.allowedValues.size() == 2u);
         BOOST_TEST(property.allowedValues[1].code == L"B");
         return result;
       },
       true},
      {"class property without name is still appended, the list stays true",
       [] {
         bSDD::ClassPropertiesContract_v1 reply;
         // count 2 matches the two properties; the first property's lack of a name does not change
         // the list's result.
         const bool result = Read(reply,
                                  LR"({"classUri": "u", "count": 2,
             "classProperties": [{"uri": "p1"}, {"name": "n"}]})");
         BOOST_TEST(reply.classProperties.size() == 2u);
         return result;
       },
       true},
      {"property list with count 3 and two properties keeps both",
       [] {
         bSDD::ClassPropertiesContract_v1 reply;
         // Three counted against two read fails, but both properties are kept.
         const bool result = Read(reply,
                                  LR"({"classUri": "u", "count": 3,
             "classProperties": [{"name": "a"}, {"name": "b"}]})");
         BOOST_TEST(reply.classProperties.size() == 2u);
         BOOST_TEST(reply.classProperties[1].name == L"b");
         return result;
       },
       false},
      {"negative count never matches",
       [] {
         bSDD::ClassPropertiesContract_v1 reply;
         // No list means a size of zero, and a negative count can never equal a size.
         return Read(reply, LR"({"classUri": "u", "count": -1})");
       },
       false},
      {"search classes without uri still true",
       [] {
         bSDD::TextSearchResponseContract_v1 reply;
         // count 5 matches no list, and the search record still reads true with both uri-less
         // classes kept.
         const bool result = Read(reply,
                                  LR"({"count": 5, "classes": [{"name": "a"}, {"name": "b"}],
             "dictionaries": [{"uri": "d"}]})");
         BOOST_TEST(reply.classes.size() == 2u);
         BOOST_TEST(reply.classes[0].uri.empty());
         BOOST_TEST(reply.classes[1].uri.empty());
         BOOST_TEST(reply.dictionaries.size() == 1u);
         return result;
       },
       true},
  };
  for (const Row& row : rows) {
    // Each row's read result must equal its expected value.
    BOOST_TEST_CONTEXT(row.what) { BOOST_TEST(row.run() == row.expected); }
  }
}

}  // namespace
