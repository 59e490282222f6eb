// Sessions of other instances whose process ended without ending the
// session: the store closes them as undetected crashes, writes a crash file
// for each, and keeps the entries of processes that still run and its own.
// Other instances are written straight into a fresh registry store; real
// child processes stand for the instances that run or have ended.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <new>
#include <string>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "support/EnvVar.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/OtherUser.h"
#include "support/Scratch.h"
#include "support/TelemetryInstances.h"

using namespace Telemetrics;
using namespace tessaron_test;
using platform::REG_DWORD;
using platform::REG_QWORD;

namespace {

constexpr int64_t kNow = kStoreTime;  // 2026-03-07 12:00:00 UTC

// The store of this process with its own session started, a log, and a
// temporary folder of the test's own for the crash files.
struct CrashFixture : LogCapture, TelemetryStoreFixture {
  ScratchDir temp;
  EnvVar tmpdir{"TMPDIR", temp.path().c_str()};

  CrashFixture() { StartOwnSession(); }
  // The registry's files below the native folder `registryParent`.
  explicit CrashFixture(const std::string& registryParent) : TelemetryStoreFixture(registryParent) {
    StartOwnSession();
  }
  ~CrashFixture() { set_process_getter(nullptr); }

  // Takes every name a crash folder of `session` may have: the session's
  // own and those with "_1" to "_99" appended.
  void TakeEveryCrashFolderName(const std::string& session) const {
    WriteFileBytes(temp.File(session), "taken");
    for (int i = 1; i < 100; ++i) {
      WriteFileBytes(temp.File(session + "_" + std::to_string(i)), "taken");
    }
  }

  std::vector<std::wstring> RunningNames() const {
    std::vector<std::wstring> names;
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, Path(L"\\Running sessions").c_str(), 0,
                                platform::KEY_READ, &handle) != platform::ERROR_SUCCESS) {
      return names;
    }
    wchar_t name[256];
    for (platform::DWORD i = 0;; ++i) {
      platform::DWORD size = 256;
      if (platform::RegEnumValueW(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
          platform::ERROR_SUCCESS) {
        break;
      }
      names.emplace_back(name, size);
    }
    platform::RegCloseKey(handle);
    std::sort(names.begin(), names.end());
    return names;
  }

  bool Logged(const std::string& text) const { return MainLog().find(text) != std::string::npos; }

  // Lists the session of `letter` as running in a process that has ended,
  // two hours after it started, with no process getter to say otherwise: a
  // crash that the next call handles. Gives the session's id.
  std::string PutCrashedSession(char letter) {
    const int32_t ended = EndedProcess();
    const std::string id = SessionOf(letter);
    PutSession(*this, "2026.03.07", id, kNow - 7200, kNow - 7100, ended);
    PutRunning(*this, id, ended);
    set_process_getter(nullptr);
    return id;
  }

 private:
  void StartOwnSession() {
    store.add_pid_to_session(static_cast<int32_t>(::getpid()));
    store.add_session_start();
  }
};

// A folder that another user may reach, made before what lies in it.
struct SharedFolder {
  const OtherUserFolder shared;
};

// CrashFixture with the registry's files where another user may reach them.
struct SharedStoreCrashFixture : SharedFolder, CrashFixture {
  SharedStoreCrashFixture() : CrashFixture(shared.path()) {}
};

std::string Native(const std::string& path) { return platform::ToNativePath(path); }

// The error of a crash file that cannot be created or written.
using WriteError = boost::property_tree::json_parser::json_parser_error;
bool IsWriteError(const WriteError& error) { return error.message() == "write error"; }

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

