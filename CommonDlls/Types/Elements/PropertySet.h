// A property set: an identified, named list of properties with a kind.
//
// Set kinds: 0 unspecified (also any value outside 1 to 7), 1 the common set,
// 2 the quantity set, 3 the product's own set (each at most once per Sets),
// 4 an ordinary named set, 5 to 7 carried and compared without a rule here.
//
// Property names need not be unique: every look-up takes the first match.
// A plain value type: copying copies every field; nothing is virtual. Every
// text is UTF-16. The class does not lock: readers may share an object, a
// writer needs it alone. Iterators into `properties` follow std::vector's
// rules (appending may invalidate them).
#ifndef TYPES_ELEMENTS_PROPERTYSET_H_
#define TYPES_ELEMENTS_PROPERTYSET_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Elements/IfcTypeForward.h"
#include "Types/Elements/PropertyInfo.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Set {
 public:
  using Properties = std::vector<Info>;

  // The first property named exactly `name`; when there is none and `exact`
  // is false, the first whose name equals it ignoring case (each UTF-16 unit
  // through towlower). An exact match anywhere wins over an earlier
  // case-free one. properties.end() when nothing matches.
  Properties::iterator Find(const std::wstring& name, bool exact);
  Properties::const_iterator Find(const std::wstring& name, bool exact) const;

  // For each property of `other`, in order, the first property here of exactly
  // that name takes over the other's whole Value; its name, description,
  // kind and read-only flag stay. Nothing is added or removed.
  void StrictMergeFrom(const Set& other);

  // For each property of `other`, in order: appended as a copy when no
  // property here has exactly its name; else, when `overwrite` is true, the
  // first one of that name takes over all of the other's fields, and when it
  // is false stays as it is.
  void MergeFrom(const Set& other, bool overwrite);

  // True when names and kinds are equal, both hold as many properties, and
  // each property here is logically equal (Info::IsLogicallyEqual) to the
  // first property of `other` with exactly its name. IDs are not compared.
  bool IsLogicallyEqual(const Set& other) const;

  // Keeps a property only when the first property of `other` with exactly
  // its name has the same IFC type name; the kept ones keep their order.
  // The set's ID, name and kind do not change.
  void IntersectionWith(const Set& other);

  // False when no property is named exactly `name` (`definedByUser` is left
  // alone); else `definedByUser` becomes true exactly when that property's
  // value source is 2 (defined by the user), and the result is true.
  bool isDefinedByUser(const std::wstring& name, bool& definedByUser) const;

  // Sets the read-only flag of the first property named exactly `name`;
  // nothing when there is none.
  void SetPropertyToReadOnly(const std::wstring& name, bool readOnly);

  // (Wrenlib) The set's text form: "{ps}{i}" ID "{n}" name "{sk}" kind letter,
  // the text of every property in order (Info::ToString), "{/ps}". ID and
  // name are escaped and written even when empty. Kind letters: 1 "C", 2 "Q",
  // 3 "A", 4 "S", 5 "I", 6 "K", 7 "q", else "U".
  std::wstring ToString() const;
  // (Wrenlib) Reads one set from `text` at `position`, just past its "{ps}",
  // up to and including its "{/ps}", and leaves `position` after it. ID, name
  // and properties are emptied first; the kind keeps its value until "{sk}"
  // is read. A property is appended only when it was read completely. False
  // when the text ends before "{/ps}" (what was read stays). Never throws on
  // any text. `text` may be one of this set's own texts.
  bool FromString(const std::wstring& text, size_t& position);

  // (Wrenlib) The ID becomes the 22-character compact text of a new
  // identifier.
  void GenerateID();
  // (Wrenlib) The ID becomes `ID` widened (UTF-8 when it is well-formed
  // UTF-8, else the ANSI code page).
  void SetID(const std::string& ID);

  // (Wrenlib) Removes every property whose value's type name is exactly the
  // catalogue name of `type` (for IFC_Type::eNotFound: the empty type name);
  // the others keep their order. A number outside the catalogue other than
  // eNotFound removes nothing.
  void DeleteNotIfcPropertiesByType(IFC_Type::eType type);

  // The identifier; the set's key in Sets.
  std::wstring ID;
  // The name shown to users; the key of Sets::FindByName.
  std::wstring name;
  int32_t kind = 0;
  // In insertion order.
  Properties properties;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PROPERTYSET_H_
