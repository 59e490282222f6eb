// The network client's surroundings for one test: the service base URLs
// that Wrenlib::Net::UrlSwitch::get builds on (set without discovery),
// whether the internet counts as reachable, and a recording program in
// place of the default browser. Offline until told otherwise, and never
// reaching beyond the loopback. Everything is back as at load when the
// object goes away.
//
// The base list starts empty. Uses the registry root that the test has set (the "Network" settings
// go below it) and points XDG_DATA_DIRS, the common application-data folder, at a scratch folder of
// its own.
#ifndef TESTS_SUPPORT_SERVICEURLS_H_
#define TESTS_SUPPORT_SERVICEURLS_H_

#include <memory>
#include <string>
#include <vector>

#include "support/ArgvRecord.h"
#include "support/EnvVar.h"
#include "support/Scratch.h"
#include "support/TcpListener.h"

namespace tessaron_test {

class ServiceUrls {
 public:
  ServiceUrls();
  ~ServiceUrls();
  ServiceUrls(const ServiceUrls&) = delete;
  ServiceUrls& operator=(const ServiceUrls&) = delete;

  // The base URLs (each ending with "?", as discovery builds them).
  void Set(const std::vector<std::string>& bases);
  // Whether the reachability check finds a listener (one on the loopback,
  // held by this object) or only closed ports. Forgets the cached result.
  void SetOnline(bool online);
  // The URL the default browser was started with, waiting up to ten
  // seconds for it; empty when it was not started within that time.
  std::string Opened() const;
  // Whether the default browser has been started (no wait).
  bool WasOpened() const { return opener_.Recorded(); }

 private:
  ScratchDir dir_;
  EnvVar data_dirs_;
  ArgvRecord opener_;
  std::unique_ptr<TcpListener> listener_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SERVICEURLS_H_
