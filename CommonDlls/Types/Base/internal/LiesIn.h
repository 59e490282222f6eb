// Whether a pointer lies in a buffer: the test that an operation handed
// bytes which may be its own storage makes before it grows, moves or frees
// that storage. Header-only, so that every library of the system shares the
// one form.
#ifndef TYPES_BASE_INTERNAL_LIESIN_H_
#define TYPES_BASE_INTERNAL_LIESIN_H_

#include <cstddef>
#include <cstdint>

namespace TypesDll {
namespace internal {

// Whether `pointer` lies within the `size` bytes from `begin` or just past
// them (where a pointer to the end of a text read from the buffer stands).
// The two pointers belong to unrelated objects in general, which the
// language does not order; they are compared as addresses, and one unsigned
// comparison tests both bounds.
inline bool LiesIn(const void* pointer, const void* begin, std::size_t size) noexcept {
  return reinterpret_cast<std::uintptr_t>(pointer) - reinterpret_cast<std::uintptr_t>(begin) <=
         size;
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_LIESIN_H_
