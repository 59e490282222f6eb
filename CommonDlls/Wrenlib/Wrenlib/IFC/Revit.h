// Look-ups of the Revit vocabulary for the host: parameter groups, parameter
// types, built-in categories and the conversion of parameter-type names to
// IFC value-type names.
//
// Each look-up works on a fixed table of its own, filled once on its first use
// (also when several threads make that first use together) and never changed
// afterwards, so any thread may call any look-up at any time. Texts match
// exactly: same units or bytes, case included, nothing trimmed or decoded.
// No look-up reports an error or throws except for lack of memory.
#ifndef WRENLIB_IFC_REVIT_H_
#define WRENLIB_IFC_REVIT_H_

#include <cstdint>
#include <string>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/WrenlibExport.h"

namespace Revit {
namespace DB {

// A parameter group's number: -1 for "INVALID", -5000100 to -5000216 for the
// "PG_" groups that the group table lists. Always passed as 64 bits.
enum BuiltInParameterGroup : int64_t {};

// A parameter type's number: 0 to 224 for the types that the type table
// names (with gaps). Compared as 32 bits.
enum ParameterType : int32_t {};

// The English label of `group` ("Dimensions" for PG_GEOMETRY) into `label`,
// true; false with `label` untouched when the group is not listed, or when
// memory runs out (nothing of these look-ups throws).
WRENLIB_API bool FindInParameterGroups(const BuiltInParameterGroup& group, std::wstring& label);

// The group named `name` ("PG_GEOMETRY", "INVALID") into `group`, true; false
// with `group` untouched when the name is not listed or memory runs out.
WRENLIB_API bool GetParameterFromString(const std::string& name, BuiltInParameterGroup& group);

// The name of `type` ("LENGTH" for 4); empty when the type has no name or
// memory runs out.
WRENLIB_API std::wstring GetParameterName(const ParameterType& type);
// GetParameterName as UTF-8.
WRENLIB_API std::string GetParameterNameUTF8(const ParameterType& type);

// Stores the element kind of the built-in category named `name` ("OST_Walls")
// into `kind`, and 0 (no kind) for a name that is not listed or has no kind,
// and when memory runs out.
// `kind` is always written.
WRENLIB_API void FindCategories(const std::string& name, ElemTipusa& kind);

// The IFC value-type name for a parameter-type or quantity name ("LENGTH"
// gives "IfcLengthMeasure") into `ifcType`, true; false with `ifcType`
// untouched when `key` is not listed.
WRENLIB_API bool FindInConvertedMap(const std::wstring& key, std::wstring& ifcType);
// FindInConvertedMap over UTF-8 texts: `key` is decoded as the library's
// narrow texts are, and the result is UTF-8.
WRENLIB_API bool FindInConvertedMapUTF8(const std::string& key, std::string& ifcType);

}  // namespace DB
}  // namespace Revit

#endif  // WRENLIB_IFC_REVIT_H_
