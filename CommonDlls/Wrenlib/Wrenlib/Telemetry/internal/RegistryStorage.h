// The telemetry store in the current user's registry: one branch per date
// and session below the version root's key "Telemetry".
//
//   Telemetry\Running sessions        REG_DWORD per running session: its
//                                     process id, named by the session id
//   Telemetry\dates\<date>\<session>  date "%Y.%m.%d" local, fixed by open()
//     Commands\<name>\<id>            "Source", "Q StartTime", "Q EndTime"
//     Dialogs\<name>\<id>             the same and "ReturnId"
//     File operations\<file>\<id>     "IsFileLoad", "Q StartTime",
//                                     "Q EndTime", "Materials", "Solids",
//                                     "Faces", "Edges", "FileSize"
//     User data                       "User ID", "Serial number",
//                                     "Platform", "App version", "License"
//                                     (REG_SZ), "IS LOGGED IN"
//     Session data                    "Q Started program", "Q Closed
//                                     program", "Q Session length (total
//                                     time)", "Idle Time", "Crash state",
//                                     "Process ID"
//       Idle times\<id>               "Q StartTime", "Q EndTime"
//
// Record ids are decimal key names; times are REG_QWORD seconds from the
// telemetry clock (Clock.h), other numbers REG_DWORD. Each value is written
// through its own open of its key, which is created with its parents when
// missing; a key that cannot be opened or created gets nothing. File
// operations use wide key paths, everything else narrow (ANSI) ones.
//
// Readers take a time by its plain name ("StartTime") first and then by
// the "Q " name, each as REG_DWORD (signed 32 bits) or REG_QWORD, longer
// values counting as absent and -1 when both are absent. Other numbers are
// cut to 32 bits with a default when absent (command "Source" 1000, dialog
// "Source" 2, "ReturnId" 19999887, "FileSize" and the counts -1, "Process
// ID" -1, "Crash state" 0); absent flags are false and absent texts empty.
// Keys are visited in the registry's order (case-free name order, so dates
// come in date order); a record key whose name is not a decimal number that
// fits 32 bits is skipped.
//
// Failure: nothing is reported; missing keys read as no records.
//
// Threads: one thread at a time. Several processes, each with its own
// store, share the tree; each writes below its own session key and its own
// value under "Running sessions".
//
// The operations on other instances' sessions: handle_undetected_crashes
// closes the sessions listed under "Running sessions" whose process the
// host's process getter no longer reports (crash state 2, the end taken
// from their latest record) and writes each into a crash file in a new
// folder of its own in the user's temporary folder; clear and
// clear_daily_telemetry delete the branches of finished sessions, never
// the own date's branch nor that of another running instance. Each
// session is reached under the date key it is stored under. The crash
// handling judges only the entries listed both before and after it asks
// for the running processes (an instance that starts or ends its session
// meanwhile is no crash) and deletes only the entries it drops, so an
// instance that starts meanwhile keeps its own. An entry is deleted only
// once its crash file is whole: a crash file that cannot be written, or
// for which no folder can be made, throws the writer's error (JsonFiles.h),
// the folder made for it is removed again, and that entry and the entries
// after it stay listed for the next call, as they do when memory runs out.
// A crash file is kept and its path given only when the call removed the
// session's entry itself: for an entry that stays listed (a busy or
// read-only store) or that another instance removed meanwhile, the file
// goes with its folder, so that a crash never leaves a second file.
// Running out of memory while the entries are removed, once one of them
// went, ends the removals there instead of the call: the crashes whose
// entries went are handed over, the others stay listed for the next call.
// A process getter that fails (memory running out included) lets its
// exception out of both before anything is deleted.
#ifndef WRENLIB_TELEMETRY_INTERNAL_REGISTRYSTORAGE_H_
#define WRENLIB_TELEMETRY_INTERNAL_REGISTRYSTORAGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/internal/StatisticsStorage.h"

namespace Telemetrics {

class RegistryStorage final : public StatisticsStorage {
 public:
  // Touches neither the registry nor any file.
  RegistryStorage();
  ~RegistryStorage() = default;
  RegistryStorage(const RegistryStorage&) = delete;
  RegistryStorage& operator=(const RegistryStorage&) = delete;

  void open() override;

