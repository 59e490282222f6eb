// One property set: look-ups, merges, intersection and logical equality.
#include "Types/Elements/PropertySet.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"

using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Value;

namespace {

std::string Narrow(const std::wstring& text) { return TypesDll::Convert::UTF16ToUTF8(text); }

Info Prop(const std::wstring& name, const std::wstring& text, const std::wstring& type = L"") {
  Info info;
  info.name = name;
  info.value.text = text;
  info.value.type = type;
  return info;
}

// "name=text" for each property, joined by blanks: shows order and values.
std::string Describe(const Set& set) {
  std::string out;
  for (const Info& info : set.properties) {
    if (!out.empty()) out += ' ';
    out += Narrow(info.name + L"=" + info.value.text);
  }
  return out;
}

Set MakeSet(const std::wstring& name, std::vector<Info> properties) {
  Set set;
  set.ID = L"id-" + name;
  set.name = name;
  set.kind = 4;
  set.properties = std::move(properties);
  return set;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertySet)

BOOST_AUTO_TEST_CASE(FindPrefersExactMatchesAndTheFirstOfEqualNames) {
  Set set = MakeSet(L"Dimensions", {Prop(L"Width", L"1"), Prop(L"width", L"2"),
                                    Prop(L"Depth", L"3"), Prop(L"Depth", L"4")});
  const Set& constant = set;
  struct Row {
    const wchar_t* name;
    bool exact;
    int index;  // -1: not found
  };
  const Row rows[] = {
      {L"width", false, 1},  // an exact match wins over an earlier case-free one
      {L"width", true, 1},  {L"WIDTH", true, -1},   {L"WIDTH", false, 0}, {L"Depth", true, 2},
      {L"dEPTH", false, 2}, {L"Height", false, -1}, {L"", false, -1},     {L"Widt", false, -1},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.name) << (row.exact ? " exact" : " case-free")) {
      const auto found = set.Find(row.name, row.exact);
      const auto found_const = constant.Find(row.name, row.exact);
      const int expected_end = static_cast<int>(set.properties.size());
      const int at = static_cast<int>(found - set.properties.begin());
      BOOST_TEST(at == (row.index < 0 ? expected_end : row.index));
      BOOST_TEST(static_cast<int>(found_const - constant.properties.begin()) == at);
    }
  }
}

BOOST_AUTO_TEST_CASE(StrictMergeTakesOverOnlyValuesOfExistingProperties) {
  Info width = Prop(L"Width", L"1", L"IfcReal");
  width.description = L"kept";
  width.kind = 2;
  width.readOnly = true;
  Set target = MakeSet(L"A", {width, Prop(L"Depth", L"3")});

  Info incoming = Prop(L"Width", L"7", L"IfcLengthMeasure");
  incoming.value.unit = L"mm";
  incoming.value.formula = L"a*2";
  incoming.value.allowedValues = {L"7", L"8"};
  incoming.value.valueSource = 2;
  incoming.description = L"ignored";
  incoming.kind = 4;
  Set source = MakeSet(L"B", {incoming, Prop(L"Height", L"9"), Prop(L"width", L"case")});

  target.StrictMergeFrom(source);

  BOOST_TEST(target.properties.size() == 2u);
  const Info& merged = target.properties[0];
  BOOST_TEST(Narrow(merged.value.GetDataToStore()) == "7#-#IfcLengthMeasure");
  BOOST_TEST(Narrow(merged.value.unit) == "mm");
  BOOST_TEST(Narrow(merged.value.formula) == "a*2");
  BOOST_TEST(merged.value.allowedValues.size() == 2u);
  BOOST_TEST(merged.value.valueSource == 2);
  BOOST_TEST(Narrow(merged.description) == "kept");
  BOOST_TEST(merged.kind == 2);
  BOOST_TEST(merged.readOnly);
  BOOST_TEST(Describe(target) == "Width=7 Depth=3");
}

BOOST_AUTO_TEST_CASE(MergeAppendsMissingPropertiesAndOverwritesOnRequest) {
  const Set original = MakeSet(L"A", {Prop(L"Width", L"1"), Prop(L"Depth", L"2")});
  Info depth = Prop(L"Depth", L"20");
  depth.description = L"new";
  depth.kind = 3;
  depth.readOnly = true;
  // "Height" twice: the first is appended, the second then finds it.
  const Set source = MakeSet(L"B", {Prop(L"Height", L"30"), depth, Prop(L"Colour", L"red"),
                                    Prop(L"Height", L"31"), Prop(L"width", L"case")});

  Set kept = original;
  kept.MergeFrom(source, false);
  BOOST_TEST(Describe(kept) == "Width=1 Depth=2 Height=30 Colour=red width=case");

  Set overwritten = original;
  overwritten.MergeFrom(source, true);
  BOOST_TEST(Describe(overwritten) == "Width=1 Depth=20 Height=31 Colour=red width=case");
  BOOST_TEST(overwritten.properties[1].IsLogicallyEqual(depth));

  // Merging a set into itself changes nothing.
  Set self = original;
  self.MergeFrom(self, true);
  BOOST_TEST(Describe(self) == Describe(original));
}

