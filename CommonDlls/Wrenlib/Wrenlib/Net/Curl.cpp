#include "Wrenlib/Net/Curl.h"

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/Http.h"

namespace Wrenlib {
namespace Net {
namespace Curl {

bool downloadToStream(const std::string& url, std::string& text) {
  // A body that could not be kept for want of memory reaches this guard
  // from the transfer's receiver: the download failed, as any other way.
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
