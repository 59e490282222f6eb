/*
 * Tests the two-key text cipher. Its quick and plain encoders and decoders must give the same
 * base-36 text, two digits per byte, and must invert each other for every byte value. Further
 * cases cover wrong keys, empty and malformed input, the ConvertDigits parser and its base limits,
 * and the private key read from the registry with its per-process cache. They also cover the
 * self-test, the C export that returns an allocated block, and the two scramblers. The registry
 * case runs on a temporary registry and stores the key scrambled with Scrambler1, which
 * getPrivateKey must undo.
 */
#include "Wrenlib/Crypt/TwoKeyWeb.h"

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Types/Base/Registry.h"
#include "Wrenlib/Crypt/Scrambler.h"
#include "Wrenlib/Crypt/internal/TwoKeyWeb.h"
#include "support/TempRegistry.h"

namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;

namespace {

const std::string kPrivate = "Qm7vT2xK9pLw4Rz8NbY3sA";
const std::string kSession = "0lH2r$9kqWzZ_xYv8uTn1c";
// The lower-case base-36 alphabet that every cipher character must come from.
const std::string kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

// Each of the 256 byte values once, in order, so round trips cover zero and the high bytes.
std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

// Writes the key scrambled with Scrambler1 as the private-key setting, and ends the case at once
// if the write fails.
void StoreKey(const std::string& key) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_LOCAL_MACHINE, TwoKeyWeb::kPrivateKeyRegistryKey,
      TwoKeyWeb::kPrivateKeyRegistryValue, Wrenlib::Crypt::Scrambler1::get(key),
      TypesDll::Registry::getRegSamModifier()));
}

}  // namespace

BOOST_AUTO_TEST_CASE(KnownCipherTexts) {
  // Vectors made apart from this code: K is the SHA-1 text of the two keys
  // interleaved, each byte two base-36 digits, least significant first.
  BOOST_TEST(TwoKeyWeb::quick_encode(kPrivate, kSession, "Hello") == "p4j5f4h4n4");
  // A longer second key fills the positions past the private key.
  BOOST_TEST(TwoKeyWeb::quick_encode(kPrivate, kSession + "EXTRAxyz", "Hello") == "q4a4t5c4t5");
  // An empty private key still encodes when the second key is not empty: two bytes give four
  // digits.
  BOOST_TEST(TwoKeyWeb::quick_encode("", "x", std::string("\0\xff", 2)) == "d1g8");
  // encode and quick_encode are two routes to the same text, and the same holds for the two
  // decoders.
  BOOST_TEST(TwoKeyWeb::encode(kPrivate, kSession, "Hello") == "p4j5f4h4n4");
  BOOST_TEST(TwoKeyWeb::quick_decode(kPrivate, kSession, "p4j5f4h4n4") == "Hello");
  BOOST_TEST(TwoKeyWeb::decode(kPrivate, kSession, "p4j5f4h4n4") == "Hello");
}

BOOST_AUTO_TEST_CASE(EveryByteRoundTripsThroughBothPairs) {
  // The 512 bytes use the key stream well past the length of either key.
  const std::string plain = AllBytes() + AllBytes();
  const std::string quick = TwoKeyWeb::quick_encode(kPrivate, kSession, plain);
  const std::string slow = TwoKeyWeb::encode(kPrivate, kSession, plain);
  BOOST_TEST(quick == slow);
  BOOST_TEST(quick.size() == 2 * plain.size());
  BOOST_TEST(quick.find_first_not_of(kDigits) == std::string::npos);
  BOOST_TEST(TwoKeyWeb::quick_decode(kPrivate, kSession, quick) == plain);
  BOOST_TEST(TwoKeyWeb::decode(kPrivate, kSession, quick) == plain);
}

BOOST_AUTO_TEST_CASE(KeysChangeTheCipherText) {
  const std::string plain(64, 'p');
  const std::string other = "1AbCdEfGhIjKlMnOpQrStU";
  const std::string first = TwoKeyWeb::quick_encode(kPrivate, kSession, plain);
  BOOST_TEST(first == TwoKeyWeb::quick_encode(kPrivate, kSession, plain));
  // Only the second key differs here, yet the output changes.
  BOOST_TEST(first != TwoKeyWeb::quick_encode(kPrivate, other, plain));
  // The wrong second key gives other bytes of the same length, no error.
  const std::string wrong = TwoKeyWeb::quick_decode(kPrivate, other, first);
  BOOST_TEST(wrong.size() == plain.size());
  BOOST_TEST(wrong != plain);
}

