// The usage recording interface: the host records its commands, dialogs,
// file loads and saves, user data and session through these functions, and
// reads the recorded data back. Every write and read goes to the one
// telemetry store of the process, created on first use.
//
// Initialisation: almost every function first initialises, once per
// process: under the initialisation mutex it creates the store, loads the
// dialog-id map "idds.csv" and the menu-id map "pmnu.csv" from the common
// support folder (missing files leave the maps empty), opens the store and
// resets the record-id counter to 0. Later calls only take the mutex, and
// load the maps again while they are not kept. The maps are kept once both
// files answered: a call whose reads of them get no answer (a busy
// registry, no descriptor free) records with the maps as they are, and the
// next call loads them again.
// clean_up() releases the store and clears the initialised flag, so a call
// after it initialises a new store.
//
// Failure: nothing is reported and nothing throws; the store swallows its
// registry failures, and the loaders return what it reads. Whatever else
// fails on the way (memory runs out, the process getter or the store
// throws) ends the call there: a recording is then lost, a loader gives no
// records, create_uid gives 0.
//
// Threads: only the initialisation is guarded. Recording is
// single-threaded: the pending-command queue, the switches, the sets, the
// open-dialog map, the remembered file-operation ids, the process getter
// and the store itself are unguarded, so no two threads may call these
// functions at once.
#ifndef WRENLIB_TELEMETRY_RECORDING_H_
#define WRENLIB_TELEMETRY_RECORDING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Wrenlib/Telemetry/Records.h"
#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// ---- Commands.

// Records a command start under the name without any ";" or "#". A name in
// the set of instantaneous commands, or the source RIBBON_MENU_TITLE, ends
// the command at once; any other command is queued until it ends.
WRENLIB_API void add_command(const CommandSource& source, const std::string& name,
                             const int32_t& id);
// Records the end of the command `name` (used as given, not cleaned) and
// `id`; it leaves the queue only when it is the queue's newest entry.
WRENLIB_API void set_command_end_time(const std::string& name, const int32_t& id);
// While the switch is on (the default), ends the newest queued command.
WRENLIB_API void last_command_ended();
WRENLIB_API void start_recording_last_command_ends();
WRENLIB_API void stop_recording_last_command_ends();
// While hotkey recording is on (off by default),
// add_command_if_hotkey_recording_active records with the source HOTKEY.
WRENLIB_API void activate_hotkey_recording();
WRENLIB_API void deactivate_hotkey_recording();
WRENLIB_API void add_command_if_hotkey_recording_active(const std::string& name, const int32_t& id);
// A sign-in as an instantaneous command under the type's label with a new
// id; finish_sign_in writes its end time again. One sign-in at a time.
WRENLIB_API void start_sign_in(const SignInType& type);
WRENLIB_API void finish_sign_in();

// ---- Dialogs. The id of a dialog's latest opening is remembered by its
// dialog id; ending a dialog id never opened ends the record of id 0.

WRENLIB_API void add_dialog(const DialogSource& source, const int32_t& dialogId, const int32_t& id,
                            std::string& dialogName);
WRENLIB_API void set_dialog_end_time(const int32_t& dialogId, std::string& dialogName,
                                     int32_t returnCode);

// ---- File operations (wide file names). Two ids are remembered, primary
// and secondary, so two operations can be open at once.

// Remembers `id` as the primary id.
WRENLIB_API void add_file_operation(const std::wstring& fileName, bool isFileLoad,
                                    const int32_t& id);
// Remembers `id` as the secondary id when `secondary`, else as the primary.
WRENLIB_API void add_file_operation(const std::wstring& fileName, FileComplexity complexity,
                                    const int32_t& id, bool secondary);
// Ends the primary operation with the counts and the file's size.
WRENLIB_API void set_file_operation_end_time_and_complexity(const std::wstring& fileName,
                                                            FileComplexity complexity);
// Ends the secondary operation when `secondary`, else the primary one.
WRENLIB_API void set_file_operation_end_time(const std::wstring& fileName, bool secondary);

// ---- User data of the current session.

WRENLIB_API void add_license(const std::wstring& license);
// An empty id is recorded as empty and marks the user as not logged in.
WRENLIB_API void add_user_id(const std::string& userId);
WRENLIB_API void add_serial_number(const std::string& serialNumber);
// Records "name - numbers - build": the numbers in decimal, each of the
// first two followed by "." ("App", {1, 2, 3}, 45 gives "App - 1.2.3 - 45";
// two numbers keep the trailing "."). A null `numbers` or a count below 1
// records no numbers.
WRENLIB_API void add_version(const std::string& name, const int32_t* numbers, const int32_t& count,
                             const int32_t& build);
// Records the system's name and version as "name - version".
WRENLIB_API void add_platform();

// ---- Session.

WRENLIB_API void add_pid_to_session(int32_t processId);
WRENLIB_API void add_session_start();
WRENLIB_API void add_session_end();
// User activity; before add_session_start it does nothing at all (it does
// not even initialise).
WRENLIB_API void reset_session_idle_time();
// Ends the session with crash state 3 when the crash report was uploaded,
// else 1.
WRENLIB_API void add_crash(const bool& uploaded);

// ---- Processes.

// The function that lists the ids of the running processes of the program
// (it fills the vector it is given). Replaces the stored one; an empty
// function means none.
using ProcessGetter = std::function<void(std::vector<uint32_t>&)>;
WRENLIB_API void set_process_getter(ProcessGetter getter);
// Refills the running-process set from the getter; empty without one. A
// set that cannot be made (the getter throws, memory runs out) stays as it
// was.
WRENLIB_API void refresh_running_processes();

// ---- Loaders and queries.

// Every record of a kind over all dates and sessions, in the store's order.
WRENLIB_API std::vector<CommandDataRecord> load_command_data();
WRENLIB_API std::vector<DialogDataRecord> load_dialog_data();
WRENLIB_API std::vector<FileOperationDataRecord> load_file_operation_data();
WRENLIB_API std::vector<UserDataRecord> load_user_data();
WRENLIB_API std::vector<SessionDataRecord> load_session_data();
// The records of this process's session; empty when it is not stored.
WRENLIB_API TelemetricRecords load_telemetric_data_for_current_session();
// Whether an undetected crash of another instance was found in this
// process, and its session id ("???" while none).
WRENLIB_API CrashedInstance getCrashedInstance();
// The ids of every command and dialog record of the store.
WRENLIB_API std::unordered_set<int32_t> get_used_uids();
// The next id of the record-id counter (1, 2, 3 ... after initialisation).
WRENLIB_API int32_t create_uid();
// Removal of finished sessions' telemetry: all of it, or that of one day
// ("%Y.%m.%d").
WRENLIB_API void clear();
WRENLIB_API void clear_daily_telemetry(const std::string& date);
// Releases the store; meant as the last telemetry call of the process.
WRENLIB_API void clean_up();

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_RECORDING_H_
