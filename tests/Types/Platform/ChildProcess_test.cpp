/*
 * Tests platform::ChildProcess on a POSIX system: starting a program from a Windows-style command
 * line, reading its exit status, refusing bad starts, and what happens to children when their
 * objects go away. The ArgvRecord helper supplies a recorder program that reports the arguments it
 * received, so the first test can compare them with the expected split.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Process.h"
#include "support/ArgvRecord.h"
#include "support/ProcessGone.h"

using tessaron_test::ProcessGone;

BOOST_AUTO_TEST_CASE(ArgumentsAsBehindAWindowsProgram) {
  tessaron_test::ArgvRecord record;
  // The folder name has a blank, so the program path itself must survive quoting.
  const std::string program = record.InstallRecorder("dir with blank/rec.exe");
  platform::ChildProcess child;
  BOOST_REQUIRE(child.Start(platform::FromNativePathW(program),
                            L"7 -5 \"C:\\\\a b\\\\x.xml\" \"q\\\"uote\" S$_"));
  BOOST_TEST(child.valid());
  int status = -1;
  BOOST_TEST(child.Wait(&status));
  BOOST_TEST((WIFEXITED(status) && WEXITSTATUS(status) == 0));
  BOOST_TEST(!child.valid());
  std::vector<std::string> args;
  std::string fds;
  BOOST_REQUIRE(record.Wait(&args, &fds));
  // Inside quotes, a doubled backslash not followed by a quote stays as two backslashes, and \"
  // yields a literal quote.
  const std::vector<std::string> expected = {program,   "7",  "-5", "C:\\\\a b\\\\x.xml",
                                             "q\"uote", "S$_"};
  BOOST_TEST(args == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ExitCodeEndAndRefusals) {
  tessaron_test::ArgvRecord record;
  platform::ChildProcess child;
  // An object that holds no process counts as ended, and Wait refuses it.
  BOOST_TEST(child.HasEnded());  // nothing held
  BOOST_TEST(!child.Wait(nullptr));
  BOOST_REQUIRE(child.Start({ARGV_RECORDER_PATH, "--exit7"}));
  while (!child.HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  BOOST_TEST(child.HasEnded());  // asking does not reap it
  int status = 0;
  BOOST_TEST(child.Wait(&status));
  BOOST_TEST(WEXITSTATUS(status) == 7);

  BOOST_TEST(!child.Start(std::vector<std::string>{}));
  BOOST_TEST(!child.Start({"/nonexistent/program"}));
  BOOST_TEST(!child.Start(L"C:\\nonexistent\\program.exe", L""));
  // A command line with an embedded zero character is refused.
  BOOST_TEST(!child.Start(platform::FromNativePathW(ARGV_RECORDER_PATH), std::wstring(L"a\0b", 3)));
  BOOST_TEST(!child.valid());
}

BOOST_AUTO_TEST_CASE(ReleasedChildrenAreReaped) {
  tessaron_test::ArgvRecord record;
  uint32_t running = 0;
  uint32_t ended = 0;
  {
    platform::ChildProcess sleeper;
    BOOST_REQUIRE(sleeper.Start({"/bin/sleep", "0.3"}));
    running = sleeper.pid();
    // Moving hands over the process, leaving the source holding none.
    platform::ChildProcess moved(std::move(sleeper));
    BOOST_TEST(!sleeper.valid());
    BOOST_TEST(moved.pid() == running);

    platform::ChildProcess quick;
    BOOST_REQUIRE(quick.Start({ARGV_RECORDER_PATH}));
    ended = quick.pid();
    while (!quick.HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }  // both go: one has ended, one still runs
  // After the scope, neither id may remain, whether its child had ended or was still running.
  BOOST_TEST(ProcessGone(ended));
  BOOST_TEST(ProcessGone(running));
}
