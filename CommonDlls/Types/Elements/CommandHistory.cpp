/*
 * Records what the host reports and replays it through the host's hooks. Each add call builds a
 * record, fills its location through s_fnLoadLocation and stamps it with the seconds since the
 * previous record. Replay walks m_records with m_playIndex (the record) and m_argumentIndex (the
 * line within a command record), moving through the idle, stepping and running states. The
 * file-level clock, the two timestamps and the static hooks are shared by every call. The expected
 * order is init, then record(true), the add calls, record(false) or play, and then run, next or
 * getNext.
 */
#include "Types/Elements/CommandHistory.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sstream>
#include <thread>

#include "Types/Base/StringHelpers.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/TextStreams.h"

namespace TypesDll {
namespace Recorder {

using boost::property_tree::wptree;

namespace {

std::int64_t SystemNow() { return static_cast<std::int64_t>(std::time(nullptr)); }
void SystemSleep(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

// A function-local static, so it is built on first use and SetRecorderClock or ResetRecorderClock
// can replace it at any time.
detail::RecorderClock& Clock() {
  static detail::RecorderClock clock{SystemNow, SystemSleep};
  return clock;
}

// Seconds since 1970 of the last record made; 0 means none.
std::int64_t g_lastRecordTime = 0;
// When paced replay last released a record; 0 until the first wait.
std::int64_t g_lastRunTime = 0;

std::wstring Decimal(std::int64_t value) { return std::to_wstring(value); }
std::wstring Decimal(std::uint64_t value) { return std::to_wstring(value); }
std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

// A number as "%f" writes it (six decimals).
std::wstring Fixed(double value) {
  // "%f" of the largest double prints 309 integer digits, the point, six decimals and a sign (317
  // characters), so 400 holds any value.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return Convert::internal::DecodeNarrow(buffer);
}

// Number 3 and key "type" give "cmd.3.type". The property tree splits the path at each '.', so
// each record becomes a nested node under "cmd".
std::wstring RecordPath(std::size_t number, const wchar_t* key) {
  return L"cmd." + std::to_wstring(number) + L"." + key;
}

std::string ToJson(const wptree& tree) {
  TypesDll::internal::WideOutTextStream out;
  // The tree is written as indented wide-character JSON and then converted to UTF-8.
  boost::property_tree::write_json(out, tree, true);
  return Convert::internal::EncodeUtf8(out.str().c_str());
}

}  // namespace

namespace detail {
void SetRecorderClock(const RecorderClock& clock) { Clock() = clock; }
void ResetRecorderClock() {
  Clock() = RecorderClock{SystemNow, SystemSleep};
  g_lastRecordTime = 0;
  g_lastRunTime = 0;
}
}  // namespace detail

// ---- records ---------------------------------------------------------------

void CommandHistory::Command::clear() {
  m_arguments.clear();
  m_break = false;
  m_active = false;
}

std::wstring CommandHistory::Command::getTypeName() const { return L"cmd"; }

void CommandHistory::Command::toTree(wptree& tree, std::size_t number) const {
  tree.put(RecordPath(number, L"type"), getTypeName());
  tree.put(RecordPath(number, L"break"), Flag(m_break));
  tree.put(RecordPath(number, L"active"), Flag(m_active));
  tree.put(RecordPath(number, L"time"), Decimal(m_time));
  const Location& at = m_location;
  tree.put(RecordPath(number, L"location.metFileID"), Decimal(std::int64_t{at.metFileID}));
  tree.put(RecordPath(number, L"location.buildingID"),
           Convert::internal::DecodeNarrow(at.buildingID.c_str()));
  tree.put(RecordPath(number, L"location.floorID"),
           Convert::internal::DecodeNarrow(at.floorID.c_str()));
  tree.put(RecordPath(number, L"location.Crt"), L"( " + Fixed(at.Crt[0]) + L"; " +
                                                    Fixed(at.Crt[1]) + L") (" + Fixed(at.Crt[2]) +
                                                    L"; " + Fixed(at.Crt[3]) + L")");
  tree.put(RecordPath(number, L"location.Cursor"), L"(" + Fixed(at.Cursor[0]) + L"; " +
                                                       Fixed(at.Cursor[1]) + L"; " +
                                                       Fixed(at.Cursor[2]) + L")");
  tree.put(RecordPath(number, L"location.ShiftDown"), Flag(at.ShiftDown));
  tree.put(RecordPath(number, L"location.FixDirection"), Fixed(at.FixDirection));
  for (const std::string& line : m_arguments)
    tree.put(RecordPath(number, L"command"), Convert::internal::DecodeNarrow(line.c_str()));
}

void CommandHistory::Selection::clear() {
  Command::clear();
  m_ids.clear();
}

std::wstring CommandHistory::Selection::getTypeName() const { return L"sel"; }

void CommandHistory::Selection::toTree(wptree& tree, std::size_t number) const {
  Command::toTree(tree, number);
  // Directly under "cmd", so the last id of the last selection stays.
  for (std::int32_t id : m_ids) tree.put(L"cmd.command", Decimal(std::int64_t{id}));
}

// Empty until the host assigns them. Every caller checks them before calling.
std::function<bool(int&, std::size_t, std::string&)> CommandHistory::CheckItem::s_fnSaveData;
std::function<bool(int, std::string&)> CommandHistory::CheckItem::s_fnCheckData;

void CommandHistory::CheckItem::clear() {
  Command::clear();
  m_data.clear();
}

std::wstring CommandHistory::CheckItem::getTypeName() const { return L"chk"; }

void CommandHistory::CheckItem::toTree(wptree& tree, std::size_t number) const {
  Command::toTree(tree, number);
  tree.put(L"cmd.data", Convert::internal::DecodeNarrow(m_data.c_str()));
}

void CommandHistory::CheckItem::saveProperties(std::int32_t elementID, std::size_t flags) {
  if (!s_fnSaveData) return;
  // The hook takes the id by non-const reference and may change it. The value it leaves is the one
  // kept.
  int id = elementID;
  s_fnSaveData(id, flags, m_data);
  m_elementID = id;
}

bool CommandHistory::CheckItem::checkProperties(std::string& text) const {
  if (!s_fnCheckData) return false;
  return s_fnCheckData(0, text);
}

// ---- the recorder ----------------------------------------------------------

CommandHistory::ApplyCommand CommandHistory::s_fnApplyCommand;
CommandHistory::LoadLocation CommandHistory::s_fnLoadLocation;
CommandHistory::ApplyLocation CommandHistory::s_fnApplyLocation;
CommandHistory::ApplySelection CommandHistory::s_fnApplySelection;

CommandHistory& CommandHistory::get() {
  // The mutex makes only the creation race-free. Once made, the instance lives until static
  // destruction.
  static std::mutex creation;
  static std::unique_ptr<CommandHistory> instance;
  std::lock_guard<std::mutex> lock(creation);
  if (!instance) instance.reset(new CommandHistory());
  return *instance;
}

void CommandHistory::init(const ApplyCommand& applyCommand, const LoadLocation& loadLocation,
                          const ApplyLocation& applyLocation,
                          const ApplySelection& applySelection) {
  s_fnApplyCommand = applyCommand;
  s_fnLoadLocation = loadLocation;
  s_fnApplyLocation = applyLocation;
  s_fnApplySelection = applySelection;
}

// Zeroing g_lastRecordTime gives the next record a time of 0. g_lastRunTime is left alone; only
// ResetRecorderClock clears it.
void CommandHistory::resetReplay() {
  m_recall = false;
  m_playIndex = 0;
  m_argumentIndex = 0;
  m_state = eIdle;
  g_lastRecordTime = 0;
}

void CommandHistory::record(bool start) {
  if (start) m_records.clear();
  resetReplay();
  m_enabled = true;
  m_recording = start;
}

void CommandHistory::play() {
  resetReplay();
  m_enabled = true;
  m_recording = false;
}

void CommandHistory::clear(bool keepRecords) {
  if (!keepRecords) m_records.clear();
  resetReplay();
  m_enabled = false;
}

bool CommandHistory::isRecordCommand(const std::string& line) const {
  // After trimming, "record" must start at index 0 or 1. "record on" and "_record" match, while
  // "rec" (too short) and "stop record" do not.
  const std::string trimmed = String::trim(line);
  if (trimmed.size() < 6) return false;
  const std::size_t at = trimmed.find("record");
  return at == 0 || at == 1;
}

void CommandHistory::addRecord(const std::shared_ptr<Command>& record) {
  // The location is loaded before the timestamp, so the hook's run time counts toward this
  // record's gap.
  if (s_fnLoadLocation) s_fnLoadLocation(record->m_location);
  const std::int64_t now = Clock().now();
  // With the previous record at 1000 and now at 1004, m_time is 4. The first record after a reset
  // gets 0.
  record->m_time = g_lastRecordTime == 0 ? 0 : now - g_lastRecordTime;
  g_lastRecordTime = now;
  m_records.push_back(record);
}

void CommandHistory::addCommand(const std::string& line) {
  if (!m_enabled || !m_recording || isRecordCommand(line)) return;
  // Outside recall, each line opens its own command record. In recall mode the line joins the last
  // record, or is dropped if there is none.
  if (!m_recall) {
    addRecord(std::make_shared<Command>());
  } else if (m_records.empty()) {
    return;
  }
  m_records.back()->push_back(line);
  // The line as stored: `line` may be one of this record's lines, which the
  // list moved as it grew.
  Log::LogCommand(m_records.back()->m_arguments.back());
}

void CommandHistory::addSelection(const std::set<std::int32_t>& ids) {
  if (!m_enabled || !m_recording) return;
  auto selection = std::make_shared<Selection>();
  // The record's time and location are taken before its ids are stored.
  addRecord(selection);
  selection->m_ids = ids;
}

void CommandHistory::addCheckItem(std::int32_t elementID) {
  if (!m_enabled || !m_recording) return;
  auto item = std::make_shared<CheckItem>();
  addRecord(item);
  if (CheckItem::s_fnSaveData) {
    int id = elementID;
    CheckItem::s_fnSaveData(id, 3, item->m_data);
    item->m_elementID = id;
  }
}

void CommandHistory::recall(bool on) {
  if (!m_enabled) return;
  m_recall = on;
  // During replay, toggling recall in either direction applies the current record once more,
  // through the hooks.
  if (!m_recording) nextArgument(nullptr);
}

CommandHistory::eErrors CommandHistory::nextArgument(std::string* output) {
  if (m_playIndex >= m_records.size()) return eNoNextRecord;
  Command& record = *m_records[m_playIndex];
  // The location is applied for every record type, even when the command has no line left and
  // eNoNextArgument follows.
  if (s_fnApplyLocation) s_fnApplyLocation(record.m_location);
  switch (record.m_type) {
    case Command::eCommand: {
      if (m_argumentIndex >= record.m_arguments.size()) return eNoNextArgument;
      const std::string& line = record.m_arguments[m_argumentIndex];
      // With an output the line is handed back and the index advances. With neither an output nor
      // a hook, nothing advances and eDone still returns.
      if (output) {
        *output = line;
        ++m_argumentIndex;
      } else if (s_fnApplyCommand) {
        // The index moves before the hook runs. A hook that calls back into the replay therefore
        // gets the following line, not this one.
        ++m_argumentIndex;
        s_fnApplyCommand(line);
      }
      return eDone;
    }
    case Command::eSelection:
      if (s_fnApplySelection) s_fnApplySelection(static_cast<Selection&>(record).m_ids);
      return eDone;
    case Command::eCheckItem: {
      if (!CheckItem::s_fnCheckData) return eDone;
      auto& item = static_cast<CheckItem&>(record);
      // The check works on a copy, so the saved data stays intact. A failed check keeps the text
      // the hook left as the message.
      std::string text = item.m_data;
      item.m_checkResult = CheckItem::s_fnCheckData(item.m_elementID, text);
      if (!item.m_checkResult) item.m_message = text;
      return eDone;
    }
  }
  return eDone;
}

CommandHistory::eErrors CommandHistory::run() {
  if (!m_enabled) return eNotEnabled;
  if (m_recording) return eRecording;
  if (m_records.empty()) return eEmpty;
  // From idle the replay restarts at record 0. From stepping it continues at the current record
  // and line, e.g. run() after two next() calls resumes at record 1.
  if (m_state == eIdle) {
    m_playIndex = 0;
    m_argumentIndex = 0;
  } else if (m_state != eStepping) {
    return eWrongState;
  }
  m_state = eRunning;
  return nextArgument(nullptr);
}

CommandHistory::eErrors CommandHistory::next() {
  if (!m_enabled) return eNotEnabled;
  if (m_recording) return eRecording;
  // The first step replays record 0, so it needs only one record; every
  // later step needs one past the current.
  const std::uint64_t target = m_state == eIdle ? 0 : m_playIndex + 1;
  // With three records and stepping at index 2, the target 3 is out of range, so nothing changes.
  if (target >= m_records.size()) return eNoNextRecord;
  if (m_state == eIdle) {
    m_state = eStepping;
    m_playIndex = 0;
  } else if (m_state == eStepping || m_state == eRunning) {
    ++m_playIndex;
  } else {
    return eWrongState;
  }
  m_argumentIndex = 0;
  return nextArgument(nullptr);
}

bool CommandHistory::followingRecord(Command::Type* type) const {
  // Asks only whether a record exists after the current one; the position is not moved.
  if (!m_enabled || m_recording || m_playIndex + 1 >= m_records.size()) return false;
  if (type) *type = m_records[m_playIndex + 1]->m_type;
  return true;
}

std::string CommandHistory::getNext() {
  std::string line;
  // Like next() without a state change. For a selection or check record the hooks run and the
  // returned line stays empty.
  if (!followingRecord(nullptr)) return line;
  ++m_playIndex;
  m_argumentIndex = 0;
  nextArgument(&line);
  return line;
}

bool CommandHistory::hasNext(Command::Type* type) const { return followingRecord(type); }

bool CommandHistory::hasNextArgument() const {
  if (!m_enabled || m_recording || m_playIndex >= m_records.size()) return false;
  // True when a line exists past the current index: with three lines and index 1, 2 < 3.
  return m_argumentIndex + 1 < m_records[m_playIndex]->m_arguments.size();
}

bool CommandHistory::hasNextToRun(Command::Type* type) const {
  if (!followingRecord(type) || m_state != eRunning) return false;
  const std::int64_t pause = m_records[m_playIndex + 1]->m_time;
  // Though the method is const, it updates the file-level g_lastRunTime. The first call starts
  // timing from now, so the first record waits its full gap.
  if (g_lastRunTime == 0) g_lastRunTime = Clock().now();
  while (Clock().now() - g_lastRunTime < pause) Clock().sleep(std::chrono::milliseconds(100));
  g_lastRunTime = Clock().now();
  return true;
}

std::string CommandHistory::getState() {
  wptree tree;
  // Keys: status is the State value, IP the record index, AP the line index, listSize the record
  // count.
  tree.put(L"status", Decimal(std::int64_t{m_state}));
  tree.put(L"IP", Decimal(m_playIndex));
  tree.put(L"AP", Decimal(m_argumentIndex));
  tree.put(L"listSize", Decimal(std::uint64_t{m_records.size()}));
  return ToJson(tree);
}

std::string CommandHistory::getList() {
  wptree tree;
  tree.put(L"listSize", Decimal(std::uint64_t{m_records.size()}));
  // Records are numbered from 1 in the tree, so record 0 appears as "cmd.1".
  for (std::size_t n = 0; n < m_records.size(); ++n) m_records[n]->toTree(tree, n + 1);
  return ToJson(tree);
}

}  // namespace Recorder
}  // namespace TypesDll
