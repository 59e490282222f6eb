// Carries one kind of exception past the guard of OrOnException.h: the kind
// an operation must let reach its caller (an invalid pattern's error that
// its contract names, or whatever a caller's own callback raises), while
// the guard turns every other exception into the operation's failure
// result.
//
//   CarriedPastGuard<std::regex_error> invalid;
//   const bool found = OrOnException(false, [&] {
//     ... invalid.Run([&] { return Compile(pattern); }) ...
//   });
//   invalid.RaiseIfAny();
//   return found;
//
// Thread safety: one object per call.
#ifndef TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_
#define TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_

#include <exception>
#include <type_traits>
#include <utility>

namespace TypesDll {
namespace internal {

// `Carried` is the type of the exceptions carried; void carries every one.
template <typename Carried>
class CarriedPastGuard {
 public:
  // Runs `call` and gives what it returns. An exception of the carried kind
  // is kept and goes on to the guard, which ends the operation.
  template <typename Call>
  decltype(auto) Run(Call&& call) {
    if constexpr (std::is_void_v<Carried>) {
      try {
        return std::forward<Call>(call)();
      } catch (...) {
        raised_ = std::current_exception();
        throw;
      }
    } else {
      try {
        return std::forward<Call>(call)();
      } catch (const Carried&) {
        raised_ = std::current_exception();
        throw;
      }
    }
  }

  // Raises the exception kept by Run, when there is one; to be called once
  // the guard has been left.
  void RaiseIfAny() const {
    if (raised_) std::rethrow_exception(raised_);
  }

 private:
  std::exception_ptr raised_;
};

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CARRIEDPASTGUARD_H_
