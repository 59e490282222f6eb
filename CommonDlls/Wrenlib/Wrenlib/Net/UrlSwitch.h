// Wrenlib::Net::UrlSwitch: the function-coded service URLs through which
// the system reaches the maker's web services, and the redirect links the
// service hands out; Wrenlib::Net::WebErrors: the service's error page.
//
// A service URL is a discovered base URL (ServiceDiscovery, ending in "?")
// followed directly by "id", "prod", "ver", "cnt", "bld" and "rgn" (always
// "Int"), and, only when the caller passes parameters, "param": their
// UrlParameters::str text in standard Base64 without its trailing "=".
// Nothing is percent-encoded.
//
// Threads: any thread may call; the first call may block while discovery
// runs.
#ifndef WRENLIB_NET_URLSWITCH_H_
#define WRENLIB_NET_URLSWITCH_H_

#include <cstdint>
#include <string>

#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {
namespace UrlSwitch {

// The service function, sent as "id".
enum FunctionCodes : std::int32_t {
  WebFormResult = 2,
  WebError = 14,
  FileProtocolForm = 16,
  Redirect = 17,
  InstallerPackages = 18,
  StatisticsUploaded = 34,
  CrashUploaded = 35,
  TestLogUploaded = 36,
};

// The redirect asked for, sent as "fnid"; the host chooses the values.
enum RedirectCodes : std::int32_t {};

// One service URL of `code` for each discovered base URL, in discovery
// order, cursor 0. The registry switch "getServiceURL_testOn" (HKEY_CURRENT_USER,
// registry root + "Debug") makes the first discovery use the test names.
// Never fails: a list that cannot be made (memory runs out, the
// discovery's thread cannot be started, or a setting the discovery reads,
// the switch included, gets no answer) is empty; nothing is thrown. The
// switch is read only while no discovery has been made.
WRENLIB_API URLs get(FunctionCodes code, const UrlParameters& parameters);

// The redirect link for `code` ("fnid"), with the pairs of `extra` when
// given: the first reply of the host's download callback, over the service
// URLs in turn, that begins with "http://" or "https://". "" when the host
// gave no download callback or no URL gives such a reply, and for any
// failure (never throws, also not for the host callback's exceptions).
WRENLIB_API std::string getRedirectesLink(RedirectCodes code, UrlParameters* extra = nullptr);

}  // namespace UrlSwitch

namespace WebErrors {

// The problem shown, sent as "error_code"; the host chooses the values.
enum problems : std::int32_t {};

// Opens the service's error page for `problem` in the default browser
// (callExternalBrowser); its outcome is not reported.
WRENLIB_API void showMessage(problems problem);

}  // namespace WebErrors
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_URLSWITCH_H_
