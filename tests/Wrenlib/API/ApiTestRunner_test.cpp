// Recorded command-API results as cases of the self-test harness. The
// reader is tested here directly; the registration at load is tested through
// a host process (the driver) that loads the tools library with a registry
// store and recorded files prepared before it starts, runs the harness and
// leaves its XML report and log behind.
#include "Wrenlib/API/internal/ApiTestRunner.h"

#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Platform/PathMapper.h"
#include "support/CancelledThread.h"
#include "support/EnvVar.h"
#include "support/ForkedProcesses.h"
#include "support/ScopedTimeZone.h"
#include "support/Scratch.h"
#include "support/SelfTestRun.h"
#include "support/TempRegistry.h"

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;
using tessaron_test::Attr;
using tessaron_test::Children;
using tessaron_test::Entries;
using tessaron_test::EnvVar;
using tessaron_test::One;
using tessaron_test::Printed;
using tessaron_test::ReadXml;
using tessaron_test::ScratchDir;
using tessaron_test::TempRegistry;
using tessaron_test::Units;
using tessaron_test::WriteFileBytes;

// The text of the exception `read` raises, or "no error".
template <typename Read>
std::string ErrorOf(Read read) {
  try {
    read();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

std::string Describe(const API::ApiTestResult& r) {
  return r.testName + "|" + r.testDescription + "|" + (r.success ? "true" : "false") + "|" +
         r.message + "|" + r.timestamp;
}

// The local date of `when` as the recorded folders are named.
std::string LocalDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[16] = {};
  std::strftime(text, sizeof(text), "%Y.%m.%d", &local);
  return text;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ApiTestReader)

BOOST_AUTO_TEST_CASE(ItemsTakeEachKeyOrItsDefault) {
  const std::string defaults = "NO TEST NAME|NO DESCRIPTION|false|NO MESSAGE|NO TIMESTASMOP";
  struct Row {
    const char* item;
    std::string expected;  // Describe() of the result, or the error text
  };
  const Row rows[] = {
      {"null", defaults},
      {"{}", defaults},
      {R"({"success": true})", "NO TEST NAME|NO DESCRIPTION|true|NO MESSAGE|NO TIMESTASMOP"},
      {R"({"testName": "t", "testDescription": "d", "success": false, "message": "m",
           "timestamp": "2026-03-05 10:00:00", "other": [1, {"x": null}]})",
       "t|d|false|m|2026-03-05 10:00:00"},
      {R"({"testName": ""})", "|NO DESCRIPTION|false|NO MESSAGE|NO TIMESTASMOP"},
      {"[]", "[json.exception.type_error.306] cannot use value() with array"},
      {"5", "[json.exception.type_error.306] cannot use value() with number"},
      {R"({"testName": 1})", "[json.exception.type_error.302] type must be string, but is number"},
      {R"({"message": null})", "[json.exception.type_error.302] type must be string, but is null"},
      {R"({"success": "yes"})",
       "[json.exception.type_error.302] type must be boolean, but is string"},
      {R"({"success": 1})", "[json.exception.type_error.302] type must be boolean, but is number"},
  };
  for (const Row& row : rows) {
    std::string got;
    try {
      API::ApiTestResult result;
      API::from_json(json::parse(row.item), result);
      got = Describe(result);
    } catch (const std::exception& error) {
      got = error.what();
    }
    BOOST_TEST(got == row.expected, row.item);
  }
}

BOOST_AUTO_TEST_CASE(RecordedFilesAreStrictArrays) {
  ScratchDir dir;
  const auto read = [&](const std::string& bytes) {
    WriteFileBytes(dir.File("run.json"), bytes);
    return API::ReadRecordedFile(platform::FromNativePath(dir.File("run.json")));
  };
  BOOST_TEST(read("[]").empty());
  const std::vector<API::ApiTestResult> two =
      read("\xEF\xBB\xBF [ {\"testName\": \"b\"}, null ]\r\n");
  BOOST_REQUIRE(two.size() == 2u);
  BOOST_TEST(two[0].testName == "b");
  BOOST_TEST(two[1].testName == "NO TEST NAME");

  struct Row {
    const char* bytes;
    const char* error;  // the start of the error text
  };
  const Row rows[] = {
      {"{}", "[json.exception.type_error.302] type must be array, but is object"},
      {"\"[]\"", "[json.exception.type_error.302] type must be array, but is string"},
      {"", "[json.exception.parse_error.101]"},
      {"[{}", "[json.exception.parse_error.101]"},
      {"[] []", "[json.exception.parse_error.101]"},
      {"[/* note */]", "[json.exception.parse_error.101]"},
      {"[{}, 7]", "[json.exception.type_error.306]"},
  };
  for (const Row& row : rows) {
    const std::string error = ErrorOf([&] { read(row.bytes); });
    BOOST_TEST(error.rfind(row.error, 0) == 0u, row.bytes << " gives " << error);
  }
  // Nesting is bounded as for requests.
  const std::string deep = "[" + std::string(300, '[') + std::string(300, ']') + "]";
  BOOST_TEST(ErrorOf([&] { read(deep); }).find("nesting deeper") != std::string::npos);
  BOOST_TEST(ErrorOf([&] {
               API::ReadRecordedFile(platform::FromNativePath(dir.File("missing.json")));
             }) == "the file cannot be opened or read");
}

