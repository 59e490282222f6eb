// The working-time counter: one background thread per process that counts
// how long the user works with the program in five-minute units. It wakes
// twice a second and, every 300 seconds after the first pass, reports 5
// minutes when the user is working at that moment; a period in which the
// user is not working at the evaluation is lost, never carried over. Also
// the small time helpers that go with it: Sleeper and ToString.
//
// Threads: the callbacks run on the counter's thread, with no lock of this
// library held. When the library unloads, a counter still running is told
// to stop and joined (within one pass, at most about 500 ms).
#ifndef TYPES_BASE_WORKINGTIMECOUNTER_H_
#define TYPES_BASE_WORKINGTIMECOUNTER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Time {

// A scope-bound pause: the destructor sleeps `ms` milliseconds when it is
// greater than 0, with the thread's cancellation held off (a cancellation
// asked for meanwhile acts at the thread's next cancellation point after
// it). Created at the top of a loop body, it makes each pass last
// at least that long.
class TYPES_API Sleeper {
 public:
  explicit Sleeper(std::int32_t ms) : ms_(ms) {}
  virtual ~Sleeper();
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;

 private:
  std::int32_t ms_;
};

// The local time of `time` (seconds since 1970) as "%F %T", the same text
// as TypesDll::Convert::TimeToString.
TYPES_API std::string ToString(const std::int64_t& time);

namespace WorkingTimeCounter {

using ReportFn = std::function<void(int minutes)>;
using FlagFn = std::function<bool()>;

// On the first call in the process: starts the counter's thread with the
// three callbacks and returns at once; every later call does nothing. Throws
// std::invalid_argument, starting nothing and leaving the counter free to be
// started, when a callback is empty; std::system_error when the thread
// cannot be created (the counter then counts as started).
TYPES_API void Start(ReportFn report, FlagFn isWorking, FlagFn keepRunning);

// The evaluation period in seconds and the pause of one pass.
constexpr std::int32_t kPeriodSeconds = 300;
constexpr std::int32_t kPassMs = 500;

namespace detail {
// The counter's loop on the calling thread, reading the time (seconds since
// 1970) from `nowSeconds` and ending each pass with `pauseMs(kPassMs)`. It
// ends when keepRunning returns false, or before asking it once `stop` (when
// not null) is true.
TYPES_API void Run(const ReportFn& report, const FlagFn& isWorking, const FlagFn& keepRunning,
                   const std::function<std::int64_t()>& nowSeconds,
                   const std::function<void(std::int32_t)>& pauseMs, const std::atomic<bool>* stop);
}  // namespace detail

}  // namespace WorkingTimeCounter
}  // namespace Time
}  // namespace TypesDll

#endif  // TYPES_BASE_WORKINGTIMECOUNTER_H_
