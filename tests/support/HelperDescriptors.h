// Descriptors that a test's own helper threads open and close while the
// calls under test run (a listener that accepts each connection and closes
// it). A check of the descriptors a call left open lists those of the whole
// process, so it must never list a helper's: the helper's thread opens and
// closes each such descriptor inside a HelperDescriptor, and the listing
// runs inside a QuietHelpers, which waits until no helper holds one and
// keeps helpers from opening one until the listing is done. A descriptor a
// helper keeps for its whole life (a listening socket) needs neither: it is
// open before the check's first listing and after its last.
//
// Neither allocates, so a helper may take one while allocations fail.
#ifndef TESTS_SUPPORT_HELPERDESCRIPTORS_H_
#define TESTS_SUPPORT_HELPERDESCRIPTORS_H_

#include <chrono>
#include <mutex>
#include <shared_mutex>

namespace tessaron_test {

// The lock that HelperDescriptor and QuietHelpers take, one for the test
// program.
inline std::shared_timed_mutex& HelperDescriptorLock() {
  static std::shared_timed_mutex lock;
  return lock;
}

// Held by a helper's thread from before it opens a descriptor until it has
// closed it. Waits while a listing runs.
class HelperDescriptor {
 public:
  HelperDescriptor() : lock_(HelperDescriptorLock()) {}

 private:
  std::shared_lock<std::shared_timed_mutex> lock_;
};

// Held while the process's descriptors are listed: waits until no helper
// holds a descriptor, for ten seconds at the most.
class QuietHelpers {
 public:
  QuietHelpers() : lock_(HelperDescriptorLock(), std::chrono::seconds(10)) {}
  // False when a helper still held a descriptor after ten seconds: the
  // listing may then show it.
  bool quiet() const { return lock_.owns_lock(); }

 private:
  std::unique_lock<std::shared_timed_mutex> lock_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_HELPERDESCRIPTORS_H_
