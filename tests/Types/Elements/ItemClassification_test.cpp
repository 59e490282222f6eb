/*
 * Checks the item classification types with Boost unit tests: Date and its text forms,
 * ClassificationReference equality and ordering by its joined text, the reference list's erase and
 * merge by identification, and random test filling. MakeDate and Reference build values. Reference
 * fixes every field except identification and name, so each case varies only what it examines. The
 * Date reader cases preset the date to 1;2;3, which shows exactly which fields a partial or
 * unreadable text leaves untouched.
 */
#include "Types/Elements/ItemClassification.h"

#include <boost/test/unit_test.hpp>
#include <string>

namespace {

using TypesDll::ItemClassification::Classification;
using TypesDll::ItemClassification::ClassificationReference;
using TypesDll::ItemClassification::ClassificationReferenceList;
using TypesDll::ItemClassification::Date;
using TypesDll::ItemClassification::RelClassificationReference;

Date MakeDate(int32_t year, int32_t month, int32_t day) {
  Date date;
  date.year = year;
  date.month = month;
  date.day = day;
  return date;
}

ClassificationReference Reference(const std::string& identification, const std::string& name) {
  ClassificationReference reference;
  reference.location = "loc";
  reference.identification = identification;
  reference.name = name;
  reference.classification.source = "src";
  reference.classification.edition = "ed";
  reference.classification.date = MakeDate(2024, 3, 7);
  reference.classification.name = "cls";
  return reference;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ItemClassificationTest)

BOOST_AUTO_TEST_CASE(DateEmptyAndText) {
  // A nonzero day alone is enough to make the date non-empty; clear makes it empty again.
  Date date = MakeDate(0, 0, 5);
  BOOST_TEST(!date.empty());
  date.clear();
  BOOST_TEST(date.empty());

  // toString joins year, month and day with ';' and no padding, and prints negative or
  // out-of-range values as stored.
  BOOST_TEST(MakeDate(2024, 3, 7).toString() == "2024;3;7");
  BOOST_TEST(MakeDate(-1, 0, 40).toString() == "-1;0;40");
  Date back;
  // fromString reads back the text toString writes, giving an equal date.
  back.fromString("2024;3;7");
  BOOST_TEST((back == MakeDate(2024, 3, 7)));
}

// Each reader takes the fields in order and stops at the first one it cannot read, keeping that
// field and the later ones. For example, "2024 ;3;7" reads 2024, then fails at the blank before
// ';', so 2;3 stay. Blanks and tabs before a number are skipped, signs are accepted, and an empty
// text changes nothing.
BOOST_AUTO_TEST_CASE(DateReadingKeepsWhatCannotBeRead) {
  const struct {
    const char* text;
    bool iso;
    Date expected;  // read into 1;2;3
  } rows[] = {
      {"2024;3;7", false, MakeDate(2024, 3, 7)},
      {" 2024; 3;\t7", false, MakeDate(2024, 3, 7)},
      {"2024 ;3;7", false, MakeDate(2024, 2, 3)},
      {"2024;x;7", false, MakeDate(2024, 2, 3)},
      {"-5;+6;-0", false, MakeDate(-5, 6, 0)},
      {"", false, MakeDate(1, 2, 3)},
      {"2024-03-07", false, MakeDate(2024, 2, 3)},
      {"2024-03-07T12:34:56.123456789+02:00 and a long tail", true, MakeDate(2024, 3, 7)},
      {"2024", true, MakeDate(2024, 2, 3)},
      {"2024-11", true, MakeDate(2024, 11, 3)},
      {"T2024-1-1", true, MakeDate(1, 2, 3)},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      Date date = MakeDate(1, 2, 3);
      if (row.iso) {
        // The ISO reader has overloads for std::string and std::wstring; both are run on the same
        // text.
        date.fromString_ISO8601(std::string(row.text));
      } else {
        date.fromString(row.text);
      }
      BOOST_TEST(date.toString() == row.expected.toString());
      if (row.iso) {
        Date wide = MakeDate(1, 2, 3);
        const std::string narrow = row.text;
        // The text is widened character by character, so the wide overload must give the same date
        // as the narrow one.
        wide.fromString_ISO8601(std::wstring(narrow.begin(), narrow.end()));
        BOOST_TEST(wide.toString() == row.expected.toString());
      }
    }
  }
  Date date = MakeDate(1, 2, 3);
  // U+0661 is not read as a digit: the year 2031 is taken, but month and day stay at 2 and 3.
  date.fromString_ISO8601(std::wstring(L"2031-\u0661-5"));
  BOOST_TEST(date.toString() == "2031;2;3");
}

