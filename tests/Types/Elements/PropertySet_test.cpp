// One property set: look-ups, merges, intersection and logical equality.
#include "Types/Elements/PropertySet.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/PropertyFixtures.h"

using tessaron_test::Narrow;
using tessaron_test::Prop;
using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Value;

namespace {

// "name=text" for each property, joined by blanks: shows order and values.
std::string Describe(const Set& set) {
  std::string out;
  for (const Info& info : set.properties) {
    if (!out.empty()) out += ' ';
    out += Narrow(info.name + L"=" + info.value.valueText);
  }
  return out;
}

// A test set gets the ID "id-" plus its name and kind 4.
Set MakeSet(const std::wstring& name, std::vector<Info> properties) {
  Set set;
  set.ID = L"id-" + name;
  set.name = name;
  set.kind = 4;
  set.properties = std::move(properties);
  return set;
}

// The rules of the set operations written as plainly as possible: one scan
// per look-up. The library indexes large sets and must agree with them.
namespace model {

// This returns the first property whose name matches exactly, case included.
const Info* First(const Set& set, const std::wstring& name) {
  for (const Info& info : set.properties) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Source properties are taken in order, and each lookup sees what was appended before it. A second
// equal name in other therefore finds the first copy: it is skipped, or it overwrites that copy
// when overwrite is set.
void MergeFrom(Set& set, const Set& other, bool overwrite) {
  for (const Info& source : other.properties) {
    Info* target = const_cast<Info*>(First(set, source.name));
    if (target == nullptr) {
      set.properties.push_back(source);
    } else if (overwrite) {
      *target = source;
    }
  }
}

// Only the value of a property that already exists is replaced; nothing is appended.
void StrictMergeFrom(Set& set, const Set& other) {
  for (const Info& source : other.properties) {
    Info* target = const_cast<Info*>(First(set, source.name));
    if (target != nullptr) target->value = source.value;
  }
}

// The loop walks backwards so an erase never shifts an index still to be visited. A property stays
// only if the first equally named one in other has the same value type.
void IntersectionWith(Set& set, const Set& other) {
  for (size_t i = set.properties.size(); i-- > 0;) {
    const Info* counterpart = First(other, set.properties[i].name);
    if (counterpart == nullptr || counterpart->value.type != set.properties[i].value.type) {
      set.properties.erase(set.properties.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// The ID is ignored. Sizes must match, and each property is checked against the first same-named
// property of other.
bool IsLogicallyEqual(const Set& set, const Set& other) {
  if (set.name != other.name || set.kind != other.kind ||
      set.properties.size() != other.properties.size()) {
    return false;
  }
  for (const Info& info : set.properties) {
    const Info* counterpart = First(other, info.name);
    if (counterpart == nullptr || !info.IsLogicallyEqual(*counterpart)) return false;
  }
  return true;
}

}  // namespace model

// Every field, so two sets compare in full.
std::string Dump(const Set& set) {
  std::string out;
  for (const Info& info : set.properties) {
    out += Narrow(info.name + L"|" + info.value.valueText + L"|" + info.value.type + L"|" +
                  info.value.unit + L"|" + info.description) +
           "|" + std::to_string(info.kind) + (info.readOnly ? "R" : "W") + "; ";
  }
  return out;
}

// Names from a small pool, so duplicates and case variants are common.
Set RandomSet(std::mt19937& random, size_t max_size) {
  // Names come from a pool only four larger than the set, with "p" or "P", so exact duplicates and
  // case variants occur often. Types, units, descriptions, kinds and readOnly vary with n.
  static const wchar_t* const kTypes[] = {L"", L"IfcReal", L"IfcLabel"};
  std::uniform_int_distribution<size_t> size_of(0, max_size);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  Set set = MakeSet(L"S", {});
  const size_t size = size_of(random);
  const int pool = static_cast<int>(size) + 4;
  for (size_t i = 0; i < size; ++i) {
    const int n = pick(random);
    Info info = Prop((n % 5 == 0 ? L"p" : L"P") + std::to_wstring(n % pool), std::to_wstring(n % 3),
                     kTypes[n % 3]);
    info.value.unit = n % 2 ? L"m" : L"";
    info.description = n % 4 ? L"" : L"d";
    info.kind = n % 3;
    info.readOnly = n % 7 == 0;
    set.properties.push_back(info);
  }
  return set;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertySet)

BOOST_AUTO_TEST_CASE(LargeAndSmallSetsFollowTheScanRules) {
  // The fixed seed makes any failing case repeat.
  std::mt19937 random(42);
  for (int i = 0; i < 400; ++i) {
    // Set sizes alternate between at most 8 and at most 80, so both small sets and the indexed
    // large ones are compared against the scans.
    const size_t max_size = i % 2 ? 8 : 80;
    const Set a = RandomSet(random, max_size);
    // Every fifth case compares a set with an equal copy, which the random pairs would rarely
    // produce.
    const Set b = i % 5 == 0 ? a : RandomSet(random, max_size);
    BOOST_TEST_CONTEXT("case " << i << "\n a: " << Dump(a) << "\n b: " << Dump(b)) {
      for (bool overwrite : {false, true}) {
        Set merged = a, expected = a;
        merged.MergeFrom(b, overwrite);
        model::MergeFrom(expected, b, overwrite);
        BOOST_TEST(Dump(merged) == Dump(expected));
      }
      Set strict = a, strict_expected = a;
      strict.StrictMergeFrom(b);
      model::StrictMergeFrom(strict_expected, b);
      BOOST_TEST(Dump(strict) == Dump(strict_expected));

      Set intersected = a, intersected_expected = a;
      intersected.IntersectionWith(b);
      model::IntersectionWith(intersected_expected, b);
      BOOST_TEST(Dump(intersected) == Dump(intersected_expected));

      BOOST_TEST(a.IsLogicallyEqual(b) == model::IsLogicallyEqual(a, b));
      Set shuffled = a;
      // Reordering properties must give the same answer as the scan rule, duplicates included.
      std::shuffle(shuffled.properties.begin(), shuffled.properties.end(), random);
      BOOST_TEST(a.IsLogicallyEqual(shuffled) == model::IsLogicallyEqual(a, shuffled));

      // Merged into itself, a set behaves as when merged with a copy: the
      // last of equal names overwrites the first.
      Set self = a, self_expected = a;
      self.MergeFrom(self, true);
      model::MergeFrom(self_expected, a, true);
      BOOST_TEST(Dump(self) == Dump(self_expected));
    }
  }
}

// Find returns an iterator, which is end when nothing is found. A case-free search prefers an
// exact match even if a case-only match comes earlier. Among exact duplicates the first wins.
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
      // The position is measured from begin, so a miss shows as properties.size().
      const int at = static_cast<int>(found - set.properties.begin());
      BOOST_TEST(at == (row.index < 0 ? expected_end : row.index));
      BOOST_TEST(static_cast<int>(found_const - constant.properties.begin()) == at);
    }
  }
}

// Only the value part is taken over: text, type, unit, formula, allowed values and valueSource.
// Description, kind and readOnly stay. "Height" is not appended, and "width" does not match
// "Width" because names must match exactly.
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
  // The stored form carries both the new text and the new type.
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

// Without overwrite, Depth keeps 2. The first Height is appended and the second finds it and is
// skipped. "width" is added as its own property because names are matched exactly.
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
  // With overwrite, the second Height replaces 30 with 31, and Depth is replaced whole, including
  // description, kind and readOnly.
  BOOST_TEST(Describe(overwritten) == "Width=1 Depth=20 Height=31 Colour=red width=case");
  BOOST_TEST(overwritten.properties[1].IsLogicallyEqual(depth));

  // Merging a set into itself changes nothing.
  Set self = original;
  self.MergeFrom(self, true);
  // With no duplicate names, each property only overwrites itself.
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
  // A and D keep matching types. B's type differs. C has only the lowercase "c" in other. E's
  // first counterpart is an IfcLabel. The set's own name and kind are left untouched.
  set.IntersectionWith(other);
  BOOST_TEST(Describe(set) == "A=1 D=4");
  BOOST_TEST(Narrow(set.name) == "A");
  BOOST_TEST(set.kind == 6);

  Set self = MakeSet(L"S", {Prop(L"X", L"1", L"IfcReal"), Prop(L"X", L"2", L"IfcLabel")});
  // The second X's first counterpart is the first X, whose type differs, so only X=1 remains.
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
  // ID, order and unit are ignored. Name, kind, count, exact property names and the value text all
  // count, so "1" and "1.0" differ.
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
      {"other value", [](Set& s) { s.properties[0].value.valueText = L"1.0"; }, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Set changed = base;
      row.change(changed);
      BOOST_TEST(base.IsLogicallyEqual(changed) == row.equal);
      // Both directions are checked.
      BOOST_TEST(changed.IsLogicallyEqual(base) == row.equal);
    }
  }
}

BOOST_AUTO_TEST_CASE(UserDefinedFlagAndReadOnlyActOnTheFirstExactMatch) {
  Set set = MakeSet(L"A", {Prop(L"Mine", L"1"), Prop(L"Theirs", L"2"), Prop(L"Mine", L"3")});
  set.properties[0].value.valueSource = 2;
  set.properties[1].value.valueSource = 1;

  bool defined = false;
  // It returns true for the first exact match. defined is set true for valueSource 2 and false for
  // valueSource 1.
  BOOST_TEST(set.isDefinedByUser(L"Mine", defined));
  BOOST_TEST(defined);
  BOOST_TEST(set.isDefinedByUser(L"Theirs", defined));
  BOOST_TEST(!defined);
  for (bool before : {false, true}) {
    defined = before;
    // A miss returns false and leaves the output as it was.
    BOOST_TEST(!set.isDefinedByUser(L"mine", defined));  // exact only
    BOOST_TEST(defined == before);                       // left alone
  }

  set.SetPropertyToReadOnly(L"Mine", true);
  // Only the first exact match changes. "THEIRS" matches nothing, and the second "Mine" stays
  // writable.
  set.SetPropertyToReadOnly(L"THEIRS", true);
  BOOST_TEST(set.properties[0].readOnly);
  BOOST_TEST(!set.properties[1].readOnly);
  BOOST_TEST(!set.properties[2].readOnly);
  set.SetPropertyToReadOnly(L"Mine", false);
  BOOST_TEST(!set.properties[0].readOnly);
}

BOOST_AUTO_TEST_SUITE_END()