BOOST_FIXTURE_TEST_CASE(EndedInstancesAreClosedAndWrittenAsCrashFiles, CrashFixture) {
  ChildProcess alive;
  const int32_t ended = EndedProcess();
  const std::string a = SessionOf('A'), b = SessionOf('B'), c = SessionOf('C'), d = SessionOf('D');
  // A runs on; B has ended with a command of its own and no end; C is listed
  // but has no branch; D's store opened on 2026.03.06 and its session started
  // after midnight, so its branch is not the date of its start.
  PutSession(*this, "2026.03.07", a, kNow - 3600, -1, alive.pid());
  PutRunning(*this, a, alive.pid());
  PutSession(*this, "2026.03.07", b, kNow - 7200, -1, ended);
  PutCommand(*this, "2026.03.07", b, "Wall", 1, kNow - 7000, kNow - 6000);
  PutRunning(*this, b, ended);
  PutRunning(*this, c, ended);
  const int64_t dStart = kNow - 11 * 3600 - 1800;  // 2026-03-07 00:30
  PutSession(*this, "2026.03.06", d, dStart, -1, ended);
  PutRunning(*this, d, ended);
  // E's entry holds no number (6 bytes): its process id reads as 0.
  const std::string e = SessionOf('E');
  PutSession(*this, "2026.03.07", e, kNow - 600, kNow - 500, ended);
  Put(L"\\Running sessions", Wide(e), platform::REG_BINARY, std::string(6, '\x01'));
  // The getter does not report this process: its own entry stays anyway.
  set_process_getter(AliveAmong({alive.pid(), ended}));

  const std::vector<std::string> paths = store.handle_undetected_crashes();

  std::vector<std::wstring> kept{Wide(a), Wide(session)};
  std::sort(kept.begin(), kept.end());
  BOOST_TEST(RunningNames() == kept, boost::test_tools::per_element());
  // B: closed one second after its latest record, in session-id order first.
  const std::wstring bData = Wide("\\dates\\2026.03.07\\" + b + "\\Session data");
  const Stored closed = Get(bData, L"Q Closed program");
  BOOST_TEST(closed.type == REG_QWORD);
  BOOST_TEST(closed.Number() == kNow - 5999);
  BOOST_TEST(Get(bData, L"Q Started program").Number() == kNow - 7200);
  BOOST_TEST(Get(bData, L"Q Session length (total time)").type == REG_QWORD);
  BOOST_TEST(Get(bData, L"Q Session length (total time)").Number() == 1201);
  BOOST_TEST(Get(bData, L"Crash state").type == REG_DWORD);
  BOOST_TEST(Get(bData, L"Crash state").Number() == 2);
  // D: closed in the branch that holds it; nothing made under its start date.
  BOOST_TEST(Get(Wide("\\dates\\2026.03.06\\" + d + "\\Session data"), L"Crash state").Number() ==
             2);
  BOOST_TEST(!KeyExists(Wide("\\dates\\2026.03.07\\" + d)));
  // A, running, is left as it was.
  BOOST_TEST(Get(Wide("\\dates\\2026.03.07\\" + a + "\\Session data"), L"Crash state").status ==
             platform::ERROR_FILE_NOT_FOUND);

  // One crash file each for B, D and E, in that order, in folders of their
  // own.
  BOOST_REQUIRE(paths.size() == 3u);
  BOOST_TEST(paths[0].find(b) != std::string::npos);
  BOOST_TEST(paths[1].find(d) != std::string::npos);
  BOOST_TEST(paths[2].find(e) != std::string::npos);
  BOOST_TEST(Native(paths[0]) != Native(paths[1]));
  BOOST_TEST(ReadFileBytes(Native(paths[0])).find(b) != std::string::npos);
  BOOST_TEST(ReadFileBytes(Native(paths[1])).find(d) != std::string::npos);
  BOOST_TEST(boost::filesystem::path(Native(paths[0])).filename().string() == "crash_output.crh");
  struct stat folder {};
  BOOST_REQUIRE(::stat(temp.File(b).c_str(), &folder) == 0);
  BOOST_TEST((folder.st_mode & 0777) == 0700u);  // only the owner enters

  BOOST_TEST(Logged("Undetected crash found session id: " + b));
  BOOST_TEST(Logged("Undetected crash found session id: " + d));
  BOOST_TEST(!Logged(c));
  const CrashedInstance crashed = getCrashedInstance();
  BOOST_TEST(crashed.crashed);
  BOOST_TEST(crashed.sessionId == Wide(e));  // the last one found
  BOOST_TEST(crashed.info == L"???");

  // A second run finds nothing more to do.
  BOOST_TEST(store.handle_undetected_crashes().empty());
  BOOST_TEST(RunningNames().size() == 2u);
}

