/*
 * Checks how UrlSwitch builds service URLs. Every base gets "id=<n>&" followed by the identity
 * block, and extra parameters travel Base64-encoded without padding. It also covers finding the
 * test service names through a local DNS server, picking a redirect link from downloaded replies,
 * opening an error page in a browser, and failing softly when the discovery thread cannot start.
 * The fixture registers a download callback when it is built and re-initializes without one when
 * it is destroyed. UseBases replaces the discovered bases, so each test controls exactly which
 * URLs get() starts from.
 */
#include "Wrenlib/Net/UrlSwitch.h"

#include <sys/resource.h>

#include <boost/test/unit_test.hpp>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Types/Base/Initialize.h"
#include "Wrenlib/Crypt/Base64.h"
#include "support/ArgvRecord.h"
#include "support/ForkedProcesses.h"
#include "support/LocalDnsServer.h"
#include "support/NetworkFixture.h"

namespace {

using Wrenlib::Net::URL;
using Wrenlib::Net::UrlParameters;
using Wrenlib::Net::URLs;
namespace UrlSwitch = Wrenlib::Net::UrlSwitch;

// The ver, cnt and bld values here match the 2026, 49 and 123 that Initialize passes to
// TypesDll::initialize, so changing one side means changing the other.
const char kIdentity[] = "prod=1&ver=2026&cnt=49&bld=123&rgn=Int";

struct Switch : tessaron_test::NetworkFixture {
  // The host's download callback answers from `replies` by URL and records
  // each URL asked for; an unset callback when `with_download` is false.
  std::map<std::string, std::string> replies;
  // URLs in the order the callback was asked for them. RedirectLinkIsTheFirstWebReply counts these
  // to see where the search stopped.
  std::vector<std::string> asked;

  Switch() { Initialize(true); }
  // Re-initializing with null callbacks keeps the download lambda, which captures this, from
  // outliving the fixture.
  ~Switch() {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr,
                                             nullptr, nullptr, ""));
  }
  // With with_download false, download stays default-constructed (empty), which exercises the path
  // that has no download callback.
  void Initialize(bool with_download) {
    TypesDll::DownloadStreamFunction download;
    if (with_download) {
      download = [this](const std::string& url, std::string& text, bool) {
        asked.push_back(url);
        const auto found = replies.find(url);
        // A URL without a reply counts as a failed download, not as an empty text.
        if (found == replies.end()) return false;
        text = found->second;
        return true;
      };
    }
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdRV, 2026, 49, 123, "eng", download,
                                             nullptr, nullptr, nullptr, ""));
  }
  // Replaces the discovered service bases, so get() builds its list from exactly these strings.
  static void UseBases(const std::vector<std::string>& bases) {
    URLs urls;
    urls.urls = bases;
    Wrenlib::Net::ServiceDiscovery::detail::SetServiceURLsForTesting(urls);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(UrlSwitchTest, Switch)

BOOST_AUTO_TEST_CASE(EveryBaseGetsTheIdentityBlock) {
  UseBases({"https://a.test/sw.php?", "http://b.test:81/sw.php?"});
  // Empty parameters add no "&param=" suffix, as the expected strings show.
  const URLs urls = UrlSwitch::get(UrlSwitch::InstallerPackages, UrlParameters());
  const std::vector<std::string> expected = {
      std::string("https://a.test/sw.php?id=18&") + kIdentity,
      std::string("http://b.test:81/sw.php?id=18&") + kIdentity};
  BOOST_TEST(urls.urls == expected, boost::test_tools::per_element());
  BOOST_TEST(urls.cursor == 0u);
}

BOOST_AUTO_TEST_CASE(ParametersTravelAsBase64WithoutPadding) {
  UseBases({"https://a.test/?"});
  struct Row {
    std::string value;
    const char* param;  // the Base64 of "k=" + value, "=" removed
  };
  // Base64 turns 3 bytes into 4 characters. "k=1" has 3 bytes and needs no padding. "k=12" has 4
  // bytes and fills 8 characters with two "=", and "k=123" has 5 bytes and gets one "=".
  const Row rows[] = {
      {"1", "az0x"},       // no padding
      {"12", "az0xMg"},    // "az0xMg==" loses both
      {"123", "az0xMjM"},  // "az0xMjM=" loses one
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.value) {
      UrlParameters parameters;
      parameters.emplace_back("k", row.value);
      const URLs urls = UrlSwitch::get(UrlSwitch::Redirect, parameters);
      BOOST_TEST(urls[0] ==
                 std::string("https://a.test/?id=17&") + kIdentity + "&param=" + row.param);
      // decode accepts the unpadded text, so the value round-trips.
      BOOST_TEST(Wrenlib::Crypt::Base64::decode(row.param) == "k=" + row.value);
    }
  }
}

BOOST_AUTO_TEST_CASE(TheTestSwitchPicksTheTestNames) {
  // The SRV record supplies host t.example.test and port 8080, and the TXT record supplies
  // url=/t.php. Together they make the URL expected at index 1 below.
  tessaron_test::LocalDnsServer dns(
      "example.test",
      {"--ptr-record=_central_test._tcp.example.test,t._central_test._tcp.example.test",
       "--srv-host=t._central_test._tcp.example.test,t.example.test,8080",
       "--txt-record=t._central_test._tcp.example.test,url=/t.php"});
  SetSetting(Wrenlib::Net::Settings::kDnsServer, dns.server());
  SetSetting(Wrenlib::Net::Settings::kServiceDomain, "example.test");
  // The Debug value getServiceURL_testOn is what makes discovery look up the _central_test names.
  TypesDll::Registry::WriteValue<bool>(TypesDll::Registry::makeSubKeyVersionSpecific("Debug"),
                                       "getServiceURL_testOn", true,
                                       TypesDll::Registry::getRegSamModifier());
  const URLs urls = UrlSwitch::get(UrlSwitch::WebFormResult, UrlParameters());
  BOOST_TEST(urls.urls.size() == 2u);
  BOOST_TEST(urls[1] == std::string("http://t.example.test:8080/t.php?id=2&") + kIdentity);
}

