// The .NET jobs of Vorezuz in this process, through the job table, against
// fake assemblies and a registered runtime: the passing paths that a Linux
// machine without .NET never reaches, and COM held only while a job runs.
#include "Vorezuz/DotNetJobs.h"

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/Initialize.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/Com.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/ComObject.h"
#include "Vorezuz/Jobs.h"
#include "Vorezuz/Options.h"
#include "support/EnvVar.h"
#include "support/FakeBridges.h"
#include "support/LogCapture.h"
#include "support/Scratch.h"
#include "support/StdoutCapture.h"

namespace po = boost::program_options;
using tessaron_test::BridgeAnswer;
using tessaron_test::FakeDialogCaller;
using tessaron_test::FakeVersionSelfTest;

namespace {

struct JobRun {
  std::string out;
  int code;
};

// Parses `args` as Vorezuz does and runs the job table here, its output
// caught.
JobRun RunJobsHere(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"Vorezuz"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  po::variables_map vm;
  po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(),
                                   vorezuz::BuildOptionTable()),
            vm);
  po::notify(vm);
  tessaron_test::StdoutCapture capture;
  const int code = vorezuz::RunJobs(vm);
  return {capture.Text(), code};
}

// A captured log and registry store; this thread starts and must end
// without COM, and no job may have set up the base library.
struct Fixture : tessaron_test::LogCapture {
  Fixture() { BOOST_TEST_REQUIRE(!platform::IsComInitialized()); }
  ~Fixture() {
    BOOST_TEST(!platform::IsComInitialized());
    BOOST_TEST(platform::LiveComObjects() == 0);
    BOOST_TEST(!TypesDll::getDownloadStreamFunction());
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(BridgeSelfTestAgainstTheAssembly, Fixture) {
  const struct {
    const wchar_t* version;
    const char* out;
    int code;
  } rows[] = {
      {L"RV2026", "TSDOTNet2Dll.dll inititialization OK", 0},
      {L"RV2025", "TSDOTNet2Dll.dll inititialization failed!", 1},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.out) {
      FakeVersionSelfTest assembly(TypesDll::DotNet::kDotNet2SelfTest, row.version);
      const JobRun run = RunJobsHere({"--test_dll"});
      BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
      // Made at all only while the job held COM.
      BOOST_TEST(assembly.made() == 1);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(DialogAssemblyCheckAgainstTheAssembly, Fixture) {
  const struct {
    const char* name;
    std::int64_t callerVersion;
    const wchar_t* assemblyVersion;
    const char* out;
    int code;
  } rows[] = {
      {"both 2026", 2026, L"RV2026", "TSDOTNETDialogsDll2026.dll inititialization OK", 0},
      {"caller of another year", 2025, L"RV2026",
       "TSDOTNETDialogsDll2026.dll inititialization failed!", 1},
      // The mismatch is logged by the check, never printed.
      {"assembly of another year", 2026, L"RV2025",
       "TSDOTNETDialogsDll2026.dll inititialization failed!", 1},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      FakeVersionSelfTest assembly(TypesDll::DotNet::kDialogsSelfTest, row.assemblyVersion);
      FakeDialogCaller caller;
      caller.Answer(tessaron_test::DialogSlot::kIsWPFInitialized,
                    BridgeAnswer::Number(row.callerVersion));
      const JobRun run = RunJobsHere({"--test_dialogsdll"});
      BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
      BOOST_TEST(caller.ObjectsMade() == 1);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(DesktopRuntimeByVersionPrefix, Fixture) {
  const std::string sharedfx =
      "SOFTWARE\\WOW6432Node\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\";
  const platform::DWORD one = 1;
  for (const char* family :
       {"Microsoft.WindowsDesktop.App\\8.0.11", "Microsoft.NETCore.App\\9.0.0"}) {
    const std::string entry(family);
    const std::size_t slash = entry.find('\\');
    BOOST_TEST_REQUIRE(
        platform::RegSetKeyValueA(
            platform::HKEY_LOCAL_MACHINE, (sharedfx + entry.substr(0, slash)).c_str(),
            entry.substr(slash + 1).c_str(), platform::REG_DWORD,
            reinterpret_cast<const std::uint8_t*>(&one), sizeof one) == platform::ERROR_SUCCESS);
  }
  const struct {
    const char* version;
    const char* out;
    int code;
  } rows[] = {
      {"8", "Installed", 0},         {"8.0.11", "Installed", 0}, {"", "Installed", 0},
      {"8.0.2", "Not installed", 1}, {"9", "Not installed", 1},  // the core runtime is not the
                                                                 // desktop one
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("--dotnet " << row.version) {
      const JobRun run = RunJobsHere({"--dotnet", row.version});
      BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
    }
  }
}

// The check only reads the machine's settings: where no settings store
// exists yet (a first run, as root too), it leaves none behind.
BOOST_FIXTURE_TEST_CASE(DesktopRuntimeCheckLeavesNoSettingsStore, Fixture) {
  tessaron_test::ScratchDir scratch;
  const std::string folder = scratch.File("registry");
  {
    tessaron_test::EnvVar relocated("TESSARON_REGISTRY_DIR", folder.c_str());
    platform::ResetRegistryStores();
    const JobRun run = RunJobsHere({"--dotnet", "6.0"});
    BOOST_TEST(run.out == "Not installed");
    BOOST_TEST(run.code == 1);
  }
  platform::ResetRegistryStores();
  BOOST_TEST(!boost::filesystem::exists(folder));
}
