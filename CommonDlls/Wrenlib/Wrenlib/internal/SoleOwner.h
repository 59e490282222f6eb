// Taking over an object that shared pointers held on several threads (internal
// to Wrenlib): the copy-on-write stream and the query tree's teardown change
// an object in place once their pointer has become its only owner.
#ifndef WRENLIB_INTERNAL_SOLEOWNER_H_
#define WRENLIB_INTERNAL_SOLEOWNER_H_

#include <memory>

namespace Wrenlib {
namespace internal {

// For a caller that has seen `pointer.use_count()` come down to one and is
// about to change the object: orders every use that the other owners made
// of it, before they let it go on whatever thread, before the caller's
// changes. use_count() reads the count without ordering anything; the
// increment and decrement of a short-lived copy read and write the count
// with acquire and release order, so they synchronise with the other
// owners' last decrements. (An acquire fence after use_count() would order
// the same under the memory model, but ThreadSanitizer does not follow
// fences, and this can be checked with it.) Costs two uncontended atomic
// operations on the count.
template <class T>
void AcquireSoleOwnership(const std::shared_ptr<T>& pointer) {
  std::shared_ptr<T>(pointer).reset();
}

}  // namespace internal
}  // namespace Wrenlib

#endif  // WRENLIB_INTERNAL_SOLEOWNER_H_
