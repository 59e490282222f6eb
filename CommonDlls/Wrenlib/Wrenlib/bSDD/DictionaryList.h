// The dictionaries of the data dictionary as the host sees them. The list of
// all dictionaries is downloaded once (downloadDictionaries, into one shared
// reply record) by the first getListOfDictionaries; the dictionaries that
// pass that call's filter are kept in a process-wide table by URI, and every
// later question is answered from the table, whatever filter it passes,
// until release_database (ClassTree.h) empties it.
//
// Threads: one mutex, the dictionary lock, guards the shared reply and the
// table; it is held while the list is downloaded (the bridge, the reply
// cache's lock and the text log run under it) and is never held together
// with the class lock of the class tree. Exceptions of the reply reader pass
// through with the lock released.
#ifndef WRENLIB_BSDD_DICTIONARYLIST_H_
#define WRENLIB_BSDD_DICTIONARYLIST_H_

#include <map>
#include <string>

#include "Wrenlib/WrenlibExport.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/RequestFilter.h"

namespace bSDD {
namespace Interface {

// One dictionary; a plain value.
struct WRENLIB_API Dictionary {
  std::wstring uri;                // "uri"
  std::wstring name;               // "name"
  std::wstring organization_name;  // "organizationNameOwner"
  std::wstring last_updated;       // "lastUpdatedUtc"
  std::wstring version;            // "version"

  // Copies the five texts above from a dictionary of the list.
  Dictionary& operator=(const DictionaryContract_v1& dictionary);
};

// Empties `names`, then fills it with name -> URI of every dictionary of the
// table, in URI order; of two dictionaries with one name the one whose URI
// sorts first stays. While the table is empty, the list of all dictionaries
// is downloaded first (into a fresh shared reply) and the table filled from
// it by `filter`: a dictionary passes when each of its "isLatestVersion",
// "isVerified" and "status" is absent, or the filter does not set the
// matching field (`latest_version`, `verified`, a non-empty `statuses`), or
// they agree; a status agrees when its lower-cased text is one of
// `statuses`. Of two dictionaries with one URI the first of the list stays.
// False, with `names` empty, when that download fails.
WRENLIB_API bool getListOfDictionaries(const DictionaryFilter& filter,
                                       std::map<std::wstring, std::wstring>& names);

// Copies the dictionary with that URI into `dictionary`. A URI not in the
// table fills an empty table once with a default filter (nothing set) and
// looks again. False, with `dictionary` untouched, when the URI is not
// found or that download fails.
WRENLIB_API bool getDictionary(const std::wstring& uri, Dictionary& dictionary);

// The host's filter: the latest versions whose status is "preview",
// "active" or "released"; nothing else set.
WRENLIB_API DictionaryFilter get_global_dictionary_filter();

// True when the lower-cased text holds "https://" anywhere (so it has at
// least 8 characters).
WRENLIB_API bool is_bSDD_Uri(const std::wstring& text);

}  // namespace Interface
}  // namespace bSDD

#endif  // WRENLIB_BSDD_DICTIONARYLIST_H_
