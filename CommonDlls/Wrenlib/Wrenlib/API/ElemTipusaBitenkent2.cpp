/*
 * Implements ElemTipusaBitenkent2, a fixed-size set of element kinds held in kWords 64-bit words,
 * in which kind k from 1 to kBits is bit k-1. Kinds and 64-bit masks are first turned into sets by
 * KindSet and MaskSet, so every comparison and bitwise operator works on two whole sets. The
 * binary operators copy the set and apply the compound form, and one macro generates them for &, |
 * and ^. Positions outside the set are ignored on write and read as zero. fromString reads two
 * text forms, told apart by the presence of a ';'.
 */
#include "Wrenlib/API/ElemTipusaBitenkent2.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Wrenlib {

namespace {

using Set = ElemTipusaBitenkent2;

// The set that stands for `kind`: its bit alone, or empty outside 1 to 512.
Set KindSet(ElemTipusa kind) {
  Set set;
  // Kind 1 is bit 0, and kind 65 is bit 0 of words_[1]. 0, negative kinds and kinds past kBits
  // give the empty set.
  if (kind >= 1 && kind <= Set::kBits) set.SetBit(static_cast<std::uint64_t>(kind - 1), true);
  return set;
}

// The set that stands for a 64-bit mask: bits 0 to 63, the rest clear.
Set MaskSet(long long mask) {
  Set set;
  const auto bits = static_cast<std::uint64_t>(mask);
  // Copies each set bit of the mask's two's complement form, so -1 sets bits 0 to 63.
  for (int i = 0; i < 64; ++i) {
    if ((bits >> i) & 1u) set.SetBit(static_cast<std::uint64_t>(i), true);
  }
  return set;
}

// The C locale's white space: the space character and 0x09 to 0x0D.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one field of the byte-list form as an unsigned 32-bit number, the way
// the host's runtime reads an unsigned long: leading white space, an optional
// sign, then digits up to the first non-digit; a negative number wraps
// ("-1" is 0xFFFFFFFF). The limit is checked here, since an unsigned long of
// this platform is wider than 32 bits.
std::uint32_t ReadField(const char* begin, const char* end) {
  const char* p = begin;
  while (p != end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // A field with no digits after the optional sign throws instead of reading 0, and that includes
  // the empty field in "1;;2".
  if (p == end || *p < '0' || *p > '9') {
    throw std::invalid_argument("ElemTipusaBitenkent2: a field is not a number");
  }
  std::uint64_t magnitude = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
    // Checked digit by digit, so magnitude never passes UINT32_MAX * 10 + 9 and cannot wrap.
    // Characters after the digits are ignored, so "12x" reads 12.
    if (magnitude > UINT32_MAX) {
      throw std::out_of_range("ElemTipusaBitenkent2: a number is beyond 32 bits");
    }
  }
  const auto value = static_cast<std::uint32_t>(magnitude);
  // 0u - value wraps modulo 2^32: "-0" gives 0.
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

}  // namespace

ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator=(const ElemTipusa& kind) {
  // Replaces the whole set with the kind's one bit, so earlier bits are cleared and kind 0 empties
  // the set.
  return *this = KindSet(kind);
}

ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator=(const long long& mask) {
  return *this = MaskSet(mask);
}

bool ElemTipusaBitenkent2::operator==(const ElemTipusaBitenkent2& other) const {
  return std::equal(words_, words_ + kWords, other.words_);
}

bool ElemTipusaBitenkent2::operator==(const ElemTipusa& kind) const {
  // True only when the set holds exactly that kind's bit, or, for an out-of-range kind, when the
  // set is empty.
  return *this == KindSet(kind);
}

bool ElemTipusaBitenkent2::operator==(const long long& mask) const {
  return *this == MaskSet(mask);
}

// Every operand becomes the set it stands for; the operators then work on
// two sets only.
#define WRENLIB_BIT_SET_OPERATOR(op)                                                              \
  ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator op##=(const ElemTipusaBitenkent2& other) { \
    for (int i = 0; i < kWords; ++i) words_[i] op## = other.words_[i];                            \
    return *this;                                                                                 \
  }                                                                                               \
  ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator op##=(const ElemTipusa& kind) {            \
    return *this op## = KindSet(kind);                                                            \
  }                                                                                               \
  ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator op##=(const long long& mask) {             \
    return *this op## = MaskSet(mask);                                                            \
  }                                                                                               \
  ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator op(const ElemTipusaBitenkent2& other)       \
      const {                                                                                     \
    ElemTipusaBitenkent2 result(*this);                                                           \
    return result op## = other;                                                                   \
  }                                                                                               \
  ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator op(const ElemTipusa& kind) const {          \
    ElemTipusaBitenkent2 result(*this);                                                           \
    return result op## = kind;                                                                    \
  }                                                                                               \
  ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator op(const long long& mask) const {           \
    ElemTipusaBitenkent2 result(*this);                                                           \
    return result op## = mask;                                                                    \
  }

