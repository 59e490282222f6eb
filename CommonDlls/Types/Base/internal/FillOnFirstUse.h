// The one form of a table that fills itself on its first use: a fill that
// fails part way (memory runs out) leaves the table empty again, never
// partly filled, so that no look-up answers from a part of it and the next
// use fills it anew. Header-only, so that the tables of every library of the
// system share the one form.
#ifndef TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_
#define TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_

#include <utility>

namespace TypesDll {
namespace internal {

// Runs `fill` unless the table is `filled`. When `fill` throws, runs `empty`,
// which takes out all that `fill` put in, and lets the exception go on to
// the caller. The caller holds the table's lock throughout.
template <typename Fill, typename Empty>
void FillOnFirstUse(bool filled, Fill&& fill, Empty&& empty) {
  static_assert(noexcept(empty()), "emptying a table must not throw");
  if (filled) return;
  try {
    std::forward<Fill>(fill)();
  } catch (...) {
    empty();
    throw;
  }
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_
