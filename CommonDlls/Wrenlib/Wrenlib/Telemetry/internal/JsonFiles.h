// Internal to Wrenlib: the statistics folder, the file writer and the trees
// of the telemetry JSON files (JsonFiles.h), which the upload and the tests
// build on. Failures as described there.
#ifndef WRENLIB_TELEMETRY_INTERNAL_JSONFILES_H_
#define WRENLIB_TELEMETRY_INTERNAL_JSONFILES_H_

#include <optional>
#include <string>

#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Telemetry/Aggregation.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"

namespace Telemetrics {

// The crash file's name and extension in the folder its writer is given.
extern const char kCrashFileName[];       // "crash_output"
extern const char kCrashFileExtension[];  // ".crh"

// The statistics folder (Windows form, with a trailing backslash), made
// when missing.
std::string statistics_folder();
// Throws the error of a file that cannot be created or written: the
// message "write error", filename() `path`.
[[noreturn]] void throw_write_error(const std::string& path);
// Writes `tree` to folder + name + extension (a backslash put between
// folder and name when missing) and gives the wide path; throws as above,
// also for a folder, name or extension that holds a zero byte.
std::wstring write_json_file(const std::string& folder, const JsonTree& tree,
                             const std::string& name, const std::string& extension);
// Writes `text`, the bytes of a file written from a tree, in the same way.
// With `owner`, the file is the owner's from the moment it is made: the
// owner is made with its native name before the write and owns it once
// the write worked (platform::OwnedFile), so that the caller's scope
// removes it on every way out without allocating.
std::wstring write_json_text(const std::string& folder, const std::string& text,
                             const std::string& name, const std::string& extension,
                             std::optional<platform::OwnedFile>* owner = nullptr);
// The build of a version text: its second "-"-separated piece without
// white space at either end ("App - 26.1.0 - 237" gives "26.1.0"); a text
// without "-" as it is.
std::string version_to_build(const std::string& version);

// The session object of a bundle of one session, from its first session
// and first user-data record (a default record, times -1 and texts empty,
// when there is none).
JsonTree session_tree(const TelemetricRecords& records);
// The commands, dialogs and file operations that ended in the last 600
// seconds of the first session (end time not -1), with every session and
// user-data record. Without a session every record is in the window.
TelemetricRecords crash_window(const TelemetricRecords& records);
// The detailed file's object: "sessions", one session object per session
// id in byte order.
JsonTree detailed_tree(const TelemetricRecords& records);
// The daily file's object: "dailyStatistics", one entry per daily group in
// key order, groups without a day left out.
JsonTree daily_statistics_tree(const TelemetricRecords& records);

// The objects of the records and of the aggregated entries.
JsonTree command_tree(const CommandDataRecord& record);
JsonTree dialog_tree(const DialogDataRecord& record);
JsonTree file_operation_tree(const FileOperationDataRecord& record);
JsonTree processed_command_tree(const ProcessedCommandDataRecord& record);
JsonTree processed_dialog_tree(const ProcessedDialogDataRecord& record);
JsonTree processed_file_operation_tree(const ProcessedFileOperationDataRecord& record);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_JSONFILES_H_
