// The property-set text form: the writers byte for byte, the readers (stray
// text, unknown tags, later fields, truncation), the letters both ways, the
// stored form of a value, and round trips.
#include <boost/test/unit_test.hpp>
#include <functional>
#include <string>
#include <vector>

#include "Types/Elements/PropertySets.h"
#include "support/PropertyFixtures.h"
#include "support/SelfReference.h"

using tessaron_test::kSystemSetId;
using tessaron_test::kSystemSetText;
using tessaron_test::Narrow;
using tessaron_test::Prop;
using tessaron_test::WithPartAndWithCopy;
using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Sets;
using TypesDll::Property::Value;

namespace {

// The property set that every new building-services system carries.
Set SystemSet(const std::wstring& id) {
  Set set;
  set.ID = id;
  set.name = L"MEPCalculation_Internal";
  set.kind = 5;
  Info rcd;
  rcd.name = L"RCD";
  rcd.kind = 2;
  // The double constructor stores 5.0 as "5.000000", as the golden-text test checks.
  rcd.value = Value(5.0, L"IfcReal");
  rcd.value.valueSource = 1;
  set.properties.push_back(rcd);
  return set;
}

// Everything the text form carries, in one line.
std::wstring Fields(const Info& info) {
  // readOnly shows as R or W, and each allowed value as its own "|a:" part, so equal strings mean
  // equal carried fields.
  std::wstring out = info.name + L"|" + info.description + L"|" + info.value.valueText + L"|" +
                     info.value.type + L"|" + info.value.unit + L"|" + info.value.formula + L"|" +
                     std::to_wstring(info.value.valueSource) + L"|" + std::to_wstring(info.kind) +
                     L"|" + (info.readOnly ? L"R" : L"W");
  for (const auto& allowed : info.value.allowedValues) out += L"|a:" + allowed;
  return out;
}

std::wstring Fields(const Set& set) {
  std::wstring out = set.ID + L"/" + set.name + L"/" + std::to_wstring(set.kind);
  for (const Info& info : set.properties) out += L"\n  " + Fields(info);
  return out;
}

std::wstring Fields(const Sets& sets) {
  std::wstring out;
  for (const auto& entry : sets.sets) out += L"[" + entry.first + L"] " + Fields(entry.second);
  // The common, quantity and own set IDs close the text, so they are compared too.
  return out + L"\n" + sets.commonSetID + L"," + sets.quantitySetID + L"," + sets.ownSetID;
}

// A set that uses every field, with texts that need escaping.
Sets RichSets() {
  Sets sets;
  Set a;
  a.ID = L"A1";
  // Braces, ampersand, quotes and angle brackets are all characters the writer escapes.
  a.name = L"Pset_{Wall}Common";
  a.kind = 1;
  Info p = Prop(L"Width & \"height\"", L"3.5", L"IfcLengthMeasure");
  p.description = L"<outer> {size}";
  p.value.unit = L"mm";
  p.value.formula = L"{a}+b";
  p.value.valueSource = 2;
  // An empty allowed value is still written as its own {a} record.
  p.value.allowedValues = {L"1", L"{2}", L""};
  p.kind = 3;
  p.readOnly = true;
  a.properties.push_back(p);
  a.properties.push_back(Prop(L"Plain", L"x \u00E9\u4E2D"));
  Set b;
  b.ID = L"B2";
  b.name = L"Quantities";
  b.kind = 2;
  b.properties.push_back(Prop(L"Empty", L""));
  sets.Add(a);
  sets.Add(b);
  return sets;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertyText)

BOOST_AUTO_TEST_CASE(SystemSetWritesAndReadsTheGoldenText) {
  Sets sets;
  sets.Add(SystemSet(kSystemSetId));
  BOOST_TEST(sets.ToString() == kSystemSetText);

  Sets read;
  // FromString returns how many sets it read.
  BOOST_TEST(read.FromString(kSystemSetText) == 1u);
  BOOST_TEST(Fields(read) == Fields(sets));
  const Info& rcd = read.sets.begin()->second.properties.at(0);
  BOOST_TEST(rcd.value.valueText == L"5.000000");
  BOOST_TEST(rcd.value.type == L"IfcReal");
  BOOST_TEST(rcd.value.valueSource == 1);
}

BOOST_AUTO_TEST_CASE(PropertyWriterByteForByte) {
  Info full = Prop(L"N{1}", L"v&", L"IfcLabel");
  full.description = L"d\"";
  full.value.valueSource = 3;
  full.value.allowedValues = {L"a<", L"b>"};
  full.value.unit = L"m}";
  full.value.formula = L"f";
  full.kind = 4;
  full.readOnly = true;

  Info typeOnly = Prop(L"T", L"", L"IfcReal");
  Info formulaOnly = Prop(L"F", L"");
  formulaOnly.value.formula = L"1+1";
  Info allowedOnly = Prop(L"A", L"");
  allowedOnly.value.allowedValues = {L""};
  Info unitOnly = Prop(L"U", L"");  // a unit alone is not written
  unitOnly.value.unit = L"mm";
  unitOnly.value.valueSource = 1;
  Info odd = Prop(L"O", L"1");
  odd.value.valueSource = 5;
  odd.kind = 9;
  Info negative = Prop(L"M", L"1");
  negative.value.valueSource = -2;
  negative.kind = -1;
  Info unnamed = Prop(L"", L"lost", L"IfcReal");

  // "&", quote, "<", ">", "{" and "}" are written as "&amp;", "&quot;", "&lt;", "&gt;", "&beg;"
  // and "&end;". The value is stored as text "#-#" type, followed by {vs}, {a}, {u} and {f}. Kind
  // 4 writes q; read-only writes R, writable RW.
  const struct {
    const char* what;
    Info info;
    const wchar_t* text;
  } kRows[] = {
      {"every field", full,
       L"{p}{n}N&beg;1&end;{d}d&quot;{v}v&amp;#-#IfcLabel{vs}I{a}a&lt;{a}b&gt;{u}m&end;{f}f"
       L"{k}q{r}R{/p}"},
      {"bare", Prop(L"B", L""), L"{p}{n}B{k}U{r}RW{/p}"},
      {"type only", typeOnly, L"{p}{n}T{v}#-#IfcReal{k}U{r}RW{/p}"},
      {"formula only", formulaOnly, L"{p}{n}F{v}{f}1+1{k}U{r}RW{/p}"},
      {"empty allowed value", allowedOnly, L"{p}{n}A{v}{a}{k}U{r}RW{/p}"},
      {"unit alone", unitOnly, L"{p}{n}U{k}U{r}RW{/p}"},
      {"letters outside the lists", odd, L"{p}{n}O{v}1{vs}U{k}U{r}RW{/p}"},
      {"negative numbers", negative, L"{p}{n}M{v}1{vs}U{k}U{r}RW{/p}"},
      {"no name", unnamed, L""},
  };
  for (const auto& row : kRows) {
    // A property without a name writes nothing. A unit or value source alone opens no {v} group,
    // but a value text, type, formula or allowed value does.
    BOOST_TEST_CONTEXT(row.what) { BOOST_TEST(row.info.ToString() == row.text); }
  }
}

BOOST_AUTO_TEST_CASE(SetAndSetsWritersByteForByte) {
  Set set;
  set.kind = 8;
  set.properties = {Prop(L"", L"gone"), Prop(L"K", L"1")};
  // The unnamed property is dropped, and empty ID and name still write their tags; kind 8 writes
  // U.
  BOOST_TEST(set.ToString() == L"{ps}{i}{n}{sk}U{p}{n}K{v}1{k}U{r}RW{/p}{/ps}");
  set.ID = L"i&";
  set.name = L"{n}";
  set.properties.clear();
  BOOST_TEST(set.ToString() == L"{ps}{i}i&amp;{n}&beg;n&end;{sk}U{/ps}");

  // Key order, and sets without an ID left out.
  Sets sets;
  Set b = set;
  b.ID = L"b";
  b.name = L"B";
  b.kind = 4;
  Set a = b;
  a.ID = L"a";
  a.name = L"A";
  a.kind = 7;
  Set none = b;
  none.ID.clear();
  sets.Add(b);
  sets.Add(none);
  sets.Add(a);
  // Sets come out in key order, a before b, and the set without an ID is skipped; kinds 7 and 4
  // write q and S.
  BOOST_TEST(sets.ToString() == L"{ps}{i}a{n}A{sk}q{/ps}{ps}{i}b{n}B{sk}S{/ps}");

  Sets onlyUnidentified;
  onlyUnidentified.Add(none);
  BOOST_TEST(onlyUnidentified.ToString() == L"");

  Sets notInitialised;
  notInitialised.sets[L"a"] = a;
  // Sets whose initialised flag is unset write nothing even when they hold a set.
  BOOST_TEST(notInitialised.ToString() == L"");
}

BOOST_AUTO_TEST_CASE(KindLettersBothWays) {
  const wchar_t* const kSetLetters = L"UCQASIKqU";
  const wchar_t* const kPropertyLetters = L"UTIQqUUUU";
  const wchar_t* const kSourceLetters = L"?CDIUUUUU";  // 0 writes no "{vs}"
  // Each number from 0 to 8 goes into set kind, property kind and value source at once. Set kinds
  // read back up to 7, property kinds up to 4 and sources up to 3, and larger numbers come back as
  // 0. For example, n = 5 writes I, U and U and reads 5, 0 and 0.
  for (int n = 0; n <= 8; ++n) {
    BOOST_TEST_CONTEXT("number " << n) {
      Set set;
      set.ID = L"s";
      set.kind = n;
      Info info = Prop(L"p", L"v");
      info.kind = n;
      info.value.valueSource = n;
      set.properties.push_back(info);
      const std::wstring text = set.ToString();
      BOOST_TEST(text.find(std::wstring(L"{sk}") + kSetLetters[n]) != std::wstring::npos);
      BOOST_TEST(text.find(std::wstring(L"{k}") + kPropertyLetters[n]) != std::wstring::npos);
      BOOST_TEST((text.find(L"{vs}") == std::wstring::npos) == (n == 0));
      if (n != 0) {
        BOOST_TEST(text.find(std::wstring(L"{vs}") + kSourceLetters[n]) != std::wstring::npos);
      }

      Set read;
      // Position 4 skips the opening "{ps}". On success the reader leaves the position past
      // "{/ps}", at the end of the text.
      size_t position = 4;
      BOOST_TEST(read.FromString(text, position));
      BOOST_TEST(position == text.size());
      BOOST_TEST(read.kind == (n <= 7 ? n : 0));
      BOOST_TEST(read.properties.at(0).kind == (n <= 4 ? n : 0));
      BOOST_TEST(read.properties.at(0).value.valueSource == (n <= 3 ? n : 0));
    }
  }
}

BOOST_AUTO_TEST_CASE(ReadersTakeOnlyExactLetters) {
  const struct {
    const wchar_t* text;
    int kind;
    bool readOnly;
    int valueSource;
  } kRows[] = {
      {L"{k}T{r}R{/p}", 1, true, 0},
      {L"{k}TT{r}RW{/p}", 0, false, 0},
      {L"{k}t{r}r{/p}", 0, false, 0},
      {L"{k}{r}{/p}", 0, false, 0},
      {L"{/p}", 0, false, 0},
      {L"{r}R {/p}", 0, false, 0},
      {L"{vs}Dxyz{/p}", 0, false, 2},  // one letter, the rest is stray text
      // The letter is taken even when it is the brace of the next tag,
      // which is then lost.
      {L"{vs}{/p}{/p}", 0, false, 0},
      {L"{k}Q{k}q{/p}", 4, false, 0},  // the later one wins
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      Info info;
      size_t position = 0;
      // {k} and {r} take only exactly one known letter up to the next tag, so "TT", "t", "RW" and
      // "R " read as defaults, while {vs} takes a single character.
      BOOST_TEST(info.FromString(row.text, position));
      BOOST_TEST(info.kind == row.kind);
      BOOST_TEST(info.readOnly == row.readOnly);
      BOOST_TEST(info.value.valueSource == row.valueSource);
    }
  }
}

