// The usage recording interface: initialisation (once, also under racing
// threads; the id maps; a new store after clean_up), the commands' queue
// and instantaneous names, sign-ins, hotkeys, dialogs, the two remembered
// file operations, the texts of the user data, the session, the process
// set and the loaders, all over a fresh store with a clock the test moves.
#include "Wrenlib/Telemetry/Recording.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RecordingFixture.h"
#include "Wrenlib/Telemetry/internal/RecordIds.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/Records.h"

using namespace Telemetrics;
using namespace tessaron_test;

// Each case in this suite gets a fresh RecordingFixture, which calls clean_up before the case, so
// the first call of each case builds the store anew and the id counter starts at 1.
BOOST_FIXTURE_TEST_SUITE(Initialisation, RecordingFixture)

BOOST_AUTO_TEST_CASE(FirstCallsFromManyThreadsMakeOneStoreAndOneCounter) {
  // Were the store made twice, the second made would reset the counter and
  // hand out an id again.
  std::vector<int32_t> ids(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // All eight threads make their first call at once, before any store exists, so they race to
    // initialise it.
    threads.emplace_back([&ids, i] { ids[i] = create_uid(); });
  }
  for (std::thread& thread : threads) thread.join();
  // Eight distinct ids from 1 to 8 mean no id was handed out twice. Duplicates would shrink the
  // set below eight.
  const std::set<int32_t> distinct(ids.begin(), ids.end());
  BOOST_TEST(distinct == (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}),
             boost::test_tools::per_element());
  // The counter carries on at 9 after the threads, which shows the one counter they shared was not
  // reset by a late initialisation.
  BOOST_TEST(create_uid() == 9);
}

BOOST_AUTO_TEST_CASE(CleanUpMakesTheNextCallStartANewStore) {
  // The first ids of a fresh store are 1 and 2.
  BOOST_TEST(create_uid() == 1);
  BOOST_TEST(create_uid() == 2);
  clean_up();
  // Initialising again resets the counter and opens a new store.
  BOOST_TEST(create_uid() == 1);
  // The new store takes records after clean_up, and the stored command keeps the uid it was given
  // (5), not one from the counter.
  add_command(TOOLBAR, "ID_ENTER", 5);
  BOOST_TEST(Command("ID_ENTER").uid == 5);
}

