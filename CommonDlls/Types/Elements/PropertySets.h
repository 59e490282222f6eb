// All property sets of one building element, keyed by set ID, with the
// recorded IDs of its three special sets: the common set (kind 1), the
// quantity set (kind 2) and the product's own set (kind 3).
//
// The map is ordered by plain comparison of the UTF-16 code units of the IDs;
// every walk over the sets goes in that order. A recorded special ID is empty
// or names a set in the map after every operation except
// DeleteEmptyPropertySets (and direct edits of the fields); every operation
// treats a recorded ID whose set is missing as no set of that kind.
//
// A plain value type: copying copies every field; nothing is virtual. The
// class does not lock: readers may share an object, a writer needs it alone.
// Map iterators follow std::map's rules: removing a set invalidates only the
// iterators to it.
#ifndef TYPES_ELEMENTS_PROPERTYSETS_H_
#define TYPES_ELEMENTS_PROPERTYSETS_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "Types/Elements/PropertySet.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Property {

class TYPES_API Sets {
 public:
  using Map = std::map<std::wstring, Set>;

  // True while the sets were never initialised or the map holds no set.
  bool Empty() const;

  // Stores `set` under its ID K, replacing a set already stored under K,
  // marks the sets initialised and returns the stored copy.
  // Kind 1: with a recorded common set under another ID, a set of the same
  //   name is erased and K recorded; a set of another name stays common and
  //   the new set is stored with kind 4. Otherwise K is recorded. A recorded
  //   common ID whose set is missing counts as no common set.
  // Kinds 2 and 3: a recorded set of that kind under another ID is erased,
  //   whatever its name, and K recorded.
  // Other kinds change no recorded ID.
  Set& Add(Set set);

  // As Add, but first erases the set stored under K or, when there is none
  // and the kind is 1, 2 or 3, the stored set of that kind: a special set
  // always replaces the previous one of its kind, even under another name.
  Set& Update(Set set);

  // Clears the first recorded special ID (common, then quantity, then own)
  // that equals `ID`, removes the set stored under `ID`, and returns the
  // number of sets removed (0 or 1). `ID` is taken by value, so it may refer
  // to a text inside these sets.
  size_t Erase(std::wstring ID);

  // Erase for the set at `position`, an iterator into `sets`; an empty
  // recorded ID never matches. sets.end() removes nothing. Returns this
  // object.
  Sets& Delete(Map::iterator position);

  // Erase the recorded set of that kind when the ID is recorded and its set
  // is stored; else nothing.
  void DeleteCommonPropertySet();
  void DeleteQuantityPropertySet();
  void DeleteTessaronPropertySet();

  // Copies the recorded set of that kind into `set` and gives true; false
  // (and `set` untouched) when no ID is recorded or its set is missing.
  bool GetCommonPropertySet(Set& set) const;
  bool GetQuantityPropertySet(Set& set) const;
  bool GetTessaronPropertySet(Set& set) const;

  // Removes every set whose name is empty, whatever it holds. Recorded IDs
  // are left as they are, even when their set goes.
  void DeleteEmptyPropertySets();

  // In map order, the first set named exactly `name`; when there is none and
  // `exact` is false, the first whose name equals it ignoring case (as
  // Set::Find). sets.end() when nothing matches.
  Map::iterator FindByName(const std::wstring& name, bool exact);
  Map::const_iterator FindByName(const std::wstring& name, bool exact) const;

  // In map order, the first property named exactly `name` (Set::Find, exact,
  // in each set) whose value text or formula is not empty; it goes to
  // `found` and the result is true. A property of that name with an empty
  // value text and formula is passed over. False when there is none.
  bool FindFirstByName(const std::wstring& name, Set::Properties::const_iterator& found) const;

  // Calls `function` for each set in map order. An empty function throws
  // std::bad_function_call at the first set.
  void for_each(const std::function<void(const Set&)>& function) const;

  // True when both hold as many sets and each set here, in map order, is
  // logically equal (Set::IsLogicallyEqual) to the set that
  // FindByName(name, true) finds in `other`. IDs, recorded special IDs and
  // the initialised flags are not compared.
  bool IsLogicallyEqual(const Sets& other) const;

  // Intersects each set with the first set of `other` (map order) of exactly
  // its name (Set::IntersectionWith); a set without such a counterpart, or
  // left without properties, is removed as Delete does, which clears a
  // recorded special ID that names it.
  void IntersectionWith(const Sets& other);

  // (Wrenlib) The text form of all sets: empty when Empty() is true, else the
  // text of every set (Set::ToString) in map order, leaving out each set
  // whose ID is empty. There is no wrapper around the sets.
  std::wstring ToString() const;
  // (Wrenlib) Empties the sets completely (map, recorded IDs, initialised
  // flag), then reads sets from the start of `text` while the next tag is
  // "{ps}", storing each complete one with Add. The first thing that is not
  // "{ps}" (another tag, text that is not a tag, the end, or a set cut short
  // by the end) ends the reading. The sets are initialised afterwards, also
  // for an empty text. Returns the number of sets held. `text` may be a text
  // held by these sets.
  size_t FromString(const std::wstring& text);

  // (Wrenlib) Merges `set` in: into the set stored under its ID or, when
  // there is none, the first set of exactly its name (Set::MergeFrom with
  // overwriting); when neither exists, Add stores a copy, with a new
  // 22-character compact ID when `set` has none.
  void MergeFrom(const Set& set);
  // (Wrenlib) Each set of `other` in map order as above; nothing when
  // `other` is Empty.
  void MergeFrom(const Sets& other);
  // (Wrenlib) As MergeFrom, but the set is looked up by exactly its name
  // only, and `overwrite` goes to Set::MergeFrom. Not found, it is added as
  // MergeFrom adds it (replacing a set stored under the same ID).
  void MergeFromByName(const Set& set, bool overwrite);
  void MergeFromByName(const Sets& other, bool overwrite);

  // The sets by ID.
  Map sets;
  // False after construction; set by Add and by reading the text form.
  bool initialised = false;
  // Recorded IDs of the special sets; empty when none.
  std::wstring commonSetID;
  std::wstring quantitySetID;
  std::wstring ownSetID;
};

}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PROPERTYSETS_H_
