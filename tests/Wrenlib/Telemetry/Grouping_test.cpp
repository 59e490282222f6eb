// Sorting records into bundles: by session (every kind, input order kept),
// and by the group of a daily statistics file, whose day is that of the
// session's end one hour earlier and whose user data come from the first
// user-data record of the session.
#include "Wrenlib/Telemetry/Grouping.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/internal/Grouping.h"
#include "support/ScopedTimeZone.h"

using namespace Telemetrics;
using tessaron_test::ScopedTimeZone;

namespace {

// 2026-01-05 23:30 UTC; 2026-01-06 00:40 and 01:10 UTC.
constexpr int64_t kJan5Late = 1767655800;
// Less the hour the daily key takes off, this end is 23:40 on the 5th, so its day is the 5th;
// kJan6At0110 less an hour is 00:10, so its day is the 6th.
constexpr int64_t kJan6At0040 = 1767660000;
constexpr int64_t kJan6At0110 = 1767661800;

SessionDataRecord Session(const std::string& id, int64_t start, int64_t end) {
  return SessionDataRecord(start, end, id, 0, NO_CRASH, 1, {});
}

// Platform and version are fixed texts, so a key built from a session's user data can be checked
// against them; only the session and the user id vary.
UserDataRecord User(const std::string& session, const std::string& userId) {
  return UserDataRecord(userId, "Linux - 6", "App - 1.2.3 - 4", L"", true, session, "");
}

CommandDataRecord Command(int32_t uid, const std::string& session) {
  return CommandDataRecord(uid, "Wall", TOOLBAR, 1, 2, session);
}

}  // namespace

// With "b" given twice the pointer must be to index 1, the first match, and it points into the
// given vector itself; an absent id and an empty vector both give nullptr.
BOOST_AUTO_TEST_CASE(FindSessionGivesTheFirstOfThatId) {
  const std::vector<SessionDataRecord> sessions = {Session("a", 1, 2), Session("b", 3, 4),
                                                   Session("b", 5, 6)};
  BOOST_TEST(find_session(sessions, "b") == &sessions[1]);
  BOOST_TEST(find_session(sessions, "c") == nullptr);
  BOOST_TEST(find_session({}, "") == nullptr);
}

// Every kind is grouped, not only kinds with a session record: "c" has just a file operation, yet
// it gets its own group with an empty session list.
BOOST_AUTO_TEST_CASE(SeparatingBySessionKeepsEveryKindInInputOrder) {
  TelemetricRecords records;
  records.commands = {Command(1, "b"), Command(2, "a"), Command(3, "b")};
  records.dialogs = {DialogDataRecord(4, "D", MISC, 1, 2, "b", 1)};
  records.fileOperations = {FileOperationDataRecord(5, L"f", 1, true, 1, 2, {}, "c")};
  records.sessions = {Session("a", 1, 2), Session("b", 3, 4)};
  records.userData = {User("b", "u")};

  const auto groups = seperate_records_by_session(records);
  BOOST_TEST_REQUIRE(groups.size() == 3u);
  // Groups come out in ascending session-id order (a, b, c) whatever the input order, and within
  // "b" commands 1 and 3 keep their input order.
  auto it = groups.begin();
  BOOST_TEST(it->first == "a");
  BOOST_TEST(it->second.commands.size() == 1u);
  BOOST_TEST(it->second.sessions.size() == 1u);
  ++it;
  BOOST_TEST(it->first == "b");
  BOOST_TEST_REQUIRE(it->second.commands.size() == 2u);
  BOOST_TEST(it->second.commands[0].uid == 1);
  BOOST_TEST(it->second.commands[1].uid == 3);
  BOOST_TEST(it->second.dialogs.size() == 1u);
  BOOST_TEST(it->second.userData.size() == 1u);
  ++it;
  BOOST_TEST(it->first == "c");
  BOOST_TEST(it->second.fileOperations.size() == 1u);
  BOOST_TEST(it->second.sessions.empty());
}

