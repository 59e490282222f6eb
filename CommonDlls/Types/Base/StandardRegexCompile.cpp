// Compiles an expression the way the standard library's facility does with
// its default options: the same tokens, the same automaton states in the same
// order (so the same state limit and the same first error), the same
// character sets. Where the standard compiler recurses once per nesting level
// and per term of a sequence, this one keeps an explicit stack, so no
// expression can exhaust the thread's stack.
#include <algorithm>
#include <cstring>
#include <locale>
#include <map>
#include <regex>
#include <unordered_map>

#include "Types/Base/internal/StandardRegex.h"

namespace TypesDll {
namespace internal {
namespace {

namespace rc = std::regex_constants;
using Traits = std::regex_traits<char>;
using ClassMask = Traits::char_class_type;

// The standard automaton's size limit; one state more is error_space.
constexpr std::size_t kStateLimit = 100000;

[[noreturn]] void Fail(rc::error_type code) { throw std::regex_error(code); }

enum class Token {
  kEof,
  kOrdChar,
  kHexNum,
  kBackref,
  kQuotedClass,
  kAnyChar,
  kLineBegin,
  kLineEnd,
  kWordBound,
  kClosure0,
  kClosure1,
  kOpt,
  kOr,
  kSubexprBegin,
  kSubexprNoGroupBegin,
  kLookaheadBegin,
  kSubexprEnd,
  kBracketBegin,
  kBracketNegBegin,
  kBracketEnd,
  kBracketDash,
  kCollSymbol,
  kEquivClassName,
  kCharClassName,
  kIntervalBegin,
  kIntervalEnd,
  kDupCount,
  kComma,
};

// The ECMAScript tokenizer. One token is always read ahead, and a token's
// value is kept until another token sets it, as the standard scanner does:
// both decide which error comes first.
class Scanner {
 public:
  Scanner(const char* begin, const char* end, const std::ctype<char>& ctype)
      : cur_(begin), end_(end), ctype_(ctype) {
    Advance();
  }

  Token token() const { return token_; }
  const std::string& value() const { return value_; }

  void Advance() {
    if (cur_ == end_) {
      token_ = Token::kEof;
      return;
    }
    switch (state_) {
      case State::kNormal:
        ScanNormal();
        break;
      case State::kInBracket:
        ScanInBracket();
        break;
      case State::kInBrace:
        ScanInBrace();
        break;
    }
  }

 private:
  enum class State { kNormal, kInBracket, kInBrace };

  // The character under the cursor; the zero that ends the pattern's text
  // at its end, which the standard scanner reads after "(".
  char Peek() const { return cur_ == end_ ? '\0' : *cur_; }

  void ScanNormal() {
    const char c = *cur_++;
    if (std::strchr("^$\\.*+?()[]{}|", ctype_.narrow(c, ' ')) == nullptr) {
      SetOrdChar(c);
      return;
    }
    if (c == '\\') {
      EatEscape();
      return;
    }
    switch (c) {
      case '(':
        if (Peek() == '?') {
          if (++cur_ == end_) Fail(rc::error_paren);
          if (*cur_ == ':') {
            ++cur_;
            token_ = Token::kSubexprNoGroupBegin;
          } else if (*cur_ == '=' || *cur_ == '!') {
            value_.assign(1, *cur_ == '=' ? 'p' : 'n');
            ++cur_;
            token_ = Token::kLookaheadBegin;
          } else {
            Fail(rc::error_paren);
          }
        } else {
          token_ = Token::kSubexprBegin;
        }
        return;
      case ')':
        token_ = Token::kSubexprEnd;
        return;
      case '[':
        state_ = State::kInBracket;
        if (cur_ != end_ && *cur_ == '^') {
          token_ = Token::kBracketNegBegin;
          ++cur_;
        } else {
          token_ = Token::kBracketBegin;
        }
        return;
      case '{':
        state_ = State::kInBrace;
        token_ = Token::kIntervalBegin;
        return;
      case '\0':
      case ']':
      case '}':
        SetOrdChar(c);
        return;
      default:
        break;
    }
    switch (ctype_.narrow(c, '\0')) {
      case '^':
        token_ = Token::kLineBegin;
        break;
      case '$':
        token_ = Token::kLineEnd;
        break;
      case '.':
        token_ = Token::kAnyChar;
        break;
      case '*':
        token_ = Token::kClosure0;
        break;
      case '+':
        token_ = Token::kClosure1;
        break;
      case '?':
        token_ = Token::kOpt;
        break;
      default:  // '|'
        token_ = Token::kOr;
        break;
    }
  }

