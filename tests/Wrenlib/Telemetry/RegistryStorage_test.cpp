// The registry telemetry store: the layout and value kinds its writers
// leave, the readers' fallbacks and defaults over hand-made records, the
// order of enumeration, and the session arithmetic (idle periods, last
// activity), all on a fresh registry with a clock the test moves.
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Types/Base/Registry.h"
#include "Wrenlib/Tools/IdParser.h"
#include "support/MappedDrive.h"
#include "support/Scratch.h"
#include "support/TelemetryStoreFixture.h"
#include "support/VirtualSlot.h"

namespace std {

// Lets BOOST_TEST print pairs, such as the session keys compared below, when a check fails. It
// sits in namespace std so that argument-dependent lookup finds it for std::pair.
template <typename A, typename B>
ostream& boost_test_print_type(ostream& out, const pair<A, B>& value) {
  return out << '(' << value.first << ", " << value.second << ')';
}

}  // namespace std

using namespace Telemetrics;
using namespace tessaron_test;
using platform::REG_DWORD;
using platform::REG_QWORD;
using platform::REG_SZ;

namespace {

// The names of the values of `key` (a path as for the fixture's Get).
std::vector<std::wstring> ValueNames(const TelemetryStoreFixture& f, const std::wstring& key) {
  // Gives the value names in the store's enumeration order, which the tests use to check the order
  // values were written in. A key that cannot be opened gives an empty list.
  std::vector<std::wstring> names;
  platform::HKEY handle = nullptr;
  if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, f.Path(key).c_str(), 0,
                              platform::KEY_READ, &handle) != platform::ERROR_SUCCESS) {
    return names;
  }
  wchar_t name[256];
  for (platform::DWORD i = 0;; ++i) {
    // RegEnumValueW replaces size with the name's length, so size must be reset to the buffer's
    // 256 characters before each call.
    platform::DWORD size = 256;
    // Any non-zero result, including the end of the values, stops the loop.
    if (platform::RegEnumValueW(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0) {
      break;
    }
    // The returned size excludes the terminator, so the name is taken by that length.
    names.emplace_back(name, size);
  }
  platform::RegCloseKey(handle);
  return names;
}

}  // namespace

// Each case runs on the fixture's fresh registry with an opened store, the clock FakeNow and the
// session id `session`. Paths with no leading backslash lie under that session's key; paths with
// one lie under the telemetry root.
BOOST_FIXTURE_TEST_SUITE(Writers, TelemetryStoreFixture)

BOOST_AUTO_TEST_CASE(OpenFixesTheKeysAndWritesNothing) {
  // Opening only fixes the root and the session key. The root key itself is not created, and no
  // session is listed until a writer runs.
  BOOST_TEST(store.root_key() == kTelemetryRoot);
  BOOST_TEST(!KeyExists(L"\\"));
  BOOST_TEST(store.session_keys().empty());
  // The date stays the one of the opening, past midnight too.
  FakeNow() = kStoreTime + 86400;
  // A day later, the command still lands under the opening's date, because the date is taken once
  // at open.
  store.add_command(TOOLBAR, "Wall", 7);
  BOOST_TEST(KeyExists(L"Commands\\Wall\\7"));
}

BOOST_AUTO_TEST_CASE(DateIsTheLocalDateOfTheOpening) {
  // 2026-03-08 02:30 UTC is still the 7th five hours west of it.
  ScopedTimeZone west("EST5");
  FakeNow() = 1772937000;
  RegistryStorage late;
  late.open();
  late.add_user_id("u");
  // Writing one user value creates the session under the local date of the opening, 2026.03.07
  // under EST5.
  BOOST_TEST(late.session_keys() == (std::vector<SessionKey>{{"2026.03.07", session}}));
  // A store opened under UTC at the same instant gets the next date. The same session id is then
  // listed under two dates, sorted by date.
  ScopedTimeZone utc("UTC");
  RegistryStorage next;
  next.open();
  next.add_user_id("u");
  BOOST_TEST(next.session_keys().size() == 2u);
  BOOST_TEST(next.session_keys().back().first == "2026.03.08");
}

