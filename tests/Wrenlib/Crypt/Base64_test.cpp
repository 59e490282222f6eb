/*
 * Checks the Base64 encoder, decoder and charset translator against fixed rows. Encoding pads to
 * whole groups of four characters, and decoding stops at the first padding or byte outside the
 * alphabet. Every byte value must survive a round trip, and translation rewrites only bytes
 * outside a fixed character set.
 */
#include "Wrenlib/Crypt/Base64.h"

#include <boost/test/unit_test.hpp>
#include <string>

namespace Base64 = Wrenlib::Crypt::Base64;

namespace {

// One test row: an input and the exact output expected for it, both std::string so that rows can
// hold NUL and bytes above 0x7F.
struct Row {
  std::string in;
  std::string out;
};

}  // namespace

BOOST_AUTO_TEST_CASE(EncodePadsToFourCharacters) {
  const Row rows[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {std::string("\0\xff\xfe", 3), "AP/+"},
      {"foobar", "Zm9vYmFy"},
  };
  // Both encode overloads must agree on each row: the string form, and the pointer-and-length form
  // given the same bytes.
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("input \"" << row.in << "\"") {
      BOOST_TEST(Base64::encode(row.in) == row.out);
      BOOST_TEST(Base64::encode(reinterpret_cast<const unsigned char*>(row.in.data()),
                                static_cast<uint32_t>(row.in.size())) == row.out);
    }
  }
  // A null pointer gives an empty string even when the length is nonzero.
  BOOST_TEST(Base64::encode(nullptr, 5) == "");
}

BOOST_AUTO_TEST_CASE(DecodeStopsAtPaddingAndForeignBytes) {
  const Row rows[] = {
      {"TWE=", "Ma"},
      {"TW E=", "M"},  // stops at the blank: two characters give one byte
      {"T", ""},       // a single last character gives nothing
      {"YWJj", "abc"},
      {"YWJjZA", "abcd"},  // padding may be missing
      {"YWJjZA==trailing", "abcd"},
      {"YW=Jj", "a"},
      {"AP/+", std::string("\0\xff\xfe", 3)},
      {"YWJj\nZA==", "abc"},
      {"", ""},
      // Bytes 0x80 to 0xFF are outside the alphabet whatever the locale's
      // character classes say; a decoder asking isalnum took them in.
      {"TWE\xe9YWJj", "Ma"},
      {"\xc4YWJj", ""},
      {std::string("YW\0Jj", 5), "a"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("input \"" << row.in << "\"") {
      BOOST_TEST(Base64::decode(row.in) == row.out);
    }
  }
}

BOOST_AUTO_TEST_CASE(EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Cutting 0 to 3 bytes off the front gives lengths 256, 255, 254 and 253, with remainders 1, 0,
  // 2 and 1 when divided by three, so each padding case makes a round trip.
  for (size_t cut = 0; cut < 4; ++cut) {
    std::string bytes = all.substr(cut);
    BOOST_TEST(Base64::decode(Base64::encode(bytes)) == bytes);
  }
}

BOOST_AUTO_TEST_CASE(TranslateToBaseCharsetReplacesForeignBytes) {
  const std::string set =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/-[]{} *.<>#&@,?:_|;%!'=()";
  // Each byte outside `set` becomes the two Base64 characters of that byte alone, without padding:
  // a NUL gives "AA", and a two-byte input gives two pairs. Bytes inside `set` pass unchanged, so
  // `set` maps to itself.
  const Row rows[] = {
      {"a\tb", "aCQb"},     {"a$b", "aJAb"},  {set, set}, {"", ""}, {std::string(1, '\0'), "AA"},
      {"\xff\xe9", "/w6Q"}, {"\"\\", "IgXA"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("input \"" << row.in << "\"") {
      BOOST_TEST(Base64::translateToBaseCharset(row.in) == row.out);
    }
  }
}
