// The system manager: creation, naming and look-up of systems, the rebuild
// and merge of a drawn path, and the cache of the host's connector lists.
// Functions that copy or read connector elements are kept out of the
// sanitizer's dynamic type check (see ITMLElement.h).
#include "Types/MEP/SystemManager.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"
#include "Types/Elements/PropertyValue.h"
#include "Types/MEP/StaticFunctions.h"

namespace TypesDll {
namespace MEP {

namespace {

// Files `item` under the system `id` with the host (the empty identifier:
// under none), while the hook is set.
void FileItem(int32_t model, int32_t item, const VELGUID& id) {
  if (StaticFunctions::_fnSetMEPSystemID != nullptr) {
    StaticFunctions::_fnSetMEPSystemID(model, item, id);
  }
}

// Whether `system` holds a connector with the key of `id`, in its sections
// or among its base connectors.
bool HoldsConnector(const System& system, const ConnectorID& id) {
  return system.findConnector(id) || system.findBaseConnector(id);
}

// The property set every new system carries for the host's calculations.
Property::Set InternalPropertySet() {
  Property::Set set;
  set.ID = VELGUID::generate().ToCompactWString();
  set.name = L"MEPCalculation_Internal";
  set.kind = 5;
  Property::Info rcd;
  rcd.name = L"RCD";
  rcd.kind = 2;
  rcd.readOnly = false;
  rcd.value = Property::Value(5.0, L"IfcReal");
  rcd.value.valueSource = 1;
  set.properties.push_back(std::move(rcd));
  return set;
}

SystemManager::Systems CopySystems(const SystemManager::Systems& systems) {
  SystemManager::Systems copies;
  for (const auto& entry : systems) {
    copies.emplace_hint(copies.end(), entry.first, std::make_shared<System>(*entry.second));
  }
  return copies;
}

}  // namespace

SystemManager::SystemManager(int32_t model_value) : model(model_value) {}

SystemManager::SystemManager(const SystemManager& other)
    : systems(CopySystems(other.systems)), model(other.model) {}

SystemManager& SystemManager::operator=(const SystemManager& other) {
  // Copied apart before it is swapped in, so a failing copy leaves this
  // manager as it was; the copy's cache is empty, as in any copy.
  if (this == &other) return *this;
  SystemManager copy(other);
  swap(copy);
  return *this;
}

void SystemManager::swap(SystemManager& other) noexcept {
  systems.swap(other.systems);
  std::swap(model, other.model);
  connectorLists.swap(other.connectorLists);
}

SystemManager::~SystemManager() = default;

bool SystemManager::getSystem(const VELGUID& id, std::shared_ptr<System>& system) const {
  const auto found = systems.find(id);
  if (found == systems.end()) return false;
  system = found->second;
  return true;
}

bool SystemManager::getSystem(const VELGUID& id, const System*& system) const {
  const auto found = systems.find(id);
  if (found == systems.end()) return false;
  system = found->second.get();
  return true;
}

bool SystemManager::findSystem(const VELGUID& id) const { return systems.count(id) != 0; }

bool SystemManager::deleteSystem(const VELGUID& id) { return systems.erase(id) != 0; }

void SystemManager::foreach (const std::function<void(const std::shared_ptr<System>&)>& fn) const {
  // A snapshot, so `fn` may change the map without breaking the walk.
  const Systems snapshot = systems;
  for (const auto& entry : snapshot) fn(entry.second);
}

bool SystemManager::isSystemNameExists(const std::wstring& name) const {
  for (const auto& entry : systems) {
    if (entry.second->name == name) return true;
  }
  return false;
}

std::wstring SystemManager::autoGenerateName(Domain domain_value, SystemTypes::Type type) const {
  std::wstring prefix = SystemTypes::getDomainWord(domain_value);
  if (!prefix.empty()) prefix += L" ";
  prefix += SystemTypes::getClassificationName(type) + L" ";
  // One pass over the names, then the first free number; at most one more
  // than there are systems is tried.
  std::unordered_set<std::wstring> taken;
  for (const auto& entry : systems) {
    const std::wstring& name = entry.second->name;
    if (name.compare(0, prefix.size(), prefix) == 0) taken.insert(name);
  }
  for (uint64_t n = 1;; ++n) {
    std::wstring candidate = prefix + std::to_wstring(n);
    if (taken.count(candidate) == 0) return candidate;
  }
}

bool SystemManager::createSystem(int32_t /*model_value*/, Domain domain_value,
                                 SystemTypes::Type type, const VELGUID& systemTypeID,
                                 const std::wstring& name, std::shared_ptr<System>& system) {
  auto created = std::make_shared<System>(model);
  created->init(VELGUID::generate(), nullptr);
  // A failed generator gives the empty identifier; storing under it (or
  // under a taken one) would replace another system.
  if (created->guid.empty() || systems.count(created->guid) != 0) return false;
  created->domain = domain_value;
  created->systemType = type;
  created->systemTypeID = systemTypeID;
  created->name = name.empty() ? autoGenerateName(domain_value, type) : name;
  created->propertySets.Add(InternalPropertySet());
  systems.emplace(created->guid, created);
  system = std::move(created);
  return true;
}

bool SystemManager::findSystemByConnector(const ConnectorID& id,
                                          std::shared_ptr<System>& system) const {
  for (const auto& entry : systems) {
    if (HoldsConnector(*entry.second, id)) {
      system = entry.second;
      return true;
    }
  }
  return false;
}

bool SystemManager::isMemberOfAnySystemByConnector(const ConnectorID& id) const {
  std::shared_ptr<System> system;
  return findSystemByConnector(id, system);
}

bool SystemManager::findSystemsByID(const ConnectorID& id, std::set<VELGUID>& ids) const {
  ids.clear();
  for (const auto& entry : systems) {
    if (entry.second->isAMember(id) || entry.second->isBaseMember(id)) ids.insert(entry.first);
  }
  return !ids.empty();
}

bool SystemManager::isParentOfASystem(const ConnectorID& id, VELGUID& systemID) const {
  if (!id.isValid()) return false;
  for (const auto& entry : systems) {
    const ConnectorID root = entry.second->getRootConnector();
    if (root.isValid() && root == id) {
      systemID = entry.first;
      return true;
    }
  }
  return false;
}

bool SystemManager::isParentElementOfAnySystems(const ConnectorID& id, const VELGUID* systemTypeID,
                                                std::set<VELGUID>& ids) const {
  // Read before `ids` is emptied: the identifier may be one of its members.
  const bool filtered = systemTypeID != nullptr;
  const VELGUID wanted = filtered ? *systemTypeID : VELGUID();
  ids.clear();
  if (!id.isValid()) return false;
  for (const auto& entry : systems) {
    const ConnectorID root = entry.second->getRootConnector();
    if (!root.isValid() || !root.isSameItem(id)) continue;
    if (filtered && entry.second->systemTypeID != wanted) continue;
    ids.insert(entry.first);
  }
  return !ids.empty();
}

bool SystemManager::hasParentSystem(const VELGUID& id, VELGUID& parentID) const {
  // Read before the answer is cleared: one identifier may serve as both, to
  // walk up from system to parent system.
  const VELGUID child_id = id;
  parentID = VELGUID();
  const auto found = systems.find(child_id);
  if (found == systems.end()) return false;
  const ConnectorID root = found->second->getRootConnector();
  if (!root.isValid()) return false;
  for (const auto& entry : systems) {
    if (entry.first == child_id) continue;
    for (const ConnectorID& end : entry.second->getEndMemberItems()) {
      if (end.isSameItem(root)) {
        parentID = entry.first;
        return true;
      }
    }
  }
  return false;
}

bool SystemManager::updateSystem(const VELGUID& id) {
  const auto found = systems.find(id);
  if (found == systems.end()) return false;
  // Without the hook no item can be shown to exist, and deleting the
  // system on that ground would lose it.
  if (SystemTypes::_fnIsItemExists == nullptr) return false;
  // Held here: the host may change the manager while it rebuilds.
  const std::shared_ptr<System> system = found->second;
  for (const ConnectorID& base : system->baseConnectors) {
    if (System::isItemExists(base.item)) return System::updateSystem(base, true);
  }
  for (const int32_t item : system->getAllMemberItems()) {
    if (System::isItemExists(item)) {
      return System::updateSystem(ConnectorID(system->model, item, -1), false);
    }
  }
  systems.erase(id);
  return true;
}

TYPES_NO_VPTR_CHECK bool SystemManager::updateSystem(int32_t model_value, Domain domain_value,
                                                     const ConnectorID& root,
                                                     const ConnectorIDChains& chains,
                                                     std::shared_ptr<System>& system,
                                                     std::shared_ptr<SystemBuildHelper>& build) {
  // The root may be a connector of the caller's `system`, which step 3 lets
  // go and later steps may change.
  const ConnectorID path_root = root;
  // 1. The systems the path touches: every one holding a chain's connector
  // (one pass over the systems against the chains' keys), and the one
  // holding the root.
  std::unordered_set<uint64_t> keys;
  for (const ConnectorIDChain& chain : chains) {
    for (const ConnectorID& id : chain.getIDs()) keys.insert(id.key);
  }
  Systems touched;
  for (const auto& entry : systems) {
    const System& held = *entry.second;
    bool holds = false;
    for (const System::Section& section : held.sections) {
      for (const ConnectorID& id : section.connectors) {
        if (keys.count(id.key) != 0) {
          holds = true;
          break;
        }
      }
      if (holds) break;
    }
    for (size_t i = 0; !holds && i < held.baseConnectors.size(); ++i) {
      holds = keys.count(held.baseConnectors[i].key) != 0;
    }
    if (holds) touched.insert(entry);
  }
  for (auto it = systems.begin(); path_root.isValid() && it != systems.end(); ++it) {
    if (HoldsConnector(*it->second, path_root)) {
      touched.insert(*it);
      break;
    }
  }

  // 2. The path runs from equipment; the caller's chains are copied only
  // when they must be turned.
  const ConnectorIDChains* oriented = &chains;
  ConnectorIDChains turned;
  int position = -1;
  if (!chains.findEquipment(position, domain_value, true) &&
      chains.findEquipment(position, domain_value, false)) {
    turned = chains;
    turned.reverse();
    oriented = &turned;
  }
  const ConnectorIDChains& oriented_chains = *oriented;

  // 3.
  system.reset();

  // 4. The kept system; the others are merged into it, which is done only
  // once the call succeeds, so a refused path loses nothing.
  std::shared_ptr<System> kept;
  std::vector<std::shared_ptr<System>> merged;
  if (!touched.empty()) {
    if (touched.size() == 1) {
      kept = touched.begin()->second;
    } else {
      std::shared_ptr<System> atEquipment;
      int equipmentCount = 0;
      for (const auto& entry : touched) {
        const System& candidate = *entry.second;
        if (!candidate.baseConnectors.empty() &&
            candidate.baseConnectors.front().isEquipment(candidate.domain)) {
          atEquipment = entry.second;
          ++equipmentCount;
        }
      }
      if (equipmentCount == 1) kept = atEquipment;
      for (auto it = touched.begin(); !kept && path_root.isValid() && it != touched.end(); ++it) {
        if (HoldsConnector(*it->second, path_root)) kept = it->second;
      }
      if (!kept) kept = touched.begin()->second;
    }
    for (const auto& entry : touched) {
      if (entry.second != kept) merged.push_back(entry.second);
    }
    system = kept;
  }
  const auto commitMerge = [&] {
    for (const std::shared_ptr<System>& other : merged) {
      const VELGUID former = other->guid;
      other->generateGUID(true);
      for (const int32_t item : other->getExclusiveMemberItems()) {
        FileItem(model_value, item, VELGUID());
      }
      systems.erase(former);
    }
  };

  // The kept system as it was, restored when the call fails.
  std::unique_ptr<System> backup;
  if (kept) backup = std::make_unique<System>(*kept);
  const auto restore = [&] {
    if (kept) *kept = *backup;
  };

  ConnectorID start = path_root;
  if (kept) {
    start = kept->baseConnectors.empty() ? ConnectorID() : kept->baseConnectors.front();
    if (start != path_root) {
      const bool startIsEquipment = start.isValid() && start.isEquipment(kept->domain);
      // While the existence hook is unset the start's item counts as present.
      if (startIsEquipment && StaticFunctions::_fnIsValidID2D != nullptr &&
          !StaticFunctions::_fnIsValidID2D(start.item, false)) {
        ConnectorID replacement;
        for (const ConnectorID& end : kept->getEndMemberItems()) {
          if (System::isItemExists(end.item) && end.isEquipment(kept->domain)) {
            replacement = end;
            break;
          }
        }
        if (!replacement.isValid()) {
          commitMerge();
          kept->touch();
          return true;
        }
        kept->addBaseConnector(replacement);
        start = replacement;
      } else if (!start.isValid() || (!startIsEquipment && path_root.isEquipment(kept->domain))) {
        start = path_root;
      }
    }
  }

  // 5. The start connector's element.
  if (StaticFunctions::_fnLoadConnectorElementList == nullptr) {
    restore();
    return false;
  }
  std::shared_ptr<ConnectorElementList> startList;
  std::shared_ptr<ConnectorElement> startElement;
  if (start.isValid()) {
    if (StaticFunctions::_fnLoadConnectorElementList(start, startList) && startList) {
      startElement = startList->findConnectorBy(start.port);
    }
    if (!startElement) {
      restore();
      return false;
    }
  }

  // 6.
  if (!build) build = std::make_shared<SystemBuildHelper>();
  if (start.isValid()) {
    build->roots.insert(start);
    build->connectorLists[start.item] = startList;
  }

  // 7. A new system from the start connector.
  std::shared_ptr<System> target = kept;
  if (!target) {
    if (!start.isValid()) return false;
    if (StaticFunctions::_fnReportSystemManagerUndo != nullptr) {
      StaticFunctions::_fnReportSystemManagerUndo();
    }
    const Domain elementDomain = startElement->domain;
    const SystemTypes::Type elementType = startElement->systemType;
    if (!createSystem(model_value, elementDomain, elementType,
                      System::getFirstSystemTypeIDByType(elementType), std::wstring(), target)) {
      return false;
    }
    if (start.isEquipment(elementDomain)) target->addBaseConnector(start);
    system = target;
  }

  // 8. The chains become the sections.
  const std::set<int32_t> before = target->getExclusiveMemberItems();
  if (!target->insertChains(oriented_chains, *build)) {
    if (kept) {
      restore();
    } else {
      systems.erase(target->guid);
      system.reset();
    }
    return false;
  }
  commitMerge();
  const std::set<int32_t> after = target->getExclusiveMemberItems();
  for (const int32_t item : after) FileItem(target->model, item, target->guid);
  for (const int32_t item : before) {
    if (after.count(item) == 0) FileItem(target->model, item, VELGUID());
  }
  return true;
}

bool SystemManager::isConnectable(const ConnectorID& a, const ConnectorID& b,
                                  Errors& errors) const {
  // A fitting stands for the first valid base connector of its system.
  const auto effective = [this](const ConnectorID& id) {
    if (!id.isFitting()) return id;
    std::shared_ptr<System> holder;
    if (!findSystemByConnector(id, holder) || holder->baseConnectors.empty()) {
      return ConnectorID();
    }
    for (const ConnectorID& base : holder->baseConnectors) {
      if (base.isValid()) return base;
    }
    return holder->baseConnectors.back();
  };
  const ConnectorID first = effective(a);
  const ConnectorID second = effective(b);
  if (!first.isValid() || !second.isValid()) return true;
  Domain domainA = DomainNone, domainB = DomainNone;
  SystemTypes::Type typeA = SystemTypes::Undefined, typeB = SystemTypes::Undefined;
  Direction directionA = Direction(0), directionB = Direction(0);
  if (!System::fillConnInfo(first, domainA, typeA, directionA) ||
      !System::fillConnInfo(second, domainB, typeB, directionB)) {
    return false;
  }
  return System::isConnectable(&domainA, &domainB, &errors) &&
         System::isConnectable(&typeA, &typeB, &errors);
}

std::shared_ptr<ConnectorElementList> SystemManager::getConnectorList(int32_t item, bool flag) {
  if (StaticFunctions::_fnLoadConnectorElementListKey == nullptr) return nullptr;
  ConnectorElementListKey key;
  if (!StaticFunctions::_fnLoadConnectorElementListKey(item, key, flag) || key.empty()) {
    return nullptr;
  }
  const auto cached = connectorLists.find(item);
  if (cached != connectorLists.end() && cached->second &&
      cached->second->key == static_cast<const std::vector<uint8_t>&>(key)) {
    return cached->second;
  }
  if (StaticFunctions::_fnLoadConnectorElementList == nullptr) return nullptr;
  std::shared_ptr<ConnectorElementList> list;
  if (!StaticFunctions::_fnLoadConnectorElementList(ConnectorID(model, item, 0), list) || !list) {
    return nullptr;
  }
  connectorLists[item] = list;
  return list;
}

std::shared_ptr<ConnectorElementList> SystemManager::getConnectorList(const ConnectorID& id) {
  if (id.model != model) return nullptr;
  return getConnectorList(id.item, false);
}

void SystemManager::setConnectorList(int32_t item, std::shared_ptr<ConnectorElementList> list) {
  connectorLists[item] = std::move(list);
}

TYPES_NO_VPTR_CHECK ConnectorElement* SystemManager::getConnectorElement(const ConnectorID& id) {
  const std::shared_ptr<ConnectorElementList> list = getConnectorList(id);
  if (!list) return nullptr;
  return list->findConnectorBy(id.port).get();
}

TYPES_NO_VPTR_CHECK bool SystemManager::getConnectorElement(const ConnectorID& id,
                                                            ConnectorElement& element) {
  const ConnectorElement* found = getConnectorElement(id);
  if (found == nullptr) return false;
  element = *found;
  return true;
}

TYPES_NO_VPTR_CHECK bool SystemManager::getConnectorElement(int32_t item, const VELGUID& elementID,
                                                            ConnectorElement& element) {
  const std::shared_ptr<ConnectorElementList> list = getConnectorList(item, false);
  const std::shared_ptr<ConnectorElement> found = list ? list->find(elementID) : nullptr;
  if (!found) return false;
  element = *found;
  return true;
}

bool SystemManager::getConnectorElement(int32_t item, const std::string& elementID,
                                        ConnectorElement& element) {
  return getConnectorElement(item, VELGUID::generate(elementID), element);
}

TYPES_NO_VPTR_CHECK bool SystemManager::getConnectorID(int32_t item, const VELGUID& elementID,
                                                       ConnectorID& id) {
  const std::shared_ptr<ConnectorElementList> list = getConnectorList(item, false);
  const std::shared_ptr<ConnectorElement> found = list ? list->find(elementID) : nullptr;
  if (!found) return false;
  id.set(model, item, found->number);
  return true;
}

bool SystemManager::getConnectorID(int32_t item, const std::string& elementID, ConnectorID& id) {
  return getConnectorID(item, VELGUID::generate(elementID), id);
}

TYPES_NO_VPTR_CHECK ConnectorFilter SystemManager::generateConnectorFilter(const ConnectorID& id) {
  ConnectorFilter filter;
  std::shared_ptr<System> holder;
  if (findSystemByConnector(id, holder)) {
    filter.domain = holder->domain;
    filter.systemType = holder->systemType;
  } else if (const ConnectorElement* element = getConnectorElement(id)) {
    filter.domain = element->domain;
    filter.systemType = element->systemType;
  }
  return filter;
}

}  // namespace MEP
}  // namespace TypesDll
