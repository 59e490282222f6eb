/*
 * Each conversion runs only after the text is shown to survive it: wide text must come back
 * unchanged through ANSI, and narrow text must be UTF-8 or pass the narrow national check.
 */
#include "Types/Base/CheckedConvert.h"

#include "Types/Base/CharChecks.h"
#include "Types/Base/Convert.h"
#include "Types/Base/internal/CheckedConvert.h"
#include "Types/Base/internal/Conversions.h"

namespace TypesDll {
namespace Convert {

bool SurvivesAnsiRoundTrip(const std::wstring& text, std::string* ansi) {
  std::string bytes = internal::EncodeAnsi(text.c_str());
  // The conversion stops at a zero unit, so such a text fails the comparison.
  bool same = internal::DecodeNarrow(bytes.c_str()) == text;
  // The bytes are handed out whether or not the round trip matched; TryToASCII returns them only
  // when it did.
  if (ansi != nullptr) *ansi = std::move(bytes);
  return same;
}

std::wstring TryToUTF16(const std::string& text, bool* ok) {
  // The zero test runs first, so a text holding a zero byte never reaches the national check or
  // its cache.
  bool accepted =
      text.find('\0') == std::string::npos &&
      (IsUTF8(text.c_str()) || String::isContainsNationalAndRegularCharactersOnly(text));
  if (ok != nullptr) *ok = accepted;
  return accepted ? internal::DecodeNarrow(text.c_str()) : std::wstring();
}

std::string TryToASCII(const std::wstring& text, bool* ok) {
  std::string ansi;
  bool accepted = SurvivesAnsiRoundTrip(text, &ansi);
  if (ok != nullptr) *ok = accepted;
  return accepted ? ansi : std::string();
}

}  // namespace Convert
}  // namespace TypesDll
