/*
 * Records commands, dialogs, file operations, user data and session events into one lazily opened
 * RegistryStorage shared by the whole process. Each public call runs its work through
 * OrOnException so that a failure stays inside, and reaches the store through Store, which calls
 * initialize each time. Between calls the State singleton keeps what later calls need: commands
 * still waiting for an end, the record id of each open dialog and of the latest file operations,
 * the sign-in command, and the running-process set filled by an injected getter.
 */
#include "Wrenlib/Telemetry/Recording.h"

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Telemetry/internal/RecordIds.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/Records.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "Wrenlib/Tools/internal/IdParser.h"
#include "Wrenlib/Tools/internal/System.h"

namespace Telemetrics {
namespace {

using TypesDll::internal::OrOnException;

// Commands that end as soon as they start.
std::unordered_set<std::string> InstantaneousNames() {
  // AddCommand ends a command with one of these cleaned names at once instead of queueing it;
  // start_sign_in adds its label here at run time.
  return {"ID_ENTER",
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
}

// The process-wide recording state. `mutex` guards the initialisation
// (`initialised`, `idTablesLoaded` and the making and release of `store`);
// everything else, the store's use included, belongs to the one recording
// thread.
struct State {
  std::mutex mutex;
  bool initialised = false;
  bool idTablesLoaded = false;
  std::unique_ptr<RegistryStorage> store;

  std::unordered_set<std::string> instantaneous = InstantaneousNames();
  // Commands added but not yet ended; last_command_ended and a matching SetCommandEndTime remove
  // only the newest entry.
  std::deque<std::pair<std::string, int32_t>> pending;  // newest at the back
  // While false, last_command_ended does nothing.
  bool lastCommandEnds = true;
  bool hotkeyRecording = false;
  // set_dialog_end_time looks the record id up here; a later add_dialog with the same dialog id
  // replaces the entry.
  std::unordered_map<int32_t, int32_t> openDialogs;  // dialog id -> record id
  // The record ids that the file-operation end calls pass on; both stay 0 until a file operation
  // is added.
  int32_t primaryFileOperation = 0;
  int32_t secondaryFileOperation = 0;
  bool sessionStarted = false;
  std::string signInLabel;
  // -1 with an empty label until start_sign_in runs.
  int32_t signInId = -1;
  ProcessGetter processGetter;
  std::unordered_set<uint32_t> runningProcesses;
  bool crashed = false;
  std::wstring crashedSessionId = CrashedInstance().sessionId;
};

State& GetState() {
  static State state;
  return state;
}

// The store, initialised.
RegistryStorage& Store() {
  initialize();
  return *GetState().store;
}

}  // namespace

// The set is replaced only once the new one is whole.
void RefreshRunningProcesses() {
  State& state = GetState();
  // Without a getter the set is emptied; with one, the ids it fills become the new set, duplicates
  // collapsing.
  std::unordered_set<uint32_t> running;
  if (state.processGetter) {
    std::vector<uint32_t> ids;
    state.processGetter(ids);
    running.insert(ids.begin(), ids.end());
  }
  state.runningProcesses.swap(running);
}

namespace {

// Loads the dialog-id and menu-id maps unless they are kept. They are kept
// once both lookup files answered (read, or not there, as while the
// installer's folders are not registered); a call that gets no answer (the
// registry or the file system failing for a passing reason) records with
// the maps as they are, and the next call reads them again. Each map is
// replaced only by a whole load, so nothing is taken back.
void LoadIdTables(State& state) {
  if (state.idTablesLoaded) return;
  state.idTablesLoaded = TypesDll::internal::OrWithoutAnswer(false, [] {
    IdParser::LoadDialogTablesAnswered(
        TypesDll::internal::KnownFolder(TypesDll::COMMONSUPPORTDIR, "idds.csv"));
    IdParser::LoadMenuTablesAnswered(
        TypesDll::internal::KnownFolder(TypesDll::COMMONSUPPORTDIR, "pmnu.csv"));
    return true;
  });
}

}  // namespace

void initialize() {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The store is made, opened and only then counted as initialised, so if open throws the next
  // call makes a new one; record ids restart only here, at the first initialisation and after
  // clean_up.
  if (!state.initialised) {
    state.store = std::make_unique<RegistryStorage>();
    state.store->open();
    state.initialised = true;
    reset_record_ids();
  }
  // Outside the one-time block, so every call through Store retries the id tables until they are
  // kept.
  LoadIdTables(state);
}

RegistryStorage& telemetry_store() { return Store(); }

// ---- Commands.

namespace {

// set_command_end_time and add_command without their guards, for the
// operations here that run them under their own.
void SetCommandEndTime(const std::string& name, const int32_t& id) {
  RegistryStorage& store = Store();
  auto& pending = GetState().pending;
  // Only the newest queued entry is removed, and only when both name and id match; an older entry
  // for the same command stays queued, while the store is told the end time either way.
  if (!pending.empty() && pending.back().first == name && pending.back().second == id) {
    pending.pop_back();
  }
  store.set_command_end_time(name, id);
}

void AddCommand(const CommandSource& source, const std::string& name, const int32_t& id) {
  RegistryStorage& store = Store();
  std::string cleaned = name;
  // ';' and '#' are stripped before the name is stored or matched: "ID_SAVE;#" becomes "ID_SAVE".
  TypesDll::String::Remove(cleaned, std::set<char>{';', '#'});
  store.add_command(source, cleaned, id);
  State& state = GetState();
  // Instantaneous names and ribbon menu titles end straight away; anything else waits in the queue
  // for its end.
  if (state.instantaneous.count(cleaned) != 0 || source == RIBBON_MENU_TITLE) {
    SetCommandEndTime(cleaned, id);
  } else {
    state.pending.emplace_back(std::move(cleaned), id);
  }
}

}  // namespace

void add_command(const CommandSource& source, const std::string& name, const int32_t& id) {
  OrOnException([&] { AddCommand(source, name, id); });
}

void set_command_end_time(const std::string& name, const int32_t& id) {
  OrOnException([&] { SetCommandEndTime(name, id); });
}

void last_command_ended() {
  OrOnException([&] {
    State& state = GetState();
    // The flag is checked before initialize, so with ending switched off this call touches no
    // store.
    if (!state.lastCommandEnds) return;
    initialize();
    if (state.pending.empty()) return;
    // A copy, as the entry leaves the queue before the command ends.
    const std::pair<std::string, int32_t> newest = state.pending.back();
    state.pending.pop_back();
    SetCommandEndTime(newest.first, newest.second);
  });
}

void start_recording_last_command_ends() { GetState().lastCommandEnds = true; }
void stop_recording_last_command_ends() { GetState().lastCommandEnds = false; }
void activate_hotkey_recording() { GetState().hotkeyRecording = true; }
void deactivate_hotkey_recording() { GetState().hotkeyRecording = false; }

void add_command_if_hotkey_recording_active(const std::string& name, const int32_t& id) {
  OrOnException([&] {
    initialize();
    if (GetState().hotkeyRecording) AddCommand(HOTKEY, name, id);
  });
}

void start_sign_in(const SignInType& type) {
  OrOnException([&] {
    initialize();
    State& state = GetState();
    state.signInId = next_record_id();
    state.signInLabel = sign_in_label(type);
    // The label stays among the instantaneous names for the rest of the process, so the AddCommand
    // below ends the command at once and finish_sign_in later sets its end time again.
    state.instantaneous.insert(state.signInLabel);
    AddCommand(OTHER, state.signInLabel, state.signInId);
  });
}

void finish_sign_in() {
  OrOnException([&] {
    const State& state = GetState();
    // Before any start_sign_in this ends an empty name with id -1.
    SetCommandEndTime(state.signInLabel, state.signInId);
  });
}

// ---- Dialogs.

void add_dialog(const DialogSource& source, const int32_t& dialogId, const int32_t& id,
                std::string& dialogName) {
  OrOnException([&] {
    Store().add_dialog(source, dialogId, id, dialogName);
    GetState().openDialogs[dialogId] = id;
  });
}

void set_dialog_end_time(const int32_t& dialogId, std::string& dialogName, int32_t returnCode) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    // operator[] gives record id 0 for a dialog id never added, and leaves that entry in the map.
    const int32_t id = GetState().openDialogs[dialogId];
    store.set_dialog_end_time(dialogId, id, dialogName, returnCode);
  });
}

