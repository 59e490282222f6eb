/*
 * Exercises SystemManager against a recording fake host. FakeHost keeps each call as a text line
 * and returns answers set with SetAnswer for a call name, or for a name followed by an item.
 * MEPHooks hands the host connector lists, list keys and system types. Systems are either planted
 * straight into manager.systems by AddSystem or made through createSystem and updateSystem. The
 * tests then check the resulting systems, names, filings and the order of host calls, and several
 * clear a StaticFunctions hook pointer to see how the manager behaves without it.
 */
#include "Types/MEP/SystemManager.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/MEP/StaticFunctions.h"
#include "support/ConnectorFixtures.h"
#include "support/FakeHost.h"
#include "support/PropertyFixtures.h"
#include "support/SelfReference.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::MakeChain;
using tessaron_test::MakeList;
using tessaron_test::MEPHooks;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::ConnectorElementList;
using TypesDll::MEP::ConnectorFilter;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::ConnectorIDChains;
using TypesDll::MEP::Domain;
using TypesDll::MEP::Errors;
using TypesDll::MEP::StaticFunctions;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemBuildHelper;
using TypesDll::MEP::SystemManager;
using TypesDll::MEP::SystemTypes;
using Ids = std::vector<ConnectorID>;
using Calls = std::vector<std::string>;

// Every connector the helpers make lies in model 0; ConnectorID(1, item, port) is used below as a
// connector of another model.
ConnectorID Id(int item, int port) { return ConnectorID(0, item, port); }

// Identifiers that sort by `n`.
VELGUID Guid(int n) {
  // Only the low eight bits of n are used, as two hex digits appended to a fixed 34-character
  // prefix: Guid(5) ends in "05", Guid(30) in "1E", and Guid(256) equals Guid(0).
  const char* digits = "0123456789ABCDEF";
  std::string text = "00000000-0000-0000-0000-0000000000";
  text += digits[(n >> 4) & 15];
  text += digits[n & 15];
  return VELGUID::generate(text);
}

// A system under `id` in `manager`, of domain 1, with one section per path.
std::shared_ptr<System> AddSystem(SystemManager& manager, const VELGUID& id, const Ids& bases,
                                  const std::vector<Ids>& paths, const std::wstring& name = L"") {
  // The system is built with the manager's model, matching what the first test expects of systems
  // made by createSystem.
  auto system = std::make_shared<System>(manager.model);
  system->guid = id;
  system->name = name;
  system->domain = Domain(1);
  system->systemType = SystemTypes::SupplyAir;
  system->baseConnectors = bases;
  // Sections are numbered from 1 in path order, and nextSectionIndex ends one past the last; two
  // paths give sections 1 and 2 and a next index of 3.
  int index = 1;
  for (const Ids& path : paths) {
    System::Section section;
    section.set(MakeChain(path), index++);
    system->sections.push_back(section);
  }
  system->nextSectionIndex = index;
  // The system goes straight into the map without createSystem, so it carries only the fields set
  // in this function.
  manager.systems[id] = system;
  return system;
}

Ids Connectors(const System& system) {
  Ids ids;
  // The callback's int argument is ignored; identifiers come in the order foreach_items visits
  // them, which the tests compare with the drawn paths.
  system.foreach_items([&](const ConnectorID& id, int) { ids.push_back(id); });
  return ids;
}

// The calls that change what the host has filed: the system of an item and
// undo steps.
Calls Stamping() {
  Calls picked;
  // rfind with position 0 can only match at the start, so this keeps the lines that begin with
  // either call name, whatever follows.
  for (const std::string& call : FakeHost::Get().Calls()) {
    if (call.rfind("SetMEPSystemID", 0) == 0 || call.rfind("ReportSystemManagerUndo", 0) == 0) {
      picked.push_back(call);
    }
  }
  return picked;
}

std::string Filed(int item, const VELGUID& id) {
  // The expected log line for filing an item of model 0 under id; the merge tests pass VELGUID()
  // for filing under no system.
  return "SetMEPSystemID 0 " + std::to_string(item) + " " + id.ToCompactString();
}

