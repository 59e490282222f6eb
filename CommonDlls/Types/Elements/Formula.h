// A formula of a property value: its text, the tokens it is cut into and the
// expression tree parsed from them.
//
// The language: numbers with units ("2.5 mm", "3m2"), double-quoted texts
// (a backslash escapes a quote), parameter names (bare words, which may hold
// blanks between words and numbers, or bracketed: "[Wall-height]", where
// "\]" escapes a bracket), the operators + - * / ^ = != < <= > >=, parentheses
// and the functions SIN COS TAN ASIN ACOS ATAN PI AND OR NOT IF SQRT EXP LOG
// LN ABS ROUND ROUNDUP ROUNDDOWN (names without case).
//
// processFormula never reads or writes a property; the caller copies the text
// in and evaluates the tree itself (see FormulaExpression.h). Positions are
// UTF-16 code-unit offsets into `text`. A Formula is not locked; one thread
// works on it at a time.
#ifndef TYPES_ELEMENTS_FORMULA_H_
#define TYPES_ELEMENTS_FORMULA_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Types/Elements/FormulaException.h"
#include "Types/Elements/FormulaExpression.h"
#include "Types/Elements/FormulaToken.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Formula {
 public:
  // Appends the tokens of `text` to `tokens`; unless `tokensOnly`, then
  // parses them, appending the tree to `expressions` and setting `root`.
  // Expects both lists empty and does not clear them. On failure whatever was
  // appended stays and `root` is unchanged.
  //
  // Throws FormulaException: 1980 square brackets and 1981 double quotes that
  // do not pair up (position: from the start of the unread rest to the end);
  // 1977 parentheses that do not pair up or nest deeper than
  // internal::kMaxFormulaNesting; 1979 an operator without its operand;
  // 1982 an identifier while `mode` is 0, a stray token, two operands side by
  // side, an empty formula or empty parentheses (no position); 1984 a call
  // with a wrong or empty argument. A number beyond the double range throws
  // std::out_of_range. A formula that is a lone operator, comma or keyword
  // (such as "PI" without parentheses) parses to root kNoExpression; inside
  // parentheses such a lone token throws 1979 (an operator) or 1982.
  void processFormula(bool tokensOnly);

  // True when the formula is exactly one identifier: it only names another
  // parameter.
  bool isIdentifier() const;

  // How identifiers are parsed: 0 refused (1982), 1 parameter references,
  // any other value left out.
  int32_t mode = 0;
  std::wstring text;
  std::vector<std::shared_ptr<Token>> tokens;
  std::vector<std::shared_ptr<Expression>> expressions;
  // Index of the whole formula's expression in `expressions`.
  uint64_t root = kNoExpression;

 private:
  void tokenize();
  void parse();
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FORMULA_H_
