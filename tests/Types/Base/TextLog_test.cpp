// The text log: the line form, line ends, rotation, the pending queue, the
// default paths, dumps, searching, and many threads writing at once.
#include "Types/Base/TextLog.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/ProcessSettings.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/LogLine.h"
#include "Types/Base/internal/TextLog.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Types/Platform/internal/System.h"
#include "support/CallsRefused.h"
#include "support/CancelledThread.h"
#include "support/FileSizeLimit.h"
#include "support/ForkedProcesses.h"
#include "support/HeldAppendLock.h"
#include "support/LogCapture.h"
#include "support/NonFileEntries.h"
#include "support/ScopedTimeZone.h"
#include "support/SleepingCall.h"

using tessaron_test::LogCapture;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;
using TypesDll::Log::VELError;

namespace {

// The prefix of a line written now by this thread, as a pattern.
std::string PrefixPattern() {
  return std::to_string(platform::CurrentProcessId()) + " : " +
         std::to_string(platform::CurrentThreadId()) +
         " \\t(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
         "\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} ";
}

bool Matches(const std::string& text, const std::string& pattern) {
  return boost::regex_match(text, boost::regex(pattern));
}

void SetLogFolder(const std::string& folder) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026),
      "LogFolder", folder, 256));
}

}  // namespace

BOOST_AUTO_TEST_SUITE(TextLogLines)

BOOST_AUTO_TEST_CASE(TimeTextsAreZeroPaddedWithEnglishNames) {
  tessaron_test::ScopedTimeZone utc("UTC");
  BOOST_TEST(TypesDll::Log::detail::AscTimeText(0) == "Thu Jan 01 00:00:00 1970\n");
  BOOST_TEST(TypesDll::Log::detail::AscTimeText(1796367909) == "Fri Dec 04 07:05:09 2026\n");
  BOOST_TEST(TypesDll::Log::detail::MillisecondTimeText(1796367909, 5) ==
             "Fri Dec 04 07:05:09.5 2026 ");
  BOOST_TEST(TypesDll::Log::detail::MillisecondTimeText(1796367909, 999) ==
             "Fri Dec 04 07:05:09.999 2026 ");
}

BOOST_FIXTURE_TEST_CASE(LineFeedsBecomeBlanksAndCarriageReturnsStay, LogCapture) {
  LogError(std::string("two\nwords"));
  LogError(std::string("keep\rreturn"));
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(Matches(lines[0], PrefixPattern() + "two words"));
  BOOST_TEST(Matches(lines[1], PrefixPattern() + "keep\rreturn"));
  // Each line ends with CR LF, nothing else breaks a line.
  BOOST_TEST(MainLog().size() == lines[0].size() + lines[1].size() + 4);
}

BOOST_FIXTURE_TEST_CASE(SplitLinesGivesOneLinePerPieceWithOnePrefix, LogCapture) {
  LogError(std::string("first\nsecond\n"), true);
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 3u);
  BOOST_TEST(Matches(lines[0], PrefixPattern() + "first"));
  BOOST_TEST(Matches(lines[1], PrefixPattern() + "second"));
  BOOST_TEST(Matches(lines[2], PrefixPattern()));
  BOOST_TEST(lines[0].substr(0, lines[2].size()) == lines[2]);
}

BOOST_FIXTURE_TEST_CASE(TimeStampRawAndWideForms, LogCapture) {
  const std::string path = "D:\\main.log";
  VELError(path.c_str(), "stamped", 0, true);
  VELError(path.c_str(), "just\nthis", 0, false, false, true);
  VELError(path.c_str(), L"wide \u00fc", 0, false);
  VELError(path.c_str(), "ansi \xE9", 0);
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 4u);
  BOOST_TEST(
      Matches(lines[0], std::to_string(platform::CurrentProcessId()) +
                            " : \\d+ \\t\\w{3} \\w{3} \\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{1,3} "
                            "\\d{4} stamped"));
  BOOST_TEST(lines[1] == "just this");
  BOOST_TEST(Matches(lines[2], PrefixPattern() + "wide \xC3\xBC"));
  BOOST_TEST(Matches(lines[3], PrefixPattern() + "ansi \xC3\xA9"));
}

