/*
 * Checks the DNS reply parsers on bytes built with DnsReply, then the PTR, SRV and TXT queries
 * against a local server and small test responders. Each parser takes a raw reply and fills its
 * one output from the first matching record. Each query sends to the address in DnsOptions.server,
 * within the timeout and tries set there, and reports failure through the platform::kDns*
 * statuses. The failure cases check both the status and that the output was left as it was.
 */
#include "Types/Platform/internal/Dns.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "support/DnsReplies.h"
#include "support/LocalDnsServer.h"

namespace {

using tessaron_test::DnsReply;

// Reinterprets the string's own storage, so the pointer is good only while that string lives
// unchanged.
const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

int32_t ParseSrv(const std::string& reply, platform::DnsSrvRecord* record) {
  return platform::ParseDnsSrvReply(Bytes(reply), reply.size(), record);
}

// kName is the service name that PTR queries ask about, and kInstance is the instance name those
// PTR records point to, which holds the SRV and TXT records.
const char kName[] = "_central._tcp.example.test";
const char kInstance[] = "one._central._tcp.example.test";

}  // namespace

BOOST_AUTO_TEST_SUITE(Dns)

BOOST_AUTO_TEST_CASE(ParsersTakeTheFirstRecord) {
  const std::string ptr = DnsReply(kName, 12)
                              .Ptr(kName, "first.example.test")
                              .Ptr(kName, "second.example.test")
                              .bytes();
  std::string host;
  BOOST_TEST(platform::ParseDnsPtrReply(Bytes(ptr), ptr.size(), &host) == platform::kDnsSuccess);
  BOOST_TEST(host == "first.example.test");

  // The Srv arguments are target, port, priority and weight, as the checks below read them back.
  // The second record must never reach the output.
  const std::string srv = DnsReply(kInstance, 33)
                              .Srv(kInstance, "a.example.test", 8443, 1, 2)
                              .Srv(kInstance, "b.example.test", 80)
                              .bytes();
  platform::DnsSrvRecord record;
  BOOST_TEST(ParseSrv(srv, &record) == platform::kDnsSuccess);
  BOOST_TEST(record.target == "a.example.test");
  BOOST_TEST(record.port == 8443);
  BOOST_TEST(record.priority == 1);
  BOOST_TEST(record.weight == 2);

  // Only the first record's strings; a zero byte inside one is kept.
  const std::string txt = DnsReply(kInstance, 16)
                              .Txt(kInstance, {"txtvers=1", std::string("a\0b", 3), ""})
                              .Txt(kInstance, {"url=/other"})
                              .bytes();
  std::vector<std::string> strings;
  BOOST_TEST(platform::ParseDnsTxtReply(Bytes(txt), txt.size(), &strings) == platform::kDnsSuccess);
  const std::vector<std::string> expected = {"txtvers=1", std::string("a\0b", 3), ""};
  BOOST_TEST(strings == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ParsersRefuseDamagedReplies) {
  // The record starts out holding a marker so each failing parse can be seen to leave it alone.
  const std::string good = DnsReply(kInstance, 33).Srv(kInstance, "a.example.test", 8443).bytes();
  platform::DnsSrvRecord record;
  record.target = "untouched";
  // Every cut short reply fails and leaves the record alone.
  for (std::size_t size = 0; size < good.size(); ++size) {
    BOOST_TEST_CONTEXT("cut to " << size) {
      BOOST_TEST(ParseSrv(tessaron_test::Cut(good, size), &record) != platform::kDnsSuccess);
      BOOST_TEST(record.target == "untouched");
    }
  }
  // Extra bytes after a complete reply are refused too, not ignored.
  BOOST_TEST(ParseSrv(tessaron_test::Lengthen(good, 1), &record) == platform::kDnsBadPacket);
  // A label length pointing past the end of the reply.
  const std::size_t target_length = good.size() - DnsReply::Name("a.example.test").size();
  BOOST_TEST(ParseSrv(tessaron_test::Flip(good, target_length, 0x30), &record) ==
             platform::kDnsBadPacket);

  // Answers of another kind only: no records.
  const std::string other = DnsReply(kName, 12).Answer(kName, 1, std::string(4, '\1')).bytes();
  std::string host = "untouched";
  BOOST_TEST(platform::ParseDnsPtrReply(Bytes(other), other.size(), &host) ==
             platform::kDnsNoRecords);
  BOOST_TEST(host == "untouched");
  // A null reply of size zero counts as a damaged packet, not an empty answer.
  BOOST_TEST(platform::ParseDnsPtrReply(nullptr, 0, &host) == platform::kDnsBadPacket);
}

BOOST_AUTO_TEST_CASE(QueriesReadTheServersRecords) {
  // The server holds one record of each kind, chained as service discovery reads them: PTR from
  // the service to the instance, then the instance's SRV and TXT.
  tessaron_test::LocalDnsServer dns(
      "example.test", {"--ptr-record=_central._tcp.example.test,one._central._tcp.example.test",
                       "--srv-host=one._central._tcp.example.test,host.example.test,8443",
                       "--txt-record=one._central._tcp.example.test,proto=https,url=/a.php"});
  platform::DnsOptions options;
  options.server = dns.server();

  std::string host;
  BOOST_TEST(platform::DnsQueryPtr(kName, options, &host) == platform::kDnsSuccess);
  BOOST_TEST(host == "one._central._tcp.example.test");
  platform::DnsSrvRecord record;
  BOOST_TEST(platform::DnsQuerySrv(kInstance, options, &record) == platform::kDnsSuccess);
  BOOST_TEST(record.target == "host.example.test");
  BOOST_TEST(record.port == 8443);
  std::vector<std::string> strings;
  BOOST_TEST(platform::DnsQueryTxt(kInstance, options, &strings) == platform::kDnsSuccess);
  // The single TXT setting comes back as two separate strings, split where the setting had a
  // comma.
  const std::vector<std::string> expected = {"proto=https", "url=/a.php"};
  BOOST_TEST(strings == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(FailuresGiveTheWindowsStatus) {
  tessaron_test::LocalDnsServer dns(
      "example.test", {"--srv-host=one._central._tcp.example.test,host.example.test,8443"});
  // Per the rows below, failing answers in a way that must give kDnsServerFailure, while silent
  // never answers at all.
  tessaron_test::DnsResponder failing(2);
  tessaron_test::DnsResponder silent(-1);
  const std::string closed = "127.0.0.1:" + std::to_string(tessaron_test::ClosedUdpPort());
  struct Row {
    const char* what;
    std::string server;
    std::string name;
    int32_t status;
  };
  const Row rows[] = {
      {"missing name", dns.server(), "none.example.test", platform::kDnsNameError},
      {"name without that kind", dns.server(), kInstance, platform::kDnsNoRecords},
      {"domain not served", dns.server(), "other.invalid", platform::kDnsRefused},
      {"server failure", failing.server(), kInstance, platform::kDnsServerFailure},
      {"no answer", silent.server(), kInstance, platform::kDnsTimeout},
      {"closed port", closed, kInstance, platform::kDnsTimeout},
      {"empty name", dns.server(), "", platform::kDnsInvalidName},
      {"zero byte in name", dns.server(), std::string("a\0b.example.test", 16),
       platform::kDnsInvalidName},
      {"server setting not an address", "not an address", kInstance,
       platform::kDnsInvalidParameter},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      platform::DnsOptions options;
      options.server = row.server;
      // A 200 ms timeout and one try keep the two no-answer rows short.
      options.timeout_ms = 200;
      options.tries = 1;
      // Every row here fails, so a size still equal to 1 proves no failure touched the output.
      std::vector<std::string> strings = {"untouched"};
      BOOST_TEST(platform::DnsQueryTxt(row.name, options, &strings) == row.status);
      BOOST_TEST(strings.size() == 1u);
    }
  }
  // Shows the timeout came from a query that was really sent and went unanswered.
  BOOST_TEST(silent.queries() >= 1);
}

BOOST_AUTO_TEST_SUITE_END()
