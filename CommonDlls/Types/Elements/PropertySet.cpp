#include "Types/Elements/PropertySet.h"

#include <algorithm>

#include "Types/Elements/PropertyNoCase.h"

namespace TypesDll {
namespace Property {

namespace {

template <typename Iterator>
Iterator FindIn(Iterator first, Iterator last, const std::wstring& name, bool exact) {
  const Iterator found =
      std::find_if(first, last, [&name](const Info& info) { return info.name == name; });
  if (found != last || exact) return found;
  return std::find_if(first, last,
                      [&name](const Info& info) { return internal::EqualNoCase(info.name, name); });
}

}  // namespace

Set::Properties::iterator Set::Find(const std::wstring& name, bool exact) {
  return FindIn(properties.begin(), properties.end(), name, exact);
}

Set::Properties::const_iterator Set::Find(const std::wstring& name, bool exact) const {
  return FindIn(properties.cbegin(), properties.cend(), name, exact);
}

void Set::StrictMergeFrom(const Set& other) {
  for (const Info& source : other.properties) {
    const auto target = Find(source.name, true);
    if (target != properties.end()) target->value = source.value;
  }
}

void Set::MergeFrom(const Set& other, bool overwrite) {
  // Walk by index over the count taken at the start: when `other` is this
  // set every name is found, nothing is appended, and the walk stays valid.
  const size_t count = other.properties.size();
  for (size_t i = 0; i < count; ++i) {
    const Info& source = other.properties[i];
    const auto target = Find(source.name, true);
    if (target == properties.end()) {
      properties.push_back(source);
    } else if (overwrite) {
      *target = source;
    }
  }
}

bool Set::IsLogicallyEqual(const Set& other) const {
  if (name != other.name || kind != other.kind || properties.size() != other.properties.size()) {
    return false;
  }
  for (const Info& info : properties) {
    const auto counterpart = other.Find(info.name, true);
    if (counterpart == other.properties.end() || !info.IsLogicallyEqual(*counterpart)) {
      return false;
    }
  }
  return true;
}

void Set::IntersectionWith(const Set& other) {
  // Decide every property against the untouched lists first, then compact;
  // this also holds when `other` is this set.
  std::vector<char> keep(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    const auto counterpart = other.Find(properties[i].name, true);
    keep[i] = counterpart != other.properties.end() &&
              counterpart->value.type == properties[i].value.type;
  }
  size_t kept = 0;
  for (size_t i = 0; i < properties.size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) properties[kept] = std::move(properties[i]);
    ++kept;
  }
  properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(kept), properties.end());
}

bool Set::isDefinedByUser(const std::wstring& name, bool& definedByUser) const {
  const auto found = Find(name, true);
  if (found == properties.end()) return false;
  definedByUser = found->value.valueSource == 2;
  return true;
}

void Set::SetPropertyToReadOnly(const std::wstring& name, bool readOnly) {
  const auto found = Find(name, true);
  if (found != properties.end()) found->readOnly = readOnly;
}

}  // namespace Property
}  // namespace TypesDll
