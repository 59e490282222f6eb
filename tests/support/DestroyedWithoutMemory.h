// Destruction with every allocation failing, for destructors that must
// take their object apart without allocating: a destructor lets nothing
// out, so an allocation that fails inside one ends the process. For test
// programs that include support/FailingAllocations.h themselves.
#ifndef TESTS_SUPPORT_DESTROYEDWITHOUTMEMORY_H_
#define TESTS_SUPPORT_DESTROYEDWITHOUTMEMORY_H_

#include <signal.h>

#include <boost/test/unit_test.hpp>
#include <functional>

#include "support/FailingAllocations.h"
#include "support/ForkedProcesses.h"

namespace tessaron_test {

// Runs `destroy`, which destroys what the caller built, with every
// allocation failing: first in a forked child, so that a process ended by
// it is reported, then, when the child came back, in this process too, so
// that the sanitizers see everything freed. True when both returned.
inline bool DestroyedWithoutMemory(const std::function<void()>& destroy) {
  const int child = WaitExit(SpawnChild([&] {
    // A destructor that lets an exception out ends the child here, not in
    // the test framework's handler.
    ::signal(SIGABRT, SIG_DFL);
    {
      const FailingAllocations failing(FailingAllocations::kAfter, 0);
      destroy();
    }
    return 0;
  }));
  BOOST_TEST(child == 0, "the child ended with " << child);
  if (child != 0) return false;
  const FailingAllocations failing(FailingAllocations::kAfter, 0);
  destroy();
  return true;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_DESTROYEDWITHOUTMEMORY_H_
