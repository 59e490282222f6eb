// The two requests of the installer jobs to the maker's web server: the
// installer log ("/maintenance/installer_log.php") and the web-setup link
// ("/maintenance/installer_link.php").
//
// The server's address (scheme, host and optional port, no path) is the
// setting "InstallerServer" of HKEY_LOCAL_MACHINE "Software\<company>\Vorezuz",
// and kDefaultInstallerServer while that is missing or empty. A job reads
// it once (InstallerServer), checks that value (IsAllowedInstallerServer)
// and builds each URL of its run from that same value, which the URL
// functions take as their first argument: nothing else reads the setting.
//
// Each query value is percent-encoded (every byte but the unreserved
// characters A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX"), so digits,
// identifiers and words go out unchanged while a value holding "&", "#",
// "=" or a blank stays one value and cannot add or cut parameters.
#ifndef VOREZUZ_INSTALLERREQUESTS_H_
#define VOREZUZ_INSTALLERREQUESTS_H_

#include <string>

namespace vorezuz {

constexpr char kDefaultInstallerServer[] = "https://service.velorin.com";
// The registry value of the setting.
constexpr char kInstallerServerValue[] = "InstallerServer";

// The year and build sent when the command line gives none.
constexpr char kDefaultYear[] = "2026";
constexpr char kDefaultBuild[] = "237";

// The key of the setting below HKEY_LOCAL_MACHINE: "Software\<company>\Vorezuz".
std::string InstallerServerKey();

// The server's address from the setting, without trailing "/". Raises
// TypesDll::internal::NoAnswer when the store gives no answer for the
// setting (Types/Base/internal/NoAnswer.h): neither the stored value nor
// the default is known then.
std::string InstallerServer();

// Whether the installer requests may go to `server` (an address as
// InstallerServer gives it): an https address, or a plain http one whose
// host is this computer's loopback address (localhost, 127.0.0.0/8 written
// as four decimal numbers without leading zeros, or [::1]), optionally with
// a port, where nothing crosses the network. Every other address, a plain
// http one naming any other host included, is refused: the requests carry
// the installation identifiers.
bool IsAllowedInstallerServer(const std::string& server);

// `value` with every byte but the unreserved characters written as "%XX"
// (upper-case hexadecimal).
std::string EncodeQueryValue(const std::string& value);

// `server` + "/maintenance/installer_log.php?year=...&build=...&compid=...
// &status=...&seatid=..."; an empty year or build is sent as the default.
std::string InstallerLogUrl(const std::string& server, const std::string& year,
                            const std::string& build, const std::string& compid,
                            const std::string& status, const std::string& seatid);

// `server` + "/maintenance/installer_link.php?year=...&compid=...&se=...
// &lang=...&seatid=..."; an empty year is sent as the default, an empty
// edition as it is.
std::string InstallerLinkUrl(const std::string& server, const std::string& year,
                             const std::string& compid, const std::string& se,
                             const std::string& lang, const std::string& seatid);

}  // namespace vorezuz

#endif  // VOREZUZ_INSTALLERREQUESTS_H_
