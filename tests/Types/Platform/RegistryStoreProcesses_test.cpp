// Several processes on one registry store: concurrent writers, a writer
// killed in the middle of its writes, a process's lock on the store kept
// while its second connection opens and while other processes close
// theirs, reads, writes, syncs and truncations of the store's files that
// fail, a store the user may only read, an opening that runs out of memory
// while it holds the lock of opening, and another process that holds that
// lock and does not go on.
//
// Children are forked with no store open in the parent (a database
// connection must never cross fork()), do their work and leave with _exit.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "support/FailingAllocations.h"
#include "support/FailingStoreIo.h"
#include "support/ForkedProcesses.h"
#include "support/HeldStoreLock.h"
#include "support/NonFileEntries.h"
#include "support/OtherUser.h"
#include "support/TempRegistry.h"

namespace fs = boost::filesystem;
using namespace platform;
using platform::registry::ConnectionOwner;
using platform::registry::OpenConnection;
using platform::registry::PrepareStatement;
using platform::registry::StatementOwner;
using tessaron_test::HeldStoreLock;
using tessaron_test::SpawnChild;
using tessaron_test::WaitExit;

namespace {

// The bytes of value j of writer i: a header naming both and a body that a
// torn or mixed write would not reproduce.
std::string Payload(int writer, int index) {
  std::string bytes = std::to_string(writer) + ":" + std::to_string(index) + ":";
  for (int k = 0; k < 200; ++k)
    bytes.push_back(static_cast<char>((writer * 31 + index * 7 + k) & 0xFF));
  return bytes;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

LONG Set(HKEY key, const std::string& name, const std::string& bytes) {
  return RegSetValueExW(key, Wide(name).c_str(), 0, REG_BINARY,
                        reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

// The value's bytes, or "<status>" when it cannot be read.
std::string Get(HKEY key, const std::string& name) {
  uint8_t buffer[512];
  DWORD size = sizeof buffer;
  LONG status = RegQueryValueExW(key, Wide(name).c_str(), nullptr, nullptr, buffer, &size);
  if (status != ERROR_SUCCESS) return "<" + std::to_string(status) + ">";
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

HKEY CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                  &key, nullptr);
  return key;
}

// The value `name` of the key `path` of the current user, or "<status>".
std::string ReadValue(const std::wstring& path, const std::string& name) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  if (opened != ERROR_SUCCESS) return "<" + std::to_string(opened) + ">";
  std::string value = Get(key, name);
  RegCloseKey(key);
  return value;
}

// Sets the value `name` of the current user's key `path` (made when
// missing) to `bytes`; the status, as text.
std::string WriteValue(const std::wstring& path, const std::string& name,
                       const std::string& bytes) {
  return std::to_string(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), Wide(name).c_str(),
                                        REG_BINARY, reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<DWORD>(bytes.size())));
}

bool HasMovedAsideFiles(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".bad-") != std::string::npos) return true;
  }
  return false;
}

// How long the tests let a wait for the store's lock file last.
constexpr auto kLockWait = std::chrono::milliseconds(200);

// The milliseconds `step` takes.
template <typename Step>
long long MillisecondsOf(const Step& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// How a step that met the store's lock file held by a process that does
// not go on waited, from the waits it began (HeldFileLock::CountWaits) and
// the milliseconds it took: one wait that lasted the bound the tests give
// it, at least that long and less than ten times as long. Past the bound a
// step has a millisecond or two of its own work left, which a machine ten
// times slower does well within that.
std::string BoundKept(int waits, long long milliseconds) {
  if (waits != 1) return std::to_string(waits) + " waits";
  const long long bound = kLockWait.count();
  return milliseconds >= bound && milliseconds < 10 * bound ? "the bound"
                                                            : std::to_string(milliseconds) + " ms";
}

// As above, for a step given the store's own bound (kStoreLockWaitMs, 15 s)
// after a wait for the same lock ran out: one wait, cut short to
// kStalledLockWaitMs (10 ms). A fifth of the store's bound is far more than
// such a step takes on a machine ten times slower, and far less than the
// bound it would wait otherwise.
std::string CutShort(int waits, long long milliseconds) {
  if (waits != 1) return std::to_string(waits) + " waits";
  return milliseconds < registry::kStoreLockWaitMs / 5 ? "a wait cut short"
                                                       : std::to_string(milliseconds) + " ms";
}

// Whether this process holds a POSIX lock on the file `path`, as
// /proc/locks lists the locks ("1: POSIX  ADVISORY  READ <pid>
// <major>:<minor>:<inode> <start> <end>"; a waiter's line has "->" before
// the kind). The file is matched by its inode number alone: the device is
// given there in a form of its own.
std::string LockHeldOn(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return "no file";
  std::ifstream locks("/proc/locks");
  const std::string pid = std::to_string(::getpid());
  const std::string inode = ":" + std::to_string(file.st_ino);
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, owner, where;
    if (fields >> number >> kind >> advisory >> mode >> owner >> where && kind == "POSIX" &&
        owner == pid && where.size() > inode.size() &&
        where.compare(where.size() - inode.size(), inode.size(), inode) == 0) {
      return "held";
    }
  }
  return "none";
}

// The user's switch "SendEnabled" of the key `key` (default on), read as
// what keeps it for the process reads it: off without an answer.
bool SwitchOn(const std::string& key) {
  return TypesDll::internal::OrWithoutAnswer(false, [&key] {
    return TypesDll::Registry::internal::ReadValueAnswered<bool>(
               HKEY_CURRENT_USER, key, "SendEnabled", TypesDll::Registry::getRegSamModifier())
        .value_or(true);
  });
}

// Runs `before` in a child process, then, once `meanwhile` has run in this
// one, `after` in the same child; the child's exit status: before's when
// it is not 0 (`meanwhile` then does not run), else after's. Only the
// child holds the pipes' other ends: a child that ends early ends the
// waits too.
int RunWithPause(const std::function<int()>& before, const std::function<void()>& meanwhile,
                 const std::function<int()>& after) {
  int go[2], ready[2];
  BOOST_REQUIRE_EQUAL(::pipe(go), 0);
  BOOST_REQUIRE_EQUAL(::pipe(ready), 0);
  const pid_t child = SpawnChild([&] {
    ::close(go[1]);
    ::close(ready[0]);
    const int first = before();
    if (first != 0) return first;
    char byte = 0;
    if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) return 100;
    return after();
  });
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  if (::read(ready[0], &byte, 1) == 1) {
    meanwhile();
    BOOST_TEST(::write(go[1], &byte, 1) == 1);
  }
  ::close(ready[0]);
  ::close(go[1]);
  return WaitExit(child);
}

