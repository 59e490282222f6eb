// The upload settings: the interval from four values read once, the
// setter's clamp and its REG_QWORD, the two switches, the crash-upload
// switch and what they say about data collection, and set values that the
// store refused.
#include "Wrenlib/Telemetry/UploadSettings.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "UploadFixture.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"
#include "support/HeldStoreLock.h"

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
// the next process would read. The next use of the settings once the store
// takes writes again writes them; once taken they are not written again.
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

// Each use of the settings, whichever it is, first writes the values the
// store refused.
BOOST_FIXTURE_TEST_CASE(EveryUseWritesTheValuesTheStoreRefused, UploadFixture) {
  const struct {
    const char* what;
    void (*use)();
    int64_t interval;  // stored after the use
  } rows[] = {
      {"the user's switch read", [] { get_statistics_upload_user_enabled(); }, 30000},
      {"the service's switch read", [] { get_statistics_upload_server_enabled(); }, 30000},
      {"both switches read", [] { get_statistics_upload_enabled(); }, 30000},
      {"the interval read", [] { get_statistics_interval(); }, 30000},
      {"the interval set", [] { set_statistics_interval(40000); }, 40000},
      {"data collection read", [] { is_data_collection_enabled(); }, 30000},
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
      if (!second_refused) set_statistics_upload_user_enabled(true);
      BOOST_TEST(get_statistics_upload_user_enabled());
      BOOST_TEST(get_statistics_upload_enabled());
      BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
      internal::reset_upload_settings();
      BOOST_TEST(get_statistics_upload_user_enabled());
    }
  }
}
