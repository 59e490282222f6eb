// Classification references and their lists in the keyword stream: the exact
// bytes written, what the readers accept and reset, and the self tests.
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <string>

#include "Types/Elements/ItemClassification.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::ItemClassification::ClassificationReference;
using TypesDll::ItemClassification::ClassificationReferenceList;
using Wrenlib::TML::Stream;

ClassificationReference Sample() {
  ClassificationReference r;
  r.location = "loc";
  r.identification = "21.31";
  r.name = "Wall {outer}";  // value bytes are never escaped
  r.classification.source = "src";
  r.classification.edition = "2";
  r.classification.date.year = 2024;
  r.classification.date.month = -3;
  r.classification.date.day = 17;
  r.classification.name = "Uniclass";
  return r;
}

ClassificationReference Read(const std::string& text) {
  ClassificationReference r = Sample();  // every field set before reading
  BOOST_TEST(r.fromStream(Stream(text)));
  return r;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ClassificationStreamTest)

BOOST_AUTO_TEST_CASE(ReferenceWritesItsFieldsInOrder) {
  BOOST_TEST(Sample().toStream().GetText() ==
             "{L:3}loc{R:5}21.31{N:12}Wall {outer}{S:3}src{E:1}2{y:4}2024{m:2}-3{d:2}17"
             "{CN:8}Uniclass");
  // Empty texts are left out; the date is always written.
  BOOST_TEST(ClassificationReference().toStream().GetText() == "{y:1}0{m:1}0{d:1}0");
}

BOOST_AUTO_TEST_CASE(ReferenceReadsBackAndResetsWhatIsAbsent) {
  BOOST_TEST((Read(Sample().toStream().GetText()) == Sample()));

  const ClassificationReference partial = Read("{L:1}x{zz:3}abc{R:2}id{y:3}abc{m:2} 7");
  BOOST_TEST(partial.location == "x");
  BOOST_TEST(partial.identification == "id");         // read past the unknown key
  BOOST_TEST(partial.classification.date.year == 0);  // not a number
  BOOST_TEST(partial.classification.date.month == 7);
  BOOST_TEST(partial.classification.date.day == 0);
  BOOST_TEST(partial.name.empty());
  BOOST_TEST(partial.classification.source.empty());
  BOOST_TEST(partial.classification.name.empty());

  BOOST_TEST((Read("") == ClassificationReference()));
  // The "cr" of a list inside a reference record is not a field.
  BOOST_TEST((Read("{cr:6}{L:1}q") == ClassificationReference()));
}

BOOST_AUTO_TEST_CASE(ListIsOneReferenceRecordPerEntry) {
  ClassificationReferenceList list;
  list.references = {Sample(), ClassificationReference(), Sample()};
  list.references[2].identification.clear();
  const std::string empty = "{cr:18}{y:1}0{m:1}0{d:1}0";
  const std::string text = list.toStream().GetText();
  BOOST_TEST(text == "{cr:" + std::to_string(Sample().toStream().GetText().size()) + "}" +
                         Sample().toStream().GetText() + empty +
                         "{cr:" + std::to_string(list.references[2].toStream().GetText().size()) +
                         "}" + list.references[2].toStream().GetText());

  ClassificationReferenceList read;
  read.references = {Sample()};  // replaced, not appended to
  BOOST_TEST(read.fromStream(Stream(text)));
  BOOST_TEST((read == list));
}

BOOST_AUTO_TEST_CASE(ListReaderEdges) {
  struct Row {
    const char* text;
    std::size_t count;
  };
  const Row rows[] = {
      {"", 0},
      {"{cr:0}", 1},                           // an empty entry is still an entry
      {"{cr:5}{L:0}{L:1}a{cr:5}{R:0}", 2},     // a record of another key between
      {"{cr:12}{y:1}0{m:1}0{cr:7}{L:1}x", 2},  // the second entry cut short
      {"junk{cr:4}{L:}{cr}{cr:x}{cr:1}", 2},   // tags and bad lengths skipped
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("stream " << row.text) {
      ClassificationReferenceList list;
      list.references = {Sample()};
      BOOST_TEST(list.fromStream(Stream(row.text)));
      BOOST_TEST(list.size() == row.count);
    }
  }
  ClassificationReferenceList list;
  BOOST_TEST(list.fromStream(Stream("{cr:6}{L:1}a{L:3}zzz{cr:8}{CN:2}cn")));
  BOOST_TEST_REQUIRE(list.size() == 2u);
  BOOST_TEST(list.references[0].location == "a");
  BOOST_TEST(list.references[1].classification.name == "cn");
  BOOST_TEST(ClassificationReferenceList().toStream().GetText().empty());
}

BOOST_AUTO_TEST_CASE(SelfTestsPass) {
  std::srand(7);
  for (int run = 0; run < 20; ++run) {
    BOOST_TEST(ClassificationReference::test());
    BOOST_TEST(ClassificationReferenceList::test());
  }
}

BOOST_AUTO_TEST_SUITE_END()
