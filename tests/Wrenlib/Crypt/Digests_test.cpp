/*
 * Checks the SHA-1 text forms and the narrow and wide ELF-style string hashes against fixed
 * expected values, including empty, null, embedded-zero and high-byte inputs. Each case calls the
 * functions directly, and no state is shared between cases.
 */
#include <boost/test/unit_test.hpp>
#include <clocale>
#include <string>

#include "Wrenlib/Crypt/Hash.h"
#include "Wrenlib/Crypt/Sha1.h"

namespace Sha1 = Wrenlib::Crypt::Sha1;
namespace Hash = Wrenlib::Crypt::Hash;

// Each row pairs an input with its plain hex digest and, where given, the Tessaron form. Comparing
// the two columns of the "abc" row shows that the Tessaron form writes each 32-bit word with its
// four bytes reversed: a9993e36 becomes 363e99a9.
BOOST_AUTO_TEST_CASE(Sha1TextForms) {
  struct Row {
    std::string in;
    const char* hex;
    const char* tessaron;
  };
  const Row rows[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "363e99a96a81064771253eba6cc250789dd8d09c"},
      // 56 bytes: the padding needs a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1", nullptr},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f", nullptr},
      {std::string("\0", 1), "5ba93c9db0cff93f52b521d7420e43f6eda2784f", nullptr},
  };
  for (const Row& row : rows) {
    // The context labels a failure by input size, since the million-byte row cannot be printed
    // usefully.
    BOOST_TEST_CONTEXT("input of " << row.in.size() << " bytes") {
      BOOST_TEST(Sha1::get(row.in) == row.hex);
      if (row.tessaron != nullptr) BOOST_TEST(Sha1::getTessaronFormat(row.in) == row.tessaron);
    }
  }
  // Words print without leading zeros ("f6430e4", not "0f6430e4").
  BOOST_TEST(Sha1::getTessaronFormat(std::string("\0", 1)) ==
             "9d3ca95b3ff9cfb0d721b552f6430e424f78a2ed");
  // Empty input gives an empty string in both forms, not the digest of zero bytes.
  BOOST_TEST(Sha1::get("") == "");
  BOOST_TEST(Sha1::getTessaronFormat("") == "");
}

BOOST_AUTO_TEST_CASE(ElfHash) {
  // Under the ELF step h = (h << 4) + c, the hash goes 0x61, then 0x610 + 0x62 = 0x672, then
  // 0x6720 + 0x63 = 0x6783. All four overloads must agree on this value.
  BOOST_TEST(Hash::calc("abc") == 0x6783);
  BOOST_TEST(Hash::calc(std::string("abc")) == 0x6783);
  BOOST_TEST(Hash::calc(L"abc") == 0x6783);
  BOOST_TEST(Hash::calc(std::wstring(L"abc")) == 0x6783);
  // Narrow bytes above 0x7F enter sign-extended; wide units unsigned.
  BOOST_TEST(Hash::calc("\xe9") == 0x0FFFFF19);
  BOOST_TEST(Hash::calc(L"\u00e9") == 0xE9);
  // A lone surrogate unit is hashed as its own value, with no UTF-16 pairing.
  BOOST_TEST(Hash::calc(std::wstring(1, wchar_t(0xD83D))) == 0xD83D);
  // Strings hash up to their first zero.
  BOOST_TEST(Hash::calc(std::string("abc\0def", 7)) == 0x6783);
  // Null pointers of either width hash to 0, the same as the empty string.
  BOOST_TEST(Hash::calc(static_cast<const char*>(nullptr)) == 0);
  BOOST_TEST(Hash::calc(static_cast<const wchar_t*>(nullptr)) == 0);
  BOOST_TEST(Hash::calc("") == 0);
  // Long texts: the top nibble is folded back, the result stays below 2^28.
  const std::string long_text(300, '\x9f');
  // Three hundred 0x9F bytes push bits past bit 28 many times, so these bounds check that the
  // result stays non-negative in a 32-bit int.
  const int32_t h = Hash::calc(long_text);
  BOOST_TEST(h >= 0);
  BOOST_TEST(h < 0x10000000);
  BOOST_TEST(Hash::calc("The quick brown fox jumps over the lazy dog") == 0x04280C57);
}

// calc_lower matches calc on the lower-cased text for both widths, and it too stops at the first
// zero and accepts null.
BOOST_AUTO_TEST_CASE(ElfHashLowerCased) {
  BOOST_TEST(Hash::calc_lower("ABC") == Hash::calc("abc"));
  BOOST_TEST(Hash::calc_lower(std::string("AbC")) == Hash::calc("abc"));
  BOOST_TEST(Hash::calc_lower(L"ABC") == Hash::calc(L"abc"));
  BOOST_TEST(Hash::calc_lower(std::wstring(L"aBc")) == Hash::calc(L"abc"));
  BOOST_TEST(Hash::calc_lower(std::string("ABC\0DEF", 7)) == Hash::calc("abc"));
  BOOST_TEST(Hash::calc_lower("") == 0);
  BOOST_TEST(Hash::calc_lower(L"") == 0);
  BOOST_TEST(Hash::calc_lower(static_cast<const char*>(nullptr)) == 0);
  BOOST_TEST(Hash::calc_lower(static_cast<const wchar_t*>(nullptr)) == 0);
}
