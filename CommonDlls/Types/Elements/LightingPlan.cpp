#include "Types/Elements/LightingPlan.h"

#include <exception>
#include <limits>
#include <set>
#include <utility>

namespace TypesDll {
namespace LightingPlan {

ConnectorElement::CreateFunction ConnectorElement::_fnCreateConnectorElement = nullptr;

ConnectorElementList::LoadFunction ConnectorElementList::_fnLoadConnectorElementList = nullptr;
ConnectorElementList::LoadFunction ConnectorElementList::_fnLoadConnectorElementPars = nullptr;
ConnectorElementList::SaveFunction ConnectorElementList::_fnSaveConnectorElementList = nullptr;
ConnectorElementList::SaveParsFunction ConnectorElementList::_fnSaveConnectorElementPars = nullptr;

namespace {

// The element as the connector it is (every element of the list is one),
// sharing the list's ownership.
TYPES_NO_VPTR_CHECK std::shared_ptr<ConnectorElement> AsConnector(
    const std::shared_ptr<ITMLElement>& element) {
  return std::shared_ptr<ConnectorElement>(element, static_cast<ConnectorElement*>(element.get()));
}

}  // namespace

ConnectorElement* ConnectorElement::create() {
  if (_fnCreateConnectorElement == nullptr) throw std::exception();
  return _fnCreateConnectorElement();
}

bool ConnectorElementList::load(int id, const std::string&, bool, transf*) {
  if (_fnLoadConnectorElementList == nullptr) return false;
  if (!_fnLoadConnectorElementList(id, *this)) return false;
  if (_fnLoadConnectorElementPars == nullptr) return false;
  _fnLoadConnectorElementPars(id, *this);
  return true;
}

bool ConnectorElementList::save(int id) const {
  if (_fnSaveConnectorElementList == nullptr) return false;
  if (!_fnSaveConnectorElementList(id, *this)) return false;
  if (_fnSaveConnectorElementPars == nullptr) return false;
  _fnSaveConnectorElementPars(id, *this);
  return true;
}

TYPES_NO_VPTR_CHECK int32_t ConnectorElementList::nextNumber() const {
  // One above the highest number in use, so a number freed by a removal is
  // never given to a new connector while higher ones remain.
  int64_t highest = -1;
  for (const auto& entry : elements) {
    const int32_t n = static_cast<const ConnectorElement&>(*entry.second).number;
    if (n > highest) highest = n;
  }
  if (highest < std::numeric_limits<int32_t>::max()) return static_cast<int32_t>(highest + 1);
  // The top number is taken (only a stored list can get there): the
  // smallest unused number keeps numbers unique. The list holds fewer than
  // 2^31 connectors, so one is free.
  std::set<int32_t> used;
  for (const auto& entry : elements) {
    used.insert(static_cast<const ConnectorElement&>(*entry.second).number);
  }
  int32_t candidate = 0;
  for (auto it = used.lower_bound(0); it != used.end() && *it == candidate; ++it) ++candidate;
  return candidate;
}

TYPES_NO_VPTR_CHECK std::shared_ptr<ConnectorElement> ConnectorElementList::add() {
  ConnectorElement* const made = ConnectorElement::create();
  // A factory that made nothing leaves the list as it was, like an empty
  // hook.
  if (made == nullptr) throw std::exception();
  // Owned through the interface, whose virtual destructor frees it, and
  // handed out as the connector it is.
  const std::shared_ptr<ITMLElement> owner(static_cast<ITMLElement*>(made));
  std::shared_ptr<ConnectorElement> element(owner, made);
  element->generateGUID(true);
  element->number = nextNumber();
  TMLElementList::add(owner);
  return element;
}

TYPES_NO_VPTR_CHECK std::shared_ptr<ConnectorElement> ConnectorElementList::getFreeConnector(
    bool create) {
  for (const auto& entry : elements) {
    auto element = AsConnector(entry.second);
    if (element->connection <= 0) return element;
  }
  return create ? add() : nullptr;
}

TYPES_NO_VPTR_CHECK bool ConnectorElementList::disconnect(int, int key,
                                                          ConnectorElementList& partners) {
  if (key <= 0) return false;
  for (const auto& entry : elements) {
    auto& element = static_cast<ConnectorElement&>(*entry.second);
    if (element.connection != key) continue;
    const std::shared_ptr<ConnectorElement> other = partners.findConnectorBy(element.partner);
    if (!other) return false;
    element.connection = 0;
    element.partner = -1;
    other->connection = 0;
    other->partner = -1;
    return true;
  }
  return false;
}

TYPES_NO_VPTR_CHECK void ConnectorElementList::disconnectAll() {
  for (const auto& entry : elements) {
    auto& element = static_cast<ConnectorElement&>(*entry.second);
    if (element.connection > 0) {
      element.connection = 0;
      element.partner = -1;
    }
  }
}

TYPES_NO_VPTR_CHECK std::shared_ptr<ConnectorElement> ConnectorElementList::findConnectorBy(
    int number) const {
  for (const auto& entry : elements) {
    auto element = AsConnector(entry.second);
    if (element->number == number) return element;
  }
  return nullptr;
}

void ConnectorElementList::for_each(const std::function<void(ConnectorElement&)>& fn) {
  walk<ConnectorElement>(fn);
}

void ConnectorElementList::for_each_const(
    const std::function<void(const ConnectorElement&)>& fn) const {
  walk<const ConnectorElement>(fn);
}

SymbolReplacements::SymbolReplacements() { clear(); }

void SymbolReplacements::clear() {
  static const char* const kDefaultNames[5] = {"Ceiling_lamp", "Wall_lamp", "Floor_lamp",
                                               "Floor_lamp", "Spot_lamp"};
  replace = false;
  for (int i = 0; i < 5; ++i) {
    symbols[i].name = kDefaultNames[i];
    symbols[i].number = 0;
  }
  for (VELGUID& guid : guids) guid = VELGUID();
  lastNumber = 2;
}

std::string SymbolReplacements::getSymbolByType(int type, int& number) const {
  const Symbol& symbol = symbols[type >= 2 && type <= 5 ? type - 1 : 0];
  number = symbol.number;
  return symbol.name;
}

}  // namespace LightingPlan
}  // namespace TypesDll
