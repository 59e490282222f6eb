// A web server for tests: tests/support/http_peer.py run with
// /usr/bin/python3 on 127.0.0.1 and a free port, plain or with TLS (a
// certificate authority of its own, made for the run). It logs the path and
// query of every request; see the script for what it answers. Started by the
// constructor (which fails the test when the server does not come up within
// a few seconds) and stopped by the destructor.
#ifndef TESTS_SUPPORT_LOCALHTTPSERVER_H_
#define TESTS_SUPPORT_LOCALHTTPSERVER_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/Scratch.h"

namespace tessaron_test {

class LocalHttpServer {
 public:
  explicit LocalHttpServer(bool tls = false);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  const std::string& url() const { return url_; }
  // The folder whose files the server serves (native path).
  std::string root() const { return dir_.File("root"); }
  // The PEM file of the server's certificate authority (TLS only).
  std::string ca_file() const { return dir_.File("tls/ca.pem"); }
  // The path and query of each request so far, in order.
  std::vector<std::string> requests() const;

  // A loopback port on which nothing listens (bound once, then released).
  static int ClosedPort();

 private:
  ScratchDir dir_;
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_LOCALHTTPSERVER_H_
