// The properties of a data-dictionary class as property sets of the base
// library: each property of the class's property list becomes one property
// of the set named by its "propertySet" (kind 4, created with a new
// 22-character compact ID when missing), with type code 2, editable, an
// empty value text, an IFC type name chosen from its "dataType", its allowed
// values in sort order and its first unit.
//
// Internal to the data-dictionary client; nothing here is exported. Nothing
// fails but memory: a property lacking members is added with empty texts.
#ifndef WRENLIB_BSDD_INTERNAL_CLASSPROPERTYSETS_H_
#define WRENLIB_BSDD_INTERNAL_CLASSPROPERTYSETS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Types/Elements/PropertySets.h"
#include "Wrenlib/bSDD/ClassRecords.h"

namespace bSDD {
namespace Interface {

// How far past the number of allowed values a "sortNumber" may place a
// value, leaving empty texts in the gap; a value placed further is appended
// instead. Values appended after a far placement come on top, so a list of
// n values never grows beyond 2 * n + kSortNumberGap texts.
constexpr std::size_t kSortNumberGap = 256;

// The IFC type name of a lower-cased "dataType": the text itself when it
// begins with "ifc" (so it stays lower-cased); "IfcText" for "string",
// "IfcBoolean" for "boolean", "IfcReal" for "double" and "real",
// "IfcInteger" for "integer"; "IfcText" for anything else, also empty.
std::wstring ifcTypeOfDataType(const std::wstring& dataType);

// The allowed values in sort order: each value goes to position
// "sortNumber" - 1 (0 for a "sortNumber" of 0 or less), the gap before it
// filled with empty texts. A value whose position already holds a value of
// this list, or lies kSortNumberGap or more beyond the list's size, is
// appended at the end instead, so no value is lost.
std::vector<std::wstring> sortedAllowedValues(
    const std::vector<PropertyValueContract_v4>& allowedValues);

// Appends `property` to the set of `sets` named exactly by its
// "propertySet", creating that set when there is none.
void addClassProperty(const ClassProperty& property, TypesDll::Property::Sets& sets);

// Fresh sets holding every property of `properties`, in list order; none
// (and nothing thrown) when memory runs out, since sets cut short would
// pass for the class's whole properties.
std::optional<TypesDll::Property::Sets> classPropertySets(
    const std::vector<ClassProperty>& properties);

}  // namespace Interface
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_CLASSPROPERTYSETS_H_