  void ScanInBracket() {
    const char c = *cur_++;
    if (c == '-') {
      token_ = Token::kBracketDash;
    } else if (c == '[') {
      if (cur_ == end_) Fail(rc::error_brack);
      if (*cur_ == '.') {
        token_ = Token::kCollSymbol;
        EatClass(*cur_++);
      } else if (*cur_ == ':') {
        token_ = Token::kCharClassName;
        EatClass(*cur_++);
      } else if (*cur_ == '=') {
        token_ = Token::kEquivClassName;
        EatClass(*cur_++);
      } else {
        SetOrdChar(c);
      }
    } else if (c == ']') {
      token_ = Token::kBracketEnd;
      state_ = State::kNormal;
    } else if (c == '\\') {
      EatEscape();
    } else {
      SetOrdChar(c);
    }
  }

  void ScanInBrace() {
    const char c = *cur_++;
    if (ctype_.is(std::ctype_base::digit, c)) {
      token_ = Token::kDupCount;
      value_.assign(1, c);
      while (cur_ != end_ && ctype_.is(std::ctype_base::digit, *cur_)) value_ += *cur_++;
    } else if (c == ',') {
      token_ = Token::kComma;
    } else if (c == '}') {
      state_ = State::kNormal;
      token_ = Token::kIntervalEnd;
    } else {
      Fail(rc::error_badbrace);
    }
  }

  // After a backslash, in or out of brackets.
  void EatEscape() {
    if (cur_ == end_) Fail(rc::error_escape);
    const char c = *cur_++;
    const char* escaped = EscapedChar(ctype_.narrow(c, '\0'));
    if (escaped != nullptr && (c != 'b' || state_ == State::kInBracket)) {
      SetOrdChar(*escaped);
    } else if (c == 'b' || c == 'B') {
      token_ = Token::kWordBound;
      value_.assign(1, c == 'b' ? 'p' : 'n');
    } else if (c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W') {
      token_ = Token::kQuotedClass;
      value_.assign(1, c);
    } else if (c == 'c') {
      // "\cX" is the character X itself here, not a control character.
      if (cur_ == end_) Fail(rc::error_escape);
      SetOrdChar(*cur_++);
    } else if (c == 'x' || c == 'u') {
      value_.clear();
      const int digits = c == 'x' ? 2 : 4;
      for (int i = 0; i < digits; ++i) {
        if (cur_ == end_ || !ctype_.is(std::ctype_base::xdigit, *cur_)) Fail(rc::error_escape);
        value_ += *cur_++;
      }
      token_ = Token::kHexNum;
    } else if (ctype_.is(std::ctype_base::digit, c)) {
      value_.assign(1, c);
      while (cur_ != end_ && ctype_.is(std::ctype_base::digit, *cur_)) value_ += *cur_++;
      token_ = Token::kBackref;
    } else {
      SetOrdChar(c);
    }
  }

  static const char* EscapedChar(char c) {
    static const char kFrom[] = "0bfnrtv";
    static const char kTo[] = "\0\b\f\n\r\t\v";
    const char* at = c == '\0' ? nullptr : std::strchr(kFrom, c);
    return at == nullptr ? nullptr : kTo + (at - kFrom);
  }

  // "[:name:]", "[.name.]" or "[=name=]" after its "[" and `mark`.
  void EatClass(char mark) {
    value_.clear();
    while (cur_ != end_ && *cur_ != mark) value_ += *cur_++;
    if (cur_ == end_ || *cur_++ != mark || cur_ == end_ || *cur_++ != ']') {
      Fail(mark == ':' ? rc::error_ctype : rc::error_collate);
    }
  }

