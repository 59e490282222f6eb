#include "Wrenlib/Telemetry/internal/RegistryStorage.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/RecordIds.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"
#include "Wrenlib/Tools/IdParser.h"

namespace Telemetrics {
namespace {

namespace reg = TypesDll::Registry;
using platform::HKEY;
using platform::HKEY_CURRENT_USER;

constexpr int32_t kStoreYear = 2026;
// An idle period is a gap of more than this many seconds between activities.
constexpr int64_t kIdleGapSeconds = 14;

// Value names beyond the record values the store keeps as members.
const char kQ[] = "Q ";
const char kStartedProgram[] = "Started program";
const char kClosedProgram[] = "Closed program";
const char kSessionLength[] = "Q Session length (total time)";
const char kIdleTime[] = "Idle Time";
const char kCrashState[] = "Crash state";
const char kProcessId[] = "Process ID";
const char kUserId[] = "User ID";
const char kSerialNumber[] = "Serial number";
const char kPlatform[] = "Platform";
const char kAppVersion[] = "App version";
const char kLicense[] = "License";
const char kLoggedIn[] = "IS LOGGED IN";
const char kRunningSessions[] = "\\Running sessions";

const wchar_t kCommandsKey[] = L"Commands";
const wchar_t kDialogsKey[] = L"Dialogs";
const wchar_t kFileOperationsKey[] = L"File operations";
const wchar_t kSessionDataKey[] = L"Session data";
const wchar_t kIdleTimesKey[] = L"Idle times";

reg::DWORD Access() { return reg::getRegSamModifier(); }

bool HasZero(const std::string& text) { return text.find('\0') != std::string::npos; }

// Each value through its own open of its key. A path or name holding a zero
// would be cut where the registry takes it as a C text: such values are not
// written at all.
void WriteDword(const std::string& key, const std::string& name, int32_t value) {
  if (HasZero(key)) return;
  reg::WriteValue<int32_t>(HKEY_CURRENT_USER, key, name, value, Access());
}

void WriteQword(const std::string& key, const std::string& name, int64_t value) {
  if (HasZero(key)) return;
  reg::WriteValue<int64_t>(HKEY_CURRENT_USER, key, name, value, Access());
}

void WriteText(const std::string& key, const std::string& name, const std::string& value) {
  if (HasZero(key)) return;
  reg::WriteString(HKEY_CURRENT_USER, key, name, value, Access(), 0);
}

// A key opened for reading (or with the rights `rights`), closed when the
// object goes.
class OpenedKey {
 public:
  // An empty path opens nothing (it would name `parent` itself).
  OpenedKey(HKEY parent, const std::string& path) {
    if (parent != nullptr && !path.empty() && !HasZero(path)) {
      platform::RegOpenKeyExA(parent, path.c_str(), 0, Access() | platform::KEY_READ, &key_);
    }
  }
  OpenedKey(HKEY parent, const std::wstring& name, platform::REGSAM rights = platform::KEY_READ) {
    if (parent != nullptr) {
      platform::RegOpenKeyExW(parent, name.c_str(), 0, Access() | rights, &key_);
    }
  }
  ~OpenedKey() {
    if (key_ != nullptr) platform::RegCloseKey(key_);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// The names of the sub-keys of `key` in the registry's order (none for a
// key that is not open). Wide, so that no name is changed on the way.
std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  if (key == nullptr) return names;
  wchar_t name[platform::kMaxKeyNameLength + 1];
  for (platform::DWORD index = 0;; ++index) {
    platform::DWORD size = platform::kMaxKeyNameLength + 1;
    if (platform::RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        platform::ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, size);
  }
  return names;
}

// A record key's name as its id: an optional "-" and decimal digits whose
// number fits 32 bits; anything else is no record id.
bool RecordId(const std::wstring& name, int32_t* id) {
  const bool negative = !name.empty() && name[0] == L'-';
  const std::size_t first = negative ? 1 : 0;
  if (name.size() == first) return false;
  int64_t value = 0;
  for (std::size_t i = first; i < name.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
    value = value * 10 + (name[i] - L'0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0)) return false;
  }
  *id = static_cast<int32_t>(negative ? -value : value);
  return true;
}

bool ReadNumber(HKEY key, const std::string& name, int64_t* number, bool* eightBytes) {
  return key != nullptr && reg::internal::ReadNumberOfKey(key, name.c_str(), number, eightBytes);
}

// A time by its plain name, else by its "Q " name; -1 when neither is there.
int64_t ReadTime(HKEY key, const std::string& plainName) {
  int64_t number = 0;
  bool eightBytes = false;
  if (ReadNumber(key, plainName, &number, &eightBytes) ||
      ReadNumber(key, kQ + plainName, &number, &eightBytes)) {
    return number;
  }
  return -1;
}

int32_t ReadInt32(HKEY key, const std::string& name, int32_t fallback) {
  int64_t number = 0;
  bool eightBytes = false;
  if (!ReadNumber(key, name, &number, &eightBytes)) return fallback;
  return reg::internal::FromNumber<int32_t>(number, eightBytes);
}

bool ReadFlag(HKEY key, const std::string& name) {
  int64_t number = 0;
  bool eightBytes = false;
  return ReadNumber(key, name, &number, &eightBytes) &&
         reg::internal::FromNumber<bool>(number, eightBytes);
}

// The narrow (ANSI) form of a key name, as the registry's narrow functions
// give it.
std::string Narrow(const std::wstring& name) { return TypesDll::Convert::UTF16ToASCII(name); }

// Calls `read` (record id, name key's name, opened record key) for every
// record below `categoryKey`: each name key, and each id key under it whose
// name is a record id.
template <typename Read>
void ForEachRecord(HKEY categoryKey, const Read& read) {
  for (const std::wstring& name : SubKeyNames(categoryKey)) {
    OpenedKey nameKey(categoryKey, name);
    for (const std::wstring& idName : SubKeyNames(nameKey.get())) {
      int32_t id = 0;
      if (!RecordId(idName, &id)) continue;
      OpenedKey recordKey(nameKey.get(), idName);
      if (recordKey) read(id, name, recordKey.get());
    }
  }
}

// An empty command name is shown to the user and recorded as "<empty>".
std::string CommandName(const std::string& name) {
  if (!name.empty()) return name;
  platform::ShowMessageBox("Empty command", "Empty command...");
  return "<empty>";
}

std::string Decimal(int32_t id) { return std::to_string(id); }

}  // namespace

RegistryStorage::RegistryStorage()
    : source_("Source"),
      start_time_("StartTime"),
      end_time_("EndTime"),
      return_id_("ReturnId"),
      file_name_("FileName"),
      file_size_("FileSize"),
      is_file_load_("IsFileLoad"),
      solids_("Solids"),
      edges_("Edges"),
      faces_("Faces"),
      materials_("Materials") {}

void RegistryStorage::open() {
  root_key_ = reg::GET_REGISTRY_HKEY_ROOTNAME(kStoreYear) + "Telemetry";
  session_id_ = TypesDll::getSessionID();
  date_ = local_date_text(telemetry_now());
  const std::string session_key = root_key_ + "\\dates\\" + date_ + "\\" + session_id_;
  commands_key_ = session_key + "\\Commands";
  dialogs_key_ = session_key + "\\Dialogs";
  file_operations_key_ = session_key + "\\File operations";
  user_data_key_ = session_key + "\\User data";
  session_data_key_ = session_key + "\\Session data";
}

// ---- commands and dialogs ---------------------------------------------------

void RegistryStorage::add_command(CommandSource source, const std::string& name, int32_t id) {
  if (commands_key_.empty()) return;
  const std::string key = commands_key_ + "\\" + CommandName(name) + "\\" + Decimal(id);
  WriteDword(key, source_, source);
  WriteQword(key, kQ + start_time_, telemetry_now());
}

void RegistryStorage::set_command_end_time(const std::string& name, int32_t id) {
  if (commands_key_.empty()) return;
  const std::string key = commands_key_ + "\\" + CommandName(name) + "\\" + Decimal(id);
  WriteQword(key, kQ + end_time_, telemetry_now());
}

namespace {

std::string DialogName(int32_t dialogId, const std::string& name) {
  return name.empty() ? IdParser::get_name_for_id_idd(dialogId) : name;
}

}  // namespace

void RegistryStorage::add_dialog(DialogSource source, int32_t dialogId, int32_t id,
                                 const std::string& name) {
  if (dialogs_key_.empty()) return;
  const std::string key = dialogs_key_ + "\\" + DialogName(dialogId, name) + "\\" + Decimal(id);
  WriteDword(key, source_, source);
  WriteQword(key, kQ + start_time_, telemetry_now());
}

void RegistryStorage::set_dialog_end_time(int32_t dialogId, int32_t id, const std::string& name,
                                          int32_t returnCode) {
  if (dialogs_key_.empty()) return;
  const std::string key = dialogs_key_ + "\\" + DialogName(dialogId, name) + "\\" + Decimal(id);
  WriteQword(key, kQ + end_time_, telemetry_now());
  WriteDword(key, return_id_, returnCode);
}

// ---- file operations --------------------------------------------------------

namespace {

// Wide writes of one file-operation record.
class FileRecordWriter {
 public:
  FileRecordWriter(const std::string& categoryKey, const std::wstring& path, int32_t id)
      : key_(TypesDll::Convert::MultiByteToUTF16(categoryKey.c_str()) + L"\\" +
             TypesDll::File::get_file_name(path) + L"\\" + Wide(Decimal(id))) {}