BOOST_AUTO_TEST_CASE(StoredFormOfAValue) {
  const struct {
    const wchar_t* stored;
    const wchar_t* valueText;
    const wchar_t* type;
    const wchar_t* formula;
  } kRows[] = {
      {L"3.5#-#IfcLengthMeasure", L"3.5", L"IfcLengthMeasure", L""},
      {L"3.5", L"3.5", L"", L""},
      {L"", L"", L"", L""},
      {L"#-#IfcReal", L"", L"IfcReal", L""},
      {L"1#-#IfcReal#-#a+b", L"1", L"IfcReal", L"a+b"},
      {L"1#-#IfcReal#-#a#-#b", L"1", L"IfcReal", L"a#-#b"},
      {L"<a/>#-#XML#-#anything", L"<a/>", L"XML", L""},
      {L"x#-#IfcLabel#-#XMLtail", L"x#-#IfcLabel", L"XML", L""},
      {L"a#-#", L"a", L"", L""},
      {L"#-##-#", L"", L"", L""},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT(Narrow(row.stored)) {
      Value value;
      value.unit = L"mm";
      value.valueSource = 3;
      value.allowedValues = {L"k"};
      value.formula = L"old";
      // The stored text splits at "#-#" into value, type and formula, with any later "#-#" kept in
      // the formula. When "#-#XML" occurs, the text before it becomes the value, the type is XML
      // and the formula is empty.
      value.SetDataFromStore(row.stored);
      BOOST_TEST(value.valueText == row.valueText);
      BOOST_TEST(value.type == row.type);
      BOOST_TEST(value.formula == row.formula);
      // Untouched.
      BOOST_TEST(value.unit == L"mm");
      BOOST_TEST(value.valueSource == 3);
      BOOST_TEST(value.allowedValues.size() == 1u);
    }
  }

  // The argument may be one of the value's own fields.
  Value own;
  own.valueText = L"7#-#IfcInteger#-#x*2";
  // The argument is valueText itself, which the call overwrites; the result must still come from
  // the text as passed.
  own.SetDataFromStore(own.valueText);
  BOOST_TEST(own.valueText == L"7");
  BOOST_TEST(own.type == L"IfcInteger");
  BOOST_TEST(own.formula == L"x*2");

  // A value text holding "#-#" does not survive: it reads back split.
  Info info = Prop(L"p", L"a#-#b", L"IfcLabel");
  Info read;
  size_t position = 3;
  // Position 3 skips "{p}". The text was written as "a#-#b#-#IfcLabel", so reading splits it into
  // a, b and the formula.
  BOOST_TEST(read.FromString(info.ToString(), position));
  BOOST_TEST(read.value.valueText == L"a");
  BOOST_TEST(read.value.type == L"b");
  BOOST_TEST(read.value.formula == L"IfcLabel");
}