  void SetOrdChar(char c) {
    token_ = Token::kOrdChar;
    value_.assign(1, c);
  }

  const char* cur_;
  const char* end_;
  const std::ctype<char>& ctype_;
  State state_ = State::kNormal;
  Token token_ = Token::kEof;
  std::string value_;
};

// The set of one bracket expression or class escape, as the standard
// bracket matcher decides it for every byte.
class CharSetBuilder {
 public:
  CharSetBuilder(bool negated, const Traits& traits) : negated_(negated), traits_(traits) {}

  void AddChar(char c) { chars_.push_back(c); }

  std::string AddCollateElement(const std::string& name) {
    std::string element = traits_.lookup_collatename(name.begin(), name.end());
    if (element.empty()) Fail(rc::error_collate);
    chars_.push_back(element[0]);
    return element;
  }

  void AddEquivalenceClass(const std::string& name) {
    std::string element = traits_.lookup_collatename(name.begin(), name.end());
    if (element.empty()) Fail(rc::error_collate);
    equivalents_.push_back(traits_.transform_primary(element.begin(), element.end()));
  }

  // `negated`: "\D", "\S" or "\W" inside brackets.
  void AddCharacterClass(const std::string& name, bool negated) {
    const ClassMask mask = traits_.lookup_classname(name.begin(), name.end(), false);
    if (mask == ClassMask()) Fail(rc::error_collate);
    if (negated) {
      negated_classes_.push_back(mask);
    } else {
      classes_ |= mask;
    }
  }

  // Ranges compare the characters as the signed values of `char`.
  void MakeRange(char low, char high) {
    if (low > high) Fail(rc::error_range);
    ranges_.emplace_back(low, high);
  }

  std::bitset<256> Build() const {
    std::bitset<256> set;
    for (int byte = 0; byte < 256; ++byte) {
      set[static_cast<std::size_t>(byte)] = Contains(static_cast<char>(byte)) != negated_;
    }
    return set;
  }

 private:
  // The standard bracket matcher's test of one character; the traits are
  // asked only for the kinds of term the set has.
  bool Contains(char c) const {
    if (std::find(chars_.begin(), chars_.end(), c) != chars_.end()) return true;
    for (const auto& range : ranges_) {
      if (range.first <= c && c <= range.second) return true;
    }
    if (!(classes_ == ClassMask()) && traits_.isctype(c, classes_)) return true;
    if (!equivalents_.empty()) {
      const std::string primary = traits_.transform_primary(&c, &c + 1);
      if (std::find(equivalents_.begin(), equivalents_.end(), primary) != equivalents_.end()) {
        return true;
      }
    }
    for (const ClassMask& mask : negated_classes_) {
      if (!traits_.isctype(c, mask)) return true;
    }
    return false;
  }

  bool negated_;
  const Traits& traits_;
  std::vector<char> chars_;
  std::vector<std::pair<char, char>> ranges_;
  std::vector<std::string> equivalents_;
  std::vector<ClassMask> negated_classes_;
  ClassMask classes_{};
};

// A chain of states from `start` to `end`, whose `next` is still open.
struct Seq {
  std::int32_t start;
  std::int32_t end;
};

bool HasAlt(RegexOp op) {
  return op == RegexOp::kAlternative || op == RegexOp::kRepeat || op == RegexOp::kLookahead;
}

}  // namespace

class RegexCompiler {
 public:
  RegexCompiler(const std::string& pattern, StandardRegex& out)
      : out_(out),
        states_(out.states_),
        ctype_(std::use_facet<std::ctype<char>>(locale_)),
        scanner_(pattern.data(), pattern.data() + pattern.size(), ctype_) {
    traits_.imbue(locale_);
  }

