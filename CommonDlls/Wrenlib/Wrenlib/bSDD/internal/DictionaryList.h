// Internal to Wrenlib: the release of the dictionary list, part of
// release_database.
#ifndef WRENLIB_BSDD_INTERNAL_DICTIONARYLIST_H_
#define WRENLIB_BSDD_INTERNAL_DICTIONARYLIST_H_

#include "Wrenlib/bSDD/DictionaryList.h"

namespace bSDD {
namespace Interface {

namespace internal {

// Empties the shared reply's list (its counts stay) and the table, under
// the dictionary lock. Part of release_database.
void releaseDictionaries();

}  // namespace internal

}  // namespace Interface
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_DICTIONARYLIST_H_