// The store's files as they are now, for putting them back as they were
// (with no connection open): the store file and, where there is one, its
// WAL. The shared-memory file is left out: a new one is made from the WAL.
// Files moved aside meanwhile go.
struct StoreFiles {
  explicit StoreFiles(const std::string& store) : store(store) {
    bytes = tessaron_test::ReadFileBytes(store);
    has_wal = fs::exists(store + "-wal");
    if (has_wal) wal = tessaron_test::ReadFileBytes(store + "-wal");
  }
  void PutBack() const {
    for (const char* extra : {"-wal", "-shm", "-journal"}) ::unlink((store + extra).c_str());
    for (const auto& entry : fs::directory_iterator(fs::path(store).parent_path())) {
      if (entry.path().filename().string().find(".bad-") != std::string::npos) {
        fs::remove(entry.path());
      }
    }
    tessaron_test::WriteFileBytes(store, bytes);
    if (has_wal) tessaron_test::WriteFileBytes(store + "-wal", wal);
  }
  std::string store;
  std::string bytes;
  bool has_wal = false;
  std::string wal;
};

// The key of the user's upload switch, stored as off (0) by WriteSettings.
const char kTelemetry[] = "Software\\Velorin\\Telemetry";
constexpr int kKeptValues = 60;

// The switch off and kKeptValues values over several pages of the store
// file, written by a child that closes the store; with `in_wal` another
// child writes the switch and two of the values again and leaves without
// closing the store, so that they are read from its WAL.
void WriteSettings(const std::string& store, bool in_wal) {
  const pid_t owner = SpawnChild([in_wal] {
    const DWORD off = 0;
    const auto write_switch = [&off] {
      return RegSetKeyValueA(HKEY_CURRENT_USER, kTelemetry, "SendEnabled", REG_DWORD,
                             reinterpret_cast<const uint8_t*>(&off), sizeof off) == 0;
    };
    if (!write_switch()) return 1;
    for (int j = 0; j < kKeptValues; ++j) {
      if (WriteValue(L"Kept", "v" + std::to_string(j), Payload(0, j)) != "0") return 2;
    }
    ResetRegistryStores();
    if (in_wal && (!write_switch() || WriteValue(L"Kept", "v7", Payload(0, 7)) != "0" ||
                   WriteValue(L"Kept", "v50", Payload(0, 50)) != "0")) {
      return 3;
    }
    return 0;
  });
  BOOST_REQUIRE_EQUAL(WaitExit(owner), 0);
  BOOST_REQUIRE_EQUAL(fs::exists(store + "-wal"), in_wal);
}

// "" when every value WriteSettings wrote reads as written (with `step`,
// every step-th of them from the first), else the first that does not.
std::string KeptValuesRead(int step = 1) {
  for (int j = 0; j < kKeptValues; j += step) {
    const std::string got = ReadValue(L"Kept", "v" + std::to_string(j));
    if (got != Payload(0, j)) return "v" + std::to_string(j) + " read as " + got.substr(0, 8);
  }
  return "";
}

}  // namespace

BOOST_AUTO_TEST_SUITE(RegistryStoreProcesses)

// An opening of the store waits for the lock of opening while another
// process holds it: a holder that goes on meanwhile is waited for, and the
// read finds its value. A holder that does not go on (stopped) is waited
// for at most the bound: the read then fails as on a busy store, and every
// opening of this process after it waits only briefly while the lock is
// still held (a write is refused as busy too), so that one stopped process
// costs this one the bound once. Once the holder lets go, the next read
// and write work. The lock's wait hook counts the waits each step began;
// their length is checked only against bounds that a machine ten times
// slower keeps (see BoundKept). Runs in a child under a deadline: a wait
// without a bound would never return.
BOOST_AUTO_TEST_CASE(OpeningWaitsForAnotherProcessAtMostTheBound) {
  tessaron_test::TempRegistry registry;
  BOOST_REQUIRE_EQUAL(WriteValue(L"Held", "name", "value"), "0");
  const std::string store = registry.CurrentUserFile();
  const std::optional<std::string> got = tessaron_test::RunWithDeadline(
      [&store] {
        std::string report;
        {
          HeldStoreLock other(store);
          if (!other.held()) return std::string("the lock was not held");
          other.ReleaseWhenWaitedFor();
          report += ReadValue(L"Held", "name");
          if (other.waited_for()) report += " after a wait";
        }
        ResetRegistryStores();
        registry::SetStoreLockWaitForTesting(static_cast<int>(kLockWait.count()));
        HeldStoreLock other(store);
        other.CountWaits();
        std::string value;
        long long took = MillisecondsOf([&] { value = ReadValue(L"Held", "name"); });
        report += "; " + value + " after " + BoundKept(other.waits(), took);
        // Given the store's own bound, the next wait lasts it unless the
        // wait that ran out cuts it short.
        registry::SetStoreLockWaitForTesting(0);
        other.CountWaits();
        took = MillisecondsOf([&] { value = ReadValue(L"Held", "name"); });
        report += "; " + value + " after " + CutShort(other.waits(), took);
        registry::SetStoreLockWaitForTesting(static_cast<int>(kLockWait.count()));
        report += "; write " + WriteValue(L"Held", "new", "n");
        other.Release();
        report += "; " + ReadValue(L"Held", "name");
        report += ", write " + WriteValue(L"Held", "new", "n");
        report += ", " + ReadValue(L"Held", "new");
        return report;
      },
      30);
  BOOST_TEST(got.value_or("an opening waited for ever") ==
             "value after a wait; <170> after the bound; <170> after a wait cut short; write 170; "
             "value, write 0, n");
}