  void Compile() {
    Seq whole = Single(InsertSubexprBegin());
    Append(whole, ParseDisjunctions());
    Append(whole, InsertSubexprEnd());
    Append(whole, Insert(RegexOp::kAccept));
    EliminateDummies();
    out_.groups_ = subexpr_count_;
    if (has_word_boundary_) {
      static const char kWord[] = "w";
      const ClassMask word = traits_.lookup_classname(kWord, kWord + 1);
      for (int byte = 0; byte < 256; ++byte) {
        out_.word_[static_cast<std::size_t>(byte)] = traits_.isctype(static_cast<char>(byte), word);
      }
    }
  }

 private:
  enum class Kind { kWhole, kGroup, kNoGroup, kLookahead };

  // One disjunction being read: the whole expression or a parenthesis.
  struct Frame {
    Kind kind;
    bool negated;      // look-ahead
    Seq head;          // groups: the states before the disjunction
    bool has_first;    // an alternative is complete
    Seq alternatives;  // the complete alternatives, joined
    std::vector<Seq> terms;
  };

  // The standard compiler's recursive descent (disjunction, alternative,
  // term, atom, quantifier), flattened: a parenthesis pushes a frame, its
  // close pops it and hands its states to the frame below as one term.
  // Every state is inserted and every token taken in the recursive order.
  Seq ParseDisjunctions() {
    std::vector<Frame> frames;
    frames.push_back(Frame{Kind::kWhole, false, Seq{}, false, Seq{}, {}});
    for (;;) {
      Frame& frame = frames.back();
      if (ParseTerm(frames)) continue;
      // No term follows: the alternative ends with a joining state.
      Seq alternative = Single(Insert(RegexOp::kDummy));
      if (!frame.terms.empty()) {
        Seq joined = frame.terms.front();
        for (std::size_t i = 1; i < frame.terms.size(); ++i) Append(joined, frame.terms[i]);
        Append(joined, alternative);
        alternative = joined;
      }
      frame.terms.clear();
      if (!frame.has_first) {
        frame.alternatives = alternative;
        frame.has_first = true;
      } else {
        const std::int32_t end = Insert(RegexOp::kDummy);
        Seq first = frame.alternatives;
        Append(first, end);
        Append(alternative, end);
        RegexState choice{RegexOp::kAlternative};
        choice.next = alternative.start;
        choice.alt = first.start;
        frame.alternatives = Seq{Insert(choice), end};
      }
      if (Match(Token::kOr)) continue;
      const Frame done = std::move(frame);
      frames.pop_back();
      if (done.kind == Kind::kWhole) {
        if (!Match(Token::kEof)) Fail(rc::error_paren);
        return done.alternatives;
      }
      if (!Match(Token::kSubexprEnd)) Fail(rc::error_paren);
      Seq term;
      if (done.kind == Kind::kLookahead) {
        Seq inner = done.alternatives;
        Append(inner, Insert(RegexOp::kAccept));
        RegexState look{RegexOp::kLookahead};
        look.alt = inner.start;
        look.neg = done.negated;
        term = Single(Insert(look));
      } else {
        term = done.head;
        Append(term, done.alternatives);
        if (done.kind == Kind::kGroup) Append(term, InsertSubexprEnd());
        while (ParseQuantifier(term)) {
        }
      }
      frames.back().terms.push_back(term);
    }
  }

