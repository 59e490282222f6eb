// The self-test harness as a host uses it: a separate process (the driver)
// loads the shared library, runs the registered tests and writes its XML
// report and log, which these tests read back. The settings are computed
// once per process, so each case starts a fresh driver.
#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/JustForTest.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Platform/PathMapper.h"
#include "support/EnvVar.h"
#include "support/Scratch.h"
#include "support/SelfTestRun.h"
#include "support/TempRegistry.h"

namespace {

namespace fs = boost::filesystem;
using tessaron_test::Attr;
using tessaron_test::Children;
using tessaron_test::Entries;
using tessaron_test::EnvVar;
using tessaron_test::One;
using tessaron_test::Printed;
using tessaron_test::ReadFileBytes;
using tessaron_test::ReadXml;
using tessaron_test::RunSelfTestDriver;
using tessaron_test::ScratchDir;
using tessaron_test::TempRegistry;
using tessaron_test::Units;
using tessaron_test::WriteFileBytes;

const char kAutotestKey[] = "Software\\Driver\\Autotest";

// Runs the harness's driver, which loads the base library only.
Printed RunDriver(const std::vector<std::string>& env, std::vector<std::string> args = {}) {
  return RunSelfTestDriver(SELFTEST_DRIVER_PATH, env, std::move(args));
}

// A fresh registry store and documents folder; the result folder is then
// the default one inside the documents folder.
struct Host {
  TempRegistry registry;
  ScratchDir documents;
  EnvVar documents_var{"XDG_DOCUMENTS_DIR", documents.path().c_str()};
  EnvVar test_program{"TESSARON_IS_TEST_PROGRAM", nullptr};

