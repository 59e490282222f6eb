// The self-test layer of the libraries. Modules register test suites and
// cases while they load (push a suite, add its cases, pop it); a test
// program asks the host to run them, and the registrations then become a
// tree of the Boost unit-test framework whose master suite is
// "TessaronTestMain". A run writes an XML result report ("result.xml") and
// an XML test log ("log.xml") into the result folder. Cases that compare
// output with stored expectations read pattern files below the pattern
// folder, or record them in writer mode.
//
// Settings come from the registry key "Autotest" below the host's registry
// root and from the environment; each is computed once per process on the
// first use that the registry answers, and kept. A use that gets no answer
// (a busy store, no descriptor free) goes on with the setting's default
// for that use alone, and the next use reads again.
//
// Threads: registration happens while libraries load, on the loading
// thread; runs, checks and pattern files belong to the thread that runs the
// tests. The settings may be read from any thread; a setting is read by one
// thread at a time until it is kept. There are no other locks here.
//
// This header needs no part of the framework: it names only Boost's
// function wrapper and the standard library.
#ifndef TYPES_BASE_TEST_H_
#define TYPES_BASE_TEST_H_

#include <boost/function.hpp>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Test {

namespace settings {

// The result folder as narrow Windows-form text: "ResultPath" of the
// "Autotest" key, else the default test folder (the documents folder +
// "\TessaronQZ Draw\__TessaronTest__"). Created with its parents on first
// use; when that fails the file-system error is raised to the caller (and
// the next call tries again).
TYPES_API std::string result_path();
// ("PatternPath" or the default test folder) + "\Patterns", created as
// result_path creates its folder.
TYPES_API std::string patterns_path();
// "log.xml" and "result.xml".
TYPES_API const char* log_filename();
TYPES_API const char* result_filename();
// result_path() joined with `name`.
TYPES_API std::string get_result_filepath(const char* name);
// The writer flag is set, or "WritePattern" is non-zero.
TYPES_API bool write_pattern();
TYPES_API void start_test_writer();
TYPES_API void stop_test_writer();
// "IsVerbose" is non-zero.
TYPES_API bool is_verbose();
// The environment variable "TESSARON_IS_TEST_PROGRAM" is set and not
// empty; without it, "IsTestProgram" is exactly 1.
TYPES_API bool is_test_program();
// is_test_program() holds and the process's first argument after the
// program is exactly "autotest".
TYPES_API bool is_autotest_program();

}  // namespace settings

// ---- registration -------------------------------------------------------

// Registers suite `name` below the current suite and makes it current.
TYPES_API void PushTestSuite(const std::string& name, const std::string& file, int line);
// Makes the enclosing suite current again; nothing when none is open.
TYPES_API void PopTestSuite();
// Registers a case in the current suite ("main" when none is open: such a
// case, and a suite or case whose parent was never registered, goes
// directly below the master suite).
TYPES_API void AddTestCase(boost::function<void()> body, const std::string& name,
                           const std::string& file, int line);
// Takes suite `name` away with every suite and case registered inside it
// (each suite of that name, when there are several) and gives how many
// registrations, suites and cases, went. A module that registered suites
// while it loaded takes them away while it unloads: nothing registered
// here then leads into its code, and later runs no longer show them.
TYPES_API std::size_t RemoveTestSuite(const std::string& name);

// ---- checks, for the bodies of registered cases ------------------------------

// A failed check is counted and the case goes on. `text` is shown as the
// tested expression.
TYPES_API void Check(bool ok, const std::string& text, const std::string& file, std::size_t line);
// As Check, with `text` shown as the failure message.
TYPES_API void CheckMessage(bool ok, const std::string& text, const std::string& file,
                            std::size_t line);
// As Check and CheckMessage; a failure ends the current case.
TYPES_API void Require(bool ok, const std::string& text, const std::string& file, std::size_t line);
TYPES_API void RequireMessage(bool ok, const std::string& text, const std::string& file,
                              std::size_t line);
// A warning: reported, not counted as a failure.
TYPES_API void Warn(const std::string& text, const std::string& file, std::size_t line);
// A failure with `text` as its message; the case goes on.
TYPES_API void Error(const std::string& text, const std::string& file, std::size_t line);
// Writes `text` to the test log as a message at file and line.
TYPES_API void Message(const std::string& text, const std::string& file, std::size_t line);

struct TYPES_API CurrentTestCase {
  // The pattern folder joined with the names of the suites enclosing the
  // running case (outermost first), the case's name and `name`. Logs
  // "@?_#$$Dependency$~" + the path, so tools reading the log learn what
  // the case depends on.
  static std::string get_filepath(const char* name);
};

// One pattern file of the running case: get_filepath(name) + ".pattern".
// In writer mode the file is created (with its folders) and emptied;
// otherwise it must exist and is opened for reading, else
// std::runtime_error("missing test pattern file <path>") is thrown.
class TYPES_API test_pattern : public std::fstream {
 public:
  explicit test_pattern(const char* name);
  // The name the pattern was made with.
  const std::string& name() const { return name_; }
  // The Windows-form path of the file.
  const std::string& path() const { return path_; }

 private:
  std::string name_;
  std::string path_;
};

// ---- runs ----------------------------------------------------------------

// Runs every registered test and gives the result code (0: all passed,
// else the framework's code). Gives 1 at once, running nothing and writing
// nothing, when the process is not a test program. Errors of the framework
// are shown in message boxes; the run still writes its report. The report
// and the log are each replaced at once when the run ends; one that cannot
// be written whole is shown in a box ("TestFrameworkException", titled
// "write error: " + its path), keeps the file of an earlier run, and the
// run does not count as passed. The calling thread's cancellation is held
// off for the whole run, the cases' own code included.
TYPES_API int32_t TessaronRunAutoTests();
// "no_results" before any run; else "passed", "aborted", "skipped",
// "failed" (assertion failures) or "unknown" for the last run.
TYPES_API std::string GetLastTestResultString();
TYPES_API bool IsTestExecutionInProgress();
// The flag behind IsTestExecutionInProgress, which the host sets and clears.
TYPES_API bool& GetTestExecutionInProgress();
// Sets the writer flag for the length of the call; runs nothing; gives 0.
TYPES_API int32_t TessaronTestWriter();
// Gives 0.
TYPES_API int32_t TessaronTestRunner();

namespace helpers {

// A test record of an element: sortable, with no content of its own here.
struct TYPES_API element_descriptor {
  int32_t id = 0;
  bool operator<(const element_descriptor& other) const { return id < other.id; }
};

// An empty set.
TYPES_API std::set<int32_t> get_solid_set();
// The harness's own solid-element identifiers (none) less `ids`: always
// empty.
TYPES_API std::set<int32_t> get_solid_set(const std::set<int32_t>& ids);
// The harness's element descriptors: none.
TYPES_API std::vector<element_descriptor> get_element_descriptors();

}  // namespace helpers

}  // namespace Test
}  // namespace TypesDll

#endif  // TYPES_BASE_TEST_H_
