// Internal to Wrenlib: the initialisation and the store of the usage
// recording interface, and what the rest of the telemetry and the tests
// read of its state. Threads as described in Recording.h.
#ifndef WRENLIB_TELEMETRY_INTERNAL_RECORDING_H_
#define WRENLIB_TELEMETRY_INTERNAL_RECORDING_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Wrenlib/Telemetry/Recording.h"

namespace Telemetrics {

class RegistryStorage;

// Shared with the rest of the telemetry.

// The initialisation described above.
void initialize();
// The store, initialising first; valid until clean_up().
RegistryStorage& telemetry_store();
// refresh_running_processes without its guard, for the crash and clean-up
// logic: a getter that fails (memory running out included) lets its
// exception out, as a set that could not be made must not be taken for one
// in which every other process has ended.
void RefreshRunningProcesses();
// Runs RefreshRunningProcesses, then gives copies of the sessions, in
// order, whose process id is not in the running-process set.
std::vector<SessionDataRecord> get_finished_sessions(
    const std::vector<SessionDataRecord>& sessions);
// Whether the last refresh found `processId` running.
bool is_running_process(uint32_t processId);
// The ids the last refresh found running, in no order.
std::vector<uint32_t> running_processes();
// Records an undetected crash of another instance: getCrashedInstance then
// reports true and this session id. Running out of memory raises
// std::bad_alloc and records nothing.
void set_crashed_instance(const std::wstring& sessionId);
// The queued commands, oldest first, for inspection.
std::vector<std::pair<std::string, int32_t>> pending_commands();

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_RECORDING_H_
