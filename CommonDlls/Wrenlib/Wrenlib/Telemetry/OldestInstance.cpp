/*
 * Tells whether this process started before every other process in the running set that Recording
 * keeps, by refreshing that set and comparing process start times, and keeps the answer under one
 * mutex.
 */
#include "Wrenlib/Telemetry/internal/OldestInstance.h"

#include <cstdint>
#include <mutex>

#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "Wrenlib/Tools/System.h"

namespace Telemetrics {
namespace {

// The answer is cached only for the first hour of the process.
constexpr int64_t kCacheSeconds = 3600;

struct OldestCache {
  std::mutex lock;
  bool answer = false;
  int64_t stamp = 0;  // 0 while there is no answer
};

OldestCache& Cache() {
  static OldestCache cache;
  return cache;
}

}  // namespace

bool is_oldest_running_instance() {
  OldestCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  // The stamp is this process's own start time, so the kept answer is used only until an hour
  // after the process started; after that every call checks again.
  if (cache.stamp != 0 && telemetry_now() - cache.stamp <= kCacheSeconds) return cache.answer;

  refresh_running_processes();
  initialize();
  const int64_t ownStart = Wrenlib::System::getProcessStartTime(telemetry_store().get_pid());
  bool oldest = true;
  for (const uint32_t pid : running_processes()) {
    // A tie with this start time, as for this process itself, still counts as oldest.
    if (Wrenlib::System::getProcessStartTime(static_cast<int>(pid)) < ownStart) {
      oldest = false;
      break;
    }
  }
  cache.answer = oldest;
  cache.stamp = ownStart;
  return oldest;
}

namespace internal {

void reset_oldest_instance_cache() {
  OldestCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.answer = false;
  cache.stamp = 0;
}

}  // namespace internal
}  // namespace Telemetrics