BOOST_FIXTURE_TEST_CASE(BinaryDumpSpansTwoLines, LogCapture) {
  const std::uint8_t bytes[] = {0x4D, 0x5A};
  char address[32];
  std::snprintf(address, sizeof address, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(bytes)));
  VELError("D:\\main.log", bytes, 2, 0, false);
  VELError("D:\\main.log", bytes, 0, 0, false);  // nothing for a count of 0
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(Matches(lines[0], " Dump at " + std::string(address) +
                                   ": \\w{3} \\w{3} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"));
  BOOST_TEST(lines[1] == "0x00004D 0x00005A");
}

BOOST_FIXTURE_TEST_CASE(FindMessageIgnoresCase, LogCapture) {
  LogError(std::string("Something FAILED badly"));
  VELError log("D:\\main.log", static_cast<const char*>(nullptr), 0);
  BOOST_TEST(log.FindMessage(L"something failed"));
  BOOST_TEST(!log.FindMessage(L"absent"));
  BOOST_TEST(!log.FindMessage(L""));
  BOOST_TEST(!log.FindMessage(nullptr));
  VELError missing("D:\\none.log", static_cast<const char*>(nullptr), 0);
  BOOST_TEST(!missing.FindMessage(L"something"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TextLogFiles)

BOOST_FIXTURE_TEST_CASE(DefaultPathsFollowTheLogFolder, LogCapture) {
  TypesDll::Log::detail::ResetTextLog();
  BOOST_TEST(TypesDll::Log::getLocalFile() == ".\\unnamed.log");
  BOOST_TEST(TypesDll::Log::getLocalCommandFile() == ".\\command.log");

  TypesDll::Log::detail::ResetTextLog();
  SetLogFolder("D:\\logs");
  BOOST_TEST(TypesDll::Log::getLocalFile() == "D:\\logs\\unnamed.log");
  BOOST_TEST(TypesDll::Log::getLocalCommandFile() == "D:\\logs\\command.log");
  SetLogFolder("D:\\other\\");  // kept once computed
  BOOST_TEST(TypesDll::Log::getLocalFile() == "D:\\logs\\unnamed.log");

  TypesDll::Log::setLocalFile(L"sub.log");  // relative: below the folder, read again
  BOOST_TEST(TypesDll::Log::getLocalFile() == "D:\\other\\sub.log");
  TypesDll::Log::setLocalFile(L"D:\\abs.log");
  BOOST_TEST(TypesDll::Log::getLocalFile() == "D:\\abs.log");
}

BOOST_FIXTURE_TEST_CASE(CommandLogIsItsOwnFile, LogCapture) {
  TypesDll::Log::detail::ResetTextLog();
  SetLogFolder("D:\\");
  TypesDll::Log::LogCommand("a command");
  const auto lines = Lines(ReadFileBytes(dir.File("command.log")));
  BOOST_REQUIRE_EQUAL(lines.size(), 1u);
  BOOST_TEST(Matches(lines[0], PrefixPattern() + "a command"));
}

BOOST_FIXTURE_TEST_CASE(LinesWaitForAFileThatOpens, LogCapture) {
  TypesDll::Log::setLocalFile(L"D:\\missing\\a.log");
  LogError(std::string("one"));
  LogError(std::string("two"));
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 2u);
  TypesDll::Log::setLocalFile(L"D:\\main.log");
  LogError(std::string("three"));
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 3u);
  BOOST_TEST(lines[0].substr(lines[0].size() - 3) == "one");
  BOOST_TEST(lines[1].substr(lines[1].size() - 3) == "two");
  BOOST_TEST(lines[2].substr(lines[2].size() - 5) == "three");
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 0u);
}

