// Carries an exception past frames it must not cross: a C library's (a
// callback that c-ares or libcurl calls) or a thread's entry. The code on
// the far side keeps the exception and gives the C library its status for
// "stop" (or ends its thread); the code that made the C call, or joined
// the thread, raises it again once that has returned, so it reaches the
// operation that asked as if nothing had stood between.
//
//   CarriedException carried;
//   ... callback:  if (!carried.Catch([&] { Receive(data); })) return kAbort;
//   ... caller:    const int status = c_library_call(..., &carried);
//                  carried.RaiseIfAny();
//                  if (status != 0) ...  // the library's own failure
//
// Only the first exception is kept: whatever comes after it is a result
// of the stop it asked for. Keeping one allocates nothing.
//
// Thread safety: one object per call; threads that share one keep into it
// under a lock of their own.
#ifndef TYPES_BASE_INTERNAL_CARRIEDEXCEPTION_H_
#define TYPES_BASE_INTERNAL_CARRIEDEXCEPTION_H_

#include <cxxabi.h>

#include <exception>
#include <utility>

namespace TypesDll {
namespace internal {

class CarriedException {
 public:
  // Runs `work`; true when it ended normally, false when an exception left
  // it, which is kept. A thread that ends (pthread_exit, or a cancellation
  // acting where none is held off) is no exception to keep: its unwinding
  // goes on through the frames, the C library's too, and ends the thread,
  // as it asked; stopped here it would end the process.
  template <typename Work>
  bool Catch(Work&& work) {
    try {
      std::forward<Work>(work)();
      return true;
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      Keep();
      return false;
    }
  }

  // Keeps the exception being handled, unless one is kept already; for a
  // handler that has more to do than Catch does.
  void Keep() noexcept {
    if (!kept_) kept_ = std::current_exception();
  }

  // Whether an exception is kept.
  bool Holds() const noexcept { return static_cast<bool>(kept_); }

  // Raises the kept exception, once, when there is one; to be called once
  // the C function has returned or the thread has been joined.
  void RaiseIfAny() {
    if (kept_) std::rethrow_exception(std::exchange(kept_, nullptr));
  }

 private:
  std::exception_ptr kept_;
};

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_CARRIEDEXCEPTION_H_