// ---- File operations.

void add_file_operation(const std::wstring& fileName, bool isFileLoad, const int32_t& id) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    // The load-or-save form always takes the primary slot.
    GetState().primaryFileOperation = id;
    store.add_file_operation(fileName, isFileLoad, id);
  });
}

void add_file_operation(const std::wstring& fileName, FileComplexity complexity, const int32_t& id,
                        bool secondary) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    State& state = GetState();
    (secondary ? state.secondaryFileOperation : state.primaryFileOperation) = id;
    store.add_file_operation(fileName, complexity, id);
  });
}

void set_file_operation_end_time_and_complexity(const std::wstring& fileName,
                                                FileComplexity complexity) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    // The end uses the primary id whatever file name is passed.
    store.set_file_operation_end_time_and_complexity(fileName, complexity,
                                                     GetState().primaryFileOperation);
  });
}

void set_file_operation_end_time(const std::wstring& fileName, bool secondary) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    const State& state = GetState();
    store.set_file_operation_end_time(
        fileName, secondary ? state.secondaryFileOperation : state.primaryFileOperation);
  });
}

// ---- User data.

void add_license(const std::wstring& license) {
  OrOnException([&] { Store().add_license(license); });
}
void add_user_id(const std::string& userId) {
  OrOnException([&] { Store().add_user_id(userId); });
}
void add_serial_number(const std::string& serialNumber) {
  OrOnException([&] { Store().add_serial_number(serialNumber); });
}

