// The walks over a system (leaves, the two caches built on them, the
// iterator) and the rebuilding of its sections from chains. The elements'
// classes keep their virtual tables in Wrenlib, so every function here that
// reaches into an element is kept out of the sanitizer's dynamic type check
// (see ITMLElement.h).
#include <algorithm>
#include <utility>

#include "Types/MEP/StaticFunctions.h"
#include "Types/MEP/System.h"

namespace TypesDll {
namespace MEP {

namespace {

// One section to walk: its place in the system and the direction.
struct Branch {
  size_t section;
  bool forward;
};

// The first section not in `visited` that starts (walked forwards) or ends
// (walked backwards) with `id`; it is added to `visited`.
bool FindBranch(const std::vector<System::Section>& sections, const ConnectorID& id,
                std::vector<bool>& visited, Branch& found) {
  for (size_t i = 0; i < sections.size(); ++i) {
    const std::vector<ConnectorID>& path = sections[i].connectors;
    if (visited[i] || path.empty()) continue;
    if (path.front() == id || path.back() == id) {
      visited[i] = true;
      found = {i, path.front() == id};
      return true;
    }
  }
  return false;
}

// The far end of a walked section: the last connector of the chain made
// from its connectors, turned round when the section is walked backwards.
// A chain holds each connector once, at its first place, so a section that
// names a connector again (a stored system may) can end elsewhere than at
// its last entry; walked backwards the far end is always its first entry.
ConnectorID FarEnd(const std::vector<ConnectorID>& path, bool forward) {
  if (!forward) return path.front();
  // The last entry is the chain's end unless it repeats an earlier one,
  // which is rare: only then is the chain made.
  const auto before_last = path.end() - 1;
  if (std::find(path.begin(), before_last, path.back()) == before_last) return path.back();
  ConnectorIDChain chain;
  chain = path;
  return chain.getIDs().back();
}

// The list of `id`'s item from `cache`, loaded through the host when
// absent; null when the load fails.
std::shared_ptr<ConnectorElementList> ListOf(
    const ConnectorID& id, std::map<int32_t, std::shared_ptr<ConnectorElementList>>& cache) {
  const auto cached = cache.find(id.item);
  if (cached != cache.end()) return cached->second;
  std::shared_ptr<ConnectorElementList> list;
  if (StaticFunctions::_fnLoadConnectorElementList == nullptr ||
      !StaticFunctions::_fnLoadConnectorElementList(id, list) || !list) {
    return nullptr;
  }
  cache.emplace(id.item, list);
  return list;
}

}  // namespace

TYPES_NO_VPTR_CHECK void System::foreach_leafs(
    const std::function<void(const ConnectorID&)>& fn) const {
  const ConnectorID root = getRootConnector();
  if (!root.isValid()) return;
  if (sections.empty()) {
    fn(root);
    return;
  }
  std::vector<bool> visited(sections.size(), false);
  Branch start{};
  if (!FindBranch(sections, root, visited, start)) return;

  // Depth first with a stack of its own: the branches found at one item are
  // pushed in reverse, so they are walked in the order found, each to its
  // ends before the next.
  std::map<int32_t, std::shared_ptr<ConnectorElementList>> lists;
  std::vector<Branch> pending{start};
  while (!pending.empty()) {
    const Branch branch = pending.back();
    pending.pop_back();
    const std::vector<ConnectorID>& path = sections[branch.section].connectors;
    const ConnectorID last = FarEnd(path, branch.forward);

    const bool link = StaticFunctions::_fnIsMEPLink != nullptr && last.isMEPLink();
    if (!link && last.isEquipment(domain)) {
      fn(last);
      continue;
    }
    const std::shared_ptr<ConnectorElementList> list = ListOf(last, lists);
    if (!list) continue;

    if (link) {
      const std::shared_ptr<ConnectorElement> element = list->findConnectorBy(last.port);
      if (!element) continue;
      ConnectorID across;
      if (element->connectedItem > 0 && last.getNextMEPLinkConnector(across, list.get())) {
        Branch next{};
        if (FindBranch(sections, across, visited, next)) {
          pending.push_back(next);
        } else {
          fn(across);
        }
      } else {
        fn(last);
      }
      continue;
    }

    std::vector<Branch> found;
    for (const auto& entry : list->elements) {
      if (!entry.second) continue;
      const ConnectorID other(last.model, last.item, entry.second->number);
      Branch next{};
      if (other != last && FindBranch(sections, other, visited, next)) found.push_back(next);
    }
    if (found.empty()) fn(last);
    pending.insert(pending.end(), found.rbegin(), found.rend());
  }
}

TYPES_NO_VPTR_CHECK void System::collectLeaves(bool connected,
                                               std::set<ConnectorID>& result) const {
  result.clear();
  foreach_leafs([&](const ConnectorID& leaf) {
    std::shared_ptr<ConnectorElementList> list;
    if (StaticFunctions::_fnLoadConnectorElementList == nullptr ||
        !StaticFunctions::_fnLoadConnectorElementList(leaf, list) || !list) {
      return;
    }
    const std::shared_ptr<ConnectorElement> element = list->findConnectorBy(leaf.port);
    if (!element) return;
    const bool joined = element->connectedItem > 0;
    if (connected ? joined && !isFitting(leaf, list.get()) : !joined) result.insert(leaf);
  });
}

const std::set<ConnectorID>& System::getEndMemberItems() const {
  if (endMembersRevision != revision) {
    collectLeaves(true, endMembers);
    endMembersRevision = revision;
  }
  return endMembers;
}

const std::set<ConnectorID>& System::getOpenedConnectors() const {
  if (openedRevision != revision) {
    collectLeaves(false, openedConnectors);
    openedRevision = revision;
  }
  return openedConnectors;
}

TYPES_NO_VPTR_CHECK bool System::insertChains(const std::vector<ConnectorIDChain>& chains,
                                              SystemBuildHelper& build) {
  const int errorsBefore = build.errors.errorCount();
  ConnectorID root;
  for (const ConnectorID& base : baseConnectors) {
    if (base.isValid()) {
      root = base;
      break;
    }
  }
  std::shared_ptr<ConnectorElementList> rootList;
  if (root.isValid() && root.isEquipment(domain) &&
      StaticFunctions::_fnLoadConnectorElementList != nullptr &&
      StaticFunctions::_fnLoadConnectorElementList(root, rootList) && rootList) {
    if (const std::shared_ptr<ConnectorElement> element = rootList->findConnectorBy(root.port)) {
      const Domain rootDomain = element->domain;
      const SystemTypes::Type rootType = element->systemType;
      for (const ConnectorIDChain& chain : chains) {
        for (const ConnectorID& id : chain.getIDs()) {
          if (id == root) continue;
          if (isFitting(id, build.getConnectorElementList(id.item).get())) continue;
          Domain otherDomain = DomainNone;
          SystemTypes::Type otherType = SystemTypes::Undefined;
          Direction direction = Direction(0);
          if (!fillConnInfo(id, otherDomain, otherType, direction)) continue;
          // Every error the two checks add names both connectors.
          const Errors::RecipientConnectors recipient(build.errors, {root, id});
          isConnectable(&rootDomain, &otherDomain, &build.errors);
          isConnectable(&rootType, &otherType, &build.errors);
        }
      }
    }
  }
  if (build.errors.errorCount() > errorsBefore) return false;

  sections.clear();
  bool all = true;
  for (const ConnectorIDChain& chain : chains) all = appendNewSection(chain, build) && all;
  touch();
  return all;
}

TYPES_NO_VPTR_CHECK bool System::appendNewSection(const ConnectorIDChain& chain,
                                                  SystemBuildHelper& build) {
  if (chain.empty()) return false;
  const ConnectorID& first = chain.getIDs().front();
  const std::shared_ptr<ConnectorElementList> list = build.getConnectorElementList(first.item);
  const std::shared_ptr<ConnectorElement> element =
      list ? list->findConnectorBy(first.port) : nullptr;
  if (!element) return false;

  Section section;
  section.profile = element->profileType;
  section.startsAtBase = !baseConnectors.empty() && baseConnectors.front() == first;
  if (section.profile == ProfileType(1)) {
    section.width = element->width;
  } else {
    section.width = element->radiusSet ? element->radius : element->width;
  }
  section.height = section.profile == ProfileType(0) ? 0.0 : element->height;
  for (const ConnectorID& id : chain.getIDs()) {
    section.connectors.push_back(id);
    build.add(model, id.item);
  }
  section.index = nextSectionIndex++;
  sections.push_back(std::move(section));
  touch();
  return true;
}

bool System::findSection(const ConnectorIDChain& chain, const SystemBuildHelper& build,
                         int& index_value) const {
  for (const Section& section : sections) {
    const Section::CompareResult result = section.compare(chain, build);
    if (result.same || result.overlaps) {
      index_value = section.index;
      return true;
    }
  }
  return false;
}

bool System::Section::getNext(const_iterator::item& place) const {
  if (place.position < 0 || place.position + 1 >= static_cast<int64_t>(connectors.size())) {
    return false;
  }
  ++place.position;
  return true;
}

System::const_iterator::item& System::const_iterator::item::operator=(const item& other) {
  section = other.section;
  position = other.position;
  return *this;
}

System::const_iterator::item::operator ConnectorID() const {
  if (system == nullptr || section < 0 || position < 0 ||
      static_cast<size_t>(section) >= system->sections.size()) {
    return ConnectorID();
  }
  const std::vector<ConnectorID>& path = system->sections[section].connectors;
  return static_cast<size_t>(position) < path.size() ? path[position] : ConnectorID();
}

void System::const_iterator::add(int64_t section, int64_t position) {
  pending.emplace_back(system, section, position);
  queued.insert(section);
}

ConnectorID System::const_iterator::operator*() const {
  return pending.empty() ? ConnectorID() : ConnectorID(pending.front());
}

System::const_iterator& System::const_iterator::operator++() {
  if (pending.empty() || system == nullptr) return *this;
  const item current = pending.front();
  pending.erase(pending.begin());
  const const_iterator next = system->getNext(current);
  for (const item& place : next.pending) {
    // A section comes once, also where branches meet again or loop.
    if (place.section == current.section || queued.count(place.section) == 0) {
      add(place.section, place.position);
    }
  }
  return *this;
}

bool System::const_iterator::operator==(const const_iterator& other) const {
  if (pending.size() != other.pending.size()) return false;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i].section != other.pending[i].section ||
        pending[i].position != other.pending[i].position) {
      return false;
    }
  }
  return true;
}

System::const_iterator System::begin() const {
  const_iterator it(this);
  if (!sections.empty() && !sections.front().connectors.empty()) it.add(0, 0);
  return it;
}

System::const_iterator System::end() const { return const_iterator(this); }

System::const_iterator System::getNext(const const_iterator::item& place) const {
  const_iterator next(this);
  if (place.section < 0 || static_cast<size_t>(place.section) >= sections.size()) return next;
  const_iterator::item advanced(this, place.section, place.position);
  if (sections[place.section].getNext(advanced)) {
    next.add(advanced.section, advanced.position);
    return next;
  }
  const ConnectorID here = place;
  for (size_t s = 0; s < sections.size(); ++s) {
    if (static_cast<int64_t>(s) == place.section || sections[s].connectors.empty()) continue;
    if (sections[s].connectors.front().isSameItem(here)) next.add(static_cast<int64_t>(s), 0);
  }
  return next;
}

}  // namespace MEP
}  // namespace TypesDll
