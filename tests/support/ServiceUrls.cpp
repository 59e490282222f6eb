/*
 * The constructor sets up a test's network surroundings in order: a scratch data folder for
 * XDG_DATA_DIRS, forgotten settings, an empty URL list, a recording browser opener, then offline
 * reachability; the destructor forgets the settings again.
 */
#include "support/ServiceUrls.h"

#include <sys/stat.h>

#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"
#include "support/LocalHttpServer.h"
#include "support/NetworkFixture.h"

namespace tessaron_test {

namespace Settings = Wrenlib::Net::Settings;

ServiceUrls::ServiceUrls() : data_dirs_("XDG_DATA_DIRS", (dir_.path() + "/common").c_str()) {
  ::mkdir(dir_.File("common").c_str(), 0755);
  ::mkdir(dir_.File("common/Velorin").c_str(), 0755);
  NetworkFixture::Forget();
  Set({});  // no discovery: nothing leaves the loopback
  NetworkFixture::SetSetting(Settings::kBrowserOpener, opener_.InstallRecorder("opener"));
  SetOnline(false);
}

ServiceUrls::~ServiceUrls() { NetworkFixture::Forget(); }

void ServiceUrls::Set(const std::vector<std::string>& bases) {
  Wrenlib::Net::URLs urls;
  urls.urls = bases;
  Wrenlib::Net::ServiceDiscovery::detail::SetServiceURLsForTesting(urls);
}

void ServiceUrls::SetOnline(bool online) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/";
  NetworkFixture::SetSetting(Settings::kPublicSite, closed);
  NetworkFixture::SetSetting(Settings::kPublicFallbackSite, closed);
  // Both public sites always point at a port with no listener; only the test URL in URLTest.txt
  // changes, to the held listener's port when online, and that listener is made once and kept.
  std::string test = closed;
  if (online) {
    if (!listener_) listener_ = std::make_unique<TcpListener>();
    test = "http://127.0.0.1:" + std::to_string(listener_->port()) + "/";
  }
  WriteFileBytes(dir_.File("common/Velorin/URLTest.txt"), test);
  Wrenlib::Net::detail::SetReachabilityClockForTesting(nullptr);
}

std::string ServiceUrls::Opened() const {
  std::vector<std::string> args;
  std::string fds;
  if (!opener_.Wait(&args, &fds) || args.size() < 2) return "";
  return args[1];
}

}  // namespace tessaron_test
