// The installation's secrets that the network client needs: the fallback
// file-transfer endpoint and credentials, the second key of the credentials
// record and the constants of the code of the day. The installer writes
// them; nothing of their values is built into the library, and nothing
// here logs them.
//
// Each is a REG_SZ value of HKEY_LOCAL_MACHINE (64-bit view) under the key
// that holds the web-form private key (Crypt::TwoKeyWeb), stored scrambled
// with Crypt::Scrambler1 as that key is. A missing value reads as "".
//
// Threads: every read opens and closes its own key; any thread may call.
#ifndef WRENLIB_NET_INTERNAL_SECRETSETTINGS_H_
#define WRENLIB_NET_INTERNAL_SECRETSETTINGS_H_

#include <string>

namespace Wrenlib {
namespace Net {
namespace Secrets {

// The endpoint used for the process when the file-protocol form fails.
constexpr char kFallbackProtocol[] = "FileProtocol";
constexpr char kFallbackServer[] = "FileServer";
constexpr char kFallbackAccount[] = "FileAccount";
constexpr char kFallbackPassword[] = "FilePassword";
// The second key of the credentials record; its first 12 characters count.
constexpr char kCommonKey[] = "CommonKey";
// The code of the day: five decimal integers separated by ";", the
// multipliers of the day of the month, the month (0 to 11) and the years
// since 1900, the addend and the divisor.
constexpr char kDayCode[] = "DayCode";

// The unscrambled value `name`; "" when it is missing, or when the store
// gives no answer for it.
std::string Read(const char* name);
// As Read, for a caller that keeps the value: raises
// TypesDll::internal::NoAnswer when the store gives no answer for it (a
// busy store, no descriptor free).
std::string ReadAnswered(const char* name);
// Writes `value` scrambled as value `name`, creating the key; false when it
// cannot be written. For the installer's tools and the tests.
bool Write(const char* name, const std::string& value);

}  // namespace Secrets
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_SECRETSETTINGS_H_
