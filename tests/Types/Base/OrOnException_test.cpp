// The one guard of operations that report failure through their result:
// where running out of memory ends up when guarded operations call one
// another, and what destructors, thread entries and a caller's callbacks
// see.
#include "Types/Base/internal/OrOnException.h"

#include <pthread.h>

#include <boost/test/unit_test.hpp>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/internal/CarriedPastGuard.h"

namespace {

using TypesDll::internal::ActiveGuards;
using TypesDll::internal::AsCallerCode;
using TypesDll::internal::CarriedPastGuard;
using TypesDll::internal::NothingLeaves;
using TypesDll::internal::OrOnException;
using TypesDll::internal::OrOnExceptionCarrying;
using TypesDll::internal::OrOnExceptionInMemory;
using TypesDll::internal::OrOnExceptionReporting;
using TypesDll::internal::OuterGuardActive;
using TypesDll::internal::OutsideGuards;
using TypesDll::internal::PassesOutOfMemory;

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

BOOST_AUTO_TEST_CASE(AnOperationPassingRunningOutOfMemoryOnLetsItOut) {
  // Held with no guard around it: the operations it calls are inside it,
  // so running out of memory in them reaches its caller, never as their
  // failure result; every other exception still ends the inner operation.
  int seen = 0;
  bool raised = false;
  try {
    const PassesOutOfMemory passes;
    seen = Inner(OutOfMemory);
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  BOOST_TEST(raised);
  BOOST_TEST(seen == 0);
  {
    const PassesOutOfMemory passes;
    seen = Inner(OtherFailure);
  }
  BOOST_TEST(seen == -1);
  BOOST_TEST(ActiveGuards() == 0);
}

BOOST_AUTO_TEST_CASE(AGuardSeesWhetherAnOuterOneIsActive) {
  bool alone = true;
  bool inside_guard = false;
  bool inside_passing = false;
  bool outside = true;
  OrOnException([&] {
    alone = OuterGuardActive();
    OrOnException([&] { inside_guard = OuterGuardActive(); });
    const OutsideGuards caller_code;
    OrOnException([&] { outside = OuterGuardActive(); });
  });
  {
    const PassesOutOfMemory passes;
    OrOnException([&] { inside_passing = OuterGuardActive(); });
  }
  BOOST_TEST(!OuterGuardActive());
  BOOST_TEST(!alone);
  BOOST_TEST(inside_guard);
  BOOST_TEST(inside_passing);
  BOOST_TEST(!outside);
}

// The reporting form hands the exception that ends the operation at its
// guard to the report, which tells its kind by raising it again; running out
// of memory that goes on to an outer guard is that guard's, not reported.
BOOST_AUTO_TEST_CASE(AReportingGuardReportsWhatEndsItsOperation) {
  std::string reported;
  const auto reporting = [&](const std::function<void()>& raise,
                             const std::function<void()>& report_raise) {
    reported.clear();
    return OrOnExceptionReporting(
        -1,
        [&] {
          raise();
          return 1;
        },
        [&] {
          try {
            throw;
          } catch (const std::exception& error) {
            reported = error.what();
          }
          report_raise();
        });
  };
  struct Row {
    const char* name;
    bool nested;
    void (*raise)();
    void (*report_raise)();
    int result;        // the operation's
    bool outer_ended;  // whether the outer operation ended (nested only)
    const char* reported;
  };
  const Row rows[] = {
      {"nothing raised", false, Nothing, Nothing, 1, false, ""},
      {"out of memory", false, OutOfMemory, Nothing, -1, false, "std::bad_alloc"},
      {"another failure", false, OtherFailure, Nothing, -1, false, "other"},
      {"a report that fails", false, OtherFailure, OtherFailure, -1, false, "other"},
      {"a report out of memory", false, OtherFailure, OutOfMemory, -1, false, "other"},
      {"out of memory, nested", true, OutOfMemory, Nothing, 0, true, ""},
      {"another failure, nested", true, OtherFailure, Nothing, -1, false, "other"},
      {"a report out of memory, nested", true, OtherFailure, OutOfMemory, 0, true, "other"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      int result = 0;
      if (row.nested) {
        const bool outer = OrOnException(false, [&] {
          result = reporting(row.raise, row.report_raise);
          return true;
        });
        BOOST_TEST(outer == !row.outer_ended);
      } else {
        result = reporting(row.raise, row.report_raise);
      }
      BOOST_TEST(result == row.result);
      BOOST_TEST(reported == row.reported);
      BOOST_TEST(ActiveGuards() == 0);
    }
  }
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

// Whether the calling thread's cancellation is held off now.
bool CancellationHeldOff() {
  int state = PTHREAD_CANCEL_ENABLE;
  ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  ::pthread_setcancelstate(state, nullptr);
  return state == PTHREAD_CANCEL_DISABLE;
}

// An operation that reaches beyond memory holds the thread's cancellation
// off for its run, an inner one of any kind keeping it so; one that only
// computes holds nothing off, and an operation that reaches beyond memory
// inside it holds it off for its own run alone. Afterwards the thread is
// as it was.
BOOST_AUTO_TEST_CASE(OnlyOperationsThatReachBeyondMemoryHoldCancellationOff) {
  std::vector<bool> seen;
  const auto look = [&] { seen.push_back(CancellationHeldOff()); };
  OrOnException([&] {
    look();
    OrOnExceptionInMemory(look);
    look();
  });
  OrOnExceptionInMemory([&] {
    look();
    OrOnException(look);
    look();
    const PassesOutOfMemory passes;
    look();
  });
  look();
  BOOST_TEST(seen == (std::vector<bool>{true, true, true, false, true, false, true, false}));
}

BOOST_AUTO_TEST_SUITE_END()
