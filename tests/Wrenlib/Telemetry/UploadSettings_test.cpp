// The upload settings: the interval from four values read once, the
// setter's clamp and its REG_QWORD, the two switches, the crash-upload
// switch and what they say about data collection, and set values that the
// store refused, and a later choice of another process that a value the
// store refused gives way to.
#include "Wrenlib/Telemetry/UploadSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Types/Platform/internal/RegistryDatabase.h"
#include "UploadFixture.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"
#include "support/ForkedProcesses.h"
#include "support/HeldStoreLock.h"
#include "support/NonFileEntries.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

struct Value {
  const char* key;
  const wchar_t* name;
  platform::DWORD type;
  std::string bytes;
};

Value Dword(const char* key, const wchar_t* name, int32_t value) {
  return {key, name, platform::REG_DWORD, UploadFixture::Bytes(static_cast<uint32_t>(value), 4)};
}
Value Qword(const char* key, const wchar_t* name, int64_t value) {
  return {key, name, platform::REG_QWORD, UploadFixture::Bytes(static_cast<uint64_t>(value), 8)};
}

// Another process in the middle of a write, as one stopped in a debugger
// there: a child that opened the store `store_file` with a connection of
// its own and began a write transaction, so that it holds the store's
// write lock until the object lets it go (or this process ends, which
// closes its pipe too).
class HeldWriteTransaction {
 public:
  explicit HeldWriteTransaction(const std::string& store_file) {
    int ready[2];
    int release[2];
    BOOST_REQUIRE(::pipe2(ready, O_CLOEXEC) == 0);
    BOOST_REQUIRE(::pipe2(release, O_CLOEXEC) == 0);
    pid_ = SpawnChild([&] {
      ::close(ready[0]);
      ::close(release[1]);
      platform::registry::ConnectionOwner db;
      if (platform::registry::OpenConnection(store_file.c_str(), SQLITE_OPEN_READWRITE, &db) !=
              SQLITE_OK ||
          platform::registry::ExecSql(db.get(), "BEGIN IMMEDIATE") != SQLITE_OK) {
        return 1;
      }
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) return 1;
      // The parent's end closing lets go.
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      return platform::registry::ExecSql(db.get(), "ROLLBACK") == SQLITE_OK ? 0 : 1;
    });
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    pollfd watched{ready[0], POLLIN, 0};
    char byte = 0;
    held_ = ::poll(&watched, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~HeldWriteTransaction() { Release(); }
  HeldWriteTransaction(const HeldWriteTransaction&) = delete;
  HeldWriteTransaction& operator=(const HeldWriteTransaction&) = delete;

  bool held() const { return held_; }
  // Lets go of the transaction; true when the child rolled it back.
  bool Release() {
    if (release_ < 0) return false;
    ::close(release_);
    release_ = -1;
    return WaitExit(pid_) == 0;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Runs `use` in another process, as a fresh one: no setting kept.
void InAnotherProcess(void (*use)()) {
  const std::optional<std::string> done = RunWithDeadline([use] {
    internal::reset_upload_settings();
    use();
    return std::string("done");
  });
  BOOST_REQUIRE(done.value_or("") == "done");
}

}  // namespace

BOOST_FIXTURE_TEST_CASE(IntervalIsReadFromFourValuesEachOverridingTheLast, UploadFixture) {
  struct Row {
    const char* what;
    std::vector<Value> values;
    int64_t minutes;
  };
  const Row rows[] = {
      {"nothing stored", {}, 10080},
      {"Interval", {Dword("Telemetry", L"Interval", 20000)}, 20000},
      {"Interval as 64 bits", {Qword("Telemetry", L"Interval", 5000000000)}, 5000000000},
      {"Q Interval over Interval",
       {Dword("Telemetry", L"Interval", 20000), Qword("Telemetry", L"Q Interval", 30000)},
       30000},
      {"Debug value, not clamped",
       {Qword("Telemetry", L"Q Interval", 30000), Dword("Debug", L"StatisticsInterval", 5)},
       5},
      {"Q StatisticsInterval last",
       {Dword("Debug", L"StatisticsInterval", 5), Dword("Debug", L"Q StatisticsInterval", -1)},
       -1},
      {"a 12-byte value counts as absent",
       {Dword("Telemetry", L"Interval", 20000),
        {"Telemetry", L"Q Interval", platform::REG_BINARY, std::string(12, '\1')}},
       20000},
      {"a text counts as absent",
       {{"Telemetry", L"Interval", platform::REG_SZ,
         std::string("9\0\0\0", 4) + std::string(8, 'x')}},
       10080},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      TempRegistry fresh;
      internal::reset_upload_settings();
      for (const Value& value : row.values) Put(value.key, value.name, value.type, value.bytes);
      BOOST_TEST(get_statistics_interval() == row.minutes);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(SettingsAreReadOncePerProcess, UploadFixture) {
  BOOST_TEST(get_statistics_interval() == 10080);
  BOOST_TEST(get_statistics_upload_user_enabled());
  BOOST_TEST(get_statistics_upload_server_enabled());
  const Value later[] = {Dword("Telemetry", L"Interval", 20000),
                         Dword("Telemetry", L"SendEnabled", 0),
                         Dword("Telemetry", L"SendServerEnabled", 0)};
  for (const Value& value : later) Put(value.key, value.name, value.type, value.bytes);
  BOOST_TEST(get_statistics_interval() == 10080);
  BOOST_TEST(get_statistics_upload_enabled());
}

BOOST_FIXTURE_TEST_CASE(SetterClampsAndStoresAQword, UploadFixture) {
  struct Row {
    int64_t given;
    int64_t kept;
  };
  for (const Row& row :
       {Row{5, 10080}, Row{-7, 10080}, Row{20000, 20000}, Row{43200, 43200}, Row{50000, 43200}}) {
    BOOST_TEST_CONTEXT("set " << row.given) {
      set_statistics_interval(row.given);
      BOOST_TEST(get_statistics_interval() == row.kept);
      const RawValue stored = Get("Telemetry", L"Q Interval");
      BOOST_TEST(stored.type == platform::REG_QWORD);
      BOOST_TEST(stored.bytes == Bytes(static_cast<uint64_t>(row.kept), 8));
      BOOST_TEST(get_statistics_upload_enabled());
    }
  }
  // A new process reads what was written.
  internal::reset_upload_settings();
  BOOST_TEST(get_statistics_interval() == 43200);
}

BOOST_FIXTURE_TEST_CASE(ZeroSwitchesTheServiceOffForThisProcessOnly, UploadFixture) {
  set_statistics_interval(0);
  BOOST_TEST(get_statistics_interval() == 10080);
  BOOST_TEST(!get_statistics_upload_server_enabled());
  BOOST_TEST(!get_statistics_upload_enabled());
  BOOST_TEST(get_statistics_upload_user_enabled());
  BOOST_TEST(Get("Telemetry", L"SendServerEnabled").status == platform::ERROR_FILE_NOT_FOUND);
  // Another value later does not switch it back on.
  set_statistics_interval(20000);
  BOOST_TEST(!get_statistics_upload_enabled());
  internal::reset_upload_settings();
  BOOST_TEST(get_statistics_upload_enabled());
}

BOOST_FIXTURE_TEST_CASE(SwitchesReadNonzeroAsTrueAndTheUserSetterWritesADword, UploadFixture) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(0, 4));
  Put("Telemetry", L"SendServerEnabled", platform::REG_DWORD, Bytes(2, 4));
  BOOST_TEST(!get_statistics_upload_user_enabled());
  BOOST_TEST(get_statistics_upload_server_enabled());
  BOOST_TEST(!get_statistics_upload_enabled());

  set_statistics_upload_user_enabled(true);
  BOOST_TEST(get_statistics_upload_enabled());
  RawValue stored = Get("Telemetry", L"SendEnabled");
  BOOST_TEST(stored.type == platform::REG_DWORD);
  BOOST_TEST(stored.bytes == Bytes(1, 4));

  set_statistics_upload_user_enabled(false);
  BOOST_TEST(!get_statistics_upload_user_enabled());
  stored = Get("Telemetry", L"SendEnabled");
  BOOST_TEST(stored.type == platform::REG_DWORD);
  BOOST_TEST(stored.bytes == Bytes(0, 4));

  Put("Telemetry", L"SendServerEnabled", platform::REG_DWORD, Bytes(0, 4));
  internal::reset_upload_settings();
  BOOST_TEST(!get_statistics_upload_server_enabled());
}

BOOST_FIXTURE_TEST_CASE(DataCollectionFollowsTheCrashSwitchThenTheInterval, UploadFixture) {
  BOOST_TEST(is_crash_upload_enabled());
  Put("Debug", L"StatisticsInterval", platform::REG_DWORD, Bytes(0, 4));
  BOOST_TEST(is_data_collection_enabled());

  set_crash_upload_enabled(false);
  BOOST_TEST(!is_crash_upload_enabled());
  BOOST_TEST(!is_data_collection_enabled());  // interval 0

  set_statistics_interval(1);  // kept as 10080
  BOOST_TEST(is_data_collection_enabled());
}

// Values set while the store refuses writes (its lock file held by a
// stopped process) are what the process goes by, although the store gives
// no answer for reads meanwhile; the store keeps the values before, which
// the next process would read. A getter writes nothing; the schedule's next
// run once the store takes writes again writes them (this process's own
// write of the one is no later choice for the other); once taken they are
// not written again.
BOOST_FIXTURE_TEST_CASE(ValuesTheStoreRefusedAreKeptAndWrittenOnceItTakesWrites, UploadFixture) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(1, 4));
  Put("Telemetry", L"Q Interval", platform::REG_QWORD, Bytes(20000, 8));
  {
    const RefusingStore refusing(registry);
    set_statistics_upload_user_enabled(false);
    set_statistics_interval(30000);
    BOOST_TEST(Get("Telemetry", L"SendEnabled").status == platform::ERROR_BUSY);
    BOOST_TEST(!get_statistics_upload_user_enabled());
    BOOST_TEST(get_statistics_interval() == 30000);
    BOOST_TEST(!get_statistics_upload_server_enabled());  // no answer
  }
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
  BOOST_TEST(Get("Telemetry", L"Q Interval").bytes == Bytes(20000, 8));