// A session id recorded before the process id leaves -1 in its entry; the
// entry is still this process's own and its session is not closed.
BOOST_FIXTURE_TEST_CASE(OwnEntryStaysWhileItHoldsTheUnrecordedProcessId, TelemetryStoreFixture) {
  ScratchDir temp;
  EnvVar tmpdir("TMPDIR", temp.path().c_str());
  store.add_session_start();
  store.add_pid_to_session(static_cast<int32_t>(::getpid()));
  set_process_getter(nullptr);

  BOOST_TEST(store.handle_undetected_crashes().empty());
  BOOST_TEST(Get(L"\\Running sessions", Wide(session)).Number() == 0xFFFFFFFF);
  BOOST_TEST(Get(L"Session data", L"Crash state").status == platform::ERROR_FILE_NOT_FOUND);
}

// A folder or link already standing under the session's name in the
// temporary folder is never written through: the file goes to a new folder.
// A session id that is no plain name does not name a folder.
BOOST_FIXTURE_TEST_CASE(CrashFolderIsAlwaysNew, CrashFixture) {
  ScratchDir elsewhere;
  const std::string b = SessionOf('B'), odd = "..x.y";
  BOOST_REQUIRE(::symlink(elsewhere.path().c_str(), temp.File(b).c_str()) == 0);
  const int32_t ended = EndedProcess();
  for (const std::string& id : {b, odd}) {
    PutSession(*this, "2026.03.07", id, kNow - 7200, kNow - 7100, ended);
    PutRunning(*this, id, ended);
  }
  set_process_getter(nullptr);

  const std::vector<std::string> paths = store.handle_undetected_crashes();

  BOOST_REQUIRE(paths.size() == 2u);
  BOOST_TEST(Native(paths[0]) == temp.File("crash/crash_output.crh"));
  BOOST_TEST(Native(paths[1]) == temp.File(b + "_1/crash_output.crh"));
  BOOST_TEST(boost::filesystem::is_empty(elsewhere.path()));
}

// An entry goes only once its crash file is whole. When no folder can be
// made for the file (every name it may take is taken), the call raises the
// crash file's write error and the entry stays listed, to be handled again
// by a later call, which writes it once a name is free.
BOOST_FIXTURE_TEST_CASE(EntryStaysWhileNoCrashFolderCanBeMade, CrashFixture) {
  const std::string b = PutCrashedSession('B');
  TakeEveryCrashFolderName(b);

  BOOST_CHECK_EXCEPTION(store.handle_undetected_crashes(), WriteError, IsWriteError);
  BOOST_TEST(RunningNames() == Sorted({Wide(b), Wide(session)}), boost::test_tools::per_element());

  BOOST_REQUIRE(::unlink(temp.File(b + "_42").c_str()) == 0);
  const std::vector<std::string> paths = store.handle_undetected_crashes();
  BOOST_REQUIRE(paths.size() == 1u);
  BOOST_TEST(Native(paths[0]) == temp.File(b + "_42/crash_output.crh"));
  BOOST_TEST(ReadFileBytes(Native(paths[0])).find(b) != std::string::npos);
  BOOST_TEST(RunningNames() == std::vector<std::wstring>{Wide(session)},
             boost::test_tools::per_element());
}

