#include "support/LocalDnsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>

#include "support/PeerProcess.h"

namespace tessaron_test {
namespace {

// Port 0 lets the kernel choose a free port; on a failed bind the socket is closed and -1
// returned.
int BoundUdpSocket(int port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // 0 stands for a port that cannot be read.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// Whether anything answers a DNS query on the port within `wait_ms`.
bool Answers(int port, int wait_ms) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // A query for the root's NS records: id 0x5151, recursion desired.
  const unsigned char query[] = {0x51, 0x51, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1};
  bool answered = false;
  if (::sendto(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
      static_cast<ssize_t>(sizeof query)) {
    pollfd entry{fd, POLLIN, 0};
    unsigned char reply[512];
    // Any reply of at least one byte within `wait_ms` counts; its content is not checked.
    answered = ::poll(&entry, 1, wait_ms) == 1 && ::recv(fd, reply, sizeof reply, 0) > 0;
  }
  ::close(fd);
  return answered;
}

}  // namespace

// The socket is closed before returning, so the port was free a moment ago but nothing listens on
// it now; 0 when no socket could be bound.
int ClosedUdpPort() {
  const int fd = BoundUdpSocket(0);
  const int port = fd >= 0 ? PortOf(fd) : 0;
  if (fd >= 0) ::close(fd);
  return port;
}

LocalDnsServer::LocalDnsServer(const std::string& domain, const std::vector<std::string>& records) {
  // The free port is found by binding and releasing it; another process may
  // take it in between, so a start that fails is tried on a new port.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Start(domain, records, ClosedUdpPort())) return;
  }
  // Reached only after five starts whose dnsmasq exited before answering; the test then fails with
  // dnsmasq's output.
  BOOST_FAIL("dnsmasq does not start: " << ReadFileBytes(dir_.File("dnsmasq.out")));
}

bool LocalDnsServer::Start(const std::string& domain, const std::vector<std::string>& records,
                           int port) {
  std::vector<std::string> args = {"/usr/sbin/dnsmasq",
                                   "--keep-in-foreground",
                                   "--conf-file=/dev/null",
                                   "--no-resolv",
                                   "--no-hosts",
                                   "--no-poll",
                                   "--listen-address=127.0.0.1",
                                   "--bind-interfaces",
                                   "--port=" + std::to_string(port),
                                   "--pid-file=",
                                   "--local=/" + domain + "/"};
  // dnsmasq drops root rights to "nobody" unless told to stay.
  if (::geteuid() == 0) args.push_back("--user=root");
  // Each record is passed to dnsmasq as one more argument, unchanged.
  args.insert(args.end(), records.begin(), records.end());
  pid_ = StartPeer(args, dir_.File("dnsmasq.out"));
  BOOST_REQUIRE_MESSAGE(pid_ > 0, "dnsmasq cannot be started (is dnsmasq-base installed?)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Probes in steps of 100 ms; a child that has exited makes the start fail so the constructor
  // retries, while a live but silent one fails the test after 20 seconds.
  while (!Answers(port, 100)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The exited child is already reaped, so its id is not kept for the destructor.
      pid_ = -1;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) BOOST_FAIL("dnsmasq is silent");
  }
  server_ = "127.0.0.1:" + std::to_string(port);
  return true;
}

LocalDnsServer::~LocalDnsServer() { StopPeer(pid_); }

DnsResponder::DnsResponder(int rcode) {
  fd_ = BoundUdpSocket(0);
  BOOST_REQUIRE_MESSAGE(fd_ >= 0, "no UDP port for the DNS responder");
  server_ = "127.0.0.1:" + std::to_string(PortOf(fd_));
  // The thread starts only after `fd_` and `server_` are set; the destructor sets `stop_`, which
  // Serve sees within one 50 ms poll.
  thread_ = std::thread(&DnsResponder::Serve, this, rcode);
}

DnsResponder::~DnsResponder() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

void DnsResponder::Serve(int rcode) {
  while (!stop_) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 50) != 1) continue;
    unsigned char packet[1500];
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const ssize_t got =
        ::recvfrom(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&peer), &size);
    // Packets shorter than 12 bytes are neither counted nor answered.
    if (got < 12) continue;
    ++queries_;
    // A negative code makes the responder count queries but never reply.
    if (rcode < 0) continue;
    // The query itself turned into a reply: the response bit, recursion
    // available and the code, with no answers.
    packet[2] = static_cast<unsigned char>(packet[2] | 0x80);
    // Only the code's low four bits are kept: code 3 gives the byte 0x83.
    packet[3] = static_cast<unsigned char>(0x80 | (rcode & 0x0F));
    ::sendto(fd_, packet, static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&peer),
             size);
  }
}

}  // namespace tessaron_test