BOOST_AUTO_TEST_CASE(RoundTripKeepsEveryCarriedField) {
  const Sets sets = RichSets();
  const std::wstring text = sets.ToString();
  Sets read;
  // Both sets come back with every field, and writing them again gives the same text.
  BOOST_TEST(read.FromString(text) == 2u);
  BOOST_TEST(Fields(read) == Fields(sets));
  BOOST_TEST(read.ToString() == text);
  BOOST_TEST(read.initialised);
}

BOOST_AUTO_TEST_CASE(ReadersSkipStrayTextAndUnknownTags) {
  const std::wstring text =
      L"{ps}junk{x}{i}S{zz}{n}N{sk}S{k}ignored"
      L"{p}{q}{n}P{ps}{v}1{/p}more{p}{n}Q{/p}{/ps}";
  Sets sets;
  // Stray text, the unknown {x}, {zz} and {q}, a {k} at set level and a {ps} inside a property are
  // all passed over. Both properties are kept.
  BOOST_TEST(sets.FromString(text) == 1u);
  const Set& set = sets.sets.at(L"S");
  BOOST_TEST(set.name == L"N");
  BOOST_TEST(set.kind == 4);
  BOOST_TEST(set.properties.size() == 2u);
  BOOST_TEST(set.properties.at(0).name == L"P");
  BOOST_TEST(set.properties.at(0).value.valueText == L"1");
  BOOST_TEST(set.properties.at(1).name == L"Q");
}

