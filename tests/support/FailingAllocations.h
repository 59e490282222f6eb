// Allocations made to fail, for tests of what an operation does when memory
// runs out. A test program whose sources include this header is linked with
// FailingAllocations.cpp (tests/CMakeLists.txt sees the include), which
// replaces the program's global allocation functions: include it only in a
// program whose tests all may run with them.
//
// Every form of operator new and delete but the over-aligned ones (nothing
// under test allocates an over-aligned type; those keep the library's or
// the sanitizer's own pair) is replaced, so that whatever allocates through
// one form and releases through another meets the same pair of functions,
// also in the sanitized build, where the replacements take the place of the
// sanitizer's own (its checks of malloc and free stay; those of new against
// delete go). Allocations made to fail throw std::bad_alloc (the nothrow
// forms give null). The counts are not guarded: no other thread may
// allocate while a FailingAllocations lives.
#ifndef TESTS_SUPPORT_FAILINGALLOCATIONS_H_
#define TESTS_SUPPORT_FAILINGALLOCATIONS_H_

#include <malloc.h>

#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>

namespace tessaron_test {
namespace failing_allocations {

// The allocation after the next `allocations_left` fails (-1: none).
inline long allocations_left = -1;
// Allocations fail once the bytes held since the budget was set would pass
// it (-1: no budget).
inline long long budget = -1;
inline long long held = 0;
// Whether an allocation was made to fail since a FailingAllocations began.
inline bool failed = false;

inline void* Allocate(std::size_t size) {
  if (allocations_left == 0 || (budget >= 0 && held + static_cast<long long>(size) > budget)) {
    allocations_left = -1;
    failed = true;
    return nullptr;
  }
  if (allocations_left > 0) --allocations_left;
  void* bytes = std::malloc(size == 0 ? 1 : size);
  if (bytes != nullptr) held += static_cast<long long>(::malloc_usable_size(bytes));
  return bytes;
}

inline void Release(void* bytes) {
  if (bytes == nullptr) return;
  held -= static_cast<long long>(::malloc_usable_size(bytes));
  std::free(bytes);
}

}  // namespace failing_allocations

// Failing allocations for the life of the object: the allocation after the
// next `count` (kAfter), or every allocation once more than `count` bytes
// allocated during the object's life would be held at once (kBeyond).
class FailingAllocations {
 public:
  enum Kind { kAfter, kBeyond };
  FailingAllocations(Kind kind, long long count) {
    failing_allocations::failed = false;
    if (kind == kAfter) {
      failing_allocations::allocations_left = static_cast<long>(count);
    } else {
      failing_allocations::held = 0;
      failing_allocations::budget = count;
    }
  }
  ~FailingAllocations() {
    failing_allocations::allocations_left = -1;
    failing_allocations::budget = -1;
  }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether an allocation was made to fail so far.
  static bool Failed() { return failing_allocations::failed; }
};

// Calls `call` where no more than `bytes` may be allocated at once; false
// when it let an exception out (reported), else true with its result in
// `result`. An allocation must have failed on the way.
template <typename Result, typename Call>
bool WithBudget(long long bytes, Result& result, const Call& call) {
  bool failed = false;
  try {
    const FailingAllocations failing(FailingAllocations::kBeyond, bytes);
    result = call();
    failed = FailingAllocations::Failed();
  } catch (const std::exception& error) {
    BOOST_ERROR("the call let out " << error.what());
    return false;
  }
  BOOST_TEST(failed);
  return true;
}

// Runs `call` with the first of its allocations failing, then the second
// and so on, until a run in which none failed (the call needs no more).
// `prepare` sets the stage before each run; `check` gets the call's result
// and whether an allocation failed in the run. No run may let an exception
// out: one that does is reported with the allocation that failed. With
// `every` above 1 only the first allocation and every `every`-th after it
// fail: for a call whose allocations are mostly one loop's, each taking
// the same way out.
inline void FailEachAllocation(const std::function<void()>& prepare,
                               const std::function<bool()>& call,
                               const std::function<void(bool ok, bool failed)>& check,
                               long every = 1) {
  for (long n = 0; n < 100000; n += every) {
    prepare();
    bool ok = false;
    bool failed = false;
    try {
      const FailingAllocations failing(FailingAllocations::kAfter, n);
      ok = call();
      failed = FailingAllocations::Failed();
    } catch (const std::exception& error) {
      BOOST_ERROR("allocation " << n << " failing: the call let out " << error.what());
      continue;
    }
    BOOST_TEST_CONTEXT("allocation " << n << " failing") { check(ok, failed); }
    if (!failed) return;
  }
  BOOST_ERROR("the call never ran without a failed allocation");
}

// As FailEachAllocation, for an operation that passes running out of
// memory to its caller: a run may let std::bad_alloc out, and `check`
// learns whether it did. Any other exception is reported.
inline void FailEachAllocationLettingOut(const std::function<void()>& prepare,
                                         const std::function<void()>& call,
                                         const std::function<void(bool threw)>& check) {
  bool threw = false;
  FailEachAllocation(
      prepare,
      [&] {
        threw = false;
        try {
          call();
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        return true;
      },
      [&](bool, bool) { check(threw); });
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAILINGALLOCATIONS_H_