// The supply-air network of the host (fields: number, domain, type,
// profile): the air handler 1 (equipment), the ducts 2 and 3, the terminal
// 4, the ducts 5 and 6, and a second air handler 7 whose connector is
// connected.
struct DuctHost {
  DuctHost() {
    // The answer without an item is the default for every item, and the two item answers below
    // make only items 1 and 7 equipment.
    FakeHost::Get().SetAnswer("IsEquipment", false);
    FakeHost::Get().SetAnswer("IsEquipment 1", true);
    FakeHost::Get().SetAnswer("IsEquipment 7", true);
    FakeHost::Get().SetAnswer("IsMEPLink", false);
    FakeHost::Get().SetAnswer("IsFitting", false);
    // Single-ended items 1, 4 and 7 have connector 0, and two-ended ducts have connectors 0 and 1,
    // all in domain 1 with type 1 and profile 1.
    hooks.SetList(1, MakeList({{0, 1, 1, 1}}));
    hooks.SetList(2, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
    hooks.SetList(3, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
    hooks.SetList(4, MakeList({{0, 1, 1, 1}}));
    hooks.SetList(5, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
    hooks.SetList(6, MakeList({{0, 1, 1, 1}, {1, 1, 1, 1}}));
    // Item 7's only connector names item 2 as its connected item.
    auto handler = MakeList({{0, 1, 1, 1}});
    handler->elements.begin()->second->connectedItem = 2;
    hooks.SetList(7, handler);
  }
  // Kept in the fixture so tests can add or replace lists through host.hooks.
  MEPHooks hooks;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(SystemManagerTest)

BOOST_AUTO_TEST_CASE(CreatedSystemsCarryTheInternalSet) {
  // Model 3 lets the test tell the manager's model apart from the 9 passed as createSystem's first
  // argument.
  SystemManager manager(3);
  std::shared_ptr<System> system;
  // With an empty name, the system gets the generated name checked below.
  BOOST_REQUIRE(manager.createSystem(9, Domain(1), SystemTypes::SupplyAir, Guid(5), L"", system));
  BOOST_TEST(manager.findSystem(system->guid));
  BOOST_TEST(!system->guid.empty());
  BOOST_TEST(system->stamp.value != 0);
  BOOST_TEST(system->model == 3);  // the manager's model
  BOOST_TEST(system->domain == Domain(1));
  BOOST_TEST(system->systemType == SystemTypes::SupplyAir);
  // The type identifier passed in, Guid(5), is stored as systemTypeID.
  BOOST_TEST(system->systemTypeID == Guid(5));
  BOOST_TEST(system->name == L"Mechanical SupplyAir 1");

  // One set under a new compact identifier; its text form is the golden one.
  BOOST_REQUIRE(system->propertySets.sets.size() == 1u);
  // The key of the only property set must parse as a compact identifier.
  const std::wstring setID = system->propertySets.sets.begin()->first;
  VELGUID parsed;
  BOOST_TEST(parsed.FromCompactString(setID));
  std::wstring text = system->propertySets.ToString();
  BOOST_REQUIRE(text.find(setID) != std::wstring::npos);
  // The set identifier differs on each run, so it is swapped for the fixed kSystemSetId before the
  // whole text is compared with the stored expected text.
  text.replace(text.find(setID), setID.size(), tessaron_test::kSystemSetId);
  BOOST_TEST(text == tessaron_test::kSystemSetText);

  // A given name is kept even when another system has it.
  std::shared_ptr<System> twin;
  // An empty type identifier and a name already in use are both accepted.
  BOOST_REQUIRE(manager.createSystem(3, Domain(1), SystemTypes::SupplyAir, VELGUID(),
                                     L"Mechanical SupplyAir 1", twin));
  BOOST_TEST(twin->name == L"Mechanical SupplyAir 1");
  BOOST_TEST(twin->guid != system->guid);
  // Both systems are in the map under their different identifiers.
  BOOST_TEST(manager.systems.size() == 2u);
}

BOOST_AUTO_TEST_CASE(GeneratedNamesFillGaps) {
  const struct {
    const char* name;
    std::vector<std::wstring> taken;
    int domain;
    SystemTypes::Type type;
    std::wstring expected;
  } rows[] = {
      {"first", {}, 1, SystemTypes::SupplyAir, L"Mechanical SupplyAir 1"},
      {"next", {L"Mechanical SupplyAir 1"}, 1, SystemTypes::SupplyAir, L"Mechanical SupplyAir 2"},
      {"gap",
       {L"Piping Sanitary 1", L"Piping Sanitary 3"},
       2,
       SystemTypes::Sanitary,
       L"Piping Sanitary 2"},
      {"case counts", {L"piping Sanitary 1"}, 2, SystemTypes::Sanitary, L"Piping Sanitary 1"},
      {"no domain word", {}, 7, SystemTypes::SupplyAir, L"SupplyAir 1"},
      {"conduit", {L"Conduit Undefined 1"}, 5, SystemTypes::Undefined, L"Conduit Undefined 2"},
  };
  // Each row starts from an empty manager holding only the systems named in taken, each under its
  // own identifier and with no connectors.
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      SystemManager manager;
      int n = 1;
      for (const std::wstring& name : row.taken) AddSystem(manager, Guid(n++), {}, {}, name);
      // The name is the domain word (Mechanical for 1, Piping for 2, Conduit for 5, none for 7),
      // the type name, and the lowest number not taken with exactly that case. For example, with
      // "Piping Sanitary 1" and "Piping Sanitary 3" taken, the result is 2.
      BOOST_TEST(manager.autoGenerateName(Domain(row.domain), row.type) == row.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(LookUpsByIdentifierNameAndConnector) {
  SystemManager manager;
  // System 1 holds 5:0 as a base connector only; system 2 holds it in a
  // section; system 3 starts at the air handler 1.
  AddSystem(manager, Guid(1), {Id(5, 0)}, {{Id(6, 0)}}, L"One");
  AddSystem(manager, Guid(2), {}, {{Id(4, 0), Id(5, 0)}}, L"Two");
  AddSystem(manager, Guid(3), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}}, L"Three");

  std::shared_ptr<System> found;
  const System* view = nullptr;
  // The shared_ptr form and the const System* form of getSystem both look a system up by
  // identifier.
  BOOST_TEST(manager.getSystem(Guid(2), found));
  BOOST_TEST(found->name == L"Two");
  BOOST_TEST(manager.getSystem(Guid(3), view));
  BOOST_TEST(view->name == L"Three");
  BOOST_TEST(!manager.getSystem(Guid(9), found));
  BOOST_TEST(found->name == L"Two");  // left alone
  // Name checks are exact and case-sensitive: a different case or a prefix does not match.
  BOOST_TEST(manager.isSystemNameExists(L"Two"));
  BOOST_TEST(!manager.isSystemNameExists(L"two"));
  BOOST_TEST(!manager.isSystemNameExists(L"Tw"));

  // 5:0 is a base connector of system 1 and a section member of system 2, and either kind of
  // holding counts.
  BOOST_TEST(manager.findSystemByConnector(Id(5, 0), found));
  BOOST_TEST(found->guid == Guid(1));  // identifier order decides
  // A connector in the middle of a section counts, not only its ends.
  BOOST_TEST(manager.findSystemByConnector(Id(2, 1), found));
  BOOST_TEST(found->guid == Guid(3));
  BOOST_TEST(!manager.isMemberOfAnySystemByConnector(Id(2, 2)));  // same item, not this key
  BOOST_TEST(manager.isMemberOfAnySystemByConnector(Id(4, 0)));

  // The set is cleared before filling, so the stale Guid(9) goes. The match is by item: port 7 is
  // in no system, yet both systems holding item 5 are returned.
  std::set<VELGUID> ids = {Guid(9)};
  BOOST_TEST(manager.findSystemsByID(Id(5, 7), ids));
  BOOST_TEST((ids == std::set<VELGUID>{Guid(1), Guid(2)}));
  BOOST_TEST(!manager.findSystemsByID(ConnectorID(1, 5, 0), ids));  // another model
  // A miss also leaves the set empty.
  BOOST_TEST(ids.empty());

  // Deleting inside foreach does not break the walk.
  std::vector<VELGUID> walked;
  // Each visit asks to delete system 2. The walk still reaches it in identifier order after the
  // first visit removed it, and the later deletes find nothing.
  manager.foreach ([&](const std::shared_ptr<System>& system) {
    walked.push_back(system->guid);
    manager.deleteSystem(Guid(2));
  });
  BOOST_TEST((walked == std::vector<VELGUID>{Guid(1), Guid(2), Guid(3)}));
  BOOST_TEST(!manager.findSystem(Guid(2)));
  // Deleting a system that is not there returns false.
  BOOST_TEST(!manager.deleteSystem(Guid(2)));
}

BOOST_AUTO_TEST_CASE(ParentsAndRoots) {
  SystemManager manager;
  // System 1 runs from the air handler 1 through duct 2 to 7:0; system 2 has the base 7:1 and
  // reaches duct 3.
  AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}});
  AddSystem(manager, Guid(2), {Id(7, 1)}, {{Id(7, 1), Id(3, 0)}});
  // Only system 2 gets a type identifier, which the type filter checks below rely on.
  manager.systems[Guid(2)]->systemTypeID = Guid(20);
  VELGUID id;
  std::set<VELGUID> ids;
  // Without the list hook no system has a root.
  BOOST_TEST(!manager.isParentOfASystem(Id(1, 0), id));
  BOOST_TEST(!manager.hasParentSystem(Guid(2), id));

  // From here items 1 and 7 count as equipment, and items 1 to 7 have connector lists.
  DuctHost host;
  // 7:1 is system 2's base connector, so system 2 is reported.
  BOOST_TEST(manager.isParentOfASystem(Id(7, 1), id));
  BOOST_TEST(id == Guid(2));
  BOOST_TEST(!manager.isParentOfASystem(Id(7, 0), id));  // another key
  BOOST_TEST(!manager.isParentOfASystem(ConnectorID(), id));

  // The item alone decides: port 5 does not exist, yet item 7 is found for system 2. nullptr means
  // no type filter.
  BOOST_TEST(manager.isParentElementOfAnySystems(Id(7, 5), nullptr, ids));
  BOOST_TEST((ids == std::set<VELGUID>{Guid(2)}));
  const VELGUID other = Guid(21);
  // With a type identifier, only systems of that type count; system 2 has Guid(20), so Guid(21)
  // finds none.
  BOOST_TEST(!manager.isParentElementOfAnySystems(Id(7, 5), &other, ids));
  const VELGUID same = Guid(20);
  BOOST_TEST(manager.isParentElementOfAnySystems(Id(7, 5), &same, ids));
  // Port -1 gives false and leaves the set empty.
  BOOST_TEST(!manager.isParentElementOfAnySystems(Id(7, -1), nullptr, ids));
  BOOST_TEST(ids.empty());

  // The air handler 7 is an end member of system 1, so system 1 feeds 2.
  BOOST_TEST(manager.hasParentSystem(Guid(2), id));
  BOOST_TEST(id == Guid(1));
  // System 1 has no parent, and a failed lookup empties the output identifier.
  BOOST_TEST(!manager.hasParentSystem(Guid(1), id));
  BOOST_TEST(id.empty());
  // An unknown system has no parent either.
  BOOST_TEST(!manager.hasParentSystem(Guid(9), id));
}

// An output that is also an input: the walk up to the topmost system with
// one identifier, a system-type identifier out of the set that receives
// the answer, and a root connector of the system that receives the new
// one. Each output is written only once the input has been read.
BOOST_AUTO_TEST_CASE(OutputsThatAreInputs) {
  SystemManager manager;
  AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}});
  AddSystem(manager, Guid(2), {Id(7, 1)}, {{Id(7, 1), Id(3, 0)}});
  manager.systems[Guid(2)]->systemTypeID = Guid(20);
  DuctHost host;

  VELGUID walk = Guid(2);
  // Passing walk as both arguments climbs one level per call: from 2 to 1, then from 1 to nothing.
  BOOST_TEST(manager.hasParentSystem(walk, walk));
  BOOST_TEST(walk == Guid(1));
  BOOST_TEST(!manager.hasParentSystem(walk, walk));
  BOOST_TEST(walk.empty());

  std::set<VELGUID> ids = {Guid(20)};
  // The filter Guid(20) lives inside the set that receives the result, and system 2 must still be
  // found.
  BOOST_TEST(manager.isParentElementOfAnySystems(Id(7, 5), &*ids.begin(), ids));
  BOOST_TEST((ids == std::set<VELGUID>{Guid(2)}));

  // The host gives the supply-air type the identifier Guid(30) and the name "Supply".
  host.hooks.SetSystemType(SystemTypes::SupplyAir, Guid(30), "Supply");
  const ConnectorIDChains chains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)})};
  using SystemPtr = std::shared_ptr<System>;
  // The factory gives a system whose first base connector is 1:0, and the second lambda hands out
  // a reference to that connector. The third rebuilds the system from a root through updateSystem.
  // aliased and copied are the two systems MadeWithPartAndWithCopy returns.
  const auto [aliased, copied] = tessaron_test::MadeWithPartAndWithCopy(
      [] {
        auto system = std::make_shared<System>(0);
        system->baseConnectors = {Id(1, 0)};
        return system;
      },
      [](const SystemPtr& system) -> const ConnectorID& { return system->baseConnectors[0]; },
      [&chains](SystemPtr& system, const ConnectorID& root) {
        // A fresh manager for each call keeps the two runs from seeing each other's systems.
        SystemManager fresh(0);
        std::shared_ptr<SystemBuildHelper> build;
        BOOST_TEST(fresh.updateSystem(0, Domain(1), root, chains, system, build));
      });
  BOOST_REQUIRE(aliased);
  BOOST_REQUIRE(copied);
  // Both results must hold the same connectors in the same order.
  BOOST_TEST(Connectors(*aliased) == Connectors(*copied));
}

