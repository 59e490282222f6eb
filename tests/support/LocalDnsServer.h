// DNS peers for tests, on 127.0.0.1 and a free UDP port.
//
// LocalDnsServer runs dnsmasq answering for one domain from the records a
// test gives (dnsmasq options such as "--srv-host=..."); a name of that
// domain it does not hold gives a name error, a held name without the kind
// asked for an empty answer, and any other domain is refused. Started by
// the constructor (which fails the test when dnsmasq does not answer within
// a few seconds) and stopped by the destructor.
//
// DnsResponder answers every query itself with a fixed response code (a
// server failure, say), or never answers at all.
#ifndef TESTS_SUPPORT_LOCALDNSSERVER_H_
#define TESTS_SUPPORT_LOCALDNSSERVER_H_

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/Scratch.h"

namespace tessaron_test {

class LocalDnsServer {
 public:
  LocalDnsServer(const std::string& domain, const std::vector<std::string>& records);
  ~LocalDnsServer();
  LocalDnsServer(const LocalDnsServer&) = delete;
  LocalDnsServer& operator=(const LocalDnsServer&) = delete;

  // "127.0.0.1:<port>", the form of the DNS server setting.
  const std::string& server() const { return server_; }

 private:
  bool Start(const std::string& domain, const std::vector<std::string>& records, int port);

  ScratchDir dir_;
  pid_t pid_ = -1;
  std::string server_;
};

class DnsResponder {
 public:
  // Answers every query with response code `rcode` (2: server failure);
  // a negative code never answers.
  explicit DnsResponder(int rcode);
  ~DnsResponder();
  DnsResponder(const DnsResponder&) = delete;
  DnsResponder& operator=(const DnsResponder&) = delete;

  const std::string& server() const { return server_; }
  // The queries received so far.
  int queries() const { return queries_.load(); }

 private:
  void Serve(int rcode);

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
  std::string server_;
  std::thread thread_;
};

// A loopback UDP port on which nothing listens (bound once, then released).
int ClosedUdpPort();

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_LOCALDNSSERVER_H_
