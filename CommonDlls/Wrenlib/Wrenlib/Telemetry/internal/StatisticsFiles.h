// The keeping of the statistics folder (JsonFiles.h) for the upload: expiry
// of old daily files, the test whether an upload is due, and the merge of
// every daily file into one file to send.
//
// A daily file's date is read from its name: the text after
// "daily_statistics_" gets "." put in after its fourth and, counted in the
// new text, its seventh character (20260105.json gives 2026.01.05.json) and
// is read with parse_date (TimeTexts.h); a name without a date gives -1.
// Times come from the telemetry clock (Clock.h).
//
// The folder is walked in name order (the file system lists a folder in no
// order of its own). Running out of memory while the folder is listed or a
// daily file read throws std::bad_alloc: a listing or a read cut short is
// never taken for a folder or a file without the rest.
//
// Threads: one thread at a time; the upload runs only in the oldest
// running instance, so no two processes work on the folder at once.
#ifndef WRENLIB_TELEMETRY_INTERNAL_STATISTICSFILES_H_
#define WRENLIB_TELEMETRY_INTERNAL_STATISTICSFILES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "Types/Platform/internal/SingleFileOperations.h"

namespace Telemetrics {

// The prefix of the daily files' names.
inline constexpr char kDailyPrefix[] = "daily_statistics_";

// The time of the date in a daily file's name after the prefix
// (`rest`); -1 without one.
int64_t daily_file_time(std::string rest);

// Deletes every file of the statistics folder (made when missing) whose
// name begins with the prefix and whose date is 1,209,600 seconds (14 days)
// or more before now; a prefixed name without a date (the merged file among
// them) is deleted too. Other entries are not touched.
void delete_expired_daily_statistics();

// True when the statistics folder holds a prefixed name whose date (from
// at most eight characters after the prefix) lies at least the interval
// (get_statistics_interval, minutes) times 60 seconds before now. A
// prefixed name without a date counts as the earliest, which makes the
// upload due; a folder without prefixed names is never due, and nothing is
// due while the store gives no answer for the interval.
bool is_statistics_upload_due();

// Appends the "dailyStatistics" elements of every prefixed file of the
// statistics folder, in name order, into one array and writes it as
// "dailyStatistics" to "daily_statistics_output.json" in that folder (the
// bytes of the daily files kept; DailyStatisticsMerge.h); gives its wide
// path. Files that cannot be read or parsed are left out. Throws
// boost::property_tree::ptree_bad_path for a parsed file without
// "dailyStatistics", and the writer's error when the file cannot be
// written (JsonFiles.h). With `owner`, the merged file is the owner's from
// the moment it is made (write_json_text).
std::wstring merge_daily_statistics(std::optional<platform::OwnedFile>* owner = nullptr);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_STATISTICSFILES_H_