// A crash file is kept and handed over only when the call removed its
// session's entry. A store this user may read but not write (another
// user's; for a test not run as root, this user's with its write bits
// taken away) keeps the entry listed: that call hands over no crash file
// and leaves no folder, and the next call that can remove the entry writes
// the one file of the crash.
BOOST_FIXTURE_TEST_CASE(CrashFileGoesWhileItsEntryStaysListed, SharedStoreCrashFixture) {
  const std::string b = PutCrashedSession('B');
  platform::ResetRegistryStores();  // also checkpoints and removes the WAL
  {
    const tessaron_test::ReadOnlyForOtherUser read_only(
        TelemetryStoreFixture::registry.folder(),
        TelemetryStoreFixture::registry.CurrentUserFile());
    const pid_t reader = SpawnChild([this] {
      if (!shared.Enter()) return 100;
      try {
        return static_cast<int>(store.handle_undetected_crashes().size());
      } catch (...) {
        return 101;
      }
    });
    BOOST_TEST(WaitExit(reader) == 0, "crash files handed over (100: no other user, 101: threw)");
  }
  BOOST_TEST(boost::filesystem::is_empty(shared.Temporary()));
  BOOST_TEST(RunningNames() == Sorted({Wide(b), Wide(session)}), boost::test_tools::per_element());

  const std::vector<std::string> paths = store.handle_undetected_crashes();
  BOOST_REQUIRE(paths.size() == 1u);
  BOOST_TEST(Native(paths[0]) == temp.File(b + "/crash_output.crh"));
  BOOST_TEST(RunningNames() == std::vector<std::wstring>{Wide(session)},
             boost::test_tools::per_element());
}

// A call that a later crash cuts short hands over none of its crashes: the
// entries it had handled stay listed and their crash files go, so that the
// call that succeeds reports every crash instead of losing those whose
// entries had gone with files nobody was told of.
BOOST_FIXTURE_TEST_CASE(CrashesOfACallCutShortAreAllHandledAgain, CrashFixture) {
  const int32_t ended = EndedProcess();
  const std::string a = SessionOf('A');
  const std::string b = SessionOf('B');
  PutSession(*this, "2026.03.07", a, kNow - 7300, kNow - 7250, ended);
  PutSession(*this, "2026.03.07", b, kNow - 7200, kNow - 7100, ended);
  PutRunning(*this, a, ended);
  PutRunning(*this, b, ended);
  set_process_getter(nullptr);
  TakeEveryCrashFolderName(b);

  BOOST_CHECK_EXCEPTION(store.handle_undetected_crashes(), WriteError, IsWriteError);
  BOOST_TEST(RunningNames() == Sorted({Wide(a), Wide(b), Wide(session)}),
             boost::test_tools::per_element());
  BOOST_TEST(!boost::filesystem::exists(temp.File(a)));

  BOOST_REQUIRE(::unlink(temp.File(b + "_7").c_str()) == 0);
  const std::vector<std::string> paths = store.handle_undetected_crashes();
  BOOST_REQUIRE(paths.size() == 2u);
  BOOST_TEST(Native(paths[0]) == temp.File(a + "/crash_output.crh"));
  BOOST_TEST(Native(paths[1]) == temp.File(b + "_7/crash_output.crh"));
  BOOST_TEST(RunningNames() == std::vector<std::wstring>{Wide(session)},
             boost::test_tools::per_element());
}

// A crash file that cannot be written (a full disk) raises its write error
// and keeps the entry, and the folder made for it goes again: failed calls
// leave nothing behind, and the call that finds space again writes the file
// into the session's own folder.
BOOST_FIXTURE_TEST_CASE(FolderOfACrashFileNotWrittenIsRemoved, CrashFixture) {
  const int32_t ended = EndedProcess();
  const std::string b = SessionOf('B');
  PutSession(*this, "2026.03.07", b, kNow - 7200, kNow - 7100, ended);
  PutCommand(*this, "2026.03.07", b, "Wall", 1, kNow - 7150, kNow - 7140);
  PutRunning(*this, b, ended);
  set_process_getter(nullptr);

  for (int call = 0; call < 2; ++call) {
    const FileSizeLimit full(16);
    BOOST_CHECK_EXCEPTION(store.handle_undetected_crashes(), WriteError, IsWriteError);
  }
  BOOST_TEST(boost::filesystem::is_empty(temp.path()));
  BOOST_TEST(RunningNames() == Sorted({Wide(b), Wide(session)}), boost::test_tools::per_element());

  const std::vector<std::string> paths = store.handle_undetected_crashes();
  BOOST_REQUIRE(paths.size() == 1u);
  BOOST_TEST(Native(paths[0]) == temp.File(b + "/crash_output.crh"));
  BOOST_TEST(ReadFileBytes(Native(paths[0])).find("Wall") != std::string::npos);
  BOOST_TEST(RunningNames() == std::vector<std::wstring>{Wide(session)},
             boost::test_tools::per_element());
}

