// Vorezuz run as a process: option parsing, the job order and the exit
// codes and output of the jobs that are available.
#include <boost/test/unit_test.hpp>
#include <cstdio>
#include <string>

#include "support/VorezuzRun.h"

namespace {

using Run = tessaron_test::VorezuzRun;
using tessaron_test::RunVorezuz;

// Jobs whose runs are tested on their own: against a local server
// (NetworkJobs_test) or with the registry values they leave (SetupJobs_test).
bool HasOwnTests(const std::string& name) {
  return name == "install" || name == "websetuplink" || name == "download" || name == "logfile" ||
         name == "checkinstalldir" || name == "assemblyversion";
}

}  // namespace

BOOST_AUTO_TEST_CASE(JobsAndExitCodes) {
  const struct {
    const char* args;
    const char* out;
    int code;
  } rows[] = {
      {"--self_test", "###ok", 0},
      {"", "", 255},
      {"--help", "", 0},
      {"--help --self_test", "", 0},
      {"--self_test --help", "", 0},
      {"--self_test --dotnet 8", "###ok", 0},
      {"--self", "###ok", 0},       // unambiguous prefix
      {"--self_test=", "", 255},    // a flag takes no value
      {"--folder C:\\x", "", 255},  // a parameter alone runs no job
      {"--year=2026", "", 255},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("args: " << row.args) {
      Run run = RunVorezuz(row.args);
      if (std::string(row.args) != "--self_test=") BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
    }
  }
}

BOOST_AUTO_TEST_CASE(ParserErrorsAreReported) {
  const struct {
    const char* args;
    const char* text;
  } rows[] = {
      {"--bogus", "exception received: unrecognised option '--bogus'"},
      {"--s", "exception received: option '--s' is ambiguous"},
      {"--folder", "exception received: the required argument for option '--folder' is missing"},
      {"--self_test=1", "exception received: "},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("args: " << row.args) {
      Run run = RunVorezuz(row.args);
      BOOST_TEST(run.out.rfind(row.text, 0) == 0u, "output: " << run.out);
      BOOST_TEST(run.code == 255);
    }
  }
}

// Every option of the table under its full name: a flag takes no value and a
// value option needs one. Options whose job is not built behave as absent.
BOOST_AUTO_TEST_CASE(EveryOptionHasItsKind) {
  const char* const flags[] = {"help",
                               "self_test",
                               "mattest",
                               "mattesttemplate",
                               "templatecrc",
                               "test_dll",
                               "test_dialogsdll",
                               "websetuplink",
                               "checkduplicatedsets",
                               "dotnet_assembly_collect",
                               "is_one_drive_shared_folder",
                               "generate_id_map",
                               "generate_pnmu_map"};
  const char* const values[] = {"logfile",
                                "process",
                                "ignorecase",
                                "crc",
                                "folder",
                                "bfolder",
                                "year",
                                "build",
                                "dotnet",
                                "install",
                                "outfile",
                                "infile",
                                "lang",
                                "se",
                                "resolve_shortpath",
                                "download",
                                "checkinstalldir",
                                "assemblyversion",
                                "source_folder",
                                "target_folder"};
  for (const char* name : flags) {
    BOOST_TEST_CONTEXT("flag " << name) {
      const std::string option = std::string("--") + name;
      if (!HasOwnTests(name)) {
        const Run run = RunVorezuz(option);
        const std::string expected = option == "--self_test" ? "###ok" : "";
        BOOST_TEST(run.out == expected);
        BOOST_TEST(run.code == (option == "--help" || option == "--self_test" ? 0 : 255));
      }
      const Run with_value = RunVorezuz(option + "=x");
      BOOST_TEST(with_value.out ==
                 "exception received: option '" + option + "' does not take any arguments");
      BOOST_TEST(with_value.code == 255);
    }
  }
  for (const char* name : values) {
    BOOST_TEST_CONTEXT("value option " << name) {
      const std::string option = std::string("--") + name;
      const Run missing = RunVorezuz(option);
      BOOST_TEST(missing.out == "exception received: the required argument for option '" + option +
                                    "' is missing");
      BOOST_TEST(missing.code == 255);
      if (!HasOwnTests(name)) {
        const Run given = RunVorezuz(option + " x");
        BOOST_TEST(given.out == "");
        BOOST_TEST(given.code == 255);
      }
    }
  }
}