BOOST_AUTO_TEST_CASE(ConnectorListsFollowTheHostsKey) {
  MEPHooks hooks;
  SystemManager manager(0);
  // Item 4's list has connector 0 in domain 1 and connector 1 in domain 2 with type 20; list and
  // host agree on the key {1, 2}.
  auto first = MakeList({{0, 1, 1, 1}, {1, 2, 20, 0}});
  first->key = {1, 2};
  hooks.SetList(4, first);
  hooks.SetKey(4, {1, 2});

  // The first call loads the key and then the list. The second loads only the key, finds it
  // unchanged and returns the cached list. The bool reaches the key hook as 1 or 0.
  BOOST_TEST(manager.getConnectorList(4, true) == first);
  BOOST_TEST(manager.getConnectorList(4, false) == first);
  BOOST_TEST((FakeHost::Get().Calls() == Calls{"LoadConnectorElementListKey 4 1",
                                               "LoadConnectorElementList 4:0",
                                               "LoadConnectorElementListKey 4 0"}));

  // A new key: loaded again, the cache follows.
  auto second = MakeList({{0, 2, 20, 0}});
  second->key = {1, 3};
  hooks.SetList(4, second);
  hooks.SetKey(4, {1, 3});
  FakeHost::Get().Reset();
  // A changed key makes the manager load the list again: one key call and one list call, and the
  // cache now holds the new list. Port 9 plays no part; the item picks the list.
  BOOST_TEST(manager.getConnectorList(Id(4, 9)) == second);
  BOOST_TEST(manager.connectorLists.at(4) == second);
  BOOST_TEST(FakeHost::Get().Calls().size() == 2u);

  // An empty or missing key, or another model, gives nothing.
  hooks.SetKey(4, {});
  // An empty host key gives no list, and so does item 5, for which the host has neither key nor
  // list.
  BOOST_TEST(!manager.getConnectorList(4, false));
  BOOST_TEST(!manager.getConnectorList(5, false));
  FakeHost::Get().Reset();
  // A connector of model 1 is refused before the host is asked anything, both for the list and for
  // the element.
  BOOST_TEST(!manager.getConnectorList(ConnectorID(1, 4, 0)));
  ConnectorElement element(VELGUID{});
  BOOST_TEST(!manager.getConnectorElement(ConnectorID(1, 4, 0), element));
  BOOST_TEST(FakeHost::Get().Calls().empty());

  // setConnectorList replaces the cached list.
  manager.setConnectorList(4, first);
  hooks.SetKey(4, {1, 2});
  BOOST_TEST(manager.getConnectorList(4, false) == first);
  BOOST_TEST(FakeHost::Get().Calls().size() == 1u);  // the key only

  // Without the key hook no list is returned, even though one is cached.
  StaticFunctions::_fnLoadConnectorElementListKey = nullptr;
  BOOST_TEST(!manager.getConnectorList(4, false));
}