// With a long long operand only bits 0 to 63 take part, so x & 0x1LL keeps kind 1 at most, and x ^
// kind toggles that kind's bit.
WRENLIB_BIT_SET_OPERATOR(&)
WRENLIB_BIT_SET_OPERATOR(|)
WRENLIB_BIT_SET_OPERATOR(^)

#undef WRENLIB_BIT_SET_OPERATOR

ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator~() const {
  ElemTipusaBitenkent2 result;
  // Every word is inverted, so the empty set's complement has every bit of every word set.
  for (int i = 0; i < kWords; ++i) result.words_[i] = ~words_[i];
  return result;
}

ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator<<(const std::uint64_t& count) const {
  ElemTipusaBitenkent2 result(*this);
  return result <<= count;
}

ElemTipusaBitenkent2 ElemTipusaBitenkent2::operator>>(const std::uint64_t& count) const {
  ElemTipusaBitenkent2 result(*this);
  return result >>= count;
}

ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator<<=(const std::uint64_t& count) {
  // The set never grows, so bits shifted past the top are dropped, and a count of kBits or more
  // clears the set.
  if (count >= static_cast<std::uint64_t>(kBits)) {
    clear();
    return *this;
  }
  const int word_shift = static_cast<int>(count / 64);
  const int bit_shift = static_cast<int>(count % 64);
  // Runs from the top word down, so each source is read before it is overwritten. For count 70,
  // word_shift is 1 and bit_shift is 6, so words_[2] gets words_[1] << 6 with words_[0] >> 58
  // carried in.
  for (int i = kWords - 1; i >= 0; --i) {
    std::uint64_t value = 0;
    const int src = i - word_shift;
    if (src >= 0) {
      value = words_[src] << bit_shift;
      // A bit_shift of 0 is excluded because shifting a 64-bit word by 64 is undefined.
      if (bit_shift != 0 && src >= 1) value |= words_[src - 1] >> (64 - bit_shift);
    }
    words_[i] = value;
  }
  return *this;
}

ElemTipusaBitenkent2& ElemTipusaBitenkent2::operator>>=(const std::uint64_t& count) {
  if (count >= static_cast<std::uint64_t>(kBits)) {
    clear();
    return *this;
  }
  const int word_shift = static_cast<int>(count / 64);
  const int bit_shift = static_cast<int>(count % 64);
  // Runs from the lowest word up, mirroring <<=. Words whose source lies past the top become zero.
  for (int i = 0; i < kWords; ++i) {
    std::uint64_t value = 0;
    const int src = i + word_shift;
    if (src < kWords) {
      value = words_[src] >> bit_shift;
      if (bit_shift != 0 && src + 1 < kWords) value |= words_[src + 1] << (64 - bit_shift);
    }
    words_[i] = value;
  }
  return *this;
}

