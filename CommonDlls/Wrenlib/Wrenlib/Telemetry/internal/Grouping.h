// Internal to Wrenlib: the session look-up and the grouping of records into
// bundles by any key, and by the group of a daily statistics file (user,
// day, platform and application version), as the daily statistics and the
// JSON files use them. Every result bundle keeps the input order of each of
// its record lists.
#ifndef WRENLIB_TELEMETRY_INTERNAL_GROUPING_H_
#define WRENLIB_TELEMETRY_INTERNAL_GROUPING_H_

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Wrenlib/Telemetry/Grouping.h"

namespace Telemetrics {

// The first session of `sessions` with that id; null when there is none.
// The pointer lives as long as the vector is unchanged.
const SessionDataRecord* find_session(const std::vector<SessionDataRecord>& sessions,
                                      const std::string& sessionId);

// Copies every record of `records` into the bundle of its key: walks the
// commands, dialogs, file operations, sessions and user data, each in list
// order, and appends each record to the list of its kind in the bundle of
// the key that the kind's function gives it (a bundle is made on first
// use). Each key function takes a const record of its kind and returns a
// `Key`.
template <typename Key = std::string, typename CommandKey, typename DialogKey,
          typename FileOperationKey, typename SessionKey, typename UserDataKey>
std::map<Key, TelemetricRecords> group_records(const TelemetricRecords& records,
                                               CommandKey commandKey, DialogKey dialogKey,
                                               FileOperationKey fileOperationKey,
                                               SessionKey sessionKey, UserDataKey userDataKey) {
  std::map<Key, TelemetricRecords> groups;
  for (const CommandDataRecord& record : records.commands) {
    groups[commandKey(record)].commands.push_back(record);
  }
  for (const DialogDataRecord& record : records.dialogs) {
    groups[dialogKey(record)].dialogs.push_back(record);
  }
  for (const FileOperationDataRecord& record : records.fileOperations) {
    groups[fileOperationKey(record)].fileOperations.push_back(record);
  }
  for (const SessionDataRecord& record : records.sessions) {
    groups[sessionKey(record)].sessions.push_back(record);
  }
  for (const UserDataRecord& record : records.userData) {
    groups[userDataKey(record)].userData.push_back(record);
  }
  return groups;
}

// The group of a daily statistics file. Ordered by userId, then date, then
// platform, then appVersion, each byte by byte.
struct DailyGroupKey {
  std::string appVersion;
  std::string platform;
  std::string date;  // a day text, "?.?.?" for no day
  std::string userId;

  bool operator<(const DailyGroupKey& other) const {
    return std::tie(userId, date, platform, appVersion) <
           std::tie(other.userId, other.date, other.platform, other.appVersion);
  }
  bool operator==(const DailyGroupKey& other) const {
    return std::tie(userId, date, platform, appVersion) ==
           std::tie(other.userId, other.date, other.platform, other.appVersion);
  }
};

// The group of the records of `sessionId` in `records`: the date is the day
// of the session's end less one hour ("?.?.?" without an end or without the
// session; never the start); version, platform and user come from the
// first user-data record of the session, all three "unknown" without one.
DailyGroupKey daily_group_key(const std::string& sessionId, const TelemetricRecords& records);

// Every record grouped by daily_group_key of its session id.
std::map<DailyGroupKey, TelemetricRecords> group_records_by_day(const TelemetricRecords& records);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_GROUPING_H_
