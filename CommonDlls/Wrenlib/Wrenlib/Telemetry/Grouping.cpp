#include "Wrenlib/Telemetry/Grouping.h"

#include <unordered_map>

#include "Wrenlib/Telemetry/internal/Grouping.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"

namespace Telemetrics {
namespace {

// A session counts for the day of its end one hour earlier.
constexpr int64_t kDayOffsetSeconds = 3600;

template <typename Record>
const std::string& SessionIdOf(const Record& record) {
  return record.sessionId;
}

}  // namespace

const SessionDataRecord* find_session(const std::vector<SessionDataRecord>& sessions,
                                      const std::string& sessionId) {
  for (const SessionDataRecord& session : sessions) {
    if (session.sessionId == sessionId) return &session;
  }
  return nullptr;
}

std::map<std::string, TelemetricRecords> seperate_records_by_session(
    const TelemetricRecords& records) {
  return group_records(records, SessionIdOf<CommandDataRecord>, SessionIdOf<DialogDataRecord>,
                       SessionIdOf<FileOperationDataRecord>, SessionIdOf<SessionDataRecord>,
                       SessionIdOf<UserDataRecord>);
}

DailyGroupKey daily_group_key(const std::string& sessionId, const TelemetricRecords& records) {
  DailyGroupKey key;
  const SessionDataRecord* session = find_session(records.sessions, sessionId);
  if (session == nullptr || session->sessionEnd == -1) {
    key.date = kNoDay;
  } else {
    // Wraps rather than overflows for a stored end near the lowest time.
    key.date = format_date(static_cast<int64_t>(static_cast<uint64_t>(session->sessionEnd) -
                                                static_cast<uint64_t>(kDayOffsetSeconds)));
  }
  for (const UserDataRecord& user : records.userData) {
    if (user.sessionId == sessionId) {
      key.appVersion = user.appVersion;
      key.platform = user.platform;
      key.userId = user.userId;
      return key;
    }
  }
  key.appVersion = key.platform = key.userId = "unknown";
  return key;
}

std::map<DailyGroupKey, TelemetricRecords> group_records_by_day(const TelemetricRecords& records) {
  // The key depends on the session id alone: each one is worked out once,
  // so the grouping stays linear in the records.
  std::unordered_map<std::string, DailyGroupKey> keys;
  auto keyOf = [&](const auto& record) -> const DailyGroupKey& {
    auto found = keys.find(record.sessionId);
    if (found == keys.end()) {
      found = keys.emplace(record.sessionId, daily_group_key(record.sessionId, records)).first;
    }
    return found->second;
  };
  return group_records<DailyGroupKey>(records, keyOf, keyOf, keyOf, keyOf, keyOf);
}

}  // namespace Telemetrics
