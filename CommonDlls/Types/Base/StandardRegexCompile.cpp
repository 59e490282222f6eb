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

// The tokens of the grammar. Those that carry a value (a character, digits,
// a class or collating name) leave it in the scanner's `value()`.
enum class Token {
  kEnd,                    // the end of the pattern
  kChar,                   // an ordinary or escaped character
  kHexEscape,              // "\xHH" or "\uHHHH": the hexadecimal digits
  kBackref,                // "\" and a number: its digits
  kClassEscape,            // "\d", "\D", "\s", "\S", "\w" or "\W": the letter
  kDot,                    // "."
  kCaret,                  // "^"
  kDollar,                 // "$"
  kWordBoundary,           // "\b"
  kNotWordBoundary,        // "\B"
  kStar,                   // "*"
  kPlus,                   // "+"
  kQuestion,               // "?", also after a quantifier to make it lazy
  kBar,                    // "|"
  kGroupOpen,              // "("
  kNonCapturingOpen,       // "(?:"
  kLookaheadOpen,          // "(?="
  kNegativeLookaheadOpen,  // "(?!"
  kClose,                  // ")"
  kBracketOpen,            // "["
  kNegatedBracketOpen,     // "[^"
  kBracketClose,           // "]" that closes a bracket
  kDash,                   // "-" inside brackets
  kCollatingName,          // "[.name.]": the name
  kEquivalenceName,        // "[=name=]": the name
  kClassName,              // "[:name:]": the name
  kBraceOpen,              // "{"
  kBraceClose,             // "}" that closes an interval
  kCount,                  // the digits of a number inside braces
  kComma,                  // "," inside braces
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
      token_ = Token::kEnd;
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
      SetChar(c);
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
            token_ = Token::kNonCapturingOpen;
          } else if (*cur_ == '=' || *cur_ == '!') {
            token_ = *cur_ == '=' ? Token::kLookaheadOpen : Token::kNegativeLookaheadOpen;
            ++cur_;
          } else {
            Fail(rc::error_paren);
          }
        } else {
          token_ = Token::kGroupOpen;
        }
        return;
      case ')':
        token_ = Token::kClose;
        return;
      case '[':
        state_ = State::kInBracket;
        if (cur_ != end_ && *cur_ == '^') {
          token_ = Token::kNegatedBracketOpen;
          ++cur_;
        } else {
          token_ = Token::kBracketOpen;
        }
        return;
      case '{':
        state_ = State::kInBrace;
        token_ = Token::kBraceOpen;
        return;
      case '\0':
      case ']':
      case '}':
        SetChar(c);
        return;
      default:
        break;
    }
    switch (ctype_.narrow(c, '\0')) {
      case '^':
        token_ = Token::kCaret;
        break;
      case '$':
        token_ = Token::kDollar;
        break;
      case '.':
        token_ = Token::kDot;
        break;
      case '*':
        token_ = Token::kStar;
        break;
      case '+':
        token_ = Token::kPlus;
        break;
      case '?':
        token_ = Token::kQuestion;
        break;
      default:  // '|'
        token_ = Token::kBar;
        break;
    }
  }

  void ScanInBracket() {
    const char c = *cur_++;
    if (c == '-') {
      token_ = Token::kDash;
    } else if (c == '[') {
      if (cur_ == end_) Fail(rc::error_brack);
      if (*cur_ == '.') {
        token_ = Token::kCollatingName;
        EatClass(*cur_++);
      } else if (*cur_ == ':') {
        token_ = Token::kClassName;
        EatClass(*cur_++);
      } else if (*cur_ == '=') {
        token_ = Token::kEquivalenceName;
        EatClass(*cur_++);
      } else {
        SetChar(c);
      }
    } else if (c == ']') {
      token_ = Token::kBracketClose;
      state_ = State::kNormal;
    } else if (c == '\\') {
      EatEscape();
    } else {
      SetChar(c);
    }
  }

  void ScanInBrace() {
    const char c = *cur_++;
    if (ctype_.is(std::ctype_base::digit, c)) {
      token_ = Token::kCount;
      value_.assign(1, c);
      while (cur_ != end_ && ctype_.is(std::ctype_base::digit, *cur_)) value_ += *cur_++;
    } else if (c == ',') {
      token_ = Token::kComma;
    } else if (c == '}') {
      state_ = State::kNormal;
      token_ = Token::kBraceClose;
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
      SetChar(*escaped);
    } else if (c == 'b' || c == 'B') {
      token_ = c == 'b' ? Token::kWordBoundary : Token::kNotWordBoundary;
    } else if (c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W') {
      token_ = Token::kClassEscape;
      value_.assign(1, c);
    } else if (c == 'c') {
      // "\cX" is the character X itself here, not a control character.
      if (cur_ == end_) Fail(rc::error_escape);
      SetChar(*cur_++);
    } else if (c == 'x' || c == 'u') {
      value_.clear();
      const int digits = c == 'x' ? 2 : 4;
      for (int i = 0; i < digits; ++i) {
        if (cur_ == end_ || !ctype_.is(std::ctype_base::xdigit, *cur_)) Fail(rc::error_escape);
        value_ += *cur_++;
      }
      token_ = Token::kHexEscape;
    } else if (ctype_.is(std::ctype_base::digit, c)) {
      value_.assign(1, c);
      while (cur_ != end_ && ctype_.is(std::ctype_base::digit, *cur_)) value_ += *cur_++;
      token_ = Token::kBackref;
    } else {
      SetChar(c);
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

  void SetChar(char c) {
    token_ = Token::kChar;
    value_.assign(1, c);
  }

  const char* cur_;
  const char* end_;
  const std::ctype<char>& ctype_;
  State state_ = State::kNormal;
  Token token_ = Token::kEnd;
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

class RegexCompiler {
 public:
  explicit RegexCompiler(const std::string& pattern)
      : ctype_(std::use_facet<std::ctype<char>>(locale_)),
        scanner_(pattern.data(), pattern.data() + pattern.size(), ctype_) {
    traits_.imbue(locale_);
  }

  RegexProgram Compile() {
    Seq whole = Single(InsertGroupBegin());
    Append(whole, ParseDisjunctions());
    Append(whole, InsertGroupEnd());
    program_.accept = Insert(RegexOp::kAccept);
    Append(whole, program_.accept);
    BypassJoins(program_.states);
    program_.groups = group_count_;
    if (has_word_boundary_) {
      static const char kWord[] = "w";
      const ClassMask word = traits_.lookup_classname(kWord, kWord + 1);
      for (int byte = 0; byte < 256; ++byte) {
        program_.word[static_cast<std::size_t>(byte)] =
            traits_.isctype(static_cast<char>(byte), word);
      }
    }
    return std::move(program_);
  }

 private:
  enum class Kind { kWhole, kGroup, kNonCapturing, kLookahead, kNegativeLookahead };

  // One disjunction being read: the whole expression or a parenthesis.
  struct Frame {
    Kind kind;
    Seq head;              // groups: the states before the disjunction
    bool has_alternative;  // `alternatives` holds one or more
    Seq alternatives;      // the complete alternatives, joined
    std::vector<Seq> terms;
  };

  // The standard compiler's recursive descent (disjunction, alternative,
  // term, atom, quantifier), flattened: a parenthesis pushes a frame, its
  // close pops it and hands its states to the frame below as one term.
  // Every state is inserted and every token taken in the recursive order.
  Seq ParseDisjunctions() {
    std::vector<Frame> frames;
    frames.push_back(Frame{Kind::kWhole, Seq{}, false, Seq{}, {}});
    for (;;) {
      // A term may open a parenthesis, which grows `frames`.
      if (ParseTerm(frames)) continue;
      Frame& frame = frames.back();
      // No term follows: the alternative ends with a joining state.
      Seq alternative = Single(Insert(RegexOp::kJoin));
      if (!frame.terms.empty()) {
        Seq joined = frame.terms.front();
        for (std::size_t i = 1; i < frame.terms.size(); ++i) Append(joined, frame.terms[i]);
        Append(joined, alternative);
        alternative = joined;
      }
      frame.terms.clear();
      if (!frame.has_alternative) {
        frame.alternatives = alternative;
        frame.has_alternative = true;
      } else {
        const std::int32_t end = Insert(RegexOp::kJoin);
        Seq first = frame.alternatives;
        Append(first, end);
        Append(alternative, end);
        RegexState choice{RegexOp::kAlternative};
        choice.next = alternative.start;
        choice.alt = first.start;
        frame.alternatives = Seq{Insert(choice), end};
      }
      if (Match(Token::kBar)) continue;
      const Frame done = std::move(frame);
      frames.pop_back();
      if (done.kind == Kind::kWhole) {
        if (!Match(Token::kEnd)) Fail(rc::error_paren);
        return done.alternatives;
      }
      if (!Match(Token::kClose)) Fail(rc::error_paren);
      Seq term;
      if (done.kind == Kind::kLookahead || done.kind == Kind::kNegativeLookahead) {
        Seq inner = done.alternatives;
        Append(inner, Insert(RegexOp::kAccept));
        RegexState look{RegexOp::kLookahead};
        look.alt = inner.start;
        look.negated = done.kind == Kind::kNegativeLookahead;
        term = Single(Insert(look));
      } else {
        term = done.head;
        Append(term, done.alternatives);
        if (done.kind == Kind::kGroup) Append(term, InsertGroupEnd());
        while (ParseQuantifier(term)) {
        }
      }
      frames.back().terms.push_back(term);
    }
  }

  // One assertion or atom with its quantifiers, added to the frame's terms;
  // or a new frame for a parenthesis. False when no term starts here.
  bool ParseTerm(std::vector<Frame>& frames) {
    if (Match(Token::kCaret)) {
      frames.back().terms.push_back(Single(Insert(RegexOp::kLineBegin)));
      return true;
    }
    if (Match(Token::kDollar)) {
      frames.back().terms.push_back(Single(Insert(RegexOp::kLineEnd)));
      return true;
    }
    const bool negated_boundary = Match(Token::kNotWordBoundary);
    if (negated_boundary || Match(Token::kWordBoundary)) {
      RegexState bound{RegexOp::kWordBoundary};
      bound.negated = negated_boundary;
      has_word_boundary_ = true;
      frames.back().terms.push_back(Single(Insert(bound)));
      return true;
    }
    if (Match(Token::kLookaheadOpen)) {
      frames.push_back(Frame{Kind::kLookahead, Seq{}, false, Seq{}, {}});
      return true;
    }
    if (Match(Token::kNegativeLookaheadOpen)) {
      frames.push_back(Frame{Kind::kNegativeLookahead, Seq{}, false, Seq{}, {}});
      return true;
    }
    Seq term;
    char c = 0;
    if (Match(Token::kDot)) {
      std::bitset<256> any;
      any.set();
      any.reset('\n');
      any.reset('\r');
      term = InsertCharSet(any);
    } else if (TryChar(c)) {
      std::bitset<256> one;
      one.set(static_cast<unsigned char>(c));
      term = InsertCharSet(one);
    } else if (Match(Token::kBackref)) {
      term = Single(InsertBackref(CurrentInt(10)));
    } else if (Match(Token::kClassEscape)) {
      CharSetBuilder set(ctype_.is(std::ctype_base::upper, value_[0]), traits_);
      set.AddCharacterClass(value_, false);
      term = InsertCharSet(set.Build());
    } else if (Match(Token::kNonCapturingOpen)) {
      frames.push_back(
          Frame{Kind::kNonCapturing, Single(Insert(RegexOp::kJoin)), false, Seq{}, {}});
      return true;
    } else if (Match(Token::kGroupOpen)) {
      frames.push_back(Frame{Kind::kGroup, Single(InsertGroupBegin()), false, Seq{}, {}});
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
    if (Match(Token::kStar)) {
      lazy = Match(Token::kQuestion);
      const Seq repeat = Single(InsertRepeat(-1, term.start, lazy));
      Append(term, repeat);
      term = repeat;
    } else if (Match(Token::kPlus)) {
      lazy = Match(Token::kQuestion);
      Append(term, InsertRepeat(-1, term.start, lazy));
    } else if (Match(Token::kQuestion)) {
      lazy = Match(Token::kQuestion);
      const std::int32_t end = Insert(RegexOp::kJoin);
      Seq repeat = Single(InsertRepeat(-1, term.start, lazy));
      Append(term, end);
      Append(repeat, end);
      term = repeat;
    } else if (Match(Token::kBraceOpen)) {
      ParseInterval(term);
    } else {
      return false;
    }
    return true;
  }

  // "{n}", "{n,}" or "{n,m}": n copies of the term, then one repeat of a
  // further copy or m - n optional copies.
  void ParseInterval(Seq& term) {
    if (!Match(Token::kCount)) Fail(rc::error_badbrace);
    const Seq original = term;
    Seq result = Single(Insert(RegexOp::kJoin));
    const long min_count = CurrentInt(10);
    bool unbounded = false;
    long optional = 0;
    if (Match(Token::kComma)) {
      if (Match(Token::kCount)) {
        optional = CurrentInt(10) - min_count;
      } else {
        unbounded = true;
      }
    }
    if (!Match(Token::kBraceClose)) Fail(rc::error_brace);
    const bool lazy = Match(Token::kQuestion);
    for (long i = 0; i < min_count; ++i) Append(result, Clone(original));
    if (unbounded) {
      Seq copy = Clone(original);
      const Seq repeat = Single(InsertRepeat(-1, copy.start, lazy));
      Append(copy, repeat);
      Append(result, repeat);
    } else {
      if (optional < 0) Fail(rc::error_badbrace);
      const std::int32_t end = Insert(RegexOp::kJoin);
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
    const bool negated = Match(Token::kNegatedBracketOpen);
    if (!negated && !Match(Token::kBracketOpen)) return false;
    CharSetBuilder set(negated, traits_);
    Pending last;
    char c = 0;
    if (TryChar(c)) {
      last.Char(c);
    } else if (Match(Token::kDash)) {
      last.Char('-');
    }
    while (ParseBracketTerm(last, set)) {
    }
    if (last.kind == Pending::kChar) set.AddChar(last.c);
    term = InsertCharSet(set.Build());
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
    if (Match(Token::kBracketClose)) return false;
    auto push_char = [&](char c) {
      if (last.kind == Pending::kChar) set.AddChar(last.c);
      last.Char(c);
    };
    auto push_class = [&] {
      if (last.kind == Pending::kChar) set.AddChar(last.c);
      last.kind = Pending::kClass;
    };
    char c = 0;
    if (Match(Token::kCollatingName)) {
      const std::string element = set.AddCollateElement(value_);
      if (element.size() == 1) {
        push_char(element[0]);
      } else {
        push_class();
      }
    } else if (Match(Token::kEquivalenceName)) {
      push_class();
      set.AddEquivalenceClass(value_);
    } else if (Match(Token::kClassName)) {
      push_class();
      set.AddCharacterClass(value_, false);
    } else if (TryChar(c)) {
      push_char(c);
    } else if (Match(Token::kDash)) {
      if (Match(Token::kBracketClose)) {
        push_char('-');
        return false;
      }
      if (last.kind == Pending::kClass) Fail(rc::error_range);
      if (last.kind == Pending::kChar) {
        if (TryChar(c)) {
          set.MakeRange(last.c, c);
        } else if (Match(Token::kDash)) {
          set.MakeRange(last.c, '-');
        } else {
          Fail(rc::error_range);
        }
        last.kind = Pending::kNone;
      } else {
        push_char('-');
      }
    } else if (Match(Token::kClassEscape)) {
      push_class();
      set.AddCharacterClass(value_, ctype_.is(std::ctype_base::upper, value_[0]));
    } else {
      Fail(rc::error_brack);
    }
    return true;
  }

  bool TryChar(char& c) {
    if (Match(Token::kHexEscape)) {
      c = static_cast<char>(CurrentInt(16));
      return true;
    }
    if (Match(Token::kChar)) {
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

  RegexState& At(std::int32_t id) { return program_.states[static_cast<std::size_t>(id)]; }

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
    std::vector<RegexState>& states = program_.states;
    states.push_back(state);
    if (states.size() > kStateLimit) Fail(rc::error_space);
    return static_cast<std::int32_t>(states.size() - 1);
  }

  Seq InsertCharSet(const std::bitset<256>& set) {
    auto found = set_index_.find(set);
    if (found == set_index_.end()) {
      found = set_index_.emplace(set, static_cast<std::int32_t>(program_.sets.size())).first;
      program_.sets.push_back(set);
    }
    RegexState state{RegexOp::kCharSet};
    state.arg = found->second;
    return Single(Insert(state));
  }

  std::int32_t InsertRepeat(std::int32_t next, std::int32_t alt, bool lazy) {
    RegexState repeat{RegexOp::kRepeat};
    repeat.next = next;
    repeat.alt = alt;
    repeat.lazy = lazy;
    return Insert(repeat);
  }

  std::int32_t InsertGroupBegin() {
    const std::size_t group = group_count_++;
    open_groups_.push_back(group);
    RegexState begin{RegexOp::kGroupBegin};
    begin.arg = static_cast<std::int32_t>(group);
    return Insert(begin);
  }

  std::int32_t InsertGroupEnd() {
    RegexState end{RegexOp::kGroupEnd};
    end.arg = static_cast<std::int32_t>(open_groups_.back());
    open_groups_.pop_back();
    return Insert(end);
  }

  // Only groups already closed may be referred to; the number is read as an
  // unsigned size, so a wrapped negative number refers to no group.
  std::int32_t InsertBackref(int number) {
    const auto group = static_cast<std::size_t>(static_cast<long>(number));
    if (group >= group_count_) Fail(rc::error_backref);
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

  RegexProgram program_;
  std::locale locale_;  // the global locale, as a default-constructed std::regex takes it
  Traits traits_;
  const std::ctype<char>& ctype_;
  Scanner scanner_;
  std::string value_;
  std::size_t group_count_ = 0;
  std::vector<std::size_t> open_groups_;
  bool has_word_boundary_ = false;
  std::unordered_map<std::bitset<256>, std::int32_t> set_index_;
};

}  // namespace

RegexProgram CompileRegex(const std::string& pattern) { return RegexCompiler(pattern).Compile(); }

// Each joining state passed is pointed at the first state after it that is
// not one, so that a long chain of them (one per nested "(?:") is walked
// once, not once per state in it: a walk passes the joins it sees first and
// at most one that an earlier walk pointed past the chain.
std::size_t BypassJoins(std::vector<RegexState>& states) {
  std::size_t links = 0;
  const auto past_joins = [&states, &links](std::int32_t id) {
    const auto at = [&states](std::int32_t i) -> RegexState& {
      return states[static_cast<std::size_t>(i)];
    };
    std::int32_t target = id;
    for (; target >= 0 && at(target).op == RegexOp::kJoin; target = at(target).next) ++links;
    while (id != target) {
      const std::int32_t next = at(id).next;
      at(id).next = target;
      id = next;
    }
    return target;
  };
  for (RegexState& state : states) {
    state.next = past_joins(state.next);
    if (HasAlt(state.op)) state.alt = past_joins(state.alt);
  }
  return links;
}

}  // namespace internal
}  // namespace TypesDll