  // One assertion or atom with its quantifiers, added to the frame's terms;
  // or a new frame for a parenthesis. False when no term starts here.
  bool ParseTerm(std::vector<Frame>& frames) {
    Frame& frame = frames.back();
    Seq term;
    if (Match(Token::kLineBegin)) {
      frame.terms.push_back(Single(Insert(RegexOp::kLineBegin)));
      return true;
    }
    if (Match(Token::kLineEnd)) {
      frame.terms.push_back(Single(Insert(RegexOp::kLineEnd)));
      return true;
    }
    if (Match(Token::kWordBound)) {
      RegexState bound{RegexOp::kWordBoundary};
      bound.neg = value_[0] == 'n';
      has_word_boundary_ = true;
      frame.terms.push_back(Single(Insert(bound)));
      return true;
    }
    if (Match(Token::kLookaheadBegin)) {
      frames.push_back(Frame{Kind::kLookahead, value_[0] == 'n', Seq{}, false, Seq{}, {}});
      return true;
    }
    char c = 0;
    if (Match(Token::kAnyChar)) {
      std::bitset<256> any;
      any.set();
      any.reset('\n');
      any.reset('\r');
      term = InsertMatcher(any);
    } else if (TryChar(c)) {
      std::bitset<256> one;
      one.set(static_cast<unsigned char>(c));
      term = InsertMatcher(one);
    } else if (Match(Token::kBackref)) {
      term = Single(InsertBackref(CurrentInt(10)));
    } else if (Match(Token::kQuotedClass)) {
      CharSetBuilder set(ctype_.is(std::ctype_base::upper, value_[0]), traits_);
      set.AddCharacterClass(value_, false);
      term = InsertMatcher(set.Build());
    } else if (Match(Token::kSubexprNoGroupBegin)) {
      frames.push_back(
          Frame{Kind::kNoGroup, false, Single(Insert(RegexOp::kDummy)), false, Seq{}, {}});
      return true;
    } else if (Match(Token::kSubexprBegin)) {
      frames.push_back(Frame{Kind::kGroup, false, Single(InsertSubexprBegin()), false, Seq{}, {}});
      return true;
    } else if (!ParseBracket(term)) {
      return false;
    }
    while (ParseQuantifier(term)) {
    }
    frames.back().terms.push_back(term);
    return true;
  }

  bool ParseQuantifier(Seq& term) {
    bool lazy = false;
    if (Match(Token::kClosure0)) {
      lazy = Match(Token::kOpt);
      const Seq repeat = Single(InsertRepeat(-1, term.start, lazy));
      Append(term, repeat);
      term = repeat;
    } else if (Match(Token::kClosure1)) {
      lazy = Match(Token::kOpt);
      Append(term, InsertRepeat(-1, term.start, lazy));
    } else if (Match(Token::kOpt)) {
      lazy = Match(Token::kOpt);
      const std::int32_t end = Insert(RegexOp::kDummy);
      Seq repeat = Single(InsertRepeat(-1, term.start, lazy));
      Append(term, end);
      Append(repeat, end);
      term = repeat;
    } else if (Match(Token::kIntervalBegin)) {
      ParseInterval(term);
    } else {
      return false;
    }
    return true;
  }

  // "{n}", "{n,}" or "{n,m}": n copies of the term, then one repeat of a
  // further copy or m - n optional copies.
  void ParseInterval(Seq& term) {
    if (!Match(Token::kDupCount)) Fail(rc::error_badbrace);
    const Seq original = term;
    Seq result = Single(Insert(RegexOp::kDummy));
    const long min_count = CurrentInt(10);
    bool unbounded = false;
    long optional = 0;
    if (Match(Token::kComma)) {
      if (Match(Token::kDupCount)) {
        optional = CurrentInt(10) - min_count;
      } else {
        unbounded = true;
      }
    }
    if (!Match(Token::kIntervalEnd)) Fail(rc::error_brace);
    const bool lazy = Match(Token::kOpt);
    for (long i = 0; i < min_count; ++i) Append(result, Clone(original));
    if (unbounded) {
      Seq copy = Clone(original);
      const Seq repeat = Single(InsertRepeat(-1, copy.start, lazy));
      Append(copy, repeat);
      Append(result, repeat);
    } else {
      if (optional < 0) Fail(rc::error_badbrace);
      const std::int32_t end = Insert(RegexOp::kDummy);
      std::vector<std::int32_t> repeats;
      for (long i = 0; i < optional; ++i) {
        const Seq copy = Clone(original);
        const std::int32_t repeat = InsertRepeat(copy.start, end, lazy);
        repeats.push_back(repeat);
        Append(result, Seq{repeat, copy.end});
      }
      Append(result, end);
      // Built as "skip or take" and turned to "take or skip".
      for (std::int32_t repeat : repeats) {
        RegexState& state = At(repeat);
        std::swap(state.next, state.alt);
      }
    }
    term = result;
  }