BOOST_AUTO_TEST_CASE(RepeatedNamesGetTheirPositionAppended) {
  struct Row {
    std::vector<std::string> names;  // the testNames of a file, in order
    std::vector<std::string> cases;  // the names they are registered under
  };
  const Row rows[] = {
      {{}, {}},
      {{"a", "b", "c"}, {"a", "b", "c"}},
      {{"x", "x", "x"}, {"x", "x#2", "x#3"}},
      {{"", ""}, {"", "#2"}},
      // A made name that another item holds gets the suffix again; the item
      // that holds it keeps it, wherever it stands.
      {{"a", "a", "a#2"}, {"a", "a#2#2", "a#2"}},
      {{"a#2", "a", "a"}, {"a#2", "a", "a#3"}},
      {{"a", "a", "a#2", "a#2#2", "a#2"}, {"a", "a#2#2#2", "a#2", "a#2#2", "a#2#5"}},
      {{"a", "b", "a", "b", "a#3"}, {"a", "b", "a#3#3", "b#4", "a#3"}},
  };
  for (const Row& row : rows) {
    std::vector<API::ApiTestResult> results(row.names.size());
    std::string text;
    for (size_t i = 0; i < row.names.size(); ++i) {
      results[i].testName = row.names[i];
      text += "[" + row.names[i] + "]";
    }
    BOOST_TEST_CONTEXT(text) {
      BOOST_TEST(API::CaseNames(results) == row.cases, boost::test_tools::per_element());
    }
  }
}

// Suites are told apart by the names the framework shows for them.
BOOST_AUTO_TEST_CASE(SuitesShownAlikeGetTheirPositionAppended) {
  struct Row {
    std::vector<std::string> entries;  // in the run's order
    std::vector<std::string> suites;   // the names they are registered under
    std::vector<std::string> shown;    // the names the framework shows for those
  };
  const Row rows[] = {
      {{}, {}, {}},
      {{"a.json", "b.json"}, {"a.json", "b.json"}, {"a.json", "b.json"}},
      {{"a,b.json", "a_b.json"}, {"a,b.json", "a_b.json#2"}, {"a_b.json", "a_b.json#2"}},
      {{"a,b.json", "a:b.json", "a_b.json"},
       {"a,b.json", "a:b.json#2", "a_b.json#3"},
       {"a_b.json", "a_b.json#2", "a_b.json#3"}},
      // A made name that another entry shows gets the suffix again; the
      // entry that shows it keeps it.
      {{"a,b.json", "a_b.json", "a_b.json#2"},
       {"a,b.json", "a_b.json#2#2", "a_b.json#2"},
       {"a_b.json", "a_b.json#2#2", "a_b.json#2"}},
      {{"a,b.json#2", "a_b.json", "a_b.json#2"},
       {"a,b.json#2", "a_b.json", "a_b.json#2#3"},
       {"a_b.json#2", "a_b.json", "a_b.json#2#3"}},
      {{" x.json", "&x.json", "x.json", "x.json "},
       {" x.json", "&x.json#2", "x.json#3", "x.json #4"},
       {"x.json", "x.json#2", "x.json#3", "x.json #4"}},
  };
  for (const Row& row : rows) {
    std::string text;
    for (const std::string& name : row.entries) text += "[" + name + "]";
    BOOST_TEST_CONTEXT(text) {
      const std::vector<std::string> suites = API::SuiteNames(row.entries);
      BOOST_TEST(suites == row.suites, boost::test_tools::per_element());
      std::vector<std::string> shown;
      for (const std::string& suite : suites) shown.push_back(API::ShownSuiteName(suite));
      BOOST_TEST(shown == row.shown, boost::test_tools::per_element());
    }
  }
}

