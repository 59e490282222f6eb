/*
 * Gives the current calendar time from std::time, unless a clock function installed for testing is
 * set, which is then called instead.
 */
#include "Wrenlib/Net/internal/Clock.h"

#include <atomic>

namespace Wrenlib {
namespace Net {
namespace detail {

namespace {
std::atomic<std::time_t (*)()> test_clock{nullptr};
}  // namespace

std::time_t Now() {
  std::time_t (*const clock)() = test_clock.load();
  return clock != nullptr ? clock() : std::time(nullptr);
}

// Passing null brings back std::time.
void SetClockForTesting(std::time_t (*clock)()) { test_clock.store(clock); }

}  // namespace detail
}  // namespace Net
}  // namespace Wrenlib