  std::string ResultFolder() const {
    return documents.path() + "/TessaronQZ Draw/__TessaronTest__";
  }
  std::string PatternFolder() const { return ResultFolder() + "/Patterns"; }
  void SetNumber(const char* name, int32_t value) {
    TypesDll::Registry::WriteValue<int32_t>(platform::HKEY_CURRENT_USER, kAutotestKey, name, value,
                                            256);
  }
  void SetText(const char* name, const std::string& value) {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kAutotestKey, name,
                                                  value, 256));
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(SelfTestHarness)

BOOST_AUTO_TEST_CASE(NotATestProgramRunsNothingAndWritesNothing) {
  Host host;
  const Printed printed = RunDriver({"DRIVER_FIXTURES"});
  BOOST_TEST(One(printed, "test_program") == "0");
  BOOST_TEST(One(printed, "before") == "no_results");
  BOOST_TEST(One(printed, "code") == "1");
  BOOST_TEST(One(printed, "word") == "no_results");
  BOOST_TEST(printed.count("box") == 0u);
  BOOST_TEST(!fs::exists(host.documents.path() + "/TessaronQZ Draw"));
}

BOOST_AUTO_TEST_CASE(TestProgramAndAutotestSwitches) {
  struct Row {
    const char* env;   // TESSARON_IS_TEST_PROGRAM, null: unset
    int32_t registry;  // "IsTestProgram", -1: not written
    std::vector<std::string> args;
    const char* test_program;
    const char* autotest;
  };
  const Row rows[] = {
      {nullptr, -1, {}, "0", "0"},
      {nullptr, 1, {}, "1", "0"},
      {nullptr, 2, {"autotest"}, "0", "0"},
      {"", 0, {"autotest"}, "0", "0"},
      {"", 1, {"autotest"}, "1", "1"},
      {"yes", 0, {"autotest"}, "1", "1"},
      {"yes", 0, {"Autotest"}, "1", "0"},
      {"yes", 0, {"autotest", "more"}, "1", "1"},
      {"yes", 0, {"other", "autotest"}, "1", "0"},
  };
  for (const Row& row : rows) {
    Host host;
    if (row.registry >= 0) host.SetNumber("IsTestProgram", row.registry);
    EnvVar env("TESSARON_IS_TEST_PROGRAM", row.env);
    const Printed printed = RunDriver({"DRIVER_SETTINGS"}, row.args);
    const std::string label = std::string("env ") + (row.env ? row.env : "(unset)") +
                              ", registry " + std::to_string(row.registry) + ", " +
                              std::to_string(row.args.size()) + " args";
    BOOST_TEST(One(printed, "test_program") == row.test_program, label);
    BOOST_TEST(One(printed, "autotest") == row.autotest, label);
  }
}

BOOST_AUTO_TEST_CASE(DefaultFoldersAreCreatedInTheDocumentsFolder) {
  Host host;
  const Printed printed = RunDriver({"DRIVER_SETTINGS"});
  const std::string result = platform::FromNativePath(host.ResultFolder());
  BOOST_TEST(One(printed, "result_path") == result);
  BOOST_TEST(One(printed, "patterns_path") == result + "\\Patterns");
  BOOST_TEST(One(printed, "result_file") == result + "\\result.xml");
  BOOST_TEST(One(printed, "log_file") == result + "\\log.xml");
  BOOST_TEST(One(printed, "write_pattern") == "0");
  BOOST_TEST(One(printed, "verbose") == "0");
  BOOST_TEST(fs::is_directory(host.PatternFolder()));
}

BOOST_AUTO_TEST_CASE(FoldersAndSwitchesFromTheRegistry) {
  Host host;
  ScratchDir elsewhere;
  const std::string results = platform::FromNativePath(elsewhere.path()) + "\\r\\deep";
  const std::string patterns = platform::FromNativePath(elsewhere.path()) + "\\p";
  host.SetText("ResultPath", results);
  host.SetText("PatternPath", patterns);
  host.SetNumber("WritePattern", 1);
  host.SetNumber("IsVerbose", 7);
  const Printed printed = RunDriver({"DRIVER_SETTINGS"});
  BOOST_TEST(One(printed, "result_path") == results);
  BOOST_TEST(One(printed, "patterns_path") == patterns + "\\Patterns");
  BOOST_TEST(One(printed, "write_pattern") == "1");
  BOOST_TEST(One(printed, "verbose") == "1");
  BOOST_TEST(fs::is_directory(elsewhere.path() + "/r/deep"));
  BOOST_TEST(fs::is_directory(elsewhere.path() + "/p/Patterns"));
  BOOST_TEST(!fs::exists(host.documents.path() + "/TessaronQZ Draw"));
}

BOOST_AUTO_TEST_CASE(RunWritesReportAndLog) {
  Host host;
  EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
  // The data file of the case "cached_load" lies in its pattern folder.
  fs::create_directories(host.PatternFolder() + "/TypesDll_File/cached_load");
  WriteFileBytes(host.PatternFolder() + "/TypesDll_File/cached_load/vector_hibas.txt",
                 std::string("some\0bytes\n", 11));

  const Printed printed = RunDriver({"DRIVER_FIXTURES", "DRIVER_WRITER"});
  BOOST_TEST(One(printed, "before") == "no_results");
  BOOST_TEST(One(printed, "code") == "201");
  BOOST_TEST(One(printed, "word") == "failed");
  BOOST_TEST(printed.at("box") ==
                 std::vector<std::string>{"Tests finished|Tests finished with result code: 201"},
             boost::test_tools::per_element());

  const Units report = ReadXml(host.ResultFolder() + "/result.xml", "TestResult");
  const std::string main = "TessaronTestMain";
  BOOST_TEST(Attr(report, main, "result") == "failed");
  const std::vector<std::string> suites = {
      "TypesDll_File", "TypesDll_Pointer", "TypesDll_String", "TypesDll_Variables", "s1",
      "Harness"};
  std::vector<std::string> top = Children(report, main);
  BOOST_TEST(std::set<std::string>(top.begin(), top.end()) ==
                 std::set<std::string>(suites.begin(), suites.end()),
             boost::test_tools::per_element());

  struct Expect {
    const char* unit;
    const char* result;
  };
  const Expect expected[] = {
      {"TypesDll_File/has_extension", "passed"},
      {"TypesDll_File/is_file_points_to", "passed"},
      {"TypesDll_File/is_absolute_path", "passed"},
      {"TypesDll_File/cached_load", "passed"},
      {"TypesDll_File/make_relative_path", "passed"},
      {"TypesDll_Pointer/Int64Cast", "passed"},
      {"TypesDll_String/HelloWorld", "passed"},
      // No host answers the text hook in the driver.
      {"TypesDll_String/ResourceLoader", "failed"},
      {"TypesDll_Variables/MinMaxValue", "passed"},
      {"s1/s2/c1", "passed"},
      {"Harness/CheckGoesOn", "failed"},
      {"Harness/RequireEnds", "aborted"},
      {"Harness/WarnOnly", "passed"},
  };
  for (const Expect& row : expected) {
    BOOST_TEST(Attr(report, main + "/" + row.unit, "result") == row.result, row.unit);
  }
  BOOST_TEST(Attr(report, main + "/Harness/WarnOnly", "warnings_failed") == "1");

  // The log holds every event: the order of the cases, the failed check and
  // what followed it, the requirement that ended its case, the warning.
  const Units log = ReadXml(host.ResultFolder() + "/log.xml", "TestLog");
  const std::vector<std::string> file_cases = {"has_extension", "is_file_points_to",
                                               "is_absolute_path", "cached_load",
                                               "make_relative_path"};
  std::vector<std::string> logged_cases;
  for (const auto& unit : log) {
    if (unit.first.rfind(main + "/TypesDll_File/", 0) == 0) {
      logged_cases.push_back(unit.first.substr(main.size() + 15));
    }
  }
  BOOST_TEST(std::set<std::string>(logged_cases.begin(), logged_cases.end()) ==
                 std::set<std::string>(file_cases.begin(), file_cases.end()),
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, main + "/Harness/CheckGoesOn", "Error") ==
                 std::vector<std::string>{"check first == second has failed"},
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, main + "/Harness/CheckGoesOn", "Message") ==
                 std::vector<std::string>{"after the check"},
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, main + "/Harness/RequireEnds", "FatalError") ==
                 std::vector<std::string>{"required value missing"},
             boost::test_tools::per_element());
  BOOST_TEST(Entries(log, main + "/Harness/RequireEnds", "Message").empty());
  BOOST_TEST(Entries(log, main + "/Harness/WarnOnly", "Warning") ==
                 std::vector<std::string>{"only a warning"},
             boost::test_tools::per_element());
  BOOST_TEST(!Entries(log, main + "/TypesDll_Pointer/Int64Cast", "Info").empty());

  // The pattern of c1 (in s2 in s1) was recorded, and the log names it.
  const std::string pattern = host.PatternFolder() + "/s1/s2/c1/out.pattern";
  BOOST_TEST(ReadFileBytes(pattern) == "recorded");
  // (The framework adds a note that the case checked nothing.)
  const std::vector<std::string> messages = Entries(log, main + "/s1/s2/c1", "Message");
  const std::string dependency =
      "@?_#$$Dependency$~" + platform::FromNativePath(host.PatternFolder()) + "\\s1\\s2\\c1\\out";
  BOOST_TEST(std::count(messages.begin(), messages.end(), dependency) == 1);

  // Read back: the recorded pattern passes; the report and log are rewritten.
  RunDriver({"DRIVER_FIXTURES"});
  const Units again = ReadXml(host.ResultFolder() + "/result.xml", "TestResult");
  BOOST_TEST(Attr(again, main + "/s1/s2/c1", "result") == "passed");
  BOOST_TEST(Attr(again, main + "/s1/s2/c1", "assertions_passed") == "1");
}

