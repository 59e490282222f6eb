// Values made from IFC types, set identifiers, removal of properties by type
// and the merges of sets into sets.
#include <boost/test/unit_test.hpp>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/GuidConvert.h"
#include "Types/Base/internal/GuidConvert.h"
#include "Types/Elements/PropertySets.h"
#include "Wrenlib/IFC/IfcTypeCatalogue.h"
#include "support/FailingAllocations.h"
#include "support/PropertyFixtures.h"

using tessaron_test::Narrow;
using tessaron_test::Prop;
using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Sets;
using TypesDll::Property::Value;

namespace {

// An ordinary set (kind 4).
Set MakeSet(const std::wstring& id, const std::wstring& name, std::vector<Info> properties) {
  return tessaron_test::MakeSet(id, name, 4, std::move(properties));
}

// "name=value" of every property, in order.
std::string Props(const Set& set) {
  std::string out;
  for (const Info& info : set.properties) {
    // Each pair ends with a space, so duplicate names and their order stay visible, as in "A=1 A=2
    // ".
    out += Narrow(info.name) + "=" + Narrow(info.value.valueText) + " ";
  }
  return out;
}

// "id:name[props]" of every set in map order.
std::string State(const Sets& sets) {
  std::string out;
  for (const auto& entry : sets.sets) {
    // Entries follow the map's key order, so "a:Alpha[P=1 ] " shows both the key and the set's own
    // name.
    out += Narrow(entry.first) + ":" + Narrow(entry.second.name) + "[" + Props(entry.second) + "] ";
  }
  return out;
}

bool IsCompactID(const std::wstring& id) { return TypesDll::Convert::GUID::IsCompactGuidText(id); }

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertyEdit)

BOOST_AUTO_TEST_CASE(ValuesFromIfcTypes) {
  const struct {
    IFC_Type::eType type;
    const wchar_t* valueText;
    const wchar_t* typeName;
  } kRows[] = {
      {IFC_Type::eReal, L"", L"IfcReal"},
      {IFC_Type::eLogical, L"UNKNOWN", L"IfcLogical"},             // undefined item
      {IFC_Type::eTextDecoration, L"none", L"IfcTextDecoration"},  // undefined item first
      {IFC_Type::eFontStyle, L"", L"IfcFontStyle"},                // a list without one
      {IFC_Type::eXML, L"", L"XML"},
      {IFC_Type::eNotFound, L"", L""},
      {static_cast<IFC_Type::eType>(500), L"", L""},
      {static_cast<IFC_Type::eType>(-3), L"", L""},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT("type " << static_cast<int>(row.type)) {
      // A type alone gives that type's name and, for enumeration types, a first value: "UNKNOWN"
      // for a logical, "none" for text decoration. A type number without a name gives an empty
      // name.
      const Value value(row.type);
      BOOST_TEST(value.valueText == row.valueText);
      BOOST_TEST(value.type == row.typeName);
      BOOST_TEST(value.unit.empty());
      BOOST_TEST(value.valueSource == 0);
      // The caller's text wins, for enumeration types too.
      const Value given(std::wstring(L"TRUE"), row.type);
      BOOST_TEST(given.valueText == L"TRUE");
      BOOST_TEST(given.type == row.typeName);
      // GetIfcType maps the stored name back, so a row with an empty name (eNotFound, 500, -3)
      // expects eNotFound rather than its own number.
      BOOST_TEST(given.GetIfcType() == (row.typeName[0] == 0 ? IFC_Type::eNotFound : row.type));
    }
  }
}

BOOST_AUTO_TEST_CASE(ValueFromNarrowTextKeepsTheTypeNameAsGiven) {
  // The narrow text is UTF-8 and is decoded to wide characters. The type name is kept even though
  // no IFC type has it.
  const Value utf8(std::string("Gr\xC3\xBC\xC3\x9F"
                               "e"),
                   L"NoSuchType");
  BOOST_TEST(utf8.valueText == L"Gr\u00FC\u00DFe");
  BOOST_TEST(utf8.type == L"NoSuchType");
  BOOST_TEST(utf8.GetIfcType() == IFC_Type::eNotFound);

  // Not UTF-8: the ANSI code page (Windows-1252 by default).
  const Value ansi(std::string("\xE9t\xE9"), L"IfcLabel");
  BOOST_TEST(ansi.valueText == L"\u00E9t\u00E9");
  BOOST_TEST(ansi.GetIfcType() == IFC_Type::eLabel);

  // A literal goes to the text constructor, not the bool one.
  const Value literal("abc", L"IfcText");
  BOOST_TEST(literal.valueText == L"abc");
  // A null pointer gives an empty value text.
  const Value null(static_cast<const char*>(nullptr), L"IfcText");
  BOOST_TEST(null.valueText == L"");
}

