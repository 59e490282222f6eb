// The telemetry JSON files: a daily statistics file per past day, a crash
// file with the last minutes of a crashed session, and a detailed dump of
// records. This is where their form, folder and names are made.
//
//   statistics folder  folder 4 (per-user support) + "DailyStatistics"
//   daily file         "daily_statistics_" + day without dots + ".json"
//   crash file         "crash_output.crh" in the caller's folder
//   detailed file      "detailed_output.json" in the caller's folder
//
// Each file holds one JSON object written by JsonTree (every value a
// string, 4 blanks of indent, Latin-1 bytes and \u escapes). Times are time
// texts (TimeTexts.h), narrow texts are converted from UTF-8. Files are
// replaced atomically: a failed write leaves the old file whole.
//
// Failure: a file that cannot be created or written throws
// boost::property_tree::json_parser::json_parser_error with the message "write error"
// (its filename() is the path in UTF-8); nothing else throws but
// allocation failures.
//
// Threads: any thread may call; two calls that write one file at once
// leave one of the two whole files.
#ifndef WRENLIB_TELEMETRY_JSONFILES_H_
#define WRENLIB_TELEMETRY_JSONFILES_H_

#include <string>
#include <vector>

#include "Wrenlib/Telemetry/Aggregation.h"
#include "Wrenlib/Telemetry/JsonTree.h"
#include "Wrenlib/Telemetry/Records.h"
#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// Writes the daily statistics file of `day` ("%Y.%m.%d") from the day's
// records, creating the statistics folder; gives its path (UTF-8).
WRENLIB_API std::string save_daily_statistics_json(const TelemetricRecords& records,
                                                   const std::string& day);
// Writes the crash file of the crash window of `records` into `folder`
// (UTF-8); gives its path.
WRENLIB_API std::string save_json_for_crash(const std::string& folder,
                                            const TelemetricRecords& records);
// Writes the detailed file of `records` into `folder`; gives its path.
WRENLIB_API std::string save_detailed_json(const std::string& folder,
                                           const TelemetricRecords& records);
// Removes the statistics folder with everything in it; never fails to the
// caller.
WRENLIB_API void delete_daily_statistics_files();

// ---- Internal.

// The statistics folder (Windows form, with a trailing backslash), made
// when missing.
std::string statistics_folder();
// Writes `tree` to folder + name + extension (a backslash put between
// folder and name when missing) and gives the wide path; throws as above,
// also for a folder, name or extension that holds a zero byte.
std::wstring write_json_file(const std::string& folder, const JsonTree& tree,
                             const std::string& name, const std::string& extension);
// Writes `text`, the bytes of a file written from a tree, in the same way.
std::wstring write_json_text(const std::string& folder, const std::string& text,
                             const std::string& name, const std::string& extension);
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

#endif  // WRENLIB_TELEMETRY_JSONFILES_H_