BOOST_AUTO_TEST_CASE(SetsReadingStopsAtTheFirstTextThatIsNoSet) {
  const std::wstring one = L"{ps}{i}a{n}A{sk}S{/ps}";
  const std::wstring two = L"{ps}{i}b{n}B{sk}S{/ps}";
  const struct {
    const char* what;
    std::wstring text;
    size_t count;
  } kRows[] = {
      {"two sets", one + two, 2},
      {"stray text before and between", L" " + one + L"x" + two, 2},
      {"unknown tag between", one + L"{zz}" + two, 1},
      {"other tag between", one + L"{p}" + two, 1},
      {"empty text", L"", 0},
      {"no tag at all", L"plain", 0},
  };
  for (const auto& row : kRows) {
    BOOST_TEST_CONTEXT(row.what) {
      // Each row reads into sets already holding RichSets, so the checks also show that reading
      // replaces earlier content and clears the common and quantity IDs.
      Sets sets = RichSets();
      // Stray text between sets is skipped, but any other tag ends reading, keeping the sets read
      // before it.
      BOOST_TEST(sets.FromString(row.text) == row.count);
      BOOST_TEST(sets.sets.size() == row.count);
      BOOST_TEST(sets.initialised);
      BOOST_TEST(sets.Empty() == (row.count == 0));
      BOOST_TEST(sets.commonSetID.empty());
      BOOST_TEST(sets.quantitySetID.empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(ReadSetsGoThroughAdd) {
  // The second set of one ID wins.
  Sets sets;
  // Read sets go through Add, so two sets with ID a leave one.
  BOOST_TEST(sets.FromString(L"{ps}{i}a{n}First{sk}S{/ps}{ps}{i}a{n}Second{sk}I{/ps}") == 1u);
  BOOST_TEST(sets.sets.at(L"a").name == L"Second");

  // A second common set of another name stays, as an ordinary set.
  BOOST_TEST(sets.FromString(L"{ps}{i}a{n}A{sk}C{/ps}{ps}{i}b{n}B{sk}C{/ps}") == 2u);
  BOOST_TEST(sets.commonSetID == L"a");
  BOOST_TEST(sets.sets.at(L"b").kind == 4);

  // A second quantity set replaces the first.
  BOOST_TEST(sets.FromString(L"{ps}{i}a{n}A{sk}Q{/ps}{ps}{i}b{n}B{sk}Q{/ps}") == 1u);
  // The count of 1 shows that the first quantity set has left the map, not only quantitySetID.
  BOOST_TEST(sets.quantitySetID == L"b");
}

// Every cut of a valid text ends the readers, keeps only complete sets and
// properties, and never reads past the text.
BOOST_AUTO_TEST_CASE(CutTextsEndTheReadersAndKeepWhatWasComplete) {
  const std::wstring text = RichSets().ToString();
  // From this cut on, the first set is complete and counted.
  const size_t firstEnd = text.find(L"{/ps}") + 5;
  for (size_t cut = 0; cut < text.size(); ++cut) {
    BOOST_TEST_CONTEXT("cut at " << cut) {
      Sets sets;
      const size_t count = sets.FromString(text.substr(0, cut));
      BOOST_TEST(count == (cut >= firstEnd ? 1u : 0u));
      BOOST_TEST(sets.initialised);
    }
  }

  // Cut inside the second property: the first stays, the second is dropped.
  const std::wstring setText = RichSets().sets.at(L"A1").ToString();
  const size_t second = setText.find(L"{p}{n}Plain");
  Set set;
  size_t position = 4;
  // second + 8 ends inside the name: "{p}{n}Pl" is eight characters.
  const std::wstring cut = setText.substr(0, second + 8);
  BOOST_TEST(!set.FromString(cut, position));
  BOOST_TEST(position <= cut.size());
  BOOST_TEST(set.ID == L"A1");
  BOOST_TEST(set.properties.size() == 1u);

  // "{vs}" as the very last thing: kind 0, the position stays in the text.
  Info info;
  position = 0;
  const std::wstring end = L"{n}P{vs}";
  BOOST_TEST(!info.FromString(end, position));
  BOOST_TEST(position == end.size());
  BOOST_TEST(info.name == L"P");
  BOOST_TEST(info.value.valueSource == 0);
}

BOOST_AUTO_TEST_CASE(InfoReaderStartsFromAnEmptyProperty) {
  Info info = Prop(L"old", L"x", L"IfcReal");
  info.value.allowedValues = {L"k"};
  info.readOnly = true;
  size_t position = 0;
  BOOST_TEST(info.FromString(L"{n}new{a}z{/p}", position));
  // Every earlier field is cleared, and the allowed values hold only z.
  BOOST_TEST(Fields(info) == L"new||||||0|0|W|a:z");
}

// A text the object itself holds, read back into it: each reader empties
// its object first, so it must read the text as it was given.
BOOST_AUTO_TEST_CASE(ReadersGivenATextTheObjectHolds) {
  const std::wstring property_text =
      L"{n}inner property name{d}a description long enough{v}7#-#IfcInteger{k}T{r}R{/p}";
  const std::wstring set_text = L"{i}InnerSetIdentifier0001{n}an inner set of properties{sk}S" +
                                std::wstring(L"{p}") + property_text + L"{/ps}";
  const std::wstring sets_text = L"{ps}" + set_text + L"{ps}{i}Second{n}B{sk}Q{/ps}";

  using InfoPart = std::function<const std::wstring&(const Info&)>;
  Info info = Prop(L"P", L"1");
  info.description = property_text;
  // The same property text sits in the description, an allowed value and the unit, so each row can
  // hand the reader one of the property's own fields.
  info.value.allowedValues = {L"x", property_text};
  info.value.unit = property_text;
  const struct {
    const char* what;
    InfoPart part;
  } info_rows[] = {
      {"Info::FromString(description)",
       [](const Info& i) -> const std::wstring& { return i.description; }},
      {"Info::FromString(allowedValues[1])",
       [](const Info& i) -> const std::wstring& { return i.value.allowedValues[1]; }},
      {"Info::FromString(value.unit)",
       [](const Info& i) -> const std::wstring& { return i.value.unit; }},
  };
  for (const auto& row : info_rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const auto [aliased, copied] =
          WithPartAndWithCopy(info, row.part, [](Info& i, const std::wstring& text) {
            // The size is taken before the call because text may be one of i's own fields, which
            // the reader empties first.
            const size_t size = text.size();
            size_t position = 0;
            BOOST_TEST(i.FromString(text, position));
            BOOST_TEST(position == size);
          });
      // Reading from its own field must give the same fields as reading a copy of that text.
      BOOST_TEST(Narrow(Fields(aliased)) == Narrow(Fields(copied)));
      BOOST_TEST(aliased.name == L"inner property name");
    }
  }

  using SetPart = std::function<const std::wstring&(const Set&)>;
  Set set = SystemSet(L"S1");
  // set_text starts after "{ps}", as the set reader expects, so position 0 is its start.
  set.name = set_text;
  set.properties.push_back(Prop(L"holder", set_text));
  const struct {
    const char* what;
    SetPart part;
  } set_rows[] = {
      {"Set::FromString(name)", [](const Set& s) -> const std::wstring& { return s.name; }},
      {"Set::FromString(a property's value)",
       [](const Set& s) -> const std::wstring& { return s.properties.back().value.valueText; }},
  };
  for (const auto& row : set_rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const auto [aliased, copied] =
          WithPartAndWithCopy(set, row.part, [](Set& s, const std::wstring& text) {
            size_t position = 0;
            BOOST_TEST(s.FromString(text, position));
          });
      BOOST_TEST(Narrow(Fields(aliased)) == Narrow(Fields(copied)));
      BOOST_TEST(aliased.ID == L"InnerSetIdentifier0001");
    }
  }

  Sets sets = RichSets();
  // The whole sets text sits in a property value of A1, which FromString replaces while reading
  // it.
  sets.sets.at(L"A1").properties.push_back(Prop(L"holder", sets_text));
  const auto [aliased, copied] = WithPartAndWithCopy(
      sets,
      [](const Sets& s) -> const std::wstring& {
        return s.sets.at(L"A1").properties.back().value.valueText;
      },
      [](Sets& s, const std::wstring& text) { BOOST_TEST(s.FromString(text) == 2u); });
  BOOST_TEST(Narrow(Fields(aliased)) == Narrow(Fields(copied)));
}

BOOST_AUTO_TEST_SUITE_END()
