// Runs the Vorezuz program as a process, as installers and scripts do, and
// collects its standard output and exit code.
#ifndef TESTS_SUPPORT_VOREZUZRUN_H_
#define TESTS_SUPPORT_VOREZUZRUN_H_

#include <string>

namespace tessaron_test {

struct VorezuzRun {
  std::string out;  // standard output; standard error is dropped
  int code;         // the exit status (0 to 255), -1000 when it did not exit
};

// Runs Vorezuz with `args`, a shell command-line fragment (quote values
// yourself), in `folder` when given, else in the test's current folder. The
// process inherits the environment, so it sees the test's registry store.
// With `deadline_seconds` above 0 a run that has not ended by then is
// killed and gives the code 137 (128 + SIGKILL), so a job that waits for
// ever fails the test instead of hanging it.
VorezuzRun RunVorezuz(const std::string& args, const std::string& folder = std::string(),
                      int deadline_seconds = 0);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_VOREZUZRUN_H_
