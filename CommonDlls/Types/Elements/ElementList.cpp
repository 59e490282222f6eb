#include "Types/Elements/ElementList.h"

#include <utility>

namespace TypesDll {

TMLElementList::TMLElementList() = default;
TMLElementList::TMLElementList(const TMLElementList& other) = default;
TMLElementList& TMLElementList::operator=(const TMLElementList& other) = default;
TMLElementList::~TMLElementList() = default;

bool TMLElementList::add(std::shared_ptr<ITMLElement> element) {
  // An empty pointer has no identifier to store it under; the list never
  // holds one.
  if (!element) return false;
  elements.erase(element->getGUID());
  const VELGUID id = element->getGUID();
  elements.emplace(id, std::move(element));
  return true;
}

bool TMLElementList::erase(const VELGUID& id) { return elements.erase(id) != 0; }

bool TMLElementList::get(const VELGUID& id, std::shared_ptr<ITMLElement>& element) const {
  const auto it = elements.find(id);
  if (it == elements.end()) return false;
  element = it->second;
  return true;
}

bool TMLElementList::get(const VELGUID& id, std::shared_ptr<ITMLElement>& element) {
  return static_cast<const TMLElementList&>(*this).get(id, element);
}

void TMLElementList::for_each(
    const std::function<void(const std::shared_ptr<ITMLElement>&)>& fn) const {
  for (const auto& entry : elements) {
    const std::shared_ptr<ITMLElement> own = entry.second;
    fn(own);
  }
}

void TMLElementList::transform(const Transf_base& t) {
  for (const auto& entry : elements) entry.second->transform(t);
}

void TMLElementList::append(const TMLElementList& other) {
  // Re-adding a list's own elements would only refresh each entry (and
  // erase the entry the walk stands on).
  if (&other == this) return;
  for (const auto& entry : other.elements) add(entry.second);
}

}  // namespace TypesDll