BOOST_AUTO_TEST_CASE(IntersectionKeepsPropertiesWithTheSameNameAndType) {
  Set set =
      MakeSet(L"A", {Prop(L"A", L"1", L"IfcReal"), Prop(L"B", L"2", L"IfcLabel"),
                     Prop(L"C", L"3", L"IfcReal"), Prop(L"D", L"4"), Prop(L"E", L"5", L"IfcReal")});
  set.kind = 6;
  // Only the first "E" of the other set counts, and its type differs.
  const Set other = MakeSet(L"Other", {Prop(L"D", L"x"), Prop(L"B", L"y", L"IfcReal"),
                                       Prop(L"A", L"z", L"IfcReal"), Prop(L"E", L"", L"IfcLabel"),
                                       Prop(L"E", L"", L"IfcReal"), Prop(L"c", L"", L"IfcReal")});
  set.IntersectionWith(other);
  BOOST_TEST(Describe(set) == "A=1 D=4");
  BOOST_TEST(Narrow(set.name) == "A");
  BOOST_TEST(set.kind == 6);

  Set self = MakeSet(L"S", {Prop(L"X", L"1", L"IfcReal"), Prop(L"X", L"2", L"IfcLabel")});
  self.IntersectionWith(self);
  BOOST_TEST(Describe(self) == "X=1");
}

BOOST_AUTO_TEST_CASE(LogicalEqualityMatchesPropertiesByName) {
  const Set base = MakeSet(L"A", {Prop(L"W", L"1", L"IfcReal"), Prop(L"D", L"2")});
  struct Row {
    const char* what;
    void (*change)(Set&);
    bool equal;
  };
  const Row rows[] = {
      {"identical", [](Set&) {}, true},
      {"other ID", [](Set& s) { s.ID = L"elsewhere"; }, true},
      {"other order", [](Set& s) { std::swap(s.properties[0], s.properties[1]); }, true},
      {"other unit", [](Set& s) { s.properties[0].value.unit = L"m"; }, true},
      {"other name", [](Set& s) { s.name = L"a"; }, false},
      {"other kind", [](Set& s) { s.kind = 1; }, false},
      {"one more", [](Set& s) { s.properties.push_back(Prop(L"H", L"3")); }, false},
      {"one less", [](Set& s) { s.properties.pop_back(); }, false},
      {"renamed", [](Set& s) { s.properties[1].name = L"d"; }, false},
      {"other value", [](Set& s) { s.properties[0].value.text = L"1.0"; }, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Set changed = base;
      row.change(changed);
      BOOST_TEST(base.IsLogicallyEqual(changed) == row.equal);
      BOOST_TEST(changed.IsLogicallyEqual(base) == row.equal);
    }
  }
}

BOOST_AUTO_TEST_CASE(UserDefinedFlagAndReadOnlyActOnTheFirstExactMatch) {
  Set set = MakeSet(L"A", {Prop(L"Mine", L"1"), Prop(L"Theirs", L"2"), Prop(L"Mine", L"3")});
  set.properties[0].value.valueSource = 2;
  set.properties[1].value.valueSource = 1;

  bool defined = false;
  BOOST_TEST(set.isDefinedByUser(L"Mine", defined));
  BOOST_TEST(defined);
  BOOST_TEST(set.isDefinedByUser(L"Theirs", defined));
  BOOST_TEST(!defined);
  for (bool before : {false, true}) {
    defined = before;
    BOOST_TEST(!set.isDefinedByUser(L"mine", defined));  // exact only
    BOOST_TEST(defined == before);                       // left alone
  }

  set.SetPropertyToReadOnly(L"Mine", true);
  set.SetPropertyToReadOnly(L"THEIRS", true);
  BOOST_TEST(set.properties[0].readOnly);
  BOOST_TEST(!set.properties[1].readOnly);
  BOOST_TEST(!set.properties[2].readOnly);
  set.SetPropertyToReadOnly(L"Mine", false);
  BOOST_TEST(!set.properties[0].readOnly);
}

BOOST_AUTO_TEST_SUITE_END()
