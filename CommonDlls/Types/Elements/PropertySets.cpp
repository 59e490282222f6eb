#include "Types/Elements/PropertySets.h"

#include <utility>
#include <vector>

#include "Types/Base/StringHelpers.h"

namespace TypesDll {
namespace Property {

namespace {

constexpr int32_t kCommonKind = 1;
constexpr int32_t kQuantityKind = 2;
constexpr int32_t kOwnKind = 3;
constexpr int32_t kOrdinaryKind = 4;

template <typename MapT>
auto FindByNameIn(MapT& sets, const std::wstring& name, bool exact) -> decltype(sets.begin()) {
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    if (it->second.name == name) return it;
  }
  if (exact) return sets.end();
  // As Set::Find: lower-casing keeps the length, so only names of equal
  // length can match.
  const std::wstring lowered = String::to_lower(name);
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    const std::wstring& candidate = it->second.name;
    if (candidate.size() == lowered.size() && String::to_lower(candidate) == lowered) return it;
  }
  return sets.end();
}

// Clears the first recorded special ID (common, then quantity, then own)
// that equals `ID`; an empty recorded ID never matches.
void ForgetSpecialID(Sets& sets, const std::wstring& ID) {
  if (ID.empty()) return;
  if (sets.commonSetID == ID) {
    sets.commonSetID.clear();
  } else if (sets.quantitySetID == ID) {
    sets.quantitySetID.clear();
  } else if (sets.ownSetID == ID) {
    sets.ownSetID.clear();
  }
}

// The stored set of a recorded special ID, or null when none is recorded or
// its set is missing.
const Set* Recorded(const Sets::Map& sets, const std::wstring& recordedID) {
  if (recordedID.empty()) return nullptr;
  const auto found = sets.find(recordedID);
  return found == sets.end() ? nullptr : &found->second;
}

// Copies the stored set of a recorded special ID into `set`; false (and
// `set` untouched) when there is none.
bool CopyRecorded(const Sets::Map& sets, const std::wstring& recordedID, Set& set) {
  const Set* found = Recorded(sets, recordedID);
  if (found == nullptr) return false;
  set = *found;
  return true;
}

}  // namespace

bool Sets::Empty() const { return !initialised || sets.empty(); }

Set& Sets::Add(Set set) {
  const std::wstring& key = set.ID;
  switch (set.kind) {
    case kCommonKind: {
      // A recorded common ID without its set (left by
      // DeleteEmptyPropertySets or by an edit of the fields) is no common
      // set: the new one takes its place rather than being compared with a
      // set that is not there.
      const Set* current = commonSetID == key ? nullptr : Recorded(sets, commonSetID);
      if (current == nullptr) {
        commonSetID = key;
      } else if (current->name == set.name) {
        Erase(commonSetID);
        commonSetID = key;
      } else {
        set.kind = kOrdinaryKind;
      }
      break;
    }
    case kQuantityKind:
    case kOwnKind: {
      std::wstring& recorded = set.kind == kQuantityKind ? quantitySetID : ownSetID;
      if (!recorded.empty() && recorded != key) Erase(recorded);
      recorded = key;
      break;
    }
    default:
      break;
  }
  std::wstring id = key;
  initialised = true;
  return sets.insert_or_assign(std::move(id), std::move(set)).first->second;
}

Set& Sets::Update(Set set) {
  if (sets.count(set.ID) != 0) {
    Erase(set.ID);
  } else {
    const std::wstring* recorded = nullptr;
    if (set.kind == kCommonKind) recorded = &commonSetID;
    if (set.kind == kQuantityKind) recorded = &quantitySetID;
    if (set.kind == kOwnKind) recorded = &ownSetID;
    if (recorded != nullptr && Recorded(sets, *recorded) != nullptr) Erase(*recorded);
  }
  return Add(std::move(set));
}

size_t Sets::Erase(std::wstring ID) {
  ForgetSpecialID(*this, ID);
  return sets.erase(ID);
}

Sets& Sets::Delete(Map::iterator position) {
  // Delete(FindByName(...)) with a name that is not there must not crash.
  if (position == sets.end()) return *this;
  ForgetSpecialID(*this, position->first);
  sets.erase(position);
  return *this;
}

void Sets::DeleteCommonPropertySet() {
  if (Recorded(sets, commonSetID) != nullptr) Erase(commonSetID);
}

void Sets::DeleteQuantityPropertySet() {
  if (Recorded(sets, quantitySetID) != nullptr) Erase(quantitySetID);
}

void Sets::DeleteTessaronPropertySet() {
  if (Recorded(sets, ownSetID) != nullptr) Erase(ownSetID);
}

bool Sets::GetCommonPropertySet(Set& set) const { return CopyRecorded(sets, commonSetID, set); }

bool Sets::GetQuantityPropertySet(Set& set) const { return CopyRecorded(sets, quantitySetID, set); }

bool Sets::GetTessaronPropertySet(Set& set) const { return CopyRecorded(sets, ownSetID, set); }

void Sets::DeleteEmptyPropertySets() {
  for (auto it = sets.begin(); it != sets.end();) {
    it = it->second.name.empty() ? sets.erase(it) : std::next(it);
  }
}

Sets::Map::iterator Sets::FindByName(const std::wstring& name, bool exact) {
  return FindByNameIn(sets, name, exact);
}

Sets::Map::const_iterator Sets::FindByName(const std::wstring& name, bool exact) const {
  return FindByNameIn(sets, name, exact);
}

bool Sets::FindFirstByName(const std::wstring& name, Set::Properties::const_iterator& found) const {
  for (const auto& entry : sets) {
    const Set& set = entry.second;
    const auto property = set.Find(name, true);
    if (property == set.properties.end()) continue;
    if (property->value.valueText.empty() && property->value.formula.empty()) continue;
    found = property;
    return true;
  }
  return false;
}

void Sets::for_each(const std::function<void(const Set&)>& function) const {
  for (const auto& entry : sets) function(entry.second);
}

bool Sets::IsLogicallyEqual(const Sets& other) const {
  if (sets.size() != other.sets.size()) return false;
  for (const auto& entry : sets) {
    const auto counterpart = other.FindByName(entry.second.name, true);
    if (counterpart == other.sets.end() || !entry.second.IsLogicallyEqual(counterpart->second)) {
      return false;
    }
  }
  return true;
}

void Sets::IntersectionWith(const Sets& other) {
  // Removal waits until the walk is over: `other` may be this object, and
  // later sets are still looked up among the earlier ones.
  std::vector<Map::iterator> doomed;
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    const auto counterpart = other.FindByName(it->second.name, true);
    if (counterpart == other.sets.end()) {
      doomed.push_back(it);
      continue;
    }
    it->second.IntersectionWith(counterpart->second);
    if (it->second.properties.empty()) doomed.push_back(it);
  }
  for (const auto it : doomed) Delete(it);
}

}  // namespace Property
}  // namespace TypesDll
