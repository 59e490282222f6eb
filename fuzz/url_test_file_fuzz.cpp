// The content of "URLTest.txt" (any bytes) through the host and port rule of
// the reachability check: no read past the text, and a host and port only
// when the text names them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/internal/Internet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string host = "x";
  std::uint16_t port = 7;
  if (Wrenlib::Net::detail::HostAndPort(text, &host, &port)) {
    Check(!host.empty(), "a host is named");
    Check(port != 0, "port 0 is refused");
    Check(text.find(host) != std::string::npos, "the host is part of the text");
    Check(host.find('\0') == std::string::npos, "no zero byte reaches the resolver");
  } else {
    Check(host == "x" && port == 7, "a refused text leaves the outputs");
  }
  return 0;
}
