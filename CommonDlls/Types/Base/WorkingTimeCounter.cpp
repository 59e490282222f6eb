#include "Types/Base/WorkingTimeCounter.h"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <utility>

#include "Types/Base/Thread.h"
#include "Types/Base/TimeText.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/Platform/internal/System.h"

namespace TypesDll {
namespace Time {

Sleeper::~Sleeper() {
  // A cancellation acting in the sleep would unwind through this
  // destructor and end the process: the pause runs with it held off, as
  // every destructor that makes a system call here does.
  if (ms_ > 0) {
    const platform::CancellationHeldOff cancellation;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
  }
}

std::string ToString(const std::int64_t& time) { return Convert::TimeToString(time); }

namespace WorkingTimeCounter {

namespace {

// The process-wide counter thread. Its destruction, when the library
// unloads, asks the loop to stop and waits for it, so the thread never runs
// on in unloaded code; from the counter's own thread it can only let go.
struct CounterThread {
  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::thread thread;

  ~CounterThread() {
    stop = true;
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
};

CounterThread g_counter;

}  // namespace

namespace detail {

void Run(const ReportFn& report, const FlagFn& isWorking, const FlagFn& keepRunning,
         const std::function<std::int64_t()>& nowSeconds,
         const std::function<void(std::int32_t)>& pauseMs, const std::atomic<bool>* stop) {
  std::int64_t last = 0;  // 0: no evaluation yet
  for (;;) {
    const std::int64_t now = nowSeconds();
    if (last == 0 || now - last >= kPeriodSeconds) {
      if (last != 0 && isWorking()) report(kPeriodSeconds / 60);
      last = now;
    }
    pauseMs(kPassMs);
    if (stop != nullptr && stop->load()) return;
    if (!keepRunning()) return;
  }
}

}  // namespace detail

void Start(ReportFn report, FlagFn isWorking, FlagFn keepRunning) {
  if (!report || !isWorking || !keepRunning) {
    throw std::invalid_argument("WorkingTimeCounter::Start needs three callbacks");
  }
  if (g_counter.started.exchange(true)) return;
  // A thread that cannot be made (no thread, no memory) leaves the counter
  // to a later start.
  try {
    g_counter.thread = std::thread(
        [](ReportFn reportFn, FlagFn isWorkingFn, FlagFn keepRunningFn) {
          // A host callback that throws, or memory running out, ends the
          // counting; nothing leaves the thread. The callbacks are the
          // host's code, run outside any guard.
          internal::NothingLeaves([&] {
            const internal::OutsideGuards outside;
            Thread::SetName(platform::CurrentThreadId(), "WorkingTimeCounter");
            detail::Run(
                reportFn, isWorkingFn, keepRunningFn,
                [] { return static_cast<std::int64_t>(std::time(nullptr)); },
                [](std::int32_t ms) { Sleeper pause(ms); }, &g_counter.stop);
          });
        },
        std::move(report), std::move(isWorking), std::move(keepRunning));
  } catch (...) {
    g_counter.started = false;
    throw;
  }
}

}  // namespace WorkingTimeCounter
}  // namespace Time
}  // namespace TypesDll
