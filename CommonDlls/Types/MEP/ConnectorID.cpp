#include "Types/MEP/ConnectorID.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Types/Base/internal/TreeTeardown.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/StaticFunctions.h"

namespace TypesDll {
namespace MEP {

ConnectorID::ConnectorID(int32_t model_value, int32_t item_value)
    : ConnectorID(model_value, item_value, 0) {}

ConnectorID::ConnectorID(int32_t model_value, int32_t item_value, int32_t port_value) {
  set(model_value, item_value, port_value);
}

uint64_t ConnectorID::makeKey(int32_t model_value, int32_t item_value, int32_t port_value) {
  // The item is widened with its sign, so a negative item covers the model
  // and port bits; such an identifier is not valid anyway.
  return (static_cast<uint64_t>(model_value) << 48) |
         (static_cast<uint64_t>(static_cast<uint16_t>(port_value)) << 32) |
         static_cast<uint64_t>(static_cast<int64_t>(item_value));
}

void ConnectorID::set(int32_t model_value, int32_t item_value, int32_t port_value) {
  model = model_value;
  item = item_value;
  port = port_value;
  key = makeKey(model_value, item_value, port_value);
}

bool ConnectorID::isEquipment(Domain domain) const {
  return StaticFunctions::_fnIsEquipment != nullptr &&
         StaticFunctions::_fnIsEquipment(*this, domain);
}

bool ConnectorID::isFitting() const {
  return SystemTypes::_fnIsFitting != nullptr && SystemTypes::_fnIsFitting(*this, nullptr);
}

bool ConnectorID::isMEPLink() const {
  return StaticFunctions::_fnIsMEPLink != nullptr && StaticFunctions::_fnIsMEPLink(*this);
}

bool ConnectorID::getNextMEPLinkConnector(ConnectorID& next, ConnectorElementList* list) const {
  if (StaticFunctions::_fnGetNextConnectorOnMEP_Link == nullptr || !isMEPLink()) return false;
  return StaticFunctions::_fnGetNextConnectorOnMEP_Link(*this, next, list);
}

std::wstring ConnectorID::toString() const {
  return std::to_wstring(item) + L":" + std::to_wstring(port);
}

ConnectorIDChain& ConnectorIDChain::operator=(const std::vector<ConnectorID>& ids) {
  // Built apart and then taken over: `ids` may be this chain's own list,
  // which clearing it first would empty.
  ConnectorIDChain rebuilt;
  for (const ConnectorID& id : ids) rebuilt.add(id, true);
  *this = std::move(rebuilt);
  return *this;
}

bool ConnectorIDChain::add(const ConnectorID& id, bool append) {
  if (index.count(id) != 0) return false;
  int64_t position = 0;
  if (append) {
    position = static_cast<int64_t>(ids.size());
    ids.push_back(id);
  } else {
    ids.insert(ids.begin(), id);
    for (auto& entry : index) ++entry.second;
  }
  index.emplace(id, position);
  return ids.size() == index.size();
}

void ConnectorIDChain::clear() {
  ids.clear();
  index.clear();
}

bool ConnectorIDChain::find(const ConnectorID& id, int64_t& position) const {
  if (ids.empty() || ids.size() != index.size()) return false;
  const auto found = index.find(id);
  if (found == index.end()) return false;
  position = found->second;
  return true;
}

bool ConnectorIDChain::findEquipment(int& position, Domain domain, bool atStart) const {
  position = -1;
  if (ids.empty()) return false;
  if (atStart) {
    if (!ids.front().isEquipment(domain)) return false;
    position = 0;
  } else {
    if (!ids.back().isEquipment(domain)) return false;
    position = static_cast<int>(ids.size() - 1);
  }
  return true;
}

TYPES_NO_VPTR_CHECK void ConnectorIDChain::copyFrom(int32_t model, int32_t item,
                                                    const ConnectorElementList_base& list) {
  clear();
  for (const auto& entry : list.elements) {
    if (entry.second) add(ConnectorID(model, item, entry.second->number), true);
  }
}

void ConnectorIDChain::reverse() {
  std::reverse(ids.begin(), ids.end());
  index.clear();
  for (size_t i = 0; i < ids.size(); ++i) index.emplace(ids[i], static_cast<int64_t>(i));
}

bool ConnectorIDChains::findEquipment(int& position, Domain domain, bool atStart) const {
  if (empty()) return false;
  return atStart ? front().findEquipment(position, domain, true)
                 : back().findEquipment(position, domain, false);
}

void ConnectorIDChains::reverse() {
  if (!empty()) front().reverse();
}

ConnectorIDTree::ConnectorIDTree(const ConnectorIDTree& other) : path(other.path) {
  if (other.children.empty()) return;
  // Pairs of a copied node and its source whose children are still to be
  // copied. A node's children are made all at once before any of them is
  // listed, so the listed nodes do not move.
  std::vector<std::pair<ConnectorIDTree*, const ConnectorIDTree*>> pending{{this, &other}};
  while (!pending.empty()) {
    const auto [copy, source] = pending.back();
    pending.pop_back();
    copy->children.resize(source->children.size());
    for (size_t i = 0; i < source->children.size(); ++i) {
      copy->children[i].path = source->children[i].path;
      if (!source->children[i].children.empty()) {
        pending.emplace_back(&copy->children[i], &source->children[i]);
      }
    }
  }
}

// Both assignments build the new value apart before they swap it in:
// `other` may be a branch of this tree, which the swap hands over to the
// local, and would go with it. The old nodes go with the local, without
// recursing. Given itself, the copy does nothing, so its nodes stay where
// they are.
static_assert(std::is_nothrow_move_constructible<ConnectorIDTree>::value,
              "the move assignment takes its source out without throwing");

ConnectorIDTree& ConnectorIDTree::operator=(const ConnectorIDTree& other) {
  if (this == &other) return *this;
  ConnectorIDTree copy(other);
  swap(copy);
  return *this;
}

ConnectorIDTree& ConnectorIDTree::operator=(ConnectorIDTree&& other) noexcept {
  ConnectorIDTree taken(std::move(other));
  swap(taken);
  return *this;
}

void ConnectorIDTree::swap(ConnectorIDTree& other) noexcept {
  path.swap(other.path);
  children.swap(other.children);
}

ConnectorIDTree::~ConnectorIDTree() {
  ::TypesDll::internal::TakeApartTree(children,
                                      [](ConnectorIDTree& node) { return &node.children; });
}

void ConnectorIDTree::foreach_leafs(const std::function<void(const ConnectorID&)>& fn) const {
  std::vector<const ConnectorIDTree*> pending{this};
  while (!pending.empty()) {
    const ConnectorIDTree* node = pending.back();
    pending.pop_back();
    if (node->children.empty()) {
      if (!node->path.empty()) fn(node->path.back());
      continue;
    }
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
}

}  // namespace MEP
}  // namespace TypesDll
