// The record rules of service discovery: the DNS names asked for, and how
// one name's PTR, SRV and TXT answers make one service URL. Kept apart from
// the discovery's thread and state so the rules can be driven by any
// source of answers (a real resolver, or reply bytes in tests and fuzzing).
//
// Threads: plain functions; a Resolver is used by one thread at a time.
#ifndef WRENLIB_NET_INTERNAL_DISCOVERYRECORDS_H_
#define WRENLIB_NET_INTERNAL_DISCOVERYRECORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Platform/internal/Dns.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {
namespace detail {

// Where the answers come from. Each query gives a Windows DNS status
// (platform::kDnsSuccess or a failure, see Types/Platform/Dns.h) and, on
// success, the first record.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual int32_t Ptr(const std::string& name, std::string* host) = 0;
  virtual int32_t Srv(const std::string& name, platform::DnsSrvRecord* record) = 0;
  virtual int32_t Txt(const std::string& name, std::vector<std::string>* strings) = 0;
};

// The built-in values the rules fall back on (read from the settings).
struct Defaults {
  std::string domain;
  std::string scheme_tls;    // for port 443
  std::string scheme_other;  // for every other port
  std::string separator;
  std::string path1;
  std::string path2;
  std::string fallback_url;
};

// The settings' values, defaults where a setting is missing. Raises
// TypesDll::internal::NoAnswer when the store gives no answer for one of
// them.
Defaults LoadDefaults();

// The record name of `label` (1 or 2): "_central._tcp." or
// "_central_fallback._tcp.", or "_central_test._tcp." for both when
// `test`, followed by the domain and ".".
std::string LabelName(int label, bool test, const std::string& domain);

// Runs the PTR, SRV and TXT queries of `label` and gives the service URL in
// `*url` (true), or false when a query failed. Each failure and a missing
// path append their message to `*errors`; a URL is made only when all three
// queries answered.
bool DiscoverLabel(int label, bool test, const Defaults& defaults, Resolver& resolver,
                   std::string* url, std::string* errors);

}  // namespace detail
}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_DISCOVERYRECORDS_H_
