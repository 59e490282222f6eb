// Time measurement for profiling: a TypesDll::Log::Time is a named timer
// that runs from its construction to its destruction and reports its start
// and end to a TimeCollector; the collector turns the records into a report
// (one line per run of equally named timers, indented by nesting, then a
// summary per name with totals and shares of the total time).
//
// Each collector starts a "Total time" timer at its first start record; it
// reports to the process-wide collector (getGlobalColletor) and ends once,
// when the collector is cleared or destroyed.
//
// Threads: every collector guards its records with a lock of its own, so
// timers on several threads may report to one collector (the process-wide
// one above all) at once. The lock is re-entrant: the process-wide
// collector's own "Total time" timer reports to it while it records a start
// or is cleared. Lock order: a collector's lock, then the process-wide
// collector's.
#ifndef TYPES_BASE_TIMEMEASUREMENT_H_
#define TYPES_BASE_TIMEMEASUREMENT_H_

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Log {

class TimeCollector;

class TYPES_API Time {
 public:
  // Starts the timer and reports the start to `collector` (null: the
  // process-wide collector). The collector must outlive the timer.
  Time(const std::string& name, TimeCollector* collector = nullptr);
  // Reports the end.
  ~Time();
  Time(const Time&) = delete;
  Time& operator=(const Time&) = delete;

  // Time since the start on the monotonic clock.
  std::uint64_t elapsed_time_nanoseconds() const;
  std::uint64_t elapsed_time_microseconds() const;
  std::uint64_t elapsed_time_milliseconds() const;

 private:
  friend class TimeCollector;

  VELGUID id;
  std::string name;
  std::int64_t startTime;   // wall clock, seconds since 1970
  std::int64_t startTicks;  // monotonic clock, nanoseconds
  TimeCollector* collector;
};

class TYPES_API TimeCollector {
 public:
  TimeCollector();
  // Runs clear, then frees everything.
  ~TimeCollector();
  TimeCollector(const TimeCollector&) = delete;
  TimeCollector& operator=(const TimeCollector&) = delete;

  // Records the start of `timer` (creating the "Total time" timer at the
  // first start) and its name.
  void addStart(const Time& timer);
  // Records the end of `timer`: its duration in microseconds, at least 1.
  void addEnd(const Time& timer);
  // The report, one text per line.
  std::list<std::string> toList() const;
  // Ends and drops the "Total time" timer (no new one is created for this
  // collector afterwards) and forgets every record.
  void clear();
  // Writes the report, each line followed by a line feed, replacing the
  // file at `path`. Failures are not reported, running out of memory
  // included (inside another guarded operation it reaches that one's guard).
  void writeToFile(const std::string& path) const;

 private:
  struct Event {
    std::uint64_t duration;  // microseconds; 0 for a start record
    std::int64_t startTime;  // seconds since 1970; 0 for an end record
    VELGUID id;
  };

  mutable std::recursive_mutex lock_;
  std::vector<Event> events;
  std::map<VELGUID, std::string> names;
  bool totalCreated = false;
  std::unique_ptr<Time> total;
};

// The process-wide collector, created on the first call (under a lock of
// its own) and kept until the library unloads.
TYPES_API TimeCollector& getGlobalColletor();

}  // namespace Log
}  // namespace TypesDll

#endif  // TYPES_BASE_TIMEMEASUREMENT_H_
