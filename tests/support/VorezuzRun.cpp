/*
 * Builds a shell command from the Vorezuz path and arguments, optionally wrapped in timeout and
 * prefixed by a cd, runs it through popen and appends standard output until the stream ends.
 */
#include "support/VorezuzRun.h"

#include <sys/wait.h>

#include <boost/test/unit_test.hpp>
#include <cstdio>
#include <string>

namespace tessaron_test {

VorezuzRun RunVorezuz(const std::string& args, const std::string& folder, int deadline_seconds) {
  std::string command = std::string("'") + VOREZUZ_PATH + "' " + args + " 2>/dev/null";
  if (deadline_seconds > 0) {
    command = "timeout -s KILL " + std::to_string(deadline_seconds) + " " + command;
  }
  if (!folder.empty()) command = "cd '" + folder + "' && " + command;
  FILE* pipe = popen(command.c_str(), "r");
  BOOST_REQUIRE(pipe != nullptr);
  VorezuzRun run;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // A timeout kill still arrives here as a normal exit with 137; -1000 comes only when the shell
  // itself did not exit normally.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  return run;
}

}  // namespace tessaron_test
