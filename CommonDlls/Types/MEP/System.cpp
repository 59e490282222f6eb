// The data and membership operations of a system, its sections, the build
// record and the section-shape record. The elements' classes keep their
// virtual tables in Wrenlib, so every function here that reaches into an
// element is kept out of the sanitizer's dynamic type check (see
// ITMLElement.h).
#include "Types/MEP/System.h"

#include <cmath>

#include "Types/Base/Geometry.h"
#include "Types/MEP/StaticFunctions.h"

namespace TypesDll {
namespace MEP {

// Caches one connector element list per item, keyed by item alone: a second add of the same item,
// from any model, loads nothing.
void SystemBuildHelper::add(int32_t model, int32_t item) {
  if (connectorLists.count(item) != 0 || StaticFunctions::_fnLoadConnectorElementList == nullptr) {
    return;
  }
  std::shared_ptr<ConnectorElementList> list;
  // A failed load or a null list is not stored, so a later add for that item asks the host again.
  if (StaticFunctions::_fnLoadConnectorElementList(ConnectorID(model, item, 0), list) && list) {
    connectorLists.emplace(item, std::move(list));
  }
}

std::shared_ptr<ConnectorElementList> SystemBuildHelper::getConnectorElementList(
    int32_t item) const {
  const auto found = connectorLists.find(item);
  // Gives a null pointer for an item never added or whose load failed.
  return found == connectorLists.end() ? nullptr : found->second;
}

TYPES_NO_VPTR_CHECK void VELMEPNetworkAnalyser::setSectionShape(const ConnectorElement& element) {
  radiusSet = element.radiusSet;
  // The radius is kept only when set, so a stale value from an earlier element cannot linger.
  radius = element.radiusSet ? element.radius : 0.0;
  width = element.width;
  height = element.height;
  profile = element.profileType;
  shapeSet = true;
}

TYPES_NO_VPTR_CHECK bool VELMEPNetworkAnalyser::isSameSectionShape(
    const ConnectorElement& element) const {
  // False until setSectionShape has run, and false for any element of another profile.
  if (!shapeSet || profile != element.profileType) return false;
  // Profile 0 with a recorded radius compares radii; getRadius falls back to half the width when
  // the element has no radius of its own.
  if (profile == ProfileType(0) && radiusSet) {
    return std::fabs(element.getRadius() - radius) < TRSm6;
  }
  const auto near = [](double a, double b) { return std::fabs(a - b) < TRSm6; };
  // Width and height may swap: a recorded 200 by 100 matches an element of 100 by 200.
  return (near(width, element.width) && near(height, element.height)) ||
         (near(width, element.height) && near(height, element.width));
}

void System::Section::clear() { *this = Section(); }

void System::Section::set(const ConnectorIDChain& chain, int32_t index_value) {
  connectors = chain.getIDs();
  index = index_value;
}

// On a miss, position is the connector count, for example 3 for three connectors.
bool System::Section::findConnector(const ConnectorID& id, int& position) const {
  for (size_t i = 0; i < connectors.size(); ++i) {
    if (connectors[i] == id) {
      position = static_cast<int>(i);
      return true;
    }
  }
  position = static_cast<int>(connectors.size());
  return false;
}

// Matches by item, whatever the port, unlike findConnector, which needs the whole id to be equal.
bool System::Section::isAMember(const ConnectorID& id) const {
  for (const ConnectorID& held : connectors) {
    if (held.isSameItem(id)) return true;
  }
  return false;
}

std::set<int32_t> System::Section::getAllMemberItems() const {
  std::set<int32_t> items;
  for (const ConnectorID& held : connectors) items.insert(held.item);
  return items;
}

std::wstring System::Section::toListCtrl() const {
  std::wstring text;
  for (const ConnectorID& held : connectors) {
    if (!text.empty()) text += L",";
    text += held.toString();
  }
  return text;
}

// The scan stops at the first connector the chain lacks, with same false. overlaps is set once any
// connector has been found, and same stays true only while each connector sits in the chain at its
// own index.
System::Section::CompareResult System::Section::compare(const ConnectorIDChain& chain,
                                                        const SystemBuildHelper&) const {
  CompareResult result;
  for (size_t i = 0; i < connectors.size(); ++i) {
    int64_t position = 0;
    if (!chain.find(connectors[i], position)) {
      result.same = false;
      break;
    }
    result.overlaps = true;
    result.same = result.same && position == static_cast<int64_t>(i);
  }
  return result;
}

// Every connector of the section is passed with the same section index.
void System::Section::foreach_items(const std::function<void(const ConnectorID&, int)>& fn) const {
  for (const ConnectorID& held : connectors) fn(held, index);
}

System::System(int32_t model_value) : model(model_value) {}

// sectionIndex receives the section's own index field, not its place in sections, and may be null.
bool System::findConnector(const ConnectorID& id, int* sectionIndex) const {
  for (const Section& section : sections) {
    int position = 0;
    if (section.findConnector(id, position)) {
      if (sectionIndex != nullptr) *sectionIndex = section.index;
      return true;
    }
  }
  return false;
}

bool System::isAMember(const ConnectorID& id) const {
  for (const Section& section : sections) {
    if (section.isAMember(id)) return true;
  }
  return false;
}

bool System::findBaseConnector(const ConnectorID& id) const {
  for (const ConnectorID& base : baseConnectors) {
    if (base == id) return true;
  }
  return false;
}

bool System::isBaseMember(const ConnectorID& id) const {
  for (const ConnectorID& base : baseConnectors) {
    if (base.isSameItem(id)) return true;
  }
  return false;
}

void System::addBaseConnector(const ConnectorID& id) {
  // touch runs even when the connector was already there.
  if (!findBaseConnector(id)) baseConnectors.push_back(id);
  touch();
}

std::set<int32_t> System::getAllMemberItems() const {
  std::set<int32_t> items;
  for (const Section& section : sections) {
    for (const ConnectorID& held : section.connectors) items.insert(held.item);
  }
  return items;
}

std::set<int32_t> System::getExclusiveMemberItems() const {
  std::set<int32_t> items = getAllMemberItems();
  // Items that carry a base connector, on any port, are dropped from the section members.
  for (const ConnectorID& base : baseConnectors) items.erase(base.item);
  return items;
}

// The order is: a valid base connector that is equipment of the domain, then the first section
// whose front or back is such equipment, then the front of the first section. An empty id is
// returned while the list hook is unset.
ConnectorID System::getRootConnector() const {
  if (StaticFunctions::_fnLoadConnectorElementList == nullptr) return ConnectorID();
  ConnectorID root;
  for (const ConnectorID& base : baseConnectors) {
    // When no base connector is valid, the loop ends on the last one, which is invalid, so the
    // section searches run.
    root = base;
    if (base.isValid()) break;
  }
  if (root.isValid() && !root.isEquipment(domain)) root = ConnectorID();
  if (!root.isValid()) {
    for (const Section& section : sections) {
      if (section.connectors.empty()) continue;
      if (section.connectors.front().isEquipment(domain)) {
        root = section.connectors.front();
        break;
      }
      if (section.connectors.back().isEquipment(domain)) {
        root = section.connectors.back();
        break;
      }
    }
  }
  if (!root.isValid() && !sections.empty() && !sections.front().connectors.empty()) {
    root = sections.front().connectors.front();
  }
  return root;
}

void System::foreach_items(const std::function<void(const ConnectorID&, int)>& fn) const {
  for (const Section& section : sections) section.foreach_items(fn);
}

// Name "S" with sections holding A,B and C gives "S Sections: ((A,B)(C))", each connector in its
// own toString form.
std::wstring System::toListCtrl() const {
  std::wstring text = name;
  if (sections.empty()) return text;
  text += L" Sections: (";
  for (const Section& section : sections) text += L"(" + section.toListCtrl() + L")";
  return text + L")";
}

void System::clear() {
  name.clear();
  description.clear();
  domain = DomainNone;
  systemType = SystemTypes::Undefined;
  systemTypeID = VELGUID();
  propertySets = Property::Sets();
  ne = 0;
  nen = 0;
  ss = 0;
  // Section numbering starts again at 1.
  nextSectionIndex = 1;
  sections.clear();
  baseConnectors.clear();
  // Unlike touch, this bumps revision without updating stamp.
  ++revision;
}

void System::touch() {
  stamp.update();
  ++revision;
}

std::string System::getSystemTypeNameBySystemTypeID(const VELGUID& id) {
  // Each of these static wrappers returns its empty or false default while its hook is null.
  return _fnGetGetNameBySystemTypeID == nullptr ? std::string() : _fnGetGetNameBySystemTypeID(id);
}

SystemTypes::NamedSystemTypes System::getSystemTypeWithNamesAndGUIDsByType(Domain domain_value,
                                                                           SystemTypes::Type type) {
  return _fnGetSystemTypeWithNamesAndGUIDsByType == nullptr
             ? NamedSystemTypes()
             : _fnGetSystemTypeWithNamesAndGUIDsByType(domain_value, type);
}

SystemTypes::Type System::getSystemTypeBySystemTypeID(const VELGUID& id) {
  return _fnGetSystemTypeBySystemTypeID == nullptr ? SystemTypes::Undefined
                                                   : _fnGetSystemTypeBySystemTypeID(id);
}

VELGUID System::getFirstSystemTypeIDByType(SystemTypes::Type type) {
  return _fnGetFirstSystemTypeIDByType == nullptr ? VELGUID() : _fnGetFirstSystemTypeIDByType(type);
}

bool System::isSystemTypeExists(const VELGUID& id) {
  return _fnIsSystemTypeExists != nullptr && _fnIsSystemTypeExists(id);
}

bool System::isItemExists(int32_t item) {
  return _fnIsItemExists != nullptr && _fnIsItemExists(item);
}

bool System::updateSystem(const ConnectorID& id, bool flag) {
  return _fnUpdateSystem != nullptr && _fnUpdateSystem(id, flag);
}

bool System::isFitting(const ConnectorID& id, ConnectorElementList* list) {
  return _fnIsFitting != nullptr && _fnIsFitting(id, list);
}

}  // namespace MEP
}  // namespace TypesDll