// A log file without its owner's write bit is read-only, for root too: it
// is not written into, and the lines wait for the next log that opens.
BOOST_FIXTURE_TEST_CASE(ReadOnlyLogIsNotWrittenInto, LogCapture) {
  WriteFileBytes(dir.File("main.log"), "kept\r\n");
  BOOST_REQUIRE(::chmod(dir.File("main.log").c_str(), 0444) == 0);
  LogError(std::string("one"));
  const std::uint8_t bytes[] = {0x4D};
  VELError("D:\\main.log", bytes, 1, 0, false);
  BOOST_TEST(MainLog() == "kept\r\n");
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 1u);
  TypesDll::Log::setLocalFile(L"D:\\other.log");
  LogError(std::string("two"));
  const auto lines = Lines(ReadFileBytes(dir.File("other.log")));
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(lines[0].substr(lines[0].size() - 3) == "one");
  BOOST_TEST(lines[1].substr(lines[1].size() - 3) == "two");
}

// A log file that is a named pipe no one reads is a file that does not
// open: no writer waits for a reader (holding the log's lock, so that every
// other writer would wait too), and the lines stay queued. The calls run
// under a deadline.
BOOST_FIXTURE_TEST_CASE(ANamedPipeNoOneReadsKeepsTheLinesQueued, LogCapture) {
  SetLogFolder("D:\\");
  BOOST_REQUIRE(::mkfifo(dir.File("main.log").c_str(), 0644) == 0);
  BOOST_REQUIRE(::mkfifo(dir.File("command.log").c_str(), 0644) == 0);
  const std::optional<std::string> pending = tessaron_test::RunWithDeadline(
      [] {
        LogError(std::string("main"));
        TypesDll::Log::LogCommand("command");
        const std::uint8_t bytes[] = {0x4D};
        VELError("D:\\main.log", bytes, 1, 0, false);
        return std::to_string(TypesDll::Log::detail::PendingLineCount());
      },
      5);
  BOOST_TEST(pending.value_or("a log call did not return") == "2");
}

// A named pipe whose other writer waits in its open for a reader is not
// opened for reading by a log write: the other writer goes on waiting,
// rather than being let through into a pipe that no one reads (where its
// write would end it). The log writes once the other writer is seen asleep
// in that open; a signal then ends the other writer's wait, and what its
// open gave tells whether the log let it through.
BOOST_FIXTURE_TEST_CASE(AnotherWriterWaitingForANamedPipesReaderGoesOnWaiting, LogCapture) {
  enum : int { kWentOnWaiting = 0, kLetThrough = 1, kNotInterrupted = 2 };
  const std::string fifo = dir.File("main.log");
  BOOST_REQUIRE(::mkfifo(fifo.c_str(), 0644) == 0);
  const pid_t writer = tessaron_test::SpawnChild([&] {
    // SIGUSR1 ends a wait in the open instead of restarting it.
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};
    sigset_t usr1;
    ::sigemptyset(&usr1);
    ::sigaddset(&usr1, SIGUSR1);
    if (::sigaction(SIGUSR1, &interrupt, nullptr) != 0 ||
        ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr) != 0) {
      return kNotInterrupted;
    }
    const platform::Descriptor fd(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.valid()) return kLetThrough;
    return errno == EINTR ? kWentOnWaiting : kNotInterrupted;
  });
  const bool waiting =
      tessaron_test::WaitUntilAsleepIn(writer, writer, [](const tessaron_test::SleepingCall& call) {
        return call.number == SYS_openat && (call.args[2] & O_ACCMODE) == O_WRONLY;
      });
  if (!waiting) {
    ::kill(writer, SIGKILL);
    tessaron_test::WaitExit(writer);
    BOOST_FAIL("the other writer was not seen waiting in its open");
  }
  LogError(std::string("line"));
  BOOST_TEST(::kill(writer, SIGUSR1) == 0);
  BOOST_TEST(tessaron_test::WaitExit(writer) == kWentOnWaiting);
}

