// Calls that hand an object a part of itself: a text it holds, an element of
// one of its lists, one of its child nodes or the object itself. Such a call
// must act as if it had been given a copy of that part, whatever the
// operation does to its own storage on the way.
#ifndef TESTS_SUPPORT_SELFREFERENCE_H_
#define TESTS_SUPPORT_SELFREFERENCE_H_

#include <type_traits>
#include <utility>

namespace tessaron_test {

// Runs `call(object, argument)` on two copies of `start`: on the first with
// `part(object)`, a reference into that very object, and on the second with
// a copy of the same part taken before the call. Gives both objects, the
// first one first, for the caller to compare.
template <class Object, class Part, class Call>
std::pair<Object, Object> WithPartAndWithCopy(const Object& start, Part part, Call call) {
  std::pair<Object, Object> result(start, start);
  const std::decay_t<decltype(part(result.second))> copy = part(result.second);
  call(result.second, copy);
  call(result.first, part(result.first));
  return result;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SELFREFERENCE_H_