BOOST_AUTO_TEST_CASE(CommandRecords) {
  // Command records live under Commands\<name>\<uid>. The start comes from the clock at
  // add_command, and the end from the clock at set_command_end_time.
  store.add_command(TOOLBAR, "Wall", 7);
  FakeNow() += 5;
  store.set_command_end_time("Wall", 7);
  const Stored source = Get(L"Commands\\Wall\\7", L"Source");
  BOOST_TEST(source.type == REG_DWORD);
  // Source is a DWORD of four zero bytes, since TOOLBAR is value 0.
  BOOST_TEST(source.bytes == std::string(4, '\0'));
  const Stored start = Get(L"Commands\\Wall\\7", L"Q StartTime");
  BOOST_TEST(start.type == REG_QWORD);
  BOOST_TEST(start.Number() == kStoreTime);
  const Stored end = Get(L"Commands\\Wall\\7", L"Q EndTime");
  BOOST_TEST(end.type == REG_QWORD);
  BOOST_TEST(end.Number() == kStoreTime + 5);
  // Exactly these three values exist, in the order they were written.
  BOOST_TEST(ValueNames(*this, L"Commands\\Wall\\7") ==
                 (std::vector<std::wstring>{L"Source", L"Q StartTime", L"Q EndTime"}),
             boost::test_tools::per_element());

  // An end without a start creates its record key.
  store.set_command_end_time("Door", 1);
  // The record holds only its end, taken from the clock, which is still 5 seconds on.
  BOOST_TEST(Get(L"Commands\\Door\\1", L"Q EndTime").Number() == kStoreTime + 5);
  // Named commands bring up no message.
  BOOST_TEST(boxes.shown.empty());
}

BOOST_AUTO_TEST_CASE(EmptyCommandNameIsShownAndRecordedAsEmptyMarker) {
  // An empty name shows one message per call, so two calls leave two entries, and the record goes
  // under the key <empty>.
  store.add_command(HOTKEY, "", 3);
  store.set_command_end_time("", 3);
  BOOST_TEST(boxes.shown == (std::vector<std::string>{"Empty command...|Empty command",
                                                      "Empty command...|Empty command"}),
             boost::test_tools::per_element());
  // 15 is HOTKEY's place in the CommandSource table.
  BOOST_TEST(Get(L"Commands\\<empty>\\3", L"Source").Number() == 15);
  // The clock was not moved, so the end equals the start time kStoreTime.
  BOOST_TEST(Get(L"Commands\\<empty>\\3", L"Q EndTime").Number() == kStoreTime);
}

BOOST_AUTO_TEST_CASE(NameWithZeroByteWritesNothing) {
  // A name with an embedded zero byte is refused whole: neither the truncated key Commands\Wa nor
  // the parent Commands key is created.
  store.add_command(TOOLBAR, std::string("Wa\0ll", 5), 7);
  BOOST_TEST(!KeyExists(L"Commands\\Wa"));
  BOOST_TEST(!KeyExists(L"Commands"));
  // The same refusal holds for a wide file path with an embedded zero.
  store.add_file_operation(std::wstring(L"C:\\pl\0an", 8), true, 7);
  BOOST_TEST(!KeyExists(L"File operations"));
}

BOOST_AUTO_TEST_CASE(DialogRecordsByNameOrByTheNameOfTheirId) {
  ScratchDir dir;
  // The id table maps IDD_SETTINGS to 1234. A dialog with an empty name and id 1234 is therefore
  // recorded under that name.
  WriteFileBytes(dir.File("idds.csv"), "IDD_SETTINGS;1234\r\n");
  IdParser::load_id_lookup_idd(dir.File("idds.csv"));

  store.add_dialog(COMMAND, 1234, 5, "");
  // Id 999 is not in the table, so its record key is the number itself.
  store.add_dialog(DIALOG, 999, 6, "");
  // A given name wins over the id's table name.
  store.add_dialog(MISC, 1234, 8, "Named");
  FakeNow() += 3;
  // The end call finds the record Dialogs\999\6 by id and uid, and stores the last argument, 2, as
  // the DWORD ReturnId.
  store.set_dialog_end_time(999, 6, "", 2);
  IdParser::load_id_lookup_idd(dir.File("missing.csv"));

  // Source holds the DialogSource value: COMMAND 0, DIALOG 1, MISC 2.
  BOOST_TEST(Get(L"Dialogs\\IDD_SETTINGS\\5", L"Source").Number() == 0);
  BOOST_TEST(Get(L"Dialogs\\IDD_SETTINGS\\5", L"Q StartTime").Number() == kStoreTime);
  BOOST_TEST(Get(L"Dialogs\\999\\6", L"Source").Number() == 1);
  BOOST_TEST(Get(L"Dialogs\\Named\\8", L"Source").Number() == 2);
  const Stored returned = Get(L"Dialogs\\999\\6", L"ReturnId");
  BOOST_TEST(returned.type == REG_DWORD);
  BOOST_TEST(returned.Number() == 2);
  BOOST_TEST(Get(L"Dialogs\\999\\6", L"Q EndTime").Number() == kStoreTime + 3);
}

