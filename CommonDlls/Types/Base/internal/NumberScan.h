// Internal scanners behind the bit-exact ("accurate") readers. They read the
// fields that the C library's "%llu" and "%lf" conversions read, independent
// of the process's C locale, with one difference: an integer beyond 64 bits is
// a failed field rather than undefined behaviour.
//
// Each takes a cursor into zero-terminated text, advances it past what it
// read, and returns whether a field was read. Stateless; any thread.
#ifndef TYPES_BASE_INTERNAL_NUMBERSCAN_H_
#define TYPES_BASE_INTERNAL_NUMBERSCAN_H_

#include <cstdint>
#include <cstring>
#include <string>

namespace TypesDll {
namespace Convert {
namespace internal {

// Skips blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns, as a blank in a scanf format does.
void SkipSpace(const char*& cursor);

// "%llu": white space, an optional sign, decimal digits. A minus sign gives
// the two's complement of the magnitude, as the C library does. Fails when no
// digit follows or the magnitude does not fit in 64 bits.
bool ScanUInt64(const char*& cursor, std::uint64_t& value);

// "%lf": white space, then what strtod reads in the "C" locale (decimal or
// hexadecimal, "inf", "infinity", "nan", "nan(...)"). Fails when nothing is
// read; values beyond the double range give the signed infinity.
bool ScanDouble(const char*& cursor, double& value);

// The 64 bits of a double and back, every bit kept (negative zero, not-a-number
// payloads).
inline std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double DoubleOfBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace internal
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_NUMBERSCAN_H_
