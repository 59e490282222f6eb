// A thread cancelled (pthread_cancel) while it is inside an operation of
// the libraries that reaches a file, the settings store, the network or
// the log finishes the operation and ends as cancelled at its first
// cancellation point after it: the process goes on, no descriptor, socket
// or lock stays held, and the same operation works on another thread
// afterwards. Cancelled half way, the operation would end the process (a
// cancellation acting in a destructor that closes a descriptor), leave
// SQLite's own lock held (every later store call hangs), or leave a
// descriptor open.
//
// Each case runs in a child forked for it, which is what a cancellation
// that ends the process ends, with an alarm that ends a child that hangs.
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Types/Base/File.h"
#include "Types/Base/FileID.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/Thread.h"
#include "Types/Base/WorkingTimeCounter.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Elements/IpcCommand.h"
#include "Types/Platform/Pipe.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/Platform/internal/GuidGenerator.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Crypt/Crc.h"
#include "Wrenlib/Net/BrowserInput.h"
#include "Wrenlib/Net/Curl.h"
#include "Wrenlib/Net/ProgressWait.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Tools/GptClient.h"
#include "support/CancelledThread.h"
#include "support/ForkedProcesses.h"
#include "support/LocalDnsServer.h"
#include "support/LocalHttpServer.h"
#include "support/NetworkFixture.h"
#include "support/SleepingCall.h"

namespace {

// The descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* listing = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(listing)) count += entry->d_name[0] != '.';
    ::closedir(listing);
  }
  return count - 1;  // the listing's own
}