BOOST_AUTO_TEST_CASE(ConnectorElementsAndIdentifiers) {
  MEPHooks hooks;
  SystemManager manager(0);
  // Item 4 has connectors numbered 0 and 3; connector 3 is in domain 2 with type 20.
  auto list = MakeList({{0, 1, 1, 1}, {3, 2, 20, 0}});
  list->key = {7};
  hooks.SetList(4, list);
  hooks.SetKey(4, {7});
  // pipe is the list's own element, so setting its width changes what the manager hands out.
  const std::shared_ptr<ConnectorElement> pipe = list->findConnectorBy(3);
  pipe->width = 42.0;

  ConnectorElement copy(VELGUID{});
  // The element is copied into copy, carrying identifier, width and domain.
  BOOST_TEST(manager.getConnectorElement(Id(4, 3), copy));
  BOOST_TEST(copy.guid == pipe->guid);
  BOOST_TEST(copy.width == 42.0);
  BOOST_TEST(copy.domain == Domain(2));
  // No connector numbered 2 exists, so the lookup fails.
  BOOST_TEST(!manager.getConnectorElement(Id(4, 2), copy));

  const std::string text = pipe->guid.ToCompactString();
  ConnectorElement byText(VELGUID{});
  // The element's identifier in compact text finds it too.
  BOOST_TEST(manager.getConnectorElement(4, text, byText));
  BOOST_TEST(byText.number == 3);
  // Text that is not an identifier, or an empty identifier, finds nothing.
  BOOST_TEST(!manager.getConnectorElement(4, std::string("not a guid"), byText));
  BOOST_TEST(!manager.getConnectorElement(4, VELGUID(), byText));

  ConnectorID id;
  // The reverse lookup gives the connector's full identifier, including the key built from model
  // 0, item 4 and number 3.
  BOOST_TEST(manager.getConnectorID(4, pipe->guid, id));
  BOOST_TEST(id == Id(4, 3));
  BOOST_TEST(id.key == ConnectorID::makeKey(0, 4, 3));
  BOOST_TEST(manager.getConnectorID(4, text, id));
  BOOST_TEST(!manager.getConnectorID(5, pipe->guid, id));  // no list for item 5
}

