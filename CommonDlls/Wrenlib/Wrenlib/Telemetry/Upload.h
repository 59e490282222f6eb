// The upload of the daily statistics on schedule and of crash files when
// the host asks, with a notice to the web service after each transfer
// (Net/FileUpload.h). Settings: UploadSettings.h; the statistics folder:
// StatisticsFiles.h.
//
// Remote folders are the file-transfer server + "/statistics" or "/crash";
// the temporary copies end with ".stx" or ".crh". The notices are service
// function 34 with "id", and 35 with "id", "serial", "build", "year" and
// "npid", in this order.
//
// Failure: nothing is reported but the results below; every log line goes
// to the text log. The merge's and the writers' errors pass to the caller
// (StatisticsFiles.h, JsonFiles.h).
//
// Threads: the host's calling thread, which must have initialised COM. The
// functions take no lock of their own and count on running only in the
// oldest instance of the program, so no two processes write the statistics
// folder at once.
#ifndef WRENLIB_TELEMETRY_UPLOAD_H_
#define WRENLIB_TELEMETRY_UPLOAD_H_

#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// Only in the oldest running instance: deletes expired daily files; when
// the upload is due, merges them and logs
//   "Merged daily statistics created " + path
// and, when both switches allow it, uploads the merged file:
//   success: "Uploaded " + path + " as daily statistics", folder removed
//   failure: "Failded to upload " + path + " as daily statistics", only
//            the merged file deleted (the daily files wait for next time)
// The merged file never outlives the call, whatever ends it: running out of
// memory on the way (which reaches the caller) removes it too.
// else logs "Statistics upload is not enabled: deleting statistics files"
// and removes the folder. Last, after such a due run only, when this
// process is no longer the oldest instance, the store's finished sessions
// are cleared and the folder is removed. While the store gives no answer
// for the interval the upload is not due; a due run that gets no answer for
// the switches ends after the merge, its merged file deleted: nothing is
// sent or removed, and the daily files wait for the next due run.
WRENLIB_API void upload_if_its_time();

// Uploads the statistics file `path` (kept as it is); true only when the
// uploader answered 1. False without the host's download callback (no file
// touched), when the temporary copy fails (nothing sent), and when the
// upload cannot be finished for want of memory.
WRENLIB_API bool upload_statistics(const std::wstring& path);

// Initialises the store and closes the sessions of ended processes that
// never closed them, each into a crash file; gives the crash files' paths.
// A crash file that cannot be made or written throws its write error
// (JsonFiles.h), and running out of memory anywhere lets std::bad_alloc
// out; either way a session whose crash file is not whole stays listed for
// the next call, and no folder is left behind for it. So does a session
// whose entry cannot be removed (a busy or read-only store).
WRENLIB_API std::vector<std::string> handle_undetected_crashes();

// Uploads each existing crash file of `paths` in order (empty and missing
// paths skipped; the files are kept) and logs
//   "Uploaded undetected crash from " + path + " with " + npid + " id"
// for each whatever happened. Gives the identifiers of the uploads, one per
// file tried (empty when the upload stopped before making one); none when
// the uploads cannot be finished for want of memory.
WRENLIB_API std::vector<std::string> upload_undetected_crashes(
    const std::string& npid, const std::vector<std::string>& paths);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_UPLOAD_H_