BOOST_FIXTURE_TEST_CASE(PendingQueueDropsTheOldestBeyondItsBound, LogCapture) {
  TypesDll::Log::setLocalFile(L"D:\\missing\\a.log");
  const std::size_t extra = 5;
  for (std::size_t i = 0; i < TypesDll::Log::kMaxPendingLines + extra; ++i) {
    VELError(nullptr, ("line " + std::to_string(i)).c_str(), 0, false, false, true);
  }
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == TypesDll::Log::kMaxPendingLines);
  VELError("D:\\main.log", "last", 0, false, false, true);
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), TypesDll::Log::kMaxPendingLines);
  BOOST_TEST(lines.front() == "line " + std::to_string(extra + 1));
  BOOST_TEST(lines.back() == "last");
}

// A write that does not fit (a full disk, a file-size limit) leaves no
// part of a line in the log to have the next one glued onto it: the log
// holds whole lines only, the lines that did not fit wait in the queue as
// they do for a file that does not open, and the next write that fits puts
// them in, in order. A dump is written whole or not at all.
BOOST_FIXTURE_TEST_CASE(ALineThatDoesNotFitWaitsWhole, LogCapture) {
  constexpr int kLines = 8;  // about 90 bytes each
  const std::uint8_t dump[40] = {0x4D};
  for (const rlim_t limit : {rlim_t{190}, rlim_t{363}, rlim_t{536}}) {
    BOOST_TEST_CONTEXT("file-size limit " << limit) {
      TypesDll::Log::detail::ResetTextLog();
      TypesDll::Log::setLocalFile(L"D:\\main.log");
      ::unlink(dir.File("main.log").c_str());
      std::string before_dump;
      {
        const tessaron_test::FileSizeLimit full(limit);
        for (int i = 0; i < kLines; ++i) {
          LogError("line " + std::to_string(i) + " " + std::string(40, 'x'));
        }
        before_dump = MainLog();
        VELError("D:\\main.log", dump, sizeof dump, 0, false);
      }
      const std::string log = MainLog();
      BOOST_TEST(log == before_dump);
      BOOST_TEST(log.size() <= limit);
      BOOST_TEST(log.size() >= 2u);
      BOOST_TEST(log.compare(log.size() - 2, 2, "\r\n") == 0);
      const std::size_t written = MainLines().size();
      BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == kLines - written);

      LogError(std::string("after"));
      const auto lines = MainLines();
      BOOST_REQUIRE_EQUAL(lines.size(), static_cast<std::size_t>(kLines + 1));
      for (int i = 0; i < kLines; ++i) {
        BOOST_TEST(Matches(lines[i], PrefixPattern() + "line " + std::to_string(i) + " x{40}"));
      }
      BOOST_TEST(Matches(lines[kLines], PrefixPattern() + "after"));
    }
  }
}