BOOST_AUTO_TEST_CASE(FiltersFromSystemOrElement) {
  MEPHooks hooks;
  SystemManager manager(0);
  // The system holds 1:0 and 2:0 and is switched to domain 2 and Sanitary. Item 3 is in no system,
  // and its list's connector 0 is in domain 5.
  auto system = AddSystem(manager, Guid(1), {}, {{Id(1, 0), Id(2, 0)}});
  system->domain = Domain(2);
  system->systemType = SystemTypes::Sanitary;
  auto list = MakeList({{0, 5, 32, 0}});
  list->key = {1};
  hooks.SetList(3, list);
  hooks.SetKey(3, {1});

  const struct {
    const char* name;
    ConnectorID id;
    int domain;
    SystemTypes::Type type;
  } rows[] = {
      {"system", Id(2, 0), 2, SystemTypes::Sanitary},
      {"element", Id(3, 0), 5, SystemTypes::CableTrayConduit},
      {"neither", Id(9, 0), -1, SystemTypes::Undefined},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // A connector in a system takes the system's domain and type, one outside any system takes
      // its own element's, and one with neither yields domain -1 and Undefined. Profile is -1 and
      // testConnection false in every case.
      const ConnectorFilter filter = manager.generateConnectorFilter(row.id);
      BOOST_TEST(filter.domain == Domain(row.domain));
      BOOST_TEST(filter.systemType == row.type);
      BOOST_TEST(filter.profile == -1);
      BOOST_TEST(!filter.testConnection);
    }
  }
}

BOOST_AUTO_TEST_CASE(ConnectabilityOfTwoConnectors) {
  DuctHost host;
  SystemManager manager(0);
  // The first base connector is an empty ConnectorID, so the first valid one is 1:0.
  AddSystem(manager, Guid(1), {ConnectorID(), Id(1, 0)}, {{Id(1, 0), Id(3, 0)}});
  host.hooks.SetList(8, MakeList({{0, 2, 16, 0}}));  // a sanitary pipe
  host.hooks.SetList(9, MakeList({{0, 1, 2, 1}}));   // a return-air duct
  Errors errors;

  // Ducts 2 and 4 are both supply air in domain 1, so they connect with no error.
  BOOST_TEST(manager.isConnectable(Id(2, 0), Id(4, 0), errors));
  BOOST_TEST(!manager.isConnectable(Id(2, 0), Id(8, 0), errors));
  BOOST_REQUIRE(errors.entries.size() == 1u);
  BOOST_TEST(errors.entries[0].type == 1);  // the domains, then nothing more
  errors.entries.clear();

  // A fitting in no system: nothing to check.
  FakeHost::Get().SetAnswer("IsFitting 5", true);
  // Item 5 is a fitting that no system holds, so even a pipe of another domain is accepted.
  BOOST_TEST(manager.isConnectable(Id(5, 0), Id(8, 0), errors));
  // A fitting in a system stands for its first valid base connector (the
  // supply-air handler 1), which a return-air duct may not join.
  FakeHost::Get().SetAnswer("IsFitting 3", true);
  // Fitting 3 is in system 1, so it is checked as the supply-air handler 1, and the return-air
  // duct 9 then gives one error of type 2 with a text.
  BOOST_TEST(!manager.isConnectable(Id(3, 0), Id(9, 0), errors));
  BOOST_REQUIRE(errors.entries.size() == 1u);
  BOOST_TEST(errors.entries[0].type == 2);
  BOOST_TEST(!errors.entries[0].text.empty());
  // An element the host cannot give: false, nothing recorded.
  errors.entries.clear();
  // Item 2 has no connector 5.
  BOOST_TEST(!manager.isConnectable(Id(2, 0), Id(2, 5), errors));
  BOOST_TEST(errors.entries.empty());
}

BOOST_AUTO_TEST_CASE(UpdateByIdentifierAsksTheHost) {
  const struct {
    const char* name;
    std::vector<int> existing;  // items the host confirms
    bool expected;
    Calls update;  // the rebuild asked of the host
    bool deleted;
  } rows[] = {
      {"base item exists", {1, 2}, true, {"UpdateSystem 1:0 1"}, false},
      {"a member item exists", {3}, true, {"UpdateSystem 3:-1 0"}, false},
      {"nothing exists", {}, true, {}, true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      MEPHooks hooks;
      // Every item counts as missing unless it is listed in existing.
      FakeHost::Get().SetAnswer("IsItemExists", false);
      for (const int item : row.existing) {
        FakeHost::Get().SetAnswer("IsItemExists " + std::to_string(item), true);
      }
      SystemManager manager;
      // The base is item 1, and the section holds items 1, 2 and 3.
      AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(3, 0)}});
      // With item 1 present the host is asked to rebuild from 1:0, and with only item 3 the
      // request names 3:-1. With nothing present the call still returns true, but the system is
      // deleted and the host is not asked.
      BOOST_TEST(manager.updateSystem(Guid(1)) == row.expected);
      Calls update;
      for (const std::string& call : FakeHost::Get().Calls()) {
        if (call.rfind("UpdateSystem", 0) == 0) update.push_back(call);
      }
      BOOST_TEST(update == row.update);
      BOOST_TEST(manager.findSystem(Guid(1)) == !row.deleted);
    }
  }
  // The host's answer is passed on; absent systems and an unset existence
  // hook give false and delete nothing.
  MEPHooks hooks;
  // The host's rebuild answer is set to false, and updateSystem passes it on.
  FakeHost::Get().SetAnswer("UpdateSystem", false);
  SystemManager manager;
  AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0)}});
  BOOST_TEST(!manager.updateSystem(Guid(1)));
  BOOST_TEST(!manager.updateSystem(Guid(2)));
  // Clearing the existence hook makes the update fail and keeps the system, even though the host
  // would now answer true.
  TypesDll::MEP::SystemTypes::_fnIsItemExists = nullptr;
  FakeHost::Get().SetAnswer("UpdateSystem", true);
  BOOST_TEST(!manager.updateSystem(Guid(1)));
  BOOST_TEST(manager.findSystem(Guid(1)));
}

