// The members of the property classes that need the IFC type catalogue or
// new identifiers: values made from an IFC type, set identifiers, removal of
// properties by type, and the merges of sets into sets.
#include <algorithm>
#include <string>
#include <utility>

#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Elements/PropertySet.h"
#include "Types/Elements/PropertySets.h"
#include "Types/Elements/PropertyValue.h"
#include "Wrenlib/IFC/IfcTypeCatalogue.h"

namespace TypesDll {
namespace Property {

namespace {

// A copy of `set` for Add: its own ID, or a new compact one when it has none.
Set WithID(const Set& set) {
  Set copy = set;
  if (copy.ID.empty()) {
    copy.ID = Convert::GUID::GUIDToWString(VELGUID::generate(), Convert::GUID::eGuidCompact);
  }
  return copy;
}

}  // namespace

Value::Value(IFC_Type::eType ifcType) {
  const IFC_Type::TypeData row = IFC_Type::GetTypeData(ifcType);
  type = row.name;
  if (row.baseType == IFC_Type::eBaseEnumeration) {
    // The undefined item's English name; a list without one leaves the text
    // empty.
    IFC_Type::GetEnumerationByType(ifcType).GetUndefinedValue(&valueText, false);
  }
}

Value::Value(const std::wstring& text, IFC_Type::eType ifcType)
    : valueText(text), type(IFC_Type::GetTypeName(ifcType)) {}

Value::Value(const std::string& text, const std::wstring& typeName)
    : valueText(Convert::internal::DecodeNarrow(text.c_str())), type(typeName) {}

IFC_Type::eType Value::GetIfcType() const { return IFC_Type::GetTypeID(type); }

void Set::GenerateID() {
  const std::string compact = VELGUID::generate().ToCompactString();
  ID.assign(compact.begin(), compact.end());
}

void Set::SetID(const std::string& ID) { this->ID = Convert::internal::DecodeNarrow(ID.c_str()); }

void Set::DeleteNotIfcPropertiesByType(IFC_Type::eType ifcType) {
  const std::wstring name = IFC_Type::GetTypeName(ifcType);
  // Every property that matches has exactly this type name, so they all
  // resolve alike: to `ifcType`, or (a number outside the catalogue) not.
  if (IFC_Type::GetTypeID(name) != ifcType) return;
  // Removes exactly the matching properties. Looking each one up again by
  // its name would hit the first property of that name instead, which may be
  // another one of a different type.
  properties.erase(std::remove_if(properties.begin(), properties.end(),
                                  [&name](const Info& info) { return info.value.type == name; }),
                   properties.end());
}

void Sets::MergeFrom(const Set& set) {
  auto found = sets.find(set.ID);
  if (found == sets.end()) found = FindByName(set.name, true);
  if (found != sets.end()) {
    found->second.MergeFrom(set, true);
  } else {
    Add(WithID(set));
  }
}

void Sets::MergeFrom(const Sets& other) {
  if (other.Empty()) return;
  // Merging a set that is already here never adds one, so walking `other`
  // stays valid when it is this object.
  for (const auto& entry : other.sets) MergeFrom(entry.second);
}

void Sets::MergeFromByName(const Set& set, bool overwrite) {
  const auto found = FindByName(set.name, true);
  if (found != sets.end()) {
    found->second.MergeFrom(set, overwrite);
  } else {
    Add(WithID(set));
  }
}

void Sets::MergeFromByName(const Sets& other, bool overwrite) {
  if (other.Empty()) return;
  for (const auto& entry : other.sets) MergeFromByName(entry.second, overwrite);
}

}  // namespace Property
}  // namespace TypesDll