  void Dword(const std::string& name, int32_t value) const {
    reg::WriteValue<int32_t>(HKEY_CURRENT_USER, key_, Wide(name), value, Access());
  }
  void Qword(const std::string& name, int64_t value) const {
    reg::WriteValue<int64_t>(HKEY_CURRENT_USER, key_, Wide(name), value, Access());
  }

 private:
  static std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
  }
  std::wstring key_;
};

}  // namespace

void RegistryStorage::add_file_operation(const std::wstring& fileName, FileComplexity complexity,
                                         int32_t id) {
  if (file_operations_key_.empty()) return;
  const FileRecordWriter record(file_operations_key_, fileName, id);
  record.Qword(kQ + start_time_, telemetry_now());
  record.Dword(solids_, complexity.solids);
  record.Dword(faces_, complexity.faces);
  record.Dword(edges_, complexity.edges);
  record.Dword(materials_, complexity.materials);
}

void RegistryStorage::add_file_operation(const std::wstring& fileName, bool isFileLoad,
                                         int32_t id) {
  if (file_operations_key_.empty()) return;
  const FileRecordWriter record(file_operations_key_, fileName, id);
  record.Dword(is_file_load_, isFileLoad ? 1 : 0);
  record.Qword(kQ + start_time_, telemetry_now());
}

void RegistryStorage::set_file_operation_end_time_and_complexity(const std::wstring& fileName,
                                                                 FileComplexity complexity,
                                                                 int32_t id) {
  if (file_operations_key_.empty()) return;
  const FileRecordWriter record(file_operations_key_, fileName, id);
  record.Qword(kQ + end_time_, telemetry_now());
  record.Dword(solids_, complexity.solids);
  record.Dword(faces_, complexity.faces);
  record.Dword(edges_, complexity.edges);
  record.Dword(materials_, complexity.materials);
  if (TypesDll::File::is_exists(fileName)) {
    record.Qword(file_size_, TypesDll::File::get_size(fileName) / 1024);
  } else {
    record.Dword(file_size_, 0);
  }
}

void RegistryStorage::set_file_operation_end_time(const std::wstring& fileName, int32_t id) {
  if (file_operations_key_.empty()) return;
  FileRecordWriter(file_operations_key_, fileName, id).Qword(kQ + end_time_, telemetry_now());
}

// ---- the session ------------------------------------------------------------

void RegistryStorage::add_session_start() {
  if (session_data_key_.empty()) return;
  start_time_value_ = last_activity_ = telemetry_now();
  idle_total_ = 0;
  WriteQword(session_data_key_, kQ + std::string(kStartedProgram), start_time_value_);
  WriteDword(root_key_ + kRunningSessions, session_id_, process_id_);
}

void RegistryStorage::reset_session_idle_time() {
  if (session_data_key_.empty()) return;
  const int64_t now = telemetry_now();
  const int64_t previous = last_activity_;
  const int64_t gap = now - previous;
  last_activity_ = now;
  if (gap <= kIdleGapSeconds) return;
  idle_total_ += gap;
  idle_start_ = previous;
  WriteQword(session_data_key_, kIdleTime, idle_total_);
  const std::string period_key = session_data_key_ + "\\Idle times\\" + Decimal(next_record_id());
  WriteQword(period_key, kQ + start_time_, previous);
  WriteQword(period_key, kQ + end_time_, now);
}

void RegistryStorage::end_session(int64_t end, bool writeStart) {
  if (session_data_key_.empty()) return;
  end_time_value_ = end;
  length_ = end - start_time_value_;
  if (end - last_activity_ > kIdleGapSeconds) idle_total_ += end - last_activity_;
  last_activity_ = end;
  WriteQword(session_data_key_, kQ + std::string(kClosedProgram), end_time_value_);
  WriteQword(session_data_key_, kSessionLength, length_);
  // "Started Program" names the same value as "Started program": the
  // registry compares names without case.
  if (writeStart) WriteQword(session_data_key_, "Q Started Program", start_time_value_);
  WriteDword(session_data_key_, kCrashState, crash_state_);
  reg::DeleteValue(HKEY_CURRENT_USER, root_key_ + kRunningSessions, session_id_, Access());
}

void RegistryStorage::add_session_end_at(int64_t time) { end_session(time, false); }

void RegistryStorage::add_session_end() { end_session(telemetry_now(), true); }

void RegistryStorage::add_crash(bool uploaded) {
  crash_state_ = uploaded ? UPLOADED_DETECTED_CRASH : DETECTED_CRASH;
  add_session_end();
}

void RegistryStorage::add_pid_to_session(int32_t processId) {
  process_id_ = processId;
  if (session_data_key_.empty()) return;
  WriteDword(session_data_key_, kProcessId, process_id_);
}

int32_t RegistryStorage::get_pid() { return process_id_; }

// ---- user data --------------------------------------------------------------

void RegistryStorage::add_license(const std::wstring& license) {
  if (user_data_key_.empty()) return;
  WriteText(user_data_key_, kLicense, TypesDll::Convert::UTF16ToMultiByte(license.c_str()));
}

void RegistryStorage::add_user_id(const std::string& userId) {
  if (user_data_key_.empty()) return;
  WriteText(user_data_key_, kUserId, userId);
  WriteDword(user_data_key_, kLoggedIn, userId.empty() ? 0 : 1);
}

void RegistryStorage::add_serial_number(const std::string& serialNumber) {
  if (user_data_key_.empty()) return;
  WriteText(user_data_key_, kSerialNumber, serialNumber);
}

void RegistryStorage::add_platform(const std::string& platform) {
  if (user_data_key_.empty()) return;
  WriteText(user_data_key_, kPlatform, platform);
}

void RegistryStorage::add_version(const std::string& version) {
  if (user_data_key_.empty()) return;
  WriteText(user_data_key_, kAppVersion, version);
}

// ---- reading ------------------------------------------------------------------

std::vector<SessionKey> RegistryStorage::session_keys() {
  std::vector<SessionKey> keys;
  if (root_key_.empty()) return keys;
  const OpenedKey dates(HKEY_CURRENT_USER, root_key_ + "\\dates");
  for (const std::wstring& date : SubKeyNames(dates.get())) {
    const OpenedKey dateKey(dates.get(), date);
    for (const std::wstring& session : SubKeyNames(dateKey.get())) {
      keys.emplace_back(Narrow(date), Narrow(session));
    }
  }
  return keys;
}

namespace {

// The session key of (date, session) below the telemetry root, opened for
// reading.
class SessionRead {
 public:
  SessionRead(const std::string& root, const SessionKey& key)
      : session_(HKEY_CURRENT_USER, root.empty() || key.first.empty() || key.second.empty()
                                        ? std::string()
                                        : root + "\\dates\\" + key.first + "\\" + key.second) {}
  HKEY get() const { return session_.get(); }