BOOST_AUTO_TEST_CASE(DrawnPathMakesANewSystem) {
  DuctHost host;
  // The host gives supply-air systems the type identifier Guid(30).
  host.hooks.SetSystemType(SystemTypes::SupplyAir, Guid(30), "Supply");
  SystemManager manager(0);
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  // With no system passed in and a valid root, a new system is made from the chain and registered
  // in the manager.
  BOOST_TEST(manager.updateSystem(
      0, Domain(1), Id(1, 0),
      ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)})}, system, build));
  BOOST_REQUIRE(system);
  BOOST_REQUIRE(build);
  BOOST_TEST(manager.findSystem(system->guid));
  BOOST_TEST(system->name == L"Mechanical SupplyAir 1");
  BOOST_TEST(system->systemTypeID == Guid(30));
  // The root becomes the only base connector, and the chain is kept as one section in drawn order.
  BOOST_TEST(system->baseConnectors == Ids{Id(1, 0)});
  BOOST_TEST(Connectors(*system) == (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}));
  BOOST_TEST(build->roots.count(Id(1, 0)) == 1u);
  BOOST_TEST(build->errors.entries.empty());
  // The undo step comes before the system exists; its items are filed once
  // the sections are in.
  BOOST_TEST(Stamping() ==
             (Calls{"ReportSystemManagerUndo", Filed(2, system->guid), Filed(3, system->guid)}));

  // Redrawn longer with the filing and undo hooks unset: the same system
  // grows and nothing is asked to file.
  StaticFunctions::_fnSetMEPSystemID = nullptr;
  StaticFunctions::_fnReportSystemManagerUndo = nullptr;
  // made remembers the first system so the redraw can be checked to reuse it.
  const std::shared_ptr<System> made = system;
  FakeHost::Get().Reset();
  BOOST_TEST(manager.updateSystem(
      0, Domain(1), Id(1, 0),
      ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0), Id(3, 1), Id(4, 0)})},
      system, build));
  // Passing the same system back updates it in place instead of making another.
  BOOST_TEST(system == made);
  BOOST_TEST(manager.systems.size() == 1u);
  // Ducts 2 and 3 and terminal 4 are the exclusive members; the base air handler 1 is not among
  // them.
  BOOST_TEST(system->getExclusiveMemberItems() == (std::set<int32_t>{2, 3, 4}));
  BOOST_TEST(Stamping().empty());

  // Without a system and without a valid start nothing can be built.
  SystemManager empty(0);
  // An invalid root and no system mean nothing is made, and system, which held the earlier result,
  // is reset to null.
  BOOST_TEST(!empty.updateSystem(0, Domain(1), ConnectorID(),
                                 ConnectorIDChains{MakeChain({Id(2, 0), Id(2, 1)})}, system,
                                 build));
  BOOST_TEST(!system);
  BOOST_TEST(empty.systems.empty());
}

BOOST_AUTO_TEST_CASE(RejectedPathOnANewSystemLeavesNothing) {
  DuctHost host;
  // Item 3's list is replaced by a single return-air connector, so the supply-air chain must be
  // refused.
  host.hooks.SetList(3, MakeList({{0, 1, 2, 1}}));  // return air
  SystemManager manager(0);
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  BOOST_TEST(!manager.updateSystem(
      0, Domain(1), Id(1, 0),
      ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)})}, system, build));
  // The refused new system is not kept, yet build is still returned to carry the one error, of
  // level 0.
  BOOST_TEST(manager.systems.empty());
  BOOST_TEST(!system);
  BOOST_REQUIRE(build);
  BOOST_REQUIRE(build->errors.entries.size() == 1u);
  BOOST_TEST(build->errors.entries[0].level == 0);
  // The undo step is reported before the check fails, and no item is filed.
  BOOST_TEST(Stamping() == Calls{"ReportSystemManagerUndo"});

  // With the list hook unset nothing is tried.
  StaticFunctions::_fnLoadConnectorElementList = nullptr;
  FakeHost::Get().Reset();
  // Without the list hook, not even an undo step is reported.
  BOOST_TEST(!manager.updateSystem(0, Domain(1), Id(1, 0), ConnectorIDChains{MakeChain({Id(1, 0)})},
                                   system, build));
  BOOST_TEST(Stamping().empty());
}