  bool ParseBracket(Seq& term) {
    const bool negated = Match(Token::kBracketNegBegin);
    if (!negated && !Match(Token::kBracketBegin)) return false;
    CharSetBuilder set(negated, traits_);
    Pending last;
    char c = 0;
    if (TryChar(c)) {
      last.Char(c);
    } else if (Match(Token::kBracketDash)) {
      last.Char('-');
    }
    while (ParseBracketTerm(last, set)) {
    }
    if (last.kind == Pending::kChar) set.AddChar(last.c);
    term = InsertMatcher(set.Build());
    return true;
  }

  // What the last bracket term left: a character that may start a range, or
  // a class that may not.
  struct Pending {
    enum Kind { kNone, kChar, kClass } kind = kNone;
    char c = 0;
    void Char(char value) {
      kind = kChar;
      c = value;
    }
  };

  bool ParseBracketTerm(Pending& last, CharSetBuilder& set) {
    if (Match(Token::kBracketEnd)) return false;
    auto push_char = [&](char c) {
      if (last.kind == Pending::kChar) set.AddChar(last.c);
      last.Char(c);
    };
    auto push_class = [&] {
      if (last.kind == Pending::kChar) set.AddChar(last.c);
      last.kind = Pending::kClass;
    };
    char c = 0;
    if (Match(Token::kCollSymbol)) {
      const std::string element = set.AddCollateElement(value_);
      if (element.size() == 1) {
        push_char(element[0]);
      } else {
        push_class();
      }
    } else if (Match(Token::kEquivClassName)) {
      push_class();
      set.AddEquivalenceClass(value_);
    } else if (Match(Token::kCharClassName)) {
      push_class();
      set.AddCharacterClass(value_, false);
    } else if (TryChar(c)) {
      push_char(c);
    } else if (Match(Token::kBracketDash)) {
      if (Match(Token::kBracketEnd)) {
        push_char('-');
        return false;
      }
      if (last.kind == Pending::kClass) Fail(rc::error_range);
      if (last.kind == Pending::kChar) {
        if (TryChar(c)) {
          set.MakeRange(last.c, c);
        } else if (Match(Token::kBracketDash)) {
          set.MakeRange(last.c, '-');
        } else {
          Fail(rc::error_range);
        }
        last.kind = Pending::kNone;
      } else {
        push_char('-');
      }
    } else if (Match(Token::kQuotedClass)) {
      push_class();
      set.AddCharacterClass(value_, ctype_.is(std::ctype_base::upper, value_[0]));
    } else {
      Fail(rc::error_brack);
    }
    return true;
  }

  bool TryChar(char& c) {
    if (Match(Token::kHexNum)) {
      c = static_cast<char>(CurrentInt(16));
      return true;
    }
    if (Match(Token::kOrdChar)) {
      c = value_[0];
      return true;
    }
    return false;
  }

  bool Match(Token token) {
    if (scanner_.token() != token) return false;
    value_ = scanner_.value();
    scanner_.Advance();
    return true;
  }

  // The digits of the last token as the standard compiler reads them: into
  // a 64-bit number that wraps, then cut to 32 bits.
  int CurrentInt(int radix) const {
    std::uint64_t value = 0;
    for (char digit : value_) {
      value = value * static_cast<std::uint64_t>(radix) +
              static_cast<std::uint64_t>(static_cast<std::int64_t>(traits_.value(digit, radix)));
    }
    return static_cast<int>(static_cast<std::uint32_t>(value));
  }

  RegexState& At(std::int32_t id) { return states_[static_cast<std::size_t>(id)]; }

  static Seq Single(std::int32_t id) { return Seq{id, id}; }

  void Append(Seq& seq, std::int32_t id) {
    At(seq.end).next = id;
    seq.end = id;
  }

  void Append(Seq& seq, const Seq& tail) {
    At(seq.end).next = tail.start;
    seq.end = tail.end;
  }

  std::int32_t Insert(RegexOp op) { return Insert(RegexState{op}); }

  std::int32_t Insert(const RegexState& state) {
    states_.push_back(state);
    if (states_.size() > kStateLimit) Fail(rc::error_space);
    return static_cast<std::int32_t>(states_.size() - 1);
  }

