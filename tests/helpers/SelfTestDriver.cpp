// A host process for the self-test harness, driven by the harness's tests.
// It loads the shared library as a host does, sets the registry root,
// records message boxes and prints what it learns as lines "@@<key>|<value>"
// on its standard output. What it does comes from the environment:
//   DRIVER_ROOT       the registry root to set (default "Software\Driver\")
//   DRIVER_SETTINGS=1 print the settings and stop, running nothing
//   DRIVER_FIXTURES=1 also register the small suites below
//   DRIVER_WRITER=1   record pattern files instead of reading them
//   DRIVER_TWICE=1    register one suite name twice below the master suite
//   DRIVER_WRENLIB=1  load the tools library before anything else, run the
//                     tests once with it (its report is kept as
//                     "loaded_result.xml"), then unload it ("wrenlib_gone")
//                     before the run below
//   DRIVER_FAIL_REPORT_FORMAT=1  the library's first setting of the
//                     framework's report format runs out of memory, as
//                     making its formatter can
//   DRIVER_CANCELLED=1  run the tests on a thread whose cancellation was
//                     asked for before the run began, and print whether the
//                     run came back ("returned") and the thread then ended
//                     as cancelled ("cancelled")
#include <dlfcn.h>

#include <boost/test/results_reporter.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/PathMapper.h"
#include "support/CancelledThread.h"

namespace {

namespace T = TypesDll::Test;

void Print(const std::string& key, const std::string& value) {
  std::printf("@@%s|%s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string(value) == "1";
}

class RecordingBoxes : public platform::MessageBoxProvider {
 public:
  int Show(const std::string& text, const std::string& title) override {
    Print("box", title + "|" + text);
    return platform::kMessageBoxOk;
  }
};

// Writes "recorded" in writer mode, else checks the pattern holds it.
void PatternCase() {
  T::test_pattern pattern("out");
  if (T::settings::write_pattern()) {
    pattern << "recorded";
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(pattern)),
                         std::istreambuf_iterator<char>());
  T::Check(text == "recorded", "pattern == recorded", __FILE__, __LINE__);
}

void CheckGoesOn() {
  T::Check(false, "first == second", __FILE__, __LINE__);
  T::Message("after the check", __FILE__, __LINE__);
}

void RequireEnds() {
  T::RequireMessage(false, "required value missing", __FILE__, __LINE__);
  T::Message("after the requirement", __FILE__, __LINE__);
}

void WarnOnly() { T::Warn("only a warning", __FILE__, __LINE__); }

void RegisterFixtures() {
  T::PushTestSuite("s1", __FILE__, __LINE__);
  T::PushTestSuite("s2", __FILE__, __LINE__);
  T::AddTestCase(&PatternCase, "c1", __FILE__, __LINE__);
  T::PopTestSuite();
  T::PopTestSuite();
  T::PushTestSuite("Harness", __FILE__, __LINE__);
  T::AddTestCase(&CheckGoesOn, "CheckGoesOn", __FILE__, __LINE__);
  T::AddTestCase(&RequireEnds, "RequireEnds", __FILE__, __LINE__);
  T::AddTestCase(&WarnOnly, "WarnOnly", __FILE__, __LINE__);
  T::PopTestSuite();
  // A pop with no suite open changes nothing.
  T::PopTestSuite();
}

// Loads the tools library as a host may, before main's own work, as its
// load would come before main in a host that links it.
void* LoadWrenlib() {
  void* wrenlib = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_LOCAL);
  Print("wrenlib_loaded", wrenlib != nullptr ? "1" : "0");
  return wrenlib;
}

// Unloads it and tells whether it is gone.
void UnloadWrenlib(void* wrenlib) {
  dlclose(wrenlib);
  void* again = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_NOLOAD);
  Print("wrenlib_gone", again == nullptr ? "1" : "0");
  if (again != nullptr) dlclose(again);
}