// A wide text can hold units beyond Unicode (a damaged or foreign text);
// wchar_t is signed here, so most of them read as negative numbers. Each
// such unit stops the scan as any other non-ASCII character does: none is
// taken for the ASCII character of its low byte.
BOOST_AUTO_TEST_CASE(WideDateStopsAtUnitsBeyondUnicode) {
  const struct {
    const char* name;
    std::uint32_t unit;  // put where "@" stands in the text
    const wchar_t* text;
    Date expected;  // read into 1;2;3
  } rows[] = {
      {"low byte a digit", 0xFFFFFF32u, L"@024-1-2", MakeDate(1, 2, 3)},
      {"low byte a blank", 0x80000020u, L"@2024-1-2", MakeDate(1, 2, 3)},
      {"low byte a minus sign", 0xFFFFFF2Du, L"@2024-1-2", MakeDate(1, 2, 3)},
      {"low byte a plus sign", 0xFFFFFF2Bu, L"@2024-1-2", MakeDate(1, 2, 3)},
      {"low byte a separator", 0xFFFFFF2Du, L"2024@1-2", MakeDate(2024, 2, 3)},
      {"low byte a digit of the day", 0x80000037u, L"2024-1-@", MakeDate(2024, 1, 3)},
      {"low byte a digit after the day", 0xFFFFFF35u, L"2024-1-2@", MakeDate(2024, 1, 2)},
      {"all bits set", 0xFFFFFFFFu, L"@2024-1-2", MakeDate(1, 2, 3)},
      {"lowest negative", 0x80000000u, L"@2024-1-2", MakeDate(1, 2, 3)},
      {"just past Unicode, low byte a digit", 0x110032u, L"@024-1-2", MakeDate(1, 2, 3)},
      {"largest positive", 0x7FFFFF31u, L"@024-1-2", MakeDate(1, 2, 3)},
  };
  // As the rows show, a unit before the year leaves all three fields alone; a unit as separator
  // keeps only the year read; and a unit after the day is ignored like any tail.
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name << ": unit 0x" << std::hex << row.unit) {
      std::wstring text(row.text);
      // The raw unit replaces the '@' placeholder after the text is built.
      text[text.find(L'@')] = static_cast<wchar_t>(row.unit);
      Date date = MakeDate(1, 2, 3);
      date.fromString_ISO8601(text);
      BOOST_TEST(date.toString() == row.expected.toString());
    }
  }
}

BOOST_AUTO_TEST_CASE(ReferencesCompareAndOrderByText) {
  ClassificationReference cleared;
  // A default reference prints only its date, 0;0;0, because all of its texts are empty.
  BOOST_TEST(cleared.toString() == "0;0;0");

  ClassificationReference a = Reference("X", "n");
  ClassificationReference b = a;
  BOOST_TEST((a == b));
  b.classification.date.year = 999;
  BOOST_TEST(!(a == b));
  // By text: "2024..." sorts before "999...".
  BOOST_TEST((a < b));
  BOOST_TEST(!(b < a));
  BOOST_TEST((a.classification < b.classification));
  // toString runs location, identification, name, source, edition, the date text and the
  // classification name together with no separator between them.
  BOOST_TEST(a.toString() == "locXnsrced2024;3;7cls");

  // Bytes compare as unsigned: a high byte sorts after ASCII.
  ClassificationReference high = a;
  high.location = "\xC3";
  BOOST_TEST((a < high));

  // Each of the seven fields takes part in equality on its own: changing any single one, such as
  // the day from 7 to 1, makes the copy unequal.
  for (auto change : {+[](ClassificationReference& r) { r.location += "x"; },
                      +[](ClassificationReference& r) { r.identification += "x"; },
                      +[](ClassificationReference& r) { r.name += "x"; },
                      +[](ClassificationReference& r) { r.classification.source += "x"; },
                      +[](ClassificationReference& r) { r.classification.edition += "x"; },
                      +[](ClassificationReference& r) { r.classification.date.day = 1; },
                      +[](ClassificationReference& r) { r.classification.name += "x"; }}) {
    ClassificationReference changed = a;
    change(changed);
    BOOST_TEST(!(changed == a));
  }

  RelClassificationReference rel;
  rel.name = "assoc";
  rel.reference = a;
  // Clearing a related reference empties its name and resets its reference to a default one.
  rel.clear();
  BOOST_TEST(rel.name.empty());
  BOOST_TEST((rel.reference == ClassificationReference()));
}