// The names shown: one leading "&" dropped, blanks at both ends trimmed and
// "_" for each of ":*@+!/,", as the framework shows them.
BOOST_AUTO_TEST_CASE(ShownSuiteNamesAreTheFrameworks) {
  const struct {
    const char* name;
    const char* shown;
  } rows[] = {
      {"a,b.json", "a_b.json"},
      {"a_b.json", "a_b.json"},
      {"&a.json", "a.json"},
      {"&&a.json", "&a.json"},
      {" a.json ", "a.json"},
      {"  ", ""},
      {"a:b*c@d+e!f/g.json", "a_b_c_d_e_f_g.json"},
      {"x.json #2", "x.json #2"},
      {"&", ""},
      {"& a.json", "a.json"},
      {" &a.json", "&a.json"},
      {"a\\b.json", "a\\b.json"},
      {"\xC3\xA9.json", "\xC3\xA9.json"},
      {"#.json", "#.json"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.name << "\"") {
      BOOST_TEST(API::ShownSuiteName(row.name) == row.shown);
      BOOST_TEST(boost::unit_test::ut_detail::normalize_test_case_name(row.name) == row.shown);
    }
  }
}

BOOST_AUTO_TEST_CASE(FolderIsNamedAfterTheLocalDate) {
  // 2026-03-05 02:30:00 UTC.
  const std::time_t when = 1772677800;
  {
    tessaron_test::ScopedTimeZone zone("UTC0");
    BOOST_TEST(API::RecordedFolder("C:\\r", when) == "C:\\r\\api_test\\2026.03.05");
  }
  {
    tessaron_test::ScopedTimeZone zone("EST5");
    BOOST_TEST(API::RecordedFolder("C:\\r", when) == "C:\\r\\api_test\\2026.03.04");
  }
}

// A loading thread cancelled before it reads the recorded files registers
// their suites and ends as cancelled at its first cancellation point after
// that: the cancellation never acts inside the reading of a file. Run in a
// child, which a cancellation acting in a destructor would end.
BOOST_AUTO_TEST_CASE(ALoadingThreadCancelledWhileItReadsAFileEndsAsCancelledAfterIt) {
  TempRegistry registry;
  ScratchDir results;
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Autotest",
                                                "ResultPath",
                                                platform::FromNativePath(results.path()), 256));
  const std::string folder = TypesDll::Test::settings::result_path();
  const std::string today = LocalDate(std::time(nullptr));
  fs::create_directories(results.path() + "/api_test/" + today);
  WriteFileBytes(results.path() + "/api_test/" + today + "/cases.json", "[{}]");
  BOOST_REQUIRE(platform::ToNativePath(API::RecordedFolder(folder, std::time(nullptr))) ==
                results.path() + "/api_test/" + today);
  const pid_t child = tessaron_test::SpawnChild([] {
    ::alarm(20);
    const tessaron_test::ThreadRun run = tessaron_test::RunOnAThread([] { API::RunApiTests(); });
    return run.returned && run.cancelled ? 0 : 1;
  });
  BOOST_TEST(tessaron_test::WaitExit(child) == 0);
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

const std::string kIpc = "TessaronTestMain/APITests/IPCSuite";

// A host whose registry store and recorded files are in place before the
// driver starts: "ResultPath" sits below the key the tools library reads
// while it loads (the registry root is not set yet then).
struct RecordedHost {
  TempRegistry registry;
  ScratchDir results;
  EnvVar test_program{"TESSARON_IS_TEST_PROGRAM", "1"};
  // The driver loads within minutes of now: its date is one of these.
  std::set<std::string> dates{LocalDate(std::time(nullptr)), LocalDate(std::time(nullptr) + 600)};

