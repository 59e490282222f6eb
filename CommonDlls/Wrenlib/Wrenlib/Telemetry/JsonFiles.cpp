#include "Wrenlib/Telemetry/JsonFiles.h"

#include <algorithm>
#include <boost/property_tree/json_parser/error.hpp>
#include <cstdint>
#include <optional>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/ContainedPath.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Telemetry/Grouping.h"
#include "Wrenlib/Telemetry/internal/Grouping.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"

namespace Telemetrics {
namespace {

using TypesDll::File;

const char kStatisticsFolder[] = "DailyStatistics";
// Records that ended this long before the end of a crashed session are
// left out of its crash file.
constexpr int64_t kCrashWindowSeconds = 600;

// The standard dialog return codes that the files name.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;

// End minus start, or -1 when either is not recorded; wraps rather than
// overflows for stored times far apart.
int64_t Duration(int64_t startTime, int64_t endTime) {
  if (startTime == -1 || endTime == -1) return -1;
  return static_cast<int64_t>(static_cast<uint64_t>(endTime) - static_cast<uint64_t>(startTime));
}

// The members a command and a dialog share, in their order.
template <typename Record>
JsonTree NamedRecordTree(const char* type, const Record& record) {
  JsonTree tree;
  tree.put_text("type", type);
  tree.put_text("name", record.name);
  tree.put_text("startTime", format_date_time(record.startTime));
  tree.put_text("source", to_string(record.source));
  tree.put_number("duration", Duration(record.startTime, record.endTime));
  return tree;
}

// A processed command or dialog: its name, counts and sources.
template <typename Processed>
JsonTree ProcessedByNameTree(const char* type, const Processed& record) {
  JsonTree tree;
  tree.put_text("type", type);
  tree.put_text("name", record.name);
  tree.put_number("usageCount", record.usageCount);
  tree.put_number("duration", record.duration);
  JsonTree list;
  for (const auto& source : record.sources) {
    JsonTree& item = list.push_back(JsonTree());
    item.put_text("name", to_string(source.first));
    item.put_number("usageCount", source.second.usageCount);
    item.put_number("duration", source.second.duration);
  }
  tree.add_child("sources", std::move(list));
  return tree;
}

}  // namespace

std::string version_to_build(const std::string& version) {
  const std::size_t first = version.find('-');
  if (first == std::string::npos) return version;
  const std::size_t second = version.find('-', first + 1);
  std::string piece = version.substr(
      first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  static const char kSpace[] = " \t\n\v\f\r";
  const std::size_t begin = piece.find_first_not_of(kSpace);
  if (begin == std::string::npos) return std::string();
  return piece.substr(begin, piece.find_last_not_of(kSpace) - begin + 1);
}

JsonTree command_tree(const CommandDataRecord& record) {
  JsonTree tree = NamedRecordTree("commandData", record);
  tree.put_text("note", std::string());
  return tree;
}

JsonTree dialog_tree(const DialogDataRecord& record) {
  JsonTree tree = NamedRecordTree("dialogData", record);
  if (record.returnId == kIdOk) {
    tree.put_text("note.returnId", "IDOK");
  } else if (record.returnId == kIdCancel) {
    tree.put_text("note.returnId", "IDCANCEL");
  } else {
    tree.put_number("note.returnId", record.returnId);
  }
  return tree;
}

JsonTree file_operation_tree(const FileOperationDataRecord& record) {
  JsonTree tree;
  tree.put_text("type", "fileOperationData");
  tree.put_wide("name", record.fileName);
  tree.put_text("startTime", format_date_time(record.startTime));
  tree.put_number("duration", Duration(record.startTime, record.endTime));
  tree.put_text("source", "none");
  tree.put_bool("note.load", record.isFileLoad);
  tree.put_number("note.complexity.materials", record.complexity.materials);
  tree.put_number("note.complexity.solids", record.complexity.solids);
  tree.put_number("note.complexity.faces", record.complexity.faces);
  tree.put_number("note.complexity.edges", record.complexity.edges);
  tree.put_number("note.filesize", record.fileSize);
  return tree;
}

JsonTree session_tree(const TelemetricRecords& records) {
  // A bundle without a session or user-data record is written from a
  // default one: times -1, empty texts, no crash.
  static const SessionDataRecord kNoSession;
  static const UserDataRecord kNoUser;
  const SessionDataRecord& session =
      records.sessions.empty() ? kNoSession : records.sessions.front();
  const UserDataRecord& user = records.userData.empty() ? kNoUser : records.userData.front();

  JsonTree tree;
  tree.put_text("sessionId", session.sessionId);
  tree.put_text("sessionStart", format_date_time(session.sessionStart));
  tree.put_text("sessionEnd", format_date_time(session.sessionEnd));
  tree.put_number("idleTime", session.idleTime);
  tree.put_text("crash", to_string(session.crashState));
  tree.put_text("platform", user.platform);
  tree.put_text("userId", user.userId);
  tree.put_bool("loggedIn", user.loggedIn);
  tree.put_text("appVersion", user.appVersion);
  tree.put_wide("license", user.license);
  tree.put_text("serialNumber", user.serialNumber);
  tree.put_text("date", format_date(session.sessionStart));

  // Commands, dialogs, file operations, then stably by start time.
  std::vector<std::pair<int64_t, JsonTree>> items;
  items.reserve(records.commands.size() + records.dialogs.size() + records.fileOperations.size());
  for (const CommandDataRecord& record : records.commands) {
    items.emplace_back(record.startTime, command_tree(record));
  }
  for (const DialogDataRecord& record : records.dialogs) {
    items.emplace_back(record.startTime, dialog_tree(record));
  }
  for (const FileOperationDataRecord& record : records.fileOperations) {
    items.emplace_back(record.startTime, file_operation_tree(record));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  JsonTree list;
  list.reserve(items.size());
  for (auto& item : items) list.push_back(std::move(item.second));
  tree.add_child("records", std::move(list));

  JsonTree idleTimes;
  for (const SessionDataRecord& each : records.sessions) {
    for (const IdlePeriod& period : each.idleTimes) {
      JsonTree& item = idleTimes.push_back(JsonTree());
      item.put_text("startTime", format_date_time(period.first));
      item.put_text("endTime", format_date_time(period.second));
    }
  }
  tree.add_child("idleTimes", std::move(idleTimes));
  return tree;
}

TelemetricRecords crash_window(const TelemetricRecords& records) {
  if (records.sessions.empty()) return records;
  const int64_t limit = static_cast<int64_t>(
      static_cast<uint64_t>(records.sessions.front().sessionEnd) - kCrashWindowSeconds);
  TelemetricRecords window;
  auto inWindow = [limit](const auto& record) {
    return record.endTime != -1 && record.endTime >= limit;
  };
  std::copy_if(records.commands.begin(), records.commands.end(),
               std::back_inserter(window.commands), inWindow);
  std::copy_if(records.dialogs.begin(), records.dialogs.end(), std::back_inserter(window.dialogs),
               inWindow);
  std::copy_if(records.fileOperations.begin(), records.fileOperations.end(),
               std::back_inserter(window.fileOperations), inWindow);
  window.userData = records.userData;
  window.sessions = records.sessions;
  return window;
}

JsonTree detailed_tree(const TelemetricRecords& records) {
  JsonTree list;
  for (const auto& group : seperate_records_by_session(records)) {
    list.push_back(session_tree(group.second));
  }
  JsonTree tree;
  tree.add_child("sessions", std::move(list));
  return tree;
}

JsonTree processed_command_tree(const ProcessedCommandDataRecord& record) {
  return ProcessedByNameTree("cmd", record);
}

JsonTree processed_dialog_tree(const ProcessedDialogDataRecord& record) {
  return ProcessedByNameTree("dialog", record);
}

JsonTree processed_file_operation_tree(const ProcessedFileOperationDataRecord& record) {
  JsonTree tree;
  tree.put_text("type", "fileOperationData");
  tree.put_text("extension", record.extension);
  tree.put_bool("load", record.load);
  tree.put_number("usageCount", record.usageCount);
  tree.put_number("duration", record.duration);
  tree.put_double("avgFileSize", record.avgFileSize);
  tree.put_double("avgComplexity.materials", record.avgComplexity.materials);
  tree.put_double("avgComplexity.solids", record.avgComplexity.solids);
  tree.put_double("avgComplexity.faces", record.avgComplexity.faces);
  tree.put_double("avgComplexity.edges", record.avgComplexity.edges);
  return tree;
}

JsonTree daily_statistics_tree(const TelemetricRecords& records) {
  JsonTree list;
  for (const auto& group : group_records_by_day(records)) {
    const DailyGroupKey& key = group.first;
    if (key.date == kNoDay) continue;
    const TelemetricRecords& bundle = group.second;
    JsonTree& entry = list.push_back(JsonTree());
    entry.put_text("userId", key.userId);
    entry.put_text("date", key.date);
    entry.put_text("platform", key.platform);
    entry.put_text("build", version_to_build(key.appVersion));
    int64_t total = 0;
    int64_t handled = 0;
    int64_t sending = 0;
    for (const SessionDataRecord& session : bundle.sessions) {
      const CrashState state = session.crashState;
      total += state != NO_CRASH;
      handled += state == DETECTED_CRASH || state == UPLOADED_DETECTED_CRASH;
      sending += state == UPLOADED_DETECTED_CRASH || state == UPLOADED_UNDETECTED_CRASH;
    }
    entry.put_number("crash.total", total);
    entry.put_number("crash.handled", handled);
    entry.put_number("crash.sending", sending);

    JsonTree entries;
    for (const auto& processed : process_command_data(bundle.commands)) {
      entries.push_back(processed_command_tree(processed));
    }
    for (const auto& processed : process_dialog_data(bundle.dialogs)) {
      entries.push_back(processed_dialog_tree(processed));
    }
    for (const auto& processed : process_file_operation_data(bundle.fileOperations)) {
      entries.push_back(processed_file_operation_tree(processed));
    }
    entry.add_child("entries", std::move(entries));
  }
  JsonTree tree;
  tree.add_child("dailyStatistics", std::move(list));
  return tree;
}

std::string statistics_folder() {
  std::string folder = File::folderA(TypesDll::USERSUPPORTDIR, kStatisticsFolder);
  if (folder.empty()) return folder;
  // A folder left without its backslash would name the entries beside it.
  TypesDll::path_rules::AddSlash(folder);
  File::create_directories(folder);
  return folder;
}

const char kCrashFileName[] = "crash_output";
const char kCrashFileExtension[] = ".crh";

void throw_write_error(const std::string& path) {
  throw boost::property_tree::json_parser::json_parser_error("write error", path, 0);
}

std::wstring write_json_file(const std::string& folder, const JsonTree& tree,
                             const std::string& name, const std::string& extension) {
  return write_json_text(folder, tree.write(), name, extension);
}

std::wstring write_json_text(const std::string& folder, const std::string& text,
                             const std::string& name, const std::string& extension,
                             std::optional<platform::OwnedFile>* owner) {
  // The conversions stop at a zero: a folder cut there would name another
  // one, so such a path is refused rather than written elsewhere.
  for (const std::string* part : {&folder, &name, &extension}) {
    if (part->find('\0') != std::string::npos) throw_write_error(folder + name + extension);
  }
  // Made through the forms that let running out of memory through: a part
  // that cannot be had never leaves a path naming another file.
  std::wstring path = TypesDll::Convert::internal::DecodeNarrow(folder.c_str());
  TypesDll::path_rules::AddSlash(path);
  path += TypesDll::Convert::internal::DecodeNarrow(name.c_str());
  path += TypesDll::Convert::internal::DecodeNarrow(extension.c_str());
  // The owner gets the native name before the file is made, so that it
  // owns the file from then on without allocating again.
  if (owner != nullptr) owner->emplace(platform::ToNativePath(path));
  if (!File::save_to_file(path, text.data(), text.size(), true)) {
    throw_write_error(TypesDll::Convert::internal::EncodeUtf8(path.c_str()));
  }
  if (owner != nullptr) (*owner)->Own();
  return path;
}

// The three saves pass running out of memory to their caller from wherever
// it happens below: a folder, a conversion or a write that could not be had
// is neither an empty part of the file nor a file that cannot be written.

std::string save_daily_statistics_json(const TelemetricRecords& records, const std::string& day) {
  const TypesDll::internal::PassesOutOfMemory passes;
  const JsonTree tree = daily_statistics_tree(records);
  std::string name = "daily_statistics_";
  for (char c : day) {
    if (c != '.') name.push_back(c);
  }
  const std::string folder = statistics_folder();
  // Without a folder table there is no statistics folder; the file would
  // land at the root of the drive.
  if (folder.empty()) throw_write_error(name + ".json");
  return TypesDll::Convert::internal::EncodeUtf8(
      write_json_file(folder, tree, name, ".json").c_str());
}

std::string save_json_for_crash(const std::string& folder, const TelemetricRecords& records) {
  const TypesDll::internal::PassesOutOfMemory passes;
  return TypesDll::Convert::internal::EncodeUtf8(
      write_json_file(folder, session_tree(crash_window(records)), kCrashFileName,
                      kCrashFileExtension)
          .c_str());
}

std::string save_detailed_json(const std::string& folder, const TelemetricRecords& records) {
  const TypesDll::internal::PassesOutOfMemory passes;
  return TypesDll::Convert::internal::EncodeUtf8(
      write_json_file(folder, detailed_tree(records), "detailed_output", ".json").c_str());
}

void delete_daily_statistics_files() {
  // Never fails to its caller: a folder that cannot be found or removed,
  // for want of memory too, stays. Removed by the platform's walk, which
  // lets running out of memory reach the guard: the standard library's
  // ends the process when its directory walk cannot allocate.
  TypesDll::internal::OrOnException([] {
    const std::string folder = File::folderA(TypesDll::USERSUPPORTDIR, kStatisticsFolder);
    if (folder.empty() || !File::is_directory(folder)) return;
    const std::string native = platform::ToNativePath(folder);
    if (native.empty()) return;
    platform::RemoveTree(native);
  });
}

}  // namespace Telemetrics