  BOOST_TEST(!get_statistics_upload_enabled());
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
  internal::save_unsaved_upload_settings();
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));
  BOOST_TEST(Get("Telemetry", L"Q Interval").bytes == Bytes(30000, 8));

  // Another process writes them; this one, saved, leaves them.
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(1, 4));
  Put("Telemetry", L"Q Interval", platform::REG_QWORD, Bytes(20000, 8));
  BOOST_TEST(!get_statistics_upload_enabled());
  BOOST_TEST(get_statistics_interval() == 30000);
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
  BOOST_TEST(Get("Telemetry", L"Q Interval").bytes == Bytes(20000, 8));
}

// A set, or a run of the schedule, writes the values the store refused; a
// getter answers from memory and writes nothing, leaving them to the next
// set or run.
BOOST_FIXTURE_TEST_CASE(SetsAndTheScheduleWriteTheValuesTheStoreRefused, UploadFixture) {
  const struct {
    const char* what;
    void (*use)();
    bool writes;
    int64_t interval;  // stored once written
  } rows[] = {
      {"the user's switch read", [] { get_statistics_upload_user_enabled(); }, false, 30000},
      {"the service's switch read", [] { get_statistics_upload_server_enabled(); }, false, 30000},
      {"both switches read", [] { get_statistics_upload_enabled(); }, false, 30000},
      {"the interval read", [] { get_statistics_interval(); }, false, 30000},
      {"data collection read", [] { is_data_collection_enabled(); }, false, 30000},
      {"the interval set", [] { set_statistics_interval(40000); }, true, 40000},
      {"the user's switch set", [] { set_statistics_upload_user_enabled(false); }, true, 30000},
      {"a run of the schedule", internal::save_unsaved_upload_settings, true, 30000},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      TempRegistry fresh;
      internal::reset_upload_settings();
      {
        const RefusingStore refusing(fresh);
        set_statistics_upload_user_enabled(false);
        set_statistics_interval(30000);
      }
      row.use();
      if (!row.writes) {
        BOOST_TEST(Get("Telemetry", L"SendEnabled").status == platform::ERROR_FILE_NOT_FOUND);
        BOOST_TEST(Get("Telemetry", L"Q Interval").status == platform::ERROR_FILE_NOT_FOUND);
        internal::save_unsaved_upload_settings();
      }
      BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));
      BOOST_TEST(Get("Telemetry", L"Q Interval").bytes == Bytes(row.interval, 8));
    }
  }
}

