/*
 * Each constructor stores the code and only the optional parts it is given, so catchers can test
 * whether position, unit1 and unit2 are present. what() returns an empty text, so the message
 * comes only from the code.
 */
#include "Types/Elements/FormulaException.h"

namespace TypesDll {
namespace Property {

FormulaException::FormulaException(int32_t code) : code(code) {}

FormulaException::FormulaException(int32_t code, const Position& position)
    : code(code), position(position) {}

FormulaException::FormulaException(int32_t code, const Unit& unit1, const Unit& unit2)
    : code(code), unit1(unit1), unit2(unit2) {}

FormulaException::FormulaException(int32_t code, const Position& position, const Unit& unit1,
                                   const Unit& unit2)
    : code(code), position(position), unit1(unit1), unit2(unit2) {}

const char* FormulaException::what() const noexcept { return ""; }

}  // namespace Property
}  // namespace TypesDll
