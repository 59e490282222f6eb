// The one error of the formula language: a message number that the host turns
// into a text (String::fromMsgW), with the character range at fault and, for
// a unit mismatch, the two units.
//
// Codes 1968 to 1984; the host's message table holds their texts, so what()
// is empty. Copies carry the optional parts that are set.
#ifndef TYPES_ELEMENTS_FORMULAEXCEPTION_H_
#define TYPES_ELEMENTS_FORMULAEXCEPTION_H_

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "Types/Elements/Unit.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

// A character range (start, end) of a formula text, end exclusive, counted in
// UTF-16 code units.
using Position = std::pair<uint64_t, uint64_t>;

class TYPES_API FormulaException : public std::exception {
 public:
  explicit FormulaException(int32_t code);
  FormulaException(int32_t code, const Position& position);
  FormulaException(int32_t code, const Unit& unit1, const Unit& unit2);
  FormulaException(int32_t code, const Position& position, const Unit& unit1, const Unit& unit2);

  // Always the empty text.
  const char* what() const noexcept override;

  int32_t code;
  std::optional<Position> position;
  std::optional<Unit> unit1;
  std::optional<Unit> unit2;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FORMULAEXCEPTION_H_
