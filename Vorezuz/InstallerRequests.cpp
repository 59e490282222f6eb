/*
 * Builds the installer's two request URLs and decides which server they may go to. InstallerServer
 * reads the address from the registry, strips trailing slashes and falls back to the built-in
 * default when nothing is left. IsAllowedInstallerServer accepts that address over https, or over
 * plain http only when the loopback helpers confirm the authority. The URL builders take the
 * checked server string and append a fixed path and a query. Each query value passes through
 * EncodeQueryValue, while the keys, with their separators, go out literally.
 */
#include "Vorezuz/InstallerRequests.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/RegistryAnswers.h"

namespace vorezuz {
namespace {

// Only ASCII letters, digits and "-._~" pass, so every byte of 0x80 and above is escaped.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// server + path + "?" + each key directly followed by its encoded value.
std::string BuildUrl(const std::string& server, const char* path,
                     std::initializer_list<std::pair<const char*, std::string>> query) {
  std::string url = server + path + "?";
  for (const auto& [key, value] : query) url += key + EncodeQueryValue(value);
  return url;
}

// True when `text` starts with `prefix`, ASCII letters in any case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  // `prefix` must be lower case, because only the text side is folded and an upper-case prefix
  // letter never matches. A text shorter than the prefix fails at i == text.size() before anything
  // past its end is read.
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i == text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
      return false;
    }
  }
  return true;
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 127.0.0.0/8 as four decimal numbers of one to three digits, each at most
// 255 and without a leading zero. The web client takes a number with a
// leading zero for octal, or, when it is no octal number ("08"), the whole
// host for a name that it looks up; either way not what this check read.
bool IsLoopbackIpv4(const std::string& host) {
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    // The last part runs to the end of the host. Trailing text such as "127.0.0.1.5" leaves "1.5",
    // which fails the digit test, and too few dots, as in "127.1", give npos and fail.
    const std::size_t dot = part < 3 ? host.find('.', start) : host.size();
    if (dot == std::string::npos) return false;
    const std::string number = host.substr(start, dot - start);
    // The length is checked before stoi, so stoi sees at most three digits and cannot overflow.
    // "256" fails the range test.
    if (!IsDigits(number) || number.size() > 3 || std::stoi(number) > 255) return false;
    if (number.size() > 1 && number[0] == '0') return false;
    if (part == 0 && std::stoi(number) != 127) return false;
    start = dot + 1;
  }
  return true;
}

// "host" or "host:port" naming this computer's loopback address.
bool IsLoopbackAuthority(const std::string& authority) {
  std::string host = authority;
  std::string port;
  // A bracketed host holds colons, so it is split off before the first-colon split, which would
  // cut "[::1]:80" inside the brackets.
  if (authority.rfind("[::1]", 0) == 0) {
    host = "[::1]";
    port = authority.substr(host.size());
  } else if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  if (!port.empty() && (port[0] != ':' || !IsDigits(port.substr(1)))) return false;
  // Lower-casing first makes the name comparison case-insensitive, so "LocalHost" matches.
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host == "localhost" || host == "[::1]" || IsLoopbackIpv4(host);
}

std::string OrDefault(const std::string& value, const char* fallback) {
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string InstallerServerKey() {
  return TypesDll::Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) + "Vorezuz";
}

std::string InstallerServer() {
  std::string server =
      TypesDll::Registry::internal::ReadStringAnswered(
          platform::HKEY_LOCAL_MACHINE, InstallerServerKey(), kInstallerServerValue, 0)
          .value_or(std::string());
  while (!server.empty() && server.back() == '/') server.pop_back();
  // The slashes are stripped before the empty test, so a setting of only "/" also falls back to
  // the default.
  return server.empty() ? kDefaultInstallerServer : server;
}

bool IsAllowedInstallerServer(const std::string& server) {
  // Any https address passes, whatever its host, port or path.
  if (StartsWithNoCase(server, "https://")) return true;
  constexpr char kHttp[] = "http://";
  if (!StartsWithNoCase(server, kHttp)) return false;
  // The authority ends where a path, query or fragment starts.
  const std::string rest = server.substr(sizeof(kHttp) - 1);
  return IsLoopbackAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

std::string EncodeQueryValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      // Each escaped byte becomes "%" and two upper-case hex digits, high nibble first: " " (0x20)
      // gives "%20" and "&" (0x26) gives "%26".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string InstallerLogUrl(const std::string& server, const std::string& year,
                            const std::string& build, const std::string& compid,
                            const std::string& status, const std::string& seatid) {
  // Only year and build fall back to defaults. An empty compid, status or seatid is sent as an
  // empty value, e.g. "&status=&seatid=".
  return BuildUrl(server, "/maintenance/installer_log.php",
                  {{"year=", OrDefault(year, kDefaultYear)},
                   {"&build=", OrDefault(build, kDefaultBuild)},
                   {"&compid=", compid},
                   {"&status=", status},
                   {"&seatid=", seatid}});
}

std::string InstallerLinkUrl(const std::string& server, const std::string& year,
                             const std::string& compid, const std::string& se,
                             const std::string& lang, const std::string& seatid) {
  return BuildUrl(server, "/maintenance/installer_link.php",
                  {{"year=", OrDefault(year, kDefaultYear)},
                   {"&compid=", compid},
                   {"&se=", se},
                   {"&lang=", lang},
                   {"&seatid=", seatid}});
}

}  // namespace vorezuz