  RecordedHost() {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Autotest",
                                                  "ResultPath",
                                                  platform::FromNativePath(results.path()), 256));
  }
  // Writes the recorded file `name` into every folder the driver may read.
  void Record(const std::string& name, const std::string& bytes) {
    for (const std::string& date : dates) {
      fs::create_directories(Folder(date));
      WriteFileBytes(Folder(date) + "/" + name, bytes);
    }
  }
  void MakeFolder(const std::string& name) {
    for (const std::string& date : dates) fs::create_directories(Folder(date) + "/" + name);
  }
  std::string Folder(const std::string& date) const { return results.path() + "/api_test/" + date; }
  Printed Run() { return tessaron_test::RunSelfTestDriver(API_SELFTEST_DRIVER_PATH, {}); }
  // Runs the driver where some recorded case fails, and checks that the
  // harness refused nothing: the only message box is the closing one.
  Printed RunWhole() {
    const Printed printed = Run();
    BOOST_TEST(printed.at("box") == std::vector<std::string>{"Tests finished|Tests finished with "
                                                             "result code: 201"},
               boost::test_tools::per_element());
    BOOST_TEST(One(printed, "code") == "201");
    return printed;
  }
  Units Report() const { return ReadXml(results.path() + "/result.xml", "TestResult"); }
  Units Log() const { return ReadXml(results.path() + "/log.xml", "TestLog"); }
};

std::set<std::string> AsSet(const std::vector<std::string>& names) {
  return std::set<std::string>(names.begin(), names.end());
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ApiTestSuitesAtLoad)

BOOST_AUTO_TEST_CASE(RecordedFilesBecomeSuitesAndCases) {
  RecordedHost host;
  host.Record("run.json", "[]");
  host.Record("cases.json", R"([{},
      {"testName": "passes", "success": true},
      {"testName": "full", "testDescription": "opens a project", "success": true,
       "message": "opened", "timestamp": "2026-03-05 10:00:00"},
      {"testName": "fails", "success": false, "message": "no reply"}])");
  host.Record("null.txt", "[null]");
  host.Record("README", "[{}]");
  host.MakeFolder("nested");
  host.Record("nested/deep.json", "[{}]");
  // Damaged or unreadable files: one failing case each, named after the file.
  host.Record("broken.json", "[{\"testName\": ");
  host.Record("object.json", "{\"testName\": \"x\"}");
  host.Record("wrong.json", "[{\"success\": \"yes\"}]");
  host.MakeFolder("old.runs");

  const Printed printed = host.Run();
  BOOST_TEST(One(printed, "code") == "201");

  const Units report = host.Report();
  BOOST_TEST(Attr(report, "TessaronTestMain/APITests", "kind") == "TestSuite");
  BOOST_TEST(Children(report, "TessaronTestMain/APITests") == std::vector<std::string>{"IPCSuite"},
             boost::test_tools::per_element());
  const std::set<std::string> suites = {"run.json",    "cases.json", "null.txt", "broken.json",
                                        "object.json", "wrong.json", "old.runs"};
  // The log lists every suite; the framework skips an empty one and leaves
  // it out of the report.
  const Units log = host.Log();
  BOOST_TEST(AsSet(Children(log, kIpc)) == suites, boost::test_tools::per_element());
  BOOST_TEST(Attr(log, kIpc + "/run.json", "skipped") == "yes");
  BOOST_TEST(Children(log, kIpc + "/run.json").empty());
  BOOST_TEST(AsSet(Children(report, kIpc + "/cases.json")) ==
                 (std::set<std::string>{"NO TEST NAME", "passes", "full", "fails"}),
             boost::test_tools::per_element());

  struct Expect {
    const char* unit;
    const char* result;
  };
  const Expect expected[] = {
      {"cases.json/NO TEST NAME", "failed"}, {"cases.json/passes", "passed"},
      {"cases.json/full", "passed"},         {"cases.json/fails", "failed"},
      {"null.txt/NO TEST NAME", "failed"},   {"broken.json/broken.json", "failed"},
      {"object.json/object.json", "failed"}, {"wrong.json/wrong.json", "failed"},
      {"old.runs/old.runs", "failed"},
  };
  for (const Expect& row : expected) {
    BOOST_TEST(Attr(report, kIpc + "/" + row.unit, "result") == row.result, row.unit);
  }
  BOOST_TEST(Attr(report, kIpc + "/cases.json", "test_cases_failed") == "2");

  // Each case shows the timestamp, the marked description and the message,
  // then checks the recorded outcome.
  const std::string none = kIpc + "/cases.json/NO TEST NAME";
  BOOST_TEST(Entries(log, none, "Message") ==
                 (std::vector<std::string>{"NO TIMESTASMOP", "@?_#$$Description$~NO DESCRIPTION",
                                           "NO MESSAGE"}),
             boost::test_tools::per_element());
  BOOST_TEST(
      Entries(log, none, "Error") == std::vector<std::string>{"check result.success has failed"},
      boost::test_tools::per_element());
  BOOST_TEST(Entries(log, kIpc + "/cases.json/full", "Message") ==
                 (std::vector<std::string>{"2026-03-05 10:00:00",
                                           "@?_#$$Description$~opens a project", "opened"}),
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, kIpc + "/cases.json/full", "Error").empty());
  BOOST_TEST(Entries(log, kIpc + "/cases.json/fails", "Message").back() == "no reply");

  // A file's suite and cases carry the file's Windows-form path and line 0.
  const std::string suite_file = Attr(log, kIpc + "/cases.json", "file");
  const std::string folder = platform::FromNativePath(host.results.path()) + "\\api_test\\";
  std::set<std::string> candidates;
  for (const std::string& date : host.dates) candidates.insert(folder + date + "\\cases.json");
  BOOST_TEST(candidates.count(suite_file) == 1u, suite_file);
  BOOST_TEST(Attr(log, kIpc + "/cases.json", "line") == "0");
  BOOST_TEST(Attr(log, kIpc + "/cases.json/passes", "file") == suite_file);
  BOOST_TEST(Attr(log, kIpc + "/cases.json/passes", "line") == "0");

  // The failing case of a damaged file says which file and why.
  const std::vector<std::string> errors = Entries(log, kIpc + "/object.json/object.json", "Error");
  BOOST_REQUIRE(errors.size() == 1u);
  BOOST_TEST(errors[0].find("\\object.json could not be read: [json.exception.type_error.302] "
                            "type must be array, but is object") != std::string::npos,
             errors[0]);
  BOOST_TEST(Entries(log, kIpc + "/old.runs/old.runs", "Error").size() == 1u);
}

