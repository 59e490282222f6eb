#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace internal {

int& ActiveGuards() noexcept {
  thread_local int active = 0;
  return active;
}

}  // namespace internal
}  // namespace TypesDll