  Seq InsertMatcher(const std::bitset<256>& set) {
    auto found = set_index_.find(set);
    if (found == set_index_.end()) {
      found = set_index_.emplace(set, static_cast<std::int32_t>(out_.sets_.size())).first;
      out_.sets_.push_back(set);
    }
    RegexState match{RegexOp::kMatch};
    match.arg = found->second;
    return Single(Insert(match));
  }

  std::int32_t InsertRepeat(std::int32_t next, std::int32_t alt, bool lazy) {
    RegexState repeat{RegexOp::kRepeat};
    repeat.next = next;
    repeat.alt = alt;
    repeat.neg = lazy;
    return Insert(repeat);
  }

  std::int32_t InsertSubexprBegin() {
    const std::size_t group = subexpr_count_++;
    open_groups_.push_back(group);
    RegexState begin{RegexOp::kSubexprBegin};
    begin.arg = static_cast<std::int32_t>(group);
    return Insert(begin);
  }

  std::int32_t InsertSubexprEnd() {
    RegexState end{RegexOp::kSubexprEnd};
    end.arg = static_cast<std::int32_t>(open_groups_.back());
    open_groups_.pop_back();
    return Insert(end);
  }

  // Only groups already closed may be referred to; the number is read as an
  // unsigned size, so a wrapped negative number refers to no group.
  std::int32_t InsertBackref(int number) {
    const auto group = static_cast<std::size_t>(static_cast<long>(number));
    if (group >= subexpr_count_) Fail(rc::error_backref);
    for (std::size_t open : open_groups_) {
      if (open == group) Fail(rc::error_backref);
    }
    RegexState backref{RegexOp::kBackref};
    backref.arg = static_cast<std::int32_t>(group);
    return Insert(backref);
  }

  // A copy of the states of `seq`, found by following `next` (up to its end)
  // and `alt`. A state reached twice before it is copied is copied twice,
  // the later copy used: the standard compiler does so, and the copies count
  // towards the state limit.
  Seq Clone(const Seq& seq) {
    std::map<std::int32_t, std::int32_t> copies;
    std::vector<std::int32_t> pending{seq.start};
    while (!pending.empty()) {
      const std::int32_t original = pending.back();
      pending.pop_back();
      const RegexState state = At(original);
      copies[original] = Insert(state);
      if (HasAlt(state.op) && state.alt != -1 && copies.count(state.alt) == 0) {
        pending.push_back(state.alt);
      }
      if (original == seq.end) continue;
      if (state.next != -1 && copies.count(state.next) == 0) pending.push_back(state.next);
    }
    for (const auto& copy : copies) {
      RegexState& state = At(copy.second);
      if (state.next != -1) {
        const auto found = copies.find(state.next);
        if (found != copies.end()) state.next = found->second;
      }
      if (HasAlt(state.op) && state.alt != -1) {
        const auto found = copies.find(state.alt);
        if (found != copies.end()) state.alt = found->second;
      }
    }
    return Seq{copies[seq.start], copies[seq.end]};
  }

  // Points every `next` and `alt` past the joining states to the first state
  // that is not one, as the standard compiler does.
  void EliminateDummies() {
    for (RegexState& state : states_) {
      state.next = PastDummies(state.next);
      if (HasAlt(state.op)) state.alt = PastDummies(state.alt);
    }
  }

  // The first state from `id` on that is not a joining state. The joining
  // states passed are pointed at it too, so that a long chain of them (one
  // per nested "(?:") is walked once, not once per state in it.
  std::int32_t PastDummies(std::int32_t id) {
    std::int32_t target = id;
    while (target >= 0 && At(target).op == RegexOp::kDummy) target = At(target).next;
    while (id != target) {
      const std::int32_t next = At(id).next;
      At(id).next = target;
      id = next;
    }
    return target;
  }

