/*
 * Tests service discovery, which asks a DNS server for two service record names under a domain and
 * turns each answer into a URL, keeping the list for the rest of the process. A local DNS server
 * built from dnsmasq options holds the records. The Discovery fixture points the settings at it
 * and reads or writes the registry's saved list, the per-name override URLs and the message store.
 * Cases cover the order of the two names, test mode, overrides, a call that does not wait, the
 * saved copy and the fallback when nothing is found, a host that unloads, and reading the error
 * text while it grows.
 */
#include "Wrenlib/Net/ServiceDiscovery.h"

#include <algorithm>
#include <atomic>
#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Platform/Process.h"
#include "support/LocalDnsServer.h"
#include "support/NetworkFixture.h"

namespace {

using Wrenlib::Net::URLs;
using Wrenlib::Net::ServiceDiscovery::getServiceError;
using Wrenlib::Net::ServiceDiscovery::getServiceURL;
namespace Settings = Wrenlib::Net::Settings;

// Prefixes that Recorded looks for in front of the error text: the tests expect kSiteNothingFound
// when the fallback URL is used, and kSiteSomeFailed when a URL came from DNS, an override or the
// saved copy.
constexpr char kSiteNothingFound[] = "1024-4568DB0F-12BF-45FD-9B2C-3B5F2AC6B177-0: ";
constexpr char kSiteSomeFailed[] = "1024-4568DB0F-12BF-45FD-9B2C-BB5F2AC6B17A-0: ";

// dnsmasq options for one service record name: its instance, host, port
// and TXT strings.
std::vector<std::string> Service(const std::string& label, const std::string& instance,
                                 const std::string& host, int port, const std::string& texts) {
  // For label _central and instance one, the PTR record maps _central._tcp.example.test to
  // one._central._tcp.example.test, whose SRV record gives the host and port.
  const std::string name = label + "._tcp.example.test";
  const std::string full = instance + "." + name;
  std::vector<std::string> options = {
      "--ptr-record=" + name + "," + full,
      "--srv-host=" + full + "," + host + "," + std::to_string(port)};
  // Without texts no TXT record is made, so the instance has no url to build a path from.
  if (!texts.empty()) options.push_back("--txt-record=" + full + "," + texts);
  return options;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Discovery : tessaron_test::NetworkFixture {
  void UseDns(const std::string& server) {
    SetSetting(Settings::kDnsServer, server);
    SetSetting(Settings::kServiceDomain, "example.test");
    SetSetting(Settings::kFallbackUrl, "https://fallback.test/sw.php?");
  }
  // The saved URL list is read from the Domains value under the root's Environment Params key.
  static std::string Domains(platform::HKEY root) {
    return TypesDll::Registry::ReadString(root, std::string(kRoot) + "Environment Params",
                                          "Domains", nullptr, 0, false);
  }
  static void SetDomains(platform::HKEY root, const std::string& text) {
    TypesDll::Registry::WriteString(root, std::string(kRoot) + "Environment Params", "Domains",
                                    text, 0);
  }
  // Override for the label-th record name: 1 is the first name, 2 the second.
  static void SetOverride(int label, const std::string& url) {
    TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, std::string(kRoot) + "Debug",
                                    "DMXRecord_URL" + std::to_string(label), url, 0);
  }
  // Whether the message store holds `text` recorded at `site`.
  static bool Recorded(const char* site, const std::string& text) {
    const std::vector<std::string> messages = Messages();
    // A message matches when it holds the site prefix directly followed by text and also ends with
    // text.
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.size() >= text.size() && m.find(site + text) != std::string::npos &&
             m.compare(m.size() - text.size(), text.size(), text) == 0;
    });
  }
};

// _central gives https on port 8443 with path /a.php; _central_fallback has no proto text, so its
// URL becomes http, with path /b.php.
const std::vector<std::string> kBothServices =
    Join(Service("_central", "one", "a.example.test", 8443, "txtvers=1,proto=https,url=/a.php"),
         Service("_central_fallback", "two", "b.example.test", 80, "url=/b.php"));

}  // namespace

BOOST_FIXTURE_TEST_SUITE(ServiceDiscovery, Discovery)