// A commit that finds the WAL long waits for the checkpoint another
// process runs under the same lock file: one that ends meanwhile is waited
// for, and one whose process does not go on (stopped) at most the bound.
// Either way the write is done, without a checkpoint of its own; once the
// holder lets go, the next long commit checkpoints (the WAL starts over)
// and every value is there. Waits counted and a deadline as above.
BOOST_AUTO_TEST_CASE(LongCommitWaitsForAnotherProcessesCheckpointAtMostTheBound) {
  tessaron_test::TempRegistry registry;
  const std::string store = registry.CurrentUserFile();
  const std::optional<std::string> got = tessaron_test::RunWithDeadline(
      [&store] {
        registry::SetStoreLockWaitForTesting(static_cast<int>(kLockWait.count()));
        // The store is open for writing before the lock is taken.
        std::string report = "write " + WriteValue(L"Long", "first", "1");
        // More than a thousand pages in one commit: the WAL is long.
        const std::string long_value(4 << 20, 'x');
        {
          HeldStoreLock other(store);
          if (!other.held()) return std::string("the lock was not held");
          other.ReleaseWhenWaitedFor();
          report += "; long write " + WriteValue(L"Long", "long", long_value);
          if (other.waited_for()) report += " after a wait";
        }
        HeldStoreLock other(store);
        other.CountWaits();
        std::string status;
        const long long took = MillisecondsOf([&] { status = WriteValue(L"Long", "second", "2"); });
        report += "; write " + status + " after " + BoundKept(other.waits(), took);
        other.Release();
        report += "; write " + WriteValue(L"Long", "third", "3");
        // That commit copied the WAL into the store: the next one starts it
        // over, cut back to its size limit.
        report += ", " + WriteValue(L"Long", "fourth", "4");
        struct stat wal {};
        if (::stat((store + "-wal").c_str(), &wal) != 0 || wal.st_size > (1 << 20))
          report += ", WAL of " + std::to_string(wal.st_size) + " bytes";
        for (const char* name : {"first", "second", "third", "fourth"})
          report += ", " + ReadValue(L"Long", name);
        return report;
      },
      30);
  BOOST_TEST(got.value_or("a commit waited for ever") ==
             "write 0; long write 0 after a wait; write 0 after the bound; write 0, 0, 1, 2, 3, 4");
}

