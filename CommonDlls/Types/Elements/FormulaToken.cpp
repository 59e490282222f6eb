/*
 * Decides which kind of token a piece of formula text is, and fills in each token once its text is
 * known. The tokenizer asks the internal predicates (unit, function, number, string) and the
 * separator and operator finders to classify and cut the text. It then creates the token and calls
 * its setText, which reads the same constant tables to fill type, precedence, kind, argument
 * count, value or unit. Each getStrs builds its set from a table once, on first call, and returns
 * a copy.
 */
#include "Types/Elements/FormulaToken.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "Types/Base/internal/NumberScan.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace {

// One operator text with the three values that Operator::setText copies into the token; rows are
// matched by exact text.
struct OperatorRow {
  std::wstring_view text;
  int32_t type;
  int32_t precedence;
  bool leftAssociative;
};

// "^" is the only right-associative row; the comparisons share 9 and the equality tests 10.
constexpr OperatorRow kOperators[] = {
    {L"+", 1, 6, true},  {L"-", 2, 6, true},   {L"*", 3, 5, true},    {L"/", 4, 5, true},
    {L"^", 5, 4, false}, {L"=", 6, 10, true},  {L">", 7, 9, true},    {L">=", 8, 9, true},
    {L"<", 9, 9, true},  {L"<=", 10, 9, true}, {L"!=", 11, 10, true},
};

struct FunctionRow {
  std::wstring_view name;
  int32_t kind;
  int32_t argumentCount;
  const wchar_t* help;
};

// Names are stored in upper case because FindFunction upper-cases only the input; a lower-case
// letter here could never match.
constexpr FunctionRow kFunctions[] = {
    {L"SIN", 1, 1, L"Sin(<Angle>)"},
    {L"COS", 2, 1, L"Cos(<Angle>)"},
    {L"TAN", 3, 1, L"Tan(<Angle>)"},
    {L"ASIN", 4, 1, L"Asin(<Value>)"},
    {L"ACOS", 5, 1, L"Acos(<Value>)"},
    {L"ATAN", 6, 1, L"Atan(<Value>)"},
    {L"PI", 7, 0, L"Pi()"},
    {L"AND", 8, 2, L"And(<Statement 1>, <Statement 2>)"},
    {L"OR", 9, 2, L"Or(<Statement 1>, <Statement 2>)"},
    {L"NOT", 10, 1, L"Not(<Statement>)"},
    {L"IF", 11, 3, L"If(<Condition>, <Value if true>, <Value if false>)"},
    {L"SQRT", 12, 1, L"Sqrt(<Value>)"},
    {L"EXP", 13, 1, L"Exp(<Value>)"},
    {L"LOG", 14, 1, L"Log(<Value>)"},
    {L"LN", 15, 1, L"Ln(<Value>)"},
    {L"ABS", 16, 1, L"Abs(<Value>)"},
    {L"ROUND", 17, 1, L"Round(<Value>)"},
    {L"ROUNDUP", 18, 1, L"RoundUp(<Value>)"},
    {L"ROUNDDOWN", 19, 1, L"RoundDown(<Value>)"},
};

constexpr const wchar_t* kUnitNames[] = {
    L"mm",  L"cm",  L"dm",  L"m",   L"km",  L"in", L"ft",  L"mm2", L"cm2",    L"dm2", L"m2",
    L"km2", L"in2", L"ft2", L"cm3", L"dm3", L"m3", L"in3", L"ft3", L"\u00B0", L"rad",
};

// Only 'a' to 'z' change; any other unit, such as an accented letter, is returned as it is.
wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

