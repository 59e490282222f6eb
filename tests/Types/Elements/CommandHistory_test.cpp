// The command-history recorder: what is recorded and when, record timing,
// the replay state machine, paced replay on a fake clock, the JSON views
// and the command log.
#include "Types/Elements/CommandHistory.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/TextLog.h"
#include "support/LogCapture.h"

using TypesDll::Recorder::CommandHistory;
using History = CommandHistory;
using Type = CommandHistory::Command::Type;

namespace {

// A fresh recorder with empty hooks and a fake clock whose sleeps advance
// it; every hook call is written to calls.
struct Recorder : tessaron_test::LogCapture {
  // Fake clock reading in the units that record times use; it starts at 1000, not 0, so the first
  // record's time of 0 shows that times are differences and not clock readings.
  std::int64_t now = 1000;
  // Counts the recorder's pauses; each tenth pause moves now by one, so a recorded gap of 3 costs
  // 30 pauses of 100 ms.
  int sleeps = 0;
  std::vector<std::string> calls;
  // The recorder is one shared instance, so every test resets it on the way in and out to keep
  // records, hooks and the clock from leaking between tests.
  History& history = History::get();

  Recorder() {
    // Reset has to run before the fake clock is installed, because it ends by restoring the
    // recorder's own clock.
    Reset();
    TypesDll::Recorder::detail::SetRecorderClock({[this] { return now; },
                                                  [this](std::chrono::milliseconds pause) {
                                                    // Every pause the recorder asks for during paced
                                                    // replay is expected to be exactly 100 ms.
                                                    BOOST_TEST(pause.count() == 100);
                                                    ++sleeps;
                                                    if (sleeps % 10 == 0) ++now;
                                                  }});
  }
  // The hooks capture this fixture, so they are cleared before it goes away; otherwise a later
  // call would reach a destroyed object.
  ~Recorder() { Reset(); }

  static void Reset() {
    // clear(false) drops the records themselves; clear(true), as ReplayErrors shows, keeps them
    // and only ends replay.
    History::get().clear(false);
    History::get().m_text.clear();
    // The four hooks, in order: apply a command line, capture the location when a record is made,
    // apply a location at replay, apply a selection.
    History::init(nullptr, nullptr, nullptr, nullptr);
    History::CheckItem::s_fnSaveData = nullptr;
    History::CheckItem::s_fnCheckData = nullptr;
    TypesDll::Recorder::detail::ResetRecorderClock();
  }

  // Replay writes "at" with the file id for each applied location, "cmd" with each applied line
  // and "sel" with the id count, and every record is stamped with file 7 in building B1.
  void HookAll() {
    History::init([this](const std::string& line) { calls.push_back("cmd " + line); },
                  [](History::Command::Location& at) {
                    at.metFileID = 7;
                    at.buildingID = "B1";
                  },
                  [this](const History::Command::Location& at) {
                    calls.push_back("at " + std::to_string(at.metFileID));
                  },
                  [this](const std::set<std::int32_t>& ids) {
                    calls.push_back("sel " + std::to_string(ids.size()));
                  });
  }

  // Records "move" + "10", then a selection {4, 9}.
  void RecordTwo() {
    // record(true) starts a new recording and drops earlier records; recall(true) makes the next
    // line join the last record instead of opening one, so this leaves a command record with lines
    // "move" and "10", then a selection record.
    history.record(true);
    history.addCommand("move");
    history.recall(true);
    history.addCommand("10");
    history.recall(false);
    history.addSelection({9, 4});
    history.record(false);
  }