// A later set replaces a value the store refused: the store ends with the
// last value set, whether that set was refused too or taken.
BOOST_FIXTURE_TEST_CASE(ALaterSetReplacesAValueTheStoreRefused, UploadFixture) {
  for (const bool second_refused : {true, false}) {
    BOOST_TEST_CONTEXT("second set " << (second_refused ? "refused" : "taken")) {
      TempRegistry fresh;
      internal::reset_upload_settings();
      Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(0, 4));
      {
        const RefusingStore refusing(fresh);
        set_statistics_upload_user_enabled(false);
        if (second_refused) set_statistics_upload_user_enabled(true);
      }
      if (second_refused) {
        internal::save_unsaved_upload_settings();  // the schedule's next run
      } else {
        set_statistics_upload_user_enabled(true);
      }
      BOOST_TEST(get_statistics_upload_user_enabled());
      BOOST_TEST(get_statistics_upload_enabled());
      BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
      internal::reset_upload_settings();
      BOOST_TEST(get_statistics_upload_user_enabled());
    }
  }
}

// A value the store refused is written later only while no other process
// has chosen since: another process's write to the key after the set is a
// later choice, which stands, and this process takes up the stored switch,
// whether it had read the switch before its own set or not. Which choice is
// later goes by when each landed, not by the values: another process that
// stores the very value this one read has chosen all the same, and one that
// chose before this process's set gives way to it. A write of the interval
// after the set is a later choice too, as this process cannot tell it from
// a switch set and set back: the switch stays as stored (absent: on).
BOOST_FIXTURE_TEST_CASE(ARefusedValueGivesWayToALaterChoiceOfAnotherProcess, UploadFixture) {
  const auto set_on = [] { set_statistics_upload_user_enabled(true); };
  const auto set_off = [] { set_statistics_upload_user_enabled(false); };
  const struct {
    const char* what;
    const char* stored_first;  // "SendEnabled" at the start: "absent", "0" or "1"
    bool read_first;
    bool set;            // this process's refused set
    void (*other)();     // another process, after that set unless other_first
    bool other_first;    // the other process chose before that set
    const char* stored;  // "SendEnabled" in the end
  } rows[] = {
      {"read first, then switched on elsewhere", "absent", true, false, set_on, false, "1"},
      {"never read, then switched on elsewhere", "absent", false, false, set_on, false, "1"},
      {"read off, then off stored again elsewhere", "0", true, true, set_off, false, "0"},
      {"read on, switched off elsewhere before the set", "absent", true, true, set_off, true, "1"},
      {"read first, then the interval set elsewhere", "absent", true, false,
       [] { set_statistics_interval(20000); }, false, "absent"},
  };
  const auto stored_switch = [this]() -> std::string {
    const RawValue stored = Get("Telemetry", L"SendEnabled");
    if (stored.status == platform::ERROR_FILE_NOT_FOUND) return "absent";
    return stored.bytes == Bytes(0, 4) ? "0" : stored.bytes == Bytes(1, 4) ? "1" : "other";
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      TempRegistry fresh;
      internal::reset_upload_settings();
      if (std::string(row.stored_first) != "absent") {
        Put("Telemetry", L"SendEnabled", platform::REG_DWORD,
            Bytes(std::string(row.stored_first) == "1", 4));
      }
      if (row.read_first) {
        BOOST_TEST(get_statistics_upload_user_enabled() == (std::string(row.stored_first) != "0"));
      }
      if (row.other_first) InAnotherProcess(row.other);
      {
        const RefusingStore refusing(fresh);
        set_statistics_upload_user_enabled(row.set);
      }
      if (!row.other_first) InAnotherProcess(row.other);

      internal::save_unsaved_upload_settings();

      const bool on = std::string(row.stored) != "0";
      BOOST_TEST(stored_switch() == row.stored);
      BOOST_TEST(get_statistics_upload_user_enabled() == on);
      internal::reset_upload_settings();  // a fresh process
      BOOST_TEST(get_statistics_upload_user_enabled() == on);
    }
  }
}

