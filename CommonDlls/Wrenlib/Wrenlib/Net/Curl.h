// Wrenlib::Net::Curl: a direct HTTP download for the host.
//
// Threads: any thread may call; each call uses its own transfer.
#ifndef WRENLIB_NET_CURL_H_
#define WRENLIB_NET_CURL_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {
namespace Curl {

// Fetches `url` with GET into `text` (emptied first): the whole body, also
// of an error status such as 404. Follows redirects; takes only http and
// https, redirects included; verifies TLS against the system's
// certificates; 10 seconds to connect and 10 for the whole transfer. True
// when the transfer completed; false for any failure, memory running out
// included (never throws). `url` and `text` may be one string.
WRENLIB_API bool downloadToStream(const std::string& url, std::string& text);

}  // namespace Curl
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_CURL_H_
