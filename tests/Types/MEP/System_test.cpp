#include "Types/MEP/System.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/MEP/StaticFunctions.h"
#include "support/ConnectorFixtures.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::MakeChain;
using tessaron_test::MakeConnector;
using tessaron_test::MakeList;
using tessaron_test::MEPHooks;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElementList;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::Domain;
using TypesDll::MEP::StaticFunctions;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemBuildHelper;
using TypesDll::MEP::VELMEPNetworkAnalyser;
using Ids = std::vector<ConnectorID>;

ConnectorID Id(int item, int port) { return ConnectorID(0, item, port); }

System::Section MakeSection(const Ids& ids, int index) {
  System::Section section;
  section.set(MakeChain(ids), index);
  return section;
}

// Equipment 1:0 feeds item 2 (a duct) and the tee 3, whose outlets 3:1 and
// 3:2 lead to the terminals 4:0 and 5:0.
System Network() {
  System system(0);
  system.domain = Domain(1);
  system.baseConnectors = {Id(1, 0)};
  system.sections = {MakeSection({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}, 1),
                     MakeSection({Id(3, 1), Id(4, 0)}, 2), MakeSection({Id(3, 2), Id(5, 0)}, 3)};
  return system;
}

// The host of Network(): item 1 is the only equipment; every item has its
// list; 4:0 is connected and 5:0 is not.
struct NetworkHost {
  NetworkHost() {
    FakeHost::Get().SetAnswer("IsEquipment", false);
    FakeHost::Get().SetAnswer("IsEquipment 1", true);
    FakeHost::Get().SetAnswer("IsMEPLink", false);
    FakeHost::Get().SetAnswer("IsFitting", false);
    hooks.SetList(1, MakeList({{0, 1, 1, 1}}));
    hooks.SetList(2, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
    hooks.SetList(3, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}}));
    terminal4 = MakeList({{0, 1, 1, 1}});
    terminal4->elements.begin()->second->connectedItem = 9;
    hooks.SetList(4, terminal4);
    hooks.SetList(5, MakeList({{0, 1, 1, 1}}));
  }
  MEPHooks hooks;
  std::shared_ptr<ConnectorElementList> terminal4;
};

Ids Leaves(const System& system) {
  Ids leaves;
  system.foreach_leafs([&](const ConnectorID& id) { leaves.push_back(id); });
  return leaves;
}

Ids Sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(SystemTest)

BOOST_AUTO_TEST_CASE(NewAndClearedSystems) {
  System system(7);
  BOOST_TEST(system.model == 7);
  BOOST_TEST(system.domain == Domain(-1));
  BOOST_TEST(system.inT == 25.0);
  BOOST_TEST(system.nextSectionIndex == 1);
  BOOST_TEST(system.stamp.value == 0);
  system.name = L"n";
  system.domain = Domain(2);
  system.inT = 3.0;
  system.nextSectionIndex = 9;
  system.sections = {MakeSection({Id(1, 0)}, 1)};
  system.baseConnectors = {Id(1, 0)};
  system.guid = VELGUID::generate();
  const VELGUID id = system.guid;
  system.clear();
  BOOST_TEST(system.name.empty());
  BOOST_TEST(system.domain == Domain(-1));
  BOOST_TEST(system.inT == 3.0);  // kept
  BOOST_TEST(system.nextSectionIndex == 1);
  BOOST_TEST(system.sections.empty());
  BOOST_TEST(system.baseConnectors.empty());
  BOOST_TEST(system.guid == id);
  BOOST_TEST(system.model == 7);

  System::Section section = MakeSection({Id(1, 0)}, 4);
  section.width = 2.0;
  section.hl = true;
  section.clear();
  BOOST_TEST(section.connectors.empty());
  BOOST_TEST(section.index == -1);
  BOOST_TEST(section.profile == -1);
  BOOST_TEST((section.width == 0.0 && !section.hl));
}

