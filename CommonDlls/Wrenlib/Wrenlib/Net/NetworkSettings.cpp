#include "Wrenlib/Net/internal/NetworkSettings.h"

#include "Types/Base/Registry.h"

namespace Wrenlib {
namespace Net {
namespace Settings {

std::string Read(const char* name, const char* fallback) {
  using namespace TypesDll::Registry;
  std::string value = ReadString(platform::HKEY_CURRENT_USER, makeSubKeyVersionSpecific(kKey), name,
                                 nullptr, getRegSamModifier(), false);
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace Settings
}  // namespace Net
}  // namespace Wrenlib
