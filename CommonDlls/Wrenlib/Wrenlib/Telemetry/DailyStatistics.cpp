#include "Wrenlib/Telemetry/DailyStatistics.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "Types/Base/TextLog.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Telemetry/Grouping.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/DailyStatistics.h"
#include "Wrenlib/Telemetry/internal/Grouping.h"
#include "Wrenlib/Telemetry/internal/OldestInstance.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"

namespace Telemetrics {
namespace {

// A session counts for the day of its end one hour earlier.
constexpr int64_t kDayOffsetSeconds = 3600;
// Days this old or older are cleared without a file.
constexpr int64_t kMaxDayAgeSeconds = 1209600;

// In 64 bits without overflow: stored times are any 64-bit numbers.
int64_t Minus(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Copies of the records whose session id has a group, group after group,
// each group in input order; the others are left out. Linear: one hash
// look-up a record.
template <typename Record>
std::vector<Record> InGroupOrder(const std::vector<Record>& records,
                                 const std::unordered_map<std::string, std::size_t>& groups) {
  std::vector<std::vector<const Record*>> buckets(groups.size());
  std::size_t count = 0;
  for (const Record& record : records) {
    const auto group = groups.find(record.sessionId);
    if (group == groups.end()) continue;
    buckets[group->second].push_back(&record);
    ++count;
  }
  std::vector<Record> kept;
  kept.reserve(count);
  for (const std::vector<const Record*>& bucket : buckets) {
    for (const Record* record : bucket) kept.push_back(*record);
  }
  return kept;
}

void ClearDay(const std::string& day) {
  initialize();
  telemetry_store().clear_daily_telemetry(day);
}

}  // namespace

TelemetricRecords load_telemetric_data() {
  const TypesDll::internal::PassesOutOfMemory passes;
  initialize();
  RegistryStorage& store = telemetry_store();
  std::vector<SessionDataRecord> sessions = store.load_session_data();
  std::vector<UserDataRecord> userData = store.load_user_data();
  std::vector<FileOperationDataRecord> fileOperations = store.load_file_operation_data();
  std::vector<DialogDataRecord> dialogs = store.load_dialog_data();
  std::vector<CommandDataRecord> commands = store.load_command_data();
  return TelemetricRecords(std::move(commands), std::move(dialogs), std::move(fileOperations),
                           std::move(userData), std::move(sessions));
}

std::map<std::string, TelemetricRecords> seperate_records_by_date(const TelemetricRecords& records,
                                                                  int64_t offset, bool useEndTime) {
  const auto dayOf = [&](const SessionDataRecord& session) {
    const bool byEnd = useEndTime && session.sessionEnd != -1;
    return format_date(Minus(byEnd ? session.sessionEnd : session.sessionStart, offset));
  };
  // The day of each session id is that of its first session, worked out
  // once, so the split stays linear in the records.
  std::unordered_map<std::string, std::string> days;
  for (const SessionDataRecord& session : records.sessions) {
    if (days.find(session.sessionId) == days.end()) days.emplace(session.sessionId, dayOf(session));
  }
  const std::string noDay = kNoDay;
  const auto dayOfRecord = [&](const auto& record) -> const std::string& {
    const auto found = days.find(record.sessionId);
    return found == days.end() ? noDay : found->second;
  };
  return group_records(records, dayOfRecord, dayOfRecord, dayOfRecord, dayOf, dayOfRecord);
}

TelemetricRecords keep_finished_sessions(const TelemetricRecords& records) {
  // The finished sessions' ids in byte order, each with its group number.
  std::set<std::string> finished;
  for (const SessionDataRecord& session : get_finished_sessions(records.sessions)) {
    finished.insert(session.sessionId);
  }
  std::unordered_map<std::string, std::size_t> groups;
  for (const std::string& sessionId : finished) groups.emplace(sessionId, groups.size());
  return TelemetricRecords(
      InGroupOrder(records.commands, groups), InGroupOrder(records.dialogs, groups),
      InGroupOrder(records.fileOperations, groups), InGroupOrder(records.userData, groups),
      InGroupOrder(records.sessions, groups));
}

bool is_date_diff_more_than_seconds(const std::vector<SessionDataRecord>& sessions,
                                    int64_t seconds) {
  const int64_t now = telemetry_now();
  return std::any_of(sessions.begin(), sessions.end(), [&](const SessionDataRecord& session) {
    return Minus(now, session.sessionStart) >= seconds;
  });
}

namespace internal {

void write_daily_statistics(const TelemetricRecords& finished, int64_t now) {
  const std::string today = format_date(now);
  for (const auto& [day, records] : seperate_records_by_date(finished, kDayOffsetSeconds, true)) {
    if (day == today || day == kNoDay) continue;
    const int64_t age = Minus(now, parse_date(day));
    if (age > -kMaxDayAgeSeconds && age < kMaxDayAgeSeconds) {
      // Written first: a file that cannot be written keeps the day stored.
      const std::string path = save_daily_statistics_json(records, day);
      ClearDay(day);
      ::LogError("Daily statistics JSON \"" + path + "\" created. Telemetry under the date " + day +
                 " deleted");
    } else {
      ClearDay(day);
    }
  }
}

}  // namespace internal

void make_daily_statistics() {
  const TypesDll::internal::PassesOutOfMemory passes;
  if (!is_oldest_running_instance()) return;
  const int64_t now = telemetry_now();
  internal::write_daily_statistics(keep_finished_sessions(load_telemetric_data()), now);
}

}  // namespace Telemetrics
