// A TCP listener for tests on 127.0.0.1 and a free port: it accepts every
// connection, counts it and closes it at once, as a helper descriptor
// (HelperDescriptors.h), so that no check of the descriptors a call left
// open takes a connection it holds for the call's.
#ifndef TESTS_SUPPORT_TCPLISTENER_H_
#define TESTS_SUPPORT_TCPLISTENER_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <thread>

#include "support/HelperDescriptors.h"

namespace tessaron_test {

class TcpListener {
 public:
  TcpListener() {
    // Non-blocking, so that the thread never waits in accept4 while it
    // holds a helper descriptor.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    BOOST_REQUIRE(fd_ >= 0 &&
                  ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(fd_, 16) == 0 &&
                  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, 50) != 1) continue;
        const HelperDescriptor holding;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ::close(client);
        ++accepted_;
      }
    });
  }
  ~TcpListener() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int port() const { return port_; }
  // Connections accepted so far, after waiting up to five seconds for at
  // least `at_least` of them (a connection counts once the listener's
  // thread took it).
  int Accepted(int at_least = 0) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (accepted_.load() < at_least && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return accepted_.load();
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_TCPLISTENER_H_