// The fixture wrote "IDD_OPEN;120" into idds.csv under D:\data\Support, so dialog 120 is named
// IDD_OPEN. Dialog 121 has no entry in that map, so its stored name is the number as text.
BOOST_AUTO_TEST_CASE(TheDialogIdMapComesFromTheCommonSupportFolder) {
  std::string noName;
  add_dialog(COMMAND, 120, 3, noName);
  add_dialog(COMMAND, 121, 4, noName);
  const std::vector<DialogDataRecord> dialogs = load_dialog_data();
  std::set<std::string> names;
  for (const auto& dialog : dialogs) names.insert(dialog.name);
  // A set is compared because the order of the loaded dialogs is not what this case checks.
  BOOST_TEST(names == (std::set<std::string>{"IDD_OPEN", "121"}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

// The edge cases of recording, each row on a store of its own.
struct EdgeCase {
  // Label shown by BOOST_TEST_CONTEXT when a check in the row fails.
  const char* what;
  // A captureless lambda that takes the row's own fixture, so it can use the Command, Commands and
  // PendingNames helpers.
  void (*run)(RecordingFixture& f);
};

// Rows run in order by the EdgeCases case below. Each row gets a store of its own.
const EdgeCase kEdgeCases[] = {
    {"a queued command ends with last_command_ended",
     [](RecordingFixture& f) {
       add_command(TOOLBAR, "Wall", 7);
       BOOST_TEST(f.PendingNames() == (std::vector<std::string>{"Wall"}),
                  boost::test_tools::per_element());
       // An endTime of -1 marks a command that is started but not yet ended.
       BOOST_TEST(f.Command("Wall").endTime == -1);
       FakeNow() += 30;
       last_command_ended();
       // The end time is read from the clock when last_command_ended runs: 30 seconds after
       // kStoreTime.
       BOOST_TEST(f.Command("Wall").endTime == kStoreTime + 30);
       BOOST_TEST(pending_commands().empty());
       // With nothing queued nothing happens.
       last_command_ended();
       // Still one record, so the second call wrote nothing.
       BOOST_TEST(load_command_data().size() == 1u);
     }},
    {"a;b#c starts as abc; its end under the name as given is a second record",
     [](RecordingFixture& f) {
       // The stored and queued name drops the ';' and '#' characters, so "a;b#c" becomes "abc".
       add_command(TOOLBAR, "a;b#c", 3);
       BOOST_TEST(f.Command("abc").endTime == -1);
       BOOST_TEST(f.PendingNames() == (std::vector<std::string>{"abc"}),
                  boost::test_tools::per_element());
       // The end takes the name as given: a second record, and abc stays queued.
       set_command_end_time("a;b#c", 3);
       BOOST_TEST(f.Command("a;b#c").endTime == kStoreTime);
       // The separate end record has no start, so its startTime is -1.
       BOOST_TEST(f.Command("a;b#c").startTime == -1);
       BOOST_TEST(f.Command("abc").endTime == -1);
       BOOST_TEST(f.PendingNames() == (std::vector<std::string>{"abc"}),
                  boost::test_tools::per_element());
       // Cleaning can make an instantaneous name.
       add_command(TOOLBAR, "ID_#ENTER;", 4);
       // "ID_#ENTER;" cleans to "ID_ENTER", one of the names that end at once, so the record gets
       // an end time at once and nothing is queued.
       BOOST_TEST(f.Command("ID_ENTER").endTime == kStoreTime);
     }},
    {"A then B: ending A leaves both queued; B ends first",
     [](RecordingFixture& f) {
       add_command(TOOLBAR, "A", 1);
       add_command(TOOLBAR, "B", 2);
       FakeNow() += 10;
       // A is not at the back: its end is written, and both stay queued.
       set_command_end_time("A", 1);
       BOOST_TEST(f.Command("A").endTime == kStoreTime + 10);
       BOOST_TEST(f.PendingNames() == (std::vector<std::string>{"A", "B"}),
                  boost::test_tools::per_element());
       // The back entry leaves only for the same name and id (the end is
       // written all the same, as a record of its own).
       set_command_end_time("B", 9);
       BOOST_TEST(pending_commands().size() == 2u);
       // The uid-2 record from add_command and the end record written by the call above.
       BOOST_TEST(f.Commands("B").size() == 2u);
       FakeNow() += 10;
       last_command_ended();
       // In the store's order the uid-2 record comes first. last_command_ended ended it at +20, 10
       // seconds after the end at +10.
       BOOST_TEST(f.Commands("B").at(0).uid == 2);
       BOOST_TEST(f.Commands("B").at(0).endTime == kStoreTime + 20);
       BOOST_TEST(f.PendingNames() == (std::vector<std::string>{"A"}),
                  boost::test_tools::per_element());
       FakeNow() += 10;
       last_command_ended();
       // A is now at the back, so the next last_command_ended ends it at +30.
       BOOST_TEST(f.Command("A").endTime == kStoreTime + 30);
       BOOST_TEST(pending_commands().empty());
     }},
    {"after stop_recording_last_command_ends nothing ends",
     [](RecordingFixture& f) {
       add_command(TOOLBAR, "Wall", 1);
       stop_recording_last_command_ends();
       // With the switch off, the queue and the record are left as they were.
       last_command_ended();
       BOOST_TEST(pending_commands().size() == 1u);
       BOOST_TEST(f.Command("Wall").endTime == -1);
       start_recording_last_command_ends();
       last_command_ended();
       // Once the switch is back on, the queued Wall ends. The clock was not moved, so its end
       // time is kStoreTime.
       BOOST_TEST(f.Command("Wall").endTime == kStoreTime);
     }},
    {"hotkey commands only while hotkey recording is on",
     [](RecordingFixture& f) {
       add_command_if_hotkey_recording_active("Copy", 1);
       BOOST_TEST(f.Commands("Copy").empty());
       activate_hotkey_recording();
       add_command_if_hotkey_recording_active("Copy", 2);
       deactivate_hotkey_recording();
       add_command_if_hotkey_recording_active("Copy", 3);
       const CommandDataRecord record = f.Command("Copy");
       // Only the call made while recording was on is stored: uid 2, with its source set to
       // HOTKEY.
       BOOST_TEST(record.uid == 2);
       BOOST_TEST(record.source == HOTKEY);
     }},
    {"a sign-in ends at once and again when finished",
     [](RecordingFixture& f) {
       // This uses up id 1, so the sign-in's uid of 2 shows that the sign-in takes its id from the
       // same counter.
       create_uid();
       start_sign_in(USER_SIGN_IN);
       const CommandDataRecord started = f.Command("Sign in");
       BOOST_TEST(started.uid == 2);
       BOOST_TEST(started.source == OTHER);
       // A sign-in is written as ended when it starts and is never queued.
       BOOST_TEST(started.endTime == kStoreTime);
       BOOST_TEST(pending_commands().empty());
       // Commands that end in between do not touch it.
       add_command(TOOLBAR, "Wall", 3);
       last_command_ended();
       FakeNow() += 40;
       // finish_sign_in rewrites the end of the existing Sign in record, which is still the only
       // one, 40 seconds later.
       finish_sign_in();
       BOOST_TEST(f.Command("Sign in").endTime == kStoreTime + 40);

       // The other types have labels of their own, instantaneous from then on.
       start_sign_in(AUTOMATIC_SIGN_IN);
       const std::string label = sign_in_label(AUTOMATIC_SIGN_IN);
       BOOST_TEST(label != "Sign in");
       // The automatic sign-in starts at the moved clock, kStoreTime + 40, and ends at once.
       BOOST_TEST(f.Command(label).endTime == kStoreTime + 40);
       add_command(TOOLBAR, label, 50);
       BOOST_TEST(pending_commands().empty());
       // A type outside the known ones falls back to the plain "Sign in" label.
       BOOST_TEST(sign_in_label(static_cast<SignInType>(7)) == "Sign in");
     }},
    {"a dialog id never added ends record 0",
     [](RecordingFixture&) {
       std::string name = "Settings";
       add_dialog(DIALOG, 300, 5, name);
       // The same dialog id is added twice, with uids 5 and 6.
       add_dialog(DIALOG, 300, 6, name);
       FakeNow() += 5;
       // The end goes to the later of the two opens (uid 6), 5 seconds on, with return id 1. The
       // uid-5 open keeps endTime -1.
       set_dialog_end_time(300, name, 1);
       std::string other = "Print";
       // Id 301 was never added, so its end is a record of its own with uid 0 and no start
       // (startTime -1).
       set_dialog_end_time(301, other, 2);
       std::vector<DialogDataRecord> dialogs = load_dialog_data();
       BOOST_TEST_REQUIRE(dialogs.size() == 3u);
       // "Print" sorts before "Settings" in the store.
       BOOST_TEST(dialogs[0].name == "Print");
       BOOST_TEST(dialogs[0].uid == 0);
       BOOST_TEST(dialogs[0].returnId == 2);
       BOOST_TEST(dialogs[0].startTime == -1);
       BOOST_TEST(dialogs[1].uid == 5);
       BOOST_TEST(dialogs[1].endTime == -1);
       BOOST_TEST(dialogs[2].uid == 6);
       BOOST_TEST(dialogs[2].endTime == kStoreTime + 5);
       BOOST_TEST(dialogs[2].returnId == 1);
     }},
};

}  // namespace

BOOST_AUTO_TEST_CASE(EdgeCases) {
  for (const EdgeCase& row : kEdgeCases) {
    BOOST_TEST_CONTEXT(row.what) {
      // The fixture is built inside the loop, so its destructor cleans up after each row and its
      // constructor's clean_up starts the next row on a new store.
      RecordingFixture fixture;
      row.run(fixture);
    }
  }
}

BOOST_FIXTURE_TEST_SUITE(Commands, RecordingFixture)

BOOST_AUTO_TEST_CASE(InstantaneousNamesAndTheRibbonTitleEndAtOnce) {
  // Each name here is written with start and end at the same store time, and the queue stays
  // empty.
  const char* const names[] = {"ID_ENTER",
                               "ID_CANCEL",
                               "ID_EDITBAR_UNDO",
                               "ID_EDITBAR_REDO",
                               "0",
                               "1",
                               "2",
                               "3",
                               "4",
                               "5",
                               "6",
                               "7",
                               "8",
                               "9",
                               "10",
                               "Sign in",
                               "Annotate",
                               "Edit",
                               "Building",
                               "Documentation",
                               "Drafting",
                               "Interior",
                               "MEP",
                               "View",
                               "ID_VIEWBAR_ZOOMOUT",
                               "IDC_INTERFACE_FINDER",
                               "CLIPBOARD_ROTATE180",
                               "CLIPBOARD_ROTATE90PLUS",
                               "CLIPBOARD_ROTATE90MINUS"};
  // Ids run from 101 upwards because of the pre-increment.
  int32_t id = 100;
  for (const char* name : names) {
    BOOST_TEST_CONTEXT("name " << name) {
      add_command(TOOLBAR, name, ++id);
      const CommandDataRecord record = Command(name);
      BOOST_TEST(record.startTime == kStoreTime);
      BOOST_TEST(record.endTime == kStoreTime);
      BOOST_TEST(pending_commands().empty());
    }
  }
  // Names are compared exactly: these are queued. (The store's keys do
  // not tell case apart, so the queue shows it.)
  const std::vector<std::string> queued = {"11", "id_enter", "View ", "Sign In"};
  for (const std::string& name : queued) add_command(TOOLBAR, name, ++id);
  BOOST_TEST(PendingNames() == queued, boost::test_tools::per_element());
  BOOST_TEST(Command("11").endTime == -1);
  // The ribbon's titles end at once, whatever their name.
  add_command(RIBBON_MENU_TITLE, "Wall", ++id);
  BOOST_TEST(Command("Wall").endTime == kStoreTime);
  // The ribbon title did not join the queue: it still holds the four names from above.
  BOOST_TEST(pending_commands().size() == 4u);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(FileOperations, RecordingFixture)

BOOST_AUTO_TEST_CASE(TwoFileOperationsCanBeOpenAtOnce) {
  // The plain overload: file a is a load with uid 1.
  add_file_operation(L"D:\\a.tml", true, 1);
  FileComplexity counts;
  counts.materials = 2;
  // The complexity overload with the flag set: file b, uid 2, also a load. Both a and b are open
  // at this point.
  add_file_operation(L"D:\\b.tml", counts, 2, true);
  FakeNow() += 3;
  set_file_operation_end_time(L"D:\\b.tml", true);
  FakeNow() += 3;
  // File a ends at +6 and takes on the counts, so its stored materials count is 2.
  set_file_operation_end_time_and_complexity(L"D:\\a.tml", counts);
  // Without the flag, the complexity overload remembers the primary id.
  add_file_operation(L"D:\\c.tml", counts, 3, false);
  FakeNow() += 3;
  set_file_operation_end_time(L"D:\\c.tml", false);

  std::vector<FileOperationDataRecord> files = load_file_operation_data();
  BOOST_TEST_REQUIRE(files.size() == 3u);
  // Only the file's name is stored, without the drive and folder. The records load in the order a,
  // b, c.
  BOOST_TEST((files[0].fileName == L"a.tml"));
  BOOST_TEST(files[0].uid == 1);
  BOOST_TEST(files[0].isFileLoad);
  BOOST_TEST(files[0].endTime == kStoreTime + 6);
  BOOST_TEST(files[0].complexity.materials == 2);
  BOOST_TEST(files[0].fileSize == 0);  // no such file
  BOOST_TEST(files[1].uid == 2);
  BOOST_TEST(files[1].endTime == kStoreTime + 3);
  BOOST_TEST(files[2].uid == 3);
  BOOST_TEST(files[2].endTime == kStoreTime + 9);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(UserDataAndSession, RecordingFixture)

BOOST_AUTO_TEST_CASE(VersionTexts) {
  // numbers feeds the array. nullArray passes nullptr in its place. count is passed as the length.
  struct Row {
    std::vector<int32_t> numbers;
    bool nullArray;
    int32_t count;
    const char* text;
  };
  // The first two numbers get a dot after them, and any further numbers follow with no separator,
  // so {1,2,3,4} gives "1.2.34" and {7} gives "7.". A count of zero or less gives an empty middle.
  const Row rows[] = {
      {{1, 2, 3}, false, 3, "App - 1.2.3 - 45"},
      {{1, 2}, false, 2, "App - 1.2. - 45"},
      {{7}, false, 1, "App - 7. - 45"},
      {{1, 2, 3, 4}, false, 4, "App - 1.2.34 - 45"},
      {{-1, 2, 3}, false, 3, "App - -1.2.3 - 45"},
      {{1, 2, 3}, false, 0, "App -  - 45"},
      {{1, 2, 3}, false, -2, "App -  - 45"},
      // A null array holds no numbers, whatever the count says.
      {{}, true, 3, "App -  - 45"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text " << row.text) {
      // Each row calls add_version again in the same store, yet exactly one user record is loaded
      // each time, so each call overwrites the version of that one record.
      add_version("App", row.nullArray ? nullptr : row.numbers.data(), row.count, 45);
      const std::vector<UserDataRecord> users = load_user_data();
      BOOST_TEST_REQUIRE(users.size() == 1u);
      BOOST_TEST(users[0].appVersion == row.text);
    }
  }
}

BOOST_AUTO_TEST_CASE(UserDataOfTheSession) {
  add_user_id("someone");
  add_serial_number("SN 1");
  // A wide text with a non-ASCII character comes back unchanged.
  add_license(L"Lic \u00e9");
  add_platform();
  UserDataRecord user = load_user_data().at(0);
  BOOST_TEST(user.userId == "someone");
  BOOST_TEST(user.loggedIn);
  BOOST_TEST(user.serialNumber == "SN 1");
  BOOST_TEST((user.license == L"Lic \u00e9"));
  // No Windows here: its name and the kernel's version.
  BOOST_TEST(user.platform.rfind("unknown Windows version - ", 0) == 0u, user.platform);
  // The prefix is 26 characters long, so a longer text means the kernel version after it is not
  // empty.
  BOOST_TEST(user.platform.size() > 26u);
  // Setting an empty user id clears loggedIn.
  add_user_id("");
  user = load_user_data().at(0);
  BOOST_TEST(user.userId == "");
  BOOST_TEST(!user.loggedIn);
}

BOOST_AUTO_TEST_CASE(SessionStartIdleTimeAndCrash) {
  add_pid_to_session(4321);
  // The session starts at kStoreTime.
  add_session_start();
  FakeNow() += 20;
  // The idle time is reset 20 seconds after the start, so idleTime is 20 and one idle-time entry
  // is kept.
  reset_session_idle_time();
  FakeNow() += 5;
  // The crash comes 25 seconds after the start and sets the session's end to that time. Passing
  // true records the crash as detected and uploaded.
  add_crash(true);
  const std::vector<SessionDataRecord> sessions = load_session_data();
  BOOST_TEST_REQUIRE(sessions.size() == 1u);
  BOOST_TEST(sessions[0].sessionStart == kStoreTime);
  BOOST_TEST(sessions[0].sessionEnd == kStoreTime + 25);
  BOOST_TEST(sessions[0].idleTime == 20);
  BOOST_TEST(sessions[0].crashState == UPLOADED_DETECTED_CRASH);
  BOOST_TEST(sessions[0].processId == 4321);
  BOOST_TEST(sessions[0].idleTimes.size() == 1u);
}

BOOST_AUTO_TEST_CASE(ADetectedCrashThatWasNotUploaded) {
  add_session_start();
  add_crash(false);
  BOOST_TEST(load_session_data().at(0).crashState == DETECTED_CRASH);
  add_session_end();
  // Ending the session keeps the crash state that add_crash set.
  BOOST_TEST(load_session_data().at(0).crashState == DETECTED_CRASH);
}

BOOST_AUTO_TEST_CASE(TheCurrentSessionsRecordsAndTheUsedIds) {
  // No session record exists before add_session_start.
  BOOST_TEST(load_telemetric_data_for_current_session().sessions.empty());
  add_session_start();
  add_command(TOOLBAR, "Wall", 11);
  std::string name = "Open";
  add_dialog(MISC, 1, 12, name);
  add_file_operation(L"x.tml", false, 13);
  const TelemetricRecords records = load_telemetric_data_for_current_session();
  BOOST_TEST(records.commands.size() == 1u);
  BOOST_TEST(records.dialogs.size() == 1u);
  BOOST_TEST(records.fileOperations.size() == 1u);
  BOOST_TEST(records.userData.size() == 1u);
  BOOST_TEST_REQUIRE(records.sessions.size() == 1u);
  BOOST_TEST(records.sessions[0].sessionId == session);
  // Only the command's and the dialog's uids are listed. The file operation's 13 is not among
  // them.
  BOOST_TEST(get_used_uids() == (std::unordered_set<int32_t>{11, 12}));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(Processes, RecordingFixture)

BOOST_AUTO_TEST_CASE(FinishedSessionsAreThoseWhoseProcessIsNotRunning) {
  // The three sessions belong to processes 10, 11 and -1.
  const std::vector<SessionDataRecord> sessions = {
      SessionDataRecord(1, 2, "a", 0, NO_CRASH, 10, {}),
      SessionDataRecord(1, 2, "b", 0, NO_CRASH, 11, {}),
      SessionDataRecord(1, 2, "c", 0, NO_CRASH, -1, {})};
  int calls = 0;
  set_process_getter([&calls](std::vector<uint32_t>& ids) {
    ++calls;
    // The getter is handed an empty vector to fill.
    BOOST_TEST(ids.empty());
    // 0xFFFFFFFF is -1 read as an unsigned 32-bit value, so session c counts as running, together
    // with b (process 11).
    ids = {11, 0xFFFFFFFFu};
  });
  std::vector<SessionDataRecord> finished = get_finished_sessions(sessions);
  // One refresh served all three sessions.
  BOOST_TEST(calls == 1);
  BOOST_TEST_REQUIRE(finished.size() == 1u);
  BOOST_TEST(finished[0].sessionId == "a");
  BOOST_TEST(is_running_process(11));
  BOOST_TEST(!is_running_process(10));
  // The two ids from the getter's last answer are kept for later queries.
  BOOST_TEST(running_processes().size() == 2u);

  // Without a getter nothing runs.
  set_process_getter(nullptr);
  // A refresh with no getter empties the list, so every session counts as finished.
  refresh_running_processes();
  BOOST_TEST(running_processes().empty());
  BOOST_TEST(get_finished_sessions(sessions).size() == 3u);
}

BOOST_AUTO_TEST_CASE(ACrashedInstanceIsReportedWithItsSession) {
  set_crashed_instance(L"OtherSession");
  const CrashedInstance answer = getCrashedInstance();
  BOOST_TEST(answer.crashed);
  BOOST_TEST((answer.info == L"???"));
  BOOST_TEST((answer.sessionId == L"OtherSession"));
}

BOOST_AUTO_TEST_SUITE_END()
