// The interface of the telemetry store: the one place where usage records
// are written and read back. The operations are virtual in this order,
// which is the layout of the interface's table of functions.
//
// Ids are 32-bit record ids; a SessionKey names a date key ("%Y.%m.%d")
// and a session key below it. Texts are narrow unless said to be wide.
// Nothing here reports a failure: a store swallows its storage failures and
// its readers give defaults for what is missing.
//
// Ownership: the interface has no virtual destructor and its destructor is
// protected, so a store is always released through its own type.
//
// Threads: a store is used by one thread at a time.
#ifndef WRENLIB_TELEMETRY_INTERNAL_STATISTICSSTORAGE_H_
#define WRENLIB_TELEMETRY_INTERNAL_STATISTICSSTORAGE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Wrenlib/Telemetry/Records.h"

namespace Telemetrics {

// (date, session): the names of a date key and of a session key below it.
using SessionKey = std::pair<std::string, std::string>;

class StatisticsStorage {
 public:
  // Fixes the session's keys and date; writes nothing.
  virtual void open() = 0;

  // Commands: the start (source and start time) and the end time.
  virtual void add_command(CommandSource source, const std::string& name, int32_t id) = 0;
  virtual void set_command_end_time(const std::string& name, int32_t id) = 0;

  // Dialogs, by name or, with an empty name, by the name of the dialog id.
  virtual void add_dialog(DialogSource source, int32_t dialogId, int32_t id,
                          const std::string& name) = 0;
  virtual void set_dialog_end_time(int32_t dialogId, int32_t id, const std::string& name,
                                   int32_t returnCode) = 0;

  // File operations, by the last component of the (wide) path.
  virtual void add_file_operation(const std::wstring& fileName, FileComplexity complexity,
                                  int32_t id) = 0;
  virtual void add_file_operation(const std::wstring& fileName, bool isFileLoad, int32_t id) = 0;
  virtual void set_file_operation_end_time_and_complexity(const std::wstring& fileName,
                                                          FileComplexity complexity,
                                                          int32_t id) = 0;
  virtual void set_file_operation_end_time(const std::wstring& fileName, int32_t id) = 0;

  // The session: start, end (now or at a given time), user activity, a
  // crash of its own, its process id.
  virtual void add_session_start() = 0;
  virtual void add_session_end_at(int64_t time) = 0;
  virtual void add_session_end() = 0;
  virtual void reset_session_idle_time() = 0;
  virtual void add_crash(bool uploaded) = 0;
  virtual void close_undetected_session(SessionDataRecord session) = 0;
  virtual void add_pid_to_session(int32_t processId) = 0;
  virtual int32_t get_pid() = 0;

  // Sessions and their records.
  virtual bool find_session_key(const std::string& sessionId, SessionKey& key) = 0;
  virtual SessionDataRecord load_session(const std::string& sessionId) = 0;
  virtual int64_t get_last_activity(const SessionKey& key) = 0;
  virtual TelemetricRecords load_session_records(const SessionKey& key) = 0;
  virtual std::vector<std::string> handle_undetected_crashes() = 0;

  // User data of the session.
  virtual void add_license(const std::wstring& license) = 0;
  virtual void add_user_id(const std::string& userId) = 0;
  virtual void add_serial_number(const std::string& serialNumber) = 0;
  virtual void add_platform(const std::string& platform) = 0;
  virtual void add_version(const std::string& version) = 0;

  // Every record of a kind over every date and session, in the store's
  // order.
  virtual std::vector<CommandDataRecord> load_command_data() = 0;
  virtual std::vector<DialogDataRecord> load_dialog_data() = 0;
  virtual std::vector<FileOperationDataRecord> load_file_operation_data() = 0;
  virtual std::vector<UserDataRecord> load_user_data() = 0;
  virtual std::vector<SessionDataRecord> load_session_data() = 0;

  // The records of one session.
  virtual std::vector<CommandDataRecord> load_session_commands(const SessionKey& key) = 0;
  virtual std::vector<DialogDataRecord> load_session_dialogs(const SessionKey& key) = 0;
  virtual std::vector<FileOperationDataRecord> load_session_file_operations(
      const SessionKey& key) = 0;
  virtual std::vector<UserDataRecord> load_session_user_data(const SessionKey& key) = 0;

  // Removal of finished sessions' telemetry: all of it, or one day's.
  virtual void clear() = 0;
  virtual void clear_daily_telemetry(const std::string& date) = 0;

 protected:
  StatisticsStorage() = default;
  StatisticsStorage(const StatisticsStorage&) = default;
  StatisticsStorage& operator=(const StatisticsStorage&) = default;
  ~StatisticsStorage() = default;
};

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_STATISTICSSTORAGE_H_