// A thread cancelled before it runs the tests runs them whole (the cases,
// the report, the log, the patterns, the boxes) and ends as cancelled at
// its first cancellation point after the run: a run cut off half way would
// leave the framework, and the files it writes, half done, or end the
// driver where the framework stopped the cancellation's unwinding.
BOOST_AUTO_TEST_CASE(ACancelledThreadRunsTheTestsWholeAndEndsAfterThem) {
  Host host;
  EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
  const Printed printed = RunDriver({"DRIVER_FIXTURES", "DRIVER_WRITER", "DRIVER_CANCELLED"});
  BOOST_TEST(One(printed, "returned") == "1");
  BOOST_TEST(One(printed, "cancelled") == "1");
  BOOST_TEST(One(printed, "code") == "201");
  BOOST_TEST(Attr(ReadXml(host.ResultFolder() + "/result.xml", "TestResult"),
                  "TessaronTestMain/s1/s2/c1", "result") == "passed");
  BOOST_TEST(ReadFileBytes(host.PatternFolder() + "/s1/s2/c1/out.pattern") == "recorded");
}

BOOST_AUTO_TEST_CASE(MissingPatternFailsItsCase) {
  Host host;
  EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
  RunDriver({"DRIVER_FIXTURES"});
  const Units report = ReadXml(host.ResultFolder() + "/result.xml", "TestResult");
  // The framework ends a case on an exception and counts it as failed.
  BOOST_TEST(Attr(report, "TessaronTestMain/s1/s2/c1", "result") == "aborted");
  BOOST_TEST(Attr(report, "TessaronTestMain/s1/s2", "test_cases_failed") == "1");
  const Units log = ReadXml(host.ResultFolder() + "/log.xml", "TestLog");
  const std::vector<std::string> errors = Entries(log, "TessaronTestMain/s1/s2/c1", "Exception");
  BOOST_REQUIRE(errors.size() == 1u);
  const std::string path =
      platform::FromNativePath(host.PatternFolder()) + "\\s1\\s2\\c1\\out.pattern";
  BOOST_TEST(errors[0].find("missing test pattern file " + path) != std::string::npos, errors[0]);
  BOOST_TEST(!fs::exists(host.PatternFolder() + "/s1"));
}

