/*
 * getCommon enciphers the text of a file-protocol answer record built from what
 * ServiceDiscovery::getFileProtocol returns. getCode derives a decimal number from the current UTC
 * date and five constants read from a secret setting. Both return an empty string instead of
 * failing: getCommon through OrOnException, getCode on a bad setting or date.
 */
#include "Wrenlib/Net/Credential.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <ctime>

#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/internal/Clock.h"
#include "Wrenlib/Net/internal/SecretSettings.h"

namespace Wrenlib {
namespace Net {

namespace Credential {

namespace {
constexpr std::size_t kCommonKeyLength = 12;
}  // namespace

std::string getCommon(const std::string &serial) {
  return TypesDll::internal::OrOnException(std::string(), [&] {
    std::string server;
    std::string user;
    std::string password;
    CRM::FileProtocol::QueryResponse record;
    // With force false, this reuses the process-wide kept answer when there is one; an absent
    // account or password leaves user or password empty.
    record.protocol = ServiceDiscovery::getFileProtocol(serial, server, user, password, false);
    record.server = std::move(server);
    record.account = std::move(user);
    record.password = std::move(password);
    // A setting shorter than twelve characters is used whole.
    const std::string key = Secrets::Read(Secrets::kCommonKey).substr(0, kCommonKeyLength);
    return Crypt::TwoKeyWeb::quick_encode(Crypt::TwoKeyWeb::getPrivateKey(), key,
                                          record.toStream().GetText());
  });
}

}  // namespace Credential

namespace test_API {

namespace {

// The five constants of "DayCode"; false unless the text is exactly five
// decimal 32-bit integers separated by ";".
bool ReadConstants(const std::string &text, std::array<std::int64_t, 5> &constants) {
  const char *p = text.data();
  const char *const end = p + text.size();
  for (std::size_t i = 0; i < constants.size(); ++i) {
    std::int32_t value = 0;
    // A value outside int32, a leading '+' or a blank fails here; a leading '-' is accepted.
    const std::from_chars_result read = std::from_chars(p, end, value);
    if (read.ec != std::errc()) return false;
    constants[i] = value;
    p = read.ptr;
    if (i + 1 < constants.size()) {
      if (p == end || *p != ';') return false;
      ++p;
    }
  }
  // Characters after the fifth number reject the whole text.
  return p == end;
}

}  // namespace

std::string getCode() {
  std::array<std::int64_t, 5> c{};
  if (!ReadConstants(Secrets::Read(Secrets::kDayCode), c) || c[4] == 0) return std::string();
  const std::time_t now = detail::Now();
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr) return std::string();
  // Each term is below 2^31 times a small field, so the sum fits 64 bits.
  const std::int64_t sum = c[0] * utc.tm_mday + c[1] * utc.tm_mon + c[2] * utc.tm_year + c[3];
  // Example: with constants 3;5;7;11;2, tm_mday 15, tm_mon 0 and tm_year 124, the sum is 3*15 +
  // 5*0 + 7*124 + 11 = 924, and 924 / 2 gives "462".
  return std::to_string(sum / c[4]);
}

}  // namespace test_API

}  // namespace Net
}  // namespace Wrenlib