// Rotation: the size test runs on the 1st, 11th, 21st ... write with a
// limit; a file above the limit moves to ".bak", replacing an older one.
BOOST_FIXTURE_TEST_CASE(RotationAtTheLimit, LogCapture) {
  struct Row {
    std::size_t size;
    bool developer;
    bool rotated;
  };
  const Row rows[] = {
      {102400, false, false},
      {102401, false, true},
      {200000, true, false},
      {512001, true, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("size " << row.size << " developer " << row.developer) {
      TypesDll::Log::detail::ResetTextLog();
      TypesDll::Log::setLocalFile(L"D:\\main.log");
      TypesDll::setDeveloperProgram(row.developer);
      WriteFileBytes(dir.File("main.log"), std::string(row.size, 'x'));
      WriteFileBytes(dir.File("main.log.bak"), "old");
      LogError(std::string(""));  // writes nothing, counts nothing
      LogError(std::string("next"));
      const std::string bak = ReadFileBytes(dir.File("main.log.bak"));
      BOOST_TEST((bak.size() == row.size) == row.rotated);
      BOOST_TEST((MainLog().size() < row.size) == row.rotated);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(SizeTestRunsOnEveryTenthWrite, LogCapture) {
  LogError(std::string("first"));  // the size test of write 1
  WriteFileBytes(dir.File("main.log"), std::string(102401, 'x'));
  for (int i = 2; i <= 10; ++i) LogError(std::string("more"));
  BOOST_TEST(ReadFileBytes(dir.File("main.log.bak")).empty());
  LogError(std::string("eleventh"));
  BOOST_TEST(ReadFileBytes(dir.File("main.log.bak")).size() > 102401u);
  BOOST_TEST(MainLines().size() == 1u);
}

BOOST_FIXTURE_TEST_CASE(ThreadsLoseAndInterleaveNoLine, LogCapture) {
  TypesDll::setDeveloperProgram(true);  // 500 KiB: no rotation here
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        LogError("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::set<std::string> seen;
  const boost::regex form(std::to_string(platform::CurrentProcessId()) +
                          " : \\d+ \\t\\w{3} \\w{3} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} "
                          "(thread \\d+ line \\d+)");
  for (const auto& line : lines) {
    boost::smatch match;
    BOOST_REQUIRE(boost::regex_match(line, match, form));
    seen.insert(match[1]);
  }
  BOOST_TEST(seen.size() == static_cast<std::size_t>(kThreads * kLines));
}

BOOST_AUTO_TEST_SUITE_END()

// A main log is shared by every process that logs to it, and a write that
// does not fit is taken back: only ever the bytes of that write.
BOOST_AUTO_TEST_SUITE(TextLogSharedFile)

// Another process writes to the same log while each of its writes fails
// part way (its file-size limit lies a few bytes beyond the file's size)
// and is taken back: none of the lines this process was told it wrote goes
// with them, and none is cut.
BOOST_FIXTURE_TEST_CASE(AnotherProcessesFailedWritesRemoveNoLine, LogCapture) {
  TypesDll::setDeveloperProgram(true);  // 500 KiB: no rotation here
  constexpr int kLines = 2000;
  LogError(std::string("first"));
  int ready[2];
  int stop[2];
  BOOST_REQUIRE(::pipe(ready) == 0);
  BOOST_REQUIRE(::pipe(stop) == 0);
  const std::string log = dir.File("main.log");
  const pid_t other = tessaron_test::SpawnChild([&] {
    ::close(ready[0]);
    ::close(stop[1]);
    const platform::Descriptor file(::open(log.c_str(), O_RDONLY | O_CLOEXEC));
    const tessaron_test::FileSizeLimit full(RLIM_INFINITY);
    const std::uint8_t byte = 0x4D;  // a dump of one byte: about 60 bytes
    struct pollfd until {
      stop[0], POLLIN, 0
    };
    for (bool first = true; ::poll(&until, 1, 0) == 0; first = false) {
      struct stat info {};
      if (::fstat(file.get(), &info) != 0) return 100;
      full.Set(static_cast<rlim_t>(info.st_size) + 8);
      VELError("D:\\main.log", &byte, 1, 0, false);
      if (first && ::write(ready[1], "r", 1) != 1) return 101;
    }
    return 0;
  });
  ::close(ready[1]);
  ::close(stop[0]);
  platform::Descriptor stop_other(stop[1]);
  const platform::Descriptor other_ready(ready[0]);
  char byte = 0;
  BOOST_REQUIRE(::read(other_ready.get(), &byte, 1) == 1);  // 0 when it has ended
  for (int i = 0; i < kLines; ++i) LogError("line " + std::to_string(i));
  stop_other.Close();
  BOOST_TEST(tessaron_test::WaitExit(other) == 0);
  const auto lines = MainLines();
  BOOST_TEST(lines.size() == static_cast<std::size_t>(kLines + 1));
  for (std::size_t i = 0; i < static_cast<std::size_t>(kLines) && i + 1 < lines.size(); ++i) {
    if (!Matches(lines[i + 1], PrefixPattern() + "line " + std::to_string(i))) {
      BOOST_ERROR("line " << i << ": " << lines[i + 1]);
      break;
    }
  }
}

// While another writer holds the file (its lock), a write waits for it,
// at most the bound, and then leaves the lines queued, as a full disk does:
// nothing of them is in the file. After that wait, the writes of this
// process (of any thread) wait for the lock only briefly, as long as it is
// held: a stopped writer costs the process one bound, not one per write,
// and a writer that holds it for its write alone is still waited for. The
// first write that takes the lock again writes every queued line whole,
// and a lock held later is waited for again. The lock's wait hook counts
// the waits each write began, and their length is checked only against
// bounds that a machine ten times slower keeps: the wait that runs out
// lasts at least the bound and less than ten times it (past the bound a
// write has a millisecond or two of its own work left); the next one, cut
// short to kStalledLockWaitMs, less than half the bound, which it would
// last in full without the mark the first one left.
BOOST_FIXTURE_TEST_CASE(AWriteWaitsForAnotherWriterOnceAtMostTheBound, LogCapture) {
  using std::chrono::milliseconds;
  LogError(std::string("first"));
  const std::string before = MainLog();
  const milliseconds bound(platform::kAppendLockWaitMs);
  {
    tessaron_test::HeldAppendLock other(dir.File("main.log"));
    other.CountWaits();
    auto start = std::chrono::steady_clock::now();
    LogError(std::string("waited"));
    auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    BOOST_TEST(other.waits() == 1);
    BOOST_TEST((took >= bound && took < 10 * bound), "took " << took.count() << " ms");
    other.CountWaits();
    start = std::chrono::steady_clock::now();
    LogError(std::string("cut short"));
    took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    BOOST_TEST(other.waits() == 1);
    BOOST_TEST((took < bound / 2), "took " << took.count() << " ms");
    BOOST_TEST(MainLog() == before);
    BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 2u);
    other.ReleaseWhenWaitedFor();
    LogError(std::string("briefly held"));
    BOOST_TEST(other.waited_for());
  }
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 0u);
  LogError(std::string("after"));
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 0u);
  {
    tessaron_test::HeldAppendLock other(dir.File("main.log"));
    other.ReleaseWhenWaitedFor();
    LogError(std::string("again"));
    BOOST_TEST(other.waited_for());
  }
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 6u);
  const char* const texts[] = {"first", "waited", "cut short", "briefly held", "after", "again"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    BOOST_TEST(Matches(lines[i], PrefixPattern() + texts[i]), "line " << i << ": " << lines[i]);
  }
}

// A write that waited for the lock while the log lost its name (rotated
// twice meanwhile, its old file deleted) puts nothing into the nameless
// file: its lines stay queued and go to the log the name gives next.
BOOST_FIXTURE_TEST_CASE(AWriteToALogThatLostItsNameWritesItLater, LogCapture) {
  LogError(std::string("first"));
  {
    tessaron_test::HeldAppendLock other(dir.File("main.log"));
    other.ReleaseWhenWaitedFor([&] { BOOST_TEST(::unlink(dir.File("main.log").c_str()) == 0); });
    LogError(std::string("waited"));
    BOOST_TEST(other.waited_for());
  }
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 1u);
  LogError(std::string("next"));
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(Matches(lines[0], PrefixPattern() + "waited"));
  BOOST_TEST(Matches(lines[1], PrefixPattern() + "next"));
}