// Errors of the framework are shown in boxes and never end as a pass.
BOOST_AUTO_TEST_CASE(BrokenRunsAreShownAndNotPassed) {
  {
    Host host;
    EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
    const Printed printed = RunDriver({"DRIVER_TWICE"});
    const std::vector<std::string>& boxes = printed.at("box");
    BOOST_REQUIRE(boxes.size() == 2u);
    BOOST_TEST(boxes[0].find("|boost::unit_test::framework::setup_error") != std::string::npos,
               boxes[0]);
    BOOST_TEST(boxes[1] == "Tests finished|Tests finished with result code: 200");
    BOOST_TEST(One(printed, "code") == "200");
    BOOST_TEST(One(printed, "word") == "aborted");
    BOOST_TEST(fs::exists(host.ResultFolder() + "/result.xml"));
  }
  {
    // The result folder is a file: the folder cannot be made.
    Host host;
    EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
    WriteFileBytes(host.documents.File("taken"), "x");
    host.SetText("ResultPath", platform::FromNativePath(host.documents.File("taken")));
    const Printed printed = RunDriver({"DRIVER_FIXTURES"});
    const std::vector<std::string>& boxes = printed.at("box");
    BOOST_REQUIRE(boxes.size() == 2u);
    BOOST_TEST(boxes[0].find("|TestFrameworkException") != std::string::npos, boxes[0]);
    BOOST_TEST(One(printed, "code") == "200");
    BOOST_TEST(One(printed, "word") == "aborted");
    BOOST_TEST(ReadFileBytes(host.documents.File("taken")) == "x");
  }
  {
    // The output files' opening runs out of memory before the tree is run:
    // the opening for the report makes it again, and the report (of a run
    // that did not start) is written.
    Host host;
    EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
    const Printed printed = RunDriver({"DRIVER_FIXTURES", "DRIVER_FAIL_REPORT_FORMAT"});
    const std::vector<std::string>& boxes = printed.at("box");
    BOOST_REQUIRE(boxes.size() == 2u);
    BOOST_TEST(boxes[0] == "std::bad_alloc|TestFrameworkException");
    BOOST_TEST(One(printed, "code") == "200");
    BOOST_TEST(One(printed, "word") == "aborted");
    ReadXml(host.ResultFolder() + "/result.xml", "TestResult");
  }
}

