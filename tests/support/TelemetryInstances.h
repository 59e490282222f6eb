// Other instances of the program for telemetry tests: their sessions and
// records written straight into the registry store (below the telemetry
// root, as another process's store would leave them), real child processes
// standing for instances that still run or have ended, and a process getter
// that reports which of them are alive.
#ifndef TESTS_SUPPORT_TELEMETRYINSTANCES_H_
#define TESTS_SUPPORT_TELEMETRYINSTANCES_H_

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/ForkedProcesses.h"
#include "support/ProcessGone.h"
#include "support/TelemetryStoreFixture.h"

namespace tessaron_test {

// A 22-character session id made of one letter, so that ids sort by it.
inline std::string SessionOf(char letter) { return std::string(22, letter); }

// Writes what another instance's store leaves for its session under the
// date key `date`: "Q Started program", "Process ID" and, unless `end` is
// -1, "Q Closed program".
inline void PutSession(const TelemetryStoreFixture& f, const std::string& date,
                       const std::string& session, int64_t start, int64_t end, int32_t pid) {
  const std::wstring key = Wide("\\dates\\" + date + "\\" + session + "\\Session data");
  f.PutQword(key, L"Q Started program", start);
  if (end != -1) f.PutQword(key, L"Q Closed program", end);
  f.PutDword(key, L"Process ID", static_cast<uint32_t>(pid));
}

// A command record of that session, with its start and end time.
inline void PutCommand(const TelemetryStoreFixture& f, const std::string& date,
                       const std::string& session, const std::string& name, int32_t id,
                       int64_t start, int64_t end) {
  const std::wstring key =
      Wide("\\dates\\" + date + "\\" + session + "\\Commands\\" + name + "\\" + std::to_string(id));
  f.PutDword(key, L"Source", 0);
  f.PutQword(key, L"Q StartTime", start);
  f.PutQword(key, L"Q EndTime", end);
}

// The session's value under "Running sessions".
inline void PutRunning(const TelemetryStoreFixture& f, const std::string& session, int32_t pid) {
  f.PutDword(L"\\Running sessions", Wide(session), static_cast<uint32_t>(pid));
}

// A process getter that reports those of `candidates` that are alive: this
// process and its children that have not ended. An ended child's id counts
// as ended although another process of the system may have taken it since.
inline std::function<void(std::vector<uint32_t>&)> AliveAmong(std::vector<int32_t> candidates) {
  return [candidates](std::vector<uint32_t>& pids) {
    for (const int32_t pid : candidates) {
      if (pid <= 0) continue;
      const auto id = static_cast<uint32_t>(pid);
      if (pid == ::getpid() || StateOfChild(id) == ChildState::kRuns) pids.push_back(id);
    }
  };
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_TELEMETRYINSTANCES_H_