  static boost::property_tree::ptree Json(const std::string& text) {
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(CommandHistoryRecording)

BOOST_FIXTURE_TEST_CASE(RecordCommandsAreLeftOut, Recorder) {
  struct Case {
    const char* line;
    bool recorded;
  };
  // A line is left out only when its first word, after leading blanks and an optional underscore,
  // is exactly lowercase "record"; another case, a longer or shorter word, or text before it keeps
  // the line.
  const Case cases[] = {{"record macro", false}, {" _record", false}, {"  record  ", false},
                        {"my record", true},     {"Record", true},    {"recor", true},
                        {"  rec  ", true},       {"xxrecord", true}};
  for (const Case& c : cases) {
    // Each pass restarts the recording, so the count covers this case alone and not a running
    // total.
    history.record(true);
    history.addCommand(c.line);
    BOOST_TEST(history.m_records.size() == (c.recorded ? 1u : 0u), c.line);
  }
}

BOOST_FIXTURE_TEST_CASE(NothingIsRecordedUnlessRecording, Recorder) {
  history.addCommand("move");
  history.addSelection({1});
  history.addCheckItem(1);
  // play() does not start recording, so the lines after it are dropped as well.
  history.play();
  history.addCommand("move");
  history.addSelection({1});
  BOOST_TEST(history.m_records.empty());
}

BOOST_FIXTURE_TEST_CASE(RecallAppendsToTheLastRecord, Recorder) {
  history.record(true);
  // Recalling with no record to join drops the line rather than opening a record.
  history.recall(true);
  history.addCommand("lost");  // no record yet
  BOOST_TEST(history.m_records.empty());
  history.recall(false);
  history.addSelection({3});
  history.recall(true);
  history.addCommand("5");  // any type takes the line
  history.recall(false);
  history.addCommand("copy");
  BOOST_REQUIRE(history.m_records.size() == 2u);
  BOOST_TEST(history.m_records[0]->m_arguments == std::vector<std::string>{"5"});
  BOOST_TEST(history.m_records[1]->m_arguments == std::vector<std::string>{"copy"});
}

BOOST_FIXTURE_TEST_CASE(RecordsAreTimedAndLocated, Recorder) {
  HookAll();
  history.record(true);
  history.addCommand("move");
  now += 5;
  history.addSelection({1, 2});
  now += 2;
  history.addCheckItem(11);
  BOOST_REQUIRE(history.m_records.size() == 3u);
  // m_time is the gap since the previous record, and 0 for the first: here 0, then 5 after now +=
  // 5, then 2 (not 7) after now += 2.
  BOOST_TEST(history.m_records[0]->m_time == 0);
  BOOST_TEST(history.m_records[1]->m_time == 5);
  BOOST_TEST(history.m_records[2]->m_time == 2);
  BOOST_TEST(history.m_records[1]->m_location.metFileID == 7);
  BOOST_TEST(history.m_records[2]->m_location.buildingID == "B1");
  const auto& item = static_cast<History::CheckItem&>(*history.m_records[2]);
  // addCheckItem(11) was called, but with no save hook the id is not stored.
  BOOST_TEST(item.m_elementID == 0);  // no save hook
  BOOST_TEST(item.m_data.empty());
  // A new recording starts timing again.
  now += 50;
  history.record(true);
  history.addCommand("move");
  BOOST_TEST(history.m_records[0]->m_time == 0);
}

BOOST_FIXTURE_TEST_CASE(CheckItemsUseTheHostHooks, Recorder) {
  // The save hook gets the element id by reference and may rewrite it; addCheckItem passes flags
  // 3, so id 5 becomes 105 with data "saved 5/3".
  History::CheckItem::s_fnSaveData = [](int& id, std::size_t flags, std::string& data) {
    data = "saved " + std::to_string(id) + "/" + std::to_string(flags);
    id += 100;
    return true;
  };
  history.record(true);
  history.addCheckItem(5);
  history.record(false);
  auto& item = static_cast<History::CheckItem&>(*history.m_records[0]);
  BOOST_TEST(item.m_elementID == 105);
  BOOST_TEST(item.m_data == "saved 5/3");

  std::vector<int> checked;
  History::CheckItem::s_fnCheckData = [&](int id, std::string& text) {
    checked.push_back(id);
    text += " differs";
    return false;
  };
  // On replay the check hook gets the stored id 105; its false result becomes m_checkResult, and
  // its text, started from the saved data, becomes m_message while m_data stays as saved.
  history.play();
  BOOST_TEST(history.run() == History::eDone);
  BOOST_TEST(checked == std::vector<int>{105});
  BOOST_TEST(!item.m_checkResult);
  BOOST_TEST(item.m_message == "saved 5/3 differs");
  BOOST_TEST(item.m_data == "saved 5/3");

  std::string text = "t";
  BOOST_TEST(!item.checkProperties(text));
  BOOST_TEST(checked.back() == 0);  // the item's own id is not used
  item.saveProperties(8, 1);
  BOOST_TEST(item.m_elementID == 108);

  // clear empties the data and deactivates the item but keeps its element id.
  item.clear();
  BOOST_TEST(item.m_data.empty());
  BOOST_TEST(item.m_elementID == 108);
  BOOST_TEST(!item.m_active);
}

BOOST_FIXTURE_TEST_CASE(CommandLinesGoToTheCommandLog, Recorder) {
  // The text log is reset before the folder is written, and the logged lines are then read back
  // from command.log.
  TypesDll::Log::detail::ResetTextLog();
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026),
      "LogFolder", "D:\\", 256));
  // Both lines of the first record are logged, including "10" added by recall; the selection and
  // the "record macro" line are not, so exactly two lines result.
  RecordTwo();
  history.record(true);
  history.addCommand("record macro");
  const auto lines = Lines(tessaron_test::ReadFileBytes(dir.File("command.log")));
  BOOST_REQUIRE(lines.size() == 2u);
  // Only the tail is compared: each logged line ends with a blank and the command text, whatever
  // the log puts in front.
  BOOST_TEST(lines[0].substr(lines[0].size() - 5) == " move");
  BOOST_TEST(lines[1].substr(lines[1].size() - 3) == " 10");
}

