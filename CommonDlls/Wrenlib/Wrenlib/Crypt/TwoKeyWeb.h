// The cipher of web-form payloads: two keys, the installation's private key
// and the form's session identifier (its 22-character compact GUID text),
// make a combined key K, the lower-case SHA-1 text of the two keys
// interleaved (even positions from the private key, odd ones from the second
// key, as far as each reaches; beyond the shorter key the longer one fills
// every position). Each plain byte p[i] becomes v = K[i mod 40] + p[i]
// (48 to 357), written as two base-36 digits of "0123456789abcdefghijkl
// mnopqrstuvwxyz", least significant first: the cipher text is twice as long
// as the plain text. The peer (the web services) speaks exactly this, so the
// scheme cannot change; it protects a form's payload from a casual look, not
// from an attacker who knows the private key.
//
// Texts are bytes in std::string; zero bytes are data. The cipher reports
// nothing: a wrong key or damaged text gives wrong bytes. Two empty keys (an
// empty K) give "" from every cipher function, and so does a text that
// cannot be made for want of memory; no cipher function throws. The decoders ignore a
// trailing odd character, and read a character outside the alphabet as the
// digit -1 (the byte then comes out of the same 8-bit arithmetic), so they
// never read outside their tables and quick_decode and decode agree on every
// text.
//
// Threads: getPrivateKey fills the process-wide key once under its own lock;
// everything else works on its arguments only.
#ifndef WRENLIB_CRYPT_TWOKEYWEB_H_
#define WRENLIB_CRYPT_TWOKEYWEB_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {
namespace TwoKeyWeb {

// Where the installation keeps its private key: this value of
// HKEY_LOCAL_MACHINE (64-bit view), holding the 22-character key scrambled
// with Scrambler1. The installer writes it; it must match the web services.
WRENLIB_API extern const char kPrivateKeyRegistryKey[];    // "Software\Velorin\Web"
WRENLIB_API extern const char kPrivateKeyRegistryValue[];  // "FormKey"

// The private key. The first call that finds the process-wide copy empty
// reads the setting and unscrambles it; later calls return the copy. ""
// while the setting is missing (read again on the next call).
WRENLIB_API std::string getPrivateKey();

// The cipher text of `plain`.
WRENLIB_API std::string quick_encode(const std::string& privateKey, const std::string& secondKey,
                                     const std::string& plain);
// The same cipher text through intermediate digit texts (for the self test).
WRENLIB_API std::string encode(const std::string& privateKey, const std::string& secondKey,
                               const std::string& plain);

// The plain bytes of `cipher`: each pair (c0, c1) gives
// (d0 + 36 * d1 - K[j mod 40]) mod 256.
WRENLIB_API std::string quick_decode(const std::string& privateKey, const std::string& secondKey,
                                     const std::string& cipher);
// The same bytes through intermediate digit texts (for the self test).
WRENLIB_API std::string decode(const std::string& privateKey, const std::string& secondKey,
                               const std::string& cipher);

// Self test: reseeds the C library's rand() from the process id times the
// time, then enciphers and deciphers between 1000 and 1554 random texts of
// 1000 to 3047 characters under 1 to 54 new session keys through both
// encoder and decoder pairs; true when every text comes back unchanged
// (false when memory runs out on the way).
WRENLIB_API bool test();

}  // namespace TwoKeyWeb
}  // namespace Crypt
}  // namespace Wrenlib

extern "C" {
// Deciphers `cipher` (zero-terminated) with the private key and `secondKey`
// (zero-terminated; null counts as empty) and returns the plain text up to
// its first zero byte in a new zero-terminated block, which the caller
// releases with free(): on this platform the task allocator is the C heap.
// Null when the block, or the text on the way, cannot be allocated.
WRENLIB_API char* dll_decode(const char* secondKey, const char* cipher);
}

#endif  // WRENLIB_CRYPT_TWOKEYWEB_H_