  StandardRegex& out_;
  std::vector<RegexState>& states_;
  std::locale locale_;  // the global locale, as a default-constructed std::regex takes it
  Traits traits_;
  const std::ctype<char>& ctype_;
  Scanner scanner_;
  std::string value_;
  std::size_t subexpr_count_ = 0;
  std::vector<std::size_t> open_groups_;
  bool has_word_boundary_ = false;
  std::unordered_map<std::bitset<256>, std::int32_t> set_index_;
};

// The set of the run that every match starts with, or -1: from the first
// state, past group starts, either a one-character repeat or one character
// whose repeat follows ("\w+"); the repeat not reachable again from where it
// leaves, and no back-reference in the expression. Then what follows the
// run depends only on where the run is left, not on where the attempt
// started (the groups are never read back), for every attempt but the first.
std::int32_t LeadingRun(const std::vector<RegexState>& states, const std::vector<bool>& run) {
  const auto at = [&states](std::int32_t id) -> const RegexState& {
    return states[static_cast<std::size_t>(id)];
  };
  for (const RegexState& state : states) {
    if (state.op == RegexOp::kBackref) return -1;
  }
  std::int32_t id = 0;
  while (id >= 0 && at(id).op == RegexOp::kSubexprBegin) id = at(id).next;
  if (id < 0) return -1;
  if (at(id).op == RegexOp::kMatch) {
    const std::int32_t repeat = at(id).next;
    if (repeat < 0 || !run[static_cast<std::size_t>(repeat)] || at(repeat).alt != id) return -1;
    id = repeat;
  }
  if (at(id).op != RegexOp::kRepeat || !run[static_cast<std::size_t>(id)]) return -1;
  std::vector<bool> seen(states.size(), false);
  std::vector<std::int32_t> pending{at(id).next};
  while (!pending.empty()) {
    const std::int32_t next = pending.back();
    pending.pop_back();
    if (next < 0 || seen[static_cast<std::size_t>(next)]) continue;
    if (next == id) return -1;
    seen[static_cast<std::size_t>(next)] = true;
    pending.push_back(at(next).next);
    if (HasAlt(at(next).op)) pending.push_back(at(next).alt);
  }
  return at(at(id).alt).arg;
}

StandardRegex::StandardRegex(const std::string& pattern) {
  RegexCompiler(pattern, *this).Compile();
  // What the matcher needs besides the automaton: the bytes a match can
  // start with, and which repeats loop over one character.
  run_.assign(states_.size(), false);
  for (std::size_t id = 0; id < states_.size(); ++id) {
    const RegexState& state = states_[id];
    if (state.op != RegexOp::kRepeat || state.alt < 0) continue;
    const RegexState& body = states_[static_cast<std::size_t>(state.alt)];
    run_[id] = body.op == RegexOp::kMatch && body.next == static_cast<std::int32_t>(id);
  }
  lead_run_ = LeadingRun(states_, run_);
  anywhere_ = false;
  std::bitset<256> first;
  std::vector<bool> seen(states_.size(), false);
  std::vector<std::int32_t> pending{0};
  while (!pending.empty() && !anywhere_) {
    const std::int32_t id = pending.back();
    pending.pop_back();
    if (id < 0 || seen[static_cast<std::size_t>(id)]) continue;
    seen[static_cast<std::size_t>(id)] = true;
    const RegexState& state = states_[static_cast<std::size_t>(id)];
    switch (state.op) {
      case RegexOp::kMatch:
        first |= sets_[static_cast<std::size_t>(state.arg)];
        break;
      case RegexOp::kAccept:
      case RegexOp::kBackref:  // may match nothing, or anything
        anywhere_ = true;
        break;
      case RegexOp::kAlternative:
      case RegexOp::kRepeat:
        pending.push_back(state.alt);
        pending.push_back(state.next);
        break;
      default:  // assertions, look-aheads and group marks consume nothing
        pending.push_back(state.next);
        break;
    }
  }
  for (std::size_t byte = 0; byte < 256; ++byte) {
    first_[byte] = first[byte] ? 1 : 0;
    if (first[byte]) only_first_ = first.count() == 1 ? static_cast<int>(byte) : -1;
  }
}

}  // namespace internal
}  // namespace TypesDll