// Whether the child `pid` of this process has been reaped: no process, a
// zombie neither, has that id any more. Asked without a cancellation point.
bool Reaped(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Child exit codes of CancelledInside.
enum : int {
  kEnded = 0,         // ended as cancelled after the operation, nothing left
  kFailed = 1,        // the operation failed on the cancelled thread
  kNotCancelled = 2,  // the thread was not started or not cancelled
  kCutShort = 3,      // the cancellation acted inside the operation
  kLeftOpen = 4,      // a descriptor more than the operation keeps is open
  kFailsAfter = 5,    // the operation fails on this thread afterwards
  kHung = 128 + SIGALRM,
};

// In a child: how many descriptors a first run of `operation` on a thread
// of its own leaves open (a store's connection), as the child's exit code.
int KeptOpen(bool (*operation)()) {
  return tessaron_test::WaitExit(tessaron_test::SpawnChild([operation] {
    ::alarm(20);
    const int before = OpenDescriptors();
    bool worked = false;
    tessaron_test::RunOnAThread([&] { worked = operation(); }, false);
    return worked ? OpenDescriptors() - before : 100;
  }));
}

// In a child: a thread runs `operation` with its cancellation asked for
// before it begins; then this thread runs the operation again. `kept`
// counts the descriptors a first run of the operation leaves open. The
// child's exit code (see above).
int CancelledInside(bool (*operation)(), int kept) {
  return tessaron_test::WaitExit(tessaron_test::SpawnChild([operation, kept] {
    ::alarm(20);
    const int before = OpenDescriptors();
    bool worked = false;
    const tessaron_test::ThreadRun run = tessaron_test::RunOnAThread([&] { worked = operation(); });
    if (!run.cancelled) return kNotCancelled;
    if (!run.returned) return kCutShort;
    if (!worked) return kFailed;
    if (OpenDescriptors() != before + kept) return kLeftOpen;
    return operation() ? kEnded : kFailsAfter;
  }));
}

// The message store's file, below LogCapture's drive D:.
constexpr char kMessageStore[] = "D:\\messages.bin";

// GUIDs without the random source, whose read is a cancellation point of
// its own in the operations that make one.
bool CountingGuids(std::uint8_t (&bytes)[16]) {
  static std::atomic<std::uint8_t> next{0};
  for (std::uint8_t& byte : bytes) byte = 0;
  bytes[0] = ++next;
  return true;
}

struct Fixture : tessaron_test::NetworkFixture {
  tessaron_test::LocalHttpServer server;

  Fixture() {
    // A message store of the last run: version 1, no message.
    Write("messages.bin", std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12));
    Write("log.txt", "first\n");
    tessaron_test::WriteFileBytes(server.root() + "/a.txt", "body");
    Url() = server.url() + "/a.txt";
    TypesDll::Log::VELMessageFilterIO::_fnLoadBinLogFilePath = [] {
      return std::string(kMessageStore);
    };
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Cancel", "value",
                                                  "stored", 256));
    // A discovery that finds no DNS server gives the fallback at once.
    SetSetting(Wrenlib::Net::Settings::kDnsServer,
               "127.0.0.1:" + std::to_string(tessaron_test::ClosedUdpPort()));
    SetSetting(Wrenlib::Net::Settings::kServiceDomain, "example.test");
    SetSetting(Wrenlib::Net::Settings::kFallbackUrl, "https://fallback.test/sw.php?");
    // The wait dialog's bridge finds its resources made and no dialog.
    TypesDll::DotNet::markDotNetResourcesReady();
    platform::SetGuidGeneratorForTesting(&CountingGuids);
  }
  ~Fixture() {
    platform::SetGuidGeneratorForTesting(nullptr);
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  }

  static std::string& Url() {
    static std::string url;
    return url;
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(CancelledThreads)

BOOST_FIXTURE_TEST_CASE(AnOperationFinishesAndTheThreadEndsAfterIt, Fixture) {
  const struct {
    const char* what;
    bool (*operation)();
  } rows[] = {
      {"a text-log line",
       [] {
         LogError(std::string("line"));
         return true;
       }},
      {"a diagnostic message (the store's first load, its copy in the text log)",
       [] {
         LogErrorForVelorin(TypesDll::Log::eThemeCrash, "site", 0, "message");
         std::list<std::string> messages;
         TypesDll::Log::ExportLogs(messages);
         return !messages.empty();
       }},
      // The store's first use opens it: its lock file, SQLite's files.
      {"a settings read (the store's opening)",
       [] {
         return TypesDll::Registry::ReadString(platform::HKEY_CURRENT_USER, "Cancel", "value",
                                               nullptr, 256, false) == "stored";
       }},
      {"a settings write",
       [] {
         return TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Cancel", "other",
                                                "value", 256);
       }},
      {"an append to a file", [] { return TypesDll::File::append_to_file("D:\\log.txt", "more"); }},
      {"a download",
       [] {
         std::string text;
         return Wrenlib::Net::Curl::downloadToStream(Fixture::Url(), text) && text == "body";
       }},
      // The walk runs the caller's function between its reads of the store.
      {"a settings enumeration, the caller's function included",
       [] {
         int names = 0;
         TypesDll::Registry::Enumerate(platform::HKEY_CURRENT_USER, "Cancel",
                                       TypesDll::Registry::Enumerator::eValue, 0,
                                       [&names](const char*) {
                                         ++names;
                                         ::pthread_testcancel();
                                       });
         return names > 0;
       }},
      {"a binary file's read",
       [] {
         TypesDll::VELFileID file;
         std::uint32_t version = 0;
         const bool read = file.Open(kMessageStore, TypesDll::VELFileID::eRead) &&
                           file.Read(&version, sizeof version);
         return file.Close() && read && version == 1;
       }},
      {"a checksum of the caller's stream",
       [] {
         std::FILE* stream = nullptr;
         if (TypesDll::File::open_file(&stream, "D:\\log.txt", "rb") != 0) return false;
         std::uint32_t crc = 0;
         std::uint32_t sum = 0;
         Wrenlib::Crypt::CRC::StreamCrc32AndCheckSumAssembly(stream, 6, crc, sum);
         std::fclose(stream);  // a stream only read closes without a cancellation point
         return sum != 0;
       }},
      {"a thread's name (its /proc entry, a log line)",
       [] {
         TypesDll::Thread::SetName(platform::CurrentThreadId(), "cancelled");
         return true;
       }},
      // A set-up made once per process, on the first use of an operation
      // that otherwise computes.
      {"an IPC command's status (the process clock's first reading of /proc)",
       [] {
         TypesDll::Ipc::Command command;
         command = TypesDll::Ipc::Command::eStatusClose;
         return command.status == TypesDll::Ipc::Command::eStatusClose;
       }},
      {"a pause at a scope's end",
       [] {
         { const TypesDll::Time::Sleeper pause(1); }
         return true;
       }},
      {"a service discovery",
       [] { return !Wrenlib::Net::ServiceDiscovery::getServiceURL(true, false).urls.empty(); }},
      // The caller's function is a cancellation point of its own: the
      // worker, which ends at once, may be gone before the join waits.
      {"a wait for the caller's worker and its dialog, the caller's function included",
       [] {
         Progress::WaitReturn wait("Software\\Velorin\\Wait\\", "cancelled", L"title", L"text");
         std::thread worker([] {});
         wait.DoDialog(worker, 0, [] { ::pthread_testcancel(); });
         return !worker.joinable();
       }},
      // Destructors that join a thread, close a pipe or reap a child.
      {"an assistant client's end (its worker joined)",
       [] {
         std::optional<Wrenlib::AI::Gpt::GPT> client;
         client.emplace();
         // The worker still runs when the end joins it: its callback
         // returns once this thread is seen asleep in the join's wait, on
         // the word that holds the worker's thread id until the kernel
         // clears it at the worker's end. A join of a thread that has ended
         // waits for nothing, which is no cancellation point.
         const pid_t ending = static_cast<pid_t>(platform::CurrentThreadId());
         bool joined_running = false;
         client->InitClient([ending, &joined_running](bool) {
           const auto worker = static_cast<unsigned long long>(platform::CurrentThreadId());
           joined_running = tessaron_test::WaitUntilAsleepIn(
               ::getpid(), ending, [worker](const tessaron_test::SleepingCall& call) {
                 return call.number == SYS_futex && call.args[2] == worker;
               });
         });
         client.reset();
         return joined_running;
       }},
      {"a browser request's end (its pipe closed, its browser reaped)",
       [] {
         Wrenlib::Browser::ShowroomInput input(L"title", 0, L"", L"", L"", false);
         input.pipeHandle = std::make_unique<platform::PipeServer>();
         return input.pipeHandle->Create(L"\\\\.\\pipe\\CancelledThreads" +
                                         std::to_wstring(::getpid())) &&
                input.processInfo.Start(std::vector<std::string>{"/bin/true"});
       }},
      {"a pipe connection's opening and end",
       [] {
         const std::wstring name = L"\\\\.\\pipe\\CancelledClient" + std::to_wstring(::getpid());
         platform::PipeServer server;
         std::unique_ptr<platform::PipeConnection> connection;
         int error = 0;
         if (!server.Create(name) || platform::PipeConnection::Connect(name, &connection, &error) !=
                                         platform::PipeConnection::Open::kOpened) {
           return false;
         }
         connection.reset();
         return true;
       }},
      {"a wait for a pipe to take a client, and the connection it kept",
       [] {
         const std::wstring name = L"\\\\.\\pipe\\CancelledWait" + std::to_wstring(::getpid());
         platform::PipeServer server;
         std::unique_ptr<platform::PipeConnection> connection;
         int error = 0;
         return server.Create(name) && platform::PipeConnection::WaitAvailable(name, 10000, {}) &&
                platform::PipeConnection::Connect(name, &connection, &error) ==
                    platform::PipeConnection::Open::kOpened;
       }},
      // Children started, waited for, killed: each is reaped by the call
      // that was to reap it, never left a zombie.
      {"a child started and waited for",
       [] {
         int status = -1;
         std::uint32_t pid = 0;
         return platform::SpawnProcess({"/bin/true"}, true, &status, &pid) && WIFEXITED(status) &&
                Reaped(pid);
       }},
      {"a piped child's start, a look whether it ended, and its kill",
       [] {
         platform::ChildPipes pipes;
         std::uint32_t pid = 0;
         // cat runs until its input ends.
         if (!platform::SpawnPiped({"/bin/cat"}, true, true, &pipes, &pid)) return false;
         const bool ended = platform::WaitProcessFor(pid, 0, nullptr);
         platform::KillProcess(pid);
         {
           // The caller's ends, closed as their owner would close them.
           const platform::CancellationHeldOff closing;
           ::close(pipes.input);
           ::close(pipes.output);
         }
         return !ended && Reaped(pid);
       }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const int kept = KeptOpen(row.operation);
      BOOST_REQUIRE(kept < 100);
      BOOST_TEST(CancelledInside(row.operation, kept) == kEnded);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
