// The network client as one test sets it up: a fresh registry store, log
// and message store (LogCapture), a registry root, no discovery made yet
// and no reachability result kept; the common application data folder is a
// scratch folder (XDG_DATA_DIRS) whose company folder holds "URLTest.txt"
// when a test writes one. Everything is forgotten again at the end.
#ifndef TESTS_SUPPORT_NETWORKFIXTURE_H_
#define TESTS_SUPPORT_NETWORKFIXTURE_H_

#include <sys/stat.h>

#include <list>
#include <string>
#include <vector>

#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/internal/Internet.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"
#include "support/EnvVar.h"
#include "support/LogCapture.h"
#include "support/Scratch.h"

namespace tessaron_test {

struct NetworkFixture : LogCapture {
  static constexpr char kRoot[] = "Software\\Velorin\\Tessaron.QZ2026_RV\\";

  ScratchDir common;
  EnvVar data_dirs{"XDG_DATA_DIRS", common.path().c_str()};

  NetworkFixture() {
    TypesDll::Registry::setRegistryRoot(kRoot);
    Forget();
  }
  ~NetworkFixture() {
    Forget();
    TypesDll::Registry::setRegistryRoot("");
  }

  static void Forget() {
    Wrenlib::Net::ServiceDiscovery::detail::ResetForTesting();
    Wrenlib::Net::detail::SetReachabilityClockForTesting(nullptr);
  }

  // Writes one network setting (NetworkSettings.h).
  static void SetSetting(const char* name, const std::string& value) {
    using namespace TypesDll::Registry;
    WriteString(platform::HKEY_CURRENT_USER,
                makeSubKeyVersionSpecific(Wrenlib::Net::Settings::kKey), name, value, 0);
  }

  // Writes "URLTest.txt" into the company folder of the common data folder.
  void WriteUrlTest(const std::string& url) const {
    ::mkdir(common.File("Velorin").c_str(), 0700);
    WriteFileBytes(common.File("Velorin/URLTest.txt"), url);
  }

  // The texts of the message store, newest first.
  static std::vector<std::string> Messages() {
    std::list<std::string> list;
    TypesDll::Log::ExportLogs(list);
    return std::vector<std::string>(list.begin(), list.end());
  }
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_NETWORKFIXTURE_H_