// A host that loads Types alone and Wrenlib for a while: a run with Wrenlib
// loaded holds its suites; once Wrenlib is unloaded they are gone from the
// harness, the next run no longer shows them (running their cases would call
// the unloaded library), and the host ends normally, destroying what both
// runs built.
BOOST_AUTO_TEST_CASE(SuitesGoWhenTheLibraryUnloads) {
  RecordedHost host;
  host.Record("cases.json", R"([{"testName": "fails", "success": false}])");
  const Printed printed =
      tessaron_test::RunSelfTestDriver(SELFTEST_DRIVER_PATH, {"DRIVER_WRENLIB"});
  BOOST_TEST(One(printed, "wrenlib_loaded") == "1");
  BOOST_TEST(One(printed, "wrenlib_gone") == "1");

  const Units loaded = ReadXml(host.results.path() + "/loaded_result.xml", "TestResult");
  BOOST_TEST(Attr(loaded, kIpc + "/cases.json/fails", "result") == "failed");

  const Units log = host.Log();
  const Units report = host.Report();
  BOOST_TEST(!Children(log, "TessaronTestMain").empty());
  for (const Units* units : {&log, &report}) {
    for (const auto& unit : *units) {
      BOOST_TEST(unit.first.find("APITests") == std::string::npos, unit.first);
      BOOST_TEST(unit.first.find("cases.json") == std::string::npos, unit.first);
    }
  }
}

BOOST_AUTO_TEST_CASE(NoFolderForTodayLeavesTheSuitesEmpty) {
  RecordedHost host;
  // Yesterday's results are not today's.
  const std::string yesterday = LocalDate(std::time(nullptr) - 2 * 86400);
  fs::create_directories(host.Folder(yesterday));
  WriteFileBytes(host.Folder(yesterday) + "/old.json", "[{}]");

  host.Run();
  // The framework skips the empty suites: the log shows "APITests" skipped
  // with nothing inside.
  const Units log = host.Log();
  BOOST_TEST(Attr(log, "TessaronTestMain/APITests", "skipped") == "yes");
  BOOST_TEST(Children(log, "TessaronTestMain/APITests").empty());
  BOOST_TEST(Children(host.Report(), "TessaronTestMain/APITests").empty());
}

BOOST_AUTO_TEST_CASE(LoadingGoesOnWithoutAResultFolder) {
  // The result folder is a file, so it can be neither read nor made.
  RecordedHost host;
  WriteFileBytes(host.results.File("taken"), "x");
  BOOST_REQUIRE(
      TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Autotest", "ResultPath",
                                      platform::FromNativePath(host.results.File("taken")), 256));
  const Printed printed = host.Run();
  // The driver loaded, ran and ended normally; the harness itself has no
  // folder to report into.
  BOOST_TEST(One(printed, "test_program") == "1");
  BOOST_TEST(One(printed, "code") != "0");
}

