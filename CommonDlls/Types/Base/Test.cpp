#include "Types/Base/Test.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/framework.hpp>
#include <boost/test/results_collector.hpp>
#include <boost/test/results_reporter.hpp>
#include <boost/test/tools/assertion_result.hpp>
#include <boost/test/tools/detail/fwd.hpp>
#include <boost/test/tree/test_unit.hpp>
#include <boost/test/unit_test_log.hpp>
#include <boost/test/utils/lazy_ostream.hpp>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/CancellationHeldOff.h"

namespace TypesDll {
namespace Test {

namespace ut = boost::unit_test;
namespace tt = boost::test_tools::tt_detail;

namespace {

constexpr const char* kMainSuite = "main";
constexpr platform::DWORD kAccess = 256;

struct SuiteRecord {
  std::string parent;
  std::string name;
  std::string file;
  int32_t line;
};

struct CaseRecord {
  // Shared with the test case built from it for a run, which calls the body
  // through this slot: taking the registration away empties the slot, so no
  // built case keeps anything of the module that registered it.
  std::shared_ptr<boost::function<void()>> body;
  std::string suite;
  std::string name;
  std::string file;
  int32_t line;
};

std::vector<std::string>& SuiteStack() {
  static std::vector<std::string> stack;
  return stack;
}

std::vector<SuiteRecord>& Suites() {
  static std::vector<SuiteRecord> suites;
  return suites;
}

std::vector<CaseRecord>& Cases() {
  static std::vector<CaseRecord> cases;
  return cases;
}

std::string CurrentSuite() {
  const std::vector<std::string>& stack = SuiteStack();
  return stack.empty() ? kMainSuite : stack.back();
}

// Joins two Windows-form paths as the file-system library's join does
// there: a backslash in between unless the left one is empty or already
// ends with a separator or a drive's colon.
std::string JoinPath(const std::string& left, const std::string& right) {
  if (left.empty()) return right;
  const char last = left.back();
  if (last == '\\' || last == '/' || last == ':') return left + right;
  return left + '\\' + right;
}

std::string AutotestKey() { return Registry::getRegistryRoot() + "Autotest"; }

// The default test folder below the documents folder `documents`.
std::string DefaultTestFolder(const std::string& documents) {
  return JoinPath(documents + "\\TessaronQZ Draw", "__TessaronTest__");
}

// The settings are kept for the process once the registry answered for
// them (NoAnswer.h): a read that gets no answer (a busy store, no
// descriptor free; for the default folder, the look-up of the home folder
// too) raises NoAnswer, and its use goes on with the default for that use
// alone.

// The folder of setting `value`, else the default test folder.
std::string ReadFolderSetting(const char* value) {
  std::optional<std::string> folder = Registry::internal::ReadStringAnswered(
      platform::HKEY_CURRENT_USER, AutotestKey(), value, kAccess);
  return folder ? std::move(*folder) : DefaultTestFolder(internal::DocumentsDirAnswered());
}

// The number of setting `value`, else 0.
int32_t ReadNumberSetting(const char* value) {
  return Registry::internal::ReadValueAnswered<int32_t>(platform::HKEY_CURRENT_USER, AutotestKey(),
                                                        value, kAccess)
      .value_or(0);
}

// Creates the folder and its missing parents; the file-system library's
// error goes to the caller.
std::string MadeFolder(const std::string& folder) {
  boost::filesystem::create_directories(platform::ToNativePath(folder));
  return folder;
}

// The folder of setting `value` (joined with `below` when given), created,
// and kept in `kept` once the registry answered; without an answer the
// default test folder serves this call. A folder that cannot be created
// raises the file-system library's error and is kept nowhere.
std::string KeptFolder(internal::SetUpOnFirstUse<const std::string*>& kept, const char* value,
                       const char* below) {
  const auto made = [below](const std::string& folder) {
    return MadeFolder(below != nullptr ? JoinPath(folder, below) : folder);
  };
  try {
    return *kept.Get([&] { return new std::string(made(ReadFolderSetting(value))); });
  } catch (const internal::NoAnswer&) {
    return made(DefaultTestFolder(File::getDocumentsDir().str()));
  }
}

// The number of setting `value` (0 when it is not set), kept in `kept` once
// the registry answered; without an answer 0 serves this call.
int32_t KeptNumber(internal::SetUpOnFirstUse<const int32_t*>& kept, const char* value) {
  return internal::OrWithoutAnswer(int32_t{0}, [&kept, value] {
    return *kept.Get([value] { return new int32_t(ReadNumberSetting(value)); });
  });
}

// Whether this is a test program (is_test_program), kept once answered.
bool TestProgram() {
  static internal::SetUpOnFirstUse<const bool*> kept;
  return *kept.Get([] {
    const char* value = std::getenv("TESSARON_IS_TEST_PROGRAM");
    return new bool((value != nullptr && *value != 0) || ReadNumberSetting("IsTestProgram") == 1);
  });
}

bool& WriterFlag() {
  static bool flag = false;
  return flag;
}

struct LastResults {
  bool has_run = false;
  bool broken = false;  // the run broke off with an error of the framework
  ut::test_results results;
};

LastResults& Last() {
  static LastResults last;
  return last;
}

// The report and the log of a run. The framework writes them into memory,
// and each is saved when the run ends, replacing the file of an earlier run
// at once: a file is whole, and one that cannot be written is seen.
struct OutputFiles {
  bool open = false;
  std::string report_path;
  std::string log_path;
  std::ostringstream report;
  std::ostringstream log;
};

OutputFiles& Outputs() {
  static OutputFiles files;
  return files;
}

void Assert(bool ok, const std::string& text, const std::string& file, std::size_t line,
            tt::tool_level level, tt::check_type type) {
  ut::unit_test_log.set_checkpoint(file, line);
  tt::report_assertion(boost::test_tools::assertion_result(ok),
                       ut::lazy_ostream::instance() << text, file, line, level, type, 0);
}

// Builds the test tree below the master suite from the registrations. A
// suite or case whose parent is not known goes directly below the master
// suite. Suites of an earlier run are taken away first, so a second run
// holds each registration once.
bool BuildTestTree() {
  ut::master_test_suite_t& master = ut::framework::master_test_suite();
  static std::vector<ut::test_unit_id> below_master;
  for (ut::test_unit_id id : below_master) master.remove(id);
  below_master.clear();

  std::map<std::string, ut::test_suite*> by_name;
  auto parent_of = [&](const std::string& name) -> ut::test_suite* {
    if (name == kMainSuite) return &master;
    auto found = by_name.find(name);
    return found != by_name.end() ? found->second : &master;
  };
  for (const SuiteRecord& record : Suites()) {
    auto* suite = new ut::test_suite(record.name, record.file, record.line);
    ut::test_suite* parent = parent_of(record.parent);
    parent->add(suite, 0, 0);
    if (parent == &master) below_master.push_back(suite->p_id);
    by_name[record.name] = suite;
  }
  for (const CaseRecord& record : Cases()) {
    const std::shared_ptr<boost::function<void()>> body = record.body;
    auto* test = new ut::test_case(record.name, record.file, record.line, [body] {
      if (*body) (*body)();
    });
    ut::test_suite* parent = parent_of(record.suite);
    parent->add(test, 0, 0);
    if (parent == &master) below_master.push_back(test->p_id);
  }
  return true;
}

void OpenOutputs() {
  OutputFiles& files = Outputs();
  if (files.open) return;
  files.report_path = settings::get_result_filepath(settings::result_filename());
  files.log_path = settings::get_result_filepath(settings::log_filename());
  for (std::ostringstream* stream : {&files.report, &files.log}) {
    stream->str(std::string());
    stream->clear();
  }
  ut::results_reporter::set_format(ut::OF_XML);
  ut::results_reporter::set_stream(files.report);
  // The framework writes a report of its own at the end of a run; the one
  // report written here is the detailed one, so the file holds one XML
  // document.
  ut::results_reporter::set_level(ut::NO_REPORT);
  ut::unit_test_log.set_format(ut::OF_XML);
  ut::unit_test_log.set_stream(files.log);
  ut::unit_test_log.set_threshold_level(ut::log_successful_tests);
  // Open only once the framework writes into both: an opening cut short
  // (memory running out in the framework) is made again by the next one.
  files.open = true;
}

// Saves the report and the log; gives the paths of those that could not be
// written whole, in that order (a text cut short in memory counts too).
std::vector<std::string> CloseOutputs() {
  OutputFiles& files = Outputs();
  // The framework keeps writing to its streams after a run (a log entry
  // at shutdown, say); point it at the standard ones before saving ours.
  ut::results_reporter::set_stream(std::cerr);
  ut::unit_test_log.set_stream(std::cout);
  std::vector<std::string> unwritten;
  if (!files.open) return unwritten;
  files.open = false;
  const std::pair<std::ostringstream*, const std::string*> outputs[] = {
      {&files.report, &files.report_path}, {&files.log, &files.log_path}};
  for (const auto& output : outputs) {
    std::ostringstream& stream = *output.first;
    const std::string& path = *output.second;
    const bool written = ::TypesDll::internal::OrOnException(
        false, [&] { return !stream.fail() && File::save_to_file(path, stream.str(), true); });
    stream.str(std::string());
    if (!written) unwritten.push_back(path);
  }
  return unwritten;
}

// The master suite gets its name when the library loads; nothing runs.
struct MasterSuiteName {
  MasterSuiteName() { ut::framework::master_test_suite().p_name.value = "TessaronTestMain"; }
} master_suite_name;

}  // namespace

namespace settings {

std::string result_path() {
  static internal::SetUpOnFirstUse<const std::string*> kept;
  return KeptFolder(kept, "ResultPath", nullptr);
}

std::string patterns_path() {
  static internal::SetUpOnFirstUse<const std::string*> kept;
  return KeptFolder(kept, "PatternPath", "Patterns");
}

const char* log_filename() { return "log.xml"; }

const char* result_filename() { return "result.xml"; }

std::string get_result_filepath(const char* name) { return JoinPath(result_path(), name); }

bool write_pattern() {
  static internal::SetUpOnFirstUse<const int32_t*> kept;
  return WriterFlag() || KeptNumber(kept, "WritePattern") != 0;
}

void start_test_writer() { WriterFlag() = true; }

void stop_test_writer() { WriterFlag() = false; }

bool is_verbose() {
  static internal::SetUpOnFirstUse<const int32_t*> kept;
  return KeptNumber(kept, "IsVerbose") != 0;
}

bool is_test_program() { return internal::OrWithoutAnswer(false, TestProgram); }

bool is_autotest_program() {
  static internal::SetUpOnFirstUse<const bool*> kept;
  return internal::OrWithoutAnswer(false, [] {
    return *kept.Get([] {
      bool autotest = false;
      if (TestProgram()) {
        const std::vector<std::string> args = platform::ProcessCommandLine();
        // A process always has its program's name: no argument at all is a
        // list that could not be read.
        if (args.empty()) throw internal::NoAnswer();
        autotest = args.size() >= 2 && args[1] == "autotest";
      }
      return new bool(autotest);
    });
  });
}

}  // namespace settings

void PushTestSuite(const std::string& name, const std::string& file, int line) {
  Suites().push_back({CurrentSuite(), name, file, line});
  SuiteStack().push_back(name);
}

void PopTestSuite() {
  if (!SuiteStack().empty()) SuiteStack().pop_back();
}

void AddTestCase(boost::function<void()> body, const std::string& name, const std::string& file,
                 int line) {
  Cases().push_back({std::make_shared<boost::function<void()>>(std::move(body)), CurrentSuite(),
                     name, file, line});
}

std::size_t RemoveTestSuite(const std::string& name) {
  std::set<std::string> removed_names = {name};
  std::vector<SuiteRecord>& suites = Suites();
  // A suite is registered after the suite it sits in, so one pass in
  // registration order finds every suite nested below `name`.
  for (const SuiteRecord& record : suites) {
    if (removed_names.count(record.parent) != 0) removed_names.insert(record.name);
  }
  const auto removed_suite = [&](const std::string& suite) {
    return removed_names.count(suite) != 0;
  };
  const std::size_t suites_before = suites.size();
  suites.erase(
      std::remove_if(suites.begin(), suites.end(),
                     [&](const SuiteRecord& record) { return removed_suite(record.name); }),
      suites.end());

  std::vector<CaseRecord>& cases = Cases();
  const std::size_t cases_before = cases.size();
  for (CaseRecord& record : cases) {
    // The body is the registering module's code: let it go now, while that
    // module is still there.
    if (removed_suite(record.suite)) record.body->clear();
  }
  cases.erase(std::remove_if(cases.begin(), cases.end(),
                             [&](const CaseRecord& record) { return removed_suite(record.suite); }),
              cases.end());
  return (suites_before - suites.size()) + (cases_before - cases.size());
}

void Check(bool ok, const std::string& text, const std::string& file, std::size_t line) {
  Assert(ok, text, file, line, tt::CHECK, tt::CHECK_PRED);
}

void CheckMessage(bool ok, const std::string& text, const std::string& file, std::size_t line) {
  Assert(ok, text, file, line, tt::CHECK, tt::CHECK_MSG);
}

void Require(bool ok, const std::string& text, const std::string& file, std::size_t line) {
  Assert(ok, text, file, line, tt::REQUIRE, tt::CHECK_PRED);
}

void RequireMessage(bool ok, const std::string& text, const std::string& file, std::size_t line) {
  Assert(ok, text, file, line, tt::REQUIRE, tt::CHECK_MSG);
}

void Warn(const std::string& text, const std::string& file, std::size_t line) {
  Assert(false, text, file, line, tt::WARN, tt::CHECK_MSG);
}

void Error(const std::string& text, const std::string& file, std::size_t line) {
  Assert(false, text, file, line, tt::CHECK, tt::CHECK_MSG);
}

void Message(const std::string& text, const std::string& file, std::size_t line) {
  (ut::unit_test_log << ut::log::begin(file, line))(ut::log_messages) << text;
}

std::string CurrentTestCase::get_filepath(const char* name) {
  const ut::test_case& test = ut::framework::current_test_case();
  std::vector<std::string> suites;
  for (ut::test_unit_id id = test.p_parent_id; id != ut::INV_TEST_UNIT_ID;) {
    const ut::test_unit& suite = ut::framework::get(id, ut::TUT_SUITE);
    if (suite.p_parent_id == ut::INV_TEST_UNIT_ID) break;  // the master suite
    suites.push_back(suite.p_name.get());
    id = suite.p_parent_id;
  }
  std::string path = settings::patterns_path();
  for (auto it = suites.rbegin(); it != suites.rend(); ++it) path = JoinPath(path, *it);
  path = JoinPath(JoinPath(path, test.p_name.get()), name);
  Message("@?_#$$Dependency$~" + path, __FILE__, __LINE__);
  return path;
}

test_pattern::test_pattern(const char* name)
    : name_(name), path_(CurrentTestCase::get_filepath(name) + ".pattern") {
  const std::string native = platform::ToNativePath(path_);
  // Files here are always open to other readers and writers.
  if (settings::write_pattern()) {
    boost::filesystem::create_directories(boost::filesystem::path(native).parent_path());
    open(native, std::ios::out | std::ios::trunc);
    return;
  }
  boost::system::error_code error;
  if (!boost::filesystem::exists(native, error) || error) {
    throw std::runtime_error("missing test pattern file " + path_);
  }
  open(native, std::ios::in);
}

int32_t TessaronRunAutoTests() {
  // The run writes its report, its log and its patterns, and runs the
  // registered cases, which reach files, the store and the network: it is
  // never cut off half way, and a thread cancelled meanwhile ends at its
  // first cancellation point after it. Held off directly rather than by a
  // guard level: under one, running out of memory while the report is
  // opened or saved, which the run handles as a report that cannot be
  // written, would leave the run instead.
  const platform::CancellationHeldOff cancellation;
  if (!settings::is_test_program()) return 1;
  // The framework keeps the arguments it was given; they outlive the run.
  static char program[] = "Tessaron";
  static char filter[] = "--run_test=*";
  char* argv[] = {program, filter, nullptr};

  bool broken = false;
  try {
    ut::framework::init(&BuildTestTree, 2, argv);
    OpenOutputs();
    ut::framework::finalize_setup_phase();
    ut::framework::run();
  } catch (const ut::framework::setup_error& error) {
    platform::ShowMessageBox("boost::unit_test::framework::setup_error", error.what());
    broken = true;
  } catch (const std::exception& error) {
    platform::ShowMessageBox("TestFrameworkException", error.what());
    Error(error.what(), __FILE__, __LINE__);
    broken = true;
  }
  const ut::test_unit_id master = ut::framework::master_test_suite().p_id;
  // When the result folder cannot be had, there is no report to write; the
  // run still gives its code.
  const bool reportable = ::TypesDll::internal::OrOnException(false, [] {
    OpenOutputs();
    return true;
  });
  if (reportable) ut::results_reporter::detailed_report(master);
  // A report or log that cannot be written is an error of the run, shown as
  // the framework's are.
  for (const std::string& path : CloseOutputs()) {
    platform::ShowMessageBox("TestFrameworkException", "write error: " + path);
    broken = true;
  }
  const ut::test_results& results = ut::results_collector.results(master);
  Last().results = results;
  Last().broken = broken;
  Last().has_run = true;
  int32_t code = results.passed() ? 0 : results.result_code();
  // A run that broke off before its tests ran has results that look
  // passed; it is never reported as such (200: failure through an
  // exception, as the framework counts it).
  if (broken && code == 0) code = 200;
  platform::ShowMessageBox("Tests finished with result code: " + std::to_string(code),
                           "Tests finished");
  return code;
}

std::string GetLastTestResultString() {
  const LastResults& last = Last();
  if (!last.has_run) return "no_results";
  if (last.broken && last.results.passed()) return "aborted";
  if (last.results.passed()) return "passed";
  if (last.results.p_aborted) return "aborted";
  if (last.results.p_skipped) return "skipped";
  if (last.results.result_code() == 201) return "failed";
  return "unknown";
}

bool IsTestExecutionInProgress() { return GetTestExecutionInProgress(); }

bool& GetTestExecutionInProgress() {
  static bool in_progress = false;
  return in_progress;
}

int32_t TessaronTestWriter() {
  settings::start_test_writer();
  settings::stop_test_writer();
  return 0;
}

int32_t TessaronTestRunner() { return 0; }

namespace helpers {

std::set<int32_t> get_solid_set() { return {}; }

std::set<int32_t> get_solid_set(const std::set<int32_t>& ids) {
  static const std::set<int32_t> own;
  std::set<int32_t> difference;
  for (int32_t id : own) {
    if (ids.count(id) == 0) difference.insert(id);
  }
  return difference;
}

std::vector<element_descriptor> get_element_descriptors() { return {}; }

}  // namespace helpers

}  // namespace Test
}  // namespace TypesDll
