/*
 * Converts between narrow and wide text, and for narrow input chooses UTF-8 or the ANSI code page
 * by a structural UTF-8 scan. The public functions turn null or empty input into an empty result.
 * They then run the internal helpers under OrOnExceptionInMemory, so a failed allocation gives an
 * empty result; the helpers themselves assume a non-null pointer. IsUTF8 consults the shared
 * correction state from Utf8Correction, but only for a text's first multi-byte sequence.
 */
#include "Types/Base/Convert.h"

#include <cstring>
#include <string_view>

#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/Utf8Correction.h"
#include "Types/Platform/CodePage.h"

namespace TypesDll {
namespace Convert {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Excluded first sequences only matter while the correction is active.
bool IsExcludedFirstSequence(const char* sequence, std::size_t length) {
  Utf8CorrectionState& state = Utf8Correction();
  // The flag is read before the lock, so while the correction is off no lock is taken at all.
  if (!state.active.load(std::memory_order_acquire)) return false;
  std::string_view bytes(sequence, length);
  std::lock_guard<std::mutex> lock(state.mutex);
  // The sequence counts as excluded when it equals a listed character's ANSI form or a listed
  // sample, byte for byte.
  return state.excluded_chars_ansi.count(bytes) != 0 || state.excluded_samples.count(bytes) != 0;
}

std::size_t WideLength(const wchar_t* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// The conversions never fail: a text that cannot be had, memory lacking,
// is an empty result like one the platform cannot convert.
using ::TypesDll::internal::OrOnExceptionInMemory;

Utf8CorrectionState& Utf8Correction() {
  // Built on first use; the language guarantees this construction runs once even when threads race
  // to it.
  static Utf8CorrectionState state;
  return state;
}

namespace TSUTF8 {
int GetCharLength(char lead) {
  auto b = static_cast<unsigned char>(lead);
  // Examples: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4; a continuation byte such as
  // 0xA9 matches no pattern and falls through to 0.
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  if ((b & 0xFC) == 0xF8) return 5;
  if ((b & 0xFE) == 0xFC) return 6;
  return 0;
}
}  // namespace TSUTF8

bool IsUTF8(const char* text) {
  if (text == nullptr || *text == 0) return false;
  bool seen_sequence = false;
  const char* p = text;
  while (*p != 0) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    int length = TSUTF8::GetCharLength(*p);
    if (length == 0) return false;
    for (int k = 1; k < length; ++k) {
      // The terminating zero is not a continuation byte, so this also stops
      // at the end of the text.
      if (!IsContinuation(static_cast<unsigned char>(p[k]))) return false;
    }
    // Only the first multi-byte sequence is looked up; later ones are checked for structure alone.
    if (!seen_sequence && IsExcludedFirstSequence(p, static_cast<std::size_t>(length))) {
      return false;
    }
    seen_sequence = true;
    p += length;
  }
  // A text of 7-bit bytes only, such as "abc", has no sequence and gives false, so it is decoded
  // as ANSI; "a" followed by 0xC3 0xA9 gives true.
  return seen_sequence;
}

const char* GetNextUTF8Char(const char* text, uint64_t& length) {
  length = 0;
  if (text == nullptr) return nullptr;
  for (const char* p = text; *p != 0; ++p) {
    if (static_cast<unsigned char>(*p) < 0x80) continue;
    int n = TSUTF8::GetCharLength(*p);
    // The first high byte decides: a continuation byte or FE/FF gives null instead of the scan
    // going on.
    if (n < 2) return nullptr;
    length = static_cast<uint64_t>(n);
    return p;
  }
  return nullptr;
}

void CutInvalidUTF8Chars(char* text) {
  if (text == nullptr) return;
  char* p = text;
  while (*p != 0) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    int length = TSUTF8::GetCharLength(*p);
    // A byte with no lead pattern ends the scan, leaving it and everything after it in place.
    if (length == 0) return;
    for (int k = 1; k < length; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(p[k]))) {
        *p = 0;
        return;
      }
    }
    p += length;
  }
}

namespace internal {

std::wstring DecodeNarrow(const char* text) {
  // Callers must pass a non-null text; the public wrappers check for null before calling.
  if (*text == 0) return std::wstring();
  std::size_t size = std::strlen(text);
  // The decision covers the whole text, so one stray high byte anywhere sends all of it to the
  // ANSI decoder.
  return IsUTF8(text) ? platform::Utf8ToUtf16(text, size) : platform::AnsiToUtf16(text, size);
}

std::wstring DecodeAnsi(const char* text) { return platform::AnsiToUtf16(text, std::strlen(text)); }

std::string EncodeUtf8(const wchar_t* text) {
  // WideLength stops at the first zero unit, so a wide text is converted only up to it.
  return platform::Utf16ToUtf8(text, WideLength(text));
}

std::string EncodeAnsi(const wchar_t* text) {
  return platform::Utf16ToAnsi(text, WideLength(text));
}

std::string NarrowToUtf8(const char* text) {
  // Text already judged UTF-8 is copied unchanged; ANSI text is decoded to UTF-16 first and then
  // encoded as UTF-8.
  if (*text == 0 || IsUTF8(text)) return std::string(text);
  std::wstring wide = platform::AnsiToUtf16(text, std::strlen(text));
  return platform::Utf16ToUtf8(wide.data(), wide.size());
}

}  // namespace internal

std::wstring UTF8ToUTF16(const char* text) {
  if (text == nullptr || *text == 0) return std::wstring();
  // A failed allocation while decoding gives the empty text passed as the fallback.
  return OrOnExceptionInMemory(std::wstring(), [text] { return internal::DecodeNarrow(text); });
}

std::wstring UTF8ToUTF16(const std::string& text) { return UTF8ToUTF16(text.c_str()); }
// The ASCII forms detect UTF-8 exactly as the UTF-8 forms do; only MultiByteToUTF16 forces the
// ANSI code page.
std::wstring ASCIIToUTF16(const char* text) { return UTF8ToUTF16(text); }
std::wstring ASCIIToUTF16(const std::string& text) { return UTF8ToUTF16(text.c_str()); }
std::awstring UTF8ToaUTF16(const std::string& text) { return UTF8ToUTF16(text.c_str()); }
std::awstring ASCIIToaUTF16(const std::string& text) { return UTF8ToUTF16(text.c_str()); }

std::wstring MultiByteToUTF16(const char* text) {
  if (text == nullptr || *text == 0) return std::wstring();
  return OrOnExceptionInMemory(std::wstring(), [text] { return internal::DecodeAnsi(text); });
}

std::string UTF16ToUTF8(const wchar_t* text) {
  if (text == nullptr) return std::string();
  return OrOnExceptionInMemory(std::string(), [text] { return internal::EncodeUtf8(text); });
}

std::string UTF16ToUTF8(const std::wstring& text) { return UTF16ToUTF8(text.c_str()); }

std::string UTF16ToASCII(const wchar_t* text) {
  if (text == nullptr) return std::string();
  return OrOnExceptionInMemory(std::string(), [text] { return internal::EncodeAnsi(text); });
}

std::string UTF16ToASCII(const std::wstring& text) { return UTF16ToASCII(text.c_str()); }
std::string UTF16ToMultiByte(const wchar_t* text) { return UTF16ToASCII(text); }

std::string ASCIIToUTF8(const char* text) {
  if (text == nullptr || *text == 0) return std::string();
  return OrOnExceptionInMemory(std::string(), [text] { return internal::NarrowToUtf8(text); });
}

std::string ASCIIToUTF8(const std::string& text) { return ASCIIToUTF8(text.c_str()); }

}  // namespace Convert
}  // namespace TypesDll