BOOST_AUTO_TEST_CASE(ConcurrentWritersLoseNothing) {
  tessaron_test::TempRegistry registry;
  constexpr int kWriters = 8;
  constexpr int kValues = 500;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    children.push_back(SpawnChild([writer] {
      int failures = 0;
      for (int j = 0; j < kValues; ++j) {
        // Each value its own open, create and close, as callers do; every
        // writer also creates the same keys and overwrites one shared value.
        HKEY key = CreateKey(HKEY_CURRENT_USER, L"Proc\\W" + std::to_wstring(writer));
        if (key == nullptr || Set(key, "v" + std::to_string(j), Payload(writer, j)) != 0)
          ++failures;
        RegCloseKey(key);
        HKEY shared = CreateKey(HKEY_CURRENT_USER, L"Proc\\Shared");
        if (shared == nullptr || Set(shared, "last", Payload(writer, j)) != 0) ++failures;
        RegCloseKey(shared);
      }
      return failures == 0 ? 0 : 1;
    }));
  }
  for (pid_t pid : children) BOOST_TEST(WaitExit(pid) == 0);

  for (int writer = 0; writer < kWriters; ++writer) {
    HKEY key = nullptr;
    BOOST_REQUIRE_EQUAL(
        RegOpenKeyExW(HKEY_CURRENT_USER, (L"Proc\\W" + std::to_wstring(writer)).c_str(), 0,
                      KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    BOOST_TEST(values == static_cast<DWORD>(kValues));
    int bad = 0;
    for (int j = 0; j < kValues; ++j) {
      if (Get(key, "v" + std::to_string(j)) != Payload(writer, j)) ++bad;
    }
    BOOST_TEST(bad == 0, "writer " << writer << ": " << bad << " values missing or torn");
    RegCloseKey(key);
  }
  // The shared value is one writer's last value, whole.
  HKEY shared = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Proc\\Shared", 0, KEY_READ, &shared),
                      ERROR_SUCCESS);
  std::string last = Get(shared, "last");
  bool whole = false;
  for (int writer = 0; writer < kWriters; ++writer) whole |= last == Payload(writer, kValues - 1);
  BOOST_TEST(whole);
  RegCloseKey(shared);
  HKEY proc = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Proc", 0, KEY_READ, &proc), ERROR_SUCCESS);
  DWORD sub_keys = 0;
  RegQueryInfoKeyW(proc, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  BOOST_TEST(sub_keys == static_cast<DWORD>(kWriters + 1));
  RegCloseKey(proc);
}

BOOST_AUTO_TEST_CASE(KilledWriterLeavesItsCommittedValues) {
  tessaron_test::TempRegistry registry;
  int report[2];
  BOOST_REQUIRE_EQUAL(::pipe(report), 0);
  pid_t pid = SpawnChild([&report] {
    ::close(report[0]);
    HKEY key = CreateKey(HKEY_CURRENT_USER, L"Killed");
    for (int j = 0;; ++j) {
      if (Set(key, "k" + std::to_string(j), Payload(0, j)) != ERROR_SUCCESS) return 1;
      // Reported only once the write has committed.
      if (::write(report[1], &j, sizeof j) != static_cast<ssize_t>(sizeof j)) return 2;
    }
  });
  ::close(report[1]);
  int last = -1;
  int index = 0;
  while (last < 300 &&
         ::read(report[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
    last = index;
  }
  ::kill(pid, SIGKILL);
  WaitExit(pid);
  while (::read(report[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
    last = index;
  ::close(report[0]);
  BOOST_REQUIRE_GE(last, 300);

  ResetRegistryStores();
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Killed", 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
  int bad = 0;
  for (int j = 0; j <= last; ++j) {
    if (Get(key, "k" + std::to_string(j)) != Payload(0, j)) ++bad;
  }
  BOOST_TEST(bad == 0, bad << " of " << last + 1 << " committed values missing or torn");
  // The store stays usable and was not taken for a bad one.
  BOOST_TEST(Set(key, "after", "x") == ERROR_SUCCESS);
  RegCloseKey(key);
  BOOST_TEST(!HasMovedAsideFiles(registry.folder()));
}

// A process's two connections to a store (one for reads, one for writes)
// open it one beside the other: the opening of the second closes no
// descriptor of the store file, so the lock SQLite keeps on it for the life
// of the first, which tells other processes that the store is in use, is
// still held after it.
BOOST_AUTO_TEST_CASE(SecondConnectionKeepsTheProcesssLockOnTheStore) {
  tessaron_test::TempRegistry registry;
  BOOST_REQUIRE_EQUAL(WriteValue(L"Locks", "name", "value"), "0");
  ResetRegistryStores();
  const std::string store = registry.CurrentUserFile();
  // Each step before the look at the locks that follows it.
  std::string report = ReadValue(L"Locks", "name");
  report += ", lock " + LockHeldOn(store);
  report += "; write " + WriteValue(L"Locks", "new", "n");
  report += ", lock " + LockHeldOn(store);
  report += "; " + ReadValue(L"Locks", "new");
  report += ", lock " + LockHeldOn(store);
  BOOST_TEST(report == "value, lock held; write 0, lock held; n, lock held");
}

// A process that has read and written goes on writing after another
// process wrote and closed its store (as a host does before it forks):
// every write it was told was done is there for a fresh process. Had it
// held no lock on the store, the other process would have taken itself for
// the store's last user and deleted the WAL the first goes on writing into.
BOOST_AUTO_TEST_CASE(WritesAfterAnotherProcessClosedTheStoreAreKept) {
  tessaron_test::TempRegistry registry;
  BOOST_REQUIRE_EQUAL(WriteValue(L"Kept", "first", "1"), "0");
  const int writer = RunWithPause(
      [] {
        return ReadValue(L"Kept", "first") == "1" && WriteValue(L"Kept", "mine", "m") == "0" ? 0
                                                                                             : 1;
      },
      [] {
        const pid_t other = SpawnChild([] {
          const bool written = WriteValue(L"Kept", "other", "o") == "0";
          ResetRegistryStores();
          return written ? 0 : 1;
        });
        BOOST_TEST(WaitExit(other) == 0);
      },
      [] {
        int failed = 0;
        for (int j = 0; j < 20; ++j) {
          if (WriteValue(L"Kept", "v" + std::to_string(j), Payload(0, j)) != "0") ++failed;
        }
        return failed == 0 ? 0 : 3;
      });
  BOOST_REQUIRE_EQUAL(writer, 0);
  ResetRegistryStores();
  std::string missing;
  for (const char* name : {"first", "mine", "other"}) {
    if (ReadValue(L"Kept", name).front() == '<') missing += std::string(" ") + name;
  }
  for (int j = 0; j < 20; ++j) {
    if (ReadValue(L"Kept", "v" + std::to_string(j)) != Payload(0, j)) {
      missing += " v" + std::to_string(j);
    }
  }
  BOOST_TEST(missing.empty(), "missing:" << missing);
}

// A process that has its store open goes on after another process found
// the store damaged, set it aside and started a new one: every write it is
// then told was done is in the store at its path, for a fresh process, and
// it reads the other process's value. A key handle opened before the move
// finds its key gone, for reads, writes and deletes alike, and never
// reaches the key that has the same row in the new store; a key the other
// process made is opened, not made. Each row begins with another of these
// steps, so that each way of finding the move comes first once: a write
// that commits in the file set aside (only a page there is junk), or that
// fails there (every page but the first is junk, and a write of another
// connection into that file has made the process read it again), a read
// that fails there, and a connection first opened after the move while the
// other stays on the file set aside (the process had only read before).
BOOST_AUTO_TEST_CASE(ProcessFollowsTheStoreAnotherProcessSetAside) {
  enum Step { kCreate, kDelete, kWrite, kReadTwice };
  struct Row {
    const char* what;
    bool all_junk;      // every page but the first; else one page in the middle
    bool wrote_before;  // both connections open before the move; else reads only
    Step first;
  };
  const Row rows[] = {
      {"a key opening commits in the file set aside", false, true, kCreate},
      {"a delete through the handle fails in the file set aside", false, true, kDelete},
      {"writes fail in the file set aside", true, true, kWrite},
      {"reads fail in the file set aside", true, true, kReadTwice},
      {"the process had only read before the move", false, false, kDelete},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      const std::string store = registry.CurrentUserFile();
      // Values over several pages of the store file, all in the file.
      for (int j = 0; j < 40; ++j) {
        BOOST_REQUIRE_EQUAL(WriteValue(L"Filler", "v" + std::to_string(j), Payload(0, j)), "0");
      }
      BOOST_REQUIRE_EQUAL(WriteValue(L"Moved", "before", "b"), "0");
      ResetRegistryStores();
      HKEY key = nullptr;  // the process's, opened before the move
      const int process = RunWithPause(
          [&key, &row] {
            if (ReadValue(L"Moved", "before") != "b") return 1;
            if (row.wrote_before && WriteValue(L"Moved", "mine", "m") != "0") return 1;
            return RegOpenKeyExW(HKEY_CURRENT_USER, L"Moved", 0, KEY_ALL_ACCESS, &key) == 0 ? 0 : 2;
          },
          [&] {
            // The junk; then another process sets the store aside and
            // writes into a new one, where its second key has the row the
            // process's key had.
            const std::string bytes = tessaron_test::ReadFileBytes(store);
            const std::size_t from = row.all_junk ? 4096 : bytes.size() / 4096 / 2 * 4096;
            const std::size_t size = row.all_junk ? bytes.size() - 4096 : 4096;
            const int fd = ::open(store.c_str(), O_WRONLY);
            BOOST_REQUIRE_GE(fd, 0);
            BOOST_REQUIRE_EQUAL(::pwrite(fd, std::string(size, '\x5A').data(), size, from),
                                static_cast<ssize_t>(size));
            ::close(fd);
            const pid_t other = SpawnChild([] {
              return WriteValue(L"First", "x", "one") == "0" &&
                             WriteValue(L"Second", "x", "other") == "0"
                         ? 0
                         : 1;
            });
            BOOST_TEST(WaitExit(other) == 0);
            std::string aside;
            for (const auto& entry : fs::directory_iterator(registry.folder())) {
              const std::string name = entry.path().string();
              if (name.find(".bad-") != std::string::npos &&
                  name.find("-wal") == std::string::npos &&
                  name.find("-shm") == std::string::npos) {
                aside = name;
              }
            }
            BOOST_REQUIRE(!aside.empty());
            if (row.all_junk) {
              // A write into the file set aside: the process's cache of it
              // goes, so its next look reads the junk.
              ConnectionOwner raw;
              BOOST_REQUIRE_EQUAL(OpenConnection(aside.c_str(), SQLITE_OPEN_READWRITE, &raw),
                                  SQLITE_OK);
              BOOST_REQUIRE_EQUAL(
                  sqlite3_exec(raw.get(), "PRAGMA user_version=1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
            }
          },
          [&key, &row] {
            // Each step: 0, or its bit when it went wrong.
            const auto step = [&key](Step which) {
              switch (which) {
                case kCreate: {
                  HKEY second = nullptr;
                  DWORD disposition = 0;
                  const LONG status =
                      RegCreateKeyExW(HKEY_CURRENT_USER, L"Second", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &second, &disposition);
                  RegCloseKey(second);
                  return status == 0 && disposition == REG_OPENED_EXISTING_KEY ? 0 : 4;
                }
                case kDelete:
                  return RegDeleteValueW(key, L"x") == ERROR_KEY_DELETED ? 0 : 8;
                case kWrite: {
                  int failed = 0;
                  for (int j = 0; j < 10; ++j) {
                    if (WriteValue(L"Moved", "after" + std::to_string(j), Payload(1, j)) != "0") {
                      failed = 16;
                    }
                  }
                  return failed;
                }
                case kReadTwice:
                  ReadValue(L"Second", "x");  // may fail in the file set aside
                  return ReadValue(L"Second", "x") == "other" ? 0 : 32;
              }
              return 0;
            };
            int failed = step(row.first);
            for (Step which : {kCreate, kDelete, kWrite, kReadTwice}) {
              if (which != row.first) failed |= step(which);
            }
            if (ReadValue(L"Moved", "after0") != Payload(1, 0)) failed |= 64;
            if (Set(key, "through the handle", "h") != ERROR_KEY_DELETED) failed |= 128;
            if (Get(key, "x") != "<" + std::to_string(ERROR_KEY_DELETED) + ">") failed |= 256;
            return failed;
          });
      BOOST_TEST(process == 0);
      ResetRegistryStores();
      std::string missing;
      for (int j = 0; j < 10; ++j) {
        if (ReadValue(L"Moved", "after" + std::to_string(j)) != Payload(1, j)) {
          missing += " after" + std::to_string(j);
        }
      }
      BOOST_TEST(missing.empty(), "missing:" << missing);
      BOOST_TEST(ReadValue(L"Second", "x") == "other");
      BOOST_TEST(ReadValue(L"Second", "through the handle") == "<2>");
    }
  }
}

// Reads of the store file or of its WAL that fail (EIO), which SQLite
// reports as damage, say nothing about the store: it is never moved aside
// for them, however many fail. Each read of the first use of the store
// fails in turn, alone and together with each read after it (one failing
// read in the check of the opening and one in what confirms its verdict,
// or both in one): the switch the user stored as off never reads as on
// (without an answer it reads as off), a value read is the stored one or
// no answer, and the next reads answer with the stored values. One child
// per first failing read, under a deadline, with the files put back as they
// were before each case.
BOOST_AUTO_TEST_CASE(ReadsThatFailNeverMoveTheStoreAside) {
  struct Row {
    const char* what;
    bool in_wal;  // some values in the WAL of a writer that did not close the store
  };
  const Row rows[] = {{"values in the store file", false}, {"values in the WAL too", true}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      const std::string store = registry.CurrentUserFile();
      WriteSettings(store, row.in_wal);
      const StoreFiles files(store);
      // "stored", "no answer", or what the read gave instead.
      const auto text_read = [] {
        const std::string got = ReadValue(L"Kept", "v7");
        if (got == Payload(0, 7)) return std::string("stored");
        return got.front() == '<' && got != "<2>" ? std::string("no answer") : got;
      };
      // The case where the reads numbered `failing` fail: "" when all went
      // as they must, else what went wrong; the reads it made in `reads`.
      const auto one_case = [&](tessaron_test::FailingStoreIo& io, const std::set<int>& failing,
                                int* reads) {
        ResetRegistryStores();
        files.PutBack();
        io.FailNth(tessaron_test::StoreIo::kRead, failing);
        const bool on = SwitchOn(kTelemetry);
        const std::string text = text_read();
        *reads = io.count(tessaron_test::StoreIo::kRead);
        io.Stop();
        std::string wrong;
        if (on) wrong += ", switch on";
        if (text != "stored" && text != "no answer") wrong += ", text " + text;
        if (HasMovedAsideFiles(registry.folder())) wrong += ", moved aside";
        if (SwitchOn(kTelemetry)) wrong += ", then switch on";
        const std::string values = KeptValuesRead(7);
        if (!values.empty()) wrong += ", then " + values;
        return wrong;
      };
      int first_reads = 0;
      {
        tessaron_test::FailingStoreIo io(tessaron_test::FailingStoreIo::FilesOf(store));
        BOOST_REQUIRE_EQUAL(one_case(io, {}, &first_reads), "");
      }
      BOOST_TEST_MESSAGE(row.what << ": " << first_reads << " reads in a first use");
      BOOST_REQUIRE_GT(first_reads, 3);
      for (int first = 1; first <= first_reads; ++first) {
        const std::optional<std::string> got = tessaron_test::RunWithDeadline([&] {
          tessaron_test::FailingStoreIo io(tessaron_test::FailingStoreIo::FilesOf(store));
          int reads = 0;
          std::string report = one_case(io, {first}, &reads);
          if (!report.empty()) return "read " + std::to_string(first) + report;
          // Every later read of that use, with the first.
          for (int second = first + 1; second <= reads; ++second) {
            int made = 0;
            report = one_case(io, {first, second}, &made);
            if (!report.empty()) {
              return "reads " + std::to_string(first) + " and " + std::to_string(second) + report;
            }
          }
          return std::string();
        });
        BOOST_TEST(got.value_or("no report") == "");
      }
      ResetRegistryStores();
      files.PutBack();
      BOOST_TEST(!SwitchOn(kTelemetry));
      BOOST_TEST(KeptValuesRead() == "");
    }
  }
}

// Processes in turn, each with the store's reads, writes, syncs and
// truncations failing now and then from its first use on, write values
// and read the user's switch: the switch stored as off never reads as on,
// the store is never moved aside, and once nothing fails, the process's
// next write and read work, every write reported written is there for a
// fresh process, and its next read and write work too.
BOOST_AUTO_TEST_CASE(FailuresAtRandomNeverCostTheStore) {
  tessaron_test::TempRegistry registry;
  const std::string store = registry.CurrentUserFile();
  WriteSettings(store, false);
  constexpr int kProcesses = 14;
  constexpr int kSteps = 120;
  int report[2];
  BOOST_REQUIRE_EQUAL(::pipe(report), 0);
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = SpawnChild([&report, &store, p] {
      ::close(report[0]);
      tessaron_test::FailingStoreIo io(tessaron_test::FailingStoreIo::FilesOf(store));
      io.FailAtRandom(static_cast<unsigned>(p) * 7919u + 1, 12 + (p * 3) % 19);
      for (int j = 0; j < kSteps; ++j) {
        if (SwitchOn(kTelemetry)) return 1;
        if (WriteValue(L"Random", std::to_string(p) + ":" + std::to_string(j), Payload(p, j)) ==
            "0") {
          const int done[2] = {p, j};
          if (::write(report[1], done, sizeof done) != static_cast<ssize_t>(sizeof done)) return 2;
        }
        ReadValue(L"Kept", "v" + std::to_string(j % kKeptValues));
      }
      // Once nothing fails, the process's next write and read work.
      io.Stop();
      const std::string name = std::to_string(p) + ":after";
      if (WriteValue(L"Random", name, "a") != "0" || ReadValue(L"Random", name) != "a") return 3;
      return 0;
    });
    BOOST_TEST_CONTEXT("process " << p) { BOOST_TEST(WaitExit(child) == 0); }
  }
  ::close(report[1]);
  std::vector<std::pair<int, int>> written;
  int done[2];
  while (::read(report[0], done, sizeof done) == static_cast<ssize_t>(sizeof done)) {
    written.emplace_back(done[0], done[1]);
  }
  ::close(report[0]);
  BOOST_TEST_MESSAGE(written.size() << " writes reported written");
  BOOST_TEST(!HasMovedAsideFiles(registry.folder()));
  ResetRegistryStores();
  int missing = 0;
  for (const auto& [p, j] : written) {
    if (ReadValue(L"Random", std::to_string(p) + ":" + std::to_string(j)) != Payload(p, j)) {
      ++missing;
    }
  }
  BOOST_TEST(missing == 0, missing << " of " << written.size() << " reported writes missing");
  BOOST_TEST(!SwitchOn(kTelemetry));
  BOOST_TEST(KeptValuesRead() == "");
  BOOST_TEST(WriteValue(L"Random", "after", "a") == "0");
  BOOST_TEST(ReadValue(L"Random", "after") == "a");
}

// A new store whose making (its first write, and the closing that copies
// its WAL into it) meets a failing write, truncation or sync, each in turn,
// leaves nothing that a later use cannot work with: once nothing fails, the
// next write and read work in the same process and in a fresh opening, and
// a write the failing use reported written is there.
BOOST_AUTO_TEST_CASE(NewStoreWhoseMakingFailsLeavesNothingInTheWay) {
  struct Row {
    const char* what;
    tessaron_test::StoreIo kind;
  };
  const Row rows[] = {{"write", tessaron_test::StoreIo::kWrite},
                      {"truncation", tessaron_test::StoreIo::kTruncate},
                      {"sync", tessaron_test::StoreIo::kSync}};
  for (const Row& row : rows) {
    int nth = 1;
    for (; nth < 200; ++nth) {
      BOOST_TEST_CONTEXT(row.what << " " << nth << " failing") {
        tessaron_test::TempRegistry registry;
        std::string first;
        bool made = false;
        {
          tessaron_test::FailingStoreIo io(
              tessaron_test::FailingStoreIo::FilesOf(registry.CurrentUserFile()));
          io.FailNth(row.kind, {nth});
          first = WriteValue(L"New", "first", "1");
          ResetRegistryStores();
          made = io.count(row.kind) >= nth;
          io.Stop();
          BOOST_TEST(WriteValue(L"New", "then", "2") == "0");
          BOOST_TEST(ReadValue(L"New", "then") == "2");
        }
        BOOST_TEST(ReadValue(L"New", "then") == "2");
        if (first == "0") BOOST_TEST(ReadValue(L"New", "first") == "1");
        BOOST_TEST(WriteValue(L"New", "after", "3") == "0");
        BOOST_TEST(ReadValue(L"New", "after") == "3");
        BOOST_TEST(!HasMovedAsideFiles(registry.folder()));
        if (!made) break;
      }
    }
    BOOST_TEST_MESSAGE(row.what << ": " << nth - 1 << " failed in turn");
    BOOST_TEST(nth > 1);
  }
}

BOOST_AUTO_TEST_CASE(StoreThatCannotBeWrittenDeniesWrites) {
  const tessaron_test::OtherUserFolder shared;
  tessaron_test::TempRegistry registry(shared.path());
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Shared");
  BOOST_REQUIRE(key != nullptr);
  BOOST_REQUIRE_EQUAL(Set(key, "v", "machine"), ERROR_SUCCESS);
  RegCloseKey(key);
  ResetRegistryStores();  // also checkpoints and removes the WAL
  // As an ordinary user: root's files are out of reach for "nobody"; for
  // anyone else the folder and file lose their write bits.
  {
    const tessaron_test::ReadOnlyForOtherUser read_only(
        registry.folder(), registry.folder() + "/HKEY_LOCAL_MACHINE.sqlite");
    pid_t pid = SpawnChild([&shared] {
      if (!shared.Enter()) return 100;
      int failed = 0;
      HKEY read = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_READ, &read) != 0)
        failed |= 1;
      if (Get(read, "v") != "machine") failed |= 2;
      if (Set(read, "v", "x") != ERROR_ACCESS_DENIED) failed |= 4;
      HKEY write = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_WRITE, &write) !=
          ERROR_ACCESS_DENIED) {
        failed |= 8;
      }
      // A missing key is still "not found"; creating it is denied.
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\New", 0, KEY_WRITE, &write) !=
          ERROR_FILE_NOT_FOUND) {
        failed |= 16;
      }
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\New", 0, nullptr, 0, KEY_WRITE, nullptr,
                          &write, nullptr) != ERROR_ACCESS_DENIED) {
        failed |= 32;
      }
      if (RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software") != ERROR_ACCESS_DENIED) failed |= 64;
      return failed;
    });
    BOOST_TEST(WaitExit(pid) == 0);
  }
  key = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_READ, &key),
                      ERROR_SUCCESS);
  BOOST_TEST(Get(key, "v") == "machine");
  RegCloseKey(key);
}

