// The one guard of every operation whose contract reports failure only
// through its result (false, 0, an empty text, an unchanged object) and so
// must let no exception out, running out of memory included. It is applied
// once, at the exported boundary of such an operation; the code below that
// boundary may throw freely and keeps no catch blocks of its own for the
// same purpose. Header-only, so that every library of the system and its
// program share the one form.
#ifndef TYPES_BASE_INTERNAL_ORONEXCEPTION_H_
#define TYPES_BASE_INTERNAL_ORONEXCEPTION_H_

#include <utility>

namespace TypesDll {
namespace internal {

// Runs `body` and gives what it returns, or `failure` when an exception
// leaves it. Whatever `body` changed before the exception stays changed: an
// operation that must leave its out-parameters or its object untouched on
// failure works on locals and hands them over at its end.
template <typename Result, typename Body>
Result OrOnException(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// The same for an operation without a result: an exception ends it where
// it was raised.
template <typename Body>
void OrOnException(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_ORONEXCEPTION_H_
