// Cutting a formula text into tokens, in four stages: pieces at white space
// and around quoted texts and bracketed names; separators and operators cut
// out of the pieces; each piece classified into a token; white space dropped
// or, between the words of a name, folded into the name.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace {

using internal::IsFormulaSpace;

constexpr size_t kNone = std::wstring::npos;

struct Piece {
  size_t start;
  size_t length;
};

bool IsQuoteOrBracket(wchar_t c) { return c == L'"' || c == L'[' || c == L']'; }

// Stage 1. Every scan ahead is remembered and reused while it still lies
// ahead, so a long text with many quotes is cut in linear time.
class Cutter {
 public:
  explicit Cutter(const std::wstring& text) : text_(text) {
    for (wchar_t c : text_) Count(c, +1);
  }

  std::vector<Piece> Cut() {
    const size_t n = text_.size();
    while (pos_ < n) {
      const wchar_t c = text_[pos_];
      if (c == L'"' || c == L'[') {
        const wchar_t close = c == L'"' ? L'"' : L']';
        size_t i = pos_ + 1;
        while (i < n && !(text_[i] == close && text_[i - 1] != L'\\')) ++i;
        if (i == n) throw FormulaException(c == L'"' ? 1981 : 1980, Rest());
        Take(i + 1 - pos_);
        continue;
      }
      if (c == L']') throw FormulaException(1980, Rest());
      const size_t space = NextSpace();
      if (space == kNone) {
        CheckBalance();
        Take(n - pos_);
        continue;
      }
      const size_t space_end = SpaceEnd(space);
      if (space_end == n) CheckBalance();
      if (space > pos_) {
        const size_t special = NextQuoteOrBracket();
        if (special < space) {
          Take(special - pos_);
          continue;
        }
        Take(space - pos_);
      }
      Take(space_end - pos_);
    }
    return std::move(pieces_);
  }

 private:
  void Count(wchar_t c, int delta) {
    if (c == L'"') quotes_ += delta;
    if (c == L'[') opens_ += delta;
    if (c == L']') closes_ += delta;
  }

  Position Rest() const { return {pos_, text_.size()}; }

  // Quotes and brackets of the unread rest must pair up.
  void CheckBalance() const {
    if (quotes_ % 2 != 0) throw FormulaException(1981, Rest());
    if (opens_ % 2 != 0 || closes_ % 2 != 0) throw FormulaException(1980, Rest());
  }

  void Take(size_t length) {
    pieces_.push_back({pos_, length});
    for (size_t i = pos_; i < pos_ + length; ++i) Count(text_[i], -1);
    pos_ += length;
  }

  // A scan from F that found S (or nothing) answers for every position from
  // F up to S (or the end), so each character is scanned once.
  size_t NextSpace() {
    if (!Answers(space_from_, space_)) {
      space_from_ = pos_;
      space_ = Scan(pos_, IsFormulaSpace);
      space_end_ = kNone;
    }
    return space_;
  }

  size_t SpaceEnd(size_t space) {
    if (space_end_ == kNone) {
      space_end_ = space;
      while (space_end_ < text_.size() && IsFormulaSpace(text_[space_end_])) ++space_end_;
    }
    return space_end_;
  }

  size_t NextQuoteOrBracket() {
    if (!Answers(special_from_, special_)) {
      special_from_ = pos_;
      special_ = Scan(pos_, IsQuoteOrBracket);
    }
    return special_;
  }

  bool Answers(size_t from, size_t found) const {
    return from != kNone && from <= pos_ && (found == kNone || found >= pos_);
  }

  template <typename Predicate>
  size_t Scan(size_t from, Predicate matches) const {
    for (size_t i = from; i < text_.size(); ++i) {
      if (matches(text_[i])) return i;
    }
    return kNone;
  }

  const std::wstring& text_;
  std::vector<Piece> pieces_;
  size_t pos_ = 0;
  // Quotes and brackets not yet taken into pieces.
  long quotes_ = 0;
  long opens_ = 0;
  long closes_ = 0;
  // The last scans ahead: where each started and what it found.
  size_t space_from_ = kNone;
  size_t space_ = kNone;
  size_t space_end_ = kNone;
  size_t special_from_ = kNone;
  size_t special_ = kNone;
};

// Stage 2: every match of `find` cut out of the pieces that are not quoted
// texts or bracketed names.
template <typename Find>
std::vector<Piece> CutOut(const std::wstring& text, const std::vector<Piece>& pieces, Find find) {
  std::vector<Piece> out;
  out.reserve(pieces.size() * 2);
  for (const Piece& piece : pieces) {
    const wchar_t first = text[piece.start];
    if (first == L'"' || first == L'[') {
      out.push_back(piece);
      continue;
    }
    const std::wstring_view view(text.data() + piece.start, piece.length);
    size_t from = 0;
    while (from < view.size()) {
      const auto [at, length] = find(view, from);
      if (at == kNone) break;
      if (at == 0 && length == view.size()) break;  // the whole piece
      if (at > from) out.push_back({piece.start + from, at - from});
      out.push_back({piece.start + at, length});
      from = at + length;
    }
    if (from < view.size()) out.push_back({piece.start + from, view.size() - from});
  }
  return out;
}

