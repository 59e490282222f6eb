// The settings of the network client: which DNS domain and server service
// discovery asks, the defaults it falls back on, the sites the reachability
// check tries and the program that opens web addresses.
//
// All are REG_SZ values of HKEY_CURRENT_USER, key registry root + "Network"
// (TypesDll::Registry::makeSubKeyVersionSpecific). A value that is missing
// or empty gives the built-in default named beside it.
//
// Threads: every read opens and closes its own key; any thread may call.
#ifndef WRENLIB_NET_INTERNAL_NETWORKSETTINGS_H_
#define WRENLIB_NET_INTERNAL_NETWORKSETTINGS_H_

#include <string>

namespace Wrenlib {
namespace Net {
namespace Settings {

// The key below the registry root.
constexpr char kKey[] = "Network";

// The DNS domain of the service records.
constexpr char kServiceDomain[] = "ServiceDomain";
constexpr char kServiceDomainDefault[] = "services.velorin.com";
// The DNS server discovery asks, "address" or "address:port"; empty: the
// system's resolver configuration.
constexpr char kDnsServer[] = "DnsServer";
// The scheme of a service that announces none: on port 443, and on any
// other port.
constexpr char kSchemeTls[] = "DefaultSchemeTls";
constexpr char kSchemeTlsDefault[] = "https";
constexpr char kScheme[] = "DefaultScheme";
constexpr char kSchemeDefault[] = "http";
// What stands between the scheme and the host.
constexpr char kSchemeSeparator[] = "SchemeSeparator";
constexpr char kSchemeSeparatorDefault[] = "://";
// The path of a service that announces none, for the first and the second
// record name.
constexpr char kPath1[] = "DefaultPath1";
constexpr char kPath1Default[] = "/maintenance/sw.php";
constexpr char kPath2[] = "DefaultPath2";
constexpr char kPath2Default[] = "/maintenance/sw_fallback.php";
// The service URL used when discovery finds none at all.
constexpr char kFallbackUrl[] = "FallbackURL";
constexpr char kFallbackUrlDefault[] = "https://services.velorin.com/maintenance/sw.php?";
// The sites the reachability check connects to: the maker's own, then a
// widely used public one.
constexpr char kPublicSite[] = "PublicSite";
constexpr char kPublicSiteDefault[] = "https://www.velorin.com/";
constexpr char kPublicFallbackSite[] = "PublicFallbackSite";
constexpr char kPublicFallbackSiteDefault[] = "https://www.wikipedia.org/";
// The program that opens a web address in the default browser; empty: the
// platform's default opener (xdg-open).
constexpr char kBrowserOpener[] = "BrowserOpener";

// The value `name`, or `fallback` when it is missing or empty, or when the
// store gives no answer for it.
std::string Read(const char* name, const char* fallback);

// As Read, for a caller that keeps what the value decides (NoAnswer.h):
// raises TypesDll::internal::NoAnswer when the store gives no answer for it
// (a busy store, no descriptor free).
std::string ReadAnswered(const char* name, const char* fallback);

}  // namespace Settings
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_NETWORKSETTINGS_H_