void add_version(const std::string& name, const int32_t* numbers, const int32_t& count,
                 const int32_t& build) {
  OrOnException([&] {
    RegistryStorage& store = Store();
    std::string text = name + " - ";
    // A null array holds no numbers, whatever the count says.
    if (numbers != nullptr) {
      // Dots follow only the first two numbers: "App", {24, 1, 3}, count 3, build 512 gives "App -
      // 24.1.3 - 512".
      for (int32_t i = 0; i < count; ++i) {
        text += std::to_string(numbers[i]);
        if (i < 2) text += '.';
      }
    }
    text += " - " + std::to_string(build);
    store.add_version(text);
  });
}

void add_platform() {
  OrOnException([&] {
    RegistryStorage& store = Store();
    // Buffers as large as every caller of GetWinVer gives.
    wchar_t name[56] = {};
    wchar_t version[56] = {};
    Wrenlib::System::internal::WindowsVersionText(name, version);
    // Both texts are converted to the ANSI code page and joined as "name - version".
    store.add_platform(TypesDll::Convert::internal::EncodeAnsi(name) + " - " +
                       TypesDll::Convert::internal::EncodeAnsi(version));
  });
}

// ---- Session.

void add_pid_to_session(int32_t processId) {
  OrOnException([&] { Store().add_pid_to_session(processId); });
}

void add_session_start() {
  OrOnException([&] {
    Store().add_session_start();
    // Set only after the store took the start, so idle resets stay ignored if that failed.
    GetState().sessionStarted = true;
  });
}

void add_session_end() {
  OrOnException([&] { Store().add_session_end(); });
}

void reset_session_idle_time() {
  OrOnException([&] {
    // Idle resets that come before this process added its session start are dropped.
    if (!GetState().sessionStarted) return;
    Store().reset_session_idle_time();
  });
}

void add_crash(const bool& uploaded) {
  OrOnException([&] { Store().add_crash(uploaded); });
}

// ---- Processes.

void set_process_getter(ProcessGetter getter) { GetState().processGetter = std::move(getter); }

void refresh_running_processes() { OrOnException(RefreshRunningProcesses); }

bool is_running_process(uint32_t processId) {
  // Reads the set as last refreshed; it does not refresh it.
  return GetState().runningProcesses.count(processId) != 0;
}

