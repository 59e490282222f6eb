// Narrow-text conversions on arbitrary bytes: nothing crashes or reads past
// the text, and when IsUTF8 accepts a text its UTF-16 form holds U+FFFD only
// where the bytes hold a form the decoder rejects (overlong, five- or
// six-byte, encoded surrogate, beyond U+10FFFF) or U+FFFD itself. Code pages
// other than 1252 convert as iconv does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/CodePage.h"

namespace {

// True when the text, taken as structurally valid UTF-8, holds a sequence the
// decoder replaces, or an encoded U+FFFD.
bool HoldsReplacedForm(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int n = TypesDll::Convert::TSUTF8::GetCharLength(text[i]);
    if (n <= 1) {
      ++i;
      continue;
    }
    if (n >= 5) return true;
    uint32_t cp = lead & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const uint32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_length[n]) return true;        // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return true;  // surrogate
    if (cp > 0x10FFFF || cp == 0xFFFD) return true;
    i += static_cast<std::size_t>(n);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace TypesDll::Convert;
  // The C-text forms stop at the first zero byte; give them a terminated copy.
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();
  std::string up_to_zero(c);

  bool utf8 = IsUTF8(c);
  std::wstring wide = UTF8ToUTF16(c);
  if (utf8 && wide.find(wchar_t(0xFFFD)) != std::wstring::npos && !HoldsReplacedForm(up_to_zero)) {
    std::abort();
  }
  // UTF-8 to UTF-16 and back is lossless for text the decoder takes whole.
  if (utf8 && !HoldsReplacedForm(up_to_zero) && UTF16ToUTF8(wide) != up_to_zero) std::abort();
  // Windows-1252 round-trips every byte.
  if (UTF16ToASCII(MultiByteToUTF16(c)) != up_to_zero) std::abort();

  uint64_t length = 0;
  const char* next = GetNextUTF8Char(c, length);
  if (next != nullptr && (next < c || next >= c + up_to_zero.size() || length < 2)) std::abort();

  std::string cut = text;
  CutInvalidUTF8Chars(cut.data());
  if (std::string(cut.c_str()).size() > up_to_zero.size()) std::abort();

  (void)ASCIIToUTF8(c);
  // Arbitrary UTF-16 units (lone surrogates included) through both encoders.
  std::wstring units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    wchar_t unit = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    if (unit != 0) units.push_back(unit);
  }
  // The encoder's output is well-formed UTF-8: with any non-ASCII byte in it,
  // IsUTF8 accepts it.
  std::string back = UTF16ToUTF8(units);
  bool has_high = false;
  for (char ch : back) has_high |= static_cast<unsigned char>(ch) >= 0x80;
  if (has_high && !IsUTF8(back.c_str())) std::abort();
  (void)UTF16ToASCII(units);

  // Other code pages: the tables (or the converter kept per thread) give
  // what iconv itself gives, both ways.
  static const int kPages[] = {1250, 932, 949, 1258};
  const int page = kPages[size > 0 ? data[0] % 4 : 0];
  platform::SetAnsiCodePage(page);
  const bool same = platform::AnsiToUtf16(text.data(), text.size()) ==
                        platform::AnsiToUtf16ThroughIconv(page, text.data(), text.size()) &&
                    platform::Utf16ToAnsi(units.data(), units.size()) ==
                        platform::Utf16ToAnsiThroughIconv(page, units.data(), units.size());
  platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
  if (!same) std::abort();
  return 0;
}