BOOST_AUTO_TEST_CASE(MergeKeepsTheSystemThatStartsAtEquipment) {
  DuctHost host;
  SystemManager manager(0);
  // System 1 runs from the duct 5 (no equipment) to the duct 6; system 2
  // from the air handler 1 to the duct 3. The new path joins them.
  auto first = AddSystem(manager, Guid(1), {Id(5, 0)}, {{Id(5, 0), Id(6, 0)}});
  auto second = AddSystem(manager, Guid(2), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}});
  const ConnectorIDChains chains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}),
                                 MakeChain({Id(3, 1), Id(6, 1), Id(6, 0)})};
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  // updateSystem hands back system 2 and removes system 1 from the map.
  BOOST_TEST(manager.updateSystem(0, Domain(1), Id(1, 0), chains, system, build));
  BOOST_TEST(system == second);
  BOOST_TEST(manager.systems.size() == 1u);
  BOOST_TEST(manager.findSystem(Guid(2)));
  BOOST_TEST(first->guid != Guid(1));  // renamed before it went
  // The kept system gains the second chain as a new section.
  BOOST_TEST(second->sections.size() == 2u);
  // The merged system's items are filed under no system first, then the
  // kept system's items under it.
  BOOST_TEST(Stamping() ==
             (Calls{Filed(6, VELGUID()), Filed(2, Guid(2)), Filed(3, Guid(2)), Filed(6, Guid(2))}));
  // The decisions in order: which system starts at equipment, then the
  // start connector's list, then the check against the root.
  const Calls calls = FakeHost::Get().Calls();
  // at gives the position of the first matching call, or calls.size() when it is absent, so an
  // absent call counts as coming after every present one.
  const auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  BOOST_TEST(at("IsEquipment 5:0 1") < at("LoadConnectorElementList 1:0"));
  BOOST_TEST(at("LoadConnectorElementList 1:0") < at("IsFitting 2:0 no list"));
  BOOST_TEST(at("IsFitting 2:0 no list") < at(Filed(6, VELGUID())));
}

BOOST_AUTO_TEST_CASE(KeptSystemAndStartWhenEquipmentDoesNotDecide) {
  // Two systems the path joins: both start at equipment (air handlers 1 and
  // 7), or neither does (duct 5, no base connector). The system holding the
  // root is kept, else the smallest identifier.
  struct Shape {
    Ids bases;
    Ids path;
  };
  const Shape atOne{{Id(1, 0)}, {Id(1, 0), Id(2, 0)}};
  const Shape atSeven{{Id(7, 0)}, {Id(7, 0), Id(3, 0)}};
  const Shape atDuct{{Id(5, 0)}, {Id(5, 0), Id(2, 0)}};
  // bare has no base connector and holds only 3:0.
  const Shape bare{{}, {Id(3, 0)}};
  const struct {
    const char* name;
    Shape first;
    Shape second;
    ConnectorID root;
    int kept;
  } rows[] = {
      {"both at equipment, the second holds the root", atOne, atSeven, Id(3, 0), 2},
      {"both at equipment, no root", atOne, atSeven, ConnectorID(), 1},
      {"neither at equipment, the second holds the root", atDuct, bare, Id(3, 0), 2},
      {"neither at equipment, the root held by none", atDuct, bare, Id(4, 0), 1},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      DuctHost host;
      SystemManager manager(0);
      auto first = AddSystem(manager, Guid(1), row.first.bases, {row.first.path});
      auto second = AddSystem(manager, Guid(2), row.second.bases, {row.second.path});
      std::shared_ptr<System> system;
      std::shared_ptr<SystemBuildHelper> build;
      // The return value is not checked; only which system comes back matters, and the chain
      // touches both systems.
      manager.updateSystem(0, Domain(1), row.root,
                           ConnectorIDChains{MakeChain({Id(2, 0), Id(2, 1), Id(3, 1), Id(3, 0)})},
                           system, build);
      BOOST_TEST(system == (row.kept == 1 ? first : second));
    }
  }

  // A kept system without an equipment start begins at the root when the
  // root is equipment.
  for (const Ids& bases : {Ids{}, Ids{Id(5, 0)}}) {
    DuctHost host;
    SystemManager manager(0);
    auto kept = AddSystem(manager, Guid(1), bases, {{Id(2, 0), Id(2, 1)}});
    std::shared_ptr<System> system;
    std::shared_ptr<SystemBuildHelper> build;
    // The root air handler 1 becomes the build's only root, and the system's connectors now begin
    // at 1:0, while its stored base connectors stay as they were.
    BOOST_TEST(manager.updateSystem(
        0, Domain(1), Id(1, 0),
        ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)})}, system, build));
    BOOST_TEST(system == kept);
    BOOST_TEST((build->roots == std::set<ConnectorID>{Id(1, 0)}));
    BOOST_TEST(Connectors(*kept) == (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}));
    BOOST_TEST(kept->baseConnectors == bases);
  }
}

BOOST_AUTO_TEST_CASE(RejectedMergeChangesNothing) {
  DuctHost host;
  // Duct 6 becomes return air, so merging system 1 through it must fail.
  host.hooks.SetList(6, MakeList({{0, 1, 2, 1}, {1, 1, 2, 1}}));  // return air
  SystemManager manager(0);
  auto first = AddSystem(manager, Guid(1), {Id(5, 0)}, {{Id(5, 0), Id(6, 0)}});
  auto second = AddSystem(manager, Guid(2), {Id(1, 0)}, {{Id(1, 0), Id(2, 0)}});
  // before records system 2's connectors to show the failed merge left them alone.
  const Ids before = Connectors(*second);
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  BOOST_TEST(
      !manager.updateSystem(0, Domain(1), Id(1, 0),
                            ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}),
                                              MakeChain({Id(3, 1), Id(6, 0)})},
                            system, build));
  // Even on failure, the output names the system that would have been kept.
  BOOST_TEST(system == second);
  BOOST_TEST(manager.systems.size() == 2u);
  BOOST_TEST(first->guid == Guid(1));
  BOOST_TEST(manager.systems.at(Guid(1)) == first);
  BOOST_TEST(Connectors(*second) == before);
  BOOST_TEST(Stamping().empty());
  // The refusal is recorded as one error in the build helper.
  BOOST_TEST(build->errors.errorCount() == 1);
}