BOOST_AUTO_TEST_CASE(DailyGroupKeyDayIsTheEndLessOneHour) {
  ScopedTimeZone zone("UTC");
  struct Row {
    int64_t end;
    const char* date;
  };
  const Row rows[] = {
      {kJan6At0040, "2026.01.05"},
      {kJan6At0110, "2026.01.06"},
      // Never the start: a session without an end has no day.
      {-1, "?.?.?"},
      {100, "?.?.?"},
      {INT64_MIN, "?.?.?"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("end " << row.end) {
      TelemetricRecords records;
      // The start is always kJan5Late, which has a day of its own, so "?.?.?" here shows the start
      // never stands in for the end; even a small positive end such as 100 gives no day.
      records.sessions = {Session("s", kJan5Late, row.end)};
      BOOST_TEST(daily_group_key("s", records).date == row.date);
    }
  }
}

BOOST_AUTO_TEST_CASE(DailyGroupKeyTakesTheFirstUserDataOfTheSession) {
  ScopedTimeZone zone("UTC");
  TelemetricRecords records;
  records.sessions = {Session("s", kJan5Late, kJan6At0110)};
  // The record of "other" comes first and is skipped, and of the two records for "s" the first one
  // wins.
  records.userData = {User("other", "x"), User("s", "first"), User("s", "second")};
  const DailyGroupKey key = daily_group_key("s", records);
  BOOST_TEST(key.userId == "first");
  BOOST_TEST(key.platform == "Linux - 6");
  BOOST_TEST(key.appVersion == "App - 1.2.3 - 4");

  // With no session and no user data, each text field falls back to "unknown" and the date falls
  // back to "?.?.?".
  const DailyGroupKey unknown = daily_group_key("nobody", records);
  BOOST_TEST(unknown.userId == "unknown");
  BOOST_TEST(unknown.platform == "unknown");
  BOOST_TEST(unknown.appVersion == "unknown");
  BOOST_TEST(unknown.date == "?.?.?");
}

BOOST_AUTO_TEST_CASE(DailyGroupsAreOrderedByUserThenDateThenPlatformThenVersion) {
  DailyGroupKey a{"9", "p", "2026.01.02", "u"};
  DailyGroupKey b{"1", "p", "2026.01.03", "u"};
  DailyGroupKey c{"1", "a", "2026.01.01", "v"};
  BOOST_TEST((a < b));
  BOOST_TEST((b < c));
  BOOST_TEST(!(c < a));
  // Changing the platform alone, then the appVersion alone, shows that each member takes part in
  // the order: "q" sorts after a's "p", and "0" sorts before a's version.
  DailyGroupKey d = a;
  d.platform = "q";
  BOOST_TEST((a < d));
  d = a;
  d.appVersion = "0";
  BOOST_TEST((d < a));
}

BOOST_AUTO_TEST_CASE(GroupingByDayPutsEveryKindIntoItsSessionsGroup) {
  ScopedTimeZone zone("UTC");
  TelemetricRecords records;
  records.sessions = {Session("s1", kJan5Late, kJan6At0040), Session("s2", kJan5Late, kJan6At0110),
                      Session("s3", kJan5Late, kJan6At0040)};
  records.userData = {User("s1", "u"), User("s2", "u"), User("s3", "u")};
  records.commands = {Command(1, "s2"), Command(2, "s1"), Command(3, "s3"), Command(4, "gone")};

  // s1 and s3 both end at 00:40 and share the same user, platform and version, so they form one
  // group for the 5th. Commands follow their session, 2 and 3 in input order, while 4 belongs to
  // no session.
  const auto groups = group_records_by_day(records);
  BOOST_TEST_REQUIRE(groups.size() == 3u);
  auto it = groups.begin();
  BOOST_TEST(it->first.date == "2026.01.05");
  BOOST_TEST(it->first.userId == "u");
  BOOST_TEST(it->second.sessions.size() == 2u);
  BOOST_TEST_REQUIRE(it->second.commands.size() == 2u);
  BOOST_TEST(it->second.commands[0].uid == 2);
  BOOST_TEST(it->second.commands[1].uid == 3);
  ++it;
  BOOST_TEST(it->first.date == "2026.01.06");
  BOOST_TEST(it->second.commands.size() == 1u);
  BOOST_TEST(it->second.userData.size() == 1u);
  ++it;
  // The record of a session not in the bundle: no day, unknown user.
  BOOST_TEST(it->first.date == "?.?.?");
  // This group sorts last: "?" comes after every digit, and "unknown" comes after "u".
  BOOST_TEST(it->first.userId == "unknown");
  BOOST_TEST(it->second.commands.size() == 1u);
}
