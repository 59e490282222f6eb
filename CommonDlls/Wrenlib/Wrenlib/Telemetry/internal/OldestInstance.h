// Whether this process is the oldest running instance of the program: the
// daily statistics and the uploads run only there, so that no two
// processes write the statistics folder at once.
//
// Threads: any thread; a process-wide mutex of its own guards the cached
// answer, and while holding it the check initialises the telemetry store,
// whose initialisation lock is therefore always taken second.
#ifndef WRENLIB_TELEMETRY_INTERNAL_OLDESTINSTANCE_H_
#define WRENLIB_TELEMETRY_INTERNAL_OLDESTINSTANCE_H_

namespace Telemetrics {

// False as soon as one running process of the program (as the host's
// process getter lists them) started strictly earlier than this session's
// process; a start time that cannot be read counts as 0, that is earlier.
// The answer is cached with this process's start time as its stamp and
// serves while the telemetry clock is at most 3600 seconds past that
// stamp, that is in the first hour of the process; later calls check anew.
bool is_oldest_running_instance();

namespace internal {

// Forgets the cached answer (for tests).
void reset_oldest_instance_cache();

}  // namespace internal
}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_OLDESTINSTANCE_H_