  // An empty name shows the box "Empty command" (caption "Empty
  // command...") and is recorded as "<empty>".
  void add_command(CommandSource source, const std::string& name, int32_t id) override;
  void set_command_end_time(const std::string& name, int32_t id) override;

  void add_dialog(DialogSource source, int32_t dialogId, int32_t id,
                  const std::string& name) override;
  void set_dialog_end_time(int32_t dialogId, int32_t id, const std::string& name,
                           int32_t returnCode) override;

  void add_file_operation(const std::wstring& fileName, FileComplexity complexity,
                          int32_t id) override;
  void add_file_operation(const std::wstring& fileName, bool isFileLoad, int32_t id) override;
  // Also writes "FileSize" of the whole path: REG_QWORD KiB when it exists,
  // else REG_DWORD 0.
  void set_file_operation_end_time_and_complexity(const std::wstring& fileName,
                                                  FileComplexity complexity, int32_t id) override;
  void set_file_operation_end_time(const std::wstring& fileName, int32_t id) override;

  void add_session_start() override;
  void add_session_end_at(int64_t time) override;
  void add_session_end() override;
  // A gap of 15 seconds or more since the last activity is an idle period,
  // whose id comes from the record-id counter (RecordIds.h).
  void reset_session_idle_time() override;
  void add_crash(bool uploaded) override;
  void close_undetected_session(SessionDataRecord session) override;
  void add_pid_to_session(int32_t processId) override;
  int32_t get_pid() override;

  bool find_session_key(const std::string& sessionId, SessionKey& key) override;
  SessionDataRecord load_session(const std::string& sessionId) override;
  int64_t get_last_activity(const SessionKey& key) override;
  TelemetricRecords load_session_records(const SessionKey& key) override;
  std::vector<std::string> handle_undetected_crashes() override;

  void add_license(const std::wstring& license) override;
  void add_user_id(const std::string& userId) override;
  void add_serial_number(const std::string& serialNumber) override;
  void add_platform(const std::string& platform) override;
  void add_version(const std::string& version) override;

  std::vector<CommandDataRecord> load_command_data() override;
  std::vector<DialogDataRecord> load_dialog_data() override;
  std::vector<FileOperationDataRecord> load_file_operation_data() override;
  std::vector<UserDataRecord> load_user_data() override;
  std::vector<SessionDataRecord> load_session_data() override;

  std::vector<CommandDataRecord> load_session_commands(const SessionKey& key) override;
  std::vector<DialogDataRecord> load_session_dialogs(const SessionKey& key) override;
  std::vector<FileOperationDataRecord> load_session_file_operations(const SessionKey& key) override;
  std::vector<UserDataRecord> load_session_user_data(const SessionKey& key) override;

  void clear() override;
  void clear_daily_telemetry(const std::string& date) override;

  // Every (date, session) of the store in the registry's order.
  std::vector<SessionKey> session_keys();

  // The telemetry root ("<version root>Telemetry"), for the store's own
  // maintenance; empty until open().
  const std::string& root_key() const { return root_key_; }

 private:
  void end_session(int64_t end, bool writeStart);
  // Deletes the branches of finished sessions for which `test` holds, and
  // then every date key that keeps no protected session (see clear()).
  void clear_finished(const std::function<bool(const SessionDataRecord&)>& test);
  SessionDataRecord read_session(const SessionKey& key);
  // close_undetected_session without the deletion of its entry under
  // "Running sessions".
  void write_undetected_close(const SessionDataRecord& session);

  // Value names.
  const std::string source_;
  const std::string start_time_;
  const std::string end_time_;
  const std::string return_id_;
  const std::string file_name_;
  const std::string file_size_;
  const std::string is_file_load_;
  const std::string solids_;
  const std::string edges_;
  const std::string faces_;
  const std::string materials_;

  // Key paths, empty until open(), and the session's date key.
  std::string root_key_;
  std::string date_;
  std::string commands_key_;
  std::string dialogs_key_;
  std::string file_operations_key_;
  std::string user_data_key_;
  std::string session_data_key_;

  // The session.
  int64_t start_time_value_ = -1;
  int64_t end_time_value_ = -1;
  int64_t length_ = 0;
  int64_t idle_total_ = 0;
  int64_t last_activity_ = 0;
  int32_t crash_state_ = NO_CRASH;
  std::string session_id_;
  int32_t process_id_ = -1;
  int64_t idle_start_ = 0;
};

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_REGISTRYSTORAGE_H_
