/*
 * Turns a list of class properties into property sets. classPropertySets feeds each property to
 * addClassProperty, which finds or creates the set by name, maps the data type and orders the
 * allowed values. Running out of memory anywhere gives an empty optional, not partial sets.
 */
#include "Wrenlib/bSDD/internal/ClassPropertySets.h"

#include <utility>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"
#include "Types/Elements/PropertyValue.h"

namespace bSDD {
namespace Interface {
namespace {

constexpr int32_t kOrdinarySetKind = 4;
constexpr int32_t kClassPropertyKind = 2;

}  // namespace

// Types beginning with lower-case "ifc" pass through; any other type needs an exact,
// case-sensitive table match, so "Integer" and "IfcLabel" both become IfcText.
std::wstring ifcTypeOfDataType(const std::wstring& dataType) {
  if (dataType.compare(0, 3, L"ifc") == 0) return dataType;
  static const std::pair<const wchar_t*, const wchar_t*> kTypes[] = {
      {L"string", L"IfcText"}, {L"boolean", L"IfcBoolean"}, {L"double", L"IfcReal"},
      {L"real", L"IfcReal"},   {L"integer", L"IfcInteger"},
  };
  for (const auto& type : kTypes) {
    if (dataType == type.first) return type.second;
  }
  return L"IfcText";
}

std::vector<std::wstring> sortedAllowedValues(
    const std::vector<PropertyValueContract_v4>& allowedValues) {
  std::vector<std::wstring> values;
  std::vector<bool> taken;  // parallel to `values`: false for gap padding
  for (const PropertyValueContract_v4& item : allowedValues) {
    // sortNumber is 1-based, and zero or negative goes to the front slot. Example: sort numbers 2,
    // 1, 2 for A, B, C. A fills slot 1 with slot 0 padded, B fills slot 0, and C finds slot 1
    // taken and is appended, giving B, A, C.
    const std::size_t position =
        item.sortNumber > 0 ? static_cast<std::size_t>(item.sortNumber) - 1 : 0;
    if (position >= allowedValues.size() + kSortNumberGap ||
        (position < values.size() && taken[position])) {
      values.push_back(item.value);
      taken.push_back(true);
      continue;
    }
    // Padding slots that no later item fills stay empty strings in the result.
    if (position >= values.size()) {
      values.resize(position + 1);
      taken.resize(position + 1, false);
    }
    values[position] = item.value;
    taken[position] = true;
  }
  return values;
}

void addClassProperty(const ClassProperty& property, TypesDll::Property::Sets& sets) {
  // A new set gets a fresh ID and is added, and `set` then points at the copy held in `sets`.
  auto found = sets.FindByName(property.propertySet, true);
  TypesDll::Property::Set* set = nullptr;
  if (found != sets.sets.end()) {
    set = &found->second;
  } else {
    TypesDll::Property::Set fresh;
    fresh.GenerateID();
    fresh.name = property.propertySet;
    fresh.kind = kOrdinarySetKind;
    set = &sets.Add(std::move(fresh));
  }

  TypesDll::Property::Info info;
  info.name = property.name;
  info.description = property.description;
  info.kind = kClassPropertyKind;
  info.readOnly = false;
  info.value.type = ifcTypeOfDataType(property.dataType);
  info.value.allowedValues = sortedAllowedValues(property.allowedValues);
  // Only the first unit is kept.
  if (!property.units.empty()) info.value.unit = *property.units.begin();
  set->properties.push_back(std::move(info));
}

std::optional<TypesDll::Property::Sets> classPropertySets(
    const std::vector<ClassProperty>& properties) {
  // Nothing fails but memory, and sets cut short by it are no sets.
  return TypesDll::internal::OrOnException(std::optional<TypesDll::Property::Sets>(), [&] {
    std::optional<TypesDll::Property::Sets> sets(std::in_place);
    for (const ClassProperty& property : properties) addClassProperty(property, *sets);
    return sets;
  });
}

}  // namespace Interface
}  // namespace bSDD
