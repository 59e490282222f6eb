// The recording state as a new process has it: checked in a program of its
// own, before any test could change the process-wide switches (or in a
// child of it, for a switch that a test sets).
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <new>
#include <string>

#include "RecordingFixture.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/RecordIds.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "support/FailingAllocations.h"
#include "support/ForkedProcesses.h"

using namespace Telemetrics;
using namespace tessaron_test;

BOOST_FIXTURE_TEST_CASE(TheStateAtLoad, RecordingFixture) {
  // No crashed instance; asking initialises.
  next_record_id();
  next_record_id();
  const CrashedInstance answer = getCrashedInstance();
  BOOST_TEST(!answer.crashed);
  BOOST_TEST((answer.info == L"???"));
  BOOST_TEST((answer.sessionId == L"???"));
  BOOST_TEST(create_uid() == 1);
  clean_up();

  // Before the session starts, idle-time resets neither initialise (the
  // counter is not reset) nor write anything.
  next_record_id();
  FakeNow() += 100;
  reset_session_idle_time();
  BOOST_TEST(next_record_id() == 3);
  BOOST_TEST(!KeyExists(L"\\"));

  // Last-command-ends is on, hotkey recording off.
  add_command(TOOLBAR, "Wall", 1);
  last_command_ended();
  BOOST_TEST(pending_commands().empty());
  add_command_if_hotkey_recording_active("Copy", 2);
  BOOST_TEST(Commands("Copy").empty());

  // Without a process getter every session is finished.
  BOOST_TEST(get_finished_sessions({SessionDataRecord(1, 2, "a", 0, NO_CRASH, 1, {})}).size() ==
             1u);
}

// A crash whose session id cannot be kept (memory running out) is not
// recorded: no crash is reported without its session. In a child, as a
// crash stays recorded for the process.
BOOST_FIXTURE_TEST_CASE(ACrashedInstanceWithoutMemoryForItsSessionIsNotReported, RecordingFixture) {
  enum { kNotRanOut = 1, kReported = 2 };
  BOOST_TEST(WaitExit(SpawnChild([] {
               const std::wstring session = L"OtherSession";
               int seen = kNotRanOut;
               try {
                 const FailingAllocations failing(FailingAllocations::kAfter, 0);
                 set_crashed_instance(session);
               } catch (const std::bad_alloc&) {
                 seen = 0;
               }
               return seen | (getCrashedInstance().crashed ? kReported : 0);
             })) == 0);
}
