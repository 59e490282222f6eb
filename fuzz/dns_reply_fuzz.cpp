// DNS replies as a server sends them, through c-ares's parsers of the
// platform layer and the record rules of service discovery: no crash, no
// read past a reply, and a service URL only from three complete records.
// The input is three replies (PTR, SRV, TXT), each after a two-byte
// big-endian length (the last one takes whatever is left); each reply is
// also read by all three parsers on its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Types/Platform/internal/Dns.h"
#include "Wrenlib/Net/internal/DiscoveryRecords.h"

namespace {

namespace Discovery = Wrenlib::Net::ServiceDiscovery::detail;

std::string Take(const uint8_t*& data, std::size_t& size, bool last) {
  std::size_t length = size;
  if (!last) {
    if (size < 2) return std::string();
    length = std::min<std::size_t>((std::size_t{data[0]} << 8) | data[1], size - 2);
    data += 2;
    size -= 2;
  }
  std::string part(reinterpret_cast<const char*>(data), length);
  data += length;
  size -= length;
  return part;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Answers from the three replies, each read by its own parser (a copy on
// the heap of exactly its size, so a read past it is caught).
class ReplyResolver : public Discovery::Resolver {
 public:
  ReplyResolver(std::string ptr, std::string srv, std::string txt)
      : ptr_(std::move(ptr)), srv_(std::move(srv)), txt_(std::move(txt)) {}
  int32_t Ptr(const std::string&, std::string* host) override {
    return ptr_status = platform::ParseDnsPtrReply(Bytes(ptr_), ptr_.size(), host);
  }
  int32_t Srv(const std::string&, platform::DnsSrvRecord* record) override {
    srv_status = platform::ParseDnsSrvReply(Bytes(srv_), srv_.size(), record);
    if (srv_status == platform::kDnsSuccess) target = record->target;
    return srv_status;
  }
  int32_t Txt(const std::string&, std::vector<std::string>* strings) override {
    return txt_status = platform::ParseDnsTxtReply(Bytes(txt_), txt_.size(), strings);
  }

  int32_t ptr_status = -1;
  int32_t srv_status = -1;
  int32_t txt_status = -1;
  std::string target;

 private:
  std::string ptr_;
  std::string srv_;
  std::string txt_;
};

void ParseAlone(const std::string& reply) {
  const std::vector<unsigned char> copy(reply.begin(), reply.end());
  const unsigned char* bytes = copy.empty() ? nullptr : copy.data();
  std::string host = "x";
  if (platform::ParseDnsPtrReply(bytes, copy.size(), &host) != platform::kDnsSuccess) {
    Check(host == "x", "a failed PTR parse leaves its output");
  }
  platform::DnsSrvRecord record;
  platform::ParseDnsSrvReply(bytes, copy.size(), &record);
  std::vector<std::string> strings = {"x"};
  if (platform::ParseDnsTxtReply(bytes, copy.size(), &strings) != platform::kDnsSuccess) {
    Check(strings.size() == 1 && strings[0] == "x", "a failed TXT parse leaves its output");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string ptr = Take(data, size, false);
  std::string srv = Take(data, size, false);
  std::string txt = Take(data, size, true);
  ParseAlone(ptr);
  ParseAlone(srv);
  ParseAlone(txt);

  Discovery::Defaults defaults;
  defaults.domain = "example.test";
  defaults.scheme_tls = "https";
  defaults.scheme_other = "http";
  defaults.separator = "://";
  defaults.path1 = "/one";
  defaults.path2 = "/two";
  ReplyResolver resolver(std::move(ptr), std::move(srv), std::move(txt));
  std::string url = "unmade";
  std::string errors;
  const bool made = Discovery::DiscoverLabel(1, false, defaults, resolver, &url, &errors);
  const bool complete = resolver.ptr_status == platform::kDnsSuccess &&
                        resolver.srv_status == platform::kDnsSuccess &&
                        resolver.txt_status == platform::kDnsSuccess;
  Check(made == complete, "a URL exactly from three complete records");
  if (made) {
    Check(!url.empty() && url.back() == '?', "a service URL ends with '?'");
    Check(url.find(resolver.target) != std::string::npos, "the URL holds the SRV target");
  } else {
    Check(url == "unmade", "no URL from incomplete records");
    Check(errors.find(" Unable to query ") == 0, "a failure says which query failed");
  }
  return 0;
}