// A user who may read the machine store but not make files beside it reads
// every committed value, also those still in the WAL (whose shared-memory
// file is gone) and those committed while it reads; its writes are denied.
BOOST_AUTO_TEST_CASE(ReaderThatCannotWorkBesideTheStoreSeesEveryCommittedValue) {
  struct Row {
    const char* what;
    mode_t file_mode;
    bool keep_wal;  // committed values left in the WAL, without its -shm
  };
  const Row rows[] = {
      {"read-only file, values in the WAL", 0444, true},
      {"writable file in a folder the user cannot write", 0666, false},
      {"writable file, values in the WAL", 0666, true},
  };
  const bool as_root = tessaron_test::RunsAsOtherUser();
  if (!as_root) BOOST_TEST_MESSAGE("not root: the reader is this user, with write bits taken");
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const tessaron_test::OtherUserFolder shared;
      tessaron_test::TempRegistry registry(shared.path());
      const std::string folder = registry.folder();
      const std::string machine = folder + "/HKEY_LOCAL_MACHINE.sqlite";
      // The owner writes and leaves without closing the store, so the
      // values stay in the WAL; or closes it, so they are in the file.
      pid_t owner = SpawnChild([&row] {
        HKEY key = CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Shared");
        for (int j = 0; j < 20; ++j) {
          if (Set(key, "v" + std::to_string(j), Payload(1, j)) != ERROR_SUCCESS) return 1;
        }
        if (!row.keep_wal) ResetRegistryStores();
        return 0;
      });
      BOOST_REQUIRE_EQUAL(WaitExit(owner), 0);
      BOOST_REQUIRE_EQUAL(fs::exists(machine + "-wal"), row.keep_wal);
      fs::remove(machine + "-shm");
      ::chmod(folder.c_str(), as_root ? 0755 : 0555);
      ::chmod(machine.c_str(), row.file_mode);
      if (row.keep_wal) ::chmod((machine + "-wal").c_str(), row.file_mode);
      int go[2], ready[2];
      BOOST_REQUIRE_EQUAL(::pipe(go), 0);
      BOOST_REQUIRE_EQUAL(::pipe(ready), 0);
      pid_t reader = SpawnChild([&] {
        if (!shared.Enter()) return 100;
        int failed = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_READ, &key) != 0)
          return 1;
        for (int j = 0; j < 20; ++j) {
          if (Get(key, "v" + std::to_string(j)) != Payload(1, j)) failed |= 2;
        }
        if (Set(key, "v0", "x") != ERROR_ACCESS_DENIED) failed |= 4;
        HKEY write = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\New", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &write, nullptr) != ERROR_ACCESS_DENIED) {
          failed |= 8;
        }
        // A value the owner commits now is seen on the next read.
        char byte = 0;
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) return 16;
        if (Get(key, "later") != "committed later") failed |= 32;
        ResetRegistryStores();  // removes the private copy, if one was taken
        return failed;
      });
      // Only the reader holds the pipes' other ends: a reader that ends
      // early ends the wait too.
      ::close(ready[1]);
      ::close(go[0]);
      char byte = 0;
      if (::read(ready[0], &byte, 1) != 1) {
        BOOST_TEST(WaitExit(reader) == 0);
        ::close(ready[0]);
        ::close(go[1]);
        ::chmod(folder.c_str(), 0755);
        continue;
      }
      if (!as_root) {  // the owner may write again
        ::chmod(folder.c_str(), 0755);
        ::chmod(machine.c_str(), 0644);
        if (row.keep_wal) ::chmod((machine + "-wal").c_str(), 0644);
      }
      ResetRegistryStores();
      HKEY key = CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Shared");
      BOOST_TEST(Set(key, "later", "committed later") == ERROR_SUCCESS);
      RegCloseKey(key);
      BOOST_REQUIRE_EQUAL(::write(go[1], &byte, 1), 1);
      BOOST_TEST(WaitExit(reader) == 0);
      ::close(ready[0]);
      ::close(go[1]);
      ResetRegistryStores();
      ::chmod(folder.c_str(), 0755);
      ::chmod(machine.c_str(), 0644);
    }
  }
}

