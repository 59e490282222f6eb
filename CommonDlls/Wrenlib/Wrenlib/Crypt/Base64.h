// Base64 text encoding (the standard alphabet of RFC 4648, with padding), a
// lenient decoder, and a companion that forces any text into a fixed set of
// 89 characters.
//
// Texts are bytes in std::string; embedded zero bytes are data. Nothing here
// fails or throws (apart from std::bad_alloc): bad input gives a shorter or
// empty result as each function describes. No shared state apart from a
// constant table built on first use; any thread may call.
#ifndef WRENLIB_CRYPT_BASE64_H_
#define WRENLIB_CRYPT_BASE64_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {
namespace Base64 {

// The Base64 text of the bytes, padded with "=" to a multiple of four
// characters; empty input gives "".
WRENLIB_API std::string encode(const std::string& bytes);
WRENLIB_API std::string encode(const unsigned char* bytes, uint32_t length);

// Decodes from the start of `text` up to its first "=" or first byte outside
// the Base64 alphabet, ignoring the rest. Every four characters give three
// bytes; a last group of two or three characters gives one or two bytes, a
// single last character nothing. "TW E=" decodes to "M".
WRENLIB_API std::string decode(const std::string& text);

// A copy of `text` in which every byte outside the base set (the 64 Base64
// characters and -[]{} *.<>#&@,?:_|;%!'=() with the blank) is replaced by the
// two Base64 characters at indexes b >> 2 and (b & 3) << 4.
WRENLIB_API std::string translateToBaseCharset(const std::string& text);

}  // namespace Base64
}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_BASE64_H_
