/*
 * Tests the text records of parameter entities, macro parameters and alias parameter lists.
 * toStream writes "{key:length}value" records, and fromStream reads them after resetting the
 * record. A macro embeds its entity record under "P", and an alias embeds one "P" record per
 * macro, so the readers nest. The cases pin exact bytes, left-out records, flag and number
 * parsing, and round trips for each value kind.
 */
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>

#include "Types/Elements/Parameters.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/ElementFixtures.h"

namespace {

using tessaron_test::CheckSame;
using tessaron_test::FilledEntity;
using tessaron_test::FilledMacro;
using TypesDll::Parameters::AliasParameters;
using TypesDll::Parameters::Entity;
using TypesDll::Parameters::MacroParameter;
using Wrenlib::TML::Stream;

template <class Record>
std::string Written(const Record& record) {
  return record.toStream().GetText();
}

// Reads `text` into a fresh record, which must accept it.
template <class Record>
Record ReadBack(const std::string& text) {
  Record read;
  BOOST_TEST(read.fromStream(Stream(text)));
  return read;
}

AliasParameters FilledAlias() {
  AliasParameters alias;
  alias.name = "Sizes";
  alias.description = "Door sizes";
  alias.aliasType = 2;
  alias.valueText = "w;h";
  // Three macros with the middle one renamed, so the order and identity of parameters are checked
  // by a round trip.
  alias.parameters = {FilledMacro(0), FilledMacro(1), FilledMacro(2)};
  alias.parameters[1].macroName = "second";
  return alias;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ParameterStreamTest)

BOOST_AUTO_TEST_CASE(EntityRecordInOrder) {
  Entity e;
  e.name = "P";
  e.valueType = Entity::eInteger;
  e.intValue = 7;
  // A fresh entity writes its group as the single byte "\xFF". An integer entity writes XC_IV, and
  // U and AV are written even at their defaults.
  BOOST_TEST(Written(e) == "{n:1}P{XC_G:1}\xFF{XC_ST:1}0{XC_IV:1}7{XC_RO:1}0{XC_U:1}1{XC_AV:1}0");

  Entity full = FilledEntity(Entity::eString);
  // The string kind writes XC_SV, whose length counts bytes: "2", the two-byte sequence and "3"
  // make 4.
  BOOST_TEST(Written(full) ==
             "{n:5}Power{d:16}Rated {power}: W{XC_G:10}Electrical{XC_ST:1}2{XC_PT:1}W"
             "{XC_SV:4}2\xC3\xB7"
             "3{XC_RO:1}1{XC_U:1}0{XC_AV:1}1");
}

BOOST_AUTO_TEST_CASE(EntityRoundTripEveryKind) {
  for (int32_t kind : {0, 1, 2}) {
    BOOST_TEST_CONTEXT("kind " << kind) {
      const Entity written = FilledEntity(kind);
      const std::string text = Written(written);
      const Entity read = ReadBack<Entity>(text);
      CheckSame(written, read);
      BOOST_TEST(Written(read) == text);
    }
  }
}

BOOST_AUTO_TEST_CASE(EntityRecordsLeftOut) {
  const struct {
    const char* name;
    int32_t kind;
    const char* group;
    const char* stringValue;
    const char* expected;
  } rows[] = {
      {"no group: reads back as 0xFF", 0, "", "",
       "{XC_ST:1}0{XC_IV:1}0{XC_RO:1}0{XC_U:1}1{XC_AV:1}0"},
      {"empty text value", 2, "g", "", "{XC_G:1}g{XC_ST:1}2{XC_RO:1}0{XC_U:1}1{XC_AV:1}0"},
      {"kind without value", 5, "g", "x", "{XC_G:1}g{XC_ST:1}5{XC_RO:1}0{XC_U:1}1{XC_AV:1}0"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Entity e;
      e.valueType = row.kind;
      e.group = row.group;
      e.stringValue = row.stringValue;
      // An empty group writes no XC_G. An empty string value writes no XC_SV, and kind 5 writes no
      // value record even with a string set.
      BOOST_TEST(Written(e) == row.expected);
      const Entity read = ReadBack<Entity>(row.expected);
      // An absent group reads back as "\xFF", the same byte a fresh entity writes.
      BOOST_TEST(read.group == (*row.group ? row.group : "\xFF"));
      BOOST_TEST(read.valueType == row.kind);
      BOOST_TEST(read.stringValue.empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(EntityReading) {
  // Every value record is taken whatever the kind; flags are "1" or "true";
  // a number that does not parse reads 0; unknown keys are skipped; a
  // reused entity starts from its reset values.
  Entity e = FilledEntity(2);
  BOOST_TEST(
      e.fromStream(Stream("{XC_ST:1}0{XC_IV:2}42{XC_DV:19}4607182418800017408{zz:2}ab"
                          "{XC_SV:2}hi{XC_RO:4}true{XC_U:3}yes{XC_AV:4}TRUE")));
  BOOST_TEST(e.valueType == 0);
  BOOST_TEST(e.intValue == 42);
  BOOST_TEST(e.doubleValue == 1.0);
  BOOST_TEST(e.stringValue == "hi");
  BOOST_TEST(e.readOnly == 1);
  BOOST_TEST(e.visible == 0);
  BOOST_TEST(e.flagAV == 0);
  // Name and group were set by FilledEntity but are absent from the text, so these show reset
  // values.
  BOOST_TEST(e.name.empty());
  BOOST_TEST(e.group == "\xFF");

  BOOST_TEST(e.fromStream(Stream("{XC_ST:1}x{XC_IV:3}abc")));
  // Unparsable kind and integer read 0, and visible is back at its reset value 1.
  BOOST_TEST(e.valueType == 0);
  BOOST_TEST(e.intValue == 0);
  BOOST_TEST(e.visible == 1);
}

BOOST_AUTO_TEST_CASE(MacroRecordAndRoundTrip) {
  MacroParameter m;
  m.valueType = 5;
  m.visible = 0;
  m.macroType = 1;
  m.macroFlags = 4294967295u;
  // The P record nests the entity record, and 48 is its length. XC_G with its one byte takes 9,
  // XC_ST, XC_RO and XC_AV take 10 each, and XC_U takes 9. Kind 5 adds no value record.
  BOOST_TEST(Written(m) ==
             "{P:48}{XC_G:1}\xFF{XC_ST:1}5{XC_RO:1}0{XC_U:1}0{XC_AV:1}0"
             "{T:1}1{F:10}4294967295{XC_MI:1}0{XC_MA:1}0");
  // The largest unsigned 32-bit flag value must come back unchanged.
  BOOST_TEST(ReadBack<MacroParameter>(Written(m)).macroFlags == 4294967295u);

  for (int32_t kind : {0, 1, 2}) {
    BOOST_TEST_CONTEXT("kind " << kind) {
      MacroParameter written = FilledMacro(kind);
      written.macroFlags = 0x89ABCDEFu;
      const std::string text = Written(written);
      const MacroParameter read = ReadBack<MacroParameter>(text);
      CheckSame(written, read);
      BOOST_TEST(Written(read) == text);
    }
  }
}

// Texts from -2147483648 to 4294967295 are taken modulo 2^32, so -1 gives 4294967295. Anything
// outside that range, or with no digits, reads 0. A leading space and sign are accepted and
// trailing text is ignored, as " +17x" shows.
BOOST_AUTO_TEST_CASE(MacroFlagsReadAsUnsigned32Bits) {
  const struct {
    const char* text;
    uint32_t expected;
  } rows[] = {
      {"4294967295", 4294967295u},
      {"-1", 4294967295u},
      {"2147483648", 2147483648u},
      {"-2147483648", 2147483648u},
      {"0", 0},
      {"17", 17},
      {" +17x", 17},
      {"4294967296", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"x", 0},
      {"", 0},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.text << "\"") {
      const std::string value = row.text;
      MacroParameter m;
      m.macroFlags = 5;
      // The F length is the value's character count, e.g. "{F:2}-1"; an empty value gives "{F:0}".
      BOOST_TEST(m.fromStream(Stream("{F:" + std::to_string(value.size()) + "}" + value)));
      BOOST_TEST(m.macroFlags == row.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(AliasRecordAndRoundTrip) {
  AliasParameters empty;
  empty.aliasType = 3;
  // An alias holding only a type writes just T; empty fields and an empty parameter list write
  // nothing.
  BOOST_TEST(Written(empty) == "{T:1}3");
  const AliasParameters none = ReadBack<AliasParameters>("{T:1}3");
  BOOST_TEST(none.parameters.empty());
  BOOST_TEST(none.aliasType == 3);

  const AliasParameters written = FilledAlias();
  const std::string text = Written(written);
  BOOST_TEST(text.rfind("{n:5}Sizes{D:10}Door sizes{T:1}2{XC_V:3}w;h{P:", 0) == 0);
  const AliasParameters read = ReadBack<AliasParameters>(text);
  BOOST_TEST(read.name == written.name);
  BOOST_TEST(read.description == written.description);
  BOOST_TEST(read.aliasType == written.aliasType);
  BOOST_TEST(read.valueText == written.valueText);
  BOOST_TEST_REQUIRE(read.parameters.size() == 3u);
  for (std::size_t i = 0; i < 3; ++i) CheckSame(written.parameters[i], read.parameters[i]);
  BOOST_TEST(Written(read) == text);

  // Reading into a used list replaces it.
  AliasParameters reused = FilledAlias();
  // One empty P record yields one default MacroParameter, and every other field is reset.
  BOOST_TEST(reused.fromStream(Stream("{P:0}")));
  BOOST_TEST(reused.name.empty());
  BOOST_TEST_REQUIRE(reused.parameters.size() == 1u);
  CheckSame(reused.parameters[0], MacroParameter());
}

BOOST_AUTO_TEST_SUITE_END()