BOOST_AUTO_TEST_CASE(MembershipAndBaseConnectors) {
  System system = Network();
  int index = -1;
  BOOST_TEST(system.findConnector(Id(4, 0), &index));
  BOOST_TEST(index == 2);
  BOOST_TEST(!system.findConnector(Id(4, 1), &index));
  BOOST_TEST(system.isAMember(Id(4, 1)));               // same item
  BOOST_TEST(!system.isAMember(ConnectorID(1, 4, 0)));  // another model
  BOOST_TEST(system.findBaseConnector(Id(1, 0)));
  BOOST_TEST(!system.findBaseConnector(Id(1, 1)));
  BOOST_TEST(system.isBaseMember(Id(1, 1)));
  BOOST_TEST((system.getAllMemberItems() == std::set<int32_t>{1, 2, 3, 4, 5}));
  BOOST_TEST((system.getExclusiveMemberItems() == std::set<int32_t>{2, 3, 4, 5}));

  system.addBaseConnector(Id(1, 0));  // present: only the stamp changes
  BOOST_TEST(system.baseConnectors.size() == 1u);
  BOOST_TEST(system.stamp.value != 0);
  system.addBaseConnector(Id(6, 0));
  BOOST_TEST(system.baseConnectors == (Ids{Id(1, 0), Id(6, 0)}));

  int position = -1;
  BOOST_TEST(!system.sections[1].findConnector(Id(9, 0), position));
  BOOST_TEST(position == 2);  // the count on failure
  BOOST_TEST(system.sections[1].findConnector(Id(4, 0), position));
  BOOST_TEST(position == 1);
}

BOOST_AUTO_TEST_CASE(TextForListViews) {
  System system(0);
  system.name = L"S";
  BOOST_TEST(system.toListCtrl() == L"S");
  system.sections = {MakeSection({Id(5, 0), Id(6, 1)}, 1)};
  BOOST_TEST(system.toListCtrl() == L"S Sections: ((5:0,6:1))");
  std::vector<std::pair<ConnectorID, int>> items;
  Network().foreach_items([&](const ConnectorID& id, int i) { items.emplace_back(id, i); });
  BOOST_TEST(items.size() == 8u);
  BOOST_TEST((items.back() == std::make_pair(Id(5, 0), 3)));
}

BOOST_AUTO_TEST_CASE(RootConnectorSteps) {
  System system = Network();
  BOOST_TEST(system.getRootConnector() == ConnectorID());  // list hook unset
  NetworkHost host;
  BOOST_TEST(system.getRootConnector() == Id(1, 0));

  // A base connector that is no equipment: the first section end that is.
  system.baseConnectors = {Id(0, 0), Id(2, 1)};
  FakeHost::Get().SetAnswer("IsEquipment 5", true);
  FakeHost::Get().SetAnswer("IsEquipment 1", false);
  BOOST_TEST(system.getRootConnector() == Id(5, 0));
  // No equipment anywhere: the first connector of the first section.
  FakeHost::Get().SetAnswer("IsEquipment 5", false);
  BOOST_TEST(system.getRootConnector() == Id(1, 0));
  system.sections.clear();
  BOOST_TEST(system.getRootConnector() == ConnectorID());
}

BOOST_AUTO_TEST_CASE(LeavesOfANetwork) {
  System system = Network();
  BOOST_TEST(Leaves(system).empty());  // list hook unset: no root
  NetworkHost host;
  BOOST_TEST(Sorted(Leaves(system)) == (Ids{Id(4, 0), Id(5, 0)}));

  // Without sections the valid equipment root is the only leaf.
  System bare(0);
  bare.domain = Domain(1);
  bare.baseConnectors = {Id(1, 0)};
  BOOST_TEST(Leaves(bare) == Ids{Id(1, 0)});

  // Equipment at a far end ends the branch there.
  FakeHost::Get().SetAnswer("IsEquipment 3", true);
  BOOST_TEST(Leaves(system) == Ids{Id(3, 0)});
}

BOOST_AUTO_TEST_CASE(LeavesAcrossALink) {
  System system = Network();
  NetworkHost host;
  // 5:0 links to another network whose path continues in a fourth section.
  system.sections.push_back(MakeSection({Id(8, 0), Id(9, 0)}, 4));
  host.hooks.SetList(5, MakeList({{0, 1, 1, 1}}));
  host.hooks.SetList(9, MakeList({{0, 1, 1, 1}}));
  FakeHost::Get().SetAnswer("IsMEPLink 5", true);
  host.hooks.SetNextOnLink(5, Id(8, 0));
  // Not connected: the link itself is the leaf.
  BOOST_TEST(Sorted(Leaves(system)) == (Ids{Id(4, 0), Id(5, 0)}));
  std::shared_ptr<ConnectorElementList> linked = MakeList({{0, 1, 1, 1}});
  linked->elements.begin()->second->connectedItem = 8;
  host.hooks.SetList(5, linked);
  BOOST_TEST(Sorted(Leaves(system)) == (Ids{Id(4, 0), Id(9, 0)}));
  // Across the link no section continues: the connector across is the leaf.
  host.hooks.SetNextOnLink(5, Id(7, 3));
  BOOST_TEST(Sorted(Leaves(system)) == (Ids{Id(4, 0), Id(7, 3)}));
}

