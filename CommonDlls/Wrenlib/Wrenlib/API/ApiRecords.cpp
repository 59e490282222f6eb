#include "Wrenlib/API/ApiRecords.h"

#include <memory>
#include <utility>
#include <vector>

#include "Types/Base/internal/TreeTeardown.h"

namespace API {

FilterDto::~FilterDto() {
  // The single operands wait on a chain of their own, linked through their
  // `child` (which needs no room to grow), while the lists of operands are
  // taken apart; then each one's list is taken apart in turn. A node left
  // to its destructor has neither.
  std::unique_ptr<FilterDto> waiting;
  const auto operands = [&waiting](FilterDto& node) {
    std::unique_ptr<FilterDto> next = std::move(node.child);
    while (next) {
      std::unique_ptr<FilterDto> single = std::move(next);
      next = std::move(single->child);
      single->child = std::move(waiting);
      waiting = std::move(single);
    }
    return &node.children;
  };
  operands(*this);
  TypesDll::internal::TakeApartTree(children, operands);
  while (waiting) {
    const std::unique_ptr<FilterDto> single = std::move(waiting);
    waiting = std::move(single->child);
    TypesDll::internal::TakeApartTree(single->children, operands);
  }
}

}  // namespace API
