// Building function-coded service URLs (UrlSwitch::get over two discovered
// base URLs, with one 64-byte parameter pair) beside a hand-written build of
// the same texts from the same parts: one registry read of the test switch
// through the platform layer, OpenSSL's EVP_EncodeBlock for the parameter
// block, and the two URLs concatenated. Both read the switch that the path
// must read on every call; the discovered list is already there. In URLs
// built per second. The store lives in a temporary folder, never the
// user's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <boost/filesystem.hpp>
#include <string>
#include <vector>

#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"

namespace {

const char kRoot[] = "Software\\Velorin\\Bench\\";
const std::vector<std::string> kBases = {"https://a.example.test/maintenance/sw.php?",
                                         "https://b.example.test/maintenance/sw.php?"};
const std::string kValue(62, 'v');  // "k=" + 62 bytes: 64 bytes of pairs

class BenchSetup {
 public:
  BenchSetup() {
    folder_ = (boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("service-url-bench-%%%%-%%%%"))
                  .string();
    boost::filesystem::create_directories(folder_);
    ::setenv("TESSARON_REGISTRY_DIR", folder_.c_str(), 1);
    platform::ResetRegistryStores();
    TypesDll::Registry::setRegistryRoot(kRoot);
    TypesDll::Registry::WriteValue<bool>(std::string(kRoot) + "Debug", "getServiceURL_testOn",
                                         false, 256);
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdRV, 2026, 49, 123, "eng", nullptr,
                                             nullptr, nullptr, nullptr, ""));
    Wrenlib::Net::URLs urls;
    urls.urls = kBases;
    Wrenlib::Net::ServiceDiscovery::detail::SetServiceURLsForTesting(urls);
  }
  ~BenchSetup() {
    platform::ResetRegistryStores();
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

BenchSetup& Setup() {
  static BenchSetup setup;
  return setup;
}

void BM_ServiceUrl(benchmark::State& state) {
  Setup();
  Wrenlib::Net::UrlParameters parameters;
  parameters.emplace_back("k", kValue);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Wrenlib::Net::UrlSwitch::get(Wrenlib::Net::UrlSwitch::InstallerPackages, parameters));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_ServiceUrl);

void BM_ServiceUrlByHand(benchmark::State& state) {
  Setup();
  const std::string key = std::string(kRoot) + "Debug";
  for (auto _ : state) {
    bool test = false;
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, key.c_str(), 0,
                                platform::KEY_READ | 256, &handle) == platform::ERROR_SUCCESS) {
      unsigned char bytes[8] = {};
      platform::DWORD size = sizeof bytes;
      platform::RegQueryValueExA(handle, "getServiceURL_testOn", nullptr, nullptr, bytes, &size);
      test = bytes[0] != 0;
      platform::RegCloseKey(handle);
    }
    benchmark::DoNotOptimize(test);
    const std::string pairs = "k=" + kValue;
    std::string encoded(4 * ((pairs.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&encoded[0]),
                    reinterpret_cast<const unsigned char*>(pairs.data()),
                    static_cast<int>(pairs.size()));
    encoded.erase(encoded.find_last_not_of('=') + 1);
    const std::string block = "id=18&prod=1&ver=2026&cnt=49&bld=123&rgn=Int&param=" + encoded;
    std::vector<std::string> urls;
    urls.reserve(kBases.size());
    for (const std::string& base : kBases) urls.push_back(base + block);
    benchmark::DoNotOptimize(urls);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_ServiceUrlByHand);

}  // namespace
