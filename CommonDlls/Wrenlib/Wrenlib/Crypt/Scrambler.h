// Two byte scramblers for values the system stores scrambled (the web-form
// private key among them). Each XORs with a fixed key byte of its own;
// whatever stores scrambled values must use the same bytes. They hide a
// value from a casual look only: they are no cipher. Pure functions; any
// thread may call.
#ifndef WRENLIB_CRYPT_SCRAMBLER_H_
#define WRENLIB_CRYPT_SCRAMBLER_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {

namespace Scrambler1 {
// Every byte XOR the first key byte, stopping before the input's first zero
// byte. Its own inverse for texts without a zero byte or the key byte.
WRENLIB_API std::string get(const std::string& text);
}  // namespace Scrambler1

namespace Scrambler2 {
// Every byte XOR the second key byte, over the whole input; its own inverse.
WRENLIB_API std::string get(const std::string& text);
}  // namespace Scrambler2

}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_SCRAMBLER_H_