BOOST_AUTO_TEST_CASE(FileOperationsUnderWideKeysWithTheirSize) {
  MappedDrive drive;
  WriteFileBytes(drive.dir.File("plan.tzn"), std::string(2047, 'x'));
  WriteFileBytes(drive.dir.File("big.tzn"), std::string(2048, 'x'));
  // A name outside the ANSI code page stays whole in its key.
  const std::wstring odd = L"Pl\u00e4n \u6f22.tzn";
  // The counts go, in order, to materials, solids, faces and edges, as the reads below show:
  // materials 1, solids 2, edges 4.
  const FileComplexity counts{1, 2, 3, 4};

  store.add_file_operation(L"D:\\plan.tzn", true, 11);
  store.add_file_operation(L"D:\\sub\\" + odd, counts, 12);
  FakeNow() += 9;
  // Only this end call writes FileSize: a QWORD for an existing file and a DWORD 0 for the missing
  // gone.tzn. It also creates records, for big.tzn and gone.tzn, that were never started.
  store.set_file_operation_end_time_and_complexity(L"D:\\plan.tzn", counts, 11);
  store.set_file_operation_end_time_and_complexity(L"D:\\big.tzn", counts, 13);
  store.set_file_operation_end_time_and_complexity(L"D:\\gone.tzn", counts, 14);
  // The plain end call writes only Q EndTime, so this record has no FileSize and reads back -1.
  store.set_file_operation_end_time(L"D:\\sub\\" + odd, 12);

  const Stored load = Get(L"File operations\\plan.tzn\\11", L"IsFileLoad");
  BOOST_TEST(load.type == REG_DWORD);
  BOOST_TEST(load.Number() == 1);
  const Stored size = Get(L"File operations\\plan.tzn\\11", L"FileSize");
  BOOST_TEST(size.type == REG_QWORD);
  BOOST_TEST(size.Number() == 1);
  BOOST_TEST(Get(L"File operations\\big.tzn\\13", L"FileSize").Number() == 2);
  const Stored gone = Get(L"File operations\\gone.tzn\\14", L"FileSize");
  BOOST_TEST(gone.type == REG_DWORD);
  BOOST_TEST(gone.Number() == 0);
  // Values appear in write order: the start and the four counts from the add call, then the end.
  BOOST_TEST(ValueNames(*this, L"File operations\\" + odd + L"\\12") ==
                 (std::vector<std::wstring>{L"Q StartTime", L"Solids", L"Faces", L"Edges",
                                            L"Materials", L"Q EndTime"}),
             boost::test_tools::per_element());
  BOOST_TEST(Get(L"File operations\\" + odd + L"\\12", L"Materials").Number() == 1);
  BOOST_TEST(Get(L"File operations\\" + odd + L"\\12", L"Edges").Number() == 4);

  const std::vector<FileOperationDataRecord> records = store.load_file_operation_data();
  BOOST_REQUIRE(records.size() == 4u);
  // Case-free key order: big, gone, plan, then the odd name.
  BOOST_TEST(records[0].fileName == L"big.tzn");
  BOOST_TEST(records[2].fileName == L"plan.tzn");
  // plan.tzn reads back with load flag 1, size 1, start and end 9 seconds apart, and the counts
  // from the end call.
  BOOST_TEST(records[2].isFileLoad);
  BOOST_TEST(records[2].fileSize == 1);
  BOOST_TEST(records[2].startTime == kStoreTime);
  BOOST_TEST(records[2].endTime == kStoreTime + 9);
  BOOST_TEST(records[2].complexity.solids == 2);
  BOOST_TEST(records[3].fileName == odd);
  // This record was added with counts rather than a load flag, so it has no IsFileLoad and reads
  // false.
  BOOST_TEST(!records[3].isFileLoad);
  BOOST_TEST(records[3].fileSize == -1);
  BOOST_TEST(records[3].complexity.materials == 1);
  BOOST_TEST(records[3].uid == 12);
  BOOST_TEST(records[3].sessionId == session);
}

BOOST_AUTO_TEST_CASE(UserDataTexts) {
  // The license is kept as REG_SZ in UTF-16 with its terminator, so the non-ASCII letter survives.
  store.add_license(L"Lizenz \u00fc");
  // An empty user id writes IS LOGGED IN as 0.
  store.add_user_id("");
  store.add_serial_number("SN-1");
  store.add_platform("Windows 10 - 10.0.19045");
  store.add_version("App - 1.2.3 - 45");
  const Stored license = Get(L"User data", L"License");
  BOOST_TEST(license.type == REG_SZ);
  BOOST_TEST(license.bytes == Utf16Bytes(std::wstring(L"Lizenz \u00fc") + L'\0'));
  BOOST_TEST(Get(L"User data", L"IS LOGGED IN").Number() == 0);

  // There is one user record per session, carrying all five texts and the session id.
  std::vector<UserDataRecord> users = store.load_user_data();
  BOOST_REQUIRE(users.size() == 1u);
  BOOST_TEST(users[0].license == L"Lizenz \u00fc");
  BOOST_TEST(users[0].userId == "");
  BOOST_TEST(!users[0].loggedIn);
  BOOST_TEST(users[0].serialNumber == "SN-1");
  BOOST_TEST(users[0].platform == "Windows 10 - 10.0.19045");
  BOOST_TEST(users[0].appVersion == "App - 1.2.3 - 45");
  BOOST_TEST(users[0].sessionId == session);

  // A later non-empty id turns the flag on and replaces the stored id.
  store.add_user_id("someone");
  users = store.load_user_data();
  BOOST_TEST(users.at(0).loggedIn);
  BOOST_TEST(users.at(0).userId == "someone");
}