// The harness refuses two cases of one name in a suite and would then run
// nothing at all. A repeated name gets its item's position appended, so every
// recorded result runs as a case of its own, and the other suites with it.
BOOST_AUTO_TEST_CASE(RepeatedNamesRunAsCasesOfTheirOwn) {
  RecordedHost host;
  host.Record("dup.json", R"([{"testName": "same", "message": "first"},
      {"testName": "same", "success": true, "message": "second"}])");
  host.Record("unnamed.json", "[{},null]");
  host.Record("anonymous.json", R"([{"success": true}, {"message": "no name either"}])");
  // The name made for the second "a" would be the third item's own name.
  host.Record("clash.json", R"([{"testName": "a", "success": true}, {"testName": "a"},
      {"testName": "a#2", "success": true}, {"testName": "a", "success": true}])");
  host.Record("other.json", R"([{"testName": "alone", "success": true}])");

  const Printed printed = host.RunWhole();
  BOOST_TEST(One(printed, "word") == "failed");

  const Units report = host.Report();
  const Units log = host.Log();
  struct Expect {
    const char* unit;
    const char* result;
    const char* message;  // the recorded message the case shows
  };
  const Expect expected[] = {
      {"dup.json/same", "failed", "first"},
      {"dup.json/same#2", "passed", "second"},
      {"unnamed.json/NO TEST NAME", "failed", "NO MESSAGE"},
      {"unnamed.json/NO TEST NAME#2", "failed", "NO MESSAGE"},
      {"anonymous.json/NO TEST NAME", "passed", "NO MESSAGE"},
      {"anonymous.json/NO TEST NAME#2", "failed", "no name either"},
      {"clash.json/a", "passed", "NO MESSAGE"},
      {"clash.json/a#2#2", "failed", "NO MESSAGE"},
      {"clash.json/a#2", "passed", "NO MESSAGE"},
      {"clash.json/a#4", "passed", "NO MESSAGE"},
      {"other.json/alone", "passed", "NO MESSAGE"},
  };
  for (const Expect& row : expected) {
    BOOST_TEST_CONTEXT(row.unit) {
      BOOST_TEST(Attr(report, kIpc + "/" + row.unit, "result") == row.result);
      const std::vector<std::string> messages = Entries(log, kIpc + "/" + row.unit, "Message");
      BOOST_REQUIRE(messages.size() >= 3u);
      BOOST_TEST(messages[2] == row.message);
    }
  }
  BOOST_TEST(Children(report, kIpc + "/dup.json") == (std::vector<std::string>{"same", "same#2"}),
             boost::test_tools::per_element());
  BOOST_TEST(Children(report, kIpc + "/clash.json") ==
                 (std::vector<std::string>{"a", "a#2", "a#2#2", "a#4"}),
             boost::test_tools::per_element());

  // A renamed case says so after the recorded texts; one that kept its
  // name says nothing more.
  BOOST_TEST(Entries(log, kIpc + "/dup.json/same#2", "Message") ==
                 (std::vector<std::string>{
                     "NO TIMESTASMOP", "@?_#$$Description$~NO DESCRIPTION", "second",
                     "testName \"same\" is held by an earlier item of the file: this item is "
                     "reported as \"same#2\""}),
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, kIpc + "/dup.json/same", "Message").size() == 3u);

  // The library's own suites ran too.
  BOOST_TEST(Attr(report, "TessaronTestMain/TypesDll_Pointer/Int64Cast", "result") == "passed");
}

