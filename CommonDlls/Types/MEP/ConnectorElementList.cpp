// The elements' classes keep their virtual tables in Wrenlib, so every
// function here that reaches into an element is kept out of the sanitizer's
// dynamic type check (see ITMLElement.h).
#include "Types/MEP/ConnectorElementList.h"

#include <exception>
#include <utility>

namespace TypesDll {
namespace MEP {

ConnectorElementList_base::~ConnectorElementList_base() = default;

ConnectorElementList::~ConnectorElementList() = default;

// A linear scan of the whole map, since the map is keyed by identifier and not by number; with no
// match every entry is visited.
TYPES_NO_VPTR_CHECK std::shared_ptr<ConnectorElement> ConnectorElementList_base::findConnectorBy(
    int number) const {
  for (const auto& entry : elements) {
    if (entry.second && entry.second->number == number) return entry.second;
  }
  return nullptr;
}

std::set<VELGUID> ConnectorElementList_base::getConnectorIDs() const {
  std::set<VELGUID> ids;
  for (const auto& entry : elements) {
    // The map yields its keys in ascending order, so each identifier belongs at the end of the set
    // and the end hint makes each insert cheap. Entries holding null are left out, matching the
    // rule that they count as absent.
    if (entry.second) ids.insert(ids.end(), entry.first);
  }
  return ids;
}

TYPES_NO_VPTR_CHECK void ConnectorElementList_base::for_each(
    const std::function<void(ConnectorElement&)>& fn) {
  for (const auto& entry : elements) {
    if (entry.second) fn(*entry.second);
  }
}

TYPES_NO_VPTR_CHECK void ConnectorElementList_base::for_each_const(
    const std::function<void(const ConnectorElement&)>& fn) const {
  for (const auto& entry : elements) {
    if (entry.second) fn(*entry.second);
  }
}

TYPES_NO_VPTR_CHECK void ConnectorElementList_base::for_each_breakable(
    const std::function<bool(ConnectorElement&)>& fn) {
  for (const auto& entry : elements) {
    // The null test comes first, so a null entry neither calls `fn` nor ends the loop.
    if (entry.second && !fn(*entry.second)) return;
  }
}

TYPES_NO_VPTR_CHECK void ConnectorElementList_base::for_each_const_breakable(
    const std::function<bool(const ConnectorElement&)>& fn) const {
  for (const auto& entry : elements) {
    if (entry.second && !fn(*entry.second)) return;
  }
}

TYPES_NO_VPTR_CHECK ConnectorElement& ConnectorElementList_base::get(const VELGUID& id) {
  const auto found = elements.find(id);
  // A null entry throws like a missing one instead of being dereferenced.
  if (found == elements.end() || !found->second) throw std::exception();
  return *found->second;
}

TYPES_NO_VPTR_CHECK const ConnectorElement& ConnectorElementList_base::get(
    const VELGUID& id) const {
  const auto found = elements.find(id);
  if (found == elements.end() || !found->second) throw std::exception();
  return *found->second;
}

std::shared_ptr<ConnectorElement> ConnectorElementList_base::find(const VELGUID& id) const {
  // Unlike get, which looks up any identifier, the empty identifier returns at once, before any
  // search.
  if (id.empty()) return nullptr;
  const auto found = elements.find(id);
  // An entry holding null also comes back as null.
  return found == elements.end() ? nullptr : found->second;
}

TYPES_NO_VPTR_CHECK void ConnectorElementList_base::disconnectAll() {
  for (const auto& entry : elements) {
    ConnectorElement* element = entry.second.get();
    // Only elements with an item above 0 are touched. For example, an element with item -3 and
    // port 2 keeps both values.
    if (element != nullptr && element->connectedItem > 0) {
      element->connectedItem = 0;
      element->connectedPort = -1;
    }
  }
}

TYPES_NO_VPTR_CHECK std::map<VELGUID, VELGUID> ConnectorElementList_base::RegenerateConnectorIDs() {
  std::map<VELGUID, VELGUID> renamed;
  // The elements are filed into a new map and that map replaces the old one afterwards. Inserting
  // under new keys into the map being walked could visit an element twice. Null entries are not
  // carried over, so they disappear from the list.
  Elements refiled;
  for (const auto& entry : elements) {
    if (!entry.second) continue;
    entry.second->regenrateGUID();
    // The old identifier is the key the element was filed under, not read from the element.
    renamed.emplace(entry.first, entry.second->guid);
    refiled.emplace(entry.second->guid, entry.second);
  }
  elements = std::move(refiled);
  return renamed;
}

TYPES_NO_VPTR_CHECK bool ConnectorElementList_base::isConnected(
    const ConnectorElementList_base& other, VELGUID* mine, VELGUID* theirs) const {
  for (const auto& own : elements) {
    if (!own.second) continue;
    for (const auto& foreign : other.elements) {
      // Every pair is tried, up to this list's size times the other list's size. The first match
      // returns at once; when nothing matches, `mine` and `theirs` keep their values.
      if (!foreign.second || !own.second->isConnectionEnabled(*foreign.second, true)) continue;
      if (mine != nullptr) *mine = own.first;
      if (theirs != nullptr) *theirs = foreign.first;
      return true;
    }
  }
  return false;
}

// The key is mutable, which lets these const members change it.
void ConnectorElementList_base::clearKey() const { key.clear(); }

void ConnectorElementList_base::updateKey(std::vector<uint8_t> bytes) const {
  key = std::move(bytes);
}

}  // namespace MEP
}  // namespace TypesDll
