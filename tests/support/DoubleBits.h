// The 64 bits of a double and back, for tests that compare doubles bit for
// bit (negative zero, not-a-number payloads): the library's own helpers.
#ifndef TESTS_SUPPORT_DOUBLEBITS_H_
#define TESTS_SUPPORT_DOUBLEBITS_H_

#include "Types/Base/internal/NumberScan.h"

namespace tessaron_test {

inline constexpr auto& Bits = TypesDll::Convert::internal::BitsOf;
inline constexpr auto& FromBits = TypesDll::Convert::internal::DoubleOfBits;

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_DOUBLEBITS_H_