// Two writers that find the log over its limit at once rotate it once: the
// one that takes the file's lock second finds its name naming a new log
// (the other has moved the file it opened to ".bak") and leaves ".bak",
// the newest lines of every writer, as it is. It writes its line to the
// new log.
BOOST_FIXTURE_TEST_CASE(ALogAnotherWriterRotatedIsNotRotatedAgain, LogCapture) {
  const std::string full(102401, 'x');  // over the 100 KiB limit
  const std::string log = dir.File("main.log");
  const std::string bak = dir.File("main.log.bak");
  WriteFileBytes(log, full);
  WriteFileBytes(bak, "old");
  {
    tessaron_test::HeldAppendLock other(log);
    // The other writer rotates while this one waits to: it holds the lock
    // of the file this one opened.
    other.ReleaseWhenWaitedFor([&] {
      BOOST_TEST(::rename(log.c_str(), bak.c_str()) == 0);
      WriteFileBytes(log, "newest\r\n");
    });
    LogError(std::string("next"));  // the first write: its size test
    BOOST_TEST(other.waited_for());
  }
  BOOST_TEST(ReadFileBytes(bak) == full);
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(lines[0] == "newest");
  BOOST_TEST(Matches(lines[1], PrefixPattern() + "next"));
}

// A write that fails part way and cannot be taken back (the file may grow
// but not shrink, as an append-only file) leaves the part written; the line
// it belongs to is not written a second time, and the lines not begun wait
// whole for the next write.
BOOST_FIXTURE_TEST_CASE(ALinePartlyWrittenThatStaysIsNotWrittenAgain, LogCapture) {
  const platform::Descriptor file(::memfd_create("main.log", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  BOOST_REQUIRE(file.valid());
  BOOST_REQUIRE(platform::WriteAll(file.get(), "kept\r\n", 6));
  BOOST_REQUIRE(::fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK) == 0);
  BOOST_REQUIRE(::symlink(("/proc/self/fd/" + std::to_string(file.get())).c_str(),
                          dir.File("main.log").c_str()) == 0);
  TypesDll::Log::setLocalFile(L"D:\\missing\\a.log");
  LogError(std::string("one"));
  TypesDll::Log::setLocalFile(L"D:\\main.log");
  constexpr std::size_t kRoom = 20;  // less than a line
  {
    const tessaron_test::FileSizeLimit full(6 + kRoom);
    LogError(std::string("two"));
  }
  const std::string part = MainLog();
  BOOST_REQUIRE_EQUAL(part.size(), 6 + kRoom);
  BOOST_TEST(TypesDll::Log::detail::PendingLineCount() == 1u);
  LogError(std::string("three"));
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 4u);
  // The part stays, and the next line begins a line of its own after it.
  BOOST_TEST(lines[0] == "kept");
  BOOST_TEST(lines[1] == part.substr(6));
  BOOST_TEST(Matches(lines[2], PrefixPattern() + "two"));
  BOOST_TEST(Matches(lines[3], PrefixPattern() + "three"));
}

