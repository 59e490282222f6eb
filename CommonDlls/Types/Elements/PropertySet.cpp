#include "Types/Elements/PropertySet.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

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

// Below this many look-ups times properties a scan is cheaper than hashing.
constexpr size_t kIndexWorthFrom = 512;

bool WorthIndexing(size_t properties, size_t lookups) {
  return properties > 8 && lookups > 8 && properties * lookups >= kIndexWorthFrom;
}

// The position of the first property of exactly a name, in a list whose
// names neither change nor move while this object lives (it keeps views of
// them): a scan for short lists, a hash index for long ones.
class FirstByName {
 public:
  FirstByName(const Set::Properties& properties, size_t lookups) : properties_(properties) {
    if (!WorthIndexing(properties.size(), lookups)) return;
    index_.reserve(properties.size());
    for (size_t i = 0; i < properties.size(); ++i) index_.emplace(properties[i].name, i);
  }

  // properties.size() when no property has the name.
  size_t operator()(const std::wstring& name) const {
    if (index_.empty()) {
      return static_cast<size_t>(FindIn(properties_.begin(), properties_.end(), name, true) -
                                 properties_.begin());
    }
    const auto found = index_.find(name);
    return found == index_.end() ? properties_.size() : found->second;
  }

 private:
  const Set::Properties& properties_;
  std::unordered_map<std::wstring_view, size_t> index_;  // emplace keeps the first
};

}  // namespace

Set::Properties::iterator Set::Find(const std::wstring& name, bool exact) {
  return FindIn(properties.begin(), properties.end(), name, exact);
}

Set::Properties::const_iterator Set::Find(const std::wstring& name, bool exact) const {
  return FindIn(properties.cbegin(), properties.cend(), name, exact);
}

void Set::StrictMergeFrom(const Set& other) {
  // Only values change here, so the names stay where the index saw them.
  const FirstByName first(properties, other.properties.size());
  for (const Info& source : other.properties) {
    const size_t target = first(source.name);
    if (target != properties.size()) properties[target].value = source.value;
  }
}

void Set::MergeFrom(const Set& other, bool overwrite) {
  // Walk by index over the count taken at the start: when `other` is this
  // set every name is found, nothing is appended, and the walk stays valid.
  const size_t count = other.properties.size();
  if (!WorthIndexing(properties.size() + count, count)) {
    for (size_t i = 0; i < count; ++i) {
      const Info& source = other.properties[i];
      const auto target = Find(source.name, true);
      if (target == properties.end()) {
        properties.push_back(source);
      } else if (overwrite) {
        *target = source;
      }
    }
    return;
  }
  // Appending moves the properties, so this index owns its keys; the first
  // of each name is kept, appended ones included.
  std::unordered_map<std::wstring, size_t> first;
  first.reserve(properties.size() + count);
  for (size_t i = 0; i < properties.size(); ++i) first.emplace(properties[i].name, i);
  for (size_t i = 0; i < count; ++i) {
    const Info& source = other.properties[i];
    const auto found = first.find(source.name);
    if (found == first.end()) {
      first.emplace(source.name, properties.size());
      properties.push_back(source);
    } else if (overwrite) {
      properties[found->second] = source;
    }
  }
}

bool Set::IsLogicallyEqual(const Set& other) const {
  if (name != other.name || kind != other.kind || properties.size() != other.properties.size()) {
    return false;
  }
  const FirstByName first(other.properties, properties.size());
  for (const Info& info : properties) {
    const size_t counterpart = first(info.name);
    if (counterpart == other.properties.size() ||
        !info.IsLogicallyEqual(other.properties[counterpart])) {
      return false;
    }
  }
  return true;
}

void Set::IntersectionWith(const Set& other) {
  // Decide every property against the untouched lists first, then compact;
  // this also holds when `other` is this set.
  std::vector<char> keep(properties.size());
  {
    const FirstByName first(other.properties, properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
      const size_t counterpart = first(properties[i].name);
      keep[i] = counterpart != other.properties.size() &&
                other.properties[counterpart].value.type == properties[i].value.type;
    }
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
