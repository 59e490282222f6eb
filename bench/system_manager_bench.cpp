// The system manager's two hot paths, each over 10^3 to 10^5 items with the
// growth fitted, beside plain standard containers doing the same search work:
//  - updateSystem: the host redraws a supply-air network of n connectors (a
//    trunk from an air handler with a branch off every trunk item) that one
//    system already holds; the manager finds the touched system, checks
//    every connector against the air handler, rebuilds the sections and
//    files the items. The reference builds the same key set, scans the
//    systems for it, looks up every connector's element in a hash map of the
//    host's lists, compares domain and type, copies the chains into sections
//    and collects the item sets. Items are connectors.
//  - findSystemByConnector: n systems of ten connectors each, asked for a
//    connector of the last one (the full scan in identifier order). The
//    reference scans a std::map of the same identifiers to key vectors.
//    Items are systems.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/StaticFunctions.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemManager.h"

namespace {

using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::ConnectorElementList;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::ConnectorIDChain;
using TypesDll::MEP::ConnectorIDChains;
using TypesDll::MEP::Domain;
using TypesDll::MEP::StaticFunctions;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemBuildHelper;
using TypesDll::MEP::SystemManager;
using TypesDll::MEP::SystemTypes;

// Connectors per branch item and items per branch.
constexpr int kBranchItems = 49;

VELGUID GuidOf(int n) {
  VELGUID id;
  std::memcpy(id.data + 12, &n, sizeof n);
  std::reverse(id.data + 12, id.data + 16);  // byte order follows n
  id.data[0] = 0x5A;
  return id;
}

// The host's lists by item, as the hooks below hand them out.
std::vector<std::shared_ptr<ConnectorElementList>>& Lists() {
  static std::vector<std::shared_ptr<ConnectorElementList>> lists;
  return lists;
}

std::shared_ptr<ConnectorElementList> MakeItem(int item, int ports) {
  auto list = std::make_shared<ConnectorElementList>();
  for (int port = 0; port < ports; ++port) {
    auto element = std::make_shared<ConnectorElement>(GuidOf(item * 4 + port));
    element->number = port;
    element->domain = TypesDll::MEP::DomainMechanical;
    element->systemType = SystemTypes::SupplyAir;
    element->profileType = TypesDll::MEP::ProfileType(1);
    list->elements[element->guid] = element;
  }
  return list;
}

// A trunk from the air handler 1:0 through trunk items of three ports (in,
// out, branch), with a branch of kBranchItems two-port items off each. The
// trunk is the first chain, so every branch starts on an item already in
// the build record. Fills the host's lists.
ConnectorIDChains Network(int connectors) {
  const int trunkItems = std::max(1, connectors / (3 + 2 * kBranchItems));
  Lists().assign(2 + trunkItems * (1 + kBranchItems), nullptr);
  Lists()[1] = MakeItem(1, 1);
  std::vector<ConnectorID> trunk = {ConnectorID(0, 1, 0)};
  ConnectorIDChains chains(1);
  int next = 2;
  std::vector<int> tees;
  for (int t = 0; t < trunkItems; ++t) {
    const int item = next++;
    Lists()[item] = MakeItem(item, 3);
    trunk.push_back(ConnectorID(0, item, 0));
    trunk.push_back(ConnectorID(0, item, 1));
    tees.push_back(item);
  }
  chains[0] = trunk;
  for (const int tee : tees) {
    std::vector<ConnectorID> branch = {ConnectorID(0, tee, 2)};
    for (int b = 0; b < kBranchItems; ++b) {
      const int item = next++;
      Lists()[item] = MakeItem(item, 2);
      branch.push_back(ConnectorID(0, item, 0));
      branch.push_back(ConnectorID(0, item, 1));
    }
    chains.emplace_back();
    chains.back() = branch;
  }
  return chains;
}

size_t CountConnectors(const ConnectorIDChains& chains) {
  size_t count = 0;
  for (const ConnectorIDChain& chain : chains) count += chain.size();
  return count;
}

// A host that answers from Lists(): item 1 is the only equipment, nothing
// is a fitting or a link, filing an item costs nothing.
struct Host {
  Host() {
    StaticFunctions::_fnLoadConnectorElementList = [](const ConnectorID& id,
                                                      std::shared_ptr<ConnectorElementList>& list) {
      if (id.item < 0 || static_cast<size_t>(id.item) >= Lists().size()) return false;
      list = Lists()[id.item];
      return list != nullptr;
    };
    StaticFunctions::_fnIsEquipment = [](const ConnectorID& id, Domain) { return id.item == 1; };
    StaticFunctions::_fnIsMEPLink = [](const ConnectorID&) { return false; };
    StaticFunctions::_fnSetMEPSystemID = [](int, int, const VELGUID&) { return true; };
    SystemTypes::_fnIsFitting = [](const ConnectorID&, ConnectorElementList*) { return false; };
  }
  ~Host() {
    StaticFunctions::_fnLoadConnectorElementList = nullptr;
    StaticFunctions::_fnIsEquipment = nullptr;
    StaticFunctions::_fnIsMEPLink = nullptr;
    StaticFunctions::_fnSetMEPSystemID = nullptr;
    SystemTypes::_fnIsFitting = nullptr;
  }
};

void BM_UpdateSystem(benchmark::State& state) {
  Host host;
  const ConnectorIDChains chains = Network(static_cast<int>(state.range(0)));
  const ConnectorID root(0, 1, 0);
  SystemManager manager(0);
  std::shared_ptr<System> system;
  std::shared_ptr<SystemBuildHelper> build;
  if (!manager.updateSystem(0, TypesDll::MEP::DomainMechanical, root, chains, system, build)) {
    state.SkipWithError("the network was refused");
    return;
  }
  for (auto _ : state) {
    build.reset();
    const bool ok =
        manager.updateSystem(0, TypesDll::MEP::DomainMechanical, root, chains, system, build);
    benchmark::DoNotOptimize(ok);
  }
  const size_t n = CountConnectors(chains);
  state.SetComplexityN(static_cast<int64_t>(n));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_UpdateSystem)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same search work in plain containers: the chains' key set, a scan of
// the systems for it, each connector's element from a hash map of lists
// (domain and type compared with the air handler's), the chains copied into
// sections, and the member item sets before and after.
void BM_Reference_UpdateSystem(benchmark::State& state) {
  const ConnectorIDChains chains = Network(static_cast<int>(state.range(0)));
  std::unordered_map<int32_t, std::shared_ptr<ConnectorElementList>> lists;
  for (size_t item = 0; item < Lists().size(); ++item) {
    if (Lists()[item]) lists.emplace(static_cast<int32_t>(item), Lists()[item]);
  }
  std::map<VELGUID, std::vector<std::vector<ConnectorID>>> systems;
  for (const ConnectorIDChain& chain : chains) systems[GuidOf(1)].push_back(chain.getIDs());
  const ConnectorElement& rootElement = *lists.at(1)->findConnectorBy(0);
  for (auto _ : state) {
    std::unordered_set<uint64_t> keys;
    for (const ConnectorIDChain& chain : chains) {
      for (const ConnectorID& id : chain.getIDs()) keys.insert(id.key);
    }
    std::vector<VELGUID> touched;
    for (const auto& entry : systems) {
      bool holds = false;
      for (const auto& section : entry.second) {
        for (const ConnectorID& id : section) holds = holds || keys.count(id.key) != 0;
      }
      if (holds) touched.push_back(entry.first);
    }
    std::set<int32_t> before;
    for (const auto& section : systems.at(touched.front())) {
      for (const ConnectorID& id : section) before.insert(id.item);
    }
    bool accepted = true;
    for (const ConnectorIDChain& chain : chains) {
      for (const ConnectorID& id : chain.getIDs()) {
        const auto element = lists.at(id.item)->findConnectorBy(id.port);
        accepted = accepted && element->domain == rootElement.domain &&
                   element->systemType == rootElement.systemType;
      }
    }
    std::vector<std::vector<ConnectorID>> sections;
    for (const ConnectorIDChain& chain : chains) sections.push_back(chain.getIDs());
    std::set<int32_t> after;
    for (const auto& section : sections) {
      for (const ConnectorID& id : section) after.insert(id.item);
    }
    systems.at(touched.front()) = std::move(sections);
    benchmark::DoNotOptimize(accepted);
    benchmark::DoNotOptimize(after.size() + before.size());
  }
  const size_t n = CountConnectors(chains);
  state.SetComplexityN(static_cast<int64_t>(n));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_Reference_UpdateSystem)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// System s holds the connectors (0, 10 s + k, 0) for k = 1 to 9 in one
// section, with the first as base connector.
SystemManager ManySystems(int count) {
  SystemManager manager(0);
  for (int s = 0; s < count; ++s) {
    auto system = std::make_shared<System>(0);
    system->guid = GuidOf(s);
    System::Section section;
    for (int k = 1; k <= 9; ++k) section.connectors.push_back(ConnectorID(0, 10 * s + k, 0));
    section.index = 1;
    system->sections.push_back(section);
    system->baseConnectors.push_back(section.connectors.front());
    manager.systems[system->guid] = system;
  }
  return manager;
}

void BM_FindSystemByConnector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const SystemManager manager = ManySystems(count);
  const ConnectorID wanted(0, 10 * (count - 1) + 9, 0);
  std::shared_ptr<System> found;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.findSystemByConnector(wanted, found));
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindSystemByConnector)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// The same scan over a std::map of the same identifiers to each system's
// section keys and base keys.
void BM_Reference_FindSystemByConnector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  struct Keys {
    std::vector<uint64_t> sections;
    std::vector<uint64_t> bases;
  };
  std::map<VELGUID, Keys> systems;
  for (int s = 0; s < count; ++s) {
    Keys& keys = systems[GuidOf(s)];
    for (int k = 1; k <= 9; ++k) keys.sections.push_back(ConnectorID::makeKey(0, 10 * s + k, 0));
    keys.bases.push_back(keys.sections.front());
  }
  const uint64_t wanted = ConnectorID::makeKey(0, 10 * (count - 1) + 9, 0);
  for (auto _ : state) {
    const VELGUID* found = nullptr;
    for (const auto& entry : systems) {
      const Keys& keys = entry.second;
      if (std::find(keys.sections.begin(), keys.sections.end(), wanted) != keys.sections.end() ||
          std::find(keys.bases.begin(), keys.bases.end(), wanted) != keys.bases.end()) {
        found = &entry.first;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Reference_FindSystemByConnector)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
