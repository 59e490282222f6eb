// One property value of a building element: the value as text with its IFC
// type name, the values a user may choose from, the unit, where the value
// came from and an optional formula.
//
// The members that need the IFC type catalogue (the constructors from an IFC
// type, GetIfcType) and the reading of the stored form are defined in Wrenlib
// with the property-set text form; a program that calls them links Wrenlib.
//
// A plain value type: copying copies every field; nothing is virtual. Every
// text is UTF-16 (one unit per wchar_t). The class does not lock: readers may
// share an object, a writer needs it alone.
#ifndef TYPES_ELEMENTS_PROPERTYVALUE_H_
#define TYPES_ELEMENTS_PROPERTYVALUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Elements/IfcTypeForward.h"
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

  // (Wrenlib) The catalogue name of `type` as the type name, every text
  // empty; for an enumeration type whose word list marks an undefined item,
  // the value text is that item's English name. A number outside the
  // catalogue gives an empty type name.
  explicit Value(IFC_Type::eType type);
  // (Wrenlib) `text` as the value text and the catalogue name of `type` as
  // the type name. The caller's text is kept for enumeration types too.
  Value(const std::wstring& text, IFC_Type::eType type);
  // (Wrenlib) The narrow `text` widened (UTF-8 when it is well-formed UTF-8,
  // else the ANSI code page) as the value text; `type` is stored as given,
  // without a catalogue look-up.
  Value(const std::string& text, const std::wstring& type);
  // As above; a null `text` counts as empty. Without this overload a string
  // literal would pick the bool constructor.
  Value(const char* text, const std::wstring& type)
      : Value(std::string(text != nullptr ? text : ""), type) {}

  // (Wrenlib) The catalogue number of the type name; IFC_Type::eNotFound
  // (159) for a name outside the catalogue, the empty name included.
  IFC_Type::eType GetIfcType() const;

  // (Wrenlib) Reads a stored form back, the first "#-#" separating the value
  // text from the rest:
  //  - "text#-#XML..." (the first "#-#XML"): value text "text", type name
  //    "XML", no formula; whatever follows "#-#XML" is dropped;
  //  - "text#-#type#-#formula": the three fields;
  //  - "text#-#type": value text and type name, no formula;
  //  - "text": the value text, no type name and no formula.
  // Allowed values, unit and value source are not touched. `stored` may be
  // one of this value's own fields.
  void SetDataFromStore(const std::wstring& stored);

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