// A writer killed in the middle of its write leaves the part of a line at
// the file's end. The next write begins with a line break then, so that
// its lines are whole and on lines of their own, and leaves the part as it
// is; a file that ends with a line (or is empty) gets no line break. A
// dump does the same.
BOOST_FIXTURE_TEST_CASE(AWriteAfterAPartLineBeginsALineOfItsOwn, LogCapture) {
  const std::uint8_t byte = 0x4D;
  const struct {
    const char* what;
    std::string before;
    bool dump;
    std::string between;
  } rows[] = {
      {"a part line", "kept\r\npart", false, "\r\n"},
      {"a part line ending in a carriage return", "kept\r\npart\r", false, "\r\n"},
      {"a whole line", "kept\r\n", false, ""},
      {"a line ended by a line feed alone", "kept\n", false, ""},
      {"nothing", "", false, ""},
      {"a part line before a dump", "kept\r\npart", true, "\r\n"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      WriteFileBytes(dir.File("main.log"), row.before);
      if (row.dump) {
        VELError("D:\\main.log", &byte, 1, 0, false);
      } else {
        LogError(std::string("next"));
      }
      const std::string log = MainLog();
      BOOST_REQUIRE(log.size() > row.before.size() + row.between.size());
      BOOST_TEST(log.substr(0, row.before.size()) == row.before);
      const std::string added = log.substr(row.before.size());
      BOOST_TEST(added.substr(0, row.between.size()) == row.between);
      const auto lines = LogCapture::Lines(added.substr(row.between.size()));
      BOOST_REQUIRE_EQUAL(lines.size(), row.dump ? 2u : 1u);
      BOOST_TEST(Matches(lines[0], row.dump ? " Dump at .*" : PrefixPattern() + "next"));
    }
  }
}