BOOST_AUTO_TEST_CASE(BothRecordNamesGiveTheirUrlsInOrder) {
  tessaron_test::LocalDnsServer dns("example.test", kBothServices);
  UseDns(dns.server());
  const URLs urls = getServiceURL(true, false);
  const std::vector<std::string> expected = {"https://a.example.test:8443/a.php?",
                                             "http://b.example.test:80/b.php?"};
  BOOST_TEST(urls.urls == expected, boost::test_tools::per_element());
  BOOST_TEST(urls.cursor == 0u);
  BOOST_TEST(getServiceError() == "");
  // A successful discovery saves the list in URLs::toString form as the user's copy.
  BOOST_TEST(Domains(platform::HKEY_CURRENT_USER) == urls.toString());
  BOOST_TEST(Messages().empty());

  // Kept for the process: a later call, test flag or not, asks nothing
  // (asking now would find no server).
  UseDns("127.0.0.1:" + std::to_string(tessaron_test::ClosedUdpPort()));
  BOOST_TEST(getServiceURL(true, true).urls == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(TestModeAsksTheTestNameTwice) {
  tessaron_test::LocalDnsServer dns(
      "example.test",
      Join(kBothServices, Service("_central_test", "t", "t.example.test", 8080, "url=/t.php")));
  UseDns(dns.server());
  const std::vector<std::string> expected = {"http://t.example.test:8080/t.php?",
                                             "http://t.example.test:8080/t.php?"};
  // In test mode the _central_test record fills both places with the same URL; its TXT has no
  // proto, so it is http.
  BOOST_TEST(getServiceURL(true, true).urls == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(OverrideReplacesOnlyAUrlThatWasMade) {
  // Only the second record name answers, and without a path.
  tessaron_test::LocalDnsServer dns(
      "example.test", Service("_central_fallback", "two", "b.example.test", 443, "txtvers=1"));
  UseDns(dns.server());
  SetOverride(1, "https://override-one.test/?");
  SetOverride(2, "https://override-two.test/?");
  // The first name finds nothing, so its override goes unused; the second name makes a URL, which
  // its override replaces.
  const URLs urls = getServiceURL(true, false);
  BOOST_TEST(urls.urls == std::vector<std::string>{"https://override-two.test/?"},
             boost::test_tools::per_element());
  // One text per name, each starting with a space: a failed query for the first, and no domain
  // parameters for the second even though it answered.
  const std::string error =
      " Unable to query _central._tcp.example.test.(DNS_TYPE_PTR), error code : 9003"
      " domain params not received from _central_fallback._tcp.example.test.";
  BOOST_TEST(getServiceError() == error);
  BOOST_TEST(Recorded(kSiteSomeFailed, error));
}

BOOST_AUTO_TEST_CASE(WithoutWaitTheNextCallerWaitsForTheList) {
  tessaron_test::LocalDnsServer dns("example.test", kBothServices);
  UseDns(dns.server());
  // A call that does not wait gets an empty list while discovery runs; the call after it waits and
  // gets both URLs.
  BOOST_TEST(getServiceURL(false, false).urls.empty());
  BOOST_TEST(getServiceURL(false, false).urls.size() == 2u);
}

BOOST_AUTO_TEST_CASE(NothingFoundReadsTheSavedCopy) {
  // The server answers, but with no records at all.
  tessaron_test::LocalDnsServer dns("example.test", {});
  UseDns(dns.server());
  // The user's copy holds a single URL: the machine's is taken.
  SetDomains(platform::HKEY_CURRENT_USER, "https://user.test/?");
  SetDomains(platform::HKEY_LOCAL_MACHINE, "https://m1.test/?;https://m2.test/?");
  const URLs urls = getServiceURL(true, false);
  const std::vector<std::string> expected = {"https://m1.test/?", "https://m2.test/?"};
  BOOST_TEST(urls.urls == expected, boost::test_tools::per_element());
  // The three lines follow each other (the message store's copy of the
  // error comes after them).
  const std::vector<std::string> lines = MainLines();
  const auto ends_with = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  const auto failed = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return ends_with(line, "Service discover failed");
  });
  // REQUIRE stops the test before failed[1] or failed[2] could read past the end.
  BOOST_REQUIRE(lines.end() - failed >= 3);
  BOOST_TEST(ends_with(failed[1], "load from reg: https://m1.test/?"));
  BOOST_TEST(ends_with(failed[2], "load from reg: https://m2.test/?"));
  // Nothing discovered: the user's copy is left as it was.
  BOOST_TEST(Domains(platform::HKEY_CURRENT_USER) == "https://user.test/?");
  BOOST_TEST(Recorded(kSiteSomeFailed, getServiceError()));
}

BOOST_AUTO_TEST_CASE(NoNetworkAndNoCopyGiveTheFallback) {
  // No DNS server answers and no copy is saved, so the fallback setting becomes the single URL.
  UseDns("127.0.0.1:" + std::to_string(tessaron_test::ClosedUdpPort()));
  const URLs urls = getServiceURL(true, false);
  BOOST_TEST(urls.urls == std::vector<std::string>{"https://fallback.test/sw.php?"},
             boost::test_tools::per_element());
  const std::string error =
      " Unable to query _central._tcp.example.test.(DNS_TYPE_PTR), error code : 1460"
      " Unable to query _central_fallback._tcp.example.test.(DNS_TYPE_PTR), error code : 1460";
  BOOST_TEST(getServiceError() == error);
  BOOST_TEST(Recorded(kSiteNothingFound, error));
}

BOOST_AUTO_TEST_CASE(AnUnloadingHostWaitsForTheDiscovery) {
  // The host returns while its discovery waits for a DNS server that never
  // answers. Its libraries unload only after the discovery ended: a thread
  // still running then would end the host with an abort.
  int status = -1;
  // The host runs as its own process, so an abort at unload shows only as a non-zero status
  // instead of ending this test run.
  BOOST_REQUIRE(platform::SpawnProcess({DISCOVERY_HOST_PATH, kRoot}, true, &status, nullptr));
  BOOST_TEST(status == 0);
}

BOOST_AUTO_TEST_CASE(TheErrorTextCanBeReadWhileItGrows) {
  tessaron_test::DnsResponder failing(2);
  UseDns(failing.server());
  // Every text read during the discovery is a whole number of messages of
  // the final text: appends are never seen half done.
  std::atomic<bool> done{false};
  std::vector<std::string> seen;
  // The reader polls without pause, so it can catch the text in each state it passes through.
  std::thread reader([&] {
    while (!done) seen.push_back(getServiceError());
  });
  getServiceURL(true, false);
  done = true;
  reader.join();
  const std::string error = getServiceError();
  BOOST_TEST(
      error ==
      " Unable to query _central._tcp.example.test.(DNS_TYPE_PTR), error code : 9002"
      " Unable to query _central_fallback._tcp.example.test.(DNS_TYPE_PTR), error code : 9002");
  // first is where the second message begins; the only partial text allowed is the first message
  // alone.
  const std::size_t first = error.find(" Unable", 1);
  for (const std::string& text : seen) {
    BOOST_TEST((text.empty() || text == error.substr(0, first) || text == error));
  }
}

BOOST_AUTO_TEST_SUITE_END()
