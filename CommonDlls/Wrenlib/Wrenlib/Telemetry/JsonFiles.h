// The telemetry JSON files: a daily statistics file per past day, a crash
// file with the last minutes of a crashed session, and a detailed dump of
// records. This is where their form, folder and names are made.
//
//   statistics folder  folder 4 (per-user support) + "DailyStatistics"
//   daily file         "daily_statistics_" + day without dots + ".json"
//   crash file         "crash_output.crh" in the caller's folder
//   detailed file      "detailed_output.json" in the caller's folder
//
// Each file holds one JSON object (every value a
// string, 4 blanks of indent, Latin-1 bytes and \u escapes). Times are
// local time texts, narrow texts are converted from UTF-8. Files are
// replaced atomically: a failed write leaves the old file whole (a file
// with more than one name is written in place, as File::save_to_file says).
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

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_JSONFILES_H_