// A gap of 14 seconds since the session start makes no idle period, but 15 does. That reset then
// writes Idle times\1 from the start to now and sets Idle Time to 15.
BOOST_AUTO_TEST_CASE(IdlePeriodsStartPastFourteenSeconds) {
  const struct {
    int64_t gap;
    bool idle;
  } rows[] = {{14, false}, {15, true}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("gap " << row.gap) {
      // Each row starts clean: the tree is removed, record ids are reset so the first period takes
      // id 1, and the clock goes back to kStoreTime.
      platform::RegDeleteTreeW(platform::HKEY_CURRENT_USER, Wide(kTelemetryRoot).c_str());
      reset_record_ids();
      FakeNow() = kStoreTime;
      store.add_session_start();
      FakeNow() += row.gap;
      store.reset_session_idle_time();
      // A status of 0 means the value exists.
      BOOST_TEST((Get(L"Session data", L"Idle Time").status == 0) == row.idle);
      BOOST_TEST(KeyExists(L"Session data\\Idle times\\1") == row.idle);
      if (row.idle) {
        const Stored idle = Get(L"Session data", L"Idle Time");
        BOOST_TEST(idle.type == REG_QWORD);
        BOOST_TEST(idle.Number() == 15);
        BOOST_TEST(Get(L"Session data\\Idle times\\1", L"Q StartTime").Number() == kStoreTime);
        BOOST_TEST(Get(L"Session data\\Idle times\\1", L"Q EndTime").Number() == kStoreTime + 15);
      }
    }
  }
}

