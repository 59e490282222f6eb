/*
 * Enciphers and deciphers text under two keys. CombinedKey mixes the private key (read once from
 * the registry and unscrambled) with a second key, and takes the mix's 40-digit SHA-1 hex as a
 * repeating key stream. Each plain byte plus its key byte is written as two base-36 digits, low
 * digit first. The quick forms do this arithmetic directly, while Encode and Decode go through
 * hexadecimal text and ConvertDigits to reach the same output, and test checks this by pairing one
 * route's encoder with the other's decoder.
 */
#include "Wrenlib/Crypt/TwoKeyWeb.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/Base/Registry.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/TextStreams.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Crypt/Scrambler.h"
#include "Wrenlib/Crypt/Sha1.h"
#include "Wrenlib/Crypt/internal/TwoKeyWeb.h"

namespace Wrenlib {
namespace Crypt {
namespace TwoKeyWeb {

using TypesDll::internal::OrOnExceptionInMemory;

// These name the key and value under HKEY_LOCAL_MACHINE from which getPrivateKey reads the private
// key in its Scrambler1 form.
const char kPrivateKeyRegistryKey[] = "Software\\Velorin\\Web";
const char kPrivateKeyRegistryValue[] = "FormKey";

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Digit value of every byte in the base-36 alphabet, -1 for any other byte.
struct DigitTable {
  // The table is built at compile time: every byte first gets -1, then each alphabet character
  // gets its index, so '0' gives 0 and 'z' gives 35, while upper-case letters stay -1.
  int8_t value[256];
  constexpr DigitTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 36; ++i)
      value[static_cast<unsigned char>(kDigits[i])] = static_cast<int8_t>(i);
  }
};
constexpr DigitTable kDigitTable;

inline int DigitOf(char c) { return kDigitTable.value[static_cast<unsigned char>(c)]; }

// Takes even positions from a and odd ones from b while both last, then the rest of the longer
// key; for example, a = "abc" and b = "XY" mix to "aYc". Two empty keys give "" and skip the
// digest, and every caller returns "" for that.
std::string CombinedKey(const std::string& a, const std::string& b) {
  size_t n = a.size();
  size_t m = b.size();
  std::string mixed(std::max(n, m), '\0');
  for (size_t i = 0; i < mixed.size(); ++i) {
    mixed[i] = ((i % 2 == 0 && i < n) || i >= m) ? a[i] : b[i];
  }
  return mixed.empty() ? std::string() : Sha1::get(mixed);
}

}  // namespace

// Base 10 goes through std::stoi and must consume the whole text, so empty or trailing text
// throws. Other bases are read right to left with the last character weighing 1, so "z1" in base
// 36 gives 1 + 35 * 36 = 1261, and an empty text gives 0.
int ConvertDigits(const std::string& text, int base) {
  if (base < 2) throw std::invalid_argument("Base must be greater than 2.");
  if (base > 36) throw std::invalid_argument("Base must be less than 36.");
  if (base == 10) {
    size_t used = 0;
    int value = std::stoi(text, &used, 10);
    if (used != text.size()) throw std::invalid_argument("not a decimal number");
    return value;
  }
  // Unsigned arithmetic wraps instead of overflowing on long texts.
  uint32_t value = 0;
  uint32_t power = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    value += static_cast<uint32_t>(DigitOf(*it)) * power;
    power *= static_cast<uint32_t>(base);
  }
  return static_cast<int>(value);
}

namespace {

// Appends v least significant digit first, so 100 gives "s2" (28, then 2). Any value from 36 to
// 1295 takes exactly two digits.
void AppendDigits(std::string& out, unsigned v) {
  while (v > 35) {
    out.push_back(kDigits[v % 36]);
    v /= 36;
  }
  out.push_back(kDigits[v]);
}

}  // namespace