bool ElemTipusaBitenkent2::IsClear() const {
  return std::all_of(words_, words_ + kWords, [](std::uint64_t w) { return w == 0; });
}

void ElemTipusaBitenkent2::clear() { std::fill(words_, words_ + kWords, 0); }

void ElemTipusaBitenkent2::SetBit(const std::uint64_t& position, bool value) {
  // Writes past the set are ignored.
  if (position >= static_cast<std::uint64_t>(kBits)) return;
  const std::uint64_t bit = std::uint64_t{1} << (position % 64);
  if (value) {
    words_[position / 64] |= bit;
  } else {
    words_[position / 64] &= ~bit;
  }
}

bool ElemTipusaBitenkent2::GetBit(const std::uint64_t& position) const {
  if (position >= static_cast<std::uint64_t>(kBits)) return false;
  return (words_[position / 64] >> (position % 64)) & 1u;
}

ElemTipusa ElemTipusaBitenkent2::ToElemTipusa() const {
  ElemTipusa kind = 0;
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t w = words_[i];
    if (w == 0) continue;
    // An empty set, a second bit in the same word, or any bit in a later word gives 0. words_[1]
    // == 0x4 alone gives 64 + 2 + 1 = 67.
    if (kind != 0 || (w & (w - 1)) != 0) return 0;  // a second bit
    kind = static_cast<ElemTipusa>(i * 64 + __builtin_ctzll(w) + 1);
  }
  return kind;
}

std::string ElemTipusaBitenkent2::toString() const {
  // Character 0 is the highest bit, so kind 1 alone gives kBits-1 zeros followed by a '1'.
  std::string text(static_cast<std::size_t>(kBits), '0');
  for (int i = 0; i < kBits; ++i) {
    if (GetBit(static_cast<std::uint64_t>(i))) text[static_cast<std::size_t>(kBits - 1 - i)] = '1';
  }
  return text;
}

void ElemTipusaBitenkent2::fromString(const std::string& text) {
  // Both forms build into `read`, which is assigned only at the end, so a bad character or field
  // leaves this set as it was.
  ElemTipusaBitenkent2 read;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (text.find(';') != std::string::npos) {
    // Every field is read before the set changes, so an error leaves it as
    // it was. Field 0 is the count; field i + 1 holds byte i.
    std::uint64_t field = 0;
    for (const char* p = begin; p != end;) {
      const char* stop = std::find(p, end, ';');
      const std::uint32_t value = ReadField(p, stop);
      // The count field is only checked to be a number; it is never compared with the number of
      // fields. Fields past the set's bytes are read and then dropped, and only each value's low 8
      // bits are kept, so 258 in field 1 sets byte 0 to 2.
      if (field >= 1 && field <= static_cast<std::uint64_t>(kWords) * 8) {
        const std::uint64_t byte = field - 1;
        // Field 10 is byte 9, which lands in words_[1] at bits 8 to 15.
        read.words_[byte / 8] |= static_cast<std::uint64_t>(value & 0xFFu) << (8 * (byte % 8));
      }
      ++field;
      if (stop == end) break;
      p = stop + 1;  // a final ";" ends the loop here: it adds no field
      if (p == end) break;
    }
  } else {
    // A row of "0" and "1", all of it checked, its first 512 characters read.
    for (const char* p = begin; p != end; ++p) {
      if (*p != '0' && *p != '1') {
        throw std::invalid_argument("ElemTipusaBitenkent2: a character is not 0 or 1");
      }
    }
    // Only the first kBits characters are read, the last of them as bit 0. Later characters are
    // only checked. "101" gives bits 0 and 2, and an empty text gives the empty set.
    const std::size_t used = std::min(text.size(), static_cast<std::size_t>(kBits));
    for (std::size_t i = 0; i < used; ++i) {
      if (begin[used - 1 - i] == '1') read.SetBit(i, true);
    }
  }
  *this = read;
}

}  // namespace Wrenlib
