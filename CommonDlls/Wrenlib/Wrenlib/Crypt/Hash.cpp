/*
 * Computes the ELF hash of a text. Step shifts the running value four bits left, adds one
 * character and folds any top nibble back in. Elf applies Step to each character up to the
 * terminating zero. calc hashes the text as given, and calc_lower hashes a lower-cased copy made
 * by TypesDll::String::to_lower.
 */
#include "Wrenlib/Crypt/Hash.h"

#include "Types/Base/StringHelpers.h"

namespace Wrenlib {
namespace Crypt {
namespace Hash {
namespace {

// The top nibble g is XORed into bits 4 to 7 and then cleared. For example, "AB" gives 65 * 16 +
// 66 = 1106.
inline uint32_t Step(uint32_t h, uint32_t c) {
  h = (h << 4) + c;
  uint32_t g = h & 0xF0000000u;
  if (g != 0) h ^= g >> 24;
  return h & ~g;
}

// Narrow characters enter sign-extended, as the stored hashes were made.
int32_t Elf(const char* text) {
  uint32_t h = 0;
  for (; *text != '\0'; ++text) h = Step(h, static_cast<uint32_t>(static_cast<int32_t>(*text)));
  return static_cast<int32_t>(h);
}

int32_t Elf(const wchar_t* text) {
  uint32_t h = 0;
  for (; *text != L'\0'; ++text) h = Step(h, static_cast<uint16_t>(*text));
  return static_cast<int32_t>(h);
}

}  // namespace

int32_t calc(const char* text) { return text != nullptr ? Elf(text) : 0; }
int32_t calc(const std::string& text) { return Elf(text.c_str()); }
int32_t calc(const wchar_t* text) { return text != nullptr ? Elf(text) : 0; }
int32_t calc(const std::wstring& text) { return Elf(text.c_str()); }

int32_t calc_lower(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  return Elf(TypesDll::String::to_lower(std::string(text)).c_str());
}
int32_t calc_lower(const std::string& text) { return calc_lower(text.c_str()); }
int32_t calc_lower(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return 0;
  return Elf(TypesDll::String::to_lower(std::wstring(text)).c_str());
}
int32_t calc_lower(const std::wstring& text) { return calc_lower(text.c_str()); }

}  // namespace Hash
}  // namespace Crypt
}  // namespace Wrenlib
