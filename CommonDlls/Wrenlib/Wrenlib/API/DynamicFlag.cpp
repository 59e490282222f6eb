/*
 * Implements DynamicFlag, a bit set over a heap byte array that grows on demand and is compared
 * and combined as if zero bytes followed it without end. Every growth goes through GrowTo, which
 * reallocates to an exact size and copies the old bytes into a zero-filled array. The const
 * conversion and Resize reach GrowTo through the mutable members. Bitwise operators work in 64-bit
 * chunks through Combine, and the binary forms copy the set and then apply the compound form.
 * toString and fromString convert to and from a count-prefixed decimal list, and fromString
 * accepts only texts whose count matches.
 */
#include "Wrenlib/API/DynamicFlag.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Types/Base/ForEachToken.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/internal/OrOnException.h"

namespace Wrenlib {

namespace {

// The byte `index` of `value`'s little-endian form.
std::uint8_t ValueByte(unsigned long long value, int index) {
  // Index 0 is the lowest byte: ValueByte(0x0102, 1) is 0x01.
  return static_cast<std::uint8_t>(value >> (8 * index));
}

// out[i] = op(out[i], in[i]) for n bytes, eight at a time where it can: the
// operations are bitwise, so the byte order of a word does not matter.
// `out` and `in` may be the same array.
template <typename Op>
void Combine(std::uint8_t* out, const std::uint8_t* in, std::uint64_t n, Op op) {
  std::uint64_t i = 0;
  // memcpy moves whole words to and from byte arrays of any alignment. For n = 13, one word covers
  // bytes 0 to 7 and the tail loop does bytes 8 to 12.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, out + i, 8);
    std::memcpy(&b, in + i, 8);
    a = op(a, b);
    std::memcpy(out + i, &a, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(op(out[i], in[i]));
}

}  // namespace

DynamicFlag::DynamicFlag(const DynamicFlag& other) {
  // An empty source leaves data null and len 0, the default state, instead of allocating a
  // zero-length array.
  if (other.empty()) return;
  data = std::make_unique<std::uint8_t[]>(other.len);
  std::memcpy(data.get(), other.data.get(), other.len);
  len = other.len;
}

DynamicFlag::~DynamicFlag() = default;

DynamicFlag& DynamicFlag::operator=(const DynamicFlag& other) {
  // Copied apart before it is swapped in; the old bytes go with the local.
  if (this == &other) return *this;
  DynamicFlag copy(other);
  swap(copy);
  return *this;
}

void DynamicFlag::swap(DynamicFlag& other) noexcept {
  data.swap(other.data);
  std::swap(len, other.len);
}

DynamicFlag& DynamicFlag::operator=(const long long& value) {
  GrowTo(8);
  const auto bits = static_cast<unsigned long long>(value);
  for (int i = 0; i < 8; ++i) data[i] = ValueByte(bits, i);
  return *this;
}

DynamicFlag::operator long long() const {
  GrowTo(8);
  unsigned long long bits = 0;
  // Built from byte 7 down, so byte 0 ends up in the lowest 8 bits.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[i];
  return static_cast<long long>(bits);
}

DynamicFlag::operator bool() const { return !IsClear(); }

bool DynamicFlag::IsClear() const {
  if (empty()) return true;
  // A set whose bytes are all zero counts as clear, just like one with no bytes.
  return std::all_of(data.get(), data.get() + len, [](std::uint8_t b) { return b == 0; });
}

void DynamicFlag::clear() {
  data.reset();
  len = 0;
}

bool DynamicFlag::empty() const { return !data || len == 0; }

void DynamicFlag::GrowTo(std::uint64_t bytes) const {
  // The array never shrinks. A larger request reallocates to exactly `bytes` and copies the old
  // bytes, so growing one byte at a time copies on every step.
  if (len >= bytes) return;
  auto grown = std::make_unique<std::uint8_t[]>(bytes);  // zero-filled
  if (len != 0) std::memcpy(grown.get(), data.get(), len);
  data = std::move(grown);
  len = bytes;
}

// Bit 8 lies in byte 1, so Resize(8) grows to 2 bytes and Resize(7) to 1.
void DynamicFlag::Resize(const std::uint64_t& position) const { GrowTo(position / 8 + 1); }

void DynamicFlag::SetBit(const std::uint64_t& position, bool value) {
  Resize(position);
  // Position 10 is byte 1, mask 1 << 2 = 0x04.
  const auto bit = static_cast<std::uint8_t>(1u << (position % 8));
  if (value) {
    data[position / 8] |= bit;
  } else {
    data[position / 8] &= static_cast<std::uint8_t>(~bit);
  }
}

bool DynamicFlag::GetBit(const std::uint64_t& position) const {
  // Bounds are checked before indexing, so a read never grows the array.
  if (len < position / 8 + 1 || !data) return false;
  return (data[position / 8] >> (position % 8)) & 1u;
}

void DynamicFlag::FillBits(const std::uint64_t& position, bool value) {
  Resize(position);
  const std::uint64_t whole = position / 8;
  // Every byte below the one holding `position` is set or cleared whole.
  std::memset(data.get(), value ? 0xFF : 0x00, whole);
  // 2 << k, minus 1, sets the k+1 lowest bits without overflowing at k = 7 (256 - 1 = 0xFF).
  // Position 10 gives 0x07, so bits 0 to 10 end up set.
  const auto low = static_cast<std::uint8_t>((2u << (position % 8)) - 1);
  if (value) {
    data[whole] |= low;
  } else {
    data[whole] &= static_cast<std::uint8_t>(~low);
  }
}

bool DynamicFlag::IsASingleFlag(const std::uint64_t& mask, std::uint64_t* index) const {
  if (mask == 0) return false;
  if (index != nullptr) *index = static_cast<std::uint64_t>(__builtin_ctzll(mask));
  // mask & (mask - 1) clears the lowest set bit, so zero means exactly one bit was set: 0x08 &
  // 0x07 = 0.
  return (mask & (mask - 1)) == 0;
}

void DynamicFlag::SetASingleBit(const std::uint64_t& mask) {
  std::uint64_t position = 0;
  if (IsASingleFlag(mask, &position)) SetBit(position, true);
}

void DynamicFlag::ClearASingleBit(const std::uint64_t& mask) {
  std::uint64_t position = 0;
  if (IsASingleFlag(mask, &position)) SetBit(position, false);
}

bool DynamicFlag::GetASingleBit(const std::uint64_t& mask) const {
  std::uint64_t position = 0;
  return IsASingleFlag(mask, &position) && GetBit(position);
}

bool DynamicFlag::operator==(const DynamicFlag& other) const {
  const std::uint8_t* a = empty() ? nullptr : data.get();
  const std::uint8_t* b = other.empty() ? nullptr : other.data.get();
  // An empty set counts as length 0, so a null array is never read.
  const std::uint64_t a_len = a ? len : 0;
  const std::uint64_t b_len = b ? other.len : 0;
  const std::uint64_t common = std::min(a_len, b_len);
  if (common != 0 && std::memcmp(a, b, common) != 0) return false;
  // The longer array's extra bytes must be zero: {1} equals {1,0,0} but not {1,0,2}. With equal
  // lengths the tail range is empty.
  const std::uint8_t* tail = a_len > b_len ? a : b;
  const std::uint64_t tail_end = std::max(a_len, b_len);
  return std::all_of(tail + common, tail + tail_end, [](std::uint8_t v) { return v == 0; });
}

bool DynamicFlag::operator==(const long long& value) const {
  const auto bits = static_cast<unsigned long long>(value);
  const std::uint64_t held = empty() ? 0 : len;
  // The loop covers at least 8 bytes, so every byte of `value` is checked, and all held bytes, so
  // a nonzero extra byte fails. {5} equals 5.
  for (std::uint64_t i = 0; i < std::max<std::uint64_t>(held, 8); ++i) {
    const std::uint8_t mine = i < held ? data[i] : 0;
    const std::uint8_t theirs = i < 8 ? ValueByte(bits, static_cast<int>(i)) : 0;
    if (mine != theirs) return false;
  }
  return true;
}

DynamicFlag& DynamicFlag::operator|=(const DynamicFlag& other) {
  if (other.empty()) return *this;
  // Only the other's length is combined. Bytes of this set beyond it are OR-ed with implied zeros
  // and keep their values.
  GrowTo(other.len);
  std::uint8_t* out = data.get();
  const std::uint8_t* in = other.data.get();
  Combine(out, in, other.len, [](std::uint64_t a, std::uint64_t b) { return a | b; });
  return *this;
}

DynamicFlag& DynamicFlag::operator&=(const DynamicFlag& other) {
  const std::uint64_t other_len = other.empty() ? 0 : other.len;
  GrowTo(other_len);
  if (empty()) return *this;
  std::uint8_t* out = data.get();
  const std::uint8_t* in = other.data.get();
  if (other_len != 0) {
    Combine(out, in, other_len, [](std::uint64_t a, std::uint64_t b) { return a & b; });
  }
  // Bytes past the other's length are AND-ed with implied zeros, so they are zeroed. If the other
  // set is empty, every byte is zeroed and the length stays.
  std::memset(out + other_len, 0, len - other_len);
  return *this;
}

DynamicFlag DynamicFlag::operator|(const DynamicFlag& other) const {
  DynamicFlag result(*this);
  result |= other;
  return result;
}

DynamicFlag DynamicFlag::operator&(const DynamicFlag& other) const {
  DynamicFlag result(*this);
  result &= other;
  return result;
}

DynamicFlag DynamicFlag::operator~() const {
  DynamicFlag result(*this);
  if (result.empty()) return result;
  std::uint8_t* out = result.data.get();
  // Only held bytes are inverted, and the implied bytes beyond stay zero, so ~{0x00} is {0xFF}.
  Combine(out, out, result.len, [](std::uint64_t a, std::uint64_t) { return ~a; });
  return result;
}

// n single-place steps, each growing the array by one byte when its top bit
// is set, amount to: every bit moves n places up, and the array grows to just
// hold the highest set bit's new place. That is done here in one pass from
// the top byte down, so the cost does not depend on n.
DynamicFlag& DynamicFlag::operator<<=(const std::uint64_t& count) {
  if (empty() || count == 0) return *this;
  std::uint64_t top = len;  // one past the highest non-zero byte
  while (top != 0 && data[top - 1] == 0) --top;
  if (top == 0) return *this;  // only zeros: nothing moves, nothing grows
  // The byte is widened to 64 bits before the count. A top byte at index 2 holding 0x05 has 61
  // leading zeros, so highest = 2*8 + 2 = 18.
  const std::uint64_t highest = (top - 1) * 8 + (63 - __builtin_clzll(data[top - 1]));
  // Checked before the addition so that highest + count cannot wrap.
  if (highest > UINT64_MAX - count) throw std::length_error("DynamicFlag: shift result too large");
  // With highest 18 and count 7: 25 / 8 + 1 = 4 bytes.
  const std::uint64_t needed = (highest + count) / 8 + 1;
  // A result that fits in the current length is allowed whatever the cap. Both throws come before
  // GrowTo, so the set is left unchanged.
  if (needed > len && needed > kDynamicFlagMaxShiftBytes) {
    throw std::length_error("DynamicFlag: shift result too large");
  }
  const std::uint64_t byte_shift = count / 8;
  const unsigned bit_shift = static_cast<unsigned>(count % 8);
  GrowTo(needed);
  std::uint8_t* d = data.get();
  // Runs from the top down, so each source byte, at or below its target, is read before it is
  // overwritten. Each target takes its source shifted up plus the carry from the byte below.
  // Targets below byte_shift become zero.
  for (std::uint64_t i = len; i-- > 0;) {
    std::uint8_t value = 0;
    if (i >= byte_shift) {
      const std::uint64_t src = i - byte_shift;
      value = static_cast<std::uint8_t>(d[src] << bit_shift);
      if (bit_shift != 0 && src != 0) {
        value = static_cast<std::uint8_t>(value | (d[src - 1] >> (8 - bit_shift)));
      }
    }
    d[i] = value;
  }
  return *this;
}

DynamicFlag& DynamicFlag::operator>>=(const std::uint64_t& count) {
  if (empty() || count == 0) return *this;
  const std::uint64_t byte_shift = count / 8;
  std::uint8_t* d = data.get();
  // A shift by the whole length or more zeroes every byte but keeps the length.
  if (byte_shift >= len) {
    std::memset(d, 0, len);
    return *this;
  }
  const unsigned bit_shift = static_cast<unsigned>(count % 8);
  const std::uint64_t kept = len - byte_shift;
  // Runs bottom up, since sources lie at or above targets. The top source byte takes no carry, so
  // {0x00,0x01} >>= 1 gives {0x80,0x00}.
  for (std::uint64_t i = 0; i < kept; ++i) {
    const std::uint64_t src = i + byte_shift;
    std::uint8_t value = static_cast<std::uint8_t>(d[src] >> bit_shift);
    if (bit_shift != 0 && src + 1 < len) {
      value = static_cast<std::uint8_t>(value | (d[src + 1] << (8 - bit_shift)));
    }
    d[i] = value;
  }
  // The top byte_shift bytes have already been moved down, so they are zeroed.
  std::memset(d + kept, 0, byte_shift);
  return *this;
}

std::string DynamicFlag::toString() const {
  const std::uint64_t held = empty() ? 0 : len;
  std::string text = std::to_string(held);
  // At most 4 characters per byte: the ';' and up to 3 digits.
  text.reserve(text.size() + held * 4);
  char buffer[4];
  for (std::uint64_t i = 0; i < held; ++i) {
    text += ';';
    const unsigned value = data[i];
    int used = 0;
    // No leading zeros: 9 gives "9", and 105 gives "1", "0", "5", because the middle digit is
    // written whenever the value is 10 or more.
    if (value >= 100) buffer[used++] = static_cast<char>('0' + value / 100);
    if (value >= 10) buffer[used++] = static_cast<char>('0' + value / 10 % 10);
    buffer[used++] = static_cast<char>('0' + value % 10);
    text.append(buffer, static_cast<std::size_t>(used));
  }
  return text;
}

void DynamicFlag::fromString(const std::string& text) {
  // Cleared first, so every early return leaves the set empty.
  clear();
  // A text that cannot be read for want of memory is one it cannot read:
  // the bytes are taken only once all of them are at hand.
  TypesDll::internal::OrOnExceptionInMemory([&] {
    // The splitter reads a C text; a zero byte would silently cut the text,
    // so such a text is not read at all.
    if (text.find('\0') != std::string::npos) return;
    long long count = 0;
    std::uint64_t pieces = 0;
    std::vector<std::uint8_t> bytes;
    TypesDll::String::ForEachToken(
        ';',
        [&](const char* piece) {
          // The first piece is the count and the rest are bytes. The cast keeps only the low 8
          // bits of each parsed byte value.
          if (pieces++ == 0) {
            count = TypesDll::Convert::StringToInt(piece);
          } else {
            bytes.push_back(static_cast<std::uint8_t>(TypesDll::Convert::StringToUInt(piece)));
          }
        },
        text);
    // "2;1;2" gives 3 pieces with count 2 and is accepted. "2;1" and "0" are rejected, so an empty
    // set's own text reads back as empty anyway.
    if (pieces < 2 || static_cast<long long>(pieces) != count + 1) return;
    data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    len = bytes.size();
  });
}

}  // namespace Wrenlib
