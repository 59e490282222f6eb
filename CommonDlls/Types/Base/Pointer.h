// Guarded decoding of weak pointers. WEAK_DECODE turns a weak pointer into a
// shared pointer and throws dangling_ptr_error when the object is gone; it
// may only run inside a guarded scope (WEAK_DECODE_TRY), which catches that
// error. A decode outside any guarded scope is a programming error and
// throws try_guard_violation at once, even when the object still exists.
//
// Threads: the scope depth is kept per thread, so a guard on one thread
// never allows decoding on another; a guard must be destroyed on the thread
// that created it. Taking the strong reference is atomic against other
// threads releasing the object.
#ifndef TYPES_BASE_POINTER_H_
#define TYPES_BASE_POINTER_H_

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Pointer {

// The referenced object is gone. Message: "dangling weak_ptr".
class TYPES_API dangling_ptr_error : public std::runtime_error {
 public:
  dangling_ptr_error() : std::runtime_error("dangling weak_ptr") {}
};

// WEAK_DECODE ran outside a guarded scope. Message: "WEAK_DECODE used
// without WEAK_DECODE_TRY scope".
class TYPES_API try_guard_violation : public std::logic_error {
 public:
  try_guard_violation() : std::logic_error("WEAK_DECODE used without WEAK_DECODE_TRY scope") {}
};

// One guarded scope on the calling thread for the object's lifetime. Scopes
// nest; the depth counts them.
class TYPES_API TryScopeGuard {
 public:
  TryScopeGuard();
  ~TryScopeGuard();
  TryScopeGuard(const TryScopeGuard&) = delete;
  TryScopeGuard& operator=(const TryScopeGuard&) = delete;

  // True when the calling thread is inside at least one guarded scope.
  static bool inScope();
};

// The shared pointer of `weak`. Throws try_guard_violation outside a guarded
// scope (tested first), dangling_ptr_error when the object is gone or the
// weak pointer is empty.
template <class T>
std::shared_ptr<T> WEAK_DECODE(const std::weak_ptr<T>& weak) {
  if (!TryScopeGuard::inScope()) throw try_guard_violation();
  // lock() takes the strong reference only while the use count is not 0,
  // atomically against other owners releasing it.
  std::shared_ptr<T> strong = weak.lock();
  if (!strong) throw dangling_ptr_error();
  return strong;
}

// Runs `body` inside a guarded scope. A dangling_ptr_error or any other
// standard exception from it becomes `failure`; otherwise its result is
// returned. A body returning nothing gives true on success and false on
// failure (then `failure` is not given). The guard goes away when the
// scope is left, also by an exception that is not caught here.
template <class Body, class Result>
auto WEAK_DECODE_TRY(Body&& body, Result failure) -> decltype(body()) {
  TryScopeGuard guard;
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception&) {  // dangling_ptr_error among them
    return failure;
  }
}

template <class Body>
bool WEAK_DECODE_TRY(Body&& body) {
  static_assert(std::is_void<decltype(body())>::value,
                "a body with a result needs the failure result");
  TryScopeGuard guard;
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Pointer
}  // namespace TypesDll

#endif  // TYPES_BASE_POINTER_H_