// A stored section may name a connector twice. A branch ends at the far end
// of the chain made from the section, which holds each connector once (its
// first place), not at the section's raw last entry; walked backwards the
// chain is turned round, so its far end is the section's first entry.
BOOST_AUTO_TEST_CASE(SectionsThatRepeatAConnector) {
  // Item 1 is the equipment; items 1 to 5 carry connectors 0 and 1.
  MEPHooks hooks;
  FakeHost::Get().SetAnswer("IsEquipment", false);
  FakeHost::Get().SetAnswer("IsEquipment 1", true);
  FakeHost::Get().SetAnswer("IsMEPLink", false);
  for (int item = 1; item <= 5; ++item) hooks.SetList(item, MakeList({{0}, {1}}));
  const struct {
    const char* name;
    std::vector<Ids> sections;
    Ids leaves;
  } rows[] = {
      // The chain (1:0, 2:0) ends on item 2, whose other connector starts
      // the next section; the raw last entry is the equipment again.
      {"back to the start", {{Id(1, 0), Id(2, 0), Id(1, 0)}, {Id(2, 1), Id(3, 0)}}, {Id(3, 0)}},
      // The chain (1:0, 2:0, 2:1) ends on 2:1, and the section that starts
      // there is the next one of that item; nothing leaves item 2 by 2:0.
      {"back inside the item",
       {{Id(1, 0), Id(2, 0), Id(2, 1), Id(2, 0)}, {Id(2, 1), Id(3, 0)}},
       {Id(2, 1)}},
      // Walked backwards from the root 1:0 that ends it: the far end is the
      // first entry 3:0 (turning the section before removing repeats
      // would end on 2:0).
      {"walked backwards",
       {{Id(3, 0), Id(2, 0), Id(3, 0), Id(1, 0)}, {Id(3, 1), Id(4, 0)}},
       {Id(4, 0)}},
      {"no repeat", {{Id(1, 0), Id(2, 0)}, {Id(2, 1), Id(3, 0)}}, {Id(3, 0)}},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      System system(0);
      system.domain = Domain(1);
      system.baseConnectors = {Id(1, 0)};
      for (const Ids& connectors : row.sections) {
        System::Section section;  // set() would drop the repeats
        section.connectors = connectors;
        system.sections.push_back(section);
      }
      BOOST_TEST(Leaves(system) == row.leaves, boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(LoopedNetworkEnds) {
  // Two sections join the tee 3 and the item 6 both ways round.
  System system(0);
  system.domain = Domain(1);
  system.baseConnectors = {Id(1, 0)};
  system.sections = {MakeSection({Id(1, 0), Id(3, 0)}, 1), MakeSection({Id(3, 1), Id(6, 0)}, 2),
                     MakeSection({Id(6, 1), Id(3, 2)}, 3)};
  NetworkHost host;
  host.hooks.SetList(6, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
  // Each branch of the loop is walked once, to the item where they meet.
  BOOST_TEST(Sorted(Leaves(system)) == (Ids{Id(6, 0), Id(6, 1)}));
  int steps = 0;
  for (auto it = system.begin(); it != system.end() && steps < 100; ++it) ++steps;
  BOOST_TEST(steps == 6);  // every connector once
}

BOOST_AUTO_TEST_CASE(CachesFollowEveryChange) {
  System system = Network();
  NetworkHost host;
  BOOST_TEST(system.getEndMemberItems() == (std::set<ConnectorID>{Id(4, 0)}));
  BOOST_TEST(system.getOpenedConnectors() == (std::set<ConnectorID>{Id(5, 0)}));
  const int32_t stamp = system.stamp.value;
  // A fitting at the end is no end member.
  FakeHost::Get().SetAnswer("IsFitting 4", true);
  BOOST_TEST(system.getEndMemberItems().size() == 1u);  // cached
  // A change within the same second is seen.
  system.addBaseConnector(Id(1, 0));
  BOOST_TEST(system.getEndMemberItems().empty());
  host.terminal4->elements.begin()->second->connectedItem = 0;
  system.touch();
  BOOST_TEST(system.getOpenedConnectors() == (std::set<ConnectorID>{Id(4, 0), Id(5, 0)}));
  BOOST_TEST(system.stamp.value >= stamp);
}

BOOST_AUTO_TEST_CASE(SectionComparison) {
  const System::Section section = MakeSection({Id(1, 0), Id(2, 0)}, 1);
  const SystemBuildHelper build;
  const struct {
    const char* name;
    Ids chain;
    bool same, overlaps;
  } rows[] = {
      {"equal", {Id(1, 0), Id(2, 0)}, true, true},
      {"longer", {Id(1, 0), Id(2, 0), Id(3, 0)}, true, true},
      {"shifted", {Id(9, 0), Id(1, 0), Id(2, 0)}, false, true},
      {"cut", {Id(1, 0)}, false, true},
      {"apart", {Id(7, 0)}, false, false},
      {"empty chain", {}, false, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      const System::Section::CompareResult result = section.compare(MakeChain(row.chain), build);
      BOOST_TEST(result.same == row.same);
      BOOST_TEST(result.overlaps == row.overlaps);
    }
  }
  const System::Section::CompareResult empty =
      System::Section().compare(MakeChain({Id(1, 0)}), build);
  BOOST_TEST((empty.same && !empty.overlaps));
}

BOOST_AUTO_TEST_CASE(ChainsBecomeSections) {
  MEPHooks hooks;
  FakeHost::Get().SetAnswer("IsEquipment", false);
  auto round = MakeList({{0, 1, 1, 0}});
  round->elements.begin()->second->setRadius(30.0);
  round->elements.begin()->second->width = 100.0;
  auto square = MakeList({{0, 1, 1, 1}});
  square->elements.begin()->second->width = 200.0;
  square->elements.begin()->second->height = 100.0;
  hooks.SetList(1, round);
  hooks.SetList(2, square);

  System system(0);
  system.domain = Domain(1);
  system.baseConnectors = {Id(1, 0)};
  SystemBuildHelper build;
  build.add(0, 1);
  build.add(0, 2);
  build.add(0, 3);  // no list for item 3: nothing stored
  BOOST_TEST(build.connectorLists.size() == 2u);
  BOOST_TEST(!build.getConnectorElementList(3));

  // The chain of item 7 has no list in the record: left out, the others
  // still appended.
  BOOST_TEST(!system.insertChains(
      {MakeChain({Id(1, 0), Id(5, 0)}), MakeChain({Id(7, 0)}), MakeChain({Id(2, 0), Id(6, 0)})},
      build));
  BOOST_REQUIRE(system.sections.size() == 2u);
  const System::Section& first = system.sections[0];
  BOOST_TEST(first.width == 30.0);  // the radius of a profile-0 connector
  BOOST_TEST(first.height == 0.0);
  BOOST_TEST(first.startsAtBase);
  BOOST_TEST(first.index == 1);
  const System::Section& second = system.sections[1];
  BOOST_TEST((second.width == 200.0 && second.height == 100.0));
  BOOST_TEST(!second.startsAtBase);
  BOOST_TEST(second.index == 2);
  BOOST_TEST(system.nextSectionIndex == 3);
  BOOST_TEST(system.stamp.value != 0);
}

BOOST_AUTO_TEST_CASE(RejectedChainsKeepTheSections) {
  MEPHooks hooks;
  FakeHost::Get().SetAnswer("IsEquipment", false);
  FakeHost::Get().SetAnswer("IsEquipment 1", true);
  FakeHost::Get().SetAnswer("IsFitting", false);
  // Fields: number, domain, type, profile.
  hooks.SetList(1, MakeList({{0, 1, 1, 1}}));
  hooks.SetList(2, MakeList({{0, 1, 2, 1}}));  // return air against supply air
  System system(0);
  system.domain = Domain(1);
  system.baseConnectors = {Id(1, 0)};
  system.sections = {MakeSection({Id(1, 0)}, 1)};
  SystemBuildHelper build;
  build.add(0, 1);
  build.add(0, 2);
  BOOST_TEST(!system.insertChains({MakeChain({Id(1, 0), Id(2, 0)})}, build));
  BOOST_TEST(system.sections.size() == 1u);
  BOOST_REQUIRE(build.errors.entries.size() == 1u);
  BOOST_TEST(build.errors.entries[0].type == 2);
  BOOST_TEST(build.errors.entries[0].connectors == (Ids{Id(1, 0), Id(2, 0)}));

  // A fitting is not checked.
  build.errors.entries.clear();
  FakeHost::Get().SetAnswer("IsFitting 2", true);
  BOOST_TEST(system.insertChains({MakeChain({Id(1, 0), Id(2, 0)})}, build));
  BOOST_TEST(build.errors.entries.empty());
  BOOST_TEST(system.sections.size() == 1u);
  BOOST_TEST(system.sections[0].connectors == (Ids{Id(1, 0), Id(2, 0)}));
}

BOOST_AUTO_TEST_CASE(IteratorWalksEachSectionOnce) {
  const System system = Network();
  Ids walked;
  for (auto it = system.begin(); it != system.end(); ++it) walked.push_back(*it);
  // The two sections that start on the tee follow the one that ends there.
  BOOST_TEST(walked ==
             (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0), Id(3, 1), Id(3, 2), Id(4, 0), Id(5, 0)}));
  System empty(0);
  BOOST_TEST((empty.begin() == empty.end()));
  // Sections that start on the item where one ends follow it.
  System joined(0);
  joined.sections = {MakeSection({Id(1, 0), Id(2, 0)}, 1), MakeSection({Id(2, 1), Id(3, 0)}, 2),
                     MakeSection({Id(2, 2), Id(4, 0)}, 3)};
  walked.clear();
  for (auto it = joined.begin(); it != joined.end(); ++it) walked.push_back(*it);
  BOOST_TEST(walked == (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(2, 2), Id(3, 0), Id(4, 0)}));
  // Two branches that meet on item 3: the section leaving it comes once.
  System converging(0);
  converging.sections = {MakeSection({Id(1, 0), Id(2, 0)}, 1), MakeSection({Id(2, 1), Id(3, 0)}, 2),
                         MakeSection({Id(2, 2), Id(3, 1)}, 3),
                         MakeSection({Id(3, 2), Id(4, 0)}, 4)};
  walked.clear();
  for (auto it = converging.begin(); it != converging.end(); ++it) walked.push_back(*it);
  BOOST_TEST(walked ==
             (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(2, 2), Id(3, 0), Id(3, 1), Id(3, 2), Id(4, 0)}));
}

