// The file-transfer credentials record that the host asks for, and the code
// of the day.
//
// Threads: getCommon blocks while getFileProtocol runs the file-protocol
// form the first time in the process; getCode may be called from any
// thread.
#ifndef WRENLIB_NET_CREDENTIAL_H_
#define WRENLIB_NET_CREDENTIAL_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

namespace Credential {
// The file-transfer endpoint of `serial` (ServiceDiscovery::getFileProtocol)
// as a file-protocol answer record, enciphered with the web-form private
// key and the second key of the installation's settings (at most 12
// characters of "CommonKey"). When the form failed, the fallback endpoint
// is enciphered. Always a text and never an exception: the empty text when
// the record cannot be made (memory runs out).
WRENLIB_API std::string getCommon(const std::string &serial);
}  // namespace Credential

namespace test_API {
// The decimal code of the current UTC day: (m1 * day of the month + m2 *
// month (0 to 11) + m3 * years since 1900 + addend) / divisor, the
// remainder dropped, with the five constants of the setting "DayCode". ""
// when the setting is missing or malformed or its divisor is 0.
WRENLIB_API std::string getCode();
}  // namespace test_API

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_CREDENTIAL_H_