// A thread cancelled while its log write waits for the file's lock, which
// another writer holds, finishes the write once the lock is free and ends
// as cancelled at its first cancellation point after it: the cancellation
// acts in no step of the write, whose guards would otherwise have to let
// its unwinding pass (and a close in a destructor would end the process).
// The thread cancels itself as the wait begins (the lock's wait hook), and
// the holder lets go then. Each row runs in a child, which a cancellation
// acting in a destructor would end.
BOOST_FIXTURE_TEST_CASE(AThreadCancelledWhileItWaitsForTheLockEndsAsCancelledAfterTheWrite,
                        LogCapture) {
  SetLogFolder("D:\\");
  // Computed here, so that the child reads no registry value.
  BOOST_REQUIRE(TypesDll::Log::getLocalCommandFile() == "D:\\command.log");
  const struct {
    const char* what;
    void (*log)();
    const char* file;
    const char* line;
  } rows[] = {
      {"LogError", [] { LogError(std::string("line")); }, "main.log", "line"},
      {"LogCommand", [] { TypesDll::Log::LogCommand("command"); }, "command.log", "command"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const std::string file = dir.File(row.file);
      const pid_t child = tessaron_test::SpawnChild([&row, &file] {
        ::alarm(20);
        tessaron_test::HeldAppendLock other(file);
        other.ReleaseWhenWaitedFor([] { ::pthread_cancel(::pthread_self()); });
        const tessaron_test::ThreadRun run = tessaron_test::RunOnAThread(row.log, false);
        if (!other.waited_for()) return 1;
        if (!run.returned || !run.cancelled) return 2;
        const auto lines = LogCapture::Lines(ReadFileBytes(file));
        return lines.size() == 1 && lines[0].find(row.line) != std::string::npos ? 0 : 3;
      });
      BOOST_TEST(tessaron_test::WaitExit(child) == 0);
    }
  }
}

// A file system that refuses file locks does not silence the log: its
// lines are written without the lock. Nothing then keeps another writer's
// line from following a part written already, so a write that fails part
// way is not taken back: the part stays, its line is not written again,
// and the next line begins a line of its own.
BOOST_FIXTURE_TEST_CASE(AFileSystemWithoutLocksGetsTheLinesWithoutTakeBack, LogCapture) {
  WriteFileBytes(dir.File("main.log"), "kept\r\n");
  constexpr std::size_t kRoom = 20;  // less than the line
  const std::string line(40, 'o');
  std::size_t pending = 1;
  // Raw lines: the thread that writes them is not this one.
  BOOST_REQUIRE(tessaron_test::RunWithLocksRefused(EOPNOTSUPP, [&] {
    {
      const tessaron_test::FileSizeLimit full(6 + kRoom);
      VELError("D:\\main.log", line.c_str(), 0, false, false, true);
    }
    pending = TypesDll::Log::detail::PendingLineCount();
    VELError("D:\\main.log", "two", 0, false, false, true);
  }));
  BOOST_TEST(pending == 0u);
  BOOST_TEST(MainLog() == "kept\r\n" + line.substr(0, kRoom) + "\r\ntwo\r\n");
}

BOOST_AUTO_TEST_SUITE_END()
