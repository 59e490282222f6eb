/*
 * Tests the process helpers. They cover splitting and quoting command lines by Windows rules, and
 * spawning a program from an argv with no shell, optionally with pipes as its standard input and
 * output. They also cover timed pipe reads, writes and waits, and killing, releasing and reaping
 * children. StartCommandLine splits a Windows line and maps its program path to a native one, and
 * there are queries for the process list, start times, the host name, kernel release numbers and
 * this process's own command line. Many cases run ArgvRecord's recorder, which reports its argv
 * and open descriptors for the test to read back with Wait.
 */
#include "Types/Platform/Process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <ctime>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "support/ArgvRecord.h"
#include "support/ProcessGone.h"

namespace {

using Args = std::vector<std::wstring>;

struct SplitCase {
  const wchar_t* line;
  Args args;
};

// A surrogate pair (U+1F600) as two UTF-16 units.
std::wstring Smiley() { return std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}; }

using tessaron_test::ProcessGone;

}  // namespace

BOOST_AUTO_TEST_CASE(SplitsByTheWindowsRules) {
  // Worked example: the source text p a\\"b c" has two backslashes before a quote, which give one
  // backslash and open a quoted part, so the argument is a\b c. A leading space ends an empty
  // program name, so " prog" yields "" first.
  const SplitCase cases[] = {
      {L"", {}},
      {L"prog", {L"prog"}},
      {L"prog a b", {L"prog", L"a", L"b"}},
      {L"prog \t a\t\tb  ", {L"prog", L"a", L"b"}},
      {L" prog", {L"", L"prog"}},
      {L"\"C:\\Program Files\\x.exe\" a", {L"C:\\Program Files\\x.exe", L"a"}},
      // The program: quotes toggle anywhere, backslashes are plain.
      {L"C:\\a\" b\"\\c.exe x", {L"C:\\a b\\c.exe", L"x"}},
      {L"\"C:\\dir\\\\\" x", {L"C:\\dir\\\\", L"x"}},
      {L"p \"a b\" c", {L"p", L"a b", L"c"}},
      {L"p a\"b c\"d", {L"p", L"ab cd"}},
      {L"p \"\"", {L"p", L""}},
      {L"p \"\" x", {L"p", L"", L"x"}},
      {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
      // Backslashes: 2n before a quote give n and toggle; 2n+1 give n and a quote.
      {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
      {L"p a\\\"b", {L"p", L"a\"b"}},
      {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
      {L"p a\\b\\\\c", {L"p", L"a\\b\\\\c"}},
      {L"p \"C:\\dir\\\\\"", {L"p", L"C:\\dir\\"}},
      {L"p a\\\\", {L"p", L"a\\\\"}},
      // A pair of quotes inside quotes is one literal quote.
      {L"p \"a\"\"b\" c", {L"p", L"a\"b", L"c"}},
      {L"p \"a\"\"\" b", {L"p", L"a\"", L"b"}},
      {L"p a\"\"b", {L"p", L"ab"}},
  };
  // The rows carry no label, so the row index is used as the context.
  int row = 0;
  for (const SplitCase& c : cases) {
    BOOST_TEST_CONTEXT("row " << row++) {
      BOOST_TEST(platform::SplitWindowsCommandLine(c.line) == c.args,
                 boost::test_tools::per_element());
    }
  }
  // Units count, not characters: a surrogate pair stays two units.
  BOOST_TEST(platform::SplitWindowsCommandLine(L"p " + Smiley()) == (Args{L"p", Smiley()}),
             boost::test_tools::per_element());
}

// The recorder sits in a path with spaces. The arguments include a space, an empty string, quotes
// and shell metacharacters, and all of them come back byte for byte, so no shell reinterprets
// them. The true argument waits for the child and fills status.
BOOST_AUTO_TEST_CASE(SpawnPassesArgumentsAndNothingElse) {
  tessaron_test::ArgvRecord record;
  const std::string program = record.InstallRecorder("tools dir/rec order");
  int status = -1;
  uint32_t pid = 0;
  const std::vector<std::string> argv = {program, "a b", "", "\"q\"", "$HOME;|*"};
  BOOST_TEST_REQUIRE(platform::SpawnProcess(argv, true, &status, &pid));
  BOOST_TEST(pid != 0u);
  BOOST_TEST(WIFEXITED(status));
  BOOST_TEST(WEXITSTATUS(status) == 0);
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  BOOST_TEST(got == argv, boost::test_tools::per_element());
  // Only the three standard streams, all on /dev/null.
  BOOST_TEST(fds == "0 /dev/null\n1 /dev/null\n2 /dev/null\n");
}

BOOST_AUTO_TEST_CASE(SpawnReportsTheExitStatusAndFailures) {
  tessaron_test::ArgvRecord record;
  int status = -1;
  BOOST_TEST_REQUIRE(
      platform::SpawnProcess({ARGV_RECORDER_PATH, "--exit7"}, true, &status, nullptr));
  BOOST_TEST(WEXITSTATUS(status) == 7);

  // The failures are: an empty argv, an empty program, a missing file and an unknown bare name.
  // The unknown name fails even without waiting, so that failure is reported at spawn time.
  BOOST_TEST(!platform::SpawnProcess({}, true, nullptr, nullptr));
  BOOST_TEST(!platform::SpawnProcess({""}, true, nullptr, nullptr));
  BOOST_TEST(!platform::SpawnProcess({record.dir().File("missing")}, true, nullptr, nullptr));
  BOOST_TEST(!platform::SpawnProcess({"tessaron-no-such-program"}, false, nullptr, nullptr));
  BOOST_TEST(!platform::SpawnProcess({ARGV_RECORDER_PATH, std::string("a\0b", 3)}, true, nullptr,
                                     nullptr));
  // Not executable.
  tessaron_test::WriteFileBytes(record.dir().File("plain"), "#!/bin/sh\n");
  BOOST_TEST(!platform::SpawnProcess({record.dir().File("plain")}, true, nullptr, nullptr));
  // A bare name is looked up in PATH.
  BOOST_TEST(platform::SpawnProcess({"true"}, true, &status, nullptr));
  BOOST_TEST(WEXITSTATUS(status) == 0);
}

// The child is not waited for, yet after it has reported, ProcessGone shows that it no longer
// exists as a zombie child.
BOOST_AUTO_TEST_CASE(ChildNotWaitedForIsReaped) {
  tessaron_test::ArgvRecord record;
  uint32_t pid = 0;
  BOOST_TEST_REQUIRE(platform::SpawnProcess({ARGV_RECORDER_PATH}, false, nullptr, &pid));
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST(record.Wait(&got, &fds));
  // A zombie stays a child of this process until it is reaped.
  BOOST_TEST(ProcessGone(pid));
}

BOOST_AUTO_TEST_CASE(PipedChildGetsPipesInPlaceOfStandardStreams) {
  tessaron_test::ArgvRecord record;
  platform::ChildPipes pipes;
  uint32_t pid = 0;
  BOOST_TEST_REQUIRE(platform::SpawnPiped({ARGV_RECORDER_PATH, "x"}, true, true, &pipes, &pid));
  BOOST_TEST(pipes.input >= 0);
  BOOST_TEST(pipes.output >= 0);
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  // Standard input and output are pipes, standard error is /dev/null, and there is no descriptor
  // 3, so no other descriptor reaches the child.
  BOOST_TEST(fds.find("0 pipe:") == 0u);
  BOOST_TEST(fds.find("\n1 pipe:") != std::string::npos);
  BOOST_TEST(fds.find("\n2 /dev/null\n") != std::string::npos);
  BOOST_TEST(fds.find("\n3 ") == std::string::npos);
  ::close(pipes.input);
  ::close(pipes.output);
  int status = -1;
  BOOST_TEST(platform::WaitProcessFor(pid, 10000, &status));
  BOOST_TEST(WIFEXITED(status));

  // Only the pipes asked for.
  BOOST_TEST_REQUIRE(platform::SpawnPiped({"true"}, false, false, &pipes, &pid));
  BOOST_TEST(pipes.input == -1);
  BOOST_TEST(pipes.output == -1);
  BOOST_TEST(platform::WaitProcessFor(pid, 10000, nullptr));
  BOOST_TEST(!platform::SpawnPiped({"tessaron-no-such-program"}, true, true, &pipes, &pid));
  BOOST_TEST(pipes.input == -1);
  BOOST_TEST(pipes.output == -1);
}

BOOST_AUTO_TEST_CASE(PipesCarryBytesBothWays) {
  platform::ChildPipes pipes;
  uint32_t pid = 0;
  BOOST_TEST_REQUIRE(platform::SpawnPiped({"cat"}, true, true, &pipes, &pid));
  // Larger than a pipe's buffer, with zero bytes and no final line break:
  // the writer must wait for the reader without blocking for good.
  std::string bytes(300000, 'a');
  bytes[7] = '\0';
  bytes[200000] = '\n';
  std::string echoed;
  std::thread reader([&] { platform::ReadPipe(pipes.output, &echoed, 10000); });
  BOOST_TEST(platform::WritePipe(pipes.input, bytes, 10000));
  ::close(pipes.input);
  reader.join();
  ::close(pipes.output);
  BOOST_TEST((echoed == bytes));
  int status = -1;
  BOOST_TEST(platform::WaitProcessFor(pid, 10000, &status));
  BOOST_TEST(WEXITSTATUS(status) == 0);
}

BOOST_AUTO_TEST_CASE(PipeWaitsEndInTime) {
  // A child that neither reads, writes nor ends.
  platform::ChildPipes pipes;
  uint32_t pid = 0;
  BOOST_TEST_REQUIRE(platform::SpawnPiped({"sleep", "30"}, true, true, &pipes, &pid));
  const auto start = std::chrono::steady_clock::now();
  std::string got;
  BOOST_TEST(!platform::ReadPipe(pipes.output, &got, 100));
  // 1 MiB cannot fit in a pipe that no one reads, so the write runs into its 100 ms limit. Each of
  // the three waits is bounded, and the total stays well under 5 seconds.
  BOOST_TEST(!platform::WritePipe(pipes.input, std::string(1 << 20, 'x'), 100));
  BOOST_TEST(!platform::WaitProcessFor(pid, 100, nullptr));
  BOOST_TEST((std::chrono::steady_clock::now() - start < std::chrono::seconds(5)));
  platform::KillProcess(pid);
  BOOST_TEST(ProcessGone(pid));
  ::close(pipes.input);
  ::close(pipes.output);

  // A reader that has gone: the write fails and no SIGPIPE ends this test.
  BOOST_TEST_REQUIRE(platform::SpawnPiped({"true"}, true, false, &pipes, &pid));
  BOOST_TEST(platform::WaitProcessFor(pid, 10000, nullptr));
  BOOST_TEST(!platform::WritePipe(pipes.input, "text", 1000));
  ::close(pipes.input);
  sigset_t pending;
  sigpending(&pending);
  BOOST_TEST(sigismember(&pending, SIGPIPE) == 0);

  // A child left to run on is reaped when it ends.
  BOOST_TEST_REQUIRE(platform::SpawnPiped({"sleep", "0.05"}, false, false, &pipes, &pid));
  // After ReleaseProcess nothing waits for the child here, but it is still reaped when it ends.
  platform::ReleaseProcess(pid);
  BOOST_TEST(ProcessGone(pid));
}

BOOST_AUTO_TEST_CASE(CommandLineMapsTheProgramAndSplitsArguments) {
  tessaron_test::ArgvRecord record;
  const std::string program = record.InstallRecorder("my tools/rec order");
  const std::wstring windows_program = platform::FromNativePathW(program);
  // The program is the Windows form of a native path with spaces, so it must be quoted. a\"q is an
  // escaped quote, and the surrogate pair comes back as the four UTF-8 bytes of U+1F600. Only the
  // program is mapped: C:\x\y stays as written.
  const std::wstring line =
      L"\"" + windows_program + L"\" plain \"two words\" a\\\"q " + Smiley() + L" C:\\x\\y";
  BOOST_TEST_REQUIRE(platform::StartCommandLine(line, true, nullptr, nullptr));
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  const std::vector<std::string> expected = {
      program, "plain", "two words", "a\"q", "\xF0\x9F\x98\x80", "C:\\x\\y"};
  BOOST_TEST(got == expected, boost::test_tools::per_element());

  // The failures are: an empty line, a leading space (an empty program), an embedded NUL, a drive
  // with no mapping, and a missing program.
  BOOST_TEST(!platform::StartCommandLine(L"", true, nullptr, nullptr));
  BOOST_TEST(!platform::StartCommandLine(L" " + windows_program, true, nullptr, nullptr));
  BOOST_TEST(!platform::StartCommandLine(std::wstring(L"true\0x", 6), true, nullptr, nullptr));
  // A drive the mapper does not know does not exist.
  BOOST_TEST(!platform::StartCommandLine(L"Q:\\tool.exe", true, nullptr, nullptr));
  BOOST_TEST(!platform::StartCommandLine(windows_program + L"-missing", false, nullptr, nullptr));
}

BOOST_AUTO_TEST_CASE(ListsProcessesWithFullNames) {
  // This program's name is longer than the kernel's 15-byte short name.
  std::vector<platform::ProcessEntry> processes;
  // The entries come sorted by strictly rising pid, and each has a name. This program's own entry
  // carries the full 27-character name.
  BOOST_TEST_REQUIRE(platform::ListProcesses(&processes));
  BOOST_TEST(processes.size() > 1u);
  bool found_self = false;
  for (std::size_t i = 0; i < processes.size(); ++i) {
    if (i > 0) BOOST_TEST(processes[i - 1].pid < processes[i].pid);
    BOOST_TEST(!processes[i].name.empty());
    if (processes[i].pid == static_cast<uint32_t>(::getpid())) {
      found_self = true;
      BOOST_TEST(processes[i].name == "Types_Platform_Process_test");
    }
  }
  BOOST_TEST(found_self);
}

BOOST_AUTO_TEST_CASE(StartTimeOfOwnAndUnknownProcesses) {
  // The start time is in seconds since the epoch and must fall within the last ten minutes. Pids
  // 0, negative and 0x7FFFFFFF give 0.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const int64_t started = platform::ProcessStartTime(static_cast<int32_t>(::getpid()));
  BOOST_TEST(started <= now + 1);
  BOOST_TEST(started >= now - 600);
  BOOST_TEST(platform::ProcessStartTime(0) == 0);
  BOOST_TEST(platform::ProcessStartTime(-5) == 0);
  BOOST_TEST(platform::ProcessStartTime(0x7FFFFFFF) == 0);
}

BOOST_AUTO_TEST_CASE(HostNameIsShort) {
  // The name is the short host name, with no domain part after a dot.
  const std::string name = platform::HostName();
  BOOST_TEST(!name.empty());
  BOOST_TEST(name.find('.') == std::string::npos);
}

BOOST_AUTO_TEST_CASE(KernelReleaseNumbers) {
  struct Row {
    const char* release;
    uint32_t major, minor, build;
  };
  // Each field is clamped to 65535 rather than wrapping, so even a 20-digit field gives 65535.
  // Text that is not a number gives 0, and fields past the third are ignored. In "3..7" the empty
  // field ends parsing, so both minor and build are 0.
  const Row rows[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft", 5, 15, 153},
      {"4.19", 4, 19, 0},
      {"", 0, 0, 0},
      {"x", 0, 0, 0},
      {"99999999999999999999.70000.65535", 65535, 65535, 65535},
      {"3..7", 3, 0, 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("release " << row.release) {
      const platform::OsVersion v = platform::ParseKernelRelease(row.release);
      BOOST_TEST(v.family == 0);
      BOOST_TEST(v.major == row.major);
      BOOST_TEST(v.minor == row.minor);
      BOOST_TEST(v.build == row.build);
    }
  }
  // This queries the running kernel, whose major number must be nonzero.
  platform::OsVersion system;
  BOOST_TEST(platform::QueryOsVersion(&system));
  BOOST_TEST(system.family == 0);
  BOOST_TEST(system.major > 0u);
}

BOOST_AUTO_TEST_CASE(QuotedArgumentsComeBackWhole) {
  const std::wstring arguments[] = {
      L"",          L"plain",      L"two words", L"in\"side",   L"\" --extra \"",
      L"folder\\",  L"folder\\\\", L"a\\\"b",    L"a\\\\\"b c", L"\\\\server\\share\\",
      L"tab\there", L"\"",         L"\\",        L"\"\""};
  for (const std::wstring& argument : arguments) {
    BOOST_TEST_CONTEXT("argument " << std::distance(arguments, &argument)) {
      // Each argument is quoted and placed between two others. Splitting the line must give it
      // back unchanged, with its neighbours intact.
      const std::wstring line = L"p " + platform::QuoteWindowsArgument(argument) + L" next";
      BOOST_TEST(platform::SplitWindowsCommandLine(line) == (Args{L"p", argument, L"next"}),
                 boost::test_tools::per_element());
    }
  }
  BOOST_TEST(platform::QuoteWindowsArgument(L"C:\\a b\\") == L"\"C:\\a b\\\\\"");
}

BOOST_AUTO_TEST_CASE(ProcessCommandLineIsWhatMainReceived) {
  const auto& master = boost::unit_test::framework::master_test_suite();
  std::vector<std::string> expected;
  // The framework takes its own options out of argv; the kernel's copy
  // still holds them, so compare the program and what follows it there.
  const std::vector<std::string> args = platform::ProcessCommandLine();
  BOOST_REQUIRE(!args.empty());
  BOOST_TEST(args[0] == master.argv[0]);
  for (int i = 1; i < master.argc; ++i) {
    BOOST_TEST((std::find(args.begin(), args.end(), master.argv[i]) != args.end()), master.argv[i]);
  }
}
