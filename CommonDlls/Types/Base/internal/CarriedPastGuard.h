// Carries one kind of exception past the guard of OrOnException.h: the kind
// an operation must let reach its caller (an invalid pattern's error that
// its contract names, or whatever a caller's own callback raises), while
// the guard turns every other exception into the operation's failure
// result.
//
//   return OrOnExceptionCarrying<std::regex_error>(
//       false, [&](CarriedPastGuard<std::regex_error>& invalid) {
//         ... invalid.Run([&] { return Compile(pattern); }) ...
//       });
//
// Thread safety: one object per call.
#ifndef TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_
#define TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_

#include <type_traits>
#include <utility>

#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace internal {

// `Carried` is the type of the exceptions carried; void carries every one,
// and is for running a caller's callback: the callback is the caller's
// code, so it runs with the operation's guards set aside.
template <typename Carried>
class CarriedPastGuard {
 public:
  // Runs `call` and gives what it returns. An exception of the carried kind
  // is kept and goes on to the guard, which ends the operation.
  template <typename Call>
  decltype(auto) Run(Call&& call) {
    if constexpr (std::is_void_v<Carried>) {
      try {
        const OutsideGuards outside;
        return std::forward<Call>(call)();
      } catch (...) {
        raised_.Keep();
        throw;
      }
    } else {
      try {
        return std::forward<Call>(call)();
      } catch (const Carried&) {
        raised_.Keep();
        throw;
      }
    }
  }

  // Raises the exception kept by Run, when there is one; to be called once
  // the guard has been left.
  void RaiseIfAny() { raised_.RaiseIfAny(); }

 private:
  CarriedException raised_;
};

// Runs `body(carried)` under OrOnException with a CarriedPastGuard of its
// own, and then raises what that kept: the guarded operation gives
// `failure` for every exception but those of the kind `Carried` that went
// through carried.Run, which reach the caller.
template <typename Carried, typename Result, typename Body>
Result OrOnExceptionCarrying(Result failure, Body&& body) {
  CarriedPastGuard<Carried> carried;
  Result result = OrOnException(std::move(failure), [&] { return body(carried); });
  carried.RaiseIfAny();
  return result;
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_
