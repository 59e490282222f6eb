// The one guard of operations that report failure through their result:
// where running out of memory ends up when guarded operations call one
// another, and what destructors, thread entries and a caller's callbacks
// see.
#include "Types/Base/internal/OrOnException.h"

#include <boost/test/unit_test.hpp>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "Types/Base/internal/CarriedPastGuard.h"

namespace {

using TypesDll::internal::ActiveGuards;
using TypesDll::internal::AsCallerCode;
using TypesDll::internal::CarriedPastGuard;
using TypesDll::internal::NothingLeaves;
using TypesDll::internal::OrOnException;
using TypesDll::internal::OrOnExceptionCarrying;

// An operation with the failure result -1 that raises `raise`'s exception;
// 1 when nothing is raised.
int Inner(const std::function<void()>& raise) {
  return OrOnException(-1, [&] {
    raise();
    return 1;
  });
}

void OutOfMemory() { throw std::bad_alloc(); }
void OtherFailure() { throw std::runtime_error("other"); }
void Nothing() {}

}  // namespace

BOOST_AUTO_TEST_SUITE(OrOnExceptionGuard)

BOOST_AUTO_TEST_CASE(AnOperationCalledByNoneGivesItsFailureResult) {
  BOOST_TEST(Inner(OutOfMemory) == -1);
  BOOST_TEST(Inner(OtherFailure) == -1);
  BOOST_TEST(Inner(Nothing) == 1);
  BOOST_TEST(ActiveGuards() == 0);
}

BOOST_AUTO_TEST_CASE(RunningOutOfMemoryEndsTheOutermostOperation) {
  // The outer operation never sees the inner one's -1 as an answer: it
  // ends with its own failure result.
  int seen = 0;
  const std::string outer = OrOnException(std::string("outer failed"), [&] {
    seen = Inner(OutOfMemory);
    return std::string("outer done");
  });
  BOOST_TEST(outer == "outer failed");
  BOOST_TEST(seen == 0);
  BOOST_TEST(ActiveGuards() == 0);

  // Three deep, through the form without a result as well.
  bool reached = false;
  const bool done = OrOnException(false, [&] {
    OrOnException([&] { Inner(OutOfMemory); });
    reached = true;
    return true;
  });
  BOOST_TEST(!done);
  BOOST_TEST(!reached);
  BOOST_TEST(ActiveGuards() == 0);
}

BOOST_AUTO_TEST_CASE(EveryOtherExceptionEndsTheInnermostOperation) {
  int seen = 0;
  const bool done = OrOnException(false, [&] {
    seen = Inner(OtherFailure);
    return true;
  });
  BOOST_TEST(done);
  BOOST_TEST(seen == -1);
}

BOOST_AUTO_TEST_CASE(NothingLeavesEndsEverythingWhateverTheDepth) {
  // A destructor's or thread's work inside an operation: running out of
  // memory in an operation it calls ends that work, not the operation.
  bool after_inner = false;
  bool after_step = false;
  const bool done = OrOnException(false, [&] {
    NothingLeaves([&] {
      Inner(OutOfMemory);
      after_inner = true;
    });
    NothingLeaves(OtherFailure);
    after_step = true;
    return true;
  });
  BOOST_TEST(done);
  BOOST_TEST(!after_inner);
  BOOST_TEST(after_step);
  BOOST_TEST(ActiveGuards() == 0);
}

BOOST_AUTO_TEST_CASE(EachThreadCountsItsOwnGuards) {
  int on_thread = 0;
  OrOnException([&] {
    std::thread other([&] { on_thread = Inner(OutOfMemory); });
    other.join();
  });
  BOOST_TEST(on_thread == -1);
}

BOOST_AUTO_TEST_CASE(ACallersCodeRunsOutsideTheOperationsGuards) {
  // A callback given to an operation, or a hook the host set, calls the
  // libraries as the caller does: it gets their failure results.
  int through_run = 0;
  int through_hook = 0;
  const std::function<int()> hook = AsCallerCode(std::function<int()>([] {
    BOOST_TEST(ActiveGuards() == 0);
    return Inner(OutOfMemory);
  }));
  const bool done = OrOnException(false, [&] {
    CarriedPastGuard<void> callbacks;
    through_run = callbacks.Run([] { return Inner(OutOfMemory); });
    through_hook = hook();
    BOOST_TEST(ActiveGuards() == 1);
    return true;
  });
  BOOST_TEST(done);
  BOOST_TEST(through_run == -1);
  BOOST_TEST(through_hook == -1);
  BOOST_TEST(!AsCallerCode(std::function<int()>()));

  // What the callback itself raises still reaches the caller.
  bool raised = false;
  try {
    OrOnExceptionCarrying<void>(false, [](CarriedPastGuard<void>& callbacks) {
      callbacks.Run(OtherFailure);
      return true;
    });
  } catch (const std::runtime_error&) {
    raised = true;
  }
  BOOST_TEST(raised);
  BOOST_TEST(ActiveGuards() == 0);
}

BOOST_AUTO_TEST_CASE(ACarriedKindReachesTheCallerAndOthersGiveTheFailure) {
  const auto search = [](const std::function<void()>& raise) {
    return OrOnExceptionCarrying<std::invalid_argument>(
        0, [&](CarriedPastGuard<std::invalid_argument>& invalid) {
          invalid.Run(raise);
          return 1;
        });
  };
  BOOST_CHECK_THROW(search([] { throw std::invalid_argument("bad pattern"); }),
                    std::invalid_argument);
  BOOST_TEST(search(OtherFailure) == 0);
  BOOST_TEST(search(OutOfMemory) == 0);
  BOOST_TEST(search(Nothing) == 1);
}

BOOST_AUTO_TEST_SUITE_END()