// The decoded key is cached for the process under the lock. An empty result is not kept, so each
// call reads the registry again until a non-empty key comes back.
std::string getPrivateKey() {
  static std::mutex web_key_lock;
  static std::string key;
  std::lock_guard<std::mutex> hold(web_key_lock);
  if (key.empty()) {
    std::string stored = TypesDll::Registry::ReadString(
        platform::HKEY_LOCAL_MACHINE, kPrivateKeyRegistryKey, kPrivateKeyRegistryValue, nullptr,
        TypesDll::Registry::getRegSamModifier(), false);
    key = Scrambler1::get(stored);
  }
  return key;
}

namespace {

// Writes two characters per plain byte, and the key stream restarts after its 40th character. For
// example, key '6' (54) plus plain 'A' (65) gives v = 119, written "b3" (119 % 36 = 11, 119 / 36 =
// 3).
std::string QuickEncode(const std::string& privateKey, const std::string& secondKey,
                        const std::string& plain) {
  std::string k = CombinedKey(privateKey, secondKey);
  if (k.empty()) return std::string();
  const size_t length = k.size();
  std::string out(2 * plain.size(), '\0');
  char* o = &out[0];
  size_t j = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    // Key characters are hexadecimal digits (48 to 102), so v is 48 to 357
    // and always two base-36 digits.
    unsigned v = static_cast<unsigned char>(k[j]) + static_cast<unsigned char>(plain[i]);
    o[0] = kDigits[v % 36];
    o[1] = kDigits[v / 36];
    o += 2;
    if (++j == length) j = 0;
  }
  return out;
}

// Produces the same output as QuickEncode by printing v in hexadecimal, reading it back with
// ConvertDigits in base 16 and writing it with AppendDigits.
std::string Encode(const std::string& privateKey, const std::string& secondKey,
                   const std::string& plain) {
  std::string k = CombinedKey(privateKey, secondKey);
  if (k.empty()) return std::string();
  std::string out;
  out.reserve(2 * plain.size());
  TypesDll::internal::OutTextStream hex;
  hex << std::hex;
  for (size_t i = 0; i < plain.size(); ++i) {
    unsigned v = static_cast<unsigned char>(k[i % k.size()]) + static_cast<unsigned char>(plain[i]);
    // Empties the stream for each byte; without this, the digits of earlier bytes would run into
    // the text read back.
    hex.str(std::string());
    hex << v;
    AppendDigits(out, static_cast<unsigned>(ConvertDigits(hex.str(), 16)));
  }
  return out;
}

// Inverts QuickEncode: "b3" gives 11 + 36 * 3 = 119, and subtracting key byte 54 gives 'A'. A
// trailing odd character is ignored, and only the low byte of each difference is kept.
std::string QuickDecode(const std::string& privateKey, const std::string& secondKey,
                        const std::string& cipher) {
  std::string k = CombinedKey(privateKey, secondKey);
  if (k.empty()) return std::string();
  const size_t length = k.size();
  const size_t pairs = cipher.size() / 2;
  std::string out(pairs, '\0');
  size_t j = 0;
  for (size_t p = 0; p < pairs; ++p) {
    int value = DigitOf(cipher[2 * p]) + 36 * DigitOf(cipher[2 * p + 1]);
    out[p] = static_cast<char>(static_cast<unsigned>(value - static_cast<unsigned char>(k[j])));
    if (++j == length) j = 0;
  }
  return out;
}

// Matches QuickDecode through base-36 text and hexadecimal. Each pair is built high digit first
// because ConvertDigits gives the last character weight 1.
std::string Decode(const std::string& privateKey, const std::string& secondKey,
                   const std::string& cipher) {
  std::string k = CombinedKey(privateKey, secondKey);
  if (k.empty()) return std::string();
  const size_t pairs = cipher.size() / 2;
  std::string out;
  out.reserve(pairs);
  char hex[16];
  for (size_t p = 0; p < pairs; ++p) {
    std::string pair{cipher[2 * p + 1], cipher[2 * p]};
    // Printed and read back as unsigned 32-bit hexadecimal, so a value made
    // negative by a character outside the alphabet keeps its low byte.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(ConvertDigits(pair, 36)));
    unsigned long value = std::strtoul(hex, nullptr, 16);
    out.push_back(static_cast<char>(
        static_cast<unsigned>(value - static_cast<unsigned char>(k[p % k.size()]))));
  }
  return out;
}

}  // namespace