// The framework writes "_" for "," and "+" in a suite's name (characters
// that every file system takes in a file name), so files may give one suite
// name, which the harness refuses as it refuses two cases of one name. The
// files run in the order the file system lists them; each later file of a
// name gets its position appended, as a repeated case name does, and every
// case of every file runs.
BOOST_AUTO_TEST_CASE(FilesOfOneSuiteNameRunAsSuitesOfTheirOwn) {
  RecordedHost host;
  host.Record("a,b.json", R"([{"testName": "same", "success": true, "message": "comma"}])");
  host.Record("a+b.json", "[{\"testName\": ");
  host.Record("a_b.json", R"([{"testName": "same", "message": "underscore"},
      {"testName": "same", "success": true, "message": "again"}])");
  // A name made for one of the three above ("a_b.json#2" when it comes
  // second) is this file's own.
  host.Record("a_b.json#2", R"([{"testName": "held", "success": true}])");
  host.Record("other.json", R"([{"testName": "alone", "success": true}])");

  host.RunWhole();

  const Units report = host.Report();
  const Units log = host.Log();
  struct Case {
    const char* name;
    const char* result;
    const char* message;  // the recorded message; none for a damaged file
    bool renamed;         // a repeated testName
  };
  const std::map<std::string, std::vector<Case>> cases = {
      {"a,b.json", {{"same", "passed", "comma", false}}},
      {"a+b.json", {{"a+b.json", "failed", nullptr, false}}},
      {"a_b.json", {{"same", "failed", "underscore", false}, {"same#2", "passed", "again", true}}},
      {"a_b.json#2", {{"held", "passed", "NO MESSAGE", false}}},
      {"other.json", {{"alone", "passed", "NO MESSAGE", false}}},
  };

  // The files in the order the file system lists them, which the driver
  // met them in.
  const std::vector<std::string> shown = Children(log, kIpc);
  BOOST_REQUIRE(shown.size() == cases.size());
  const std::string any = Attr(log, kIpc + "/" + shown[0], "file");
  std::vector<std::string> listed;
  for (fs::directory_iterator it(platform::ToNativePath(any.substr(0, any.rfind('\\')))), end;
       it != end; ++it) {
    listed.push_back(it->path().filename().string());
  }
  BOOST_REQUIRE(listed.size() == cases.size());

  // What that order gives: of the three files shown as "a_b.json", the first
  // listed keeps the name; each later one is shown with "#" and its position
  // (from 1) appended, twice when once would show as the file "a_b.json#2".
  const std::set<std::string> shown_alike = {"a,b.json", "a+b.json", "a_b.json"};
  bool alike_seen = false;
  std::set<std::string> expected_shown;
  size_t renamed = 0;
  for (size_t i = 0; i < listed.size(); ++i) {
    const std::string& file = listed[i];
    const bool alike = shown_alike.count(file) != 0;
    std::string suffix;
    if (alike && alike_seen) {
      suffix = "#" + std::to_string(i + 1);
      if (suffix == "#2") suffix += suffix;
    }
    alike_seen = alike_seen || alike;
    const std::string shown_name = (alike ? "a_b.json" : file) + suffix;
    const std::string suite = kIpc + "/" + shown_name;
    expected_shown.insert(shown_name);
    BOOST_TEST_CONTEXT(file << " as " << suite) {
      const std::string path = Attr(log, suite, "file");
      BOOST_TEST(path.substr(path.rfind('\\') + 1) == file);
      // Each case of a renamed suite says so after its recorded texts and
      // after its own renaming.
      std::vector<std::string> suite_renaming;
      if (!suffix.empty()) {
        ++renamed;
        suite_renaming.push_back(
            "suite name \"a_b.json\" is held by an earlier file of the folder: this file is "
            "reported as \"" +
            shown_name + "\"");
      }
      for (const Case& c : cases.at(file)) {
        const std::string unit = suite + "/" + c.name;
        BOOST_TEST(Attr(report, unit, "result") == c.result, c.name);
        std::vector<std::string> messages;
        if (c.message != nullptr) {
          messages = {"NO TIMESTASMOP", "@?_#$$Description$~NO DESCRIPTION", c.message};
        } else {
          BOOST_TEST(Entries(log, unit, "Error").size() == 1u);
        }
        if (c.renamed) {
          messages.push_back(
              "testName \"same\" is held by an earlier item of the file: this item is reported "
              "as \"same#2\"");
        }
        messages.insert(messages.end(), suite_renaming.begin(), suite_renaming.end());
        BOOST_TEST(Entries(log, unit, "Message") == messages, boost::test_tools::per_element());
      }
    }
  }
  BOOST_TEST(AsSet(shown) == expected_shown, boost::test_tools::per_element());
  // Of the three files shown as "a_b.json", the first keeps the name.
  BOOST_TEST(renamed == 2u);
  // The library's own suites ran too.
  BOOST_TEST(Attr(report, "TessaronTestMain/TypesDll_Pointer/Int64Cast", "result") == "passed");
}

BOOST_AUTO_TEST_SUITE_END()
