// A host that starts service discovery without waiting for it and returns
// while the discovery is inside a DNS query, so its libraries unload with
// the discovery still running. It links the shared libraries as a host does
// and uses the registry store that the environment names. Its DNS server is
// a UDP socket of its own that never answers; it returns once the first
// query arrived there, or after ten seconds without one (4). At exit, after
// the libraries' own clean-up, it checks that no thread but its own is left
// (0; else 5). Argument: the registry root.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Types/Base/Registry.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"

namespace {

// Registered before the libraries' state exists, so it runs after that
// state was cleaned up.
void CheckNoThreadLeft() {
  int threads = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) {
      if (entry->d_name[0] != '.') ++threads;
    }
    ::closedir(tasks);
  }
  if (threads != 1) ::_exit(5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::atexit(&CheckNoThreadLeft);
  const int silent = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (silent < 0 || ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return 2;
  }
  using namespace TypesDll::Registry;
  setRegistryRoot(argv[1]);
  const std::string key = makeSubKeyVersionSpecific(Wrenlib::Net::Settings::kKey);
  WriteString(platform::HKEY_CURRENT_USER, key, Wrenlib::Net::Settings::kDnsServer,
              "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0);
  if (!Wrenlib::Net::ServiceDiscovery::getServiceURL(false, false).urls.empty()) return 3;
  pollfd entry{silent, POLLIN, 0};
  return ::poll(&entry, 1, 10000) == 1 ? 0 : 4;
}
