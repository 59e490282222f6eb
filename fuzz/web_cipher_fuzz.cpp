// The web-form cipher's decoders on any cipher text under fixed and
// fuzzer-chosen keys: no crash; both decoders give the same bytes, one per
// pair of characters; and those bytes encipher and decipher unchanged.
// The first input byte chooses how much of the rest is the second key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t key_size = std::min<size_t>(data[0] % 48, rest.size());
  const std::string second_key = rest.substr(0, key_size);
  const std::string cipher = rest.substr(key_size);
  const std::string private_key = "Qm7vT2xK9pLw4Rz8NbY3sA";

  for (const std::string& first_key : {private_key, std::string()}) {
    const std::string quick = TwoKeyWeb::quick_decode(first_key, second_key, cipher);
    Check(quick == TwoKeyWeb::decode(first_key, second_key, cipher), "decoders agree");
    const bool no_key = first_key.empty() && second_key.empty();
    Check(quick.size() == (no_key ? 0 : cipher.size() / 2), "one byte per pair");
    const std::string again = TwoKeyWeb::quick_encode(first_key, second_key, quick);
    Check(again.size() == 2 * quick.size(), "two characters per byte");
    Check(TwoKeyWeb::quick_decode(first_key, second_key, again) == quick, "round trip");
  }
  return 0;
}
