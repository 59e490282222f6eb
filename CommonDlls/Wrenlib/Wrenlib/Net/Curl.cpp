#include "Wrenlib/Net/Curl.h"

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/Http.h"

namespace Wrenlib {
namespace Net {
namespace Curl {

bool downloadToStream(const std::string& url, std::string& text) {
  // A transfer that ran out of memory, in libcurl or in keeping the body,
  // reaches this guard: the download failed, as any other way, unless an
  // outer operation's guard takes it.
  return TypesDll::internal::OrOnException(false, [&] {
    // Read before `text` is emptied: the caller may pass one string for
    // both.
    const std::string address = url;
    text.clear();
    platform::HttpTimeouts timeouts;
    timeouts.connect_seconds = 10;
    timeouts.total_seconds = 10;
    const platform::HttpResult result = platform::HttpGet(
        address,
        [&text](const char* data, std::size_t size) {
          text.append(data, size);
          return true;
        },
        false, timeouts);
    return result.ok;
  });
}

}  // namespace Curl
}  // namespace Net
}  // namespace Wrenlib
