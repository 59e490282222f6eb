/*
 * Exercises service discovery over a resolver that answers from in-memory tables. LabelName turns
 * a label number, a test flag and a domain into the PTR name to query. DiscoverLabel follows that
 * PTR answer to an instance, asks its SRV and then its TXT record, and builds the URL from the SRV
 * target and port, the TXT keys and the Defaults. A failed query stops the chain and appends a
 * message to errors, and the resolver's asked list shows where it stopped.
 */
#include "Wrenlib/Net/internal/DiscoveryRecords.h"

#include <boost/test/unit_test.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Wrenlib::Net::ServiceDiscovery::detail::Defaults;
using Wrenlib::Net::ServiceDiscovery::detail::DiscoverLabel;
using Wrenlib::Net::ServiceDiscovery::detail::LabelName;

// Answers from tables; a name it does not hold gives a name error. Keeps
// the names asked for.
class TableResolver : public Wrenlib::Net::ServiceDiscovery::detail::Resolver {
 public:
  std::map<std::string, std::string> ptr;
  std::map<std::string, platform::DnsSrvRecord> srv;
  std::map<std::string, std::vector<std::string>> txt;
  // Keys have the same form as the entries of asked: P, S or T followed by the queried name.
  std::map<std::string, int32_t> failures;  // by kind letter + name
  std::vector<std::string> asked;

  int32_t Ptr(const std::string& name, std::string* host) override {
    return Answer("P" + name, ptr, name, host);
  }
  int32_t Srv(const std::string& name, platform::DnsSrvRecord* record) override {
    return Answer("S" + name, srv, name, record);
  }
  int32_t Txt(const std::string& name, std::vector<std::string>* strings) override {
    return Answer("T" + name, txt, name, strings);
  }

 private:
  template <typename Map, typename Out>
  int32_t Answer(const std::string& key, const Map& map, const std::string& name, Out* out) {
    asked.push_back(key);
    const auto failed = failures.find(key);
    // A listed failure is checked before the tables, so a name that is present can still fail.
    if (failed != failures.end()) return failed->second;
    const auto found = map.find(name);
    if (found == map.end()) return platform::kDnsNameError;
    *out = found->second;
    return platform::kDnsSuccess;
  }
};

Defaults TestDefaults() {
  Defaults d;
  d.domain = "example.test";
  d.scheme_tls = "tls";
  d.scheme_other = "plain";
  d.separator = "://";
  d.path1 = "/one.php";
  d.path2 = "/two.php";
  d.fallback_url = "https://fallback.test/?";
  return d;
}

const char kInstance[] = "inst._central._tcp.example.test";

