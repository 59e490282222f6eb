#include "Types/Base/Format.h"

#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/Format.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace String {
namespace {

// "%f" of a double without trailing zeros: 1.5 gives "1.5", 2.0 gives "2".
// to_chars prints what "%f" prints in the "C" locale, whatever locale the
// process has set.
std::string FloatText(double v) {
  char buffer[512];  // the fixed form of the largest double needs 316 characters
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return std::string();
  std::string text(buffer, result.ptr);
  if (!text.empty() && text.back() == '0') RemoveZerosFromFloatString(text);
  return text;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The numeric kinds print the same characters narrow and wide.
std::string NumberText(const any& a) {
  switch (a.kind) {
    case any::kInt:
      return std::to_string(a.value.i);
    case any::kFloat:
      return FloatText(static_cast<double>(a.value.f));
    case any::kDouble:
      return FloatText(a.value.d);
    case any::kInt64:
      return std::to_string(a.value.i64);
    case any::kUInt64:
      return std::to_string(a.value.u64);
    default:
      return std::string();
  }
}

template <typename S>
S ArgumentText(const any& a);

template <>
std::string ArgumentText<std::string>(const any& a) {
  return a.toString();
}

template <>
std::wstring ArgumentText<std::wstring>(const any& a) {
  return a.toWString();
}

template <typename S>
S Placeholder(int index) {
  std::string digits = "{" + std::to_string(index) + "}";
  return S(digits.begin(), digits.end());
}

template <typename Char>
bool IsDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

template <typename Char>
const Char* Braces();
template <>
const char* Braces<char>() {
  return "{}";
}
template <>
const wchar_t* Braces<wchar_t>() {
  return L"{}";
}

// Removes every "{" digits "}" in one left-to-right pass (what replacing all
// matches of \{[0-9]+\} does): text that closes up after a removal is not
// examined again.
template <typename S>
void RemoveNumberedPlaceholders(S& text) {
  using Char = typename S::value_type;
  std::size_t open = text.find(Char('{'));
  if (open == S::npos) return;
  S result;
  result.reserve(text.size());
  std::size_t from = 0;
  while (open != S::npos) {
    std::size_t end = open + 1;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end > open + 1 && end < text.size() && text[end] == Char('}')) {
      result.append(text, from, open - from);
      from = end + 1;
      open = text.find(Char('{'), from);
    } else {
      open = text.find(Char('{'), open + 1);
    }
  }
  if (from == 0) return;
  result.append(text, from, S::npos);
  text.swap(result);
}

// The step-by-step form of formatArguments: each argument in turn replaces
// the first "{i}" of the text as it stands (which may lie in the text of an
// earlier argument), then the leftovers go.
template <typename S>
void FillArguments(S& text, int count, const any* const* args) {
  for (int i = 0; i < count; ++i) {
    S placeholder = Placeholder<S>(i);
    std::size_t at = text.find(placeholder);
    if (at == S::npos) continue;
    text.replace(at, placeholder.size(), ArgumentText<S>(*args[i]));
  }
  RemoveNumberedPlaceholders(text);
}

// The most arguments the one-pass form handles.
constexpr int kMaxOnePassArguments = 16;

// formatArguments in one pass over `pattern` into a reserved result, for the
// usual case in which the replacements cannot interact: no argument text
// holds a brace, and no replaced placeholder follows a "{" or a digit (only
// then could an argument's digits close up with the text around it into a
// new placeholder). False, with `out` untouched, when that does not hold;
// the step-by-step form then gives the result.
template <typename S>
bool FormatOnePass(const S& pattern, int count, const any* const* args, S* out) {
  using Char = typename S::value_type;
  if (count > kMaxOnePassArguments) return false;
  struct Piece {
    std::size_t begin;  // of the placeholder in `pattern`
    std::size_t end;    // one past its "}"
    int argument;       // -1: removed
  };
  std::vector<Piece> pieces;
  S texts[kMaxOnePassArguments];
  bool used[kMaxOnePassArguments] = {};
  std::size_t added = 0;
  for (std::size_t open = pattern.find(Char('{')); open != S::npos;) {
    std::size_t end = open + 1;
    while (end < pattern.size() && IsDigit(pattern[end])) ++end;
    if (end == open + 1 || end >= pattern.size() || pattern[end] != Char('}')) {
      open = pattern.find(Char('{'), open + 1);
      continue;
    }
    // "{i}" spells i without leading zeros.
    const std::size_t digits = end - open - 1;
    int argument = -1;
    if (digits <= 2 && (digits == 1 || pattern[open + 1] != Char('0'))) {
      int index = 0;
      for (std::size_t k = open + 1; k < end; ++k) index = index * 10 + (pattern[k] - Char('0'));
      if (index < count && !used[index]) argument = index;
    }
    if (argument >= 0) {
      if (open > 0 && (pattern[open - 1] == Char('{') || IsDigit(pattern[open - 1]))) return false;
      S text = ArgumentText<S>(*args[argument]);
      if (text.find_first_of(Braces<Char>()) != S::npos) return false;
      added += text.size();
      texts[argument] = std::move(text);
      used[argument] = true;
    }
    pieces.push_back(Piece{open, end + 1, argument});
    open = pattern.find(Char('{'), end + 1);
  }
  S result;
  result.reserve(pattern.size() + added);
  std::size_t from = 0;
  for (const Piece& piece : pieces) {
    result.append(pattern, from, piece.begin - from);
    if (piece.argument >= 0) result += texts[piece.argument];
    from = piece.end;
  }
  result.append(pattern, from, S::npos);
  *out = std::move(result);
  return true;
}

template <typename S>
S FormatPattern(const S& pattern, int count, const any* const* args) {
  S result;
  if (FormatOnePass(pattern, count, args, &result)) return result;
  result = pattern;
  FillArguments(result, count, args);
  return result;
}

// Copies only the member that the kind names.
void CopyNamedMember(any& to, const any& from) {
  switch (from.kind) {
    case any::kWideText:
      to.wtext = from.wtext;
      break;
    case any::kText:
      to.text = from.text;
      break;
    default:
      to.value = from.value;
      break;
  }
}

// format never fails: a text that cannot be had for want of memory is
// empty.
template <typename S, typename... Args>
S Format(const S& pattern, const Args&... args) {
  return ::TypesDll::internal::OrOnExceptionInMemory(S(), [&] {
    const any* list[] = {&args...};
    return FormatPattern(pattern, static_cast<int>(sizeof...(Args)), list);
  });
}

}  // namespace

