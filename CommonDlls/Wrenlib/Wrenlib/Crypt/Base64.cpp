#include "Wrenlib/Crypt/Base64.h"

#include <array>

namespace Wrenlib {
namespace Crypt {
namespace Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBaseCharset[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/-[]{} *.<>#&@,?:_|;%!'=()";

// Index of every byte in the Base64 alphabet, -1 for any other byte. The
// decoder judges bytes by this table alone, never by the C library's
// character classes, which vary with the locale.
struct DecodeTable {
  int8_t index[256];
  constexpr DecodeTable() : index() {
    for (int i = 0; i < 256; ++i) index[i] = -1;
    for (int i = 0; i < 64; ++i)
      index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
};
constexpr DecodeTable kDecode;

std::string Encode(const unsigned char* in, size_t length) {
  std::string out((length + 2) / 3 * 4, '\0');
  char* o = &out[0];
  size_t full = length - length % 3;
  for (size_t i = 0; i < full; i += 3) {
    uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    o[0] = kAlphabet[group >> 18];
    o[1] = kAlphabet[(group >> 12) & 63];
    o[2] = kAlphabet[(group >> 6) & 63];
    o[3] = kAlphabet[group & 63];
    o += 4;
  }
  size_t rest = length - full;
  if (rest > 0) {
    uint32_t group = uint32_t{in[full]} << 16;
    if (rest == 2) group |= uint32_t{in[full + 1]} << 8;
    o[0] = kAlphabet[group >> 18];
    o[1] = kAlphabet[(group >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    o[3] = '=';
  }
  return out;
}

}  // namespace

std::string encode(const std::string& bytes) {
  // The whole text, whatever its size; the pointer form keeps its 32-bit
  // length for the host.
  return Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string encode(const unsigned char* bytes, uint32_t length) {
  if (bytes == nullptr) return std::string();
  return Encode(bytes, length);
}

std::string decode(const std::string& text) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const int8_t* index = kDecode.index;
  std::string out(n / 4 * 3 + 2, '\0');
  char* o = &out[0];
  // Whole groups while all four characters are in the alphabet; any other
  // byte ("=" included) has a negative index and ends the walk.
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    int a = index[in[i]], b = index[in[i + 1]], c = index[in[i + 2]], d = index[in[i + 3]];
    if ((a | b | c | d) < 0) break;
    uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    o[0] = static_cast<char>(group >> 16);
    o[1] = static_cast<char>(group >> 8);
    o[2] = static_cast<char>(group);
    o += 3;
  }
  // The last, partial group: two characters give one byte, three give two.
  int rest[3] = {0, 0, 0};
  size_t k = 0;
  while (k < 3 && i + k < n && index[in[i + k]] >= 0) {
    rest[k] = index[in[i + k]];
    ++k;
  }
  if (k >= 2) {
    uint32_t group =
        (uint32_t(rest[0]) << 18) | (uint32_t(rest[1]) << 12) | (uint32_t(rest[2]) << 6);
    *o++ = static_cast<char>(group >> 16);
    if (k == 3) *o++ = static_cast<char>(group >> 8);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string translateToBaseCharset(const std::string& text) {
  // Membership of every byte in the base set, built once per process.
  static const std::array<bool, 256> in_set = [] {
    std::array<bool, 256> set{};
    for (const char* c = kBaseCharset; *c != '\0'; ++c) set[static_cast<unsigned char>(*c)] = true;
    return set;
  }();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (in_set[b]) {
      out.push_back(c);
    } else {
      out.push_back(kAlphabet[b >> 2]);
      out.push_back(kAlphabet[(b & 3) << 4]);
    }
  }
  return out;
}

}  // namespace Base64
}  // namespace Crypt
}  // namespace Wrenlib