// A user who may read the machine store but neither work beside it nor
// read its WAL, where committed values lie, gets no answer (a busy store),
// never an empty store whose settings read as their defaults.
BOOST_AUTO_TEST_CASE(ReaderThatCannotReadTheWalGetsNoAnswer) {
  const tessaron_test::OtherUserFolder shared;
  tessaron_test::TempRegistry registry(shared.path());
  const std::string folder = registry.folder();
  const std::string machine = folder + "/HKEY_LOCAL_MACHINE.sqlite";
  // The owner leaves without closing the store: the values stay in the WAL.
  const pid_t owner = SpawnChild([] {
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Shared");
    return key != nullptr && Set(key, "v", "machine") == ERROR_SUCCESS ? 0 : 1;
  });
  BOOST_REQUIRE_EQUAL(WaitExit(owner), 0);
  BOOST_REQUIRE(fs::exists(machine + "-wal"));
  fs::remove(machine + "-shm");
  const bool as_root = tessaron_test::RunsAsOtherUser();
  ::chmod(folder.c_str(), as_root ? 0755 : 0555);
  ::chmod(machine.c_str(), 0444);
  ::chmod((machine + "-wal").c_str(), as_root ? 0600 : 0);
  const pid_t reader = SpawnChild([&shared] {
    if (!shared.Enter()) return 100;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_READ, &key);
    return opened == ERROR_BUSY ? 0 : 1 + opened % 100;
  });
  BOOST_TEST(WaitExit(reader) == 0);
  ::chmod(folder.c_str(), 0755);
  ::chmod(machine.c_str(), 0644);
  ::chmod((machine + "-wal").c_str(), 0644);
}

