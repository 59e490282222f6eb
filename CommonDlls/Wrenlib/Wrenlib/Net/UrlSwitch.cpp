#include "Wrenlib/Net/UrlSwitch.h"

#include "Types/Base/Initialize.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"

namespace Wrenlib {
namespace Net {
namespace UrlSwitch {

using TypesDll::internal::OrOnException;

URLs get(FunctionCodes code, const UrlParameters& parameters) {
  // Never fails: a list that cannot be made, for want of memory, of a
  // discovery thread or of an answer for the discovery's settings, is an
  // empty one, which every caller takes as a request that cannot be sent.
  // No request goes to a URL that settings without an answer would have
  // chosen.
  return OrOnException(URLs(), [&] {
    URLs urls = ServiceDiscovery::detail::getSwitchedServiceURL();

    UrlParameters identity;
    identity.emplace_back("id", static_cast<std::int32_t>(code));
    identity.emplace_back("prod", static_cast<std::int32_t>(TypesDll::getProduct()));
    identity.emplace_back("ver", TypesDll::getVersion());
    identity.emplace_back("cnt", TypesDll::getCountry());
    identity.emplace_back("bld", TypesDll::getBuild());
    identity.emplace_back("rgn", "Int");
    if (!parameters.empty()) {
      std::string encoded = Crypt::Base64::encode(parameters.str());
      encoded.erase(encoded.find_last_not_of('=') + 1);
      identity.emplace_back("param", std::move(encoded));
    }
    urls.appendParameters(identity.str());
    urls.cursor = 0;
    return urls;
  });
}

std::string getRedirectesLink(RedirectCodes code, UrlParameters* extra) {
  return OrOnException(std::string(), [&] {
    UrlParameters pairs;
    pairs.emplace_back("fnid", static_cast<std::int32_t>(code));
    if (extra != nullptr) pairs += *extra;
    const URLs urls = get(Redirect, pairs);
    const TypesDll::DownloadStreamFunction download = TypesDll::getDownloadStreamFunction();
    if (!download) return std::string();
    for (std::size_t i = 0; i < urls.urls.size(); ++i) {
      std::string reply;
      if (download(urls.getUrl().url, reply, true) && URL::isValid(reply)) return reply;
    }
    return std::string();
  });
}

}  // namespace UrlSwitch

namespace WebErrors {

void showMessage(problems problem) {
  UrlParameters pairs;
  pairs.emplace_back("error_code", static_cast<std::int32_t>(problem));
  const URLs urls = UrlSwitch::get(UrlSwitch::WebError, pairs);
  callExternalBrowser(urls[0]);
}

}  // namespace WebErrors
}  // namespace Net
}  // namespace Wrenlib
