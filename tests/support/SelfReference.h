// Calls that hand an object a part of itself: a text it holds, an element of
// one of its lists, one of its child nodes or the object itself. Such a call
// must act as if it had been given a copy of that part, whatever the
// operation does to its own storage on the way.
#ifndef TESTS_SUPPORT_SELFREFERENCE_H_
#define TESTS_SUPPORT_SELFREFERENCE_H_

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessaron_test {

namespace self_reference_internal {

// What a copy of a part holds: the part's own value, or for a view the text
// it shows, so that the copy no longer points into the object.
template <class Part>
struct Copied {
  using type = Part;
};
template <class C, class Traits>
struct Copied<std::basic_string_view<C, Traits>> {
  using type = std::basic_string<C, Traits>;
};

}  // namespace self_reference_internal

// Runs `call(object, argument)` on two objects that `make()` gives, made in
// that order: on the first with `part(object)`, a reference (or view) into
// that very object, and on the second with a copy of the same part taken
// before the call. Gives both objects, the first one first, for the caller to
// compare. For objects that a plain copy would not reproduce, such as ones
// that share their bytes with the object they were copied from.
template <class Make, class Part, class Call>
auto MadeWithPartAndWithCopy(Make make, Part part, Call call) {
  using Object = decltype(make());
  // Braces make the objects in order, so the first one's storage lies
  // before the second's: what the first frees during its call is not merged
  // into the free space after it, and a read of it after the free more often
  // sees changed bytes, also without a memory checker.
  std::pair<Object, Object> result{make(), make()};
  using Taken = std::decay_t<decltype(part(result.second))>;
  const typename self_reference_internal::Copied<Taken>::type copy(part(result.second));
  call(result.second, copy);
  call(result.first, part(result.first));
  return result;
}

// The same on two copies of `start`.
template <class Object, class Part, class Call>
std::pair<Object, Object> WithPartAndWithCopy(const Object& start, Part part, Call call) {
  return MadeWithPartAndWithCopy([&start] { return start; }, part, call);
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SELFREFERENCE_H_
