// A JSON reader that walks a text in place and hands each piece to a handler
// instead of building a tree, so that a caller keeps only what it needs
// (internal to Wrenlib). It accepts exactly the texts the property tree's
// JSON reader accepts (JsonNesting.h) and fails with the same messages and
// lines, so replacing that reader changes no outcome.
//
// Units: `Unit` is char, each byte one unit of its value 0-255, or wchar_t,
// UTF-16 units of which a leading U+FEFF is skipped. The grammar is RFC
// 8259's with the property tree reader's choices: white space is blank, tab,
// line feed and carriage return; the top value may be of any kind; a string
// holds every unit from U+0020 up as it stands (units are not checked for
// surrogates) and the escapes \" \\ \/ \b \f \n \r \t and \uXXXX (hex
// digits of either case); the escape of a high surrogate must be followed
// by that of a low one, and the pair gives its two units; the escape of a
// lone low surrogate is an error.
//
// Nesting: an array or object opened deeper than `max_depth` levels is
// refused there ("nesting too deep"). The reader recurses once per level, so
// the limit bounds its stack use.
//
// Errors: boost::property_tree::json_parser::json_parser_error with an empty
// file name, the property tree reader's message, and the line of the fault
// (1 + the line feeds before it). What the handler was given before an error
// stands; a handler may throw to stop the walk.
//
// Handler, called in text order:
//   void BeginObject();  void EndObject();
//   void BeginArray();   void EndArray();
//   void BeginString(bool key);   // key: a member name, else a value
//   void StringUnits(const Unit* first, const Unit* last);  // units as they stand
//   void EscapedUnit(unsigned unit);  // the UTF-16 unit an escape gives
//   void EndString();
//   void Number(const Unit* first, const Unit* last);  // its text as it stands
//   void Literal(const char* text);  // "true", "false" or "null"
//
// Cost: one pass over the text, no allocation of its own.
#ifndef WRENLIB_INTERNAL_JSONREADER_H_
#define WRENLIB_INTERNAL_JSONREADER_H_

#include <algorithm>
#include <boost/property_tree/json_parser/error.hpp>
#include <string>
#include <type_traits>

namespace Wrenlib {
namespace internal {

template <typename Unit, typename Handler>
class JsonReader {
  static_assert(std::is_same_v<Unit, char> || std::is_same_v<Unit, wchar_t>,
                "JSON text is bytes or UTF-16 units");

 public:
  JsonReader(const Unit* first, const Unit* last, int max_depth, Handler& handler)
      : start_(first), cur_(first), end_(last), max_depth_(max_depth), handler_(handler) {
    if constexpr (std::is_same_v<Unit, wchar_t>) {
      if (cur_ != end_ && *cur_ == 0xFEFF) start_ = ++cur_;
    }
  }

  // Reads the whole text: one value, white space around it.
  void Read() {
    ParseValue(0);
    SkipWhitespace();
    if (cur_ != end_) Fail("garbage after data");
  }

 private:
  // A unit that ends a run of plain string units.
  static bool EndsRun(Unit c) {
    if constexpr (std::is_same_v<Unit, char>) {
      return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
    } else {
      // wchar_t is signed here: the property tree reader refuses every
      // value below 0x20, negative ones included.
      return c < 0x20 || c == L'"' || c == L'\\';
    }
  }

