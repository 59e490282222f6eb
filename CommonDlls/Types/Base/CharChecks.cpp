#include "Types/Base/internal/CharChecks.h"

#include "Types/Base/CheckedConvert.h"
#include "Types/Base/Convert.h"
#include "Types/Base/HostTexts.h"
#include "Types/Base/internal/CheckedConvert.h"
#include "Types/Platform/CodePage.h"

namespace TypesDll {
namespace String {

const char kRegularCharacters[] =
    " _0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "`!@#$%^&*()-=[]{};:'\"<>,./?|\"";

namespace {

constexpr std::size_t kRegularCount = sizeof(kRegularCharacters) - 1;
static_assert(sizeof(kRegularCharacters) - 1 == 93, "93 regular characters");

// The host's dialog text that lists the national letters of its language.
constexpr int kNationalTextId = 12324;

// Printable ASCII from the blank to '~', less '+', '\' and '~': the same set
// as kRegularCharacters.
bool IsRegular(uint32_t c) { return c >= 0x20 && c < 0x7E && c != '+' && c != '\\'; }

// A narrow text judged as UTF-8 is decoded whole, so bytes after an embedded
// zero are judged too instead of being dropped by the C-text conversion.
std::wstring DecodeUtf8(const std::string& text) {
  return platform::Utf8ToUtf16(text.data(), text.size());
}

std::string RegularNarrow() { return std::string(kRegularCharacters, kRegularCount); }
std::wstring RegularWide() {
  return std::wstring(kRegularCharacters, kRegularCharacters + kRegularCount);
}

}  // namespace

template <typename S, typename Compute>
bool CharacterClassChecks::Cached(Predicate<S>& predicate, const S& text, Compute compute) {
  {
    std::lock_guard<std::mutex> lock(predicate.mutex);
    auto found = predicate.results.find(text);
    if (found != predicate.results.end()) return found->second;
  }
  // Computed without the lock: a narrow predicate may call its wide twin.
  bool result = compute();
  std::lock_guard<std::mutex> lock(predicate.mutex);
  predicate.results[text] = result;
  return result;
}

bool CharacterClassChecks::RegularOnly(const std::wstring& text) {
  return Cached(regular_wide_, text, [&text] {
    for (wchar_t c : text) {
      if (!IsRegular(static_cast<uint32_t>(c))) return false;
    }
    return true;
  });
}

bool CharacterClassChecks::RegularOnly(const std::string& text) {
  return Cached(regular_narrow_, text, [this, &text] {
    if (Convert::IsUTF8(text.c_str())) return RegularOnly(DecodeUtf8(text));
    for (char c : text) {
      // A zero byte passes the narrow check; the bytes after it are still
      // judged.
      if (c != 0 && !IsRegular(static_cast<unsigned char>(c))) return false;
    }
    return true;
  });
}

bool CharacterClassChecks::NationalAndRegularOnly(const std::wstring& text) {
  {
    std::lock_guard<std::mutex> lock(national_wide_.mutex);
    if (national_wide_.allowed.empty()) {
      national_wide_.allowed = RegularWide();
      std::wstring national = fromDlgW(kNationalTextId, 0);
      if (!national.empty() && Convert::SurvivesAnsiRoundTrip(national, nullptr)) {
        national_wide_.allowed += national;
      }
    }
  }
  return Cached(national_wide_, text, [this, &text] {
    // The allowed text is complete and never changes once built.
    const std::wstring& allowed = national_wide_.allowed;
    return text.find_first_not_of(allowed) == std::wstring::npos;
  });
}

bool CharacterClassChecks::NationalAndRegularOnly(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(national_narrow_.mutex);
    if (national_narrow_.allowed.empty()) {
      national_narrow_.allowed = RegularNarrow();
      std::wstring national = fromDlgW(kNationalTextId, 0);
      std::string ansi;
      if (!national.empty() && national.find(L"national") == std::wstring::npos &&
          Convert::SurvivesAnsiRoundTrip(national, &ansi)) {
        national_narrow_.allowed += ansi;
      }
    }
  }
  return Cached(national_narrow_, text, [this, &text] {
    if (Convert::IsUTF8(text.c_str())) return NationalAndRegularOnly(DecodeUtf8(text));
    const std::string& allowed = national_narrow_.allowed;
    return text.find_first_not_of(allowed) == std::string::npos;
  });
}

CharacterClassChecks& CharacterClassChecks::Instance() {
  static CharacterClassChecks instance;
  return instance;
}

bool isContainsRegularCharactersOnly(const std::string& text) {
  return CharacterClassChecks::Instance().RegularOnly(text);
}

bool isContainsRegularCharactersOnly(const std::wstring& text) {
  return CharacterClassChecks::Instance().RegularOnly(text);
}

bool isContainsNationalAndRegularCharactersOnly(const std::string& text) {
  return CharacterClassChecks::Instance().NationalAndRegularOnly(text);
}

bool isContainsNationalAndRegularCharactersOnly(const std::wstring& text) {
  return CharacterClassChecks::Instance().NationalAndRegularOnly(text);
}

}  // namespace String
}  // namespace TypesDll
