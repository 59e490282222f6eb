/*
 * Tests the opener element's keyed text record. toStream writes each field as "{key:length}value"
 * in a fixed order. fromStream resets the element and then takes the keys it finds, and
 * ITMLElement::clone picks the opener class from such a text. The cases pin the exact bytes,
 * number formats under any locale, list filtering, flag parsing and what unparsable values read
 * as.
 */
#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/Openers.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/ElementFixtures.h"
#include "support/GlobalLocale.h"

namespace {

using TypesDll::ITMLElement;
using TypesDll::VELGUID;
using TypesDll::Openers::OpenerElement;
using TypesDll::Openers::OpenerElementList;
using Wrenlib::TML::Stream;

// Reads text into a fresh opener. A false return fails the test, but the opener is still returned
// with whatever was read.
OpenerElement Read(const std::string& text) {
  OpenerElement o;
  BOOST_TEST(o.fromStream(Stream(text)));
  return o;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(OpenerStreamTest)

BOOST_AUTO_TEST_CASE(RecordInOrder) {
  OpenerElement o;
  tessaron_test::FillOpener(o);
  // The number after each key is its value's character count: "{L:8}2.375000" has eight characters
  // and "{RAS:11}1.5;2;-3.25" eleven. A point is written as three values joined by semicolons.
  BOOST_TEST(o.toStream().GetText() ==
             "{I:22}" + o.guid.ToCompactString() +
                 "{TS:2}-5{T:2}12{RAS:11}1.5;2;-3.25{RAE:14}100.125;-0.5;0{D:1}0{L:8}2.375000"
                 "{AO:9}90.500000{HL:1}3{WCA:1}1");
}

BOOST_AUTO_TEST_CASE(RoundTripThroughTheClassChoice) {
  OpenerElement written;
  tessaron_test::FillOpener(written);
  const std::string text = written.toStream().GetText();
  // clone gets an empty identifier and picks the class from the text alone, so the result still
  // has to be filled by fromStream below.
  const std::shared_ptr<ITMLElement> made = ITMLElement::clone(VELGUID(), text);
  auto* read = dynamic_cast<OpenerElement*>(made.get());
  BOOST_REQUIRE(read != nullptr);
  BOOST_TEST(read->fromStream(Stream(text)));
  BOOST_TEST((read->guid == written.guid));
  BOOST_TEST(read->stamp.value == written.stamp.value);
  BOOST_TEST(read->type == written.type);
  BOOST_TEST(tessaron_test::SamePoint(read->startPoint, written.startPoint));
  BOOST_TEST(tessaron_test::SamePoint(read->endPoint, written.endPoint));
  BOOST_TEST(read->dFlag == written.dFlag);
  BOOST_TEST(read->lValue == written.lValue);
  BOOST_TEST(read->aoValue == written.aoValue);
  BOOST_TEST(read->hlValue == written.hlValue);
  BOOST_TEST(read->wcaFlag == written.wcaFlag);
  BOOST_TEST(read->toStream().GetText() == text);
}

BOOST_AUTO_TEST_CASE(NumbersRoundedByTheirTextForms) {
  OpenerElement o;
  o.lValue = 1.23456789;
  o.aoValue = 1e20;
  o.startPoint = {1.23456789, -0.000001234567, 1e7};
  const std::string text = o.toStream().GetText();
  // L and AO are written with six decimals, so 1.23456789 becomes "1.234568". Point coordinates
  // get six significant digits and an exponent when needed, so -0.000001234567 becomes
  // "-1.23457e-06".
  BOOST_TEST(text.find("{L:8}1.234568") != std::string::npos);
  // 1e20 in six-decimal form is 21 digits, a point and 6 decimals, hence the length 28.
  BOOST_TEST(text.find("{AO:28}100000000000000000000.000000") != std::string::npos);
  BOOST_TEST(text.find("}1.23457;-1.23457e-06;1e+07{") != std::string::npos);
  const OpenerElement read = Read(text);
  // Reading yields the rounded value, not the one first assigned; after that, a further write and
  // read changes nothing.
  BOOST_TEST(read.lValue == 1.234568);
  BOOST_TEST(read.aoValue == 1e20);
  BOOST_TEST(read.startPoint.x == 1.23457);
  BOOST_TEST(read.toStream().GetText() == Read(read.toStream().GetText()).toStream().GetText());
}

BOOST_AUTO_TEST_CASE(NumbersIgnoreTheGlobalLocale) {
  // For this scope the global locale uses a comma as decimal separator. The text must still use a
  // point, and reading must still parse it.
  const tessaron_test::ScopedGlobalLocale comma(tessaron_test::CommaDecimalLocale());
  OpenerElement o;
  o.lValue = 1234.5;
  o.startPoint = {0.5, 2.25, 3};
  const std::string text = o.toStream().GetText();
  BOOST_TEST(text.find("{L:11}1234.500000") != std::string::npos);
  BOOST_TEST(text.find("{RAS:10}0.5;2.25;3") != std::string::npos);
  const OpenerElement read = Read(text);
  BOOST_TEST(read.lValue == 1234.5);
  BOOST_TEST(read.startPoint.y == 2.25);
}

BOOST_AUTO_TEST_CASE(ListKeepsOnlyItsOpeners) {
  // The text also names connectors of both kinds, which the opener list
  // drops: every element it holds is an opener.
  OpenerElementList list;
  BOOST_TEST(list.fromStream(Stream(tessaron_test::MixedListText())));
  std::vector<VELGUID> ids;
  list.for_each([&](const std::shared_ptr<ITMLElement>& element) {
    const auto* opener = dynamic_cast<const OpenerElement*>(element.get());
    BOOST_TEST_REQUIRE(opener != nullptr);
    BOOST_TEST(opener->hlValue == 3);
    ids.push_back(opener->guid);
  });
  // Two openers survive, in the order the text gives them.
  BOOST_TEST_REQUIRE(ids.size() == 2u);
  BOOST_TEST((ids[0] == tessaron_test::GuidStartingWith(0x70)));
  BOOST_TEST((ids[1] == tessaron_test::GuidStartingWith(0x71)));
}

BOOST_AUTO_TEST_CASE(FlagsAndMissingKeys) {
  const struct {
    const char* text;
    bool d;
    bool wca;
  } rows[] = {
      {"", true, false},                      // the reset values
      {"{D:1}0{WCA:1}1", false, true},        //
      {"{D:4}true{WCA:4}true", false, true},  // "D" is read as a number
      {"{D:2}-3{WCA:1}2", true, false},       // any number but 0 sets "D"
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.text << "\"") {
      OpenerElement used;
      tessaron_test::FillOpener(used);
      // The element starts filled, so each row also shows the reset values left by absent keys.
      BOOST_TEST(used.fromStream(Stream(row.text)));
      BOOST_TEST(used.dFlag == row.d);
      BOOST_TEST(used.wcaFlag == row.wca);
      BOOST_TEST(used.guid.empty());  // cleared first
      BOOST_TEST(used.lValue == 0.0);
      BOOST_TEST(used.type == 0);
    }
  }
  // Reading still succeeds. "abc" for L and "z" for HL read 0, and in "1;x;3" only the unparsable
  // y becomes 0 while x keeps 1.
  const OpenerElement bad = Read("{L:3}abc{RAS:5}1;x;3{HL:1}z");
  BOOST_TEST(bad.lValue == 0.0);
  BOOST_TEST(bad.startPoint.x == 1.0);
  BOOST_TEST(bad.startPoint.y == 0.0);
  BOOST_TEST(bad.hlValue == 0);
}

BOOST_AUTO_TEST_SUITE_END()