BOOST_AUTO_TEST_CASE(RedirectLinkIsTheFirstWebReply) {
  UseBases({"https://1.test/?", "https://2.test/?", "https://3.test/?", "https://4.test/?"});
  UrlParameters extra;
  extra.emplace_back("lang", "eng");
  // Builds the expected param the way UrlSwitch sends it. find_last_not_of('=') + 1 keeps
  // everything up to the last non-"=" character, which drops the trailing padding.
  const std::string param = Wrenlib::Crypt::Base64::encode("fnid=7&lang=eng");
  const std::string query = std::string("id=17&") + kIdentity +
                            "&param=" + param.substr(0, param.find_last_not_of('=') + 1);
  // Reply 1 fails because of its leading space and reply 2 because of its scheme. Reply 3 is
  // accepted, so base 4 is never asked.
  replies["https://1.test/?" + query] = " https://blank.test/";  // not at the start
  replies["https://2.test/?" + query] = "ftp://other.test/";     // another scheme
  replies["https://3.test/?" + query] = "https://link.test/x";
  replies["https://4.test/?" + query] = "https://late.test/";
  BOOST_TEST(UrlSwitch::getRedirectesLink(static_cast<UrlSwitch::RedirectCodes>(7), &extra) ==
             "https://link.test/x");
  BOOST_TEST(asked.size() == 3u);

  // Bases 3 and 4 now fail to download, and the replies from 1 and 2 stay unusable, so the result
  // is empty.
  replies.erase("https://3.test/?" + query);
  replies.erase("https://4.test/?" + query);
  BOOST_TEST(UrlSwitch::getRedirectesLink(static_cast<UrlSwitch::RedirectCodes>(7), &extra) == "");

  Initialize(false);
  BOOST_TEST(UrlSwitch::getRedirectesLink(static_cast<UrlSwitch::RedirectCodes>(7)) == "");
}

BOOST_AUTO_TEST_CASE(ErrorPageOpensTheFirstUrl) {
  tessaron_test::ArgvRecord record;
  // The opener is a recorder program. showMessage launches it, and Wait collects its arguments,
  // the last of which is the URL opened.
  SetSetting(Wrenlib::Net::Settings::kBrowserOpener, record.InstallRecorder("bin/opener"));
  UseBases({"https://1.test/?", "https://2.test/?"});
  Wrenlib::Net::WebErrors::showMessage(static_cast<Wrenlib::Net::WebErrors::problems>(5));
  std::vector<std::string> args;
  std::string fds;
  BOOST_REQUIRE(record.Wait(&args, &fds));
  const std::string param = Wrenlib::Crypt::Base64::encode("error_code=5");
  // Only the first base is opened. The problem code 5 arrives as error_code=5 inside param.
  BOOST_TEST(args.back() == std::string("https://1.test/?id=14&") + kIdentity +
                                "&param=" + param.substr(0, param.find_last_not_of('=') + 1));
}

// A discovery thread that cannot be started gives the empty list, as
// running out of memory does: getting the URLs never fails. Run in a child
// whose address space has room for what the call allocates but not for a
// thread's stack.
BOOST_AUTO_TEST_CASE(ADiscoveryThreadThatCannotStartGivesNoList) {
  // Runs in a child, so the address-space limit does not bind the test program. The exit code
  // names the outcome: 0 for an empty list, 1 for a non-empty list, 2 for another exception, 3
  // when setrlimit failed, and 4 for system_error.
  const pid_t child = tessaron_test::SpawnChild([] {
    Wrenlib::Net::ServiceDiscovery::detail::ResetForTesting();
    // The stacks the thread library keeps for reuse (those of the parent's
    // ended threads) go to threads that wait for ever, so that the
    // discovery's thread needs a new one.
    static std::mutex never;
    // never is locked and never unlocked, so each of the 16 detached threads blocks in its
    // lock_guard for good and keeps its stack.
    never.lock();
    for (int i = 0; i < 16; ++i)
      std::thread([] { const std::lock_guard<std::mutex> wait(never); }).detach();
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The current size in pages times the page size, plus 6 << 20 = 6,291,456 bytes. For example,
    // 10,000 pages of 4096 bytes gives 40,960,000 + 6,291,456.
    const rlim_t room = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (6 << 20);
    const rlimit limit{room, room};
    // Soft and hard limits are both set. A failure here exits with 3, so a setup problem is not
    // mistaken for the behaviour under test.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    try {
      return UrlSwitch::get(UrlSwitch::Redirect, UrlParameters()).urls.empty() ? 0 : 1;
    } catch (const std::system_error&) {
      return 4;
    } catch (...) {
      return 2;
    }
  });
  BOOST_TEST(tessaron_test::WaitExit(child) == 0);
}

BOOST_AUTO_TEST_SUITE_END()
