/*
 * Keeps per-thread guard state: an active-guard count starting at 0 and a flag starting false.
 */
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace internal {

int& ActiveGuards() noexcept {
  thread_local int active = 0;
  return active;
}

bool& CancellationHeldByGuard() noexcept {
  thread_local bool held = false;
  return held;
}

}  // namespace internal
}  // namespace TypesDll
