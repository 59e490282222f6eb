// Internal to Wrenlib: the URL and browser-command rules behind the
// reachability test and the default browser, and the clock tests put into
// the reachability cache.
#ifndef WRENLIB_NET_INTERNAL_INTERNET_H_
#define WRENLIB_NET_INTERNAL_INTERNET_H_

#include <cstdint>
#include <string>

#include "Wrenlib/Net/Internet.h"

namespace Wrenlib {
namespace Net {

namespace detail {
// The host and port a URL names for the reachability test: the text after
// "scheme://" (and any "user@") up to ":", "/", "?", "#" or the end, IPv6
// addresses in brackets; the port after ":" (1 to 65535), else 80 for
// http and 443 for https. False for any other form.
bool HostAndPort(const std::string& url, std::string* host, std::uint16_t* port);
// The registered browser command cut before its "%1": from the first "%1"
// that stands in double quotes on (the opening quote included), else from
// the first "%1" on; a command without "%1" stays whole.
std::wstring CutBrowserCommand(const std::wstring& command);
// Replaces the clock of the reachability cache (milliseconds); null
// restores the steady clock. Also forgets the cached result. For tests.
using MillisecondClock = std::int64_t (*)();
void SetReachabilityClockForTesting(MillisecondClock clock);
}  // namespace detail

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_INTERNET_H_
