// Units of measure of the formula language.
//
// A SingleUnit is one base unit with a decimal prefix and an integral
// exponent (millimetre, square metre, per foot). A Unit is a product of single
// units, at most one per physical dimension, with a pending multiplier that
// unit arithmetic leaves for the caller to apply to the number.
//
// A Unit is in one of three states, by its map alone:
//   dimensionless: the map is empty (a pure number: the result of SIN, EXP);
//   undefined:     exactly one entry, under key Undefined (a number written
//                  without a unit; it matches any unit);
//   defined:       anything else. An entry under key Undefined beside other
//                  entries is ignored by the comparisons.
//
// Units are values; the tables behind them are constant. Any thread may use
// units at any time. Exponent arithmetic that would leave the 32-bit range
// throws FormulaException 1972 rather than wrap.
#ifndef TYPES_ELEMENTS_UNIT_H_
#define TYPES_ELEMENTS_UNIT_H_

#include <cstdint>
#include <map>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API SingleUnit {
 public:
  enum class NameEnum : int32_t {
    None = 0,
    Metre = 1,
    Inch = 2,
    Foot = 3,
    Second = 4,
    Gram = 5,
    Kelvin = 6,
    Degree = 7,
    Radian = 8,
    Steradian = 9,
    Ampere = 10,
    Candela = 11,
    Mole = 12,
  };

  enum class PrefixEnum : int32_t {
    None = 0,
    Nano = 1,
    Micro = 2,
    Milli = 3,
    Centi = 4,
    Deci = 5,
    Kilo = 6,
    Mega = 7,
    Giga = 8,
  };

  enum class DimensionEnum : int32_t {
    Undefined = 0,
    Length = 1,
    Time = 2,
    Mass = 3,
    Temperature = 4,
    Angle = 5,
    SolidAngle = 6,
    Current = 7,
    LuminousIntensity = 8,
    Amount = 9,
  };

  // All zero: no name, no prefix, exponent 0.
  SingleUnit() = default;
  SingleUnit(NameEnum name, PrefixEnum prefix, int32_t exponent);

  // The dimension of `name`. Throws std::out_of_range for a name outside the
  // table.
  DimensionEnum getDimension() const;

  // (prefix multiplier x name multiplier) raised to the exponent by repeated
  // multiplication (or division for a negative exponent), starting from 1.0;
  // 1.0 for exponent 0. The multiplier is to the dimension's reference unit
  // (metre, degree, ...). Throws std::out_of_range for a name or prefix
  // outside its table.
  double getMult() const;

  // Prefix and symbol ("mm", "°"); "(mm^2)" when |exponent| > 1 (the sign is
  // not written); empty for exponent 0. A name or prefix outside its table
  // contributes nothing.
  std::wstring toString() const;

  NameEnum name = NameEnum::None;
  PrefixEnum prefix = PrefixEnum::None;
  int32_t exponent = 0;
};

class TYPES_API Unit {
 public:
  // Dimensionless: empty map, mult 1.0.
  Unit() = default;
  // One entry under the single unit's dimension (even with exponent 0).
  // Throws std::out_of_range for a name outside the table.
  explicit Unit(const SingleUnit& single);

  // The entry of `dimension`, inserted all zero when missing. The caller may
  // break the rule that the key is the entry's own dimension.
  SingleUnit& operator[](const SingleUnit::DimensionEnum& dimension);

  // Returns `mult` and sets it back to 1.0.
  double popMult();

  // True when, leaving out any Undefined entry, exactly one entry remains,
  // under `dimension`, with `exponent` (name and prefix do not matter).
  bool isType(SingleUnit::DimensionEnum dimension, int32_t exponent) const;
  // Same kind of quantity: leaving out the Undefined entries, the same
  // dimensions with the same exponents (names and prefixes may differ).
  bool isSameType(const Unit& other) const;
  // Converts `value`, given in `other`, into this unit. Returns false and
  // leaves `value` when the kinds differ. Neither unit's mult is used.
  bool convertFrom(const Unit& other, double& value) const;

  bool isUndefined() const;
  bool isDimensionless() const;
  // Every exponent even (true for an empty map).
  bool isSquare() const;
  // Clears the map and puts the all-zero single unit under Undefined; mult
  // stays.
  void setUndefined();

  // Every exponent halved; map and mult copied. Throws FormulaException 1973
  // when an exponent is odd.
  Unit sqrt() const;
  // Product: exponents of a shared dimension add up under the left operand's
  // name and prefix, and the factor that expresses the right operand's unit
  // in those goes into the result's mult. The operands' own mult is not used.
  Unit operator*(const Unit& other) const;
  // this * (other ^ -1).
  Unit operator/(const Unit& other) const;
  // Every exponent multiplied by `power`; map and mult copied, mult not
  // raised.
  Unit operator^(int32_t power) const;

  // "?" when undefined, "1" when empty, else numerator and denominator in
  // dimension order: "mm", "m^2", "m/s", "(m^2)/(s^2)", "1/s", "(m*(s^2))".
  std::wstring toString() const;

  std::map<SingleUnit::DimensionEnum, SingleUnit> units;
  double mult = 1.0;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_UNIT_H_