// Memory running out while a value or a set identifier is made from a
// narrow text reaches the caller: an empty text never takes its place.
BOOST_AUTO_TEST_CASE(RunningOutOfMemoryReachesTheCaller) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e beyond a short text";
  const std::wstring wide = L"Gr\u00FC\u00DFe beyond a short text";
  std::wstring got;
  // The first lambda resets the result before each try, and the second makes the value from narrow
  // text. The third is told whether that threw, and only a run that did not throw checks the
  // result, which must be the full wide text.
  tessaron_test::FailEachAllocationLettingOut([&] { got.clear(); },
                                              [&] { got = Value(text, L"IfcLabel").valueText; },
                                              [&](bool threw) {
                                                if (!threw) BOOST_TEST((got == wide));
                                              });
  Set set;
  tessaron_test::FailEachAllocationLettingOut([&] { set.ID.clear(); }, [&] { set.SetID(text); },
                                              [&](bool threw) {
                                                if (!threw) BOOST_TEST((set.ID == wide));
                                              });
}

BOOST_AUTO_TEST_CASE(GetIfcTypeMatchesNamesExactly) {
  BOOST_TEST(Value(1.0, L"IfcLengthMeasure").GetIfcType() == IFC_Type::eLengthMeasure);
  // Names must match exactly: a change of case, an empty name or a trailing space gives eNotFound.
  BOOST_TEST(Value(1.0, L"ifclengthmeasure").GetIfcType() == IFC_Type::eNotFound);
  BOOST_TEST(Value(1.0, L"").GetIfcType() == IFC_Type::eNotFound);
  BOOST_TEST(Value(1.0, L"IfcLengthMeasure ").GetIfcType() == IFC_Type::eNotFound);
}

BOOST_AUTO_TEST_CASE(SetIdentifiers) {
  Set set;
  std::set<std::wstring> seen;
  // Fifty generated IDs must each be 22 characters of compact GUID text, and all must differ.
  for (int i = 0; i < 50; ++i) {
    set.GenerateID();
    BOOST_TEST(set.ID.size() == 22u);
    BOOST_TEST(IsCompactID(set.ID));
    seen.insert(set.ID);
  }
  BOOST_TEST(seen.size() == 50u);

  set.SetID("plain");
  BOOST_TEST(set.ID == L"plain");
  // UTF-8 and, below, the single-byte code-page form of the same word give the same wide ID.
  set.SetID("\xC3\xA9t\xC3\xA9");
  BOOST_TEST(set.ID == L"\u00E9t\u00E9");
  set.SetID("\xE9t\xE9");
  BOOST_TEST(set.ID == L"\u00E9t\u00E9");
  set.SetID("");
  BOOST_TEST(set.ID == L"");
}

BOOST_AUTO_TEST_CASE(DeleteByTypeRemovesExactlyTheMatchingProperties) {
  const Set fixture =
      MakeSet(L"s", L"S",
              {Prop(L"A", L"label", L"IfcLabel"), Prop(L"A", L"real", L"IfcReal"),
               Prop(L"B", L"untyped"), Prop(L"C", L"2", L"IfcReal"),
               Prop(L"D", L"odd", L"NoSuchType"), Prop(L"E", L"lower", L"ifcreal")});
  const struct {
    IFC_Type::eType type;
    const char* left;
  } kRows[] = {
      // The second "A" goes, not the first one of that name.
      {IFC_Type::eReal, "A=label B=untyped D=odd E=lower "},
      {IFC_Type::eLabel, "A=real B=untyped C=2 D=odd E=lower "},
      // The not-found type: only properties without a type name.
      {IFC_Type::eNotFound, "A=label A=real C=2 D=odd E=lower "},
      {IFC_Type::eInteger, "A=label A=real B=untyped C=2 D=odd E=lower "},
      {static_cast<IFC_Type::eType>(500), "A=label A=real B=untyped C=2 D=odd E=lower "},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT("type " << static_cast<int>(row.type)) {
      // Each row works on a fresh copy of the fixture.
      Set set = fixture;
      // Only properties whose type name is exactly the named type go, so "ifcreal" and
      // "NoSuchType" stay, and type 500 removes nothing.
      set.DeleteNotIfcPropertiesByType(row.type);
      BOOST_TEST(Props(set) == row.left);
      // Only the property list changes; the ID is kept.
      BOOST_TEST(Narrow(set.ID) == "s");
    }
  }
}

