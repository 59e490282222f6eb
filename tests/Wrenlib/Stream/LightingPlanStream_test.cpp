/*
 * Tests the lighting-plan records in the keyword stream: the exact text the connector and
 * SymbolReplacements writers produce, which fields each reader resets or keeps, and a connector
 * list that filters a mixed element list. A connector text goes through ITMLElement::clone to get
 * an object of the right class, then through fromStream to fill it, and it must write back the
 * same text.
 */
#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Types/Elements/ElementList.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/ElementFixtures.h"

namespace {

using TypesDll::ITMLElement;
using TypesDll::VELGUID;
using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::LightingPlan::ConnectorElementList;
using TypesDll::LightingPlan::SymbolReplacements;
using Wrenlib::TML::Stream;

// The text a default SymbolReplacements writes: E 0, the five default lamp names, LETS 2 and five
// zero numbers.
const char kDefaults[] =
    "{E:1}0{LCLS:12}Ceiling_lamp{LWLS:9}Wall_lamp{LTLS:10}Floor_lamp{LSLS:10}Floor_lamp"
    "{LSPLS:9}Spot_lamp{LETS:1}2{LCLSi:1}0{LWLSi:1}0{LTLSi:1}0{LSLSi:1}0{LSPLSi:1}0";

// Numbers follow 10 * i - 3, giving -3, 7, 17, 27 and 37 for lamp types 0 to 4, so none equals a
// default of 0.
SymbolReplacements Filled() {
  SymbolReplacements r;
  r.replace = true;
  for (int i = 0; i < 5; ++i) {
    r.symbols[i].name = "Lamp " + std::to_string(i);
    r.symbols[i].number = 10 * i - 3;
  }
  for (int i = 0; i < 3; ++i) r.guids[i] = tessaron_test::GuidStartingWith(0xA0 + i);
  r.lastNumber = 5;
  return r;
}

void CheckSame(const SymbolReplacements& a, const SymbolReplacements& b) {
  BOOST_TEST(a.replace == b.replace);
  for (int i = 0; i < 5; ++i) {
    BOOST_TEST_CONTEXT("lamp type " << i + 1) {
      BOOST_TEST(a.symbols[i].name == b.symbols[i].name);
      BOOST_TEST(a.symbols[i].number == b.symbols[i].number);
    }
  }
  for (int i = 0; i < 3; ++i) BOOST_TEST((a.guids[i] == b.guids[i]));
  BOOST_TEST(a.lastNumber == b.lastNumber);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(LightingPlanStreamTest)

BOOST_AUTO_TEST_CASE(ConnectorRecord) {
  const std::unique_ptr<ConnectorElement> fresh(ConnectorElement::newInstance());
  BOOST_TEST(fresh->toStream().GetText() == "{T:1}9{TS:1}0{N:2}-1");

  ConnectorElement written;
  tessaron_test::FillLightingConnector(written);
  written.connection = 8;  // not written
  written.partner = 2;
  const std::string text = written.toStream().GetText();
  BOOST_TEST(text == "{T:1}9{I:22}" + written.guid.ToCompactString() + "{TS:7}1234567{N:1}3");

  // clone only picks the class from this text; fromStream below fills the object.
  const std::shared_ptr<ITMLElement> made = ITMLElement::clone(VELGUID(), text);
  auto* read = dynamic_cast<ConnectorElement*>(made.get());
  BOOST_REQUIRE(read != nullptr);
  BOOST_TEST(read->fromStream(Stream(text)));
  BOOST_TEST((read->guid == written.guid));
  BOOST_TEST(read->stamp.value == written.stamp.value);
  BOOST_TEST(read->number == written.number);
  // Connection and partner are not in the text, so the reader leaves them at 0 and -1.
  BOOST_TEST(read->connection == 0);
  BOOST_TEST(read->partner == -1);
  BOOST_TEST(read->toStream().GetText() == text);
}

BOOST_AUTO_TEST_CASE(ConnectorReaderResetsOnlyTheConnection) {
  ConnectorElement c;
  tessaron_test::FillLightingConnector(c);
  c.connection = 4;
  c.partner = 1;
  const VELGUID id = c.guid;
  BOOST_TEST(c.fromStream(Stream("{T:1}7{N:1}x")));
  BOOST_TEST(c.connection == 0);
  BOOST_TEST(c.partner == -1);
  BOOST_TEST((c.guid == id));
  BOOST_TEST(c.stamp.value == 1234567);
  BOOST_TEST(c.number == 0);  // not a number
  BOOST_TEST(c.fromStream(Stream("{I:3}bad")));
  BOOST_TEST(c.guid.empty());
}

BOOST_AUTO_TEST_CASE(ListKeepsOnlyItsConnectors) {
  // The text also names building-services connectors and openers, which
  // the base list reads; the connector list drops them, so its walks see
  // connectors only.
  const std::string text = tessaron_test::MixedListText();
  // The base list reads all six elements of the mixed text.
  TypesDll::TMLElementList all;
  BOOST_TEST(all.fromStream(Stream(text)));
  int held = 0;
  all.for_each([&](const std::shared_ptr<ITMLElement>&) { ++held; });
  BOOST_TEST(held == 6);

  // Only the two lighting connectors remain, in text order, with numbers 3 and 4.
  ConnectorElementList list;
  BOOST_TEST(list.fromStream(Stream(text)));
  std::vector<int> numbers;
  list.for_each([&](ConnectorElement& c) {
    numbers.push_back(c.number);
    // for_each hands out the held objects, so for_each_const below sees connection 5.
    c.connection = 5;
  });
  BOOST_TEST(numbers == (std::vector<int>{3, 4}), boost::test_tools::per_element());
  std::vector<VELGUID> ids;
  list.for_each_const([&](const ConnectorElement& c) {
    BOOST_TEST(c.connection == 5);
    ids.push_back(c.guid);
  });
  BOOST_TEST_REQUIRE(ids.size() == 2u);
  BOOST_TEST((ids[0] == tessaron_test::GuidStartingWith(0x90)));
  BOOST_TEST((ids[1] == tessaron_test::GuidStartingWith(0x91)));
  // findConnectorBy looks a connector up by its number.
  BOOST_TEST(list.findConnectorBy(4) != nullptr);
}

BOOST_AUTO_TEST_CASE(SymbolReplacementsRecord) {
  // The defaults in kDefaults are exactly what a fresh object writes.
  BOOST_TEST(SymbolReplacements().toStream().GetText() == kDefaults);

  const SymbolReplacements written = Filled();
  const std::string text = written.toStream().GetText();
  SymbolReplacements read;
  BOOST_TEST(read.fromStream(Stream(text)));
  CheckSame(written, read);
  BOOST_TEST(read.toStream().GetText() == text);
}

BOOST_AUTO_TEST_CASE(SymbolReplacementsReaderResetsNothing) {
  SymbolReplacements cleared;
  // The reader resets nothing: only lastNumber changes, to 3.
  BOOST_TEST(cleared.fromStream(Stream("{LETS:1}3")));
  SymbolReplacements expected;
  expected.lastNumber = 3;
  CheckSame(cleared, expected);

  SymbolReplacements used = Filled();
  BOOST_TEST(used.fromStream(Stream("{LETS:1}3")));
  expected = Filled();
  expected.lastNumber = 3;
  CheckSame(used, expected);

  // An empty name is not written, so the reader keeps the name it has.
  SymbolReplacements written;
  // The second lamp name is cleared, so its LWLS record is left out of the text.
  written.symbols[1].name.clear();
  const std::string text = written.toStream().GetText();
  BOOST_TEST(text.find("{LWLS:") == std::string::npos);
  used = Filled();
  BOOST_TEST(used.fromStream(Stream(text)));
  // The first name is in the text, so the reader overwrites "Lamp 0" with the default.
  BOOST_TEST(used.symbols[1].name == "Lamp 1");
  BOOST_TEST(used.symbols[0].name == "Ceiling_lamp");
}

BOOST_AUTO_TEST_SUITE_END()
