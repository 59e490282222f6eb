// The tokens of the formula language: what a formula text is cut into before
// it is parsed, each with the character range it came from.
//
// Tokens are held by shared pointer and told apart by their run-time type.
// setText stores a token's text and, in the derived classes, interprets it.
// The fixed vocabularies (operator texts, unit names, function help texts)
// are constant tables; any thread may read them.
#ifndef TYPES_ELEMENTS_FORMULATOKEN_H_
#define TYPES_ELEMENTS_FORMULATOKEN_H_

#include <cstdint>
#include <set>
#include <string>

#include "Types/Elements/FormulaException.h"
#include "Types/Elements/Unit.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Token {
 public:
  // Stores `text`. The token classes' one operation besides the destructor:
  // declared ahead of it, so that it takes the first slot of their table.
  virtual void setText(const std::wstring& text);

  // Virtual, so a token held through a base pointer is always destroyed
  // whole.
  virtual ~Token() = default;

  std::wstring text;
  Position position{0, 0};
};

class TYPES_API WhiteSpace : public Token {};

// A parameter name: a bare word, a bracketed name or anything the formula
// language does not know otherwise.
class TYPES_API Identifier : public Token {};

class TYPES_API Separator : public Token {
 public:
  // kind: 1 "(", 2 ")", 3 ","; 0 for any other text.
  void setText(const std::wstring& text) override;

  int32_t kind = 0;
  // Nesting depth, numbered by the parser; equal for a matching pair.
  int32_t depth = -1;
};

class TYPES_API Operator : public Token {
 public:
  // Type, precedence (a lower number binds tighter) and associativity:
  //   "+" 1 6, "-" 2 6, "*" 3 5, "/" 4 5, "^" 5 4 (right-associative),
  //   "=" 6 10, ">" 7 9, ">=" 8 9, "<" 9 9, "<=" 10 9, "!=" 11 10.
  // Any other text leaves the three fields as they are.
  void setText(const std::wstring& text) override;

  // "<=", ">=", "!=", "+", "-", "/", "*", "^", "=", "<", ">", in code-unit
  // order.
  static std::set<std::wstring> getStrs();

  int32_t type = 0;
  int32_t precedence = -1;
  bool leftAssociative = true;
};

class TYPES_API FunctionKeyword : public Token {
 public:
  // Kind and number of arguments from the name, ASCII letters compared
  // without case: SIN 1, COS 2, TAN 3, ASIN 4, ACOS 5, ATAN 6, PI 7 (no
  // argument), AND 8 and OR 9 (two), NOT 10, IF 11 (three), SQRT 12, EXP 13,
  // LOG 14, LN 15, ABS 16, ROUND 17, ROUNDUP 18, ROUNDDOWN 19. An unknown
  // name gives kind 0 and one argument.
  void setText(const std::wstring& text) override;

  // The 19 help texts ("Sin(<Angle>)", ...), in code-unit order.
  static std::set<std::wstring> getStrs();

  int32_t kind = 0;
  int32_t argumentCount = 1;
};

class TYPES_API NumericLiteral : public Token {
 public:
  // The text read as a decimal number in the classic "C" locale, nearest
  // double, leading white space skipped. Throws std::invalid_argument when
  // nothing converts and std::out_of_range when the value is beyond the range
  // of a double (either way); then `value` is unchanged.
  void setText(const std::wstring& text) override;

  double value = 0.0;
};

class TYPES_API StringLiteral : public Token {
 public:
  // The text without its first and last characters (empty when it has fewer
  // than two), each backslash directly before a double quote removed.
  void setText(const std::wstring& text) override;

  std::wstring value;
};

class TYPES_API UnitKeyword : public Token {
 public:
  // A trailing digit is the exponent (else 1); a leading "c", "d", "k" or
  // "m" of a base other than "m" is the prefix; "m", "in", "ft", "°" and
  // "rad" name the unit (any other base: no name). The entry of `unit` under
  // the name's dimension becomes that single unit: "mm2" is square
  // millimetre, "dm" decimetre.
  void setText(const std::wstring& text) override;

  // The 21 unit names offered to users, in code-unit order.
  static std::set<std::wstring> getStrs();

  Unit unit;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FORMULATOKEN_H_