// A report or log that cannot be written (a folder in its place, a full
// disk) is an error of the run, shown in a box as the framework's errors
// are; the other file is still written whole.
BOOST_AUTO_TEST_CASE(OutputFilesThatCannotBeWrittenAreShown) {
  struct Row {
    const char* unwritten;  // "result.xml" or "log.xml"
    bool full_disk;         // a link to a device that is always full, else a folder
  };
  const Row rows[] = {{"log.xml", false}, {"result.xml", true}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.unwritten << (row.full_disk ? " on a full disk" : " a folder")) {
      Host host;
      EnvVar test_program("TESSARON_IS_TEST_PROGRAM", "1");
      const std::string folder = host.ResultFolder();
      fs::create_directories(folder);
      const std::string unwritten = folder + "/" + row.unwritten;
      if (row.full_disk) {
        BOOST_REQUIRE(fs::exists("/dev/full"));
        fs::create_symlink("/dev/full", unwritten);
      } else {
        fs::create_directory(unwritten);
      }
      const Printed printed = RunDriver({"DRIVER_FIXTURES"});
      const std::string shown = platform::FromNativePath(unwritten);
      BOOST_TEST(printed.at("box") == std::vector<std::string>(
                                          {"write error: " + shown + "|TestFrameworkException",
                                           "Tests finished|Tests finished with result code: 201"}),
                 boost::test_tools::per_element());
      BOOST_TEST(One(printed, "code") == "201");
      if (std::string(row.unwritten) == "log.xml") {
        const Units report = ReadXml(folder + "/result.xml", "TestResult");
        BOOST_TEST(Attr(report, "TessaronTestMain", "result") == "failed");
      } else {
        const Units log = ReadXml(folder + "/log.xml", "TestLog");
        BOOST_TEST(!Entries(log, "TessaronTestMain/Harness/CheckGoesOn", "Error").empty());
      }
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(SelfTestHelpers)

namespace ExportImport = TypesDll::ExportImport;

std::vector<std::string> g_calls;
ExportImport::Building g_building;

BOOST_AUTO_TEST_CASE(JustForTestHandsTheSampleBuildingToTheHooks) {
  g_calls.clear();
  TypesDll::JustForTest();  // no hook set: nothing is called, nothing fails
  BOOST_TEST(g_calls.empty());

  ExportImport::s_Call_Building_clearAll = [] { g_calls.push_back("clearAll"); };
  ExportImport::s_Call_Building_create = [](const ExportImport::Building& building,
                                            const TypesDll::Level::OffsetData& offset) {
    g_calls.push_back("create");
    g_building = building;
    BOOST_TEST((offset.x == 0.0 && offset.y == 0.0 && offset.z == 0.0));
  };
  ExportImport::s_Call_Building_postCreateBuildings = [] { g_calls.push_back("post"); };
  TypesDll::JustForTest();
  ExportImport::s_Call_Building_clearAll = nullptr;
  ExportImport::s_Call_Building_create = nullptr;
  ExportImport::s_Call_Building_postCreateBuildings = nullptr;

  BOOST_TEST(g_calls == (std::vector<std::string>{"clearAll", "create", "post"}),
             boost::test_tools::per_element());
  BOOST_TEST(g_building.name == L"Building 1");
  BOOST_TEST(g_building.number == 0);
  BOOST_TEST(g_building.flag);
  BOOST_TEST(g_building.value == 10000.0);
  BOOST_REQUIRE(g_building.levels.size() == 2u);
  BOOST_TEST(g_building.levels[0].name == L"1. floor");
  BOOST_TEST(g_building.levels[0].index == 0);
  BOOST_TEST(g_building.levels[0].elevation == 0.0);
  BOOST_TEST(g_building.levels[1].name == L"2. floor");
  BOOST_TEST(g_building.levels[1].index == 1);
  BOOST_TEST(g_building.levels[1].elevation == 3000.0);
  // Three new identifiers, all apart.
  BOOST_TEST(!g_building.id.empty());
  BOOST_TEST(
      std::set<TypesDll::VELGUID>({g_building.id, g_building.levels[0].id, g_building.levels[1].id})
          .size() == 3u);
}

BOOST_AUTO_TEST_CASE(DataFunctionsAndFlags) {
  namespace T = TypesDll::Test;
  BOOST_TEST(T::helpers::get_solid_set().empty());
  BOOST_TEST(T::helpers::get_solid_set({1, 2, 3}).empty());
  BOOST_TEST(T::helpers::get_element_descriptors().empty());
  BOOST_TEST(T::GetLastTestResultString() == "no_results");

  BOOST_TEST(!T::IsTestExecutionInProgress());
  T::GetTestExecutionInProgress() = true;
  BOOST_TEST(T::IsTestExecutionInProgress());
  T::GetTestExecutionInProgress() = false;

  BOOST_TEST(T::TessaronTestWriter() == 0);
  BOOST_TEST(T::TessaronTestRunner() == 0);
  T::settings::start_test_writer();
  BOOST_TEST(T::settings::write_pattern());
  T::settings::stop_test_writer();
  BOOST_TEST(T::settings::log_filename() == std::string("log.xml"));
  BOOST_TEST(T::settings::result_filename() == std::string("result.xml"));
}

BOOST_AUTO_TEST_SUITE_END()