any::any(const any& other) : kind(other.kind) { CopyNamedMember(*this, other); }

any& any::operator=(const any& other) {
  // Copied apart before it is swapped in, so the members the other's kind
  // does not name end up empty, as in a copy. Given itself, it keeps those
  // members too.
  if (this == &other) return *this;
  any copy(other);
  swap(copy);
  return *this;
}

void any::swap(any& other) noexcept {
  std::swap(kind, other.kind);
  std::swap(value, other.value);
  text.swap(other.text);
  wtext.swap(other.wtext);
}

// The conversions throw when memory runs out, so that format fails as a
// whole instead of leaving an argument out.
std::string any::toString() const {
  switch (kind) {
    case kWideText:
      return Convert::internal::EncodeUtf8(wtext.c_str());
    case kText:
      return text;
    default:
      return NumberText(*this);
  }
}

std::wstring any::toWString() const {
  switch (kind) {
    case kWideText:
      return wtext;
    case kText:
      return Convert::internal::DecodeNarrow(text.c_str());
    default:
      return Widen(NumberText(*this));
  }
}

void formatArguments(std::wstring& text, int count, const any* const* args) {
  text = FormatPattern(text, count, args);
}

void formatArguments(std::string& text, int count, const any* const* args) {
  text = FormatPattern(text, count, args);
}

void formatArgumentsStepwise(std::wstring& text, int count, const any* const* args) {
  FillArguments(text, count, args);
}

void formatArgumentsStepwise(std::string& text, int count, const any* const* args) {
  FillArguments(text, count, args);
}

std::wstring format(const std::wstring& p, const any& a0) { return Format(p, a0); }
std::wstring format(const std::wstring& p, const any& a0, const any& a1) {
  return Format(p, a0, a1);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2) {
  return Format(p, a0, a1, a2);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3) {
  return Format(p, a0, a1, a2, a3);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4) {
  return Format(p, a0, a1, a2, a3, a4);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5) {
  return Format(p, a0, a1, a2, a3, a4, a5);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6, const any& a7) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6, a7);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6, const any& a7,
                    const any& a8) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6, a7, a8);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6, const any& a7,
                    const any& a8, const any& a9) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6, const any& a7,
                    const any& a8, const any& a9, const any& a10) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
std::wstring format(const std::wstring& p, const any& a0, const any& a1, const any& a2,
                    const any& a3, const any& a4, const any& a5, const any& a6, const any& a7,
                    const any& a8, const any& a9, const any& a10, const any& a11) {
  return Format(p, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);
}

std::string format(const std::string& p, const any& a0) { return Format(p, a0); }
std::string format(const std::string& p, const any& a0, const any& a1) { return Format(p, a0, a1); }
std::string format(const std::string& p, const any& a0, const any& a1, const any& a2) {
  return Format(p, a0, a1, a2);
}
std::string format(const std::string& p, const any& a0, const any& a1, const any& a2,
                   const any& a3) {
  return Format(p, a0, a1, a2, a3);
}
std::string format(const std::string& p, const any& a0, const any& a1, const any& a2, const any& a3,
                   const any& a4) {
  return Format(p, a0, a1, a2, a3, a4);
}

}  // namespace String
}  // namespace TypesDll
