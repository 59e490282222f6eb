/*
 * Checks the text form of connector identifiers, system sections, systems and the system manager.
 * It covers what toStream writes, what fromStream keeps, resets or drops, and that writing what
 * was read gives back the same text. The helpers build records with Record and read into objects
 * already filled with other values, so a test can tell a reset field from a kept one. The manager
 * tests read into a manager that already holds a system and a cached list, to show that reading
 * empties both while the manager's own model stays. The last tests fail each allocation in turn
 * and cut a valid text at every length.
 */
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemManager.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/ConnectorFixtures.h"
#include "support/DoubleBits.h"
#include "support/ElementFixtures.h"
#include "support/FailingAllocations.h"
#include "support/FakeHost.h"
#include "support/PropertyFixtures.h"
#include "support/SystemFixtures.h"

namespace {

using tessaron_test::Bits;
using tessaron_test::FakeHost;
using tessaron_test::GuidStartingWith;
using tessaron_test::MakeList;
using tessaron_test::MEPHooks;
using tessaron_test::Record;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::Domain;
using TypesDll::MEP::ProfileType;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemManager;
using Wrenlib::TML::Stream;
using Ids = std::vector<ConnectorID>;

// The record of one connector identifier.
std::string IdRecord(int model, int item, int port) {
  // The fields go in the order m, i, p, the same order in which ConnectorID::toStream writes them,
  // as the first ConnectorIdRecords check shows.
  return Record("m", std::to_string(model)) + Record("i", std::to_string(item)) +
         Record("p", std::to_string(port));
}

// A list record of "Li" entries, one per identifier (model 0).
std::string IdList(const std::string& name, const std::vector<std::pair<int, int>>& ids,
                   const std::string& entry = "Li") {
  std::string list;
  // Each identifier gets its own entry record inside the one list record. The model is always 0
  // here, so a test that needs another model builds its entry with IdRecord by hand.
  for (const auto& id : ids) list += Record(entry, IdRecord(0, id.first, id.second));
  return Record(name, list);
}

ConnectorID ReadId(const std::string& text) {
  // The identifier starts at (3, 4, 5) rather than the default, so the empty-text row shows that
  // reading resets it to (0, 0, -1) instead of keeping what was there.
  ConnectorID id(3, 4, 5);
  // Every row must read successfully, including those with junk values or unknown keys.
  BOOST_TEST(id.fromStream(Stream(text)));
  return id;
}

System::Section ReadSection(const std::string& text) {
  System::Section section;
  // The non-default index, hl and connectors make a reset visible: after reading an empty text
  // they must be -1, false and empty.
  section.index = 99;
  section.hl = true;
  section.connectors = {ConnectorID(0, 9, 9)};
  BOOST_TEST(section.fromStream(Stream(text)));
  return section;
}

// One manager entry: "I" (left out for an empty text) and "S".
std::string Entry(const std::string& id, const System& system) {
  return Record("Li", (id.empty() ? std::string() : Record("I", id)) +
                          Record("S", system.toStream().GetText()));
}

// A system of model 0 named `name`, with its own identifier `id`.
System Named(const std::wstring& name, const VELGUID& id) {
  // Only name and guid are set; everything else keeps System's defaults for model 0.
  System system(0);
  system.name = name;
  system.guid = id;
  return system;
}

// A manager of model 2 holding one system and a cached list, to see reading
// empty both.
SystemManager Busy() {
  // Model 2 differs from the model later passed to fromStream, which shows that the manager keeps
  // its own model.
  SystemManager manager(2);
  // This system and the connector list for item 4 exist only so the manager tests can see that
  // fromStream clears both.
  manager.systems[GuidStartingWith(9)] = std::make_shared<System>(2);
  manager.setConnectorList(4, MakeList({{0, 1, 1, 1}}));
  return manager;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(SystemStreamTest)

BOOST_AUTO_TEST_CASE(ConnectorIdRecords) {
  // Each value's record length is its character count, so -1 gets length 2. A default identifier
  // writes as (0, 0, -1).
  BOOST_TEST(ConnectorID(2, 15, 3).toStream().GetText() == "{m:1}2{i:2}15{p:1}3");
  BOOST_TEST(ConnectorID().toStream().GetText() == "{m:1}0{i:1}0{p:2}-1");

  // Each row pairs a text with the numbers it must read as. The last row checks the 32-bit
  // extremes and a port beyond 16 bits.
  const struct {
    const char* text;
    int model, item, port;
  } rows[] = {
      {"", 0, 0, -1},                            // the default, not what was there
      {"{m:1}2{i:2}15{p:1}3", 2, 15, 3},         // all three
      {"{i:1}7", 0, 7, -1},                      // a missing record keeps its default
      {"{i:1}7{i:1}8", 0, 8, -1},                // a later record wins
      {"{i:2}x1{p:3}abc", 0, 0, 0},              // no number reads 0
      {"{Q:3}abc{p:1}1{n:2}zz{i:1}4", 0, 4, 1},  // other keys are skipped
      {"{m:5}-1234{i:11}-2147483648{p:5}65537", -1234, INT32_MIN, 65537},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text " << row.text) {
      const ConnectorID id = ReadId(row.text);
      BOOST_TEST(id.model == row.model);
      BOOST_TEST(id.item == row.item);
      BOOST_TEST(id.port == row.port);
      // The key belongs to the numbers read.
      BOOST_TEST(id.key == ConnectorID::makeKey(row.model, row.item, row.port));
    }
  }
}

BOOST_AUTO_TEST_CASE(SectionRecordsWriteOnlyWhatIsSet) {
  // A new section writes nothing at all.
  BOOST_TEST(System::Section().toStream().GetText().empty());

  System::Section section;
  section.connectors = {ConnectorID(0, 1, 0), ConnectorID(0, 2, 1)};
  section.secondList = {ConnectorID(0, 3, 0)};
  section.fe = 0.0;
  section.fu = 2.5;
  section.width = 5e-6;    // within the tolerance: left out
  section.height = -1e-5;  // beyond it
  section.index = 0;
  section.profile = ProfileType(2);
  section.wl = true;
  section.startsAtBase = true;
  // Of the four numbers, only fu and height are written: fe is 0, and width 5e-6 lies within the
  // tolerance while -1e-5 lies beyond it. Doubles are written as the decimal of their bits.
  // connectors goes under SR and secondList under CE. Index 0 is still written, because only -1
  // counts as unset. startsAtBase is written as cq.
  BOOST_TEST(section.toStream().GetText() ==
             IdList("SR", {{1, 0}, {2, 1}}) + IdList("CE", {{3, 0}}) +
                 Record("fu", std::to_string(Bits(2.5))) +
                 Record("ed", std::to_string(Bits(-1e-5))) + "{si:1}0{PT:1}2{wl:1}1{cq:1}1");

  // An index and profile of -1 are the unset values, so their si and PT records disappear, while
  // the newly set hl appears.
  section.index = -1;
  section.profile = ProfileType(-1);
  section.hl = true;
  const std::string text = section.toStream().GetText();
  BOOST_TEST(text.find("{si:") == std::string::npos);
  BOOST_TEST(text.find("{PT:") == std::string::npos);
  BOOST_TEST(text.find("{hl:1}1") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(SectionReadingResetsAndDropsInvalidIdentifiers) {
  // Everything is reset first.
  const System::Section empty = ReadSection("");
  BOOST_TEST(empty.connectors.empty());
  BOOST_TEST(empty.index == -1);
  BOOST_TEST(!empty.hl);

  // Item 0 and port -1 are dropped; a second "SR" appends; "Li" of another
  // list key and non-entry records inside are skipped.
  const System::Section read =
      ReadSection(IdList("SR", {{1, 0}, {0, 3}, {2, -1}}) + IdList("CE", {{4, 2}}) +
                  Record("SR", Record("Li", IdRecord(1, 5, 1)) + Record("rgs", IdRecord(0, 6, 0)) +
                                   Record("n", "x")) +
                  "{si:1}7");
  // From the first SR list, (0,3) has item 0 and (2,-1) has port -1, so only (0,1,0) stays. The
  // second SR appends (1,5,1) and skips its rgs and n records.
  BOOST_TEST(read.connectors == (Ids{ConnectorID(0, 1, 0), ConnectorID(1, 5, 1)}));
  BOOST_TEST(read.secondList == (Ids{ConnectorID(0, 4, 2)}));
  BOOST_TEST(read.index == 7);

  // Flags are numbers: anything but 0 sets them, "true" does not.
  const struct {
    const char* value;
    bool set;
  } flags[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"true", false}, {"", false}};
  for (const auto& row : flags) {
    BOOST_TEST_CONTEXT("flag " << row.value) {
      const System::Section flagged =
          ReadSection(Record("hl", row.value) + Record("wl", row.value) + Record("cq", row.value));
      BOOST_TEST(flagged.hl == row.set);
      BOOST_TEST(flagged.wl == row.set);
      // cq is the record of startsAtBase.
      BOOST_TEST(flagged.startsAtBase == row.set);
    }
  }
}

BOOST_AUTO_TEST_CASE(EmptySystemRecord) {
  System system(4);
  // A new system of model 4 writes o as -1, nfs as 1 and both temperatures as 25.0. Unlike a
  // section's lists, the rgss and bcIDs list records are written even when they are empty.
  BOOST_TEST(system.toStream().GetText() == "{TS:1}0{o:2}-1{SC:1}0{ne:1}0{nen:1}0{ss:1}0{nfs:1}1" +
                                                Record("inT", std::to_string(Bits(25.0))) +
                                                Record("outT", std::to_string(Bits(25.0))) +
                                                "{rgss:0}{bcIDs:0}");
}

BOOST_AUTO_TEST_CASE(SystemRoundTripIsEqual) {
  const System written = tessaron_test::FilledSystem(6);
  const std::string text = written.toStream().GetText();
  System read(6);
  // read starts with a name and a section, so the comparison shows that fromStream replaces them
  // rather than merging.
  read.name = L"old";
  read.sections = {System::Section()};
  BOOST_TEST(read.fromStream(Stream(text)));
  tessaron_test::CheckSameSystem(read, written);
  // Written again, the text is the same.
  BOOST_TEST(read.toStream().GetText() == text);
}

// A system written or read where memory runs out lets it out: a text of
// the record or of the system is never left empty in its place.
BOOST_AUTO_TEST_CASE(RunningOutOfMemoryLeavesNoTextEmpty) {
  const System written = tessaron_test::FilledSystem(6);
  const std::string text = written.toStream().GetText();
  std::string got;
  // The first lambda prepares each run, the second runs while one allocation fails, and the third
  // receives whether the run threw. Any run that did not throw must give the whole text.
  tessaron_test::FailEachAllocationLettingOut([] {}, [&] { got = written.toStream().GetText(); },
                                              [&](bool threw) {
                                                if (!threw) BOOST_TEST(got == text);
                                              });
  System read(6);
  // read is rebuilt before each run so that what a failed earlier read left behind does not carry
  // over.
  tessaron_test::FailEachAllocationLettingOut([&] { read = System(6); },
                                              [&] { read.fromStream(Stream(text)); },
                                              [&](bool threw) {
                                                if (!threw)
                                                  BOOST_TEST(read.toStream().GetText() == text);
                                              });
}

BOOST_AUTO_TEST_CASE(SystemReadingKeepsWhatTheRecordHasNot) {
  System read(9);
  read.guid = GuidStartingWith(3);
  read.stamp.value = 77;
  read.inT = 1.5;
  read.outT = 2.5;
  read.nen = 4;
  read.systemTypeID = GuidStartingWith(5);
  // The text holds only a name. model, guid, stamp and both temperatures must survive it, while
  // nen and systemTypeID are reset.
  BOOST_TEST(read.fromStream(Stream("{n:3}abc")));
  BOOST_TEST(read.model == 9);
  BOOST_TEST(read.guid == GuidStartingWith(3));
  BOOST_TEST(read.stamp.value == 77);
  BOOST_TEST(Bits(read.inT) == Bits(1.5));
  BOOST_TEST(Bits(read.outT) == Bits(2.5));
  BOOST_TEST(read.nen == 0);              // reset
  BOOST_TEST(read.systemTypeID.empty());  // reset
  BOOST_TEST((read.name == L"abc"));
}

BOOST_AUTO_TEST_CASE(SystemTypeIdentifierOnlyInItsCompactForm) {
  const std::string compact = GuidStartingWith(7).ToCompactString();
  // The reader accepts only this 22-character form. One character fewer, one more, or the braced
  // form all leave systemTypeID empty.
  BOOST_TEST_REQUIRE(compact.size() == 22u);
  const struct {
    std::string text;
    bool kept;
  } rows[] = {
      {compact, true},
      {compact.substr(0, 21), false},
      {compact + "A", false},
      {TypesDll::Convert::GUID::GUIDToString(GuidStartingWith(7),
                                             TypesDll::Convert::GUID::eGuidBraced),
       false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("t " << row.text) {
      System read(0);
      BOOST_TEST(read.fromStream(Stream(Record("t", row.text))));
      BOOST_TEST(read.systemTypeID == (row.kept ? GuidStartingWith(7) : VELGUID()));
    }
  }
}

BOOST_AUTO_TEST_CASE(SystemReadingDropsSectionsWithoutIndexAndInvalidBases) {
  System::Section indexed;
  indexed.index = 2;
  indexed.connectors = {ConnectorID(0, 1, 0)};
  System::Section unindexed;
  unindexed.connectors = {ConnectorID(0, 2, 0)};
  System written(0);
  // The unindexed section comes first, so dropping it moves the indexed one to position 0.
  written.sections = {unindexed, indexed};
  // Item 0 and port -1 are invalid, so only (0,1,0) survives the reading.
  written.baseConnectors = {ConnectorID(0, 0, 0), ConnectorID(0, 1, 0), ConnectorID(0, 3, -1)};
  System read(0);
  BOOST_TEST(read.fromStream(written.toStream()));
  BOOST_TEST_REQUIRE(read.sections.size() == 1u);
  BOOST_TEST(read.sections[0].index == 2);
  BOOST_TEST(read.sections[0].connectors == indexed.connectors);
  BOOST_TEST(read.baseConnectors == (Ids{ConnectorID(0, 1, 0)}));

  // Two list records append in turn.
  System twice(0);
  // bcID is the entry key inside bcIDs. The second list's (0,0) has item 0 and is dropped.
  BOOST_TEST(twice.fromStream(
      Stream(IdList("bcIDs", {{1, 0}}, "bcID") + IdList("bcIDs", {{2, 0}, {0, 0}}, "bcID"))));
  BOOST_TEST(twice.baseConnectors == (Ids{ConnectorID(0, 1, 0), ConnectorID(0, 2, 0)}));
}

// Reading is a change: the leaf sets computed before it are not reused.
BOOST_AUTO_TEST_CASE(ReadingMakesTheCachedLeavesStale) {
  MEPHooks hooks;
  FakeHost::Get().SetAnswer("IsEquipment", false);
  FakeHost::Get().SetAnswer("IsEquipment 1", true);
  FakeHost::Get().SetAnswer("IsMEPLink", false);
  FakeHost::Get().SetAnswer("IsFitting", false);
  for (int item = 1; item <= 3; ++item) hooks.SetList(item, MakeList({{0, 1, 1, 1}}));

  System system(0);
  system.domain = Domain(1);
  system.baseConnectors = {ConnectorID(0, 1, 0)};
  System::Section section;
  section.index = 1;
  section.connectors = {ConnectorID(0, 1, 0), ConnectorID(0, 2, 0)};
  system.sections = {section};
  // With (0,1,0) as the base, the section's other connector (0,2,0) is the one left open. This
  // first call also fills the cached leaf set.
  BOOST_TEST(system.getOpenedConnectors() == (std::set<ConnectorID>{ConnectorID(0, 2, 0)}));

  System other = system;
  other.sections[0].connectors = {ConnectorID(0, 1, 0), ConnectorID(0, 3, 0)};
  // other's text has (0,3,0) as the second connector. If reading kept the cached set, the next
  // call would still give (0,2,0).
  BOOST_TEST(system.fromStream(other.toStream()));
  BOOST_TEST(system.getOpenedConnectors() == (std::set<ConnectorID>{ConnectorID(0, 3, 0)}));
}

BOOST_AUTO_TEST_CASE(ManagerWithoutSystems) {
  BOOST_TEST(SystemManager(3).toStream().GetText() == "{SS:0}");
  // The four texts are an empty SS list, an empty text, an SS holding a non-entry record, and an
  // entry outside any SS. None of them yields a system.
  for (const char* text : {"{SS:0}", "", "{SS:4}{x:0}", "{Li:3}abc"}) {
    BOOST_TEST_CONTEXT("text " << text) {
      SystemManager manager = Busy();
      BOOST_TEST(manager.fromStream(Stream(text), 5));
      BOOST_TEST(manager.systems.empty());
      BOOST_TEST(manager.connectorLists.empty());
      BOOST_TEST(manager.model == 2);  // the manager's own model stays
    }
  }
}

BOOST_AUTO_TEST_CASE(ManagerRoundTripIsEqual) {
  SystemManager written(6);
  System first = tessaron_test::FilledSystem(6);
  System second = tessaron_test::FilledSystem(6);
  second.guid = GuidStartingWith(0x05);
  second.name = L"second";
  second.sections.clear();
  written.systems[first.guid] = std::make_shared<System>(first);
  written.systems[second.guid] = std::make_shared<System>(second);
  // One as the manager makes it, with its internal property set.
  std::shared_ptr<System> created;
  // createSystem adds a third system that has a property set, so property sets take part in the
  // round trip too.
  BOOST_TEST_REQUIRE(written.createSystem(6, Domain(2), TypesDll::MEP::SystemTypes::Type(16),
                                          VELGUID(), L"", created));
  BOOST_TEST_REQUIRE(!created->propertySets.Empty());
  const std::string text = written.toStream().GetText();
  // Entries in identifier order, each "I" then "S".
  BOOST_TEST(text.rfind("{SS:", 0) == 0u);
  BOOST_TEST(text.find(Record("I", second.guid.ToCompactString())) <
             text.find(Record("I", first.guid.ToCompactString())));

  SystemManager read = Busy();
  // The model argument matches the written systems' model, so they compare equal, while the
  // manager itself keeps 2.
  BOOST_TEST(read.fromStream(Stream(text), 6));
  BOOST_TEST(read.model == 2);
  // Reading must drop the list cached by Busy.
  BOOST_TEST(read.connectorLists.empty());
  BOOST_TEST_REQUIRE(read.systems.size() == 3u);
  for (const auto& entry : written.systems) {
    BOOST_TEST_CONTEXT("system " << entry.first.ToCompactString()) {
      const auto found = read.systems.find(entry.first);
      BOOST_TEST_REQUIRE((found != read.systems.end() && found->second != nullptr));
      tessaron_test::CheckSameSystem(*found->second, *entry.second);
    }
  }
  BOOST_TEST(read.toStream().GetText() == text);
}

BOOST_AUTO_TEST_CASE(ManagerReadsSystemsOfTheGivenModel) {
  SystemManager written(1);
  written.systems[GuidStartingWith(1)] = std::make_shared<System>(Named(L"a", GuidStartingWith(1)));
  SystemManager read(1);
  BOOST_TEST(read.fromStream(written.toStream(), 7));
  BOOST_TEST_REQUIRE(read.systems.size() == 1u);
  // Each system read takes the model passed to fromStream, here 7 rather than the writer's 1.
  BOOST_TEST(read.systems.begin()->second->model == 7);
  BOOST_TEST(read.model == 1);
}

BOOST_AUTO_TEST_CASE(ManagerEntries) {
  const std::string key1 = GuidStartingWith(1).ToCompactString();
  const std::string key2 = GuidStartingWith(2).ToCompactString();
  const VELGUID own = GuidStartingWith(3);
  // The time is taken before reading, so the stamp given to a system without its own identifier
  // can be checked as no older.
  const std::time_t before = std::time(nullptr);

  // A system stored without its own identifier takes its key, stamped now.
  SystemManager manager;
  BOOST_TEST(manager.fromStream(Stream(Record("SS", Entry(key1, Named(L"a", VELGUID())))), 0));
  BOOST_TEST_REQUIRE(manager.systems.size() == 1u);
  const System& filled = *manager.systems.at(GuidStartingWith(1));
  BOOST_TEST(filled.guid == GuidStartingWith(1));
  BOOST_TEST(filled.stamp.value >= static_cast<int32_t>(before));

  // A system with its own identifier keeps it and its stamp.
  System stamped = Named(L"b", own);
  stamped.stamp.value = 12;
  // Each fromStream replaces what the manager held, so key1 now maps to the system read here.
  BOOST_TEST(manager.fromStream(Stream(Record("SS", Entry(key1, stamped))), 0));
  BOOST_TEST(manager.systems.at(GuidStartingWith(1))->guid == own);
  BOOST_TEST(manager.systems.at(GuidStartingWith(1))->stamp.value == 12);

  // The first of two entries under one identifier stays.
  BOOST_TEST(manager.fromStream(
      Stream(Record("SS", Entry(key1, Named(L"first", own)) + Entry(key1, Named(L"second", own)))),
      0));
  BOOST_TEST_REQUIRE(manager.systems.size() == 1u);
  BOOST_TEST(tessaron_test::Narrow(manager.systems.begin()->second->name) == "first");

  // An entry without "S" is skipped; a second "S" replaces the first; two
  // "SS" records both count.
  const std::string twoSystems =
      Record("Li", Record("I", key2) + Record("S", Named(L"x", own).toStream().GetText()) +
                       Record("S", Named(L"y", own).toStream().GetText()));
  BOOST_TEST(manager.fromStream(
      Stream(Record("SS", Record("Li", Record("I", key1))) + Record("SS", twoSystems)), 0));
  BOOST_TEST_REQUIRE(manager.systems.size() == 1u);
  BOOST_TEST((manager.systems.begin()->first == GuidStartingWith(2)));
  BOOST_TEST(tessaron_test::Narrow(manager.systems.begin()->second->name) == "y");

  // Without "I" the entry is filed under the empty identifier.
  BOOST_TEST(manager.fromStream(Stream(Record("SS", Entry("", Named(L"z", own)))), 0));
  BOOST_TEST_REQUIRE(manager.systems.size() == 1u);
  BOOST_TEST(manager.systems.begin()->first.empty());
  BOOST_TEST(manager.systems.begin()->second->guid == own);
}

// Every cut of a valid text reads without failing and keeps only what a
// manager can use: systems, sections with an index, valid identifiers.
BOOST_AUTO_TEST_CASE(CutTextsReadSafely) {
  SystemManager written(0);
  written.systems[GuidStartingWith(0x21)] =
      std::make_shared<System>(tessaron_test::FilledSystem(0));
  const std::string text = written.toStream().GetText();
  // Every prefix, from the empty text up to the whole text, must read successfully.
  for (std::size_t size = 0; size <= text.size(); ++size) {
    SystemManager read;
    BOOST_TEST_REQUIRE(read.fromStream(Stream(text.substr(0, size)), 0));
    for (const auto& entry : read.systems) {
      BOOST_TEST_REQUIRE(entry.second != nullptr);
      for (const System::Section& section : entry.second->sections) {
        BOOST_TEST_REQUIRE(section.index != -1);
        for (const ConnectorID& id : section.connectors) BOOST_TEST_REQUIRE(id.isValid());
      }
      for (const ConnectorID& id : entry.second->baseConnectors) BOOST_TEST_REQUIRE(id.isValid());
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
