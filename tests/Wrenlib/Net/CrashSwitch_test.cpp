/*
 * Checks when isCrashEnabled reports crash functions as usable: a stored period sets the year
 * whose local New Year ends them, a forcing value overrides the date, and a store that cannot be
 * opened enables nothing. The fixture swaps the clock for TestNow, so each case sets now_value
 * before asking. It also fixes the time zone, so NewYear gives the same instants on any machine.
 */
#include "Wrenlib/Net/CrashSwitch.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <ctime>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Net/internal/Clock.h"
#include "support/NoFreeDescriptor.h"
#include "support/ScopedTimeZone.h"
#include "support/TempRegistry.h"

namespace {

std::time_t now_value = 0;
std::time_t TestNow() { return now_value; }

// A fresh store, a zone with a daylight-saving rule and a clock of the
// test's own.
struct CrashSwitchFixture {
  CrashSwitchFixture() { Wrenlib::Net::detail::SetClockForTesting(&TestNow); }
  ~CrashSwitchFixture() { Wrenlib::Net::detail::SetClockForTesting(nullptr); }

  static std::string Key() { return TypesDll::Registry::makeSubKeyVersionSpecific("Interface"); }
  template <typename T>
  static void Write(const char* name, T value) {
    TypesDll::Registry::WriteValue<T>(platform::HKEY_CURRENT_USER, Key(), name, value,
                                      TypesDll::Registry::getRegSamModifier());
  }
  // Local midnight of 1 January of `year`, standard time.
  static std::time_t NewYear(int year) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mday = 1;
    // With tm_isdst = 0, mktime reads the fields as standard time. In this zone, one hour east of
    // UTC, NewYear(1970) is therefore -3600.
    t.tm_isdst = 0;
    return std::mktime(&t);
  }

  tessaron_test::TempRegistry registry;
  tessaron_test::ScopedTimeZone zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(CrashSwitchTest, CrashSwitchFixture)

BOOST_AUTO_TEST_CASE(EnabledUntilNewYearOfTheProductYearPlusThePeriod) {
  // Read from the rows, the end year is 2026 plus the period, or 2028 with no value: 0 ends at
  // 2026, 5 at 2031 and 974 at 3000, still accepted. 975 (3001) and -57 (1969) fall outside the
  // range and disable crashes even at now 0.
  const struct {
    const char* name;
    std::int64_t period;  // -1: no value
    bool eight_bytes;
    std::time_t now;
    bool enabled;
  } rows[] = {
      {"default period, just before 2028", -1, false, NewYear(2028) - 1, true},
      {"default period, at 2028", -1, false, NewYear(2028), false},
      {"period 0, before 2026", 0, false, NewYear(2026) - 1, true},
      {"period 0, at 2026", 0, false, NewYear(2026), false},
      {"period 5 as REG_QWORD", 5, true, NewYear(2031) - 1, true},
      {"period 5 as REG_QWORD, at 2031", 5, true, NewYear(2031), false},
      {"last year in range", 974, true, NewYear(2999), true},
      {"year beyond 3000", 975, false, 0, false},
      {"huge period does not overflow", INT64_MAX, true, 0, false},
      {"year before 1970", -57, false, 0, false},
      {"first year in range", -56, false, NewYear(1970) - 3600, true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // Deleting the value first keeps one row's period from reaching the next, so -1 rows really
      // see no value.
      TypesDll::Registry::DeleteValue(platform::HKEY_CURRENT_USER, Key(), "CrashPeriod");
      if (row.period != -1) {
        if (row.eight_bytes) {
          Write<std::int64_t>("CrashPeriod", row.period);
        } else {
          // The four-byte rows check that a REG_DWORD period is read as well as a REG_QWORD one.
          // Every such period fits 32 bits, so the cast loses nothing.
          Write<std::int32_t>("CrashPeriod", static_cast<std::int32_t>(row.period));
        }
      }
      now_value = row.now;
      BOOST_TEST(Wrenlib::CRM::isCrashEnabled() == row.enabled);
    }
  }
}

BOOST_AUTO_TEST_CASE(ForcedCrashesAreEnabledWhateverTheDate) {
  // 2100 lies past every period end in use here, so only forcing can enable.
  now_value = NewYear(2100);
  BOOST_TEST(!Wrenlib::CRM::isCrashEnabled());
  Wrenlib::CRM::setForceCrashEnabled(true);
  BOOST_TEST(Wrenlib::CRM::isCrashEnabled());
  const tessaron_test::RawValue raw = tessaron_test::ReadRaw(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::makeSubKeyVersionSpecificW(L"Interface"),
      L"ForceCrashEnabled");
  BOOST_TEST(raw.type == platform::REG_QWORD);
  // This is a 64-bit 1 stored least significant byte first.
  BOOST_TEST(raw.bytes == std::string("\x01\0\0\0\0\0\0\0", 8));
  Wrenlib::CRM::setForceCrashEnabled(false);
  BOOST_TEST(!Wrenlib::CRM::isCrashEnabled());
  // A REG_DWORD written by hand counts too.
  Write<std::int32_t>("ForceCrashEnabled", 1);
  BOOST_TEST(Wrenlib::CRM::isCrashEnabled());
}

// A store that gives no answer (no descriptor free to open it) enables no
// crash functions, within the default period too: the forcing value forces
// nothing and the period counts as over. Once the store answers, its values
// decide again.
BOOST_AUTO_TEST_CASE(WithoutAnAnswerCrashesAreNotEnabled) {
  now_value = NewYear(2027);
  const struct {
    const char* name;
    std::int64_t forced;
    bool answered;
  } rows[] = {{"period over", 0, false}, {"forced", 1, true}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Write<std::int64_t>("ForceCrashEnabled", row.forced);
      Write<std::int32_t>("CrashPeriod", 0);
      bool unanswered = true;
      {
        // After the reset, the query inside this scope has to open the store while
        // NoFreeDescriptor holds every descriptor. Leaving the scope frees them before the second
        // check.
        platform::ResetRegistryStores();
        const tessaron_test::NoFreeDescriptor none;
        unanswered = Wrenlib::CRM::isCrashEnabled();
      }
      BOOST_TEST(!unanswered);
      BOOST_TEST(Wrenlib::CRM::isCrashEnabled() == row.answered);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
