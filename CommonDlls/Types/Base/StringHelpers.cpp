/*
 * Provides string helpers for narrow and wide text: trimming, case-insensitive compare and search,
 * marker-based substitution, cutting zeros from float text, random text, and formatting by flags.
 * Each public overload forwards to one template in the anonymous namespace, so the char and
 * wchar_t forms follow one rule. Narrow text that Convert::IsUTF8 accepts is decoded to wide
 * before flag formatting and encoded back afterwards. Other narrow text is handled byte by byte.
 * The only shared state is the one-time random seeding flag.
 */
#include "Types/Base/StringHelpers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <limits>
#include <locale>
#include <stdexcept>

#include "Types/Base/Convert.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Types/Platform/internal/System.h"

namespace TypesDll {
namespace String {

// Shared empty texts; TrimInto reads them in place of a null source.
const char Empty[1] = {0};
const wchar_t EmptyW[1] = {0};

namespace {

// Counts the units before the first zero, so text must not be null.
template <typename Char>
std::size_t CLength(const Char* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Returns a heap copy that includes the terminator; the caller owns it and frees it with delete[].
// A null text gives null.
template <typename Char>
Char* SaveNew(const Char* text) {
  if (text == nullptr) return nullptr;
  std::size_t n = CLength(text) + 1;
  Char* copy = new Char[n];
  std::memcpy(copy, text, n * sizeof(Char));
  return copy;
}

template <typename Char>
bool IsBlankOrTab(Char c) {
  return c == Char(' ') || c == Char('\t');
}

// Strips blanks and tabs at both ends of source into destination. Destination must hold at least
// the source length plus one units. A null source leaves destination empty, and a null destination
// does nothing. Example: a tab, a blank, ab and a blank become ab.
template <typename Char>
void TrimInto(Char* destination, const Char* source, const Char* empty) {
  if (destination == nullptr) return;
  if (source == nullptr) source = empty;
  while (IsBlankOrTab(*source)) ++source;
  std::size_t n = CLength(source) + 1;
  // The buffers may be the same: the text only moves towards the front.
  std::memmove(destination, source, n * sizeof(Char));
  // Trailing blanks are zeroed backwards from the terminator, and end stops at 0, so an all-blank
  // text ends up empty.
  std::size_t end = n - 1;
  while (end > 0 && IsBlankOrTab(destination[end - 1])) destination[--end] = 0;
}

// Unlike TrimInto, this removes only spaces, not tabs. An empty or all-space text gives an empty
// result. Example: two spaces, a b and a space give a b.
template <typename S>
S TrimBlanks(const S& text) {
  using Char = typename S::value_type;
  std::size_t first = text.find_first_not_of(Char(' '));
  if (first == S::npos) return S();
  std::size_t last = text.find_last_not_of(Char(' '));
  return text.substr(first, last - first + 1);
}

// Upper-cases the first unit when the C library calls it a lower-case
// letter; only values 0 to 255 are classified.
void CapitalizeFirst(std::string& text) {
  auto c = static_cast<unsigned char>(text[0]);
  if (std::islower(c)) text[0] = static_cast<char>(std::toupper(c));
}

// Wide values above 0xFF are left as they are, matching the narrow range.
void CapitalizeFirst(std::wstring& text) {
  auto c = static_cast<wint_t>(text[0]);
  if (c <= 0xFF && std::iswlower(c)) text[0] = static_cast<wchar_t>(std::towupper(c));
}

template <typename S>
bool EndsWith(const S& text, typename S::value_type c) {
  return !text.empty() && text.back() == c;
}

template <typename S>
bool BeginsWith(const S& text, typename S::value_type c) {
  return !text.empty() && text.front() == c;
}

// Applies the flags in a fixed order. It capitalizes, then drops a final . , ? or ! under
// kRemoveEndMark or kColon, then wraps the text in parentheses. Next it appends a colon, an
// exclamation mark and a trailing blank, and finally prepends a blank. Example: hello. with
// kCapitalize and kColon gives Hello:, and with kParentheses added it gives (Hello):.
template <typename S>
void ManipulateUnits(S& text, uint64_t flags) {
  using Char = typename S::value_type;
  // Emptiness is judged before any change, so an empty text never gains a colon, exclamation mark
  // or trailing blank, even after parentheses add units.
  const bool was_empty = text.empty();
  if ((flags & kCapitalize) && !was_empty) CapitalizeFirst(text);
  if ((flags & (kRemoveEndMark | kColon)) && !was_empty) {
    Char last = text.back();
    if (last == Char('.') || last == Char(',') || last == Char('?') || last == Char('!')) {
      text.pop_back();
    }
  }
  bool skip_to_blank = false;
  if (flags & kParentheses) {
    // An empty text becomes () and skips the suffix steps; with kLeadingBlank it ends as a blank
    // followed by ().
    if (was_empty) {
      text.push_back(Char('('));
      text.push_back(Char(')'));
      skip_to_blank = true;
    } else {
      if (!BeginsWith(text, Char('('))) text.insert(text.begin(), Char('('));
      if (!EndsWith(text, Char(')'))) text.push_back(Char(')'));
    }
  }
  if (!skip_to_blank && !was_empty) {
    if ((flags & kColon) && !EndsWith(text, Char(':'))) text.push_back(Char(':'));
    if ((flags & kExclamation) && !EndsWith(text, Char('!'))) text.push_back(Char('!'));
    if ((flags & kTrailingBlank) && !EndsWith(text, Char(' '))) text.push_back(Char(' '));
  }
  // The leading blank comes last, so it sits outside any parentheses; an empty text without
  // kParentheses becomes a single blank.
  if (flags & kLeadingBlank) {
    if (was_empty) {
      text.push_back(Char(' '));
    } else if (!BeginsWith(text, Char(' '))) {
      text.insert(text.begin(), Char(' '));
    }
  }
}

// Number of units the text keeps after its trailing zeros are removed, or
// `length` when the rule leaves it alone.
template <typename Char>
std::size_t KeptAfterZeroRemoval(const Char* text, std::size_t length) {
  // Only a text that ends in 0 and has a '.' with no exponent after it is cut. Example: 1.500
  // keeps 3 units (1.5) and 2.000 keeps 1 (2), while 100 and 1.0e10 are unchanged.
  if (length == 0 || text[length - 1] != Char('0')) return length;
  std::size_t point = length;
  for (std::size_t i = length; i > 0; --i) {
    if (text[i - 1] == Char('.')) {
      point = i - 1;
      break;
    }
  }
  if (point == length) return length;
  // An e or E after the point means the trailing zeros belong to an exponent, so nothing is cut.
  for (std::size_t i = point + 1; i < length; ++i) {
    if (text[i] == Char('e') || text[i] == Char('E')) return length;
  }
  std::size_t end = length;
  while (end > 0 && text[end - 1] == Char('0')) --end;
  // The walk stops at the '.' at the latest.
  if (end > 0 && (text[end - 1] == Char('.') || text[end - 1] == Char(','))) --end;
  return end;
}

template <typename Char>
void RemoveZerosC(Char* text) {
  if (text == nullptr) return;
  std::size_t length = CLength(text);
  // The text is cut in place by writing a terminator, so it never grows.
  text[KeptAfterZeroRemoval(text, length)] = 0;
}

template <typename S>
void RemoveZerosS(S& text) {
  // The C-text rule ends the text at its first zero unit.
  std::size_t length = CLength(text.c_str());
  text.resize(KeptAfterZeroRemoval(text.c_str(), length));
}

// Copies non-overlapping matches, left to right, into a new buffer, so replacement text is never
// rescanned. Example: aaa with find aa and replacement b gives ba. An empty find or no match
// leaves text untouched.
template <typename S>
void ReplaceAll(S& text, const S& find, const S& replacement) {
  if (find.empty()) return;
  std::size_t pos = text.find(find);
  if (pos == S::npos) return;
  S result;
  result.reserve(text.size());
  std::size_t from = 0;
  while (pos != S::npos) {
    result.append(text, from, pos - from);
    result.append(replacement);
    from = pos + find.size();
    pos = text.find(find, from);
  }
  result.append(text, from, S::npos);
  text.swap(result);
}

template <typename S>
uint64_t CountOf(const S& text, typename S::value_type c) {
  return static_cast<uint64_t>(std::count(text.begin(), text.end(), c));
}

// Lowers unit by unit with the ctype facet of the global locale, so the length and the positions
// match the input.
template <typename S>
S LowerByLocale(const S& text) {
  using Char = typename S::value_type;
  const auto& facet = std::use_facet<std::ctype<Char>>(std::locale());
  S lower(text);
  if (!lower.empty()) facet.tolower(&lower[0], &lower[0] + lower.size());
  return lower;
}

template <typename S>
uint64_t FindNoCase(const S& text, const S& find) {
  // An empty find matches at 0; a find longer than text, or no match, gives the largest uint64_t
  // value.
  if (find.empty()) return 0;
  if (find.size() > text.size()) return std::numeric_limits<uint64_t>::max();
  std::size_t pos = LowerByLocale(text).find(LowerByLocale(find));
  return pos == S::npos ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(pos);
}

constexpr char kRandomAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "`~!@#$%^&*()-=[]{};:'\"<>,./?|\" ";
// The first 62 alphabet entries are the digits and letters used when only letters and digits are
// asked for.
constexpr std::size_t kAlnumCount = 62;
constexpr std::size_t kAllCount = sizeof(kRandomAlphabet) - 1;
static_assert(kAllCount == 93, "the random alphabet holds 93 characters");

}  // namespace

char* strsaveStrNew(const char* text) { return SaveNew(text); }
wchar_t* strsaveStrNew(const wchar_t* text) { return SaveNew(text); }

void strtrim(char* destination, const char* source) { TrimInto(destination, source, Empty); }
void wstrtrim(wchar_t* destination, const wchar_t* source) {
  TrimInto(destination, source, EmptyW);
}

std::string trim(const std::string& text) { return TrimBlanks(text); }
std::wstring trim(const std::wstring& text) { return TrimBlanks(text); }

void Manipulate(std::string& text, uint64_t flags) {
  // Valid UTF-8 is edited as wide text, so capitalizing and the end checks see whole characters
  // rather than single bytes.
  if (Convert::IsUTF8(text.c_str())) {
    std::wstring wide = Convert::internal::DecodeNarrow(text.c_str());
    ManipulateUnits(wide, flags);
    text = Convert::internal::EncodeUtf8(wide.c_str());
    return;
  }
  ManipulateUnits(text, flags);
}

void Manipulate(std::wstring& text, uint64_t flags) { ManipulateUnits(text, flags); }

void RemoveZerosFromFloatString(char* text) { RemoveZerosC(text); }
void RemoveZerosFromFloatString(wchar_t* text) { RemoveZerosC(text); }
void RemoveZerosFromFloatString(std::string& text) { RemoveZerosS(text); }
void RemoveZerosFromFloatString(std::wstring& text) { RemoveZerosS(text); }

void Replace(std::string& text, const std::string& find, const std::string& replacement) {
  ReplaceAll(text, find, replacement);
}

void Replace(std::wstring& text, const std::wstring& find, const std::wstring& replacement) {
  ReplaceAll(text, find, replacement);
}

// Example: text x{a}y{b, with open { and close } and a function that returns upper case, gives
// xAy{b. An open marker that has no close after it is copied unchanged.
std::string Replace(const std::string& text, const std::string& open, const std::string& close,
                    std::function<std::string(const std::string&)> function) {
  // Two empty markers would match endlessly at one place.
  if (open.empty() && close.empty()) return text;
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t open_at = text.find(open, pos);
    if (open_at == std::string::npos) break;
    result.append(text, pos, open_at - pos);
    std::size_t inner = open_at + open.size();
    std::size_t close_at = text.find(close, inner);
    if (close_at == std::string::npos) {
      result.append(text, open_at, std::string::npos);
      return result;
    }
    // Calling an empty std::function throws std::bad_function_call.
    result += function(text.substr(inner, close_at - inner));
    // At least one marker is non-empty, so this always moves on.
    pos = close_at + close.size();
  }
  if (pos < text.size()) result.append(text, pos, std::string::npos);
  return result;
}

void ReplaceYear(std::string& text) {
  ReplaceAll(text, std::string("$(PROGRAM_VERSION)"),
             std::string(TypesDll::internal::kProductYearText));
}
void ReplaceYear(std::wstring& text) {
  ReplaceAll(text, std::wstring(L"$(PROGRAM_VERSION)"),
             std::wstring(TypesDll::internal::kProductYearTextW));
}

void Remove(std::string& text, const std::set<char>& characters) {
  for (char c : characters) {
    // Bytes of 0x80 and above are skipped, so multi-byte characters keep all their bytes.
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
  }
}

void Remove(std::wstring& text, const std::set<wchar_t>& characters) {
  for (wchar_t c : characters) text.erase(std::remove(text.begin(), text.end(), c), text.end());
}

std::string to_lower(const std::string& text) {
  std::string lower(text);
  // Each byte is lowered on its own through std::tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::wstring to_lower(const std::wstring& text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

std::string generate_random(int count, bool lettersAndDigitsOnly) {
  // A negative count throws std::length_error, and zero gives an empty text.
  if (count < 0) throw std::length_error("generate_random: negative count");
  // glibc keeps one generator state per process, so seeding once serves
  // every thread. The flag is atomic only to keep the first call race-free
  // as far as the language goes; two first calls may still both seed.
  static std::atomic<bool> seeded{false};
  if (!seeded.exchange(true)) {
    // The seed is the process id multiplied by the current time in seconds.
    auto seed = static_cast<unsigned>(platform::CurrentProcessId()) *
                static_cast<unsigned>(std::time(nullptr));
    std::srand(seed);
  }
  const std::size_t alphabet = lettersAndDigitsOnly ? kAlnumCount : kAllCount;
  std::string text(static_cast<std::size_t>(count), '\0');
  // Each character is a std::rand value taken modulo the alphabet size, which is 62 or 93.
  for (char& c : text) c = kRandomAlphabet[static_cast<std::size_t>(std::rand()) % alphabet];
  return text;
}

// Only the single unit 0xA0 is replaced with a space.
void replace_html_spaces(std::string& text) { std::replace(text.begin(), text.end(), '\xA0', ' '); }
void replace_html_spaces(std::wstring& text) {
  std::replace(text.begin(), text.end(), wchar_t(0xA0), wchar_t(' '));
}

bool isEqualNoCase(const std::string& a, const std::string& b) {
  // Texts of different lengths give false before any lowering is done.
  return a.size() == b.size() && LowerByLocale(a) == LowerByLocale(b);
}

bool isEqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && LowerByLocale(a) == LowerByLocale(b);
}

bool isEqual(const std::string& narrow, const std::wstring& wide) {
  // Narrow text that is not UTF-8 must also equal the ANSI encoding of wide. In both cases the
  // decoded narrow text must equal wide.
  std::wstring decoded = Convert::internal::DecodeNarrow(narrow.c_str());
  if (!Convert::IsUTF8(narrow.c_str()) && Convert::internal::EncodeAnsi(wide.c_str()) != narrow) {
    return false;
  }
  return decoded == wide;
}

uint64_t findNoCase(const std::string& text, const std::string& find) {
  return FindNoCase(text, find);
}

uint64_t findNoCase(const std::wstring& text, const std::wstring& find) {
  return FindNoCase(text, find);
}

bool isLastChar(const std::string& text, char c) { return EndsWith(text, c); }
bool isLastChar(const std::wstring& text, wchar_t c) { return EndsWith(text, c); }

uint64_t count(const std::string& text, char c) { return CountOf(text, c); }
uint64_t count(const std::wstring& text, wchar_t c) { return CountOf(text, c); }

}  // namespace String
}  // namespace TypesDll
