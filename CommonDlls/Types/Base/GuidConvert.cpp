#include "Types/Base/GuidConvert.h"

#include <array>
#include <boost/uuid/string_generator.hpp>
#include <cstring>
#include <utility>

#include "Types/Base/internal/GuidConvert.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace Convert {
namespace GUID {
namespace {

constexpr char kCompactAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
constexpr std::size_t kCompactLength = 22;

// Index of each byte in the compact alphabet, -1 for bytes outside it.
constexpr std::array<int8_t, 256> MakeCompactIndex() {
  std::array<int8_t, 256> index{};
  for (auto& entry : index) entry = -1;
  for (int i = 0; i < 64; ++i) {
    index[static_cast<unsigned char>(kCompactAlphabet[i])] = static_cast<int8_t>(i);
  }
  return index;
}
constexpr std::array<int8_t, 256> kCompactIndex = MakeCompactIndex();

// The memory layout stores the 32-bit field and the two 16-bit fields
// little-endian; the text forms of the hexadecimal notation show them most
// significant byte first. The swap is its own inverse.
void SwapFieldBytes(uint8_t* bytes) {
  std::swap(bytes[0], bytes[3]);
  std::swap(bytes[1], bytes[2]);
  std::swap(bytes[4], bytes[5]);
  std::swap(bytes[6], bytes[7]);
}

boost::uuids::uuid Nil() {
  boost::uuids::uuid nil;
  std::memset(nil.data, 0, sizeof nil.data);
  return nil;
}

// Writes `value` as `width` base-64 digits, most significant first.
void AppendCompactNumber(uint32_t value, int width, std::string& out) {
  char digits[4];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = kCompactAlphabet[value & 0x3F];
    value >>= 6;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

std::string ToCompact(const uint8_t* bytes) {
  std::string out;
  out.reserve(kCompactLength);
  AppendCompactNumber(bytes[0], 2, out);
  for (int k = 1; k < 16; k += 3) {
    uint32_t number = (uint32_t{bytes[k]} << 16) | (uint32_t{bytes[k + 1]} << 8) | bytes[k + 2];
    AppendCompactNumber(number, 4, out);
  }
  return out;
}

std::string ToHex(const uint8_t* memory_bytes, bool braces) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  uint8_t bytes[16];
  std::memcpy(bytes, memory_bytes, sizeof bytes);
  SwapFieldBytes(bytes);
  std::string out;
  out.reserve(38);
  if (braces) out += '{';
  for (int k = 0; k < 16; ++k) {
    out += kHexDigits[bytes[k] >> 4];
    out += kHexDigits[bytes[k] & 0x0F];
    if (k == 3 || k == 5 || k == 7 || k == 9) out += '-';
  }
  if (braces) out += '}';
  return out;
}

// Decodes a 22-character compact text; false when a character lies outside
// the alphabet. The 2-character first piece can hold up to 4095, of which
// only the low 8 bits become byte 0.
bool FromCompact(const std::string& text, uint8_t* bytes) {
  auto piece = [&text](std::size_t start, std::size_t length, uint32_t& value) {
    value = 0;
    for (std::size_t i = start; i < start + length; ++i) {
      int digit = kCompactIndex[static_cast<unsigned char>(text[i])];
      if (digit < 0) return false;
      value = value * 64 + static_cast<uint32_t>(digit);
    }
    return true;
  };
  uint32_t value;
  if (!piece(0, 2, value)) return false;
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  for (int group = 0; group < 5; ++group) {
    if (!piece(2 + 4 * static_cast<std::size_t>(group), 4, value)) return false;
    uint8_t* out = bytes + 1 + 3 * group;
    out[0] = static_cast<uint8_t>(value >> 16);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value);
  }
  return true;
}

// The hexadecimal forms go through Boost's UUID string parser, which reads
// the bytes in notation order; they are then put into memory order. A text
// the parser does not take raises its error, which the readers' guard turns
// into the empty identifier.
void FromHex(const std::string& text, uint8_t* bytes) {
  boost::uuids::uuid parsed = boost::uuids::string_generator()(text);
  std::memcpy(bytes, parsed.data, 16);
  SwapFieldBytes(bytes);
}

boost::uuids::uuid FromText(const std::string& text) {
  boost::uuids::uuid result = Nil();
  const std::size_t length = text.size();
  if (length < kCompactLength) return result;
  if (length == kCompactLength) {
    if (!FromCompact(text, result.data)) return Nil();
    return result;
  }
  if (length < 38) {
    if (length != 32 && length != 36 && length != 37) return result;
  } else if (text[0] != '{') {
    return result;
  }
  FromHex(text, result.data);
  return result;
}

}  // namespace

std::string GUIDToString(const boost::uuids::uuid& guid, eGuidFormat format) {
  switch (format) {
    case eGuidBraced:
      return ToHex(guid.data, true);
    case eGuidHex:
      return ToHex(guid.data, false);
    case eGuidCompact:
      return ToCompact(guid.data);
  }
  return std::string();
}

std::wstring GUIDToWString(const boost::uuids::uuid& guid, eGuidFormat format) {
  std::string narrow = GUIDToString(guid, format);
  return std::wstring(narrow.begin(), narrow.end());  // ASCII only.
}

std::awstring GUIDToaWString(const boost::uuids::uuid& guid, eGuidFormat format) {
  return std::awstring(GUIDToWString(guid, format));
}

// A text that is no identifier, a parse error and memory lacking alike give
// the empty identifier.
boost::uuids::uuid StringToGUID(const std::string& text) {
  return ::TypesDll::internal::OrOnExceptionInMemory(Nil(), [&text] { return FromText(text); });
}

boost::uuids::uuid StringToGUID(const std::wstring& text) {
  return ::TypesDll::internal::OrOnExceptionInMemory(Nil(), [&text] {
    // Every accepted form is ASCII, and a unit outside ASCII fails every
    // form at any length, so the narrow reader decides the rest.
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t unit : text) {
      if (unit < 0 || unit > 0x7F) return Nil();
      narrow += static_cast<char>(unit);
    }
    return FromText(narrow);
  });
}

bool IsCompactGuidText(const std::wstring& text) {
  if (text.size() != kCompactLength) return false;
  for (wchar_t unit : text) {
    if (unit < 0 || unit > 0xFF || kCompactIndex[static_cast<unsigned char>(unit)] < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace GUID
}  // namespace Convert
}  // namespace TypesDll
