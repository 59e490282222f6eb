// A fixed set of 512 element kinds, one bit each.
//
// Bit i (0 to 511) stands for the kind i + 1. Kind 0 and kinds outside 1 to
// 512 have no bit: as an operand they stand for the empty set. A 64-bit mask
// as an operand stands for bits 0 to 63 (kinds 1 to 64), bits 64 to 511 being
// zero. Bit positions and counts beyond 511 are ignored, never an error.
//
// Overloads take a kind as `ElemTipusa` (a 32-bit int) and a mask as
// `long long`: a plain int literal is a kind, `0x30LL` a mask.
// A set belongs to one thread at a time.
#ifndef WRENLIB_API_ELEMTIPUSABITENKENT2_H_
#define WRENLIB_API_ELEMTIPUSABITENKENT2_H_

#include <cstdint>
#include <string>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {

class WRENLIB_API ElemTipusaBitenkent2 {
 public:
  static constexpr int kBits = 512;
  static constexpr int kWords = kBits / 64;

  ElemTipusaBitenkent2() = default;
  ElemTipusaBitenkent2(const ElemTipusaBitenkent2& other) = default;

  ElemTipusaBitenkent2& operator=(const ElemTipusaBitenkent2& other) = default;
  ElemTipusaBitenkent2& operator=(const ElemTipusa& kind);
  ElemTipusaBitenkent2& operator=(const long long& mask);

  bool operator==(const ElemTipusaBitenkent2& other) const;
  bool operator==(const ElemTipusa& kind) const;
  bool operator==(const long long& mask) const;
  bool operator!=(const ElemTipusaBitenkent2& other) const { return !(*this == other); }
  bool operator!=(const ElemTipusa& kind) const { return !(*this == kind); }
  bool operator!=(const long long& mask) const { return !(*this == mask); }

  // With a kind: that kind alone when it is a member, else the empty set.
  // With a mask: bits 0 to 63 ANDed with it, bits 64 to 511 cleared.
  ElemTipusaBitenkent2 operator&(const ElemTipusaBitenkent2& other) const;
  ElemTipusaBitenkent2 operator&(const ElemTipusa& kind) const;
  ElemTipusaBitenkent2 operator&(const long long& mask) const;
  ElemTipusaBitenkent2& operator&=(const ElemTipusaBitenkent2& other);
  ElemTipusaBitenkent2& operator&=(const ElemTipusa& kind);
  ElemTipusaBitenkent2& operator&=(const long long& mask);

  // With a kind: the kind added. With a mask: bits 0 to 63 ORed with it.
  ElemTipusaBitenkent2 operator|(const ElemTipusaBitenkent2& other) const;
  ElemTipusaBitenkent2 operator|(const ElemTipusa& kind) const;
  ElemTipusaBitenkent2 operator|(const long long& mask) const;
  ElemTipusaBitenkent2& operator|=(const ElemTipusaBitenkent2& other);
  ElemTipusaBitenkent2& operator|=(const ElemTipusa& kind);
  ElemTipusaBitenkent2& operator|=(const long long& mask);

  // With a kind: its membership toggled. With a mask: bits 0 to 63 XORed.
  ElemTipusaBitenkent2 operator^(const ElemTipusaBitenkent2& other) const;
  ElemTipusaBitenkent2 operator^(const ElemTipusa& kind) const;
  ElemTipusaBitenkent2 operator^(const long long& mask) const;
  ElemTipusaBitenkent2& operator^=(const ElemTipusaBitenkent2& other);
  ElemTipusaBitenkent2& operator^=(const ElemTipusa& kind);
  ElemTipusaBitenkent2& operator^=(const long long& mask);

  // The complement of all 512 bits.
  ElemTipusaBitenkent2 operator~() const;

  // Kind k becomes kind k + n (<<) or k - n (>>); bits moved past either end
  // are dropped, zeros come in; a count of 512 or more empties the set.
  ElemTipusaBitenkent2 operator<<(const std::uint64_t& count) const;
  ElemTipusaBitenkent2 operator>>(const std::uint64_t& count) const;
  ElemTipusaBitenkent2& operator<<=(const std::uint64_t& count);
  ElemTipusaBitenkent2& operator>>=(const std::uint64_t& count);

  bool IsClear() const;
  void clear();

  // Bit `position` stands for kind position + 1; positions above 511 are
  // ignored (SetBit) or read as false (GetBit).
  void SetBit(const std::uint64_t& position, bool value);
  bool GetBit(const std::uint64_t& position) const;

  // The kind i + 1 when exactly one bit, i, is set; else 0.
  ElemTipusa ToElemTipusa() const;

  // 512 characters "0" or "1", bit 511 first, bit 0 last.
  std::string toString() const;
  // Reads one of two forms:
  // - a text holding ";": a byte list as DynamicFlag writes it ("2;1;2"). Each
  //   field is an unsigned decimal of at most 32 bits (leading white space and
  //   a sign accepted, "-1" being 0xFFFFFFFF; reading stops at the first
  //   non-digit); a final ";" adds no field. The first field is a count that
  //   limits nothing; byte i of the others (the low 8 bits of each field), for
  //   the first 64, gives bits 8i to 8i + 7, all other bits clear;
  // - otherwise a row of "0" and "1", its last character bit 0; a text longer
  //   than 512 characters is read from its first 512, though every character
  //   must be "0" or "1"; "0" and the empty text clear the set.
  // Throws std::invalid_argument for a field that does not begin with a
  // number or a row character other than "0" and "1", std::out_of_range for a
  // number beyond 32 bits; the set is unchanged when it throws.
  void fromString(const std::string& text);

 private:
  std::uint64_t words_[kWords] = {};
};

}  // namespace Wrenlib

#endif  // WRENLIB_API_ELEMTIPUSABITENKENT2_H_