// Every cipher function gives "" where memory runs out: a text it could
// not make is one its caller cannot read, as one made with a wrong key.

std::string quick_encode(const std::string& privateKey, const std::string& secondKey,
                         const std::string& plain) {
  return OrOnExceptionInMemory(std::string(),
                               [&] { return QuickEncode(privateKey, secondKey, plain); });
}

std::string encode(const std::string& privateKey, const std::string& secondKey,
                   const std::string& plain) {
  return OrOnExceptionInMemory(std::string(), [&] { return Encode(privateKey, secondKey, plain); });
}

std::string quick_decode(const std::string& privateKey, const std::string& secondKey,
                         const std::string& cipher) {
  return OrOnExceptionInMemory(std::string(),
                               [&] { return QuickDecode(privateKey, secondKey, cipher); });
}

std::string decode(const std::string& privateKey, const std::string& secondKey,
                   const std::string& cipher) {
  return OrOnExceptionInMemory(std::string(),
                               [&] { return Decode(privateKey, secondKey, cipher); });
}

// Round-trips 1000 to 1554 random texts of 1000 to 3047 characters under 1 to 54 compact GUID
// second keys. It crosses the routes, so both must write the same form, and returns false when any
// text differs or memory runs out.
bool test() {
  return OrOnExceptionInMemory(false, [] {
    std::srand(static_cast<unsigned>(platform::CurrentProcessId()) *
               static_cast<unsigned>(std::time(nullptr)));
    const std::string private_key = getPrivateKey();
    int key_count = std::rand() % 55;
    // rand() % 55 can give 0, but keys[i % keys.size()] needs at least one key.
    if (key_count < 1) key_count = 1;
    std::vector<std::string> keys;
    for (int i = 0; i < key_count; ++i)
      keys.push_back(TypesDll::VELGUID::generate().ToCompactString());
    int text_count = 1000 + std::rand() % 555;
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(text_count));
    for (int i = 0; i < text_count; ++i) {
      texts.push_back(TypesDll::String::generate_random(1000 + std::rand() % 2048, false));
    }
    bool all_equal = true;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& key = keys[i % keys.size()];
      all_equal &= Decode(private_key, key, QuickEncode(private_key, key, texts[i])) == texts[i];
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& key = keys[i % keys.size()];
      all_equal &= QuickDecode(private_key, key, Encode(private_key, key, texts[i])) == texts[i];
    }
    return all_equal;
  });
}

}  // namespace TwoKeyWeb
}  // namespace Crypt
}  // namespace Wrenlib

// Deciphers with the stored private key, and null arguments count as empty. The block comes from
// std::malloc, so it must be released with free; the function returns nullptr when memory runs
// out.
char* dll_decode(const char* secondKey, const char* cipher) {
  return TypesDll::internal::OrOnExceptionInMemory<char*>(nullptr, [&]() -> char* {
    // Deciphered without the cipher's own guard: a text that cannot be made
    // is no block at all, not an empty one.
    std::string plain = Wrenlib::Crypt::TwoKeyWeb::QuickDecode(
        Wrenlib::Crypt::TwoKeyWeb::getPrivateKey(), secondKey != nullptr ? secondKey : "",
        cipher != nullptr ? cipher : "");
    size_t length = std::strlen(plain.c_str());  // up to the first zero byte
    char* block = static_cast<char*>(std::malloc(length + 1));
    if (block == nullptr) return nullptr;
    std::memcpy(block, plain.c_str(), length + 1);
    return block;
  });
}