// The function row whose name equals `text` with ASCII letters compared
// without case, or null.
const FunctionRow* FindFunction(std::wstring_view text) {
  for (const FunctionRow& row : kFunctions) {
    // The length check comes first, so the indexed comparison below stays inside both views; "sin"
    // then matches "SIN".
    if (row.name.size() != text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < text.size() && same; ++i) same = AsciiUpper(text[i]) == row.name[i];
    if (same) return &row;
  }
  return nullptr;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The characters that "." does not match under match_not_dot_newline.
bool IsDotBreak(wchar_t c) {
  return c == L'\n' || c == L'\f' || c == L'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

namespace internal {

bool IsFormulaSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool IsUnitText(std::wstring_view text) {
  // The degree sign and "rad" take no prefix or exponent, so "rad2" is not a unit.
  if (text == L"\u00B0" || text == L"rad") return true;
  if (text.empty()) return false;
  std::wstring_view base = text;
  // One trailing 2 or 3 is dropped: "cm3" is tested as "cm", "m2" as "m".
  if (base.back() == L'2' || base.back() == L'3') base.remove_suffix(1);
  if (base == L"in" || base == L"ft" || base == L"m") return true;
  // A prefixed metre: "km2" becomes "km" and passes, while "xm" fails.
  return base.size() == 2 && base[1] == L'm' &&
         (base[0] == L'm' || base[0] == L'c' || base[0] == L'd' || base[0] == L'k');
}

bool IsFunctionText(std::wstring_view text) { return FindFunction(text) != nullptr; }

size_t NumberPrefixLength(std::wstring_view text) {
  size_t i = 0;
  // The optional sign is counted in the length, so "-12.5x" gives 5.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // At least one digit must come before any point: "+.5" gives 0, while "3." gives 2.
  if (i == digits) return 0;
  if (i < text.size() && text[i] == L'.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  return i;
}

bool IsNumberText(std::wstring_view text) {
  return !text.empty() && NumberPrefixLength(text) == text.size();
}

bool IsStringText(std::wstring_view text) {
  // A single quote character has size 1 and fails here, so it cannot be both the opening and the
  // closing quote.
  if (text.size() < 2 || text.front() != L'"' || text.back() != L'"') return false;
  // ".*" takes every inner character but a line break; the one before the
  // closing quote may also be taken by "[^\\]?", which accepts a line break.
  for (size_t i = 1; i + 2 < text.size(); ++i) {
    if (IsDotBreak(text[i])) return false;
  }
  return true;
}

std::pair<size_t, size_t> FindSeparator(std::wstring_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == L'(' || text[i] == L')' || text[i] == L',') return {i, 1};
  }
  return {std::wstring_view::npos, 0};
}

std::pair<size_t, size_t> FindOperator(std::wstring_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    // Bounded, so a "<" or "!" at the end never reads past the view.
    const bool equals_next = i + 1 < text.size() && text[i + 1] == L'=';
    switch (text[i]) {
      case L'+':
      case L'-':
      case L'/':
      case L'*':
      case L'^':
      case L'=':
        return {i, 1};
      case L'<':
      case L'>':
        // "<=" is taken as one two-unit match ahead of "<".
        return {i, equals_next ? 2 : 1};
      case L'!':
        // A bare "!" is not an operator, and the scan goes on past it.
        if (equals_next) return {i, 2};
        break;
      default:
        break;
    }
  }
  return {std::wstring_view::npos, 0};
}

}  // namespace internal

void Token::setText(const std::wstring& text) { this->text = text; }

void Separator::setText(const std::wstring& text) {
  Token::setText(text);
  // Only the three exact texts get a kind; anything else, including "", gives 0.
  kind = text == L"(" ? 1 : text == L")" ? 2 : text == L"," ? 3 : 0;
}

void Operator::setText(const std::wstring& text) {
  Token::setText(text);
  for (const OperatorRow& row : kOperators) {
    // Comparison is exact and case-sensitive; with no match the fields keep their earlier values.
    if (row.text == text) {
      type = row.type;
      precedence = row.precedence;
      leftAssociative = row.leftAssociative;
      return;
    }
  }
}

std::set<std::wstring> Operator::getStrs() {
  // A function-local static is built once, and its initialization is thread-safe in C++11 and
  // later.
  static const std::set<std::wstring> texts = [] {
    std::set<std::wstring> all;
    for (const OperatorRow& row : kOperators) all.emplace(row.text);
    return all;
  }();
  return texts;
}

