/*
 * Reads the named text settings of the current user, giving a fallback when the value is missing
 * or empty.
 */
#include "Wrenlib/Net/internal/NetworkSettings.h"

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"

namespace Wrenlib {
namespace Net {
namespace Settings {

std::string Read(const char* name, const char* fallback) {
  // A read that gets no answer from the store also gives `fallback` instead of raising NoAnswer.
  return TypesDll::internal::OrWithoutAnswer(std::string(fallback),
                                             [&] { return ReadAnswered(name, fallback); });
}

std::string ReadAnswered(const char* name, const char* fallback) {
  using namespace TypesDll::Registry;
  std::string value =
      internal::ReadStringAnswered(platform::HKEY_CURRENT_USER, makeSubKeyVersionSpecific(kKey),
                                   name, getRegSamModifier())
          .value_or(std::string());
  // An empty stored value counts as unset, e.g. "" with fallback "x" gives "x".
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace Settings
}  // namespace Net
}  // namespace Wrenlib
