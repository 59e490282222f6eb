// Internal to Wrenlib: the digit conversion of the web-form cipher.
#ifndef WRENLIB_CRYPT_INTERNAL_TWOKEYWEB_H_
#define WRENLIB_CRYPT_INTERNAL_TWOKEYWEB_H_

#include <string>

#include "Wrenlib/Crypt/TwoKeyWeb.h"

namespace Wrenlib {
namespace Crypt {
namespace TwoKeyWeb {

// The digit conversion of encode and decode: the
// integer of a digit text in `base`. Base 10 reads a signed decimal number
// and throws std::invalid_argument or std::out_of_range when the text is
// not one; any other base sums digit(text[k]) * base^k over the reversed
// text in 32-bit arithmetic that wraps, a character outside the base-36
// alphabet counting as -1. Throws std::invalid_argument "Base must be
// greater than 2." below base 2 and "Base must be less than 36." above 36.
int ConvertDigits(const std::string& text, int base);

}  // namespace TwoKeyWeb
}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_INTERNAL_TWOKEYWEB_H_
