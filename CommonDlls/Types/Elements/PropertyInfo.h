// One named property of a building element, and the escaping of texts for
// the stored property form.
//
// A plain value type: copying copies every field; nothing is virtual. Every
// text is UTF-16 (one unit per wchar_t). The class does not lock: readers may
// share an object, a writer needs it alone.
#ifndef TYPES_ELEMENTS_PROPERTYINFO_H_
#define TYPES_ELEMENTS_PROPERTYINFO_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/Elements/PropertyValue.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Info {
 public:
  // True when name, kind, description and read-only flag are equal and the
  // two values' stored forms (Value::GetDataToStore) are equal. Allowed
  // values, unit, value source, formula and the value's flag are not
  // compared. Every comparison is exact (case-sensitive).
  bool IsLogicallyEqual(const Info& other) const;

  // True when `name` is, ignoring case (each UTF-16 unit through towlower),
  // one of "articlenumber", "description", "manufacturer", "name", "price".
  static bool IsVorezuzedParameter(const std::wstring& name);

  // Escapes `text` for the stored property form: '"' becomes "&quot;", '&'
  // "&amp;", '<' "&lt;", '>' "&gt;", '{' "&beg;" and '}' "&end;"; every other
  // unit is copied. The result holds no raw brace, so braces can mark tags.
  static std::wstring ConvertToStore(const std::wstring& text);

  // Decodes `text` from `position` up to the next raw '{' (the next tag) or
  // the end, and leaves `position` on that brace or at text.size().
  // An entity is read by the one letter after '&' (a '&', b '{', e '}',
  // g '>', l '<', q '"'; any other gives nothing) and ends at the next ';',
  // wherever that is; without a ';' the rest of the text is consumed. An
  // empty text or a position at or past the end gives an empty result and
  // leaves the position. ConvertFromStore(ConvertToStore(t), 0) == t for
  // every t. Never fails, whatever the text.
  static std::wstring ConvertFromStore(const std::wstring& text, size_t& position);

  // (Wrenlib) The property's text form; empty when the name is empty:
  //   "{p}{n}" name ["{d}" description]
  //   [ "{v}" stored value ["{vs}" letter] ("{a}" allowed value)* ["{u}" unit]
  //     ["{f}" formula] ]      -- when value text, formula, type name or the
  //                               allowed values are not empty
  //   "{k}" kind letter "{r}" ("R" | "RW") "{/p}"
  // Texts are escaped with ConvertToStore. Kind letters: 1 "T", 2 "I",
  // 3 "Q", 4 "q", else "U"; value-source letters: 1 "C", 2 "D", 3 "I", any
  // other non-zero value "U", and 0 writes no "{vs}".
  std::wstring ToString() const;
  // (Wrenlib) Reads one property from `text` at `position`, just past its
  // "{p}", up to and including its "{/p}", and leaves `position` after it.
  // The property is reset first. Unknown tags and stray text are skipped; a
  // later tag of the same field wins (allowed values accumulate). False when
  // the text ends before "{/p}": the fields read so far stay, and `position`
  // is at the end of what could be read. Never throws on any text. `text`
  // may be one of this property's own texts.
  bool FromString(const std::wstring& text, size_t& position);

  // The property name; the key of every look-up.
  std::wstring name;
  Value value;
  std::wstring description;
  // 0 unspecified, 1 to 4 the four property kinds.
  int32_t kind = 0;
  // True: the user may not edit the value.
  bool readOnly = false;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PROPERTYINFO_H_
