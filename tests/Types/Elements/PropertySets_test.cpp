// All property sets of an element: the special-set rules of Add, Update and
// Erase, look-ups, order, equality and intersection.
#include "Types/Elements/PropertySets.h"

#include <boost/test/unit_test.hpp>
#include <clocale>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/PropertyFixtures.h"

using tessaron_test::MakeSet;
using tessaron_test::Narrow;
using tessaron_test::Prop;
using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Sets;

namespace {

// The whole state in one line: "id:name:kind ... | common,quantity,own",
// sets in map order, so a test compares everything at once.
std::string State(const Sets& sets) {
  // Builds the text by walking the map in key order; each set adds "id:name:kind " with a trailing
  // space, so a common set c named Common gives "c:Common:1 | c,," and an empty map gives just "|
  // " followed by the three recorded IDs.
  std::string out;
  for (const auto& entry : sets.sets) {
    out += Narrow(entry.first) + ":" + Narrow(entry.second.name) + ":" +
           std::to_string(entry.second.kind) + " ";
  }
  return out + "| " + Narrow(sets.commonSetID) + "," + Narrow(sets.quantitySetID) + "," +
         Narrow(sets.ownSetID);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertySets)

BOOST_AUTO_TEST_CASE(EmptyUntilASetIsAddedAndAgainWhenItIsErased) {
  Sets sets;
  BOOST_TEST(sets.Empty());
  sets.Add(MakeSet(L"a", L"A", 4));
  BOOST_TEST(!sets.Empty());
  // Erase returns how many sets it removed: 1 here, and 0 on the second call below once the ID is
  // gone.
  BOOST_TEST(sets.Erase(L"a") == 1u);
  BOOST_TEST(sets.Empty());
  BOOST_TEST(sets.initialised);  // never cleared once set
  BOOST_TEST(sets.Erase(L"a") == 0u);

  // Filling the map directly skips Add, so initialised is not set; Empty still reports true with
  // an entry in the map, so it checks the flag and not only the map.
  Sets uninitialised;
  uninitialised.sets[L"x"] = MakeSet(L"x", L"X", 4);
  BOOST_TEST(uninitialised.Empty());
}

BOOST_AUTO_TEST_CASE(AddFollowsTheSpecialSetRules) {
  struct Row {
    const char* what;
    std::vector<Set> added;
    const char* state;
  };
  // Each row starts from an empty Sets, adds its sets in order and compares the whole state. As
  // the rows show, kind 1 records commonSetID, 2 quantitySetID and 3 ownSetID, other kinds record
  // nothing, and a later kind-1 set whose name differs from the recorded one is stored as kind 4.
  const Row rows[] = {
      {"same ID replaces", {MakeSet(L"a", L"A", 4), MakeSet(L"a", L"B", 5)}, "a:B:5 | ,,"},
      {"first common set is recorded", {MakeSet(L"c", L"Common", 1)}, "c:Common:1 | c,,"},
      {"common set under the recorded ID replaces it",
       {MakeSet(L"c", L"Common", 1), MakeSet(L"c", L"Renamed", 1)},
       "c:Renamed:1 | c,,"},
      {"common set of the same name replaces the old one",
       {MakeSet(L"c1", L"Common", 1), MakeSet(L"c2", L"Common", 1)},
       "c2:Common:1 | c2,,"},
      {"common set of another name becomes ordinary",
       {MakeSet(L"c1", L"Common", 1), MakeSet(L"c2", L"Other", 1)},
       "c1:Common:1 c2:Other:4 | c1,,"},
      {"quantity set replaces the previous one whatever its name",
       {MakeSet(L"q1", L"Qto", 2), MakeSet(L"q2", L"Other", 2)},
       "q2:Other:2 | ,q2,"},
      {"own set replaces the previous one whatever its name",
       {MakeSet(L"o1", L"Own", 3), MakeSet(L"o2", L"Mine", 3)},
       "o2:Mine:3 | ,,o2"},
      {"the three special sets live side by side",
       {MakeSet(L"o", L"O", 3), MakeSet(L"q", L"Q", 2), MakeSet(L"c", L"C", 1)},
       "c:C:1 o:O:3 q:Q:2 | c,q,o"},
      {"other kinds record nothing",
       {MakeSet(L"a", L"A", 0), MakeSet(L"b", L"B", 4), MakeSet(L"d", L"D", 7),
        MakeSet(L"e", L"E", 42)},
       "a:A:0 b:B:4 d:D:7 e:E:42 | ,,"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Sets sets;
      for (const Set& set : row.added) {
        // Add returns a reference to the copy held in the map, not to its argument; comparing
        // addresses checks this for every added set.
        const Set& stored = sets.Add(set);
        BOOST_TEST(&stored == &sets.sets.at(set.ID));
      }
      BOOST_TEST(State(sets) == row.state);
    }
  }

  // With another name the old common set stays the common set.
  Sets sets;
  // Unlike the table, this goes through the getter: c2 is demoted to an ordinary set, so
  // GetCommonPropertySet still finds c1.
  sets.Add(MakeSet(L"c1", L"Common", 1));
  sets.Add(MakeSet(L"c2", L"Other", 1));
  Set common;
  BOOST_TEST(sets.GetCommonPropertySet(common));
  BOOST_TEST(Narrow(common.ID) == "c1");
}

BOOST_AUTO_TEST_CASE(AddDoesNotResurrectAMissingCommonSet) {
  // A common set without a name is recorded, then DeleteEmptyPropertySets
  // removes it and leaves its ID recorded. The next common set takes its
  // place; no empty set appears under the old ID.
  for (const wchar_t* name : {L"Common", L""}) {
    BOOST_TEST_CONTEXT("new common set named '" << Narrow(name) << "'") {
      Sets sets;
      sets.Add(MakeSet(L"c1", L"", 1));
      sets.DeleteEmptyPropertySets();
      // The map is now empty but commonSetID still holds c1, so the state reads "| c1,,".
      BOOST_TEST(State(sets) == "| c1,,");
      Set common;
      BOOST_TEST(!sets.GetCommonPropertySet(common));

      // With the old common set gone, the new one takes over the recorded ID even when its name is
      // empty, as the L"" pass shows with state "c2::1 | c2,,".
      sets.Add(MakeSet(L"c2", name, 1));
      BOOST_TEST(State(sets) == "c2:" + Narrow(name) + ":1 | c2,,");
      BOOST_TEST(sets.GetCommonPropertySet(common));
      BOOST_TEST(Narrow(common.ID) == "c2");
    }
  }
}

BOOST_AUTO_TEST_CASE(UpdateReplacesTheSpecialSetOfItsKindWhateverItsName) {
  struct Row {
    const char* what;
    std::vector<Set> added;
    Set updated;
    const char* state;
  };
  // Unlike Add, here a kind-1 set named Other replaces c1 instead of being demoted. Giving the
  // recorded set's ID a set of another kind clears that special ID.
  const Row rows[] = {
      {"common set of another name",
       {MakeSet(L"c1", L"Common", 1), MakeSet(L"s", L"S", 4)},
       MakeSet(L"c2", L"Other", 1),
       "c2:Other:1 s:S:4 | c2,,"},
      {"quantity set", {MakeSet(L"q1", L"Qto", 2)}, MakeSet(L"q2", L"Q", 2), "q2:Q:2 | ,q2,"},
      {"own set", {MakeSet(L"o1", L"Own", 3)}, MakeSet(L"o2", L"O", 3), "o2:O:3 | ,,o2"},
      {"same ID with another kind forgets the special ID",
       {MakeSet(L"c", L"Common", 1)},
       MakeSet(L"c", L"Common", 4),
       "c:Common:4 | ,,"},
      {"same ID replaces an ordinary set",
       {MakeSet(L"a", L"A", 4), MakeSet(L"c", L"C", 1)},
       MakeSet(L"a", L"B", 4),
       "a:B:4 c:C:1 | c,,"},
      {"ordinary set under a new ID leaves the special sets",
       {MakeSet(L"c", L"C", 1), MakeSet(L"q", L"Q", 2)},
       MakeSet(L"n", L"N", 4),
       "c:C:1 n:N:4 q:Q:2 | c,q,"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Sets sets;
      for (const Set& set : row.added) sets.Add(set);
      const Set& stored = sets.Update(row.updated);
      BOOST_TEST(&stored == &sets.sets.at(row.updated.ID));
      BOOST_TEST(State(sets) == row.state);
    }
  }

  // The argument may be a set held by the same object.
  Sets sets;
  sets.Add(MakeSet(L"c", L"Common", 1));
  // The argument aliases the very map element that Update replaces; the state must come out
  // unchanged.
  sets.Update(sets.sets.at(L"c"));
  BOOST_TEST(State(sets) == "c:Common:1 | c,,");
}

BOOST_AUTO_TEST_CASE(ErasingAndDeletingClearTheRecordedID) {
  // Builds one set of each special kind plus an ordinary kind-4 set; each row gets a fresh copy,
  // so no action sees another's changes.
  const auto filled = [] {
    Sets sets;
    sets.Add(MakeSet(L"c", L"C", 1));
    sets.Add(MakeSet(L"q", L"Q", 2));
    sets.Add(MakeSet(L"o", L"O", 3));
    sets.Add(MakeSet(L"s", L"S", 4));
    return sets;
  };
  struct Row {
    const char* what;
    std::function<void(Sets&)> action;
    const char* state;
  };
  // Two rows pass Erase a reference into the object itself: quantitySetID, which Erase clears, and
  // the key of the first map entry, c, whose node it removes. Each must still erase one set and
  // clear the matching ID. FindByName on an unknown name gives Delete the end iterator, which must
  // leave everything in place.
  const Row rows[] = {
      {"erase common", [](Sets& s) { BOOST_TEST(s.Erase(L"c") == 1u); },
       "o:O:3 q:Q:2 s:S:4 | ,q,o"},
      {"erase through a recorded ID itself",
       [](Sets& s) { BOOST_TEST(s.Erase(s.quantitySetID) == 1u); }, "c:C:1 o:O:3 s:S:4 | c,,o"},
      {"erase through a map key itself",
       [](Sets& s) { BOOST_TEST(s.Erase(s.sets.begin()->first) == 1u); },
       "o:O:3 q:Q:2 s:S:4 | ,q,o"},
      {"erase unknown", [](Sets& s) { BOOST_TEST(s.Erase(L"x") == 0u); },
       "c:C:1 o:O:3 q:Q:2 s:S:4 | c,q,o"},
      {"delete own at iterator", [](Sets& s) { s.Delete(s.sets.find(L"o")); },
       "c:C:1 q:Q:2 s:S:4 | c,q,"},
      {"delete ordinary at iterator", [](Sets& s) { s.Delete(s.sets.find(L"s")); },
       "c:C:1 o:O:3 q:Q:2 | c,q,o"},
      {"delete at the end iterator", [](Sets& s) { s.Delete(s.FindByName(L"none", false)); },
       "c:C:1 o:O:3 q:Q:2 s:S:4 | c,q,o"},
      {"delete common set", [](Sets& s) { s.DeleteCommonPropertySet(); },
       "o:O:3 q:Q:2 s:S:4 | ,q,o"},
      {"delete quantity set", [](Sets& s) { s.DeleteQuantityPropertySet(); },
       "c:C:1 o:O:3 s:S:4 | c,,o"},
      {"delete own set", [](Sets& s) { s.DeleteTessaronPropertySet(); },
       "c:C:1 q:Q:2 s:S:4 | c,q,"},
      {"delete each special set twice",
       [](Sets& s) {
         // The second pass meets IDs that are already clear and changes nothing, so only the
         // ordinary set s is left.
         for (int i = 0; i < 2; ++i) {
           s.DeleteCommonPropertySet();
           s.DeleteQuantityPropertySet();
           s.DeleteTessaronPropertySet();
         }
       },
       "s:S:4 | ,,"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Sets sets = filled();
      row.action(sets);
      BOOST_TEST(State(sets) == row.state);
    }
  }

  Sets sets = filled();
  BOOST_TEST(sets.Erase(L"c") == 1u);
  Set common;
  // Once the common set is erased, its getter fails and leaves common with an empty ID. The
  // quantity and own sets are still found, and their names Q and O joined give "QO".
  BOOST_TEST(!sets.GetCommonPropertySet(common));
  BOOST_TEST(common.ID.empty());
  Set quantity, own;
  BOOST_TEST(sets.GetQuantityPropertySet(quantity));
  BOOST_TEST(sets.GetTessaronPropertySet(own));
  BOOST_TEST(Narrow(quantity.name + own.name) == "QO");
}

BOOST_AUTO_TEST_CASE(DeleteEmptyPropertySetsGoesByNameOnly) {
  Sets sets;
  sets.Add(MakeSet(L"a", L"", 4));           // properties, no name: removed
  sets.Add(MakeSet(L"b", L"Named", 4, {}));  // name, no properties: kept
  sets.Add(MakeSet(L"q", L"", 2));           // recorded quantity set without a name
  sets.DeleteEmptyPropertySets();
  BOOST_TEST(State(sets) == "b:Named:4 | ,q,");  // the recorded ID stays
  Set quantity;
  // q is gone but its ID is still recorded, so the getter fails.
  BOOST_TEST(!sets.GetQuantityPropertySet(quantity));
  sets.DeleteQuantityPropertySet();  // nothing stored: nothing happens
  BOOST_TEST(State(sets) == "b:Named:4 | ,q,");

  // Update with the dangling quantity ID erases nothing and records the new set.
  sets.Update(MakeSet(L"q2", L"Qto", 2));
  BOOST_TEST(State(sets) == "b:Named:4 q2:Qto:2 | ,q2,");
}

BOOST_AUTO_TEST_CASE(SetsAreOrderedByUtf16CodeUnits) {
  // U+1F600 is the pair D83D DE00 and sorts before U+FFFD in UTF-16, though
  // after it by code point.
  const std::wstring pair(L"\xD83D\xDE00", 2);
  const std::wstring high(1, static_cast<wchar_t>(0xFFFD));
  Sets sets;
  // Inserted out of order; map order compares unit by unit: Z 0x5A, a 0x61, é 0xE9, then 0xD83D
  // and 0xFFFD.
  for (const std::wstring& id :
       {high, pair, std::wstring(L"Z"), std::wstring(L"a"), std::wstring(L"\x00E9")}) {
    sets.Add(MakeSet(id, L"n", 4));
  }
  std::vector<std::wstring> order;
  // for_each visits the sets in map order, so the collected IDs show that order.
  sets.for_each([&order](const Set& set) { order.push_back(set.ID); });
  const std::vector<std::wstring> expected = {L"Z", L"a", L"\x00E9", pair, high};
  BOOST_TEST(order == expected);
}

BOOST_AUTO_TEST_CASE(ForEachWithAnEmptyFunctionFailsOnlyWhenThereIsASet) {
  Sets sets;
  const std::function<void(const Set&)> none;
  // With no sets the empty function is never called; once a set exists, for_each calls it and
  // std::function throws bad_function_call.
  BOOST_CHECK_NO_THROW(sets.for_each(none));
  sets.Add(MakeSet(L"a", L"A", 4));
  BOOST_CHECK_THROW(sets.for_each(none), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(FindByNameSearchesInMapOrder) {
  Sets sets;
  sets.Add(MakeSet(L"a", L"PSET", 4));
  sets.Add(MakeSet(L"b", L"Pset", 4));
  sets.Add(MakeSet(L"c", L"Pset", 4));
  // The const reference reaches the const overload of FindByName; each row checks that both
  // overloads return the same set.
  const Sets& constant = sets;
  struct Row {
    const wchar_t* name;
    bool exact;
    const char* id;  // "" when nothing is found
  };
  // Case-free pset has no exact match and gives a, the first folded match in map order. Exact pset
  // and the prefix Pse find nothing, so only whole names count.
  const Row rows[] = {
      {L"Pset", true, "b"},  {L"Pset", false, "b"},  // exact wins over an earlier case-free
      {L"pset", false, "a"}, {L"pset", true, ""},   {L"Pse", false, ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.name) << (row.exact ? " exact" : " case-free")) {
      const auto found = sets.FindByName(row.name, row.exact);
      const auto found_const = constant.FindByName(row.name, row.exact);
      BOOST_TEST((found == sets.sets.end() ? std::string() : Narrow(found->first)) == row.id);
      BOOST_TEST((found_const == constant.sets.end() ? std::string()
                                                     : Narrow(found_const->first)) == row.id);
    }
  }
}

BOOST_AUTO_TEST_CASE(CaseFreeFindsLowerCaseByTheCLibraryLocale) {
  // Names are lower-cased unit by unit with the C library's towlower, so
  // what matches follows the process's C locale: in "C" only ASCII letters
  // fold; in a UTF-8 locale accented capitals fold as well.
  Sets sets;
  sets.Add(MakeSet(L"a", L"\x00C9tage", 4, {Prop(L"\x00C9lan", L"1")}));
  const Set& set = sets.sets.at(L"a");
  // Copied into a std::string because the pointer setlocale returns may be overwritten by the next
  // setlocale call; the copy restores the locale at the end.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  struct Row {
    const char* locale;
    bool folds_accents;
  };
  for (const Row& row : {Row{"C", false}, Row{"C.UTF-8", true}}) {
    if (std::setlocale(LC_CTYPE, row.locale) == nullptr) continue;  // not installed
    BOOST_TEST_CONTEXT("locale " << row.locale) {
      // Stored names begin with capital É; a search with small é matches only when towlower folds
      // É, which the C locale does not.
      BOOST_TEST((set.Find(L"\x00E9LAN", false) != set.properties.end()) == row.folds_accents);
      BOOST_TEST((sets.FindByName(L"\x00E9TAGE", false) != sets.sets.end()) == row.folds_accents);
      // A query spelled with the same É matches in every locale, because the stored name and the
      // query fold alike.
      BOOST_TEST((set.Find(L"\x00C9LAN", false) == set.properties.begin()));
      BOOST_TEST((sets.FindByName(L"\x00C9TAGE", false) == sets.sets.begin()));
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

BOOST_AUTO_TEST_CASE(FindFirstByNamePassesOverPropertiesWithoutValueOrFormula) {
  // Empty value text but a formula; the search below still finds it, so a formula alone is enough.
  Info formula_only = Prop(L"Area", L"");
  formula_only.value.formula = L"Width*Depth";
  Sets sets;
  sets.Add(MakeSet(L"a", L"A", 4, {Prop(L"Width", L""), Prop(L"Width", L"9")}));
  sets.Add(MakeSet(L"b", L"B", 4, {Prop(L"Width", L"2.5")}));
  sets.Add(MakeSet(L"c", L"C", 4, {formula_only, Prop(L"Empty", L"")}));

  Set::Properties::const_iterator found;
  BOOST_TEST(sets.FindFirstByName(L"Width", found));
  // Only the first "Width" of set "a" is looked at; it is empty.
  BOOST_TEST(Narrow(found->value.valueText) == "2.5");
  BOOST_TEST(sets.FindFirstByName(L"Area", found));
  BOOST_TEST(Narrow(found->value.formula) == "Width*Depth");
  // Empty has neither value nor formula and no other set holds that name, so the search fails.
  BOOST_TEST(!sets.FindFirstByName(L"Empty", found));
  BOOST_TEST(!sets.FindFirstByName(L"width", found));
}

BOOST_AUTO_TEST_CASE(LogicalEqualityMatchesSetsByName) {
  Sets base;
  base.Add(MakeSet(L"c", L"Common", 1, {Prop(L"W", L"1", L"IfcReal")}));
  base.Add(MakeSet(L"s", L"Extra", 4, {Prop(L"D", L"2")}));

  Sets renamed_ids;  // other IDs, no special IDs, other order of insertion
  renamed_ids.Add(MakeSet(L"z", L"Extra", 4, {Prop(L"D", L"2")}));
  renamed_ids.Add(MakeSet(L"y", L"Common", 1, {Prop(L"W", L"1", L"IfcReal")}));
  // Clearing commonSetID on one side shows the recorded special IDs play no part; sets are paired
  // by name, not by ID or insertion order.
  renamed_ids.commonSetID.clear();
  BOOST_TEST(base.IsLogicallyEqual(renamed_ids));
  BOOST_TEST(renamed_ids.IsLogicallyEqual(base));

  Sets other_value = base;
  other_value.sets.at(L"s").properties[0].value.valueText = L"3";
  BOOST_TEST(!base.IsLogicallyEqual(other_value));

  Sets one_more = base;
  one_more.Add(MakeSet(L"t", L"Third", 4));
  // Both directions are checked, so an extra set counts on either side and not only on the side
  // that calls.
  BOOST_TEST(!base.IsLogicallyEqual(one_more));
  BOOST_TEST(!one_more.IsLogicallyEqual(base));

  Sets other_case = base;
  other_case.sets.at(L"s").name = L"extra";
  BOOST_TEST(!base.IsLogicallyEqual(other_case));

  BOOST_TEST(Sets().IsLogicallyEqual(Sets()));
}

BOOST_AUTO_TEST_CASE(IntersectionRemovesSetsLeftEmptyAndTheirSpecialIDs) {
  Sets sets;
  sets.Add(
      MakeSet(L"a", L"Pset", 4, {Prop(L"A", L"1", L"IfcReal"), Prop(L"B", L"2", L"IfcLabel")}));
  sets.Add(MakeSet(L"q", L"Qto", 2, {Prop(L"C", L"3", L"IfcReal")}));
  sets.Add(MakeSet(L"x", L"Alone", 3));
  sets.Add(MakeSet(L"c", L"Common", 1, {Prop(L"K", L"4")}));

  Sets other;
  // Sets are matched by name, not ID, and properties by name and type. Pset keeps A, whose type
  // agrees, and loses B, IfcLabel against IfcReal. The values on this side are empty, so values
  // play no part.
  other.Add(MakeSet(L"1", L"Pset", 4, {Prop(L"B", L"", L"IfcReal"), Prop(L"A", L"", L"IfcReal")}));
  // Qto's C differs in type, so the quantity set is left empty and is removed with quantitySetID.
  // Alone has no partner here and goes with ownSetID.
  other.Add(MakeSet(L"2", L"Qto", 4, {Prop(L"C", L"", L"IfcLabel")}));
  // Common keeps K; the kind of the other side's set does not matter, since this one is kind 4 and
  // c stays kind 1.
  other.Add(MakeSet(L"3", L"Common", 4, {Prop(L"K", L"")}));

  sets.IntersectionWith(other);
  BOOST_TEST(State(sets) == "a:Pset:4 c:Common:1 | c,,");
  BOOST_TEST(sets.sets.at(L"a").properties.size() == 1u);
  BOOST_TEST(Narrow(sets.sets.at(L"a").properties[0].name) == "A");

  // With itself nothing is lost.
  Sets before = sets;
  // The argument is the object itself; intersecting with an alias must keep every set and
  // property.
  sets.IntersectionWith(sets);
  BOOST_TEST(State(sets) == State(before));
  BOOST_TEST(sets.IsLogicallyEqual(before));
}

BOOST_AUTO_TEST_SUITE_END()
