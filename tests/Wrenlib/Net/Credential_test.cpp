// The credentials record of the host and the code of the day.
#include "Wrenlib/Net/Credential.h"

#include <boost/test/unit_test.hpp>
#include <ctime>
#include <string>

#include "Types/Base/Registry.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/internal/Clock.h"
#include "Wrenlib/Net/internal/SecretSettings.h"
#include "support/FileProtocolService.h"
#include "support/LogCapture.h"
#include "support/ServiceUrls.h"

using namespace tessaron_test;
namespace Secrets = Wrenlib::Net::Secrets;
namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;

namespace {

struct CredentialFixture : LogCapture {
  CredentialFixture() {
    // The setting has 15 characters. Decipher uses only its first 12, "key-of-15-ch", and the
    // record deciphers with those.
    BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kCommonKey, "key-of-15-chars"));
  }

  // The plain record: the cipher with the private key and the first 12
  // characters of the setting.
  static std::string Decipher(const std::string& cipher) {
    return TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), "key-of-15-ch", cipher);
  }

  // The last argument, 12, is the build sent as build=12. The serial given to getCommon, not
  // SER-9, is sent as pwd.
  FileProtocolSurroundings net{
      "Software\\Velorin\\CredentialTest\\", {"http://one.test/sw.php?"}, "SER-9", 12};
  FileProtocolService& service = net.service;
};

std::time_t now_value = 0;
std::time_t TestNow() { return now_value; }

struct ClockFixture {
  ClockFixture() { Wrenlib::Net::detail::SetClockForTesting(&TestNow); }
  ~ClockFixture() { Wrenlib::Net::detail::SetClockForTesting(nullptr); }
  TempRegistry registry;
};

// Seconds of a UTC date and time.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Unlike mktime, timegm reads the fields as UTC, so the rows do not depend on the machine's
  // zone.
  return timegm(&t);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(CredentialTest)

BOOST_FIXTURE_TEST_CASE(TheRecordHoldsTheEndpointWithoutEmptyCredentials, CredentialFixture) {
  service.Answer("{PR:3}ftp{SV:4}host");
  const std::string cipher = Wrenlib::Net::Credential::getCommon("SER-3");
  BOOST_TEST(Decipher(cipher) == "{PR:3}ftp{SV:4}host");
  BOOST_TEST(service.Requests() == std::vector<std::string>{"pwd=SER-3&build=12"});
  // The key counts to 12 characters: the whole setting deciphers otherwise.
  BOOST_TEST(TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), "key-of-15-chars", cipher) !=
             "{PR:3}ftp{SV:4}host");
}

BOOST_FIXTURE_TEST_CASE(AFailedFormGivesTheFallbackRecord, CredentialFixture) {
  Secrets::Write(Secrets::kFallbackProtocol, "ftps");
  Secrets::Write(Secrets::kFallbackServer, "fb.test");
  Secrets::Write(Secrets::kFallbackAccount, "acc");
  Secrets::Write(Secrets::kFallbackPassword, "pw");
  // The form fails, so the record is built from the four fallback settings, each tagged with its
  // length: fb.test gives {SV:7}.
  service.Answer("", false);
  BOOST_TEST(Decipher(Wrenlib::Net::Credential::getCommon("S")) ==
             "{PR:4}ftps{SV:7}fb.test{ACC:3}acc{PW:2}pw");
}

BOOST_FIXTURE_TEST_CASE(TheCodeOfTheDay, ClockFixture) {
  // (3 * day + 5 * month + 7 * years since 1900 + 1000) / 4, the month
  // counted from 0.
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kDayCode, "3;5;7;1000;4"));
  // Both 1 March rows give 475 though they are almost a day apart, so the day is taken in UTC. For
  // 31 December 2026 the sum is 3*31 + 5*11 + 7*126 + 1000.
  const struct {
    const char* name;
    std::time_t now;
    std::string code;
  } rows[] = {
      {"1 March 2027, start of the day", Utc(2027, 3, 1, 0, 0, 0), "475"},   // 1902 / 4
      {"1 March 2027, end of the day", Utc(2027, 3, 1, 23, 59, 59), "475"},  // same UTC day
      {"2 March 2027", Utc(2027, 3, 2, 0, 0, 0), "476"},                     // 1905 / 4
      {"31 December 2026", Utc(2026, 12, 31, 12, 0, 0), "507"},              // 2030 / 4
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      now_value = row.now;
      BOOST_TEST(Wrenlib::Net::test_API::getCode() == row.code);
    }
  }
  now_value = Utc(2027, 3, 1, 0, 0, 0);
  // On 1 March only the day term counts: -3 * 1 = -3, and -3 / 2 yields -1 rather than -2, so the
  // quotient rounds toward zero.
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kDayCode, "-3;0;0;0;2"));
  BOOST_TEST(Wrenlib::Net::test_API::getCode() == "-1");  // the remainder is dropped
}

BOOST_FIXTURE_TEST_CASE(WithoutUsableConstantsThereIsNoCode, ClockFixture) {
  BOOST_TEST(Wrenlib::Net::test_API::getCode().empty());  // no setting
  // Each of these is refused: a zero divisor, four or six fields, a letter, a trailing separator,
  // a leading space, and a divisor beyond a 32-bit int.
  for (const char* constants : {"1;2;3;4;0", "1;2;3;4", "1;2;3;4;5;6", "1;2;x;4;5", "1;2;3;4;5;",
                                " 1;2;3;4;5", "1;2;3;4;99999999999"}) {
    BOOST_TEST_CONTEXT(constants) {
      BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kDayCode, constants));
      BOOST_TEST(Wrenlib::Net::test_API::getCode().empty());
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
