// A host that starts service discovery without waiting for it and returns
// while the discovery is inside a DNS query, so its libraries unload with
// the discovery still running. It links the shared libraries as a host does
// and uses the registry store that the environment names. Its DNS server is
// a UDP socket of its own that never answers; it returns once the first
// query arrived there, or after ten seconds without one (4). At exit, after
// the libraries' own clean-up, it checks that no thread started since main
// began still runs (0; else 5): threads there before are its own and those a
// runtime keeps (a sanitizer's). Argument: the registry root.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Types/Base/Registry.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"

namespace {

constexpr int kMaxThreads = 64;

// The ids of the process's threads, or -1 when there are more than `max`
// or /proc cannot be read.
int ListThreads(long* ids, int max) {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    if (count == max) {
      count = -1;
      break;
    }
    ids[count++] = std::strtol(entry->d_name, nullptr, 10);
  }
  ::closedir(tasks);
  return count;
}

// The threads at the start of main. A plain array: it must outlive every
// exit handler.
long threads_before[kMaxThreads];
int threads_before_count = -1;

// The flag of the kernel's task flags (the ninth field of a thread's
// "stat" entry) that marks a thread on its way out.
constexpr unsigned long kExiting = 0x4;

// Whether the thread `id` of this process still runs. A thread that was
// joined has ended its own code, but the kernel may list it a while longer
// (as long as the machine is busy): it is then marked as exiting, which it
// was before the join could return.
bool ThreadRuns(long id) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", id);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // gone meanwhile
  char stat[1024];
  const ssize_t got = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (got <= 0) return false;
  stat[got] = '\0';
  // The fields after the name, which ends at the last ')': the state, the
  // parent, the group, the session, the terminal, its group, the flags.
  const char* after = std::strrchr(stat, ')');
  unsigned long flags = 0;
  if (after == nullptr || std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %lu", &flags) != 1) {
    return true;
  }
  return (flags & kExiting) == 0;
}

// Registered before the libraries' state exists, so it runs after that
// state was cleaned up: a thread not there at the start of main that still
// runs was left running.
void CheckNoThreadLeft() {
  long now[kMaxThreads];
  const int count = ListThreads(now, kMaxThreads);
  if (count < 0) ::_exit(5);
  for (int i = 0; i < count; ++i) {
    if (std::find(threads_before, threads_before + threads_before_count, now[i]) ==
            threads_before + threads_before_count &&
        ThreadRuns(now[i])) {
      ::_exit(5);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // A sanitizer may start a thread of its own with the process's first
  // thread: start one here, so that one is already among those listed.
  std::thread([] {}).join();
  threads_before_count = ListThreads(threads_before, kMaxThreads);
  if (threads_before_count < 0) return 2;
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
