// The one form in which a destructor takes a tree apart: without recursing,
// so that a tree of any depth goes on a small stack, and without
// allocating, since a destructor may let nothing out and a failed
// allocation there would end the process. For trees whose nodes hold their
// children in a std::vector, by value or through a pointer that owns them.
// Header-only, so that the trees of every library of the system share it.
#ifndef TYPES_BASE_INTERNAL_TREETEARDOWN_H_
#define TYPES_BASE_INTERNAL_TREETEARDOWN_H_

#include <type_traits>
#include <utility>
#include <vector>

namespace TypesDll {
namespace internal {

// Destroys the entries of `entries` and everything below them, leaving
// `entries` empty. `children_of(entry)` gives the list below `entry` that
// goes with it, or null when there is nothing below it to take apart (a
// null pointer, or a node that others still hold and that stays whole with
// them); it may take parts of `entry` that are no such list into the
// caller's own keeping.
//
// The entries wait on one work list. Each entry taken off it hands its
// children over before it goes, so that no destructor below this one finds
// children to destroy. Nothing grows past the room it already has:
//  - on an empty work list the children's list becomes the work list;
//  - when the work list has room for them, the children join it;
//  - otherwise the entry goes back, holding the waiting entries as its
//    children, to the first place of its children's list, and that list
//    becomes the work list. The child that was there moves to a free place
//    at the end (one is made, when the list is full, by moving its last
//    child into the place the entry left on the work list). The entry comes
//    off again when everything after it is gone, and its children then
//    become the work list as they are.
// Each entry is so taken off at most twice and moved a few times at most,
// so the cost is linear in the size of the tree.
template <typename Entry, typename ChildrenOf>
void TakeApartTree(std::vector<Entry>& entries, ChildrenOf&& children_of) noexcept {
  static_assert(std::is_nothrow_move_constructible<Entry>::value &&
                    std::is_nothrow_move_assignable<Entry>::value,
                "entries move between lists without throwing");
  if (entries.empty()) return;
  std::vector<Entry> pending = std::move(entries);
  while (!pending.empty()) {
    Entry entry = std::move(pending.back());
    pending.pop_back();
    std::vector<Entry>* below = children_of(entry);
    if (below == nullptr || below->empty()) continue;
    if (pending.empty()) {
      pending.swap(*below);
    } else if (below->size() <= pending.capacity() - pending.size()) {
      for (Entry& child : *below) pending.push_back(std::move(child));
      below->clear();
    } else {
      if (below->size() == below->capacity()) {
        pending.push_back(std::move(below->back()));
        below->pop_back();
      }
      std::vector<Entry> list = std::move(*below);
      below->swap(pending);
      list.push_back(std::move(list.front()));
      list.front() = std::move(entry);
      pending.swap(list);
    }
  }
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_TREETEARDOWN_H_
