#include "Types/Base/Thread.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "Types/Base/MessageStore.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/System.h"

namespace TypesDll {
namespace Thread {

namespace {

std::mutex g_mainMutex;
std::uint32_t g_mainThreadId = 0;

// The wait clock; set by tests before waits run, read by the waiting thread.
std::mutex g_clockMutex;
detail::WaitClock g_clock;

WaitForAtomicBool::TimePoint Now() {
  std::function<WaitForAtomicBool::TimePoint()> now;
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    now = g_clock.now;
  }
  return now ? now() : std::chrono::steady_clock::now();
}

void SleepMs(std::uint32_t ms) {
  std::function<void(std::uint32_t)> sleep;
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    sleep = g_clock.sleepMs;
  }
  if (sleep) {
    sleep(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// (now - start) in whole milliseconds, truncated.
std::int64_t ElapsedMs(const WaitForAtomicBool::TimePoint& start) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Now() - start).count();
  return static_cast<std::int64_t>(ns / 1000000);
}

const char kSiteStart[] = "D259A068-C91B-4A88-B2F4-BB9ECD8842D8";
const char kSiteReport[] = "D259A068-C91B-4A88-B2F4-BB9ECD8842D9";
const char kSiteWarn[] = "D259A068-C91B-4A88-B2F4-BB9ECD8842DA";
const char kSiteThrow[] = "D259A068-C91B-4A88-B2F4-BB9ECD8842DB";

// The kernel keeps 15 bytes of a thread's name; cut there, but never inside
// a UTF-8 sequence.
std::string KernelName(const std::string& name) {
  constexpr std::size_t kMax = 15;
  if (name.size() <= kMax) return name;
  std::size_t end = kMax;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

void InitMainThreadID() {
  const std::uint32_t id = platform::CurrentThreadId();
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_mainThreadId = id;
}

bool IsInMainThread() {
  const std::uint32_t id = platform::CurrentThreadId();
  std::lock_guard<std::mutex> lock(g_mainMutex);
  return g_mainThreadId != 0 && g_mainThreadId == id;
}

std::uint32_t getMainThreadID() {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  return g_mainThreadId;
}

void SetName(std::uint32_t id, const std::string& name) {
  // Writes a file and the log: one operation, which passes running out of
  // memory to its caller.
  const internal::PassesOutOfMemory passes;
  // A thread of this process is named through its entry in /proc; a thread
  // that is gone or not ours simply stays unnamed.
  const std::string path = "/proc/self/task/" + std::to_string(id) + "/comm";
  const std::string shortName = KernelName(name);
  if (std::FILE* file = std::fopen(path.c_str(), "w")) {
    std::fwrite(shortName.data(), 1, shortName.size(), file);
    std::fclose(file);
  }
  LogError("Thread named: " + name + " ID: " + std::to_string(id));
}

void WaitForAtomicBool::Start() {
  while (flag != nullptr && !flag->load()) {
    if (!startTime) {
      startTime = std::make_unique<TimePoint>(Now());
      LogErrorForVelorin(Log::eThemeThreads, kSiteStart, 2, name + " intializing...");
    } else {
      const std::int64_t elapsed = ElapsedMs(*startTime);
      if (throwAfterMs > 0 && elapsed > throwAfterMs) {
        LogErrorForVelorin(Log::eThemeThreads, kSiteThrow, 0,
                           name + " thrown exceprion (" + std::to_string(elapsed) + " ms timeout)");
        throw std::runtime_error("Time out");
      }
      if (!warned && elapsed > warnAfterMs) {
        LogErrorForVelorin(Log::eThemeCrash, kSiteWarn, 0,
                           name + " might crashed (" + std::to_string(elapsed) + " ms timeout)");
        warned = true;
      }
    }
    std::this_thread::yield();
    SleepMs(pollIntervalMs);
  }
}

void WaitForAtomicBool::Report(bool forget) {
  if (!startTime) return;
  LogErrorForVelorin(
      Log::eThemeThreads, kSiteReport, 258,
      "Waiting for " + name + " It takes " + std::to_string(ElapsedMs(*startTime)) + " ms.");
  if (forget) startTime.reset();
}

void WaitForAtomicBool::Reset() { startTime.reset(); }

namespace detail {

void SetWaitClock(WaitClock clock) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clock = std::move(clock);
}

void ResetMainThreadID() {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_mainThreadId = 0;
}

}  // namespace detail

}  // namespace Thread
}  // namespace TypesDll
