// One property value of a building element: the value as text with its IFC
// type name, the values a user may choose from, the unit, where the value
// came from and an optional formula.
//
// A plain value type: copying copies every field; nothing is virtual. Every
// text is UTF-16 (one unit per wchar_t). The class does not lock: readers may
// share an object, a writer needs it alone.
#ifndef TYPES_ELEMENTS_PROPERTYVALUE_H_
#define TYPES_ELEMENTS_PROPERTYVALUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Value {
 public:
  // Every field empty, zero or false.
  Value() = default;

  // The number as "%lf" writes it in the "C" locale: six digits after the
  // point ("2.500000", "-0.000000", "nan", "inf"). Large magnitudes are
  // written in full, never cut. `type` is the IFC type name, stored as given.
  Value(double number, const std::wstring& type);
  // The number as "%d" writes it ("-3").
  Value(int number, const std::wstring& type);
  // "true" or "false".
  Value(bool value, const std::wstring& type);

  // The stored form: the value text, followed by "#-#" and the type name when
  // the type name is not empty ("5.000000#-#IfcReal", "true").
  std::wstring GetDataToStore() const;

  // The value as text ("5.000000", "true", a name ...).
  std::wstring valueText;
  // The values a user may choose from, in order; empty when the value is free.
  std::vector<std::wstring> allowedValues;
  // IFC type name of the value (e.g. "IfcReal"); empty when untyped.
  std::wstring type;
  // Unit text; empty when none.
  std::wstring unit;
  // Where the value came from: 0 unspecified, 2 defined by the user (see
  // Set::isDefinedByUser); 1 and 3 are further sources carried along.
  int32_t valueSource = 0;
  // Formula text; empty when none.
  std::wstring formula;
  // Carried and copied with the value; nothing here reads or sets it.
  bool flag = false;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PROPERTYVALUE_H_
