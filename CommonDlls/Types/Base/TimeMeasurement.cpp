#include "Types/Base/TimeMeasurement.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <set>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ValueTexts.h"

namespace TypesDll {
namespace Log {
namespace {

std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "%f" of `value`, written the same in every locale.
std::string FixedSix(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

Time::Time(const std::string& name, TimeCollector* collector)
    : id(VELGUID::generate()),
      name(name),
      startTime(static_cast<std::int64_t>(std::time(nullptr))),
      startTicks(MonotonicNanoseconds()),
      collector(collector != nullptr ? collector : &getGlobalColletor()) {
  this->collector->addStart(*this);
}

// An end that cannot be recorded for want of memory is left out.
Time::~Time() {
  internal::NothingLeaves([this] { collector->addEnd(*this); });
}

std::uint64_t Time::elapsed_time_nanoseconds() const {
  return static_cast<std::uint64_t>(MonotonicNanoseconds() - startTicks);
}
std::uint64_t Time::elapsed_time_microseconds() const { return elapsed_time_nanoseconds() / 1000; }
std::uint64_t Time::elapsed_time_milliseconds() const {
  return elapsed_time_nanoseconds() / 1000000;
}

TimeCollector::TimeCollector() = default;

TimeCollector::~TimeCollector() { clear(); }

void TimeCollector::addStart(const Time& timer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The total timer reports its start to the process-wide collector; when
  // that is this collector, the start is recorded now, ahead of `timer`'s,
  // and finds the timer counted as made. One that cannot be made (memory
  // running out) counts as not made, and the next start makes it.
  internal::FillOnFirstUse(
      total || totalCreated,
      [this] {
        totalCreated = true;
        total = std::make_unique<Time>("Total time");
      },
      [this]() noexcept { totalCreated = false; });
  names[timer.id] = timer.name;
  events.push_back(Event{0, timer.startTime, timer.id});
}

void TimeCollector::addEnd(const Time& timer) {
  std::uint64_t duration =
      static_cast<std::uint64_t>(MonotonicNanoseconds() - timer.startTicks) / 1000;
  if (duration == 0) duration = 1;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  events.push_back(Event{duration, 0, timer.id});
}

void TimeCollector::clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Destroying the total timer reports its end to its own collector, once.
  std::unique_ptr<Time> ended = std::move(total);
  ended.reset();
  events.clear();
  names.clear();
}

std::list<std::string> TimeCollector::toList() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::list<std::string> result;
  const std::uint64_t totalMicroseconds =
      total ? static_cast<std::uint64_t>(MonotonicNanoseconds() - total->startTicks) / 1000 : 0;

  std::set<VELGUID> open;
  std::map<VELGUID, std::int64_t> startTimes;
  struct Sum {
    std::uint64_t microseconds = 0;
    std::uint64_t count = 0;
  };
  std::map<std::string, Sum> sums;
  std::string pendingName;
  std::string pendingLine;
  std::uint64_t pendingSum = 0;
  bool anyEnd = false;

  const auto flushPending = [&]() {
    if (pendingSum > 0) pendingLine += " takes " + std::to_string(pendingSum) + " us";
    result.push_back(pendingLine);
    pendingName.clear();
    pendingLine.clear();
    pendingSum = 0;
  };

  for (const Event& event : events) {
    std::size_t depth;
    if (open.erase(event.id) != 0) {
      depth = open.size() + 1;
    } else {
      open.insert(event.id);
      depth = open.size();
    }
    std::string line(depth - 1, ' ');
    const auto named = names.find(event.id);
    if (named == names.end()) {
      result.push_back("Internal error: no object found");
      continue;
    }
    const std::string& name = named->second;
    const bool merging = !pendingName.empty() && pendingName == name;
    if (!pendingName.empty() && pendingName != name) flushPending();
    line += " " + name;
    if (event.startTime != 0) {
      line = Convert::internal::TimeText(event.startTime) + line;
      if (!merging) {
        pendingName = name;
        pendingLine = line;
        pendingSum = 0;
      }
      startTimes[event.id] = event.startTime;
    } else {
      anyEnd = true;
      Sum& sum = sums[name];
      sum.microseconds += event.duration;
      sum.count += 1;
      if (!merging) {
        pendingName = name;
        const auto started = startTimes.find(event.id);
        if (started != startTimes.end()) line = Convert::internal::TimeText(started->second) + line;
        pendingLine = line;
      }
      pendingSum += event.duration;
    }
  }
  if (pendingSum > 0) {
    pendingLine += " takes " + std::to_string(pendingSum) + " us";
    result.push_back(pendingLine);
  }
  if (!anyEnd) return result;

  result.push_back(std::string());
  std::vector<std::pair<std::uint64_t, std::string>> order;
  for (const auto& entry : sums) order.emplace_back(entry.second.microseconds, entry.first);
  std::sort(order.begin(), order.end());
  for (const auto& entry : order) {
    const Sum& sum = sums[entry.second];
    std::string line = entry.second + " duration " + std::to_string(sum.microseconds) +
                       " us, num of objects: " + std::to_string(sum.count);
    if (totalMicroseconds != 0) {
      const double share =
          static_cast<double>(sum.microseconds) / static_cast<double>(totalMicroseconds) * 100.0;
      line += ", " + FixedSix(share) + " % of total time";
    }
    result.push_back(line);
  }
  return result;
}

void TimeCollector::writeToFile(const std::string& path) const {
  // Reports no failure: running out of memory ends the write as a full
  // disk does. Inside another guarded operation it goes on to that one's
  // guard instead.
  internal::OrOnException([&] {
    std::string text;
    for (const std::string& line : toList()) text += line + "\n";
    if (File::is_exists(path)) File::delete_file(path);
    File::save_to_file(path, text, true);
  });
}

TimeCollector& getGlobalColletor() {
  // Created on the first call (a function-local static is built under a
  // lock) and never freed: a collector or timer that ends during the
  // process's end still finds it. Its total timer is ended at unload.
  static TimeCollector* const collector = new TimeCollector;
  struct EndAtUnload {
    ~EndAtUnload() { collector->clear(); }
  };
  static EndAtUnload endAtUnload;
  return *collector;
}

}  // namespace Log
}  // namespace TypesDll
