// Vorezuz run as a process: option parsing, the job order and the exit
// codes and output of the jobs that are available.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <boost/test/unit_test.hpp>

namespace {

struct Run {
  std::string out;
  int code;
};

Run RunVorezuz(const std::string& args) {
  std::string command = std::string("'") + VOREZUZ_PATH + "' " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  BOOST_REQUIRE(pipe != nullptr);
  Run run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  return run;
}

}  // namespace

BOOST_AUTO_TEST_CASE(JobsAndExitCodes) {
  const struct { const char* args; const char* out; int code; } rows[] = {
      {"--self_test", "###ok", 0},
      {"", "", 255},
      {"--help", "", 0},
      {"--help --self_test", "", 0},
      {"--self_test --help", "", 0},
      {"--self_test --dotnet 8", "###ok", 0},
      {"--self", "###ok", 0},             // unambiguous prefix
      {"--self_test=", "", 255},          // a flag takes no value
      {"--folder C:\\x", "", 255},        // a parameter alone runs no job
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
  const struct { const char* args; const char* text; } rows[] = {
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