TableResolver OneService(uint16_t port, std::vector<std::string> strings) {
  TableResolver resolver;
  // All three PTR names lead to the same instance, so every label and mode finds the one service.
  resolver.ptr["_central._tcp.example.test."] = kInstance;
  resolver.ptr["_central_fallback._tcp.example.test."] = kInstance;
  resolver.ptr["_central_test._tcp.example.test."] = kInstance;
  platform::DnsSrvRecord record;
  record.target = "host.example.test";
  record.port = port;
  resolver.srv[kInstance] = record;
  resolver.txt[kInstance] = std::move(strings);
  return resolver;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(DiscoveryRecords)

BOOST_AUTO_TEST_CASE(LabelNames) {
  BOOST_TEST(LabelName(1, false, "d.test") == "_central._tcp.d.test.");
  BOOST_TEST(LabelName(2, false, "d.test") == "_central_fallback._tcp.d.test.");
  BOOST_TEST(LabelName(1, true, "d.test") == "_central_test._tcp.d.test.");
  // In test mode, label 2 shares label 1's name.
  BOOST_TEST(LabelName(2, true, "d.test") == "_central_test._tcp.d.test.");
}

BOOST_AUTO_TEST_CASE(TextStringsMakeTheUrl) {
  struct Row {
    const char* what;
    int label;
    uint16_t port;
    std::vector<std::string> strings;
    const char* url;
    bool path_missing;
  };
  // Cutting "xxproto=ftp" after six characters, the length of "proto=", leaves "o=ftp". Cutting
  // "myurl=/p" after four, the length of "url=", leaves "l=/p". Without a proto, port 443 takes
  // scheme_tls and other ports take scheme_other. A missing path falls back to path1 or path2 by
  // label.
  const Row rows[] = {
      {"all given",
       1,
       8443,
       {"txtvers=1", "proto=https", "url=/svc/a.php"},
       "https://host.example.test:8443/svc/a.php?",
       false},
      {"port 0 is left out",
       1,
       0,
       {"proto=https", "url=/a"},
       "https://host.example.test/a?",
       false},
      {"no scheme on 443", 1, 443, {"url=/a"}, "tls://host.example.test:443/a?", false},
      {"no scheme elsewhere", 1, 80, {"url=/a"}, "plain://host.example.test:80/a?", false},
      // The cut counts from the string's start wherever the key stands.
      {"keys inside strings",
       1,
       80,
       {"xxproto=ftp", "myurl=/p"},
       "o=ftp://host.example.test:80l=/p?",
       false},
      {"a later string overrides",
       1,
       80,
       {"proto=a", "url=/1", "proto=b", "url=/2"},
       "b://host.example.test:80/2?",
       false},
      {"txtvers wins over url",
       1,
       80,
       {"txtvers=1 url=/x"},
       "plain://host.example.test:80/one.php?",
       true},
      {"no path, second label", 2, 80, {}, "plain://host.example.test:80/two.php?", true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      TableResolver resolver = OneService(row.port, row.strings);
      std::string url;
      std::string errors;
      BOOST_TEST(DiscoverLabel(row.label, false, TestDefaults(), resolver, &url, &errors));
      BOOST_TEST(url == row.url);
      const std::string name = LabelName(row.label, false, "example.test");
      // A missing path is reported with the label's PTR name. Otherwise errors stays empty.
      BOOST_TEST(errors == (row.path_missing ? " domain params not received from " + name : ""));
    }
  }
}

BOOST_AUTO_TEST_CASE(EachFailedQueryEndsTheLabelWithItsMessage) {
  struct Row {
    const char* what;
    bool test;
    std::string failing;  // kind letter + name
    int32_t status;
    std::string message;
  };
  const std::string instance = kInstance;
  // The PTR messages put a space before the colon after "error code"; the SRV and TXT messages do
  // not.
  const Row rows[] = {
      {"PTR", false, "P_central._tcp.example.test.", platform::kDnsNameError,
       " Unable to query _central._tcp.example.test.(DNS_TYPE_PTR), error code : 9003"},
      // In test mode the message still names the normal record.
      {"PTR in test mode", true, "P_central_test._tcp.example.test.", platform::kDnsTimeout,
       " Unable to query _central._tcp.example.test.(DNS_TYPE_PTR), error code : 1460"},
      {"SRV", false, "S" + instance, platform::kDnsNoRecords,
       " Unable to query " + instance + "(DNS_TYPE_SRV), error code: 9501"},
      {"TXT", false, "T" + instance, platform::kDnsServerFailure,
       " Unable to query " + instance + "(DNS_TYPE_TEXT), error code: 9002"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      TableResolver resolver = OneService(443, {"url=/a"});
      resolver.failures[row.failing] = row.status;
      // Both outputs start non-empty, so the checks show a failure leaves url as it was and adds
      // to errors rather than replacing it.
      std::string url = "untouched";
      std::string errors = "before.";
      BOOST_TEST(!DiscoverLabel(1, row.test, TestDefaults(), resolver, &url, &errors));
      BOOST_TEST(url == "untouched");
      BOOST_TEST(errors == "before." + row.message);
      // Nothing is asked after the failed query.
      BOOST_TEST(resolver.asked.back() == row.failing);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
