/*
 * Starts tests/support/http_peer.py as a child through StartPeer, then polls the port file the
 * script writes, every 20 ms, until it holds text. The test fails if the child exits first or 20
 * seconds pass. The URL is built from that text. requests() re-reads the script's request log on
 * every call, and the destructor hands the child's id to StopPeer.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <sstream>
#include <thread>

#include "support/PeerProcess.h"

namespace tessaron_test {

LocalHttpServer::LocalHttpServer(bool tls) {
  ::mkdir(root().c_str(), 0700);
  const std::string script = std::string(TESSARON_SOURCE_DIR) + "/tests/support/http_peer.py";
  const std::string port_file = dir_.File("port");
  std::vector<std::string> args = {
      "/usr/bin/python3",        script,        "--root", root(), "--log",
      dir_.File("requests.log"), "--port-file", port_file};
  if (tls) {
    ::mkdir(dir_.File("tls").c_str(), 0700);
    args.push_back("--tls");
    args.push_back(dir_.File("tls"));
  }
  // The server's own output goes to a file beside its log.
  const std::string output = dir_.File("server.out");
  pid_ = StartPeer(args, output);
  BOOST_REQUIRE_MESSAGE(pid_ > 0, "the test web server cannot be started");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string port;
  while ((port = ReadFileBytes(port_file)).empty()) {
    int status = 0;
    // WNOHANG reaps an exited child without blocking. pid_ is cleared before failing so the
    // destructor does not pass the reaped id to StopPeer.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      BOOST_FAIL("the test web server ended: " << ReadFileBytes(output));
    }
    if (std::chrono::steady_clock::now() > deadline) BOOST_FAIL("the test web server is silent");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  url_ = std::string(tls ? "https" : "http") + "://127.0.0.1:" + port;
}

LocalHttpServer::~LocalHttpServer() { StopPeer(pid_); }

std::vector<std::string> LocalHttpServer::requests() const {
  std::vector<std::string> lines;
  std::istringstream log(ReadFileBytes(dir_.File("requests.log")));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

int LocalHttpServer::ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // sin_port is zero from the value-initialization, so bind takes a free port and getsockname
  // reports it. The socket then closes, leaving that port unused, and any failure gives 0.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace tessaron_test