BOOST_AUTO_TEST_CASE(SectionShapes) {
  VELMEPNetworkAnalyser shape;
  auto duct = MakeConnector({0, 1, 1, 1});
  duct->width = 100.0;
  duct->height = 200.0;
  BOOST_TEST(!shape.isSameSectionShape(*duct));  // nothing recorded
  shape.setSectionShape(*duct);
  auto turned = MakeConnector({1, 1, 1, 1});
  turned->width = 200.0;
  turned->height = 100.0;
  BOOST_TEST(shape.isSameSectionShape(*turned));
  turned->width = 201.0;
  BOOST_TEST(!shape.isSameSectionShape(*turned));
  auto other = MakeConnector({1, 1, 1, 0});
  other->width = 100.0;
  other->height = 200.0;
  BOOST_TEST(!shape.isSameSectionShape(*other));  // another profile

  auto round = MakeConnector({0, 1, 1, 0});
  round->setRadius(50.0);
  shape.setSectionShape(*round);
  auto wide = MakeConnector({1, 1, 1, 0});
  wide->width = 100.0;  // radius 50 by its width
  BOOST_TEST(shape.isSameSectionShape(*wide));
  wide->width = 102.0;
  BOOST_TEST(!shape.isSameSectionShape(*wide));
}

BOOST_AUTO_TEST_CASE(ForwardersAreEmptyWhileUnset) {
  const VELGUID id = VELGUID::generate();
  BOOST_TEST(System::getSystemTypeNameBySystemTypeID(id).empty());
  BOOST_TEST(System::getSystemTypeWithNamesAndGUIDsByType(Domain(1), System::SupplyAir).empty());
  BOOST_TEST(System::getSystemTypeBySystemTypeID(id) == System::Undefined);
  BOOST_TEST(System::getFirstSystemTypeIDByType(System::SupplyAir).empty());
  BOOST_TEST(!System::isSystemTypeExists(id));
  BOOST_TEST(!System::isItemExists(3));
  BOOST_TEST(!System::updateSystem(Id(3, 0), true));
  BOOST_TEST(!System::isFitting(Id(3, 0), nullptr));

  MEPHooks hooks;
  hooks.SetSystemType(System::SupplyAir, id, "Supply");
  BOOST_TEST(System::getSystemTypeNameBySystemTypeID(id) == "Supply");
  BOOST_TEST(System::getSystemTypeBySystemTypeID(id) == System::SupplyAir);
  BOOST_TEST(System::getFirstSystemTypeIDByType(System::SupplyAir) == id);
  BOOST_TEST(System::isSystemTypeExists(id));
  BOOST_TEST(System::isItemExists(3));
  BOOST_TEST(System::updateSystem(Id(3, 0), true));
}

BOOST_AUTO_TEST_SUITE_END()
