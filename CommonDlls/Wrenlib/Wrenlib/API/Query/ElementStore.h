// The elements of the host's drawing that queries run over, with their
// indexes by id, kind, building and level.
//
// The host hands the complete element list to `setElements`, which builds
// the indexes; the element list and the indexes are read-only afterwards, so
// they always agree. Queries change the two error fields and load element
// properties although they see the store as const, so a store serves one
// query at a time and belongs to one thread while it does.
#ifndef WRENLIB_API_QUERY_ELEMENTSTORE_H_
#define WRENLIB_API_QUERY_ELEMENTSTORE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/API/Query/Element.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

class WRENLIB_API ElementStore {
 public:
  using IdList = std::vector<int32_t>;

  // 0, or the code of the last leaf condition that kept nothing during the
  // last query (10003 to 10008); the message is always left empty.
  mutable int32_t lastErrorCode = 0;
  mutable std::string lastErrorMessage;

  ElementStore() = default;

  // Replaces the elements (kept in the given order) and rebuilds every index
  // from them. When several elements share an id, the id is listed once per
  // element but looks up the last of them.
  void setElements(std::vector<Element> elements);

  const std::vector<Element>& elements() const { return elements_; }
  // The element ids in the order of `elements()`.
  const IdList& ids() const { return ids_; }
  const std::unordered_map<int32_t, std::size_t>& indexById() const { return indexById_; }
  const std::unordered_map<ElemTipusa, IdList>& idsByKind() const { return idsByKind_; }
  const std::unordered_map<int32_t, IdList>& idsByBuilding() const { return idsByBuilding_; }
  const std::unordered_map<int32_t, IdList>& idsByLevel() const { return idsByLevel_; }

  // True when no two elements share an id, so that the element of ids()[i]
  // is elements()[i].
  bool idsAreUnique() const { return idsAreUnique_; }
  // True when ids() is in ascending order.
  bool idsAreAscending() const { return idsAreAscending_; }

  // The element with this id; std::out_of_range "Invalid ElementIndex" when
  // the store holds none.
  const Element& elementById(int32_t id) const {
    if (!densePositions_.empty()) {
      const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(id) - denseBase_);
      if (offset < densePositions_.size() && densePositions_[offset] != kNoPosition) {
        return elements_[densePositions_[offset]];
      }
      ThrowInvalidIndex();
    }
    return elementByIdHashed(id);
  }

 private:
  static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

  // Appends every element's id to `ids_` and the maps, in element order.
  // Does not empty them first.
  void buildIndexes();
  // Fills the direct-address table when the ids are dense enough for it.
  void buildDenseTable();
  const Element& elementByIdHashed(int32_t id) const;
  [[noreturn]] static void ThrowInvalidIndex();

  std::vector<Element> elements_;
  IdList ids_;
  std::unordered_map<int32_t, std::size_t> indexById_;
  std::unordered_map<ElemTipusa, IdList> idsByKind_;
  std::unordered_map<int32_t, IdList> idsByBuilding_;
  std::unordered_map<int32_t, IdList> idsByLevel_;

  // Same content as `indexById_` as a table indexed by id - denseBase_, kept
  // when the ids span at most a few times the element count. The engine
  // looks up one id per candidate and leaf, and this turns a hash lookup
  // into one array read; empty when the ids are too sparse.
  std::vector<uint32_t> densePositions_;
  int64_t denseBase_ = 0;
  bool idsAreUnique_ = true;
  bool idsAreAscending_ = true;
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_ELEMENTSTORE_H_
