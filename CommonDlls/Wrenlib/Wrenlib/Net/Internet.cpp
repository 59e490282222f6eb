#include "Wrenlib/Net/Internet.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/internal/Reachability.h"
#include "Types/Platform/internal/UrlOpener.h"
#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Net/internal/Internet.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"

namespace Wrenlib {
namespace Net {
namespace {

constexpr std::int64_t kReachabilityKeepMs = 10000;
constexpr std::int64_t kNeverTested = std::numeric_limits<std::int64_t>::min();

// The reachability cache. Each member is atomic, so concurrent callers
// never read a torn value; two of them may still both test, as the result
// is stored before the time that makes later callers use it.
std::atomic<std::int64_t> g_last_test{kNeverTested};
std::atomic<bool> g_last_result{false};
std::atomic<detail::MillisecondClock> g_clock{nullptr};

std::int64_t NowMs() {
  if (const detail::MillisecondClock clock = g_clock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool UrlConnects(const std::string& url) {
  std::string host;
  std::uint16_t port = 0;
  return detail::HostAndPort(url, &host, &port) && platform::TcpConnects(host, port);
}

bool EqualsIgnoringCase(const std::string& text, const char* lower) {
  std::size_t i = 0;
  for (; lower[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return i == text.size();
}

// Starts the browser command registered for web pages with `url` as one
// more argument; false when none is registered or it cannot start.
bool StartRegisteredBrowser(const std::wstring& url) {
  using TypesDll::Registry::ReadStringOptional;
  const std::optional<std::wstring> type =
      ReadStringOptional(platform::HKEY_CLASSES_ROOT, std::wstring(L".htm"), std::wstring());
  if (!type || type->empty()) return false;
  const std::optional<std::wstring> command = ReadStringOptional(
      platform::HKEY_CLASSES_ROOT, *type + L"\\shell\\open\\command", std::wstring());
  if (!command) return false;
  const std::vector<std::wstring> args =
      platform::SplitWindowsCommandLine(detail::CutBrowserCommand(*command));
  if (args.empty() || args[0].empty()) return false;
  // Each argument quoted so that the split gives it back whole: the URL can
  // neither end early nor add an argument of its own.
  std::wstring arguments;
  for (std::size_t i = 1; i < args.size(); ++i) {
    arguments += platform::QuoteWindowsArgument(args[i]);
    arguments += L' ';
  }
  arguments += platform::QuoteWindowsArgument(url);
  platform::ChildProcess browser;
  if (!browser.Start(args[0], arguments)) return false;
  browser.Release();
  return true;
}

}  // namespace

bool isAvalailable() {
  const std::int64_t last = g_last_test.load();
  if (last != kNeverTested && NowMs() - last <= kReachabilityKeepMs) return g_last_result.load();
  g_last_result = false;
  // A test that cannot be made is not stored: the next call tests again.
  return TypesDll::internal::OrOnException(false, [] {
    bool reachable = false;
    std::string url;
    const std::string test_file = TypesDll::File::getCommonAppDataDir(true).str() + "\\URLTest.txt";
    if (TypesDll::File::load_file(test_file, url)) reachable = UrlConnects(url);
    if (!reachable) {
      reachable =
          UrlConnects(Settings::Read(Settings::kPublicSite, Settings::kPublicSiteDefault)) ||
          UrlConnects(
              Settings::Read(Settings::kPublicFallbackSite, Settings::kPublicFallbackSiteDefault));
    }
    g_last_result = reachable;
    g_last_test = NowMs();
    return reachable;
  });
}

bool callExternalBrowser(const std::string& url) {
  return TypesDll::internal::OrOnException(false, [&] {
    // Only web addresses are handed on: any other text could name a file or
    // a program that the opener would run.
    if (!URL::isValid(url) || url.find('\0') != std::string::npos) return false;
    // Converted through the forms that let running out of memory through:
    // an address that could not be had is no empty one to open.
    const std::wstring wide = TypesDll::Convert::internal::DecodeNarrow(url.c_str());
    if (platform::OpenUrlWith(Settings::Read(Settings::kBrowserOpener, ""),
                              TypesDll::Convert::internal::EncodeUtf8(wide.c_str()))) {
      return true;
    }
    return StartRegisteredBrowser(wide);
  });
}

namespace detail {

bool HostAndPort(const std::string& url, std::string* host, std::uint16_t* port) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return false;
  const std::string scheme = url.substr(0, scheme_end);
  std::string authority = url.substr(scheme_end + 3);
  authority.erase(std::min(authority.find_first_of("/?#"), authority.size()));
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);

  std::string name;
  std::string port_text;
  bool has_port = false;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    name = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port_text = after.substr(1);
      has_port = true;
    }
  } else {
    const std::size_t colon = authority.find(':');
    name = authority.substr(0, colon);
    if (colon != std::string::npos) {
      port_text = authority.substr(colon + 1);
      has_port = true;
    }
  }
  if (name.empty() || name.find('\0') != std::string::npos) return false;

  std::uint32_t number = 0;
  if (has_port) {
    if (port_text.empty() || port_text.size() > 5) return false;
    for (char c : port_text) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (number == 0 || number > 65535) return false;
  } else if (EqualsIgnoringCase(scheme, "http")) {
    number = 80;
  } else if (EqualsIgnoringCase(scheme, "https")) {
    number = 443;
  } else {
    return false;
  }
  *host = name;
  *port = static_cast<std::uint16_t>(number);
  return true;
}

std::wstring CutBrowserCommand(const std::wstring& command) {
  std::size_t cut = command.find(L"\"%1\"");
  if (cut == std::wstring::npos) cut = command.find(L"%1");
  return cut == std::wstring::npos ? command : command.substr(0, cut);
}

void SetReachabilityClockForTesting(MillisecondClock clock) {
  g_clock = clock;
  g_last_test = kNeverTested;
  g_last_result = false;
}

}  // namespace detail
}  // namespace Net
}  // namespace Wrenlib