void FunctionKeyword::setText(const std::wstring& text) {
  Token::setText(text);
  // Reset before the lookup, so an unknown name never keeps the kind of an earlier text.
  argumentCount = 1;
  kind = 0;
  if (const FunctionRow* row = FindFunction(text)) {
    kind = row->kind;
    argumentCount = row->argumentCount;
  }
}

std::set<std::wstring> FunctionKeyword::getStrs() {
  static const std::set<std::wstring> texts = [] {
    std::set<std::wstring> all;
    // The set holds the help texts, not the bare names.
    for (const FunctionRow& row : kFunctions) all.emplace(row.help);
    return all;
  }();
  return texts;
}

void NumericLiteral::setText(const std::wstring& text) {
  Token::setText(text);
  // The C library reads only ASCII into a number, so the text is narrowed up
  // to its first other unit; a zero unit ends it as it would end a C string.
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) {
    // Checking c <= 0 also stops at negative values where wchar_t is signed, not only at a zero
    // unit.
    if (c <= 0 || c > 0x7F) break;
    narrow.push_back(static_cast<char>(c));
  }
  const char* cursor = narrow.c_str();
  double parsed = 0.0;
  // Cleared so that an ERANGE left by an earlier call is not taken as this scan's.
  errno = 0;
  // Both throws come before the assignment, which is what keeps `value` unchanged on failure.
  if (!Convert::internal::ScanDouble(cursor, parsed)) throw std::invalid_argument("stod");
  if (errno == ERANGE) throw std::out_of_range("stod");
  value = parsed;
}

void StringLiteral::setText(const std::wstring& text) {
  Token::setText(text);
  // Read from the stored text: the argument may be `value`, emptied here.
  const std::wstring& stored = Token::text;
  value.clear();
  if (stored.size() < 2) return;
  // The quotes are skipped: for "a\"b" inside quotes the inner view is a\"b, and the value becomes
  // a"b.
  const std::wstring_view inner(stored.data() + 1, stored.size() - 2);
  value.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    // A backslash is dropped only when a quote follows it; a backslash at the end of the inner
    // text is kept.
    if (inner[i] == L'\\' && i + 1 < inner.size() && inner[i + 1] == L'"') continue;
    value.push_back(inner[i]);
  }
}

void UnitKeyword::setText(const std::wstring& text) {
  Token::setText(text);
  std::wstring_view base = text;
  int32_t exponent = 1;
  // "mm2" gives exponent 2 and base "mm"; only one trailing digit is read.
  if (!base.empty() && IsDigit(base.back())) {
    exponent = base.back() - L'0';
    base.remove_suffix(1);
  }
  using Prefix = SingleUnit::PrefixEnum;
  Prefix prefix = Prefix::None;
  // A bare "m" is the metre itself, not the milli prefix; "mm" takes Milli and leaves "m".
  if (!base.empty() && base != L"m") {
    switch (base.front()) {
      case L'c':
        prefix = Prefix::Centi;
        break;
      case L'd':
        prefix = Prefix::Deci;
        break;
      case L'k':
        prefix = Prefix::Kilo;
        break;
      case L'm':
        prefix = Prefix::Milli;
        break;
      default:
        break;
    }
    // A letter is stripped only when it is a prefix, so "in", "ft" and "rad" keep their whole
    // base.
    if (prefix != Prefix::None) base.remove_prefix(1);
  }
  using Name = SingleUnit::NameEnum;
  Name name = Name::None;
  if (base == L"m") name = Name::Metre;
  if (base == L"in") name = Name::Inch;
  if (base == L"ft") name = Name::Foot;
  if (base == L"\u00B0") name = Name::Degree;
  if (base == L"rad") name = Name::Radian;
  const SingleUnit single(name, prefix, exponent);
  // Keyed by dimension, so only the entry for this unit's dimension is replaced, and a second
  // setText overwrites that entry rather than adding another.
  unit[single.getDimension()] = single;
}

std::set<std::wstring> UnitKeyword::getStrs() {
  static const std::set<std::wstring> texts(std::begin(kUnitNames), std::end(kUnitNames));
  return texts;
}

}  // namespace Property
}  // namespace TypesDll
