// A separated list in one text: "dll;exe" read into a set of its pieces.
//
// No shared state; an object may be used by one thread at a time, different
// objects by any threads.
#ifndef TYPES_BASE_STRINGLIST_H_
#define TYPES_BASE_STRINGLIST_H_

#include <set>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

// Holds the one character that separates the pieces of a list text.
class TYPES_API List {
 public:
  explicit List(wchar_t separator) : separator_(separator) {}

  // Clears `set`, then inserts every piece of `text` between separators (a
  // UTF-16 unit equal to the separator), empty pieces included: "a;;b" gives
  // "", "a" and "b", and a separator at the end gives a final empty piece.
  // An empty text gives an empty set. Zero units are ordinary units. `text`
  // may be a member of `set`.
  void ParseStringlist(std::set<std::wstring>& set, const std::wstring& text) const;

 private:
  wchar_t separator_;
};

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_STRINGLIST_H_