bool IsOperatorText(std::wstring_view text) {
  const auto [at, length] = internal::FindOperator(text, 0);
  return at == 0 && length == text.size();
}

bool IsSpaceText(std::wstring_view text) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (!IsFormulaSpace(c)) return false;
  }
  return true;
}

// The name inside "[...]": each backslash before a "]" is dropped, from the
// left, up to the first "]" without one. Built in one pass: the unit before
// a "]" is the one just copied, so dropping it is a pop.
std::wstring BracketedName(std::wstring_view piece) {
  if (piece.size() < 2) return std::wstring();
  const std::wstring_view inner = piece.substr(1, piece.size() - 2);
  std::wstring name;
  name.reserve(inner.size());
  size_t i = 0;
  for (; i < inner.size(); ++i) {
    if (inner[i] == L']') {
      if (name.empty() || inner[i - 1] != L'\\') break;
      name.pop_back();
    }
    name.push_back(inner[i]);
  }
  name.append(inner.substr(i));
  return name;
}

template <typename T>
void Append(std::vector<std::shared_ptr<Token>>& tokens, Position position,
            const std::wstring& text) {
  auto token = std::make_shared<T>();
  token->position = position;
  token->setText(text);
  tokens.push_back(std::move(token));
}

// Stage 3: one token per piece (two for a number with its unit).
void Classify(const std::wstring& text, const Piece& piece,
              std::vector<std::shared_ptr<Token>>& tokens) {
  const std::wstring_view view(text.data() + piece.start, piece.length);
  const Position position{piece.start, piece.start + piece.length};
  const std::wstring whole(view);
  if (IsSpaceText(view)) return Append<WhiteSpace>(tokens, position, whole);
  if (view.size() == 1 && (view[0] == L'(' || view[0] == L')' || view[0] == L',')) {
    return Append<Separator>(tokens, position, whole);
  }
  if (internal::IsUnitText(view)) return Append<UnitKeyword>(tokens, position, whole);
  if (internal::IsFunctionText(view)) return Append<FunctionKeyword>(tokens, position, whole);
  if (IsOperatorText(view)) return Append<Operator>(tokens, position, whole);
  if (internal::IsNumberText(view)) return Append<NumericLiteral>(tokens, position, whole);
  if (internal::IsStringText(view)) return Append<StringLiteral>(tokens, position, whole);
  const size_t number = internal::NumberPrefixLength(view);
  if (number > 0 && internal::IsUnitText(view.substr(number))) {
    const uint64_t split = piece.start + number;
    Append<NumericLiteral>(tokens, {piece.start, split}, std::wstring(view.substr(0, number)));
    return Append<UnitKeyword>(tokens, {split, position.second}, std::wstring(view.substr(number)));
  }
  Append<Identifier>(tokens, position, view[0] == L'[' ? BracketedName(view) : whole);
}

bool Is(const std::shared_ptr<Token>& token, const std::type_info& type) {
  const Token* held = token.get();
  return held && typeid(*held) == type;
}

}  // namespace

void Formula::tokenize() {
  std::vector<Piece> pieces = Cutter(text).Cut();
  pieces = CutOut(text, pieces, internal::FindSeparator);
  pieces = CutOut(text, pieces, internal::FindOperator);
  tokens.reserve(tokens.size() + pieces.size());
  for (const Piece& piece : pieces) Classify(text, piece, tokens);

  // Stage 4. White space between a name and a name or number joins them into
  // one name ("Wall height 2"); any other white space goes. A joined name
  // stays a name, so it may go on joining: each kept entry first records the
  // run of tokens it spans, and each run is joined once at the end, which
  // keeps a name of many words linear.
  struct Run {
    size_t first;
    size_t last;
  };
  std::vector<Run> kept;
  kept.reserve(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!Is(tokens[i], typeid(WhiteSpace))) {
      kept.push_back({i, i});
      continue;
    }
    if (kept.empty() || i + 1 == tokens.size()) continue;
    const std::shared_ptr<Token>& next = tokens[i + 1];
    const bool name_before =
        kept.back().first != kept.back().last || Is(tokens[kept.back().first], typeid(Identifier));
    if (!name_before || !(Is(next, typeid(Identifier)) || Is(next, typeid(NumericLiteral)))) {
      continue;
    }
    kept.back().last = ++i;
  }
  // Built aside, so `tokens` stays whole should building fail.
  std::vector<std::shared_ptr<Token>> joined;
  joined.reserve(kept.size());
  for (const Run& run : kept) {
    if (run.first == run.last) {
      joined.push_back(tokens[run.first]);
      continue;
    }
    size_t length = 0;
    for (size_t k = run.first; k <= run.last; ++k) length += tokens[k]->text.size();
    std::wstring text;
    text.reserve(length);
    for (size_t k = run.first; k <= run.last; ++k) text += tokens[k]->text;
    auto name = std::make_shared<Identifier>();
    name->position = {tokens[run.first]->position.first, tokens[run.last]->position.second};
    name->setText(text);
    joined.push_back(std::move(name));
  }
  tokens = std::move(joined);
}

void Formula::processFormula(bool tokensOnly) {
  tokenize();
  if (!tokensOnly) parse();
}

bool Formula::isIdentifier() const {
  return tokens.size() == 1 && Is(tokens.front(), typeid(Identifier));
}

}  // namespace Property
}  // namespace TypesDll