bool fail_report_format = false;

// Runs the tests on a new thread, cancelled before it begins, and prints
// what became of the run and of the thread; the run's code as "code".
void RunOnACancelledThread() {
  int32_t code = -1;
  const tessaron_test::ThreadRun run =
      tessaron_test::RunOnAThread([&code] { code = T::TessaronRunAutoTests(); });
  Print("returned", run.returned ? "1" : "0");
  Print("cancelled", run.cancelled ? "1" : "0");
  Print("code", std::to_string(code));
}

}  // namespace

// The framework's setting of its report format as this driver has it: the
// framework's own, unless DRIVER_FAIL_REPORT_FORMAT has the first one that
// the library makes (not the framework's own set-up) run out of memory.
namespace boost {
namespace unit_test {
namespace results_reporter {

void set_format(output_format format) {
  Dl_info caller{};
  if (fail_report_format && dladdr(__builtin_return_address(0), &caller) != 0 &&
      caller.dli_fname != nullptr && std::strstr(caller.dli_fname, "libTypes") != nullptr) {
    fail_report_format = false;
    throw std::bad_alloc();
  }
  using Real = void (*)(output_format);
  const auto real = reinterpret_cast<Real>(
      dlsym(RTLD_NEXT, "_ZN5boost9unit_test16results_reporter10set_formatENS0_13output_formatE"));
  real(format);
}

}  // namespace results_reporter
}  // namespace unit_test
}  // namespace boost

int main() {
  fail_report_format = EnvSet("DRIVER_FAIL_REPORT_FORMAT");
  void* wrenlib = EnvSet("DRIVER_WRENLIB") ? LoadWrenlib() : nullptr;
  const char* root = std::getenv("DRIVER_ROOT");
  TypesDll::Registry::setRegistryRoot(root != nullptr ? root : "Software\\Driver\\");
  RecordingBoxes boxes;
  platform::SetMessageBoxProvider(&boxes);

  Print("test_program", T::settings::is_test_program() ? "1" : "0");
  Print("autotest", T::settings::is_autotest_program() ? "1" : "0");
  if (EnvSet("DRIVER_SETTINGS")) {
    Print("result_path", T::settings::result_path());
    Print("patterns_path", T::settings::patterns_path());
    Print("result_file", T::settings::get_result_filepath(T::settings::result_filename()));
    Print("log_file", T::settings::get_result_filepath(T::settings::log_filename()));
    Print("write_pattern", T::settings::write_pattern() ? "1" : "0");
    Print("verbose", T::settings::is_verbose() ? "1" : "0");
    return 0;
  }
  if (EnvSet("DRIVER_FIXTURES")) RegisterFixtures();
  if (EnvSet("DRIVER_TWICE")) {
    T::PushTestSuite("Twice", __FILE__, __LINE__);
    T::PopTestSuite();
    T::PushTestSuite("Twice", __FILE__, __LINE__);
    T::PopTestSuite();
  }
  if (EnvSet("DRIVER_WRITER")) T::settings::start_test_writer();
  if (EnvSet("DRIVER_CANCELLED")) {
    RunOnACancelledThread();
    platform::SetMessageBoxProvider(nullptr);
    return 0;
  }
  if (wrenlib != nullptr) {
    Print("loaded_code", std::to_string(T::TessaronRunAutoTests()));
    const auto result_file = [](const char* name) {
      return platform::ToNativePath(T::settings::get_result_filepath(name));
    };
    std::rename(result_file(T::settings::result_filename()).c_str(),
                result_file("loaded_result.xml").c_str());
    UnloadWrenlib(wrenlib);
  }

  Print("before", T::GetLastTestResultString());
  const int32_t code = T::TessaronRunAutoTests();
  Print("code", std::to_string(code));
  Print("word", T::GetLastTestResultString());
  platform::SetMessageBoxProvider(nullptr);
  return 0;
}
