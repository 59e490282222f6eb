#include "support/NonFileEntries.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/ForkedProcesses.h"

namespace tessaron_test {
namespace {

// Binds a Unix socket named `name` in `folder`. The bind runs in a child
// that first enters the folder, so the address is the bare name and the
// folder's path may be longer than an address can hold; the socket file
// stays after the child has gone.
bool MakeSocket(const std::string& folder, const std::string& name) {
  const pid_t pid = SpawnChild([&] {
    if (::chdir(folder.c_str()) != 0) return 1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return 2;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) return 3;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : 4;
  });
  return WaitExit(pid) == 0;
}

}  // namespace

std::vector<std::string> MakeNonFileEntries(const std::string& folder,
                                            const std::string& extension) {
  std::vector<std::string> names;
  const std::string pipe = "pipe" + extension;
  BOOST_REQUIRE(::mkfifo((folder + "/" + pipe).c_str(), 0600) == 0);
  names.push_back(pipe);
  const std::string socket = "socket" + extension;
  BOOST_REQUIRE(MakeSocket(folder, socket));
  names.push_back(socket);
  const std::string link = "null-link" + extension;
  BOOST_REQUIRE(::symlink("/dev/null", (folder + "/" + link).c_str()) == 0);
  names.push_back(link);
  // A device node needs the privilege to make one, and a container may
  // also refuse to open it.
  const std::string device = folder + "/device" + extension;
  int error = 0;
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    error = errno;
  } else {
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      ::unlink(device.c_str());
    } else {
      ::close(fd);
    }
  }
  if (error == 0) {
    names.push_back("device" + extension);
  } else {
    BOOST_TEST_MESSAGE("no device node here (" << std::strerror(error)
                                               << "); the other entries are tested");
  }
  return names;
}

std::optional<std::string> RunWithDeadline(const std::function<std::string()>& body, int seconds) {
  int ends[2];
  BOOST_REQUIRE(::pipe2(ends, O_CLOEXEC) == 0);
  const pid_t pid = SpawnChild([&] {
    ::close(ends[0]);
    std::string text;
    try {
      text = body();
    } catch (...) {
      return 2;  // never back into the parent's test run
    }
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t put = ::write(ends[1], text.data() + done, text.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return 1;
      done += static_cast<std::size_t>(put);
    }
    return 0;
  });
  ::close(ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watched{ends[0], POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = got == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  if (!ended) ::kill(pid, SIGKILL);
  const int code = WaitExit(pid);
  if (!ended || code != 0) return std::nullopt;
  return text;
}

}  // namespace tessaron_test
