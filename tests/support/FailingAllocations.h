// Allocations made to fail, for tests of what an operation does when memory
// runs out. FailingAllocations.cpp replaces the program's global allocation
// functions and holds everything declared here: a test program whose
// sources include this header is linked with it (tests/CMakeLists.txt sees
// the include), and a program that reaches this header another way without
// it fails to link, so no table runs with nothing failing. Include it only
// in a program whose tests all may run with the replaced functions.
//
// Every form of operator new and delete but the over-aligned ones (nothing
// under test allocates an over-aligned type; those keep the library's or
// the sanitizer's own pair) is replaced, so that whatever allocates through
// one form and releases through another meets the same pair of functions,
// also in the sanitized build, where the replacements take the place of the
// sanitizer's own (its checks of malloc and free stay; those of new against
// delete go). Allocations made to fail throw std::bad_alloc (the nothrow
// forms give null).
//
// malloc, calloc, realloc and free are replaced too, forwarding to the
// next definition (the C library's, or the sanitizer's in the sanitized
// build), so that a table can instead make fail the allocations that a C
// library below the code under test makes (SQLite, minizip, the C library's
// name resolution, c-ares): those fail with null and ENOMEM, as a real
// shortage does there.
//
// The allocations of every thread count unless a table says otherwise: no
// other thread may allocate while a FailingAllocations lives, or it may
// take the failure meant for the call. Work a call hands to a thread of its
// own is made to fail with Source::kOthers, which counts only the
// allocations of threads other than the one that made the object. A thread
// that starts while the C library's own allocations (libc.so) fail may meet
// the failure in its start, where the sanitizer's runtime allocates and
// cannot go on without it: make them fail only for a call that starts no
// thread.
#ifndef TESTS_SUPPORT_FAILINGALLOCATIONS_H_
#define TESTS_SUPPORT_FAILINGALLOCATIONS_H_

#include <boost/test/unit_test.hpp>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace tessaron_test {

// Failing allocations for the life of the object: the allocation after the
// next `count` (kAfter), or every allocation once more than `count` bytes
// allocated during the object's life would be held at once (kBeyond; blocks
// allocated before it began count neither when made nor when released).
class FailingAllocations {
 public:
  enum Kind { kAfter, kBeyond };
  FailingAllocations(Kind kind, long long count);
  // Which allocations count: those made through operator new (the empty
  // `library`), or those the shared library whose file name holds
  // `library` ("libsqlite3", "libminizip", "libc.so", "libcares") makes
  // through malloc, calloc and realloc; and on which threads.
  struct Source {
    enum Threads { kAll, kOthers };
    const char* library = "";
    Threads threads = kAll;
  };
  // The allocation of `source` after the next `count` fails.
  FailingAllocations(const Source& source, long long count);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether an allocation was made to fail so far.
  static bool Failed();
};

// One open descriptor of this process: its number, the file it refers to
// (device and inode), what it refers to by name (the target of its entry
// in /proc/self/fd; a pipe or socket by its kind alone, as one made anew
// gets a new number) and that target as it reads.
struct OpenDescriptor {
  int fd = -1;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string refers_to;
  std::string target;
};

// The descriptors of this process. Listed once no helper of the test holds
// a descriptor of its own (HelperDescriptors.h); the descriptors by which
// the process layer keeps children given up for later reaping are left
// out, as it holds them on purpose until a later child is given up.
std::vector<OpenDescriptor> OpenDescriptors();

// The targets of the descriptors in `after` that `before` does not hold,
// each after a space; empty when there are none. A descriptor still open
// on the file it was open on is held, whatever that file is named now (a
// descriptor the test program inherited may refer to a file that another
// process renames or deletes meanwhile); any other is held where one of
// `before` that is not matched so refers to the same by name.
std::string LeftOpen(const std::vector<OpenDescriptor>& before,
                     const std::vector<OpenDescriptor>& after);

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
// out: one that does is reported with the allocation that failed. No run
// may leave a descriptor open, and each in which an allocation failed is
// followed by a run where nothing fails (`prepare` first), which `check`
// must find whole: a failure may leave nothing behind that spoils the next
// call. With `every` above 1 only the first allocation and every `every`-th
// after it fail: for a call whose allocations are mostly one loop's, each
// taking the same way out.
void FailEachAllocation(const std::function<void()>& prepare, const std::function<bool()>& call,
                        const std::function<void(bool ok, bool failed)>& check, long every = 1);
// The same with the allocations of `source` failing in turn.
void FailEachAllocation(const FailingAllocations::Source& source,
                        const std::function<void()>& prepare, const std::function<bool()>& call,
                        const std::function<void(bool ok, bool failed)>& check, long every = 1);

// As FailEachAllocation, for an operation that passes running out of
// memory to its caller: a run may let std::bad_alloc out, and `check`
// learns whether it did. Any other exception is reported.
void FailEachAllocationLettingOut(const std::function<void()>& prepare,
                                  const std::function<void()>& call,
                                  const std::function<void(bool threw)>& check);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAILINGALLOCATIONS_H_