  static int HexDigit(Unit c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  static bool IsDigit(Unit c) { return c >= '0' && c <= '9'; }

  [[noreturn]] void Fail(const char* message) const {
    const auto line = 1 + std::count(start_, cur_, Unit('\n'));
    throw boost::property_tree::json_parser::json_parser_error(message, std::string(),
                                                               static_cast<unsigned long>(line));
  }

  bool Have(char c) {
    if (cur_ == end_ || *cur_ != Unit(c)) return false;
    ++cur_;
    return true;
  }

  void Expect(char c, const char* message) {
    if (!Have(c)) Fail(message);
  }

  void SkipWhitespace() {
    while (cur_ != end_ && (*cur_ == ' ' || *cur_ == '\t' || *cur_ == '\n' || *cur_ == '\r')) {
      ++cur_;
    }
  }

  // `depth`: the levels open around the value.
  void ParseValue(int depth) {
    SkipWhitespace();
    if (cur_ == end_) Fail("expected value");
    switch (*cur_) {
      case '{':
        ParseObject(depth);
        return;
      case '[':
        ParseArray(depth);
        return;
      case '"':
        ParseString(false);
        return;
      case 't':
        ++cur_;
        Expect('r', "expected 'true'");
        Expect('u', "expected 'true'");
        Expect('e', "expected 'true'");
        handler_.Literal("true");
        return;
      case 'f':
        ++cur_;
        Expect('a', "expected 'false'");
        Expect('l', "expected 'false'");
        Expect('s', "expected 'false'");
        Expect('e', "expected 'false'");
        handler_.Literal("false");
        return;
      case 'n':
        ++cur_;
        Expect('u', "expected 'null'");
        Expect('l', "expected 'null'");
        Expect('l', "expected 'null'");
        handler_.Literal("null");
        return;
      default:
        if (*cur_ == '-' || IsDigit(*cur_)) {
          ParseNumber();
          return;
        }
        Fail("expected value");
    }
  }

  void ParseNumber() {
    const Unit* first = cur_;
    Have('-');
    if (!Have('0')) {
      if (cur_ == end_ || *cur_ < '1' || *cur_ > '9') Fail("expected digits after -");
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    }
    if (Have('.')) {
      if (cur_ == end_ || !IsDigit(*cur_)) Fail("need at least one digit after '.'");
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    }
    if (Have('e') || Have('E')) {
      if (!Have('+')) Have('-');
      if (cur_ == end_ || !IsDigit(*cur_)) Fail("need at least one digit in exponent");
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    }
    handler_.Number(first, cur_);
  }

  // At the opening quote.
  void ParseString(bool key) {
    ++cur_;
    handler_.BeginString(key);
    for (;;) {
      const Unit* run = cur_;
      while (cur_ != end_ && !EndsRun(*cur_)) ++cur_;
      if (run != cur_) handler_.StringUnits(run, cur_);
      if (cur_ == end_) Fail("unterminated string");
      if (*cur_ == '"') break;
      if (*cur_ != '\\') Fail("invalid code sequence");
      ++cur_;
      ParseEscape();
    }
    ++cur_;
    handler_.EndString();
  }

  // After the backslash.
  void ParseEscape() {
    if (cur_ == end_) Fail("invalid escape sequence");
    unsigned unit;
    switch (*cur_) {
      case '"':
      case '\\':
      case '/':
        unit = static_cast<unsigned>(*cur_);
        break;
      case 'b':
        unit = 0x08;
        break;
      case 'f':
        unit = 0x0C;
        break;
      case 'n':
        unit = 0x0A;
        break;
      case 'r':
        unit = 0x0D;
        break;
      case 't':
        unit = 0x09;
        break;
      case 'u':
        ++cur_;
        ParseCodepointEscape();
        return;
      default:
        Fail("invalid escape sequence");
    }
    ++cur_;
    handler_.EscapedUnit(unit);
  }

  unsigned ParseHexQuad() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      if (cur_ == end_) Fail("invalid escape sequence");
      const int digit = HexDigit(*cur_);
      if (digit < 0) Fail("invalid escape sequence");
      value = value * 16 + static_cast<unsigned>(digit);
      ++cur_;
    }
    return value;
  }

  // After "\u".
  void ParseCodepointEscape() {
    const unsigned unit = ParseHexQuad();
    if ((unit & 0xFC00) == 0xDC00) Fail("invalid codepoint, stray low surrogate");
    if ((unit & 0xFC00) == 0xD800) {
      Expect('\\', "invalid codepoint, stray high surrogate");
      Expect('u', "expected codepoint reference after high surrogate");
      const unsigned low = ParseHexQuad();
      if ((low & 0xFC00) != 0xDC00) Fail("expected low surrogate after high surrogate");
      handler_.EscapedUnit(unit);
      handler_.EscapedUnit(low);
      return;
    }
    handler_.EscapedUnit(unit);
  }

  void ParseArray(int depth) {
    if (depth >= max_depth_) Fail("nesting too deep");
    ++cur_;
    handler_.BeginArray();
    SkipWhitespace();
    if (!Have(']')) {
      do {
        ParseValue(depth + 1);
        SkipWhitespace();
      } while (Have(','));
      Expect(']', "expected ']' or ','");
    }
    handler_.EndArray();
  }

  void ParseObject(int depth) {
    if (depth >= max_depth_) Fail("nesting too deep");
    ++cur_;
    handler_.BeginObject();
    SkipWhitespace();
    if (!Have('}')) {
      do {
        SkipWhitespace();
        if (cur_ == end_ || *cur_ != '"') Fail("expected key string");
        ParseString(true);
        SkipWhitespace();
        Expect(':', "expected ':'");
        ParseValue(depth + 1);
        SkipWhitespace();
      } while (Have(','));
      Expect('}', "expected '}' or ','");
    }
    handler_.EndObject();
  }

  const Unit* start_;
  const Unit* cur_;
  const Unit* const end_;
  const int max_depth_;
  Handler& handler_;
};

// Reads the JSON text [first, last) into `handler` (see above).
template <typename Unit, typename Handler>
void ReadJson(const Unit* first, const Unit* last, int max_depth, Handler& handler) {
  JsonReader<Unit, Handler>(first, last, max_depth, handler).Read();
}

}  // namespace internal
}  // namespace Wrenlib

#endif  // WRENLIB_INTERNAL_JSONREADER_H_
