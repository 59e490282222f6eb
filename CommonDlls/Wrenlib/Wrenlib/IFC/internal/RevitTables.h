// The fixed rows behind the Revit look-ups (Revit.h), visible inside the
// library only. The sizes are part of the declarations, so a table that
// loses or gains a row does not compile.
#ifndef WRENLIB_IFC_INTERNAL_REVITTABLES_H_
#define WRENLIB_IFC_INTERNAL_REVITTABLES_H_

#include <cstdint>
#include <string>

#include "Wrenlib/API/ElemTipusa.h"

namespace Revit {
namespace DB {
namespace tables {

struct GroupRow {
  const char* name;
  int64_t value;
  const wchar_t* label;
};
extern const GroupRow kGroups[108];

struct TypeRow {
  int32_t value;
  const wchar_t* name;
};
extern const TypeRow kTypes[127];

struct CategoryRow {
  const char* name;
  ElemTipusa kind;
};
extern const CategoryRow kCategories[974];

struct ConversionRow {
  const wchar_t* key;
  const std::wstring* ifcType;  // an IFC_Type name constant
};
extern const ConversionRow kConversions[173];

}  // namespace tables
}  // namespace DB
}  // namespace Revit

#endif  // WRENLIB_IFC_INTERNAL_REVITTABLES_H_