// A line the history holds, recorded again into the record that holds it:
// the record's list of lines may move as it grows, and the line still goes
// whole to the record and to the command log.
BOOST_FIXTURE_TEST_CASE(LineFromTheHistoryItself, Recorder) {
  TypesDll::Log::detail::ResetTextLog();
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026),
      "LogFolder", "D:\\", 256));
  const std::string line = "a command line longer than a short text";
  history.record(true);
  history.addCommand(line);
  history.recall(true);
  for (int i = 0; i < 4; ++i) history.addCommand(history.m_records.back()->m_arguments.back());
  history.recall(false);
  BOOST_REQUIRE(history.m_records.size() == 1u);
  // The first line plus four recalled copies give five equal lines in one record and five log
  // lines.
  BOOST_TEST(history.m_records[0]->m_arguments == std::vector<std::string>(5, line));
  const auto lines = Lines(tessaron_test::ReadFileBytes(dir.File("command.log")));
  BOOST_REQUIRE(lines.size() == 5u);
  for (const std::string& logged : lines) {
    BOOST_TEST(logged.substr(logged.size() - line.size() - 1) == " " + line);
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(CommandHistoryReplay)

BOOST_FIXTURE_TEST_CASE(ReplayErrors, Recorder) {
  // Before play() both calls refuse; after play() with no records, run reports an empty list while
  // next reports no next record.
  BOOST_TEST(history.run() == History::eNotEnabled);
  BOOST_TEST(history.next() == History::eNotEnabled);
  history.play();
  BOOST_TEST(history.run() == History::eEmpty);
  BOOST_TEST(history.next() == History::eNoNextRecord);
  history.record(true);
  history.addCommand("move");
  // Recording again switches replay off until play() is called.
  BOOST_TEST(history.run() == History::eRecording);
  BOOST_TEST(history.next() == History::eRecording);
  history.play();
  BOOST_TEST(history.run() == History::eDone);
  // A finished run leaves a state that a second run refuses; play() is needed again.
  BOOST_TEST(history.run() == History::eWrongState);
  // clear(true) keeps the record but ends replay, so run is refused until play().
  history.clear(true);
  BOOST_TEST(history.m_records.size() == 1u);
  BOOST_TEST(history.run() == History::eNotEnabled);
  history.play();
  BOOST_TEST(history.run() == History::eDone);
  // A state value outside the known ones makes run refuse.
  history.m_state = 7;
  BOOST_TEST(history.run() == History::eWrongState);
}

BOOST_FIXTURE_TEST_CASE(NextStepsEveryRecordOnce, Recorder) {
  HookAll();
  // One record: the first step replays it.
  history.record(true);
  history.addCommand("move");
  history.play();
  // next replays one record: its location first, then its first line.
  BOOST_TEST(history.next() == History::eDone);
  BOOST_TEST(calls == (std::vector<std::string>{"at 7", "cmd move"}));
  BOOST_TEST(history.next() == History::eNoNextRecord);

  // Two records: record 0, record 1, then nothing.
  calls.clear();
  RecordTwo();
  history.play();
  // hasNextArgument looks inside the current command record, not at the following record.
  BOOST_TEST(history.hasNextArgument());  // "10" follows "move"
  BOOST_TEST(history.next() == History::eDone);
  BOOST_TEST(history.m_state == History::eStepping);
  // After the first step the play index names the record just replayed, 0, not the next one.
  BOOST_TEST(history.m_playIndex == 0u);
  // The location is applied again before the line, which is why "at 7" comes before "cmd 10".
  history.recall(true);  // replays the next line of the current command
  BOOST_TEST(!history.hasNextArgument());
  BOOST_TEST(history.next() == History::eDone);
  BOOST_TEST(history.m_playIndex == 1u);
  BOOST_TEST(history.next() == History::eNoNextRecord);
  BOOST_TEST(calls ==
             (std::vector<std::string>{"at 7", "cmd move", "at 7", "cmd 10", "at 7", "sel 2"}));
}

BOOST_FIXTURE_TEST_CASE(CommandLinesRunOut, Recorder) {
  HookAll();
  history.record(true);
  history.addCommand("move");
  // Without the apply hook the line is not consumed.
  History::s_fnApplyCommand = nullptr;
  history.play();
  BOOST_TEST(history.run() == History::eDone);
  BOOST_TEST(history.m_argumentIndex == 0u);
  HookAll();
  history.play();
  BOOST_TEST(history.run() == History::eDone);
  BOOST_TEST(history.m_argumentIndex == 1u);
  history.recall(true);  // no line left: nothing is applied, nothing moves
  BOOST_TEST(history.m_argumentIndex == 1u);
  // The last "at 7" comes from the recall: the location is applied even though no line is left.
  BOOST_TEST(calls == (std::vector<std::string>{"at 7", "at 7", "cmd move", "at 7"}));
}

BOOST_FIXTURE_TEST_CASE(GetNextGivesTheFollowingLine, Recorder) {
  HookAll();
  history.record(true);
  history.addCommand("first");
  history.addCommand("second");
  history.addSelection({1});
  history.play();
  // Play starts at record 0, so getNext moves to the following record; for a command it returns
  // that record's first line and leaves the argument index past it.
  BOOST_TEST(history.hasNext(nullptr));
  BOOST_TEST(history.getNext() == "second");
  BOOST_TEST(history.m_argumentIndex == 1u);
  Type type = Type::eCommand;
  BOOST_TEST(history.hasNext(&type));
  BOOST_TEST(type == Type::eSelection);
  // For a selection record the ids reach the selection hook and getNext returns an empty string;
  // past the last record it also returns empty.
  BOOST_TEST(history.getNext() == "");
  BOOST_TEST(!history.hasNext(&type));
  BOOST_TEST(history.getNext() == "");
  BOOST_TEST(calls.back() == "sel 1");
}

BOOST_FIXTURE_TEST_CASE(PacedReplayKeepsTheRecordedPauses, Recorder) {
  // The recorded gaps are 0 for "a", 3 for "b" and 0 for "c".
  history.record(true);
  history.addCommand("a");
  now += 3;
  history.addCommand("b");
  history.addCommand("c");
  history.play();

  BOOST_TEST(history.next() == History::eDone);
  // hasNextToRun answers false while stepping, so paced waits happen only during a run.
  BOOST_TEST(!history.hasNextToRun(nullptr));  // stepping, not running
  history.play();
  // run replays the first record only; hasNextToRun then waits out the next record's gap of 3,
  // which the fake clock turns into 30 pauses, and reports that record's type.
  BOOST_TEST(history.run() == History::eDone);
  Type type = Type::eSelection;
  const std::int64_t start = now;
  BOOST_TEST(history.hasNextToRun(&type));
  BOOST_TEST(type == Type::eCommand);
  BOOST_TEST(now - start == 3);
  BOOST_TEST(sleeps == 30);
  BOOST_TEST(history.next() == History::eDone);
  BOOST_TEST(history.hasNextToRun(nullptr));  // time 0: at once
  BOOST_TEST(sleeps == 30);
  BOOST_TEST(history.next() == History::eDone);
  BOOST_TEST(!history.hasNextToRun(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(CommandHistoryViews)

BOOST_FIXTURE_TEST_CASE(StateViewIsStrings, Recorder) {
  history.record(true);
  history.addCommand("a");
  history.addCommand("b");
  history.addSelection({1});
  // listSize is 3 because "a" and "b" were added without recall, so each opened its own record.
  history.play();
  // Every value, numbers included, is written as a JSON string with a four-space indent.
  BOOST_TEST(history.getState() ==
             "{\n    \"status\": \"0\",\n    \"IP\": \"0\",\n    \"AP\": \"0\",\n"
             "    \"listSize\": \"3\"\n}\n");
}

BOOST_FIXTURE_TEST_CASE(ListViewKeepsTheLastValueAtEachPath, Recorder) {
  // The location hook fills every field so that each one appears in the list; the other hooks stay
  // empty.
  History::init(
      nullptr,
      [](History::Command::Location& at) {
        at.metFileID = -2;
        at.buildingID = "B";
        at.floorID = "F";
        at.Crt[0] = 1;
        at.Crt[1] = 2.5;
        at.Crt[2] = -3;
        at.Crt[3] = 4;
        at.Cursor[0] = 0.125;
        at.ShiftDown = true;
        at.FixDirection = 90;
      },
      nullptr, nullptr);
  History::CheckItem::s_fnSaveData = [](int&, std::size_t, std::string& data) {
    data = "props";
    return true;
  };
  RecordTwo();
  // This second recording replaces RecordTwo's records, so the list holds four: the command with
  // two lines, two selections and the check item.
  history.record(true);
  history.addCommand("move");
  history.recall(true);
  history.addCommand("10");
  history.recall(false);
  history.addSelection({4, 9});
  history.addSelection({2, 3});
  history.addCheckItem(1);
  const auto tree = Json(history.getList());
  // Records are numbered from 1 under cmd; record 1's command entry holds its last line "10",
  // floating values print with six decimals, and Crt prints as two bracketed pairs.
  const std::pair<const char*, const char*> expected[] = {
      {"listSize", "4"},
      {"cmd.1.type", "cmd"},
      {"cmd.1.command", "10"},
      {"cmd.1.break", "0"},
      {"cmd.1.active", "1"},
      {"cmd.1.time", "0"},
      {"cmd.1.location.metFileID", "-2"},
      {"cmd.1.location.buildingID", "B"},
      {"cmd.1.location.floorID", "F"},
      {"cmd.1.location.Crt", "( 1.000000; 2.500000) (-3.000000; 4.000000)"},
      {"cmd.1.location.Cursor", "(0.125000; 0.000000; 0.000000)"},
      {"cmd.1.location.ShiftDown", "1"},
      {"cmd.1.location.FixDirection", "90.000000"},
      {"cmd.2.type", "sel"},
      {"cmd.4.type", "chk"},
      {"cmd.command", "3"},
      {"cmd.data", "props"},
  };
  for (const auto& [path, value] : expected) BOOST_TEST(tree.get<std::string>(path) == value, path);
  // A selection record writes no command entry.
  BOOST_TEST(!tree.get_child("cmd.2").get_child_optional("command"));
}

BOOST_FIXTURE_TEST_CASE(ClearEmptiesARecord, Recorder) {
  History::Selection selection;
  selection.push_back("x");
  selection.m_ids = {1};
  selection.m_break = true;
  // clear resets the lines, ids, break and active flags but keeps the record's type.
  selection.clear();
  BOOST_TEST(selection.m_arguments.empty());
  BOOST_TEST(selection.m_ids.empty());
  BOOST_TEST(!selection.m_break);
  BOOST_TEST(!selection.m_active);
  BOOST_TEST(selection.m_type == Type::eSelection);
}

BOOST_AUTO_TEST_SUITE_END()
