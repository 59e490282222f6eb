/*
 * Builds a store's indexes from its element list. setElements empties them and refills the id list
 * and the id, kind, building and level maps in element order. It then derives the two flags and
 * builds a direct-address table only when the ids are dense enough. Lookups by id use that table
 * when it exists and the hash map otherwise.
 */
#include "Wrenlib/API/Query/ElementStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace DBQuery {

namespace {

// The direct-address table is used when it holds at most this many slots
// per element (plus a small constant): bounded memory for any id spread.
constexpr int64_t kDenseSlotsPerElement = 4;
// E.g. 100 elements allow the ids a span of at most 100 * 4 + 1024 = 1424 before the table is
// skipped.
constexpr int64_t kDenseExtraSlots = 1024;

}  // namespace

void ElementStore::setElements(std::vector<Element> elements) {
  elements_ = std::move(elements);
  ids_.clear();
  indexById_.clear();
  idsByKind_.clear();
  idsByBuilding_.clear();
  idsByLevel_.clear();
  densePositions_.clear();
  denseBase_ = 0;
  buildIndexes();
  // The map keeps one entry per distinct id, so a size below the element count means some id is
  // shared.
  idsAreUnique_ = indexById_.size() == elements_.size();
  idsAreAscending_ = std::is_sorted(ids_.begin(), ids_.end());
  buildDenseTable();
}

void ElementStore::buildIndexes() {
  ids_.reserve(ids_.size() + elements_.size());
  indexById_.reserve(indexById_.size() + elements_.size());
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const Element& element = elements_[i];
    ids_.push_back(element.id);
    indexById_[element.id] = i;
    idsByKind_[element.kind].push_back(element.id);
    idsByBuilding_[element.buildingId].push_back(element.id);
    idsByLevel_[element.levelId].push_back(element.id);
  }
}

void ElementStore::buildDenseTable() {
  // Positions are stored as uint32_t, so a count reaching kNoPosition would let a real position
  // read as absent.
  if (elements_.empty() || elements_.size() >= kNoPosition) return;
  const auto [min_it, max_it] =
      std::minmax_element(elements_.begin(), elements_.end(),
                          [](const Element& a, const Element& b) { return a.id < b.id; });
  // Computed in 64 bits, since ids from the lowest to the highest int32_t span 2^32 and would
  // overflow int32_t.
  const int64_t span = static_cast<int64_t>(max_it->id) - min_it->id + 1;
  const int64_t limit =
      static_cast<int64_t>(elements_.size()) * kDenseSlotsPerElement + kDenseExtraSlots;
  if (span > limit) return;
  denseBase_ = min_it->id;
  densePositions_.assign(static_cast<std::size_t>(span), kNoPosition);
  // Later elements overwrite earlier ones with the same id, as in indexById_.
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    densePositions_[static_cast<std::size_t>(elements_[i].id - denseBase_)] =
        static_cast<uint32_t>(i);
  }
}

const Element& ElementStore::elementByIdHashed(int32_t id) const {
  auto it = indexById_.find(id);
  if (it == indexById_.end() || it->second >= elements_.size()) ThrowInvalidIndex();
  return elements_[it->second];
}

void ElementStore::ThrowInvalidIndex() { throw std::out_of_range("Invalid ElementIndex"); }

}  // namespace DBQuery