BOOST_AUTO_TEST_CASE(EdgeTextsAndKeys) {
  BOOST_TEST(TwoKeyWeb::quick_encode(kPrivate, kSession, "") == "");
  BOOST_TEST(TwoKeyWeb::quick_decode(kPrivate, kSession, "") == "");
  // Two empty keys give nothing.
  for (auto* f : {&TwoKeyWeb::quick_encode, &TwoKeyWeb::encode, &TwoKeyWeb::quick_decode,
                  &TwoKeyWeb::decode}) {
    // All four functions share one signature, so one list of pointers covers them.
    BOOST_TEST(f("", "", "abcd") == "");
  }
  // A trailing odd character is ignored.
  BOOST_TEST(TwoKeyWeb::quick_decode(kPrivate, kSession, "p4j5f4h4n4z") == "Hello");
  BOOST_TEST(TwoKeyWeb::decode(kPrivate, kSession, "p4j5f4h4n4z") == "Hello");
  // Characters outside the alphabet read as the digit -1 in both decoders.
  for (const std::string& cipher : {std::string("P4J5\xff\x80"), std::string("!!~~"),
                                    std::string("\0\0", 2), std::string("zzzz")}) {
    BOOST_TEST_CONTEXT("cipher \"" << cipher << "\"") {
      const std::string quick = TwoKeyWeb::quick_decode(kPrivate, kSession, cipher);
      // A bad digit raises no error, and each pair still yields one byte. Six characters therefore
      // give three bytes, and the two decoders must match byte for byte.
      BOOST_TEST(quick.size() == cipher.size() / 2);
      BOOST_TEST(quick == TwoKeyWeb::decode(kPrivate, kSession, cipher));
    }
  }
}

BOOST_AUTO_TEST_CASE(DigitConversion) {
  BOOST_TEST(TwoKeyWeb::ConvertDigits("ff", 16) == 255);
  // Digits are read most significant first here: 9 * 36 + 35 = 359.
  BOOST_TEST(TwoKeyWeb::ConvertDigits("9z", 36) == 9 * 36 + 35);
  BOOST_TEST(TwoKeyWeb::ConvertDigits("-42", 10) == -42);
  BOOST_TEST(TwoKeyWeb::ConvertDigits("+7", 10) == 7);
  // A bad digit or an empty text throws std::invalid_argument instead of returning a partial
  // value.
  BOOST_CHECK_THROW(TwoKeyWeb::ConvertDigits("4x", 10), std::invalid_argument);
  BOOST_CHECK_THROW(TwoKeyWeb::ConvertDigits("", 10), std::invalid_argument);
  struct Row {
    int base;
    const char* message;
  };
  // Bases 1, -5 and 37 are refused, while base 36 is accepted above. The messages are matched word
  // for word, so changing their text breaks this case.
  for (const Row& row :
       {Row{1, "Base must be greater than 2."}, Row{-5, "Base must be greater than 2."},
        Row{37, "Base must be less than 36."}}) {
    BOOST_TEST_CONTEXT("base " << row.base) {
      std::string message;
      try {
        TwoKeyWeb::ConvertDigits("1", row.base);
      } catch (const std::invalid_argument& error) {
        message = error.what();
      }
      // If nothing is thrown, the message stays empty and the check fails.
      BOOST_TEST(message == row.message);
    }
  }
}

BOOST_AUTO_TEST_CASE(PrivateKeySelfTestAndPlainExport) {
  // Registry writes go to a temporary registry for the life of this object.
  tessaron_test::TempRegistry registry;
  // Missing setting: no key yet, and it is looked for again next time.
  BOOST_TEST(TwoKeyWeb::getPrivateKey() == "");
  StoreKey(kPrivate);
  BOOST_TEST(TwoKeyWeb::getPrivateKey() == kPrivate);
  // Filled once per process.
  StoreKey("ChangedChangedChanged1");
  BOOST_TEST(TwoKeyWeb::getPrivateKey() == kPrivate);

  // The self-test passes once a private key is available.
  BOOST_TEST(TwoKeyWeb::test());

  const std::string plain = std::string("form answer\0hidden", 18);
  const std::string cipher = TwoKeyWeb::quick_encode(kPrivate, kSession, plain);
  // dll_decode gets only the second key and the cipher, so it decodes with the stored private key.
  // Its result is a C string that ends at the embedded zero, leaving "form answer".
  char* block = dll_decode(kSession.c_str(), cipher.c_str());
  BOOST_REQUIRE(block != nullptr);
  BOOST_TEST(std::string(block) == "form answer");
  // The caller owns the block and releases it with std::free.
  std::free(block);
  // Null inputs still return an allocated empty string, not null.
  block = dll_decode(nullptr, nullptr);
  BOOST_REQUIRE(block != nullptr);
  BOOST_TEST(std::string(block) == "");
  std::free(block);
}

BOOST_AUTO_TEST_CASE(Scramblers) {
  using Wrenlib::Crypt::Scrambler1::get;
  const std::string with_zero = std::string("ab\0cd", 5);
  // Scrambler2 undoes itself and keeps every byte, zero included, so the 256-byte text keeps its
  // length.
  BOOST_TEST(Wrenlib::Crypt::Scrambler2::get(Wrenlib::Crypt::Scrambler2::get(with_zero)) ==
             with_zero);
  BOOST_TEST(Wrenlib::Crypt::Scrambler2::get(AllBytes()).size() == 256u);
  BOOST_TEST(get(with_zero).size() == 2u);  // stops at the first zero byte
  // Scrambler1 also undoes itself, and it does change the text.
  BOOST_TEST(get(get(kPrivate)) == kPrivate);
  BOOST_TEST(get("a") != Wrenlib::Crypt::Scrambler2::get("a"));  // two key bytes
  BOOST_TEST(get(kPrivate) != kPrivate);
}
