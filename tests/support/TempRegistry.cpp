#include "support/TempRegistry.h"

#include <cstdlib>

#include "Types/Platform/RegistryStore.h"

namespace tessaron_test {

TempRegistry::TempRegistry() {
  const char* previous = std::getenv("TESSARON_REGISTRY_DIR");
  had_previous_ = previous != nullptr;
  if (had_previous_) previous_ = previous;
  ::setenv("TESSARON_REGISTRY_DIR", dir_.path().c_str(), 1);
  platform::ResetRegistryStores();
}

TempRegistry::~TempRegistry() {
  platform::ResetRegistryStores();
  if (had_previous_) {
    ::setenv("TESSARON_REGISTRY_DIR", previous_.c_str(), 1);
  } else {
    ::unsetenv("TESSARON_REGISTRY_DIR");
  }
}

}  // namespace tessaron_test
