// Recorded results of command-API tests as cases of the self-test harness.
//
// A test program outside the system records the results of its command-API
// tests as JSON files in "<result folder>\api_test\YYYY.MM.DD" (the local
// date). When the library loads, RunApiTests turns the recorded files of that
// day into test suites and cases of the harness (Types/Base/Test.h): one
// suite per file, named after the file's name, and one case per recorded
// result, whose check passes or fails as the result says.
//
// A recorded file is a JSON array (strict syntax) of result objects:
//   [{"testName": "...", "testDescription": "...", "success": true,
//     "message": "...", "timestamp": "..."}, null, ...]
// Each key is optional; a null item keeps every default.
//
// The harness refuses two cases of one name in a suite, and would then run
// nothing at all. So the first item of a name keeps it, and every further
// item of that name is registered under the name with "#" and its position
// in the file (counted from 1) appended: [{}, null] gives "NO TEST NAME"
// and "NO TEST NAME#2". A name so made that another item of the file holds
// already gets the suffix once more ("a#2#2"). Such a case says so in the
// log, after the recorded texts (see CaseNames).
//
// The same holds one level up. The framework shows a suite under a name of
// its own making (ShownSuiteName: "a,b.json" and "a_b.json" both show as
// "a_b.json"), and two suites shown alike would stop the run as well. The
// run's order is the order in which the file system lists the folder's
// entries; an entry's position is its place among the entries registered
// (counted from 1). The first entry of a shown name keeps its name, and
// every later one is registered under its name with "#" and its position
// appended, again until the name shown is no entry's and no earlier suite's
// ("a,b.json" then "a_b.json" give "a_b.json" and "a_b.json#2"). Every case
// of such a suite says so in the log, after the recorded texts and after its
// own renaming (see SuiteNames).
//
// A file that cannot be read, is not valid JSON, is not an array or holds an
// item of the wrong shape gives one failing case (named after the file)
// that reports why; it never stops the library from loading.
//
// Internal to the library. Threads: registration runs on the loading thread;
// the case bodies run on the thread that runs the harness's tests.
#ifndef WRENLIB_API_INTERNAL_APITESTRUNNER_H_
#define WRENLIB_API_INTERNAL_APITESTRUNNER_H_

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace API {

// One recorded result. The timestamp is free text that is only shown.
struct ApiTestResult {
  std::string testName = "NO TEST NAME";
  std::string testDescription = "NO DESCRIPTION";
  bool success = false;
  std::string message = "NO MESSAGE";
  std::string timestamp = "NO TIMESTASMOP";
};

// Reads one item: null keeps the defaults; otherwise the item must be an
// object (the JSON library's type error 306) and each present key must be a
// string, or a boolean for "success" (type error 302). Other keys are
// ignored.
void from_json(const nlohmann::json& item, ApiTestResult& result);

// The results of one recorded file's text, in file order. Throws the JSON
// library's errors for bad syntax, a top-level value that is not an array
// (type error 302) and bad items, and std::out_of_range for nesting deeper
// than the command API accepts.
std::vector<ApiTestResult> ReadRecordedText(const std::string& text);
// The same for the file at `path` (Windows form); std::runtime_error when
// the file cannot be opened or read.
std::vector<ApiTestResult> ReadRecordedFile(const std::string& path);

// The case name of each result of one file, in file order: its testName
// for the first item of that name; for every later item of a name already
// seen, the name followed by "#" and the item's position (from 1), repeated
// until no item of the file holds it as its testName and no earlier case
// got it. The names given are therefore pairwise different.
std::vector<std::string> CaseNames(const std::vector<ApiTestResult>& results);

// The name the test framework shows for a suite registered as `name`: one
// leading "&" dropped, blanks at both ends trimmed, and "_" written for each
// ":", "*", "@", "+", "!", "/" and ",".
std::string ShownSuiteName(const std::string& name);

// The name to register the suite of each entry under, given the entries'
// names in the run's order: the entry's name for the first entry of a shown
// name (ShownSuiteName); for every later one, its name followed by "#" and
// its position (from 1), repeated until the name shown for it is no entry's
// and no earlier suite's. The names shown for the suites are therefore
// pairwise different.
std::vector<std::string> SuiteNames(const std::vector<std::string>& entry_names);

// "<result_folder>\api_test\" followed by the local date of `now` as
// "%Y.%m.%d" (2026.03.05), without a trailing separator.
std::string RecordedFolder(const std::string& result_folder, std::time_t now);

// Registers, in the harness's current suite, one suite per entry of today's
// recorded folder whose name holds a point, in the order the file system
// lists them, with one case per result (see above). The date is taken on the
// first call and kept for the process. Nothing is registered when the folder
// does not exist. Errors of the harness's result folder (it cannot be made)
// go to the caller.
void RunApiTests();

}  // namespace API

#endif  // WRENLIB_API_INTERNAL_APITESTRUNNER_H_
