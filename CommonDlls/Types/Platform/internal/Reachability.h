// The platform layer's internet connection check: whether a TCP connection
// to a host and port can be made within a short time.
//
// The host is a name or a numeric address (IPv6 without brackets); names
// are resolved through the system's resolver, whose own wait is not bounded
// here. Every address the name has is tried in turn within the one time
// limit; the connection is closed again at once, nothing is sent.
//
// Thread safety: any thread may call. This layer never logs.
#ifndef TYPES_PLATFORM_INTERNAL_REACHABILITY_H_
#define TYPES_PLATFORM_INTERNAL_REACHABILITY_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The time-out of the connection check, in milliseconds.
constexpr int kTcpCheckTimeoutMs = 3000;

// True when a TCP connection to `host`:`port` is accepted within
// `timeout_ms`. False for an empty host, one holding a zero byte, port 0,
// a name that does not resolve, a refused connection or a time-out. A
// look-up that runs out of memory raises std::bad_alloc: it tells nothing
// about the host.
TYPES_API bool TcpConnects(const std::string& host, uint16_t port,
                           int timeout_ms = kTcpCheckTimeoutMs);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_REACHABILITY_H_
