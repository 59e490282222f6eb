/*
 * Reads and writes named values under HKEY_LOCAL_MACHINE at the TwoKeyWeb private key. Each value
 * goes through Scrambler1::get before it is written and after it is read.
 */
#include "Wrenlib/Net/internal/SecretSettings.h"

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Wrenlib/Crypt/Scrambler.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"

namespace Wrenlib {
namespace Net {
namespace Secrets {

std::string Read(const char* name) {
  // Gives an empty text when the store gives no answer, where ReadAnswered would raise NoAnswer.
  return TypesDll::internal::OrWithoutAnswer(std::string(), [name] { return ReadAnswered(name); });
}

std::string ReadAnswered(const char* name) {
  using namespace TypesDll::Registry;
  // A missing value still reaches Scrambler1::get, as an empty text.
  return Crypt::Scrambler1::get(
      internal::ReadStringAnswered(platform::HKEY_LOCAL_MACHINE,
                                   Crypt::TwoKeyWeb::kPrivateKeyRegistryKey, name,
                                   getRegSamModifier())
          .value_or(std::string()));
}

bool Write(const char* name, const std::string& value) {
  using namespace TypesDll::Registry;
  // Gives WriteString's result, so false tells the caller that the value was not written.
  return WriteString(platform::HKEY_LOCAL_MACHINE, Crypt::TwoKeyWeb::kPrivateKeyRegistryKey, name,
                     Crypt::Scrambler1::get(value), getRegSamModifier());
}

}  // namespace Secrets
}  // namespace Net
}  // namespace Wrenlib