// Many processes write and read for a while, and some are killed in the
// middle of their work and replaced. Afterwards the store passes SQLite's
// integrity check, every write a writer reported as done is there, and the
// WAL never grew past a few MB (readers of other processes keep it from
// starting over unless it is made to).
// An opening of the store that runs out of memory (at any of its
// allocations) leaves the store to be opened afresh at the next use and
// releases the lock that openings take: the next read finds the value, and
// a new opening in the same process does not wait for ever. Nothing of it
// stays open: once the stores are closed, the process holds the
// descriptors it held before. The reads run in a child, so that a wait
// cannot hold up the suite.
BOOST_AUTO_TEST_CASE(OpeningThatRunsOutOfMemoryLeavesNothingBehind) {
  tessaron_test::TempRegistry registry;
  HKEY key = CreateKey(HKEY_CURRENT_USER, L"Memory");
  BOOST_REQUIRE(key != nullptr);
  BOOST_REQUIRE_EQUAL(Set(key, "name", "value"), ERROR_SUCCESS);
  RegCloseKey(key);
  const pid_t pid = SpawnChild([] {
    using tessaron_test::FailingAllocations;
    for (long n = 0; n < 1000; ++n) {
      ResetRegistryStores();
      const std::vector<tessaron_test::OpenDescriptor> before = tessaron_test::OpenDescriptors();
      bool failed = true;
      try {
        const FailingAllocations failing(FailingAllocations::kAfter, n);
        ReadValue(L"Memory", "name");
        failed = FailingAllocations::Failed();
      } catch (const std::bad_alloc&) {
      }
      // The same store, then a new one.
      const std::string again = ReadValue(L"Memory", "name");
      ResetRegistryStores();
      const std::string afresh = ReadValue(L"Memory", "name");
      if (again != "value" || afresh != "value") {
        std::fprintf(stderr, "allocation %ld failing: then %s, afresh %s\n", n, again.c_str(),
                     afresh.c_str());
        return 1;
      }
      ResetRegistryStores();
      const std::vector<tessaron_test::OpenDescriptor> after = tessaron_test::OpenDescriptors();
      const std::string left = tessaron_test::LeftOpen(before, after);
      if (!left.empty()) {
        std::fprintf(stderr, "allocation %ld failing: left open:%s\n", n, left.c_str());
        return 3;
      }
      if (!failed) return 0;
    }
    return 2;
  });
  // A child still waiting after the deadline waits for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    ::usleep(10000);
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    BOOST_FAIL("an opening after one that ran out of memory waits for ever");
  }
  BOOST_TEST((WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

BOOST_AUTO_TEST_CASE(LongRunWithKillsKeepsEveryReportedWriteAndBoundsTheWal) {
  tessaron_test::TempRegistry registry;
  const std::string wal = registry.CurrentUserFile() + "-wal";
  constexpr int kWriters = 6;
  constexpr int kReaders = 4;
  constexpr int kRounds = 4;
  constexpr auto kRound = std::chrono::milliseconds(1500);
  int report[2];
  BOOST_REQUIRE_EQUAL(::pipe(report), 0);
  // Writer w of generation g writes "w<w>" values "g<g>:<j>" and reports
  // each (w, g, j) once it has committed.
  auto writer = [&report](int w, int g) {
    return SpawnChild([&report, w, g] {
      ::close(report[0]);
      HKEY key = CreateKey(HKEY_CURRENT_USER, L"Run\\W" + std::to_wstring(w));
      for (int j = 0;; ++j) {
        std::string name = "g" + std::to_string(g) + ":" + std::to_string(j);
        if (Set(key, name, Payload(w, j)) != ERROR_SUCCESS) return 1;
        int done[3] = {w, g, j};
        if (::write(report[1], done, sizeof done) != static_cast<ssize_t>(sizeof done)) return 2;
      }
    });
  };
  auto reader = [] {
    return SpawnChild([] {
      for (;;) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Run\\W0", 0, KEY_READ, &key) == ERROR_SUCCESS) {
          DWORD values = 0;
          RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr);
          Get(key, "g0:" + std::to_string(values / 2));
          RegCloseKey(key);
        }
      }
      return 0;
    });
  };
  std::vector<pid_t> writers, readers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(writer(w, 0));
  for (int r = 0; r < kReaders; ++r) readers.push_back(reader());
  std::vector<std::vector<int>> done(kWriters * kRounds);  // [w * kRounds + g] -> indexes
  int flags = ::fcntl(report[0], F_GETFL);
  ::fcntl(report[0], F_SETFL, flags | O_NONBLOCK);
  auto drain = [&] {
    int entry[3];
    while (::read(report[0], entry, sizeof entry) == static_cast<ssize_t>(sizeof entry)) {
      done[entry[0] * kRounds + entry[1]].push_back(entry[2]);
    }
  };
  uintmax_t largest_wal = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto until = std::chrono::steady_clock::now() + kRound;
    while (std::chrono::steady_clock::now() < until) {
      drain();
      boost::system::error_code error;
      uintmax_t size = fs::file_size(wal, error);
      if (!error) largest_wal = std::max(largest_wal, size);
      ::usleep(20000);
    }
    // Kill half the writers and a reader in the middle of their work;
    // new ones take their places (writers as a new generation).
    for (int w = round % 2; w < kWriters; w += 2) {
      ::kill(writers[w], SIGKILL);
      BOOST_TEST(WaitExit(writers[w]) == 128 + SIGKILL);
      if (round + 1 < kRounds)
        writers[w] = writer(w, round + 1);
      else
        writers[w] = 0;
    }
    ::kill(readers[round % kReaders], SIGKILL);
    WaitExit(readers[round % kReaders]);
    readers[round % kReaders] = reader();
  }
  for (pid_t pid : writers) {
    if (pid != 0) {
      ::kill(pid, SIGKILL);
      WaitExit(pid);
    }
  }
  for (pid_t pid : readers) {
    ::kill(pid, SIGKILL);
    WaitExit(pid);
  }
  // The pipe may still hold reports of writers killed last. Its write end
  // stayed open here until now: writers started later inherit it.
  ::close(report[1]);
  ::fcntl(report[0], F_SETFL, flags);
  drain();
  ::close(report[0]);

  BOOST_TEST_MESSAGE("largest WAL " << largest_wal << " bytes");
  BOOST_TEST(largest_wal <= 8u << 20);
  ConnectionOwner raw;
  BOOST_REQUIRE_EQUAL(OpenConnection(registry.CurrentUserFile().c_str(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &raw),
                      SQLITE_OK);
  StatementOwner check;
  BOOST_REQUIRE_EQUAL(PrepareStatement(raw.get(), "PRAGMA integrity_check", 0, &check), SQLITE_OK);
  BOOST_REQUIRE_EQUAL(sqlite3_step(check.get()), SQLITE_ROW);
  BOOST_TEST(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)) ==
             std::string("ok"));

  ResetRegistryStores();
  std::size_t reported = 0;
  int missing = 0;
  for (int w = 0; w < kWriters; ++w) {
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, (L"Run\\W" + std::to_wstring(w)).c_str(), 0,
                                KEY_READ, &key);
    for (int g = 0; g < kRounds; ++g) {
      for (int j : done[w * kRounds + g]) {
        ++reported;
        if (opened != ERROR_SUCCESS ||
            Get(key, "g" + std::to_string(g) + ":" + std::to_string(j)) != Payload(w, j)) {
          ++missing;
        }
      }
    }
    if (opened == ERROR_SUCCESS) RegCloseKey(key);
  }
  BOOST_TEST_MESSAGE(reported << " reported writes");
  BOOST_TEST(reported > 1000u);
  BOOST_TEST(missing == 0, missing << " of " << reported << " reported writes missing or torn");
}

BOOST_AUTO_TEST_SUITE_END()
