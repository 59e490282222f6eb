#include "Vorezuz/InstallerRequests.h"

#include <initializer_list>
#include <utility>

#include "Types/Base/Registry.h"

namespace vorezuz {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// server + path + "?" + each key directly followed by its encoded value.
std::string BuildUrl(const char* path,
                     std::initializer_list<std::pair<const char*, std::string>> query) {
  std::string url = InstallerServer() + path + "?";
  for (const auto& [key, value] : query) url += key + EncodeQueryValue(value);
  return url;
}

std::string OrDefault(const std::string& value, const char* fallback) {
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string InstallerServerKey() {
  return TypesDll::Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) + "Vorezuz";
}

std::string InstallerServer() {
  std::string server = TypesDll::Registry::ReadString(
      platform::HKEY_LOCAL_MACHINE, InstallerServerKey(), kInstallerServerValue, nullptr, 0, false);
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server.empty() ? kDefaultInstallerServer : server;
}

std::string EncodeQueryValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string InstallerLogUrl(const std::string& year, const std::string& build,
                            const std::string& compid, const std::string& status,
                            const std::string& seatid) {
  return BuildUrl("/maintenance/installer_log.php", {{"year=", OrDefault(year, kDefaultYear)},
                                                     {"&build=", OrDefault(build, kDefaultBuild)},
                                                     {"&compid=", compid},
                                                     {"&status=", status},
                                                     {"&seatid=", seatid}});
}

std::string InstallerLinkUrl(const std::string& year, const std::string& compid,
                             const std::string& se, const std::string& lang,
                             const std::string& seatid) {
  return BuildUrl("/maintenance/installer_link.php", {{"year=", OrDefault(year, kDefaultYear)},
                                                      {"&compid=", compid},
                                                      {"&se=", se},
                                                      {"&lang=", lang},
                                                      {"&seatid=", seatid}});
}

}  // namespace vorezuz
