#include "support/ServiceUrls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>

#include "Types/Base/Registry.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/NetworkSettings.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "support/LocalHttpServer.h"

namespace tessaron_test {

namespace Settings = Wrenlib::Net::Settings;

namespace {

void WriteSetting(const char* name, const std::string& value) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::makeSubKeyVersionSpecific(Settings::kKey),
      name, value, 0));
}

// A socket listening on a free loopback port; its port in `port`.
int Listen(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  BOOST_REQUIRE(fd >= 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  BOOST_REQUIRE(::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0);
  BOOST_REQUIRE(::listen(fd, 16) == 0);
  BOOST_REQUIRE(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0);
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

ServiceUrls::ServiceUrls() : data_dirs_("XDG_DATA_DIRS", (dir_.path() + "/common").c_str()) {
  ::mkdir(dir_.File("common").c_str(), 0755);
  ::mkdir(dir_.File("common/Velorin").c_str(), 0755);
  Wrenlib::Net::ServiceDiscovery::detail::ResetForTesting();
  Set({});  // no discovery: nothing leaves the loopback
  WriteSetting(Settings::kBrowserOpener, opener_.InstallRecorder("opener"));
  SetOnline(false);
}

ServiceUrls::~ServiceUrls() {
  Wrenlib::Net::ServiceDiscovery::detail::ResetForTesting();
  Wrenlib::Net::detail::SetReachabilityClockForTesting(nullptr);
  if (listener_ >= 0) ::close(listener_);
}

void ServiceUrls::Set(const std::vector<std::string>& bases) {
  Wrenlib::Net::URLs urls;
  urls.urls = bases;
  Wrenlib::Net::ServiceDiscovery::detail::SetServiceURLsForTesting(urls);
}

void ServiceUrls::SetOnline(bool online) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/";
  WriteSetting(Settings::kPublicSite, closed);
  WriteSetting(Settings::kPublicFallbackSite, closed);
  std::string test = closed;
  if (online) {
    int port = 0;
    if (listener_ < 0) listener_ = Listen(&port);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    test = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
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
