// DNS queries of the platform layer: PTR, SRV and TXT records through
// c-ares, with the status codes of the Windows DNS functions.
//
// Each query asks the configured server (an address and port, see
// DnsOptions) or, without one, the servers of the system's resolver
// configuration, with the standard options (recursion desired, no search
// list), and waits for the answer at most `timeout_ms` per try, doubling
// per round as c-ares does. The reply bytes are handed to c-ares's own
// parsers; the result is the first record of the kind asked for.
//
// Results: kDnsSuccess (0) or a Windows status:
//   9001 format error, 9002 server failure, 9003 name error (no such name),
//   9004 not implemented, 9005 refused, 9501 no records of that kind,
//   9502 malformed reply, 1460 time-out (also when no server answers at
//   all), 123 invalid name (empty, or holding a zero byte), 87 invalid
//   server setting, 14 when c-ares's library set-up failed for another
//   reason than memory (it is made again by the next query).
// Running out of memory, c-ares's own allocations included, is no status:
// std::bad_alloc reaches the caller once c-ares's frames are left.
//
// Thread safety: any thread may call; each query uses a resolver of its
// own. This layer never logs.
#ifndef TYPES_PLATFORM_INTERNAL_DNS_H_
#define TYPES_PLATFORM_INTERNAL_DNS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace platform {

constexpr int32_t kDnsSuccess = 0;
constexpr int32_t kDnsOutOfMemory = 14;
constexpr int32_t kDnsInvalidParameter = 87;
constexpr int32_t kDnsInvalidName = 123;
constexpr int32_t kDnsTimeout = 1460;
constexpr int32_t kDnsFormatError = 9001;
constexpr int32_t kDnsServerFailure = 9002;
constexpr int32_t kDnsNameError = 9003;
constexpr int32_t kDnsNotImplemented = 9004;
constexpr int32_t kDnsRefused = 9005;
constexpr int32_t kDnsNoRecords = 9501;
constexpr int32_t kDnsBadPacket = 9502;

// Record types as DNS numbers them.
constexpr int kDnsTypePtr = 12;
constexpr int kDnsTypeTxt = 16;
constexpr int kDnsTypeSrv = 33;

struct DnsOptions {
  // The server to ask, as "address" or "address:port" ("[v6-address]:port"
  // for IPv6); empty asks the system's configured servers.
  std::string server;
  // Wait for one try; c-ares doubles it for each further round.
  int timeout_ms = 1000;
  // Rounds over the servers before the query times out.
  int tries = 2;
};

// The longest a query can take under `options`, in milliseconds: every try
// waited out in full.
int64_t DnsQueryBound(const DnsOptions& options);

// One SRV record.
struct DnsSrvRecord {
  std::string target;
  uint16_t port = 0;
  uint16_t priority = 0;
  uint16_t weight = 0;
};

// Sends one query of `type` for `name` and gives back the whole reply in
// `*reply` (left empty on failure). The status is the reply's own (a name
// error, a server failure, no records) or that of the exchange.
int32_t DnsQueryRaw(const std::string& name, int type, const DnsOptions& options,
                    std::string* reply);

// Reads the first record of a reply's answers. `data`/`size` is a whole
// reply as it came from the server (any bytes: a malformed reply gives
// kDnsBadPacket or kDnsNoRecords, never more). On success the out argument
// holds the record; on failure it is left as it was.
//   PTR: the host name the first PTR record names.
//   SRV: the target and port (and priority, weight) of the first SRV record.
//   TXT: the strings of the first TXT record, in order, each with its bytes
//        as they stand (zero bytes included).
int32_t ParseDnsPtrReply(const unsigned char* data, std::size_t size, std::string* host);
int32_t ParseDnsSrvReply(const unsigned char* data, std::size_t size, DnsSrvRecord* record);
int32_t ParseDnsTxtReply(const unsigned char* data, std::size_t size,
                         std::vector<std::string>* strings);

// A query followed by the parse of its reply.
TYPES_API int32_t DnsQueryPtr(const std::string& name, const DnsOptions& options,
                              std::string* host);
TYPES_API int32_t DnsQuerySrv(const std::string& name, const DnsOptions& options,
                              DnsSrvRecord* record);
TYPES_API int32_t DnsQueryTxt(const std::string& name, const DnsOptions& options,
                              std::vector<std::string>* strings);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_DNS_H_
