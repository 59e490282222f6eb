// The one translation unit that defines the Boost.Test entry point; every
// test program links it.
#define BOOST_TEST_MODULE tessaron
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// CTest points the registry store at a scratch folder. A test program run by
// hand gets a fresh temporary folder instead, removed at exit, so no test
// ever reaches the user's real settings. Set up before main, before any
// store is opened.
struct RegistryRelocation {
  RegistryRelocation() {
    const char* dir = std::getenv("TESSARON_REGISTRY_DIR");
    if (dir != nullptr && *dir != 0) return;
    std::string templ = "/tmp/tessaron-test-registry-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    setenv("TESSARON_REGISTRY_DIR", templ.c_str(), 1);
    temporary = templ;
  }
  ~RegistryRelocation() {
    std::error_code ec;
    if (!temporary.empty()) std::filesystem::remove_all(temporary, ec);
  }
  std::string temporary;
} relocation;

}  // namespace
