#include "Types/Elements/PropertySet.h"

#include <algorithm>
#include <unordered_map>

#include "Types/Base/StringHelpers.h"

namespace TypesDll {
namespace Property {

namespace {

template <typename Iterator>
Iterator FindIn(Iterator first, Iterator last, const std::wstring& name, bool exact) {
  const Iterator found =
      std::find_if(first, last, [&name](const Info& info) { return info.name == name; });
  if (found != last || exact) return found;
  // Lower-casing maps each unit to one unit, so only names of equal length
  // can match.
  const std::wstring lowered = String::to_lower(name);
  return std::find_if(first, last, [&lowered](const Info& info) {
    return info.name.size() == lowered.size() && String::to_lower(info.name) == lowered;
  });
}

// True when a hash index beats a scan per look-up: both the list (with what
// may be appended to it) and the number of look-ups are large.
bool WorthIndexing(size_t largest_size, size_t lookups) {
  return largest_size > 8 && lookups > 8 && largest_size * lookups >= 512;
}

// The position of the first property of exactly a name, by a scan or by a
// hash index. The index owns its keys, so appending to the list (which may
// move the names) keeps it valid as long as each append is reported through
// Appended; `appends` is the most that may be appended.
class FirstByName {
 public:
  FirstByName(const Set::Properties& properties, size_t lookups, size_t appends = 0)
      : properties_(properties), indexed_(WorthIndexing(properties.size() + appends, lookups)) {
    if (!indexed_) return;
    index_.reserve(properties.size());
    for (size_t i = 0; i < properties.size(); ++i) index_.emplace(properties[i].name, i);
  }

  // properties.size() when no property has the name.
  size_t operator()(const std::wstring& name) const {
    if (!indexed_) {
      return static_cast<size_t>(FindIn(properties_.begin(), properties_.end(), name, true) -
                                 properties_.begin());
    }
    const auto found = index_.find(name);
    return found == index_.end() ? properties_.size() : found->second;
  }

  // Takes note of the property just appended to the list.
  void Appended() {
    if (indexed_) index_.emplace(properties_.back().name, properties_.size() - 1);
  }

 private:
  const Set::Properties& properties_;
  const bool indexed_;
  std::unordered_map<std::wstring, size_t> index_;  // emplace keeps the first
};

}  // namespace

Set::Properties::iterator Set::Find(const std::wstring& name, bool exact) {
  return FindIn(properties.begin(), properties.end(), name, exact);
}

Set::Properties::const_iterator Set::Find(const std::wstring& name, bool exact) const {
  return FindIn(properties.cbegin(), properties.cend(), name, exact);
}

void Set::StrictMergeFrom(const Set& other) {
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
  FirstByName first(properties, count, count);
  for (size_t i = 0; i < count; ++i) {
    const Info& source = other.properties[i];
    const size_t target = first(source.name);
    if (target == properties.size()) {
      properties.push_back(source);
      first.Appended();
    } else if (overwrite) {
      properties[target] = source;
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