BOOST_AUTO_TEST_CASE(PathDrawnFromItsFarEndIsTurned) {
  DuctHost host;
  SystemManager manager(0);
  auto kept = AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0)}});
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  // The chain is drawn from duct 3 back to the air handler 1, with no root given.
  const ConnectorIDChains chains{MakeChain({Id(3, 0), Id(2, 1), Id(2, 0), Id(1, 0)})};
  BOOST_TEST(manager.updateSystem(0, Domain(1), ConnectorID(), chains, system, build));
  // The stored section runs from the equipment outward, the reverse of the drawn order, and is
  // marked as starting at a base.
  BOOST_TEST(Connectors(*kept) == (Ids{Id(1, 0), Id(2, 0), Id(2, 1), Id(3, 0)}));
  BOOST_TEST(kept->sections[0].startsAtBase);
  BOOST_TEST(chains[0].getIDs().front() == Id(3, 0));  // the caller's chains stay
}

BOOST_AUTO_TEST_CASE(StartAtEquipmentThatIsGone) {
  // The kept system starts at the air handler 1, which the host no longer
  // has; the air handler 7 at its far end is an end member.
  const ConnectorIDChains chains{MakeChain({Id(7, 0), Id(2, 1), Id(2, 0)})};
  {
    DuctHost host;
    // Item 1 is reported invalid, so the kept system's start is gone.
    FakeHost::Get().SetAnswer("IsValidID2D 1", false);
    SystemManager manager(0);
    auto kept = AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}});
    std::shared_ptr<System> system;
    std::shared_ptr<SystemBuildHelper> build;
    BOOST_TEST(manager.updateSystem(0, Domain(1), ConnectorID(), chains, system, build));
    // The end member 7:0 is added after the old base and becomes the build's root, and the section
    // is rebuilt from it without 1:0.
    BOOST_TEST(kept->baseConnectors == (Ids{Id(1, 0), Id(7, 0)}));
    BOOST_TEST(build->roots.count(Id(7, 0)) == 1u);
    BOOST_TEST(Connectors(*kept) == (Ids{Id(7, 0), Id(2, 1), Id(2, 0)}));
  }
  {
    // No end member exists: only the stamp is renewed.
    DuctHost host;
    FakeHost::Get().SetAnswer("IsValidID2D 1", false);
    // Item 7 is missing too, so no new start can be found.
    FakeHost::Get().SetAnswer("IsItemExists 7", false);
    SystemManager manager(0);
    auto kept = AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}});
    // System 2 holds 2:0, which the chain touches, so it is merged into system 1.
    AddSystem(manager, Guid(2), {}, {{Id(2, 0)}});
    const Ids before = Connectors(*kept);
    std::shared_ptr<System> system;
    std::shared_ptr<SystemBuildHelper> build;
    BOOST_TEST(manager.updateSystem(0, Domain(1), ConnectorID(), chains, system, build));
    BOOST_TEST(system == kept);
    BOOST_TEST(kept->stamp.value != 0);
    BOOST_TEST(Connectors(*kept) == before);
    BOOST_TEST(kept->baseConnectors == Ids{Id(1, 0)});
    // No build helper is returned, and the connectors above are unchanged.
    BOOST_TEST(!build);
    BOOST_TEST(manager.systems.size() == 1u);  // the merge still happened
    // Only item 2 of the merged system 2 is filed, under no system; nothing is filed under system
    // 1.
    BOOST_TEST(Stamping() == Calls{Filed(2, VELGUID())});
  }
  {
    // While the host cannot tell whether an item exists, the start stays.
    DuctHost host;
    // With the validity hook cleared, item 1 is not known to be gone.
    StaticFunctions::_fnIsValidID2D = nullptr;
    SystemManager manager(0);
    auto kept = AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0), Id(2, 1), Id(7, 0)}});
    std::shared_ptr<System> system;
    std::shared_ptr<SystemBuildHelper> build;
    BOOST_TEST(manager.updateSystem(0, Domain(1), ConnectorID(),
                                    ConnectorIDChains{MakeChain({Id(1, 0), Id(2, 0), Id(2, 1)})},
                                    system, build));
    BOOST_TEST(kept->baseConnectors == Ids{Id(1, 0)});
    BOOST_TEST(build->roots.count(Id(1, 0)) == 1u);
    BOOST_TEST(Connectors(*kept) == (Ids{Id(1, 0), Id(2, 0), Id(2, 1)}));
  }
}

BOOST_AUTO_TEST_CASE(AssignmentCopiesEverySystem) {
  MEPHooks hooks;
  SystemManager manager(4);
  auto original = AddSystem(manager, Guid(1), {Id(1, 0)}, {{Id(1, 0), Id(2, 0)}}, L"A");
  // The source manager has a cached list for item 1.
  manager.setConnectorList(1, MakeList({{0, 1, 1, 1}}));

  SystemManager copy;
  copy.setConnectorList(9, MakeList({{0, 1, 1, 1}}));
  // Assignment copies the model and each system into a new object with the same identifier and
  // contents. The target ends with no cached lists: both its own list for item 9 and the source's
  // list are absent.
  copy = manager;
  BOOST_TEST(copy.model == 4);
  BOOST_TEST(copy.connectorLists.empty());
  BOOST_REQUIRE(copy.findSystem(Guid(1)));
  const std::shared_ptr<System> copied = copy.systems.at(Guid(1));
  BOOST_TEST(copied != original);
  BOOST_TEST(copied->guid == Guid(1));
  BOOST_TEST(copied->name == L"A");
  BOOST_TEST(Connectors(*copied) == Connectors(*original));
  // Clearing the copy's sections leaves the original's intact, so the two do not share sections.
  copied->sections.clear();
  BOOST_TEST(original->sections.size() == 1u);

  // The copy constructor also makes new system objects.
  const SystemManager constructed(manager);
  BOOST_TEST(constructed.systems.at(Guid(1)) != original);

  // Assigning a manager to itself keeps everything.
  SystemManager& self = manager;
  // Self-assignment keeps the same system object and the cached list.
  manager = self;
  BOOST_TEST(manager.systems.at(Guid(1)) == original);
  BOOST_TEST(manager.connectorLists.size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