 private:
  OpenedKey session_;
};

}  // namespace

bool RegistryStorage::find_session_key(const std::string& sessionId, SessionKey& key) {
  for (SessionKey& candidate : session_keys()) {
    if (candidate.second == sessionId) {
      key = std::move(candidate);
      return true;
    }
  }
  return false;
}

std::vector<CommandDataRecord> RegistryStorage::load_session_commands(const SessionKey& key) {
  std::vector<CommandDataRecord> records;
  const SessionRead session(root_key_, key);
  const OpenedKey category(session.get(), std::wstring(kCommandsKey));
  ForEachRecord(category.get(), [&](int32_t id, const std::wstring& name, HKEY record) {
    records.emplace_back(id, Narrow(name),
                         static_cast<CommandSource>(ReadInt32(record, source_, OTHER)),
                         ReadTime(record, start_time_), ReadTime(record, end_time_), key.second);
  });
  return records;
}

std::vector<DialogDataRecord> RegistryStorage::load_session_dialogs(const SessionKey& key) {
  std::vector<DialogDataRecord> records;
  const SessionRead session(root_key_, key);
  const OpenedKey category(session.get(), std::wstring(kDialogsKey));
  ForEachRecord(category.get(), [&](int32_t id, const std::wstring& name, HKEY record) {
    records.emplace_back(id, Narrow(name),
                         static_cast<DialogSource>(ReadInt32(record, source_, MISC)),
                         ReadTime(record, start_time_), ReadTime(record, end_time_), key.second,
                         ReadInt32(record, return_id_, DialogDataRecord::kNoReturnId));
  });
  return records;
}

std::vector<FileOperationDataRecord> RegistryStorage::load_session_file_operations(
    const SessionKey& key) {
  std::vector<FileOperationDataRecord> records;
  const SessionRead session(root_key_, key);
  const OpenedKey category(session.get(), std::wstring(kFileOperationsKey));
  ForEachRecord(category.get(), [&](int32_t id, const std::wstring& name, HKEY record) {
    FileComplexity complexity;
    complexity.materials = ReadInt32(record, materials_, -1);
    complexity.solids = ReadInt32(record, solids_, -1);
    complexity.faces = ReadInt32(record, faces_, -1);
    complexity.edges = ReadInt32(record, edges_, -1);
    records.emplace_back(id, name, ReadInt32(record, file_size_, -1),
                         ReadFlag(record, is_file_load_), ReadTime(record, start_time_),
                         ReadTime(record, end_time_), complexity, key.second);
  });
  return records;
}

std::vector<UserDataRecord> RegistryStorage::load_session_user_data(const SessionKey& key) {
  const std::string path =
      root_key_.empty() ? std::string()
                        : root_key_ + "\\dates\\" + key.first + "\\" + key.second + "\\User data";
  const auto text = [&](const char* name) {
    if (path.empty() || HasZero(path)) return std::string();
    return reg::ReadString(HKEY_CURRENT_USER, path, name, nullptr, Access(), false);
  };
  const OpenedKey userData(HKEY_CURRENT_USER, path.empty() ? std::string() : path);
  std::vector<UserDataRecord> records;
  records.emplace_back(text(kUserId), text(kPlatform), text(kAppVersion),
                       TypesDll::Convert::MultiByteToUTF16(text(kLicense).c_str()),
                       ReadFlag(userData.get(), kLoggedIn), key.second, text(kSerialNumber));
  return records;
}

SessionDataRecord RegistryStorage::read_session(const SessionKey& key) {
  const SessionRead session(root_key_, key);
  const OpenedKey data(session.get(), std::wstring(kSessionDataKey));
  std::vector<IdlePeriod> periods;
  const OpenedKey idle_times(data.get(), std::wstring(kIdleTimesKey));
  for (const std::wstring& name : SubKeyNames(idle_times.get())) {
    const OpenedKey period(idle_times.get(), name);
    if (period) {
      periods.emplace_back(ReadTime(period.get(), start_time_), ReadTime(period.get(), end_time_));
    }
  }
  // The idle total is kept in 64 bits but read back through 32.
  const int64_t idle = static_cast<int32_t>(ReadTime(data.get(), kIdleTime));
  return SessionDataRecord(ReadTime(data.get(), kStartedProgram),
                           ReadTime(data.get(), kClosedProgram), key.second, idle,
                           static_cast<CrashState>(ReadInt32(data.get(), kCrashState, NO_CRASH)),
                           ReadInt32(data.get(), kProcessId, -1), std::move(periods));
}

namespace {

// The records that `load` reads for each session of `keys`, one session
// after the other.
template <typename Load>
auto OverSessions(const std::vector<SessionKey>& keys, const Load& load) {
  decltype(load(SessionKey())) records;
  for (const SessionKey& key : keys) {
    auto part = load(key);
    records.insert(records.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
  }
  return records;
}

}  // namespace

std::vector<CommandDataRecord> RegistryStorage::load_command_data() {
  return OverSessions(session_keys(),
                      [this](const SessionKey& key) { return load_session_commands(key); });
}

std::vector<DialogDataRecord> RegistryStorage::load_dialog_data() {
  return OverSessions(session_keys(),
                      [this](const SessionKey& key) { return load_session_dialogs(key); });
}

std::vector<FileOperationDataRecord> RegistryStorage::load_file_operation_data() {
  return OverSessions(session_keys(),
                      [this](const SessionKey& key) { return load_session_file_operations(key); });
}

std::vector<UserDataRecord> RegistryStorage::load_user_data() {
  return OverSessions(session_keys(),
                      [this](const SessionKey& key) { return load_session_user_data(key); });
}

std::vector<SessionDataRecord> RegistryStorage::load_session_data() {
  std::vector<SessionDataRecord> records;
  for (const SessionKey& key : session_keys()) records.push_back(read_session(key));
  return records;
}

int64_t RegistryStorage::get_last_activity(const SessionKey& key) {
  const SessionRead session(root_key_, key);
  const OpenedKey data(session.get(), std::wstring(kSessionDataKey));
  int64_t latest = ReadTime(data.get(), kStartedProgram);
  for (const CommandDataRecord& record : load_session_commands(key)) {
    latest = std::max({latest, record.startTime, record.endTime});
  }
  for (const DialogDataRecord& record : load_session_dialogs(key)) {
    latest = std::max({latest, record.startTime, record.endTime});
  }
  for (const FileOperationDataRecord& record : load_session_file_operations(key)) {
    latest = std::max({latest, record.startTime, record.endTime});
  }
  return latest == std::numeric_limits<int64_t>::max() ? latest : latest + 1;
}

SessionDataRecord RegistryStorage::load_session(const std::string& sessionId) {
  SessionKey key;
  if (!find_session_key(sessionId, key)) {
    return SessionDataRecord(-1, -1, std::string(), 0, NO_CRASH, -1, {});
  }
  SessionDataRecord stored = read_session(key);
  return SessionDataRecord(stored.sessionStart, std::max(stored.sessionEnd, get_last_activity(key)),
                           stored.sessionId, stored.idleTime, stored.crashState, stored.processId,
                           std::move(stored.idleTimes));
}

TelemetricRecords RegistryStorage::load_session_records(const SessionKey& key) {
  std::vector<SessionDataRecord> sessions{load_session(key.second)};
  return TelemetricRecords(load_session_commands(key), load_session_dialogs(key),
                           load_session_file_operations(key), load_session_user_data(key),
                           std::move(sessions));
}

// ---- other instances' sessions --------------------------------------------------

namespace {

// One value under "Running sessions": the session id, its process id (0
// when the value cannot be read as a number) and the value's own name,
// which is what deletes it when the narrow id does not name it exactly.
struct RunningEntry {
  std::string sessionId;
  int32_t processId;
  std::wstring valueName;
};

std::vector<RunningEntry> ReadRunningEntries(const std::string& root) {
  std::vector<RunningEntry> entries;
  const OpenedKey key(HKEY_CURRENT_USER, root + kRunningSessions);
  if (!key) return entries;
  std::vector<wchar_t> name(platform::kMaxValueNameLength + 1);
  for (platform::DWORD index = 0;; ++index) {
    platform::DWORD size = static_cast<platform::DWORD>(name.size());
    if (platform::RegEnumValueW(key.get(), index, name.data(), &size, nullptr, nullptr, nullptr,
                                nullptr) != platform::ERROR_SUCCESS) {
      break;
    }
    std::wstring valueName(name.data(), size);
    // A name holding a zero cannot be named through a C text.
    if (valueName.find(L'\0') != std::wstring::npos) continue;
    std::string sessionId = Narrow(valueName);
    const int32_t processId = ReadInt32(key.get(), sessionId, 0);
    entries.push_back({std::move(sessionId), processId, std::move(valueName)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const RunningEntry& a, const RunningEntry& b) { return a.sessionId < b.sessionId; });
  return entries;
}

// A new folder for one crash file, owned from the instant it is made until
// the file in it is whole and handed on (Keep): when the object goes before
// that, the crash file and the folder are removed, so that a crash file
// that could not be written (a full disk, memory running out) or was not
// handed over leaves nothing behind and takes no name from a later call.
//
// The folder is "<user temp>\\<session id>", or with "_1", "_2" ... "_99"
// appended when that name is taken; `path` gets it in Windows form. Each
// crash file is named "crash_output.crh", so every session needs a folder
// of its own; the folder is new (a folder or link already standing there is
// never used) and open to its owner only, as the file holds the user's id
// and serial number and the temporary folder may be shared with other
// users. A session id is read from the store, so one that is not a plain
// name (letters, digits, "_", "$", "-"; at most 64) gives the folder
// "crash". When no folder can be made (no temporary folder, every name
// taken), this throws the crash file's write error, as the writer does for
// a file it cannot create.
platform::TemporaryFolder NewCrashFolder(const std::string& sessionId, std::string& path) {
  const bool plain = !sessionId.empty() && sessionId.size() <= 64 &&
                     std::all_of(sessionId.begin(), sessionId.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                              (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '-';
                     });
  const std::string file = std::string(kCrashFileName) + kCrashFileExtension;
  // Empty when no temporary folder is to be found (its search raises).
  std::string base = TypesDll::internal::OrOnException(
      std::string(), [] { return TypesDll::File::getUserTempDir().str(); });
  if (base.empty()) throw_write_error(file);
  // A folder left without its backslash would put the crash folder beside it.
  TypesDll::path_rules::AddSlash(base);
  base += plain ? sessionId : std::string("crash");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string folder = attempt == 0 ? base : base + "_" + std::to_string(attempt);
    // A name the mapper cannot map is empty, where no folder is made.
    platform::TemporaryFolder made(platform::ToNativePath(folder));
    if (made.valid()) {
      path = std::move(folder);
      return made;
    }
  }
  throw_write_error(base + "\\" + file);
}

}  // namespace

void RegistryStorage::close_undetected_session(SessionDataRecord session) {
  if (root_key_.empty() || HasZero(session.sessionId)) return;
  write_undetected_close(session);
  reg::DeleteValue(HKEY_CURRENT_USER, root_key_ + kRunningSessions, session.sessionId, Access());
}

void RegistryStorage::write_undetected_close(const SessionDataRecord& session) {
  // The branch the session is stored under: its store may have opened
  // before midnight and the session started after.
  SessionKey key;
  std::string date;
  if (find_session_key(session.sessionId, key)) {
    date = key.first;
  } else if (session.sessionStart >= 0) {
    date = local_date_text(session.sessionStart);
  }
  if (!date.empty()) {
    const std::string data =
        root_key_ + "\\dates\\" + date + "\\" + session.sessionId + "\\Session data";
    const int64_t length = static_cast<int64_t>(static_cast<uint64_t>(session.sessionEnd) -
                                                static_cast<uint64_t>(session.sessionStart));
    WriteQword(data, kQ + std::string(kClosedProgram), session.sessionEnd);
    WriteQword(data, kQ + std::string(kStartedProgram), session.sessionStart);
    WriteQword(data, kSessionLength, length);
    WriteDword(data, kCrashState, UNDETECTED_CRASH);
  }
}

std::vector<std::string> RegistryStorage::handle_undetected_crashes() {
  std::vector<std::string> paths;
  if (root_key_.empty()) return paths;
  const std::wstring running_key =
      TypesDll::Convert::MultiByteToUTF16(root_key_.c_str()) + L"\\Running sessions";
  // The list is read on both sides of the process listing, and only an
  // entry on both is judged: one that appears in between belongs to an
  // instance that started after its process was listed, and one that goes
  // to an instance that ended its session; neither is a crash.
  std::set<std::wstring> listedBefore;
  for (RunningEntry& entry : ReadRunningEntries(root_key_)) {
    listedBefore.insert(std::move(entry.valueName));
  }
  RefreshRunningProcesses();
  // The crashes of the call are handed over together: the entries go, and
  // their crash files stay, only once every crash of the call is wholly
  // handled. One cut short (memory running out, no folder for its crash
  // file, a crash file that cannot be written) throws before that and keeps
  // every entry listed, the folders made so far going with it, so that the
  // next call handles them all again: no session is left never closed or
  // never written, no crash file stays that the caller was not given, and a
  // crash handled again never leaves a second file.
  struct Handled {
    std::wstring valueName;
    // The folder of the session's crash file and the file's path; none for
    // a session dropped without a file.
    std::optional<platform::TemporaryFolder> folder;
    std::string crashFile;
    bool removed = false;
  };
  std::vector<Handled> handled;
  for (const RunningEntry& entry : ReadRunningEntries(root_key_)) {
    if (listedBefore.count(entry.valueName) == 0) continue;
    // The own entry stays even when the getter does not report this process,
    // and also while it still holds the -1 of a process id recorded after
    // the session started.
    if (is_running_process(static_cast<uint32_t>(entry.processId)) ||
        entry.processId == process_id_ || entry.sessionId == session_id_) {
      continue;
    }
    Handled& crash = handled.emplace_back();
    // By its own name, which the narrow id may not spell exactly.
    crash.valueName = entry.valueName;
    // A session not under "dates" is dropped without a file; any other is
    // closed and written as a crash file.
    const SessionDataRecord session = load_session(entry.sessionId);
    if (!session.sessionId.empty()) {
      set_crashed_instance(TypesDll::Convert::UTF8ToUTF16(entry.sessionId));
      write_undetected_close(session);
      SessionKey key;
      if (find_session_key(entry.sessionId, key)) {
        ::LogError("Undetected crash found session id: " + entry.sessionId);
        std::string folder;
        crash.folder.emplace(NewCrashFolder(entry.sessionId, folder));
        crash.crashFile = save_json_for_crash(folder, load_session_records(key));
      }
    }
  }
  // A crash is handed over, its file kept, only when this call removed its
  // entry. An entry that stays (a busy or read-only store) is handled again
  // by the next call, and one that another instance removed meanwhile is
  // that instance's crash: either way the file goes with its folder, so
  // that no crash ever leaves a second file. The entries are removed first
  // and the files kept after, with nothing left to allocate. A removal that
  // runs out of memory removes nothing (its write is rolled back): before
  // any entry went, the call ends there with every entry listed and no file
  // kept; after one went, that removal and those after it are left to the
  // next call, as for a busy store, and the crashes whose entries went are
  // handed over, so that none of them is lost.
  const OpenedKey running(HKEY_CURRENT_USER, running_key, platform::KEY_SET_VALUE);
  paths.reserve(handled.size());
  bool anyRemoved = false;
  for (Handled& crash : handled) {
    try {
      crash.removed =
          running && platform::RegDeleteValueW(running.get(), crash.valueName.c_str()) ==
                         platform::ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
      if (!anyRemoved) throw;
      break;
    }
    anyRemoved = anyRemoved || crash.removed;
  }
  for (Handled& crash : handled) {
    if (!crash.removed || !crash.folder) continue;
    crash.folder->Keep();
    paths.push_back(std::move(crash.crashFile));
  }
  return paths;
}

void RegistryStorage::clear() {
  clear_finished([](const SessionDataRecord&) { return true; });
}

void RegistryStorage::clear_daily_telemetry(const std::string& date) {
  clear_finished([&date](const SessionDataRecord& session) {
    // A session that ends in the first hour of a day counts for the day
    // before; one without an end matches no day.
    if (session.sessionEnd == -1) return false;
    // Stored ends are any 64-bit numbers: subtracted without overflow.
    const std::string day = format_date(static_cast<int64_t>(
        static_cast<uint64_t>(session.sessionEnd) - static_cast<uint64_t>(3600)));
    return day != kNoDay && day == date;
  });
}

void RegistryStorage::clear_finished(const std::function<bool(const SessionDataRecord&)>& test) {
  if (root_key_.empty()) return;
  // Date keys as the sessions are stored under them, which for a store
  // opened before midnight is not the date of the session's start.
  const std::vector<SessionKey> keys = session_keys();
  std::vector<SessionDataRecord> sessions;
  std::vector<bool> running;
  sessions.reserve(keys.size());
  RefreshRunningProcesses();
  for (const SessionKey& key : keys) {
    sessions.push_back(read_session(key));
    running.push_back(is_running_process(static_cast<uint32_t>(sessions.back().processId)));
  }

  std::set<std::string> kept{date_};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (running[i] && sessions[i].processId != process_id_) kept.insert(keys[i].first);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (running[i]) continue;
    const std::string& date = keys[i].first;
    if (date == date_ || !test(sessions[i])) {
      kept.insert(date);
    } else if (!HasZero(date) && !HasZero(keys[i].second)) {
      reg::DeleteKey(HKEY_CURRENT_USER, root_key_ + "\\dates\\" + date + "\\" + keys[i].second,
                     Access());
    }
  }
  for (const SessionKey& key : keys) {
    if (kept.count(key.first) == 0 && !HasZero(key.first)) {
      reg::DeleteKey(HKEY_CURRENT_USER, root_key_ + "\\dates\\" + key.first, Access());
    }
  }
}

}  // namespace Telemetrics