// While another process holds the store's write lock (stopped in the
// middle of a write), every getter answers from memory at once, values the
// store refused before included: no getter writes them or waits for the
// store. The schedule's next run once that process lets go writes them.
// Runs in a child under a deadline shorter than the store's busy bound,
// which a getter that waits for the store would pass.
BOOST_FIXTURE_TEST_CASE(GettersAnswerAtOnceWhileAnotherProcessHoldsTheStore, UploadFixture) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(1, 4));
  {
    const RefusingStore refusing(registry);
    set_statistics_upload_user_enabled(false);
    set_statistics_interval(30000);
  }
  const std::string store = registry.CurrentUserFile();
  const std::optional<std::string> report = RunWithDeadline(
      [&store] {
        HeldWriteTransaction other(store);
        if (!other.held()) return std::string("the store was not held");
        std::string told;
        const auto timed = [&told](const char* what, const auto& get) {
          const auto start = std::chrono::steady_clock::now();
          const auto value = get();
          const auto took = std::chrono::steady_clock::now() - start;
          told += std::string(what) + " " + std::to_string(value) +
                  (took < std::chrono::seconds(1) ? " at once; " : " late; ");
        };
        timed("user", get_statistics_upload_user_enabled);
        timed("interval", get_statistics_interval);
        // With the crash switch on, data collection would answer without
        // the interval.
        set_crash_upload_enabled(false);
        timed("collecting", is_data_collection_enabled);
        if (!other.Release()) return told + "the holder failed";
        internal::save_unsaved_upload_settings();
        return told + "saved";
      },
      10);
  BOOST_TEST(report.value_or("a getter waited for the store") ==
             "user 0 at once; interval 30000 at once; collecting 1 at once; saved");
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));
  BOOST_TEST(Get("Telemetry", L"Q Interval").bytes == Bytes(30000, 8));
}
