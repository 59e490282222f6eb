// Thread services of the base library: the record of which thread is the
// host's user-interface thread (the main thread), naming threads for
// debuggers, and WaitForAtomicBool, a polling wait for a flag that another
// thread sets, which reports slow waits to the diagnostic message store and
// can give up with a "Time out" error.
//
// Threads: the main-thread id is guarded by its own mutex, taken only for a
// single read or write. A wait record is used by one thread at a time; only
// the watched flag is shared, read atomically on every pass, and no lock is
// held while the wait sleeps.
#ifndef TYPES_BASE_THREAD_H_
#define TYPES_BASE_THREAD_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Thread {

// Stores the calling thread's id as the main-thread id (a later call
// replaces it). The host calls it on its user-interface thread.
TYPES_API void InitMainThreadID();
// True when the calling thread is the stored main thread; false on every
// thread before InitMainThreadID.
TYPES_API bool IsInMainThread();
// The stored main-thread id; 0 before InitMainThreadID.
TYPES_API std::uint32_t getMainThreadID();

// Names the thread `id` of this process for debuggers and system tools (the
// kernel keeps the first 15 bytes; a name is never cut inside a UTF-8
// character), then writes "Thread named: " + name + " ID: " + id to the
// main text log with the full name. A thread that cannot be named is only
// logged.
TYPES_API void SetName(std::uint32_t id, const std::string& name);

// A polling wait for `flag`, filled field by field by the waiting code.
// Start blocks until the flag is true: on the first pass that finds it false
// it takes the start time and logs name + " intializing..."; later passes
// log one warning once the wait lasts longer than warnAfterMs and, when
// throwAfterMs > 0, give up with std::runtime_error("Time out") once it
// lasts longer than that. Each pass yields, then sleeps pollIntervalMs.
// The start time survives Start, so Report can log the total afterwards.
struct TYPES_API WaitForAtomicBool {
  using TimePoint = std::chrono::steady_clock::time_point;

  std::string name;
  std::uint32_t pollIntervalMs = 0;
  const std::atomic<bool>* flag = nullptr;
  std::unique_ptr<TimePoint> startTime;
  std::int64_t warnAfterMs = 0;
  bool warned = false;  // never cleared: a record warns once in its life
  std::int64_t throwAfterMs = 0;

  // Returns at once, logging nothing, when the flag is already true (or no
  // flag is set). Throws std::runtime_error("Time out").
  void Start();
  // When a start time is held: logs "Waiting for " + name + " It takes " +
  // elapsed + " ms."; with `forget` the start time is dropped so the next
  // Start announces a new wait.
  void Report(bool forget);
  // Drops the start time, if any.
  void Reset();
};

namespace detail {
// The clock and the sleep the waits use; tests put in a fake clock whose
// sleep moves its time on. Empty functions restore the real ones.
struct WaitClock {
  std::function<WaitForAtomicBool::TimePoint()> now;
  std::function<void(std::uint32_t ms)> sleepMs;
};
TYPES_API void SetWaitClock(WaitClock clock);
// Forgets the main-thread id, as at load. For tests.
TYPES_API void ResetMainThreadID();
}  // namespace detail

}  // namespace Thread
}  // namespace TypesDll

#endif  // TYPES_BASE_THREAD_H_