std::vector<uint32_t> running_processes() {
  const auto& running = GetState().runningProcesses;
  // The order follows the unordered set, so it is unspecified.
  return std::vector<uint32_t>(running.begin(), running.end());
}

std::vector<SessionDataRecord> get_finished_sessions(
    const std::vector<SessionDataRecord>& sessions) {
  // Called without the guard, so an exception from the process getter reaches this function's
  // caller; a session whose process id is in the fresh set counts as still running and is left
  // out.
  RefreshRunningProcesses();
  std::vector<SessionDataRecord> finished;
  for (const SessionDataRecord& session : sessions) {
    if (!is_running_process(static_cast<uint32_t>(session.processId))) {
      finished.push_back(session);
    }
  }
  return finished;
}

// ---- Loaders and queries.

std::vector<CommandDataRecord> load_command_data() {
  // A failure gives an empty list, the same as an empty store.
  return OrOnException(std::vector<CommandDataRecord>(),
                       [&] { return Store().load_command_data(); });
}
std::vector<DialogDataRecord> load_dialog_data() {
  return OrOnException(std::vector<DialogDataRecord>(), [&] { return Store().load_dialog_data(); });
}
std::vector<FileOperationDataRecord> load_file_operation_data() {
  return OrOnException(std::vector<FileOperationDataRecord>(),
                       [&] { return Store().load_file_operation_data(); });
}
std::vector<UserDataRecord> load_user_data() {
  return OrOnException(std::vector<UserDataRecord>(), [&] { return Store().load_user_data(); });
}
std::vector<SessionDataRecord> load_session_data() {
  return OrOnException(std::vector<SessionDataRecord>(),
                       [&] { return Store().load_session_data(); });
}

TelemetricRecords load_telemetric_data_for_current_session() {
  return OrOnException(TelemetricRecords(), [&] {
    RegistryStorage& store = Store();
    SessionKey key;
    // Empty records when the store has no key for the current session id.
    if (!store.find_session_key(TypesDll::getSessionID(), key)) return TelemetricRecords();
    return store.load_session_records(key);
  });
}

CrashedInstance getCrashedInstance() {
  return OrOnException(CrashedInstance(), [&] {
    State& state = GetState();
    // initialize runs only while no crash is set; after set_crashed_instance this is a plain read
    // of the two fields.
    if (!state.crashed) initialize();
    CrashedInstance answer;
    answer.crashed = state.crashed;
    answer.sessionId = state.crashedSessionId;
    return answer;
  });
}

void set_crashed_instance(const std::wstring& sessionId) {
  State& state = GetState();
  // The session first: a copy that runs out of memory leaves no crash
  // reported without its session.
  state.crashedSessionId = sessionId;
  state.crashed = true;
}

std::unordered_set<int32_t> get_used_uids() {
  return OrOnException(std::unordered_set<int32_t>(), [&] {
    RegistryStorage& store = Store();
    std::unordered_set<int32_t> ids;
    // Ids come from command and dialog records only; file operations add none.
    for (const CommandDataRecord& record : store.load_command_data()) ids.insert(record.uid);
    for (const DialogDataRecord& record : store.load_dialog_data()) ids.insert(record.uid);
    return ids;
  });
}

int32_t create_uid() {
  // 0 on failure; after initialisation the first id handed out is 1.
  return OrOnException(int32_t{0}, [&] {
    initialize();
    return next_record_id();
  });
}

void clear() {
  OrOnException([&] { Store().clear(); });
}
void clear_daily_telemetry(const std::string& date) {
  OrOnException([&] { Store().clear_daily_telemetry(date); });
}

// Takes the mutex that initialize uses; the next recording call opens a new store and restarts the
// record ids, while the queue, open dialogs and the other remembered state stay as they are.
void clean_up() {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.store.reset();
  state.initialised = false;
  state.idTablesLoaded = false;
}

std::vector<std::pair<std::string, int32_t>> pending_commands() {
  const auto& pending = GetState().pending;
  // A copy, oldest first.
  return std::vector<std::pair<std::string, int32_t>>(pending.begin(), pending.end());
}

}  // namespace Telemetrics
