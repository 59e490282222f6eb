#include "Wrenlib/Crypt/Scrambler.h"

namespace Wrenlib {
namespace Crypt {
namespace {

// Both key bytes lie above 0x7F, so no printable ASCII byte scrambles to
// zero and Scrambler1 turns such a text round whole.
constexpr unsigned char kKeyByte1 = 0xA7;
constexpr unsigned char kKeyByte2 = 0xD3;

}  // namespace

namespace Scrambler1 {
std::string get(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') break;
    out.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ kKeyByte1));
  }
  return out;
}
}  // namespace Scrambler1

namespace Scrambler2 {
std::string get(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kKeyByte2);
  return out;
}
}  // namespace Scrambler2

}  // namespace Crypt
}  // namespace Wrenlib
