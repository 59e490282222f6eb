/*
 * Tests whether a TCP connection to a host and port can be opened within a time budget.
 * TcpConnects resolves the host with the port given as a number, then tries each resolved address
 * in turn through ConnectsTo, and returns true at the first that connects. All attempts share one
 * deadline. ConnectsTo uses a non-blocking socket, waits for it with poll, and closes it whatever
 * the outcome.
 */
#include "Types/Platform/internal/Reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "Types/Platform/internal/OutOfMemoryStatus.h"

namespace platform {
namespace {

struct AddressDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Connects to one address, waiting at most until `deadline`.
bool ConnectsTo(const addrinfo& address, std::chrono::steady_clock::time_point deadline) {
  // Non-blocking, so connect returns at once with EINPROGRESS instead of waiting past the
  // deadline.
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) return false;
  bool connected = false;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
    connected = true;
  } else if (errno == EINPROGRESS) {
    for (;;) {
      // Recomputed on each pass, so a poll cut short by a signal resumes with only the time left.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd entry{fd, POLLOUT, 0};
      const int ready = ::poll(&entry, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      int error = 0;
      socklen_t size = sizeof error;
      // Writability only means the attempt ended; SO_ERROR tells success from refusal.
      connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
      break;
    }
  }
  ::close(fd);
  return connected;
}

}  // namespace

bool TcpConnects(const std::string& host, uint16_t port, int timeout_ms) {
  if (host.empty() || host.find('\0') != std::string::npos || port == 0) return false;
  // A non-positive timeout becomes 1 ms. The look-up is not bounded by this deadline, so it may
  // already have passed when addresses are tried.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  // Owning the list frees it on every return.
  std::unique_ptr<addrinfo, AddressDeleter> list(found);
  // A look-up that ran out of memory answered nothing about the host: the
  // test could not be made, which is the caller's failure, not a refusal.
  RaiseIfGetaddrinfoOutOfMemory(status, errno);
  if (status != 0) return false;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (ConnectsTo(*address, deadline)) return true;
  }
  return false;
}

}  // namespace platform