// Idle periods draw their ids from the shared record counter. The start leaves 1 as the next id
// and next_record_id() consumes it, so the periods take 2 and 3, and 4 is next.
BOOST_AUTO_TEST_CASE(IdlePeriodIdsComeFromTheSharedCounter) {
  store.add_session_start();
  BOOST_TEST(next_record_id() == 1);
  FakeNow() += 20;
  // 20 seconds after the start, period 2 spans kStoreTime to kStoreTime + 20.
  store.reset_session_idle_time();
  FakeNow() += 5;
  store.reset_session_idle_time();  // active again, no period
  FakeNow() += 100;
  // 100 seconds after the reset at +25, period 3 spans +25 to +125. Idle Time sums to 20 + 100 =
  // 120.
  store.reset_session_idle_time();
  BOOST_TEST(next_record_id() == 4);
  BOOST_TEST(Get(L"Session data\\Idle times\\2", L"Q EndTime").Number() == kStoreTime + 20);
  BOOST_TEST(Get(L"Session data\\Idle times\\3", L"Q StartTime").Number() == kStoreTime + 25);
  BOOST_TEST(Get(L"Session data", L"Idle Time").Number() == 120);
  // The loaded session gives the same sum and both periods in id order.
  const std::vector<SessionDataRecord> sessions = store.load_session_data();
  BOOST_REQUIRE(sessions.size() == 1u);
  BOOST_TEST(sessions[0].idleTime == 120);
  BOOST_TEST(
      sessions[0].idleTimes == (std::vector<IdlePeriod>{{kStoreTime, kStoreTime + 20},
                                                        {kStoreTime + 25, kStoreTime + 125}}),
      boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(SessionStartAndEnd) {
  // The process id set before the start goes to two places: a DWORD named by the session id in the
  // root's Running sessions list, and the session's Process ID.
  store.add_pid_to_session(4242);
  store.add_session_start();
  const Stored running = Get(L"\\Running sessions", Wide(session));
  BOOST_TEST(running.type == REG_DWORD);
  BOOST_TEST(running.Number() == 4242);
  BOOST_TEST(Get(L"Session data", L"Q Started program").Number() == kStoreTime);
  BOOST_TEST(Get(L"Session data", L"Process ID").Number() == 4242);

  FakeNow() += 60;
  // Ending writes the close time, the length 60 (close minus start) and crash state 0, and it
  // removes the running entry.
  store.add_session_end();
  BOOST_TEST(Get(L"Session data", L"Q Closed program").Number() == kStoreTime + 60);
  BOOST_TEST(Get(L"Session data", L"Q Session length (total time)").Number() == 60);
  BOOST_TEST(Get(L"Session data", L"Crash state").type == REG_DWORD);
  BOOST_TEST(Get(L"Session data", L"Crash state").Number() == 0);
  BOOST_TEST(Get(L"\\Running sessions", Wide(session)).status == platform::ERROR_FILE_NOT_FOUND);
  // "Q Started Program" is the same value as "Q Started program": one value,
  // keeping its first spelling and its place.
  BOOST_TEST(
      ValueNames(*this, L"Session data") ==
          (std::vector<std::wstring>{L"Process ID", L"Q Started program", L"Q Closed program",
                                     L"Q Session length (total time)", L"Crash state"}),
      boost::test_tools::per_element());

  const std::vector<SessionDataRecord> sessions = store.load_session_data();
  BOOST_REQUIRE(sessions.size() == 1u);
  BOOST_TEST(sessions[0].sessionStart == kStoreTime);
  BOOST_TEST(sessions[0].sessionEnd == kStoreTime + 60);
  BOOST_TEST(sessions[0].length == 60);
  BOOST_TEST(sessions[0].processId == 4242);
  BOOST_TEST(sessions[0].sessionId == session);
}

BOOST_AUTO_TEST_CASE(RunningSessionWithoutProcessIdHoldsMinusOne) {
  // Without add_pid_to_session, the running entry holds -1, read back as the DWORD 0xFFFFFFFF.
  store.add_session_start();
  BOOST_TEST(Get(L"\\Running sessions", Wide(session)).Number() == 0xFFFFFFFF);
}

// add_crash(false) sets crash state 1 (DETECTED_CRASH), add_crash(true) sets 3
// (UPLOADED_DETECTED_CRASH), and add_session_end_at sets 0.
BOOST_AUTO_TEST_CASE(CrashStatesAndEndAtAGivenTime) {
  const struct {
    const char* what;
    int kind;  // 0 crash not uploaded, 1 crash uploaded, 2 end at a time
    int64_t crashState;
    int64_t start;  // stored start afterwards
  } rows[] = {
      {"crash", 0, 1, kStoreTime}, {"uploaded crash", 1, 3, kStoreTime}, {"end at", 2, 0, 5}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      // Each row gets its own empty registry and store, so the rows share no session.
      TempRegistry fresh;
      RegistryStorage own;
      FakeNow() = kStoreTime;
      own.open();
      own.add_session_start();
      // A start changed behind the store's back shows whether it is written
      // again.
      PutQword(L"Session data", L"Q Started program", 5);
      FakeNow() += 30;
      if (row.kind == 2) {
        // The end-at call takes its close time from the argument and leaves the altered start of
        // 5. A crash writes the start again as kStoreTime and closes at the clock, +30.
        own.add_session_end_at(kStoreTime + 1000);
      } else {
        own.add_crash(row.kind == 1);
      }
      BOOST_TEST(Get(L"Session data", L"Crash state").Number() == row.crashState);
      BOOST_TEST(Get(L"Session data", L"Q Started program").Number() == row.start);
      BOOST_TEST(Get(L"Session data", L"Q Closed program").Number() ==
                 (row.kind == 2 ? kStoreTime + 1000 : kStoreTime + 30));
      BOOST_TEST(Get(L"\\Running sessions", Wide(session)).status ==
                 platform::ERROR_FILE_NOT_FOUND);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(Readers, TelemetryStoreFixture)

BOOST_AUTO_TEST_CASE(TimesTakeThePlainNameFirstThenTheQName) {
  // Each row builds a command record by hand. The reader takes StartTime when it is usable and
  // otherwise falls back to Q StartTime; with neither usable, it reads -1.
  const struct {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> values;  // name, REG_QWORD or DWORD bytes
    int64_t start;
  } rows[] = {
      {"neither", {}, -1},
      {"Q only, 64 bits", {{L"Q StartTime", std::string("\x01\x02\0\0\0\0\0\0", 8)}}, 0x0201},
      {"plain DWORD before Q",
       {{L"StartTime", std::string("\x10\0\0\0", 4)},
        {L"Q StartTime", std::string("\x20\0\0\0\0\0\0\0", 8)}},
       16},
      {"DWORD is signed", {{L"StartTime", std::string("\xff\xff\xff\xff", 4)}}, -1},
      {"QWORD full range",
       {{L"StartTime", std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)}},
       INT64_MAX},
      {"longer than 8 bytes is absent",
       {{L"StartTime", std::string(9, '\x01')}, {L"Q StartTime", std::string("\x07\0\0\0", 4)}},
       7},
      {"6 bytes is absent", {{L"StartTime", std::string(6, '\x01')}}, -1},
  };
  // Records pile up across rows under rising ids, so each row's record is the last one loaded.
  int32_t id = 0;
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      ++id;
      const std::wstring key = L"Commands\\C\\" + std::to_wstring(id);
      PutDword(key, L"Source", 3);
      for (const auto& value : row.values) {
        // Eight-byte data is stored as REG_QWORD, and any other length as REG_DWORD.
        Put(key, value.first, value.second.size() == 8 ? REG_QWORD : REG_DWORD, value.second);
      }
      const std::vector<CommandDataRecord> commands = store.load_command_data();
      BOOST_REQUIRE(commands.size() == static_cast<std::size_t>(id));
      BOOST_TEST(commands.back().uid == id);
      BOOST_TEST(commands.back().startTime == row.start);
      // No row writes an end, so endTime stays -1.
      BOOST_TEST(commands.back().endTime == -1);
    }
  }
}

BOOST_AUTO_TEST_CASE(DefaultsOfMissingValues) {
  PutDword(L"Commands\\C\\1", L"Unrelated", 1);
  PutDword(L"Dialogs\\D\\2", L"Unrelated", 1);
  PutDword(L"File operations\\F\\3", L"Unrelated", 1);
  PutDword(L"Session data", L"Unrelated", 1);

  // Records whose keys hold only an unrelated value read back with defaults: source OTHER (1000),
  // the name taken from the key, and -1 times.
  const CommandDataRecord command = store.load_command_data().at(0);
  BOOST_TEST(command.source == 1000);
  BOOST_TEST(command.name == "C");
  BOOST_TEST((command.startTime == -1 && command.endTime == -1));
  const DialogDataRecord dialog = store.load_dialog_data().at(0);
  // Dialogs default to MISC (2) and to the same returnId as DialogDataRecord().
  BOOST_TEST(dialog.source == 2);
  BOOST_TEST(dialog.returnId == 19999887);
  const FileOperationDataRecord file = store.load_file_operation_data().at(0);
  BOOST_TEST(file.fileSize == -1);
  BOOST_TEST(!file.isFileLoad);
  BOOST_TEST((file.complexity.materials == -1 && file.complexity.solids == -1 &&
              file.complexity.faces == -1 && file.complexity.edges == -1));
  // A session key holding any value gives one session record. Its crash state defaults to 0, but
  // its idle time to -1.
  const SessionDataRecord stored = store.load_session_data().at(0);
  BOOST_TEST(stored.processId == -1);
  BOOST_TEST(stored.crashState == 0);
  BOOST_TEST(stored.idleTime == -1);
  BOOST_TEST((stored.sessionStart == -1 && stored.sessionEnd == -1));
  // A user record appears for the session even without a User data key.
  const UserDataRecord user = store.load_user_data().at(0);
  BOOST_TEST((user.userId.empty() && user.license.empty() && !user.loggedIn));
}

// Numbers keep their low 32 bits: 0x100000011 reads as 17, and the file size's low word reads as
// 5.
BOOST_AUTO_TEST_CASE(NumbersAreCutTo32BitsAndFlagsReadByKind) {
  PutQword(L"Commands\\C\\1", L"Source", 0x100000011);
  PutQword(L"File operations\\F\\1", L"FileSize", 0x7FFFFFFF00000005);
  PutQword(L"File operations\\F\\1", L"IsFileLoad", 0x100);  // lowest byte 0
  PutDword(L"File operations\\F\\2", L"IsFileLoad", 0x100);  // non-zero
  PutQword(L"User data", L"IS LOGGED IN", 0x101);
  BOOST_TEST(store.load_command_data().at(0).source == 17);
  const std::vector<FileOperationDataRecord> files = store.load_file_operation_data();
  BOOST_REQUIRE(files.size() == 2u);
  BOOST_TEST(files[0].fileSize == 5);
  // A QWORD flag is read by its lowest byte, a DWORD flag by any non-zero value. The QWORD IS
  // LOGGED IN of 0x101 has lowest byte 1 and reads true.
  BOOST_TEST(!files[0].isFileLoad);
  BOOST_TEST(files[1].isFileLoad);
  BOOST_TEST(store.load_user_data().at(0).loggedIn);
}

// Record keys must be signed decimals that fit in int32; leading zeros and a minus sign pass. A
// plus sign, spaces, trailing text and out-of-range values skip the record for every kind; for
// example, 4294967303 is 2^32 + 7 and does not wrap to 7.
BOOST_AUTO_TEST_CASE(RecordKeysThatAreNoDecimal32BitNumberAreSkipped) {
  const struct {
    const wchar_t* name;
    bool read;
    int32_t id;
  } rows[] = {{L"7", true, 7},
              {L"007", true, 7},
              {L"-5", true, -5},
              {L"2147483647", true, 2147483647},
              {L"-2147483648", true, INT32_MIN},
              {L"2147483648", false, 0},
              {L"-2147483649", false, 0},
              {L"4294967303", false, 0},
              {L"12x", false, 0},
              {L" 12", false, 0},
              {L"+1", false, 0},
              {L"-", false, 0},
              {L"abc", false, 0}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("key '" << std::string(row.name, row.name + std::wcslen(row.name)) << "'") {
      // The tree is cleared for each row, so only that row's keys are seen.
      platform::RegDeleteTreeW(platform::HKEY_CURRENT_USER, Wide(kTelemetryRoot).c_str());
      PutDword(std::wstring(L"Commands\\C\\") + row.name, L"Source", 1);
      PutDword(std::wstring(L"Dialogs\\D\\") + row.name, L"Source", 1);
      PutDword(std::wstring(L"File operations\\F\\") + row.name, L"IsFileLoad", 1);
      const auto commands = store.load_command_data();
      const auto dialogs = store.load_dialog_data();
      const auto files = store.load_file_operation_data();
      BOOST_TEST(commands.size() == (row.read ? 1u : 0u));
      BOOST_TEST(dialogs.size() == (row.read ? 1u : 0u));
      BOOST_TEST(files.size() == (row.read ? 1u : 0u));
      if (row.read && !commands.empty()) BOOST_TEST(commands[0].uid == row.id);
    }
  }
}

BOOST_AUTO_TEST_CASE(EnumerationFollowsTheCaseFreeOrderOfTheStore) {
  // Sessions are put by hand under the root's dates key, as date then session id.
  const std::wstring dates = L"\\dates\\";
  for (const wchar_t* path :
       {L"2026.03.10\\b", L"2025.12.31\\s", L"2026.01.02\\C", L"2026.01.02\\a", L"2026.03.10\\A"}) {
    PutDword(dates + path + L"\\Session data", L"Process ID", 1);
  }
  const std::vector<SessionKey> expected = {{"2025.12.31", "s"},
                                            {"2026.01.02", "a"},
                                            {"2026.01.02", "C"},
                                            {"2026.03.10", "A"},
                                            {"2026.03.10", "b"}};
  // Order ignores case: a comes before C within 2026.01.02, and A before b within 2026.03.10.
  // Dates sort as text, which in this format is also time order.
  BOOST_TEST(store.session_keys() == expected, boost::test_tools::per_element());
  // One user-data and one session record per session, with or without keys.
  const std::vector<UserDataRecord> users = store.load_user_data();
  const std::vector<SessionDataRecord> sessions = store.load_session_data();
  BOOST_REQUIRE(users.size() == expected.size());
  BOOST_REQUIRE(sessions.size() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    BOOST_TEST(users[i].sessionId == expected[i].second);
    BOOST_TEST(sessions[i].sessionId == expected[i].second);
  }
  // Commands of several sessions come session by session, names and ids
  // each in their order.
  PutDword(dates + L"2026.03.10\\b\\Commands\\zeta\\2", L"Source", 1);
  PutDword(dates + L"2026.03.10\\b\\Commands\\Alpha\\10", L"Source", 1);
  PutDword(dates + L"2026.03.10\\b\\Commands\\Alpha\\9", L"Source", 1);
  PutDword(dates + L"2025.12.31\\s\\Commands\\x\\1", L"Source", 1);
  std::vector<std::string> seen;
  for (const CommandDataRecord& record : store.load_command_data()) {
    seen.push_back(record.sessionId + ":" + record.name + ":" + std::to_string(record.uid));
  }
  // Key names sort as text: "10" before "9".
  BOOST_TEST(seen == (std::vector<std::string>{"s:x:1", "b:Alpha:10", "b:Alpha:9", "b:zeta:2"}),
             boost::test_tools::per_element());
}

// Times are written out of clock order. The dialog at +90 is the latest, ahead of the file end at
// +70, so the last activity is 90 + 1 = 91.
BOOST_AUTO_TEST_CASE(LastActivityAndLoadedSessions) {
  store.add_pid_to_session(77);
  store.add_session_start();
  FakeNow() = kStoreTime + 40;
  store.add_command(TOOLBAR, "Wall", 1);
  FakeNow() = kStoreTime + 90;
  store.add_dialog(COMMAND, 5, 2, "Settings");
  FakeNow() = kStoreTime + 70;
  // An end for a file operation that was never started still counts as activity.
  store.set_file_operation_end_time(L"C:\\a.tzn", 3);

  const SessionKey key{"2026.03.07", session};
  SessionKey found;
  BOOST_TEST(store.find_session_key(session, found));
  BOOST_TEST(found == key);
  BOOST_TEST(store.get_last_activity(key) == kStoreTime + 91);

  // Without "Closed program" the end is one past the latest recorded time.
  SessionDataRecord loaded = store.load_session(session);
  BOOST_TEST(loaded.sessionStart == kStoreTime);
  BOOST_TEST(loaded.sessionEnd == kStoreTime + 91);
  BOOST_TEST(loaded.length == 91);
  BOOST_TEST(loaded.processId == 77);
  // load_session_data keeps the stored -1 end; only load_session derives an end from the last
  // activity.
  BOOST_TEST(store.load_session_data().at(0).sessionEnd == -1);

  // A later "Closed program" wins over the last activity.
  FakeNow() = kStoreTime + 500;
  // Closing at +500 stores Closed program, which load_session now reports.
  store.add_session_end();
  loaded = store.load_session(session);
  BOOST_TEST(loaded.sessionEnd == kStoreTime + 500);

  // load_session_records gathers the session's records of every kind into one bundle.
  const TelemetricRecords records = store.load_session_records(key);
  BOOST_TEST(records.commands.size() == 1u);
  BOOST_TEST(records.dialogs.size() == 1u);
  BOOST_TEST(records.fileOperations.size() == 1u);
  BOOST_TEST(records.userData.size() == 1u);
  BOOST_REQUIRE(records.sessions.size() == 1u);
  BOOST_TEST(records.sessions[0].sessionEnd == kStoreTime + 500);
  BOOST_TEST(records.dialogs[0].name == "Settings");
}

BOOST_AUTO_TEST_CASE(UnknownSessionsGiveEmptyAnswers) {
  SessionKey found{"x", "y"};
  // A failed find leaves the output key untouched.
  BOOST_TEST(!store.find_session_key("nobody", found));
  BOOST_TEST(found == (SessionKey{"x", "y"}));
  // An unknown id gives start and end -1, length 0, process id -1 and crash state 0. Its idle time
  // is 0, unlike the -1 read for a stored session that lacks one.
  const SessionDataRecord none = store.load_session("nobody");
  BOOST_TEST((none.sessionStart == -1 && none.sessionEnd == -1 && none.length == 0));
  BOOST_TEST((none.idleTime == 0 && none.crashState == 0 && none.processId == -1));
  BOOST_TEST((none.sessionId.empty() && none.idleTimes.empty()));
  // A missing session still has its one user-data record; its last
  // activity is -1 + 1.
  const SessionKey missing{"2026.01.01", "nobody"};
  BOOST_TEST(store.load_session_user_data(missing).size() == 1u);
  BOOST_TEST(store.load_session_commands(missing).empty());
  BOOST_TEST(store.get_last_activity(missing) == 0);
  // An empty date and id yield no commands.
  BOOST_TEST(store.load_session_commands(SessionKey{"", ""}).empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_CASE(NothingIsWrittenBeforeTheStoreIsOpened) {
  // A store that was never opened writes nothing, not even the Software key under
  // HKEY_CURRENT_USER.
  TempRegistry registry;
  RegistryStorage store;
  store.add_command(TOOLBAR, "Wall", 1);
  store.add_session_start();
  store.add_user_id("u");
  store.add_file_operation(L"C:\\a", true, 1);
  BOOST_TEST(store.session_keys().empty());
  platform::HKEY key = nullptr;
  BOOST_TEST(platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, L"Software", 0,
                                     platform::KEY_READ, &key) == platform::ERROR_FILE_NOT_FOUND);
}

// The virtual functions of StatisticsStorage must occupy slots 0 to 37 in exactly this order.
// VirtualTableEntry gives each member's slot, and casts tell the two add_file_operation overloads
// apart.
BOOST_AUTO_TEST_CASE(InterfaceSlotsInOrder) {
  using S = StatisticsStorage;
  const auto slot = [](auto member) { return tessaron_test::VirtualTableEntry(member); };
  using AddFileWithCounts = void (S::*)(const std::wstring&, FileComplexity, int32_t);
  using AddFileWithFlag = void (S::*)(const std::wstring&, bool, int32_t);
  const std::ptrdiff_t slots[] = {
      slot(&S::open),
      slot(&S::add_command),
      slot(&S::set_command_end_time),
      slot(&S::add_dialog),
      slot(&S::set_dialog_end_time),
      slot(static_cast<AddFileWithCounts>(&S::add_file_operation)),
      slot(static_cast<AddFileWithFlag>(&S::add_file_operation)),
      slot(&S::set_file_operation_end_time_and_complexity),
      slot(&S::set_file_operation_end_time),
      slot(&S::add_session_start),
      slot(&S::add_session_end_at),
      slot(&S::add_session_end),
      slot(&S::reset_session_idle_time),
      slot(&S::add_crash),
      slot(&S::close_undetected_session),
      slot(&S::add_pid_to_session),
      slot(&S::get_pid),
      slot(&S::find_session_key),
      slot(&S::load_session),
      slot(&S::get_last_activity),
      slot(&S::load_session_records),
      slot(&S::handle_undetected_crashes),
      slot(&S::add_license),
      slot(&S::add_user_id),
      slot(&S::add_serial_number),
      slot(&S::add_platform),
      slot(&S::add_version),
      slot(&S::load_command_data),
      slot(&S::load_dialog_data),
      slot(&S::load_file_operation_data),
      slot(&S::load_user_data),
      slot(&S::load_session_data),
      slot(&S::load_session_commands),
      slot(&S::load_session_dialogs),
      slot(&S::load_session_file_operations),
      slot(&S::load_session_user_data),
      slot(&S::clear),
      slot(&S::clear_daily_telemetry),
  };
  BOOST_TEST(std::size(slots) == 38u);
  for (std::size_t i = 0; i < std::size(slots); ++i) {
    BOOST_TEST_CONTEXT("slot " << i) { BOOST_TEST(slots[i] == static_cast<std::ptrdiff_t>(i)); }
  }
  // The interface has no virtual destructor and no public one, so its objects cannot be destroyed
  // through a StatisticsStorage.
  static_assert(!std::has_virtual_destructor<S>::value, "released through its own type");
  static_assert(!std::is_destructible<S>::value, "not released through the interface");
}
