/*
 * Tests Parameters::Entity: its new and cleared state, the text form of its value per kind, and
 * which fields equality reads. It also covers how values merge under a name-and-type key, the
 * exact binary layout of a record and of a counted list, and loading of short or corrupted
 * buffers. Finally it checks the tooltip text built through a replaceable text hook and what clear
 * does on MacroParameter and AliasParameters. The helpers below build entities with every slot
 * filled and raw byte strings in the stored record format.
 */
#include "Types/Elements/Parameters.h"

#include <boost/test/unit_test.hpp>
#include <cstring>
#include <limits>
#include <string>

#include "Types/Base/HostTexts.h"

namespace {

using namespace std::string_literals;
using TypesDll::MEMBuffer;
using TypesDll::Parameters::AliasParameters;
using TypesDll::Parameters::Entities;
using TypesDll::Parameters::Entity;
using TypesDll::Parameters::MacroParameter;

// Every text and all three value slots are filled, so a test can tell which slot a given kind
// reads or writes.
Entity Make(const std::string& name, const std::string& type, int32_t kind) {
  Entity entity;
  entity.name = name;
  entity.parameterType = type;
  entity.valueType = kind;
  entity.description = "about " + name;
  entity.group = "G";
  entity.intValue = 7;
  entity.doubleValue = 2.5;
  entity.stringValue = "text of " + name;
  return entity;
}

// A buffer holding `bytes` as its written contents.
MEMBuffer BufferOf(const std::string& bytes) {
  MEMBuffer buffer;
  buffer.setBuffer(bytes.data(), bytes.size());
  return buffer;
}

// A stored text is a 4-byte uint32 length in native byte order followed by the bytes with no
// terminator. For example, "N" becomes 5 bytes.
std::string TextRecord(const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  return std::string(reinterpret_cast<const char*>(&size), 4) + text;
}

// These are the raw native-order bytes of a number, as a record writes them.
template <typename T>
std::string Bytes(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ParametersTest)

BOOST_AUTO_TEST_CASE(NewAndClearedParametersAreAlike) {
  // A new entity has a group of one 0xFF byte, kind 1, visible set, and readOnly and flagAV clear.
  const Entity fresh;
  BOOST_TEST(fresh.group == std::string(1, '\xFF'));
  BOOST_TEST(fresh.valueType == 1);
  BOOST_TEST(fresh.visible == 1);
  BOOST_TEST((fresh.readOnly == 0 && fresh.flagAV == 0));

  // clear must reach that same state. The flags are checked one by one because operator== ignores
  // them, as the next case shows.
  Entity used = Make("n", "t", 2);
  used.readOnly = 1;
  used.visible = 0;
  used.flagAV = 1;
  used.clear();
  BOOST_TEST((used == fresh));
  BOOST_TEST(used.group == fresh.group);
  BOOST_TEST((used.visible == 1 && used.readOnly == 0 && used.flagAV == 0));
  BOOST_TEST((used.intValue == 0 && used.doubleValue == 0.0 && used.stringValue.empty()));
}

BOOST_AUTO_TEST_CASE(ValueText) {
  const struct {
    int32_t kind;
    int32_t i;
    double d;
    const char* s;
    const char* expected;
  } rows[] = {
      {0, -7, 0.0, "", "-7"},
      {0, 0, 0.0, "", "0"},
      {0, std::numeric_limits<int32_t>::min(), 0.0, "", "-2147483648"},
      {1, 0, 2.5, "", "2.500000"},
      {1, 0, -0.0000004, "", "-0.000000"},
      {1, 0, 1e20, "", "100000000000000000000.000000"},
      {2, 5, 5.0, "abc", "abc"},
      {3, 5, 5.0, "abc", ""},
      {-1, 5, 5.0, "abc", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("kind " << row.kind << " expected " << row.expected) {
      Entity entity;
      entity.valueType = row.kind;
      entity.intValue = row.i;
      entity.doubleValue = row.d;
      entity.stringValue = row.s;
      BOOST_TEST(entity.getValueAsString() == row.expected);
    }
  }
}

// Equality reads name, description, group, kind and parameterType, plus only the value slot of the
// kind. The base is kind 1, so changing the int or string slot makes no difference, but changing
// the double does.
BOOST_AUTO_TEST_CASE(EqualityLooksAtTextsKindAndTheValueOfThatKindOnly) {
  const Entity base = Make("a", "t", 1);
  Entity other = base;
  other.readOnly = 1;
  other.visible = 0;
  other.flagAV = 1;
  other.intValue = 99;
  other.stringValue = "different";
  BOOST_TEST((other == base));

  other = base;
  other.doubleValue = 2.6;
  BOOST_TEST((other != base));

  Entity zero = base;
  zero.doubleValue = 0.0;
  Entity negative_zero = base;
  negative_zero.doubleValue = -0.0;
  // Doubles are compared with ==, so 0.0 equals -0.0 and NaN is unequal even to itself.
  BOOST_TEST((zero == negative_zero));

  Entity nan = base;
  nan.doubleValue = std::numeric_limits<double>::quiet_NaN();
  BOOST_TEST(!(nan == nan));

  // No value is compared for a kind without one.
  Entity a = Make("a", "t", 3);
  Entity b = a;
  b.intValue = 1;
  b.doubleValue = 1;
  b.stringValue = "x";
  BOOST_TEST((a == b));

  // Each change alone breaks equality. Setting kind 0 counts even though both int slots hold 7.
  for (auto change : {+[](Entity& e) { e.name += "x"; }, +[](Entity& e) { e.description += "x"; },
                      +[](Entity& e) { e.group += "x"; }, +[](Entity& e) { e.valueType = 0; },
                      +[](Entity& e) { e.parameterType += "x"; }}) {
    Entity changed = base;
    change(changed);
    BOOST_TEST((changed != base));
  }
}

// merge copies all three value slots from source into target whatever either kind is. Target's
// name, kind and flags stay as they were.
BOOST_AUTO_TEST_CASE(MergeCopiesTheThreeSlotsByKey) {
  Entity source = Make("a", "t", 0);
  Entity target = Make("other", "u", 2);
  target.intValue = 1;
  target.doubleValue = 1.0;
  target.stringValue = "old";
  target.readOnly = 1;
  source.merge(target);
  BOOST_TEST(target.name == "other");
  BOOST_TEST(target.valueType == 2);
  BOOST_TEST(target.readOnly == 1);
  BOOST_TEST((target.intValue == 7 && target.doubleValue == 2.5));
  BOOST_TEST(target.stringValue == "text of a");
  // Merging into itself leaves the value as it was.
  source.merge(source);
  BOOST_TEST(source.stringValue == "text of a");

  Entities from;
  from.push_back(Make("a", "t", 0));
  from.push_back(Make("b", "t", 0));
  from.push_back(Make("missing", "t", 0));
  from[0].intValue = 1;
  from[1].intValue = 2;
  Entities into;
  into.push_back(Make("b", "t", 0));
  into.push_back(Make("a", "t", 0));
  into.push_back(Make("a", "other type", 0));
  // Each source entry is matched by name and parameterType. "missing" has no partner and is not
  // appended, so the size stays 3. The entry with "other type" keeps its 7 because the type is
  // part of the key.
  from.merge(into);
  BOOST_TEST(into.size() == 3u);
  BOOST_TEST(into[0].intValue == 2);
  BOOST_TEST(into[1].intValue == 1);
  BOOST_TEST(into[2].intValue == 7);
  BOOST_TEST(into.find("a", "t") == &into[1]);
  // find(Entity) uses only the probe's name and type. Here the probe's kind 1 differs from the
  // stored kind 0 and the match still holds.
  BOOST_TEST(into.find(Make("a", "other type", 1)) == &into[2]);
  // An empty type does not act as a wildcard.
  BOOST_TEST(into.find("a", "") == nullptr);
}

// List equality compares entries position by position.
BOOST_AUTO_TEST_CASE(ListOrderMatters) {
  Entities one;
  one.push_back(Make("a", "t", 0));
  one.push_back(Make("b", "t", 0));
  Entities two;
  two.push_back(one[1]);
  two.push_back(one[0]);
  BOOST_TEST(!(one == two));
  std::swap(two[0], two[1]);
  BOOST_TEST((one == two));
}

// A record is laid out as name, description and group as text records, then the int32 kind, then
// parameterType as a text, then readOnly, visible and flagAV as one byte each, then the value.
// Kind 0 stores an int32. This record comes to 5+4+5+4+6+3+4 = 31 bytes.
BOOST_AUTO_TEST_CASE(RecordLayoutByteForByte) {
  Entity entity;
  entity.name = "N";
  entity.description = "";
  entity.group = "g";
  entity.valueType = 0;
  entity.parameterType = "PT";
  entity.readOnly = 1;
  entity.visible = 0;
  entity.flagAV = 1;
  entity.intValue = -2;
  MEMBuffer buffer;
  BOOST_TEST(entity.save(buffer));
  const std::string expected = TextRecord("N") + TextRecord("") + TextRecord("g") +
                               Bytes<int32_t>(0) + TextRecord("PT") + "\x01\x00\x01"s +
                               Bytes<int32_t>(-2);
  std::string written(expected.size(), '\0');
  // The whole buffer, read back as one blob would need a count; read the
  // bytes one by one instead.
  for (char& c : written) BOOST_REQUIRE(buffer.get(c));
  BOOST_TEST(written == expected);
  // The failing extra read shows nothing follows the record.
  char more = 0;
  BOOST_TEST(!buffer.get(more));

  Entities list;
  list.push_back(entity);
  entity.valueType = 2;
  entity.stringValue = "sv";
  list.push_back(entity);
  entity.valueType = 9;
  list.push_back(entity);
  MEMBuffer whole;
  BOOST_TEST(list.save(whole));
  const std::string head = TextRecord("N") + TextRecord("") + TextRecord("g");
  // A list is a uint64 count followed by its records. Kind 2 stores its string as a text record,
  // and kind 9 stores no value at all.
  const std::string list_expected = Bytes<uint64_t>(3) + expected + head + Bytes<int32_t>(2) +
                                    TextRecord("PT") + "\x01\x00\x01"s + TextRecord("sv") + head +
                                    Bytes<int32_t>(9) + TextRecord("PT") + "\x01\x00\x01"s;
  std::string list_written(list_expected.size(), '\0');
  for (char& c : list_written) BOOST_REQUIRE(whole.get(c));
  BOOST_TEST(list_written == list_expected);
  BOOST_TEST(!whole.get(more));
}

BOOST_AUTO_TEST_CASE(ListRoundTripKeepsFlagsAndReplacesOldContents) {
  Entities list;
  for (int32_t kind : {0, 1, 2, 3}) {
    Entity entity = Make("p" + std::to_string(kind), "t", kind);
    entity.readOnly = 1;
    entity.visible = 0;
    entity.flagAV = 1;
    list.push_back(entity);
  }
  MEMBuffer buffer;
  buffer.add(std::string("earlier data"));
  BOOST_TEST(list.save(buffer));

  Entities back;
  back.push_back(Make("stale", "t", 0));
  // load replaces the stale entry rather than appending to it.
  BOOST_TEST(back.load(buffer));
  BOOST_TEST((back == list));
  // The flags survive the round trip. They are checked separately because == ignores them.
  for (std::size_t i = 0; i < list.size(); ++i) {
    BOOST_TEST_CONTEXT("entry " << i) {
      BOOST_TEST((back[i].readOnly == 1 && back[i].visible == 0 && back[i].flagAV == 1));
    }
  }
  // Kind 3 carries no value: the slots of the read entry stay new.
  BOOST_TEST(back[3].stringValue.empty());
  BOOST_TEST(back[3].getValueAsString().empty());
}

BOOST_AUTO_TEST_CASE(LoadRefusesShortAndOversizedInput) {
  Entities list;
  list.push_back(Make("stale", "t", 0));

  // With no room for the 8-byte count, as with 0 or 7 bytes, load fails. The list is still emptied
  // even on that failure.
  MEMBuffer empty;
  BOOST_TEST(!list.load(empty));
  BOOST_TEST(list.empty());

  MEMBuffer seven = BufferOf(std::string(7, '\0'));
  BOOST_TEST(!list.load(seven));
  BOOST_TEST(list.empty());

  // A count of zero is valid and yields an empty list.
  MEMBuffer zero = BufferOf(Bytes<uint64_t>(0));
  list.push_back(Make("stale", "t", 0));
  BOOST_TEST(list.load(zero));
  BOOST_TEST(list.empty());

  // A count no remaining bytes could hold is refused before anything is
  // made for it.
  for (uint64_t count : {uint64_t{2}, uint64_t{1} << 40, ~uint64_t{0}}) {
    BOOST_TEST_CONTEXT("count " << count) {
      // The smallest record has four empty texts (16 bytes), a kind (4) and three flag bytes, with
      // no value: 23 bytes. So 23 bytes can hold one record but never two.
      MEMBuffer huge = BufferOf(Bytes<uint64_t>(count) + std::string(23, '\0'));
      BOOST_TEST(!list.load(huge));
      BOOST_TEST(list.empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(TruncatedRecordsFailWhereTheyEnd) {
  Entities list;
  list.push_back(Make("a", "t", 2));
  list.push_back(Make("b", "t", 2));
  list.push_back(Make("c", "t", 2));
  MEMBuffer buffer;
  BOOST_REQUIRE(list.save(buffer));
  std::string bytes;
  // Every written byte is read out, so single bytes can be overwritten below.
  for (char c = 0; buffer.get(c);) bytes += c;

  // The second entry's text value announces more bytes than remain.
  const std::string first = TextRecord("a") + TextRecord("about a") + TextRecord("G") +
                            Bytes<int32_t>(2) + TextRecord("t") + "\x00\x01\x00"s +
                            TextRecord("text of a");
  // Records "a" and "b" have equal size, 46 bytes. The second value's length prefix therefore sits
  // at 8 + 46 + 46 - 13 = 87.
  const std::size_t second_value = 8 + 2 * first.size() - TextRecord("text of a").size();
  std::string broken = bytes;
  const uint32_t too_long = 1000;
  // 1000 is far more than the 59 bytes left after that prefix.
  std::memcpy(&broken[second_value], &too_long, 4);
  Entities back;
  MEMBuffer corrupt = BufferOf(broken);
  BOOST_TEST(!back.load(corrupt));
  // The list already has three entries once the count is read, and entries after the failure stay
  // new.
  BOOST_TEST(back.size() == 3u);
  BOOST_TEST((back[0] == list[0]));
  // The failing entry keeps what it read before the value; the value slot
  // and the entry after it stay new.
  BOOST_TEST(back[1].name == "b");
  BOOST_TEST(back[1].stringValue.empty());
  BOOST_TEST((back[2] == Entity()));

  // The first entry's name announces more bytes than remain.
  std::string bad_name = bytes;
  // Offset 8 is the length prefix of the first entry's name, right after the count.
  std::memcpy(&bad_name[8], &too_long, 4);
  MEMBuffer corrupt_name = BufferOf(bad_name);
  BOOST_TEST(!back.load(corrupt_name));
  BOOST_TEST(back.size() == 3u);
  BOOST_TEST((back[0] == Entity()));

  // A single entry cut after its flags: the items read so far are set, the
  // value keeps its old content.
  Entity single = Make("old", "old", 0);
  // Dropping the last 3 bytes leaves the value's length prefix and 6 of its 9 bytes.
  MEMBuffer head = BufferOf(first.substr(0, first.size() - 3));
  BOOST_TEST(!single.load(head));
  BOOST_TEST(single.name == "a");
  BOOST_TEST(single.valueType == 2);
  // A single Entity is not reset before loading, so the value slot keeps what Make put there.
  BOOST_TEST(single.stringValue == "text of old");
}

// Without a hook the labels are empty, giving ": Width : 2.500000 (Length, visible)". With the
// hook, ids 81 and 141 supply the labels as wide text, which come out in UTF-8, so ä becomes C3
// A4.
BOOST_AUTO_TEST_CASE(ToolTip) {
  namespace Hooks = TypesDll::String::StaticFunctions;
  Entity entity = Make("Width", "Length", 1);
  BOOST_TEST(entity.getToolTipText() == ": Width : 2.500000 (Length, visible)");
  Hooks::_fnfromDlgW = [](int id, uint64_t) -> std::wstring {
    return id == 81 ? L"Name" : id == 141 ? L"Wert\u00e4" : L"?";
  };
  entity.visible = 0;
  BOOST_TEST(entity.getToolTipText() == "Name: Width Wert\xC3\xA4: 2.500000 (Length, not visible)");
  // The hook is a shared static, so it is reset for later tests.
  Hooks::_fnfromDlgW = nullptr;
}

BOOST_AUTO_TEST_CASE(MacroAndAliasClear) {
  MacroParameter macro;
  // Only the Entity part is assigned here; the macro fields are set below.
  static_cast<Entity&>(macro) = Make("m", "t", 0);
  macro.macroType = 3;
  macro.macroFlags = 0xFFFFFFFFu;
  macro.minimum = -1.0;
  macro.maximum = 1.0;
  macro.macroName = "name";
  macro.clear();
  // clear resets the inherited Entity part to a new Entity as well as the macro's own fields.
  BOOST_TEST((static_cast<const Entity&>(macro) == Entity()));
  BOOST_TEST((macro.macroType == 0 && macro.macroFlags == 0u));
  BOOST_TEST((macro.minimum == 0.0 && macro.maximum == 0.0 && macro.macroName.empty()));

  AliasParameters alias;
  alias.description = "D";
  alias.name = "n";
  alias.aliasType = 4;
  alias.valueText = "v";
  alias.parameters.resize(2);
  // clear empties the texts and the parameter list and sets the type to 0.
  alias.clear();
  BOOST_TEST(alias.description.empty());
  BOOST_TEST((alias.name.empty() && alias.valueText.empty()));
  BOOST_TEST(alias.aliasType == 0);
  BOOST_TEST(alias.parameters.empty());
}

BOOST_AUTO_TEST_SUITE_END()
