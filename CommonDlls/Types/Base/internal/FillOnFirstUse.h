// The forms of what is made on its first use and kept for the process. Both
// keep only success: a fill or set-up that fails leaves nothing behind, and
// the next use makes it anew. Header-only, so that every library of the
// system shares the one form.
//
// FillOnFirstUse: a table that fills itself on its first use. A fill that
// fails part way (memory runs out) leaves the table empty again, never
// partly filled, so that no look-up answers from a part of it.
//
// SetUpOnFirstUse: a set-up made once per process (a C library's global
// set-up, a locale, an algorithm looked up by name), or a setting read once
// (NoAnswer.h). One that failed is no answer kept for the process: a
// passing shortage (memory, descriptors, a busy store) would otherwise fail
// every later use. A set-up is made with the calling thread's cancellation
// held off (CancellationHeldOff.h): it reaches files and C libraries (their
// configuration, /proc) from operations that otherwise only compute, and a
// cancellation acting inside would leave a C library's own set-up half
// made, or its descriptor open. A use that finds it made costs nothing more.
#ifndef TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_
#define TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_

#include <atomic>
#include <mutex>
#include <utility>

#include "Types/Platform/internal/CancellationHeldOff.h"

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

// A set-up of type T (a pointer, a handle, or bool for one that gives
// nothing but its success; a pointer to a value made for the process for a
// setting, any of whose values is an answer), where T{} stands for "not set
// up". Meant to be a
// function-local static: it is constant-initialised and its destruction
// does nothing, so it may be used until the process ends.
//
// Thread safety: any thread may call Get; calls that find nothing kept make
// the set-up one at a time, and once one has succeeded, a call costs one
// atomic load.
template <typename T>
class SetUpOnFirstUse {
 public:
  constexpr SetUpOnFirstUse() = default;
  SetUpOnFirstUse(const SetUpOnFirstUse&) = delete;
  SetUpOnFirstUse& operator=(const SetUpOnFirstUse&) = delete;

  // The kept set-up, or else what `make` gives now, which is kept when it
  // is not T{}. T{} (a set-up that failed) is given to the caller and kept
  // nowhere; so is an exception `make` raises (running out of memory).
  template <typename Make>
  T Get(Make&& make) {
    T made = kept_.load(std::memory_order_acquire);
    if (made != T{}) return made;
    const platform::CancellationHeldOff cancellation;
    std::lock_guard<std::mutex> hold(lock_);
    made = kept_.load(std::memory_order_relaxed);
    if (made == T{}) {
      made = std::forward<Make>(make)();
      if (made != T{}) kept_.store(made, std::memory_order_release);
    }
    return made;
  }

 private:
  std::mutex lock_;
  std::atomic<T> kept_{T{}};
};

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FILLONFIRSTUSE_H_