BOOST_AUTO_TEST_CASE(ListEraseAndMerge) {
  ClassificationReferenceList list;
  list.references = {Reference("A", "1"), Reference("B", "2"), Reference("A", "3"),
                     Reference("C", "4")};
  // erase removes every reference with that identification and keeps the rest in order; an unknown
  // identification changes nothing.
  list.erase("A");
  BOOST_TEST(list.size() == 3u);
  BOOST_TEST(list.references[0].name == "2");
  BOOST_TEST(list.references[1].name == "3");
  BOOST_TEST(list.references[2].name == "4");
  list.erase("missing");
  BOOST_TEST(list.size() == 3u);

  ClassificationReferenceList empty;
  // Merging into an empty list copies every reference in order.
  list.merge_to(empty);
  BOOST_TEST((empty == list));

  ClassificationReferenceList source;
  source.references = {Reference("C", "new C"), Reference("D", "new D")};
  ClassificationReferenceList target;
  target.references = {Reference("C", "old C"), Reference("E", "e"), Reference("C", "second C")};
  // merge_to overwrites the first target entry with the same identification in place and appends
  // sources that have no match. Here "new C" replaces "old C" at index 0, "second C" stays, and
  // "new D" goes to the end.
  source.merge_to(target);
  BOOST_TEST(target.size() == 4u);
  BOOST_TEST(target.references[0].name == "new C");
  BOOST_TEST(target.references[1].name == "e");
  BOOST_TEST(target.references[2].name == "second C");
  BOOST_TEST(target.references[3].name == "new D");
  // A second merge finds D already present, so nothing is appended.
  source.merge_to(target);
  BOOST_TEST(target.size() == 4u);

  // Merging a list into itself changes nothing.
  ClassificationReferenceList self = source;
  self.merge_to(self);
  BOOST_TEST((self == source));

  ClassificationReferenceList reordered;
  reordered.references = {source.references[1], source.references[0]};
  // List equality depends on order: the same references swapped are unequal.
  BOOST_TEST(!(reordered == source));
  reordered.clear();
  BOOST_TEST(reordered.empty());
}

BOOST_AUTO_TEST_CASE(TestFillDatas) {
  // Fifty rounds so that the random draws show the ranges rather than a single case.
  for (int round = 0; round < 50; ++round) {
    ClassificationReference reference = Reference("keep", "me");
    reference.test_fill_datas();
    const Classification& c = reference.classification;
    const std::string* texts[] = {&reference.location, &reference.identification,
                                  &reference.name,     &c.source,
                                  &c.edition,          &c.name};
    for (const std::string* text : texts) {
      // Each text is either left empty or filled with 22 characters.
      BOOST_TEST((text->empty() || text->size() == 22u));
    }
    // identification never keeps "keep"; every text is rewritten.
    BOOST_TEST(reference.identification != "keep");
    BOOST_TEST((c.date.year >= 0 && c.date.year < 1000));
    BOOST_TEST((c.date.month >= 1 && c.date.month <= 12));
    BOOST_TEST((c.date.day >= 1 && c.date.day <= 31));
  }
}

BOOST_AUTO_TEST_SUITE_END()
