// The 64 bits of a double and back, for tests that compare doubles bit for
// bit (negative zero, not-a-number payloads).
#ifndef TESTS_SUPPORT_DOUBLEBITS_H_
#define TESTS_SUPPORT_DOUBLEBITS_H_

#include <cstdint>
#include <cstring>

namespace tessaron_test {

inline std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_DOUBLEBITS_H_