BOOST_AUTO_TEST_CASE(MergeOneSet) {
  const Sets base = [] {
    Sets sets;
    sets.Add(MakeSet(L"a", L"Alpha", {Prop(L"P", L"1"), Prop(L"Q", L"2")}));
    sets.Add(MakeSet(L"b", L"Beta", {Prop(L"R", L"3")}));
    return sets;
  }();
  const struct {
    const char* what;
    Set set;
    bool byName;
    bool overwrite;
    const char* state;  // empty: check the new set by its generated ID
  } kRows[] = {
      {"same ID, other name: into the set of that ID",
       MakeSet(L"a", L"Other", {Prop(L"P", L"9"), Prop(L"N", L"new")}), false, false,
       "a:Alpha[P=9 Q=2 N=new ] b:Beta[R=3 ] "},
      {"unknown ID, known name: into the named set", MakeSet(L"x", L"Beta", {Prop(L"R", L"9")}),
       false, false, "a:Alpha[P=1 Q=2 ] b:Beta[R=9 ] "},
      {"unknown ID and name: added under its ID", MakeSet(L"c", L"Gamma", {Prop(L"S", L"4")}),
       false, false, "a:Alpha[P=1 Q=2 ] b:Beta[R=3 ] c:Gamma[S=4 ] "},
      {"by name, overwriting", MakeSet(L"z", L"Alpha", {Prop(L"P", L"9")}), true, true,
       "a:Alpha[P=9 Q=2 ] b:Beta[R=3 ] "},
      {"by name, keeping", MakeSet(L"z", L"Alpha", {Prop(L"P", L"9"), Prop(L"N", L"n")}), true,
       false, "a:Alpha[P=1 Q=2 N=n ] b:Beta[R=3 ] "},
      // By name only: the ID "a" is not looked at, and Add stores the set
      // under it, replacing that other set.
      {"by name, unknown name, known ID", MakeSet(L"a", L"Delta", {Prop(L"T", L"5")}), true, true,
       "a:Delta[T=5 ] b:Beta[R=3 ] "},
      {"no ID, unknown name", MakeSet(L"", L"Epsilon", {Prop(L"U", L"6")}), false, false, ""},
      {"by name, no ID, unknown name", MakeSet(L"", L"Epsilon", {Prop(L"U", L"6")}), true, false,
       ""},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT(row.what) {
      Sets sets = base;
      if (row.byName) {
        // MergeFromByName matches the name only. overwrite decides whether an existing property
        // keeps its value (P=1) or takes the new one (P=9), and new names are appended either way.
        sets.MergeFromByName(row.set, row.overwrite);
      } else {
        // MergeFrom looks for the set by ID, then by name, and otherwise adds it. Properties of
        // the same name are replaced and new ones appended, so the first row gives "P=9 Q=2 N=new"
        // under the name Alpha.
        sets.MergeFrom(row.set);
      }
      // Rows with an empty state merge a set without an ID under an unknown name, so the test
      // finds it by name and checks its generated key instead.
      if (row.state[0] != '\0') {
        BOOST_TEST(State(sets) == row.state);
        continue;
      }
      // The set was added, not merged, and nothing is stored under the empty key.
      BOOST_TEST(sets.sets.size() == 3u);
      BOOST_TEST(sets.sets.count(L"") == 0u);
      const auto added = sets.FindByName(L"Epsilon", true);
      BOOST_REQUIRE(added != sets.sets.end());
      BOOST_TEST(added->first.size() == 22u);
      BOOST_TEST(IsCompactID(added->first));
      // The map key and the stored set's ID are the same generated text.
      BOOST_TEST(added->second.ID == added->first);
      BOOST_TEST(Props(added->second) == "U=6 ");
    }
  }
}

BOOST_AUTO_TEST_CASE(MergeSets) {
  Sets sets;
  sets.Add(MakeSet(L"a", L"Alpha", {Prop(L"P", L"1")}));
  Sets other;
  other.Add(MakeSet(L"b", L"Alpha", {Prop(L"P", L"2"), Prop(L"Q", L"3")}));
  other.Add(MakeSet(L"c", L"Gamma", {Prop(L"S", L"4")}));

  Sets byID = sets;
  byID.MergeFrom(other);
  // b's ID is unknown to the target but its name Alpha is known, so its properties go into a: P
  // takes 2 and Q is appended, while c is added.
  BOOST_TEST(State(byID) == "a:Alpha[P=2 Q=3 ] c:Gamma[S=4 ] ");

  Sets byName = sets;
  byName.MergeFromByName(other, false);
  // Without overwrite, P keeps 1 and only the new Q is taken.
  BOOST_TEST(State(byName) == "a:Alpha[P=1 Q=3 ] c:Gamma[S=4 ] ");

  // Nothing from sets that are not initialised or hold none.
  Sets uninitialised;
  uninitialised.sets[L"z"] = MakeSet(L"z", L"Zeta", {Prop(L"Z", L"1")});
  Sets empty;
  empty.initialised = true;
  // A source that is not initialised is skipped even though it holds a set, and an initialised
  // empty one adds nothing. Neither clears the target's initialised flag.
  for (const Sets* source : {&uninitialised, &empty}) {
    Sets target = sets;
    target.MergeFrom(*source);
    target.MergeFromByName(*source, true);
    BOOST_TEST(State(target) == "a:Alpha[P=1 ] ");
    BOOST_TEST(target.initialised);
  }

  // Merging sets into themselves changes nothing.
  Sets self = other;
  self.MergeFrom(self);
  self.MergeFromByName(self, true);
  BOOST_TEST(State(self) == State(other));
}

BOOST_AUTO_TEST_SUITE_END()
