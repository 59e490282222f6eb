// A growable set of flags held as a byte array.
//
// Bit i lives in byte i/8 at position i%8 (position 0 the least significant
// bit). The array only grows: to hold bit p it becomes exactly p/8 + 1 bytes
// long, zero-filled beyond the old bytes; only clear() and fromString() empty
// it. Bytes beyond the shorter of two sets count as zero when sets are
// compared. A set belongs to one thread at a time; note that the const
// operations `operator long long` and Resize may grow the array.
#ifndef WRENLIB_API_DYNAMICFLAG_H_
#define WRENLIB_API_DYNAMICFLAG_H_

#include <cstdint>
#include <memory>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {

// The largest number of bytes a left shift may grow a set to (1 GiB). A
// shift whose result would need more throws std::length_error and leaves the
// set unchanged, rather than exhausting memory.
constexpr std::uint64_t kDynamicFlagMaxShiftBytes = std::uint64_t{1} << 30;

class WRENLIB_API DynamicFlag {
 public:
  DynamicFlag() = default;
  DynamicFlag(const DynamicFlag& other);
  virtual ~DynamicFlag();

  // Assigning a set to itself does nothing; a failed copy (std::bad_alloc)
  // leaves this set as it was.
  DynamicFlag& operator=(const DynamicFlag& other);
  // Exchanges the arrays with `other`.
  void swap(DynamicFlag& other) noexcept;
  // Grows to at least 8 bytes and writes the value's 8 bytes, least
  // significant first, into bytes 0 to 7; bytes from 8 on keep their contents.
  DynamicFlag& operator=(const long long& value);

  // Grows to at least 8 bytes and reads bytes 0 to 7 as a little-endian value.
  operator long long() const;
  // True when some byte is not zero.
  operator bool() const;

  bool IsClear() const;
  // Releases the array; the set then holds no bytes.
  void clear();

  // Grows as needed, then sets or clears the bit (clearing grows too).
  void SetBit(const std::uint64_t& position, bool value);
  // False for a bit beyond the array; never grows.
  bool GetBit(const std::uint64_t& position) const;
  // Grows as needed, then gives bits 0 to `position` inclusive the value;
  // higher bits of the last byte touched keep theirs.
  void FillBits(const std::uint64_t& position, bool value);

  // When exactly one bit of `mask` is set, at position k: grows to hold bit k
  // and sets (clears) it. Any other mask does nothing.
  void SetASingleBit(const std::uint64_t& mask);
  void ClearASingleBit(const std::uint64_t& mask);
  // Bit k when exactly one bit of `mask` is set, at k, and the array holds
  // byte k/8; otherwise false.
  bool GetASingleBit(const std::uint64_t& mask) const;

  // Equal when the bytes both arrays hold are equal and every further byte of
  // the longer one is zero.
  bool operator==(const DynamicFlag& other) const;
  // Compares with the 8-byte set that assigning `value` to an empty set makes.
  bool operator==(const long long& value) const;

  // Grows to the other's length when shorter, then combines byte by byte.
  // `&=` also zeroes every byte beyond the other's length.
  DynamicFlag& operator|=(const DynamicFlag& other);
  DynamicFlag& operator&=(const DynamicFlag& other);
  DynamicFlag operator|(const DynamicFlag& other) const;
  DynamicFlag operator&(const DynamicFlag& other) const;
  // Every byte held inverted; the length stays.
  DynamicFlag operator~() const;

  // Moves every bit `count` places toward higher positions, growing the array
  // so that no set bit is lost. Throws std::length_error (set unchanged) when
  // the result would need more than kDynamicFlagMaxShiftBytes bytes. A set
  // without bytes is unchanged.
  DynamicFlag& operator<<=(const std::uint64_t& count);
  // Moves every bit `count` places toward lower positions; bits below 0 are
  // dropped and the length stays.
  DynamicFlag& operator>>=(const std::uint64_t& count);

  // The byte count in decimal, then ";" and each byte's decimal value, from
  // byte 0 up: bits 0 and 9 give "2;1;2", an empty set "0".
  std::string toString() const;
  // Reads the form toString writes. Never fails: a text it cannot read (a
  // count that does not match the number of fields, a text holding a zero
  // byte, one too large for the memory left) leaves the set empty. A field
  // that is not a number gives byte 0; a number gives its low 8 bits.
  void fromString(const std::string& text);

 protected:
  bool empty() const;
  // Grows the array to hold bit `position` (see the class comment).
  void Resize(const std::uint64_t& position) const;
  // True when exactly one bit of `mask` is set. For any non-zero mask the
  // position of its lowest set bit goes to `index` (when given), also when the
  // result is false; a zero mask writes nothing.
  bool IsASingleFlag(const std::uint64_t& mask, std::uint64_t* index = nullptr) const;

  mutable std::unique_ptr<std::uint8_t[]> data;
  mutable std::uint64_t len = 0;

 private:
  // Grows to exactly `bytes` bytes when shorter.
  void GrowTo(std::uint64_t bytes) const;
};

}  // namespace Wrenlib

#endif  // WRENLIB_API_DYNAMICFLAG_H_
