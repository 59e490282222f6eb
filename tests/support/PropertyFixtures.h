// Small builders shared by the property-set tests.
#ifndef TESTS_SUPPORT_PROPERTYFIXTURES_H_
#define TESTS_SUPPORT_PROPERTYFIXTURES_H_

#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"

namespace tessaron_test {

// UTF-8 of a wide text, for readable comparisons and messages.
inline std::string Narrow(const std::wstring& text) { return TypesDll::Convert::UTF16ToUTF8(text); }

// A property with a name, a value text and an IFC type name; every other
// field at its default.
inline TypesDll::Property::Info Prop(const std::wstring& name, const std::wstring& valueText,
                                     const std::wstring& type = L"") {
  TypesDll::Property::Info info;
  info.name = name;
  info.value.valueText = valueText;
  info.value.type = type;
  return info;
}

// A set with an ID, a name, a kind and its properties.
inline TypesDll::Property::Set MakeSet(const std::wstring& id, const std::wstring& name, int kind,
                                       std::vector<TypesDll::Property::Info> properties = {
                                           Prop(L"P", L"1")}) {
  TypesDll::Property::Set set;
  set.ID = id;
  set.name = name;
  set.kind = kind;
  set.properties = std::move(properties);
  return set;
}

// The text form of the property set that every new building-services system
// carries, written under the set ID kSystemSetId.
constexpr wchar_t kSystemSetId[] = L"0ab$_CDEFGHIJKLMNOPQRS";
constexpr wchar_t kSystemSetText[] =
    L"{ps}{i}0ab$_CDEFGHIJKLMNOPQRS{n}MEPCalculation_Internal{sk}I"
    L"{p}{n}RCD{v}5.000000#-#IfcReal{vs}C{k}I{r}RW{/p}{/ps}";

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PROPERTYFIXTURES_H_