// An instance that starts while the crash handling runs, just after the
// running processes were listed, is alive: it is neither closed nor written
// as a crash, and its entry stays.
// A getter that fails, here where the last listing found no process, ends
// the crash handling before it judges an entry: a running instance is
// never closed as a crash.
BOOST_FIXTURE_TEST_CASE(NoCrashIsFoundWhenTheProcessesCannotBeListed, CrashFixture) {
  ChildProcess alive;
  const std::string a = SessionOf('A');
  PutSession(*this, "2026.03.07", a, kNow - 3600, -1, alive.pid());
  PutRunning(*this, a, alive.pid());
  set_process_getter([](std::vector<uint32_t>&) {});
  refresh_running_processes();
  set_process_getter([](std::vector<uint32_t>&) { throw std::bad_alloc(); });

  BOOST_CHECK_THROW(store.handle_undetected_crashes(), std::bad_alloc);

  BOOST_TEST(Get(L"\\Running sessions", Wide(a)).Number() == alive.pid());
  BOOST_TEST(Get(Wide("\\dates\\2026.03.07\\" + a + "\\Session data"), L"Crash state").status ==
             platform::ERROR_FILE_NOT_FOUND);
}

BOOST_FIXTURE_TEST_CASE(InstanceStartingMeanwhileIsNoCrash, CrashFixture) {
  ChildProcess late;
  const std::string l = SessionOf('L');
  set_process_getter([this, &late, &l](std::vector<uint32_t>& pids) {
    pids.push_back(static_cast<uint32_t>(::getpid()));
    // The list is taken; then the instance starts and records itself.
    PutSession(*this, "2026.03.07", l, kNow, -1, late.pid());
    PutRunning(*this, l, late.pid());
  });

  const std::vector<std::string> paths = store.handle_undetected_crashes();
  set_process_getter(nullptr);

  BOOST_TEST(paths.empty());
  BOOST_TEST(Get(Wide("\\dates\\2026.03.07\\" + l + "\\Session data"), L"Crash state").status ==
             platform::ERROR_FILE_NOT_FOUND);
  BOOST_TEST(Get(L"\\Running sessions", Wide(l)).Number() == late.pid());
}

// An instance that ends its session while the crash handling runs, just
// before the running processes are listed, ended as it should: its end
// stays as it wrote it and no crash file is made.
BOOST_FIXTURE_TEST_CASE(InstanceEndingMeanwhileIsNoCrash, CrashFixture) {
  const int32_t ended = EndedProcess();
  const std::string g = SessionOf('G');
  PutSession(*this, "2026.03.07", g, kNow - 600, -1, ended);
  PutRunning(*this, g, ended);
  const std::wstring gData = Wide("\\dates\\2026.03.07\\" + g + "\\Session data");
  set_process_getter([this, &gData, &g](std::vector<uint32_t>& pids) {
    // The instance ends its session and its process, then the list is taken.
    PutQword(gData, L"Q Closed program", kNow - 10);
    PutDword(gData, L"Crash state", 0);
    platform::HKEY running = nullptr;
    BOOST_REQUIRE(
        platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, Path(L"\\Running sessions").c_str(), 0,
                                platform::KEY_WRITE, &running) == platform::ERROR_SUCCESS);
    platform::RegDeleteValueW(running, Wide(g).c_str());
    platform::RegCloseKey(running);
    pids.push_back(static_cast<uint32_t>(::getpid()));
  });

  const std::vector<std::string> paths = store.handle_undetected_crashes();
  set_process_getter(nullptr);

  BOOST_TEST(paths.empty());
  BOOST_TEST(Get(gData, L"Crash state").Number() == 0);
  BOOST_TEST(Get(gData, L"Q Closed program").Number() == kNow - 10);
}
