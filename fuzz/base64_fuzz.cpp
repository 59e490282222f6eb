// The lenient Base64 decoder and the base-set translation on any text: no
// crash; the decoded bytes are at most three for every four input characters
// and encode to a text that decodes to them again; the translation leaves
// only base-set characters and grows by one for every byte it replaces.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Crypt/Base64.h"

namespace {

const std::string kBaseSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/-[]{} *.<>#&@,?:_|;%!'=()";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace Base64 = Wrenlib::Crypt::Base64;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string bytes = Base64::decode(text);
  Check(bytes.size() <= text.size() / 4 * 3 + 2, "decoded size bounded");
  const std::string encoded = Base64::encode(bytes);
  Check(encoded.size() % 4 == 0, "encoding padded");
  Check(Base64::decode(encoded) == bytes, "decode, encode, decode");

  const std::string translated = Base64::translateToBaseCharset(text);
  Check(translated.find_first_not_of(kBaseSet) == std::string::npos, "only base-set characters");
  size_t foreign = 0;
  for (char c : text) foreign += kBaseSet.find(c) == std::string::npos ? 1 : 0;
  Check(translated.size() == text.size() + foreign, "one more character per replaced byte");
  return 0;
}
