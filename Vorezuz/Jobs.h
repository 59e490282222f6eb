// The job table of Vorezuz: one maintenance job per run, the first whose
// option is present in a fixed order, and the small jobs that have no file
// of their own (the self test, the OneDrive test, the running-process test,
// the long form of a path and the id maps).
#ifndef VOREZUZ_JOBS_H_
#define VOREZUZ_JOBS_H_

#include <boost/program_options.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "Vorezuz/Options.h"

namespace vorezuz {

// With "self_test" present: prints "###ok" and gives 0; else empty.
std::optional<int32_t> RunSelfTest(const boost::program_options::variables_map& vm);

// With "is_one_drive_shared_folder" present: tests whether `folder` (as
// typed; it enters in Windows form), or else its nearest existing parent
// folder, lies under the OneDrive folder. Prints "###shared" and gives 0
// when it does; prints "###no", "-folder param is missing" (empty folder) or
// "root folder missing" (no parent exists) and gives 1 otherwise. Empty when
// the option is absent.
std::optional<int32_t> CheckOneDriveSharedFolder(const boost::program_options::variables_map& vm,
                                                 const std::string& folder);

// The text of `path` (Windows form) up to and including its last backslash,
// a backslash at its very end removed first; empty when none is left. Each
// step shortens the path, so walking up always ends.
std::string ParentFolder(const std::string& path);

// True when a running process's executable name matches `pattern`.
bool IsProcessRunning(const std::wstring& pattern, bool ignoreCase);

// Saves the long form of the path typed as `path`, in Windows form, to
// --outfile ("result_resolve_shortpath.txt" by default) and prints "result
// saved to <outfile>" or "failed to save to <outfile>". This system has no
// short names: the long form of an existing path is the path itself, and a
// path that does not exist gives 1 with nothing printed. Gives 0 when saved.
int RunResolveShortPath(const std::string& path, const Parameters& params);

// Tests the jobs in their fixed order and runs the first whose option is
// present; gives its exit code, -1 when none ran and after the id maps.
// Exceptions of the jobs leave it.
int RunJobs(const boost::program_options::variables_map& vm);

}  // namespace vorezuz

#endif  // VOREZUZ_JOBS_H_
