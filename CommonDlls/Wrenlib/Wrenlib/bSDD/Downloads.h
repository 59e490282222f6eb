// The downloads of the data-dictionary client. None talks to the network:
// each calls one data-dictionary operation of the general .NET bridge, which
// gives the service's answer as a JSON text, and reads that text into the
// caller's record (DictionaryRecords.h, ClassRecords.h) through its compact
// document (ReplyDocument.h, ReplyReading.h), which holds the tree ParseReply
// would give (ReplyTree.h). A reply found in an entry file is read from the
// file's bytes, up to a zero byte, as the cache's text conversion reads them.
//
// The four list downloads answer from the reply cache (ReplyCache.h) when
// they can and save every reply they fetch there. A filter without offset
// and limit asks for the whole list: the first reply's count is taken as the
// page size and the remaining pages are downloaded one by one (each a
// complete download with a cache key of its own) and appended to the
// caller's record, all for the URI given, also when it is a text of that
// record. A filter with an offset or a limit asks for one page.
//
// The dictionary list is fetched anew, even when cached, once its last
// recorded refresh ("bSDD_lastUpdate", seconds since 1970, REG_QWORD under
// the host's registry root) is more than a day old; a refresh is recorded
// when its first reply read with a true result, first updating the
// dictionary times (updateDictionaryTimes), then the registry time.
// "bSDD_useTestDictionaries" under the same key, when its low 32 bits are
// not zero, asks for the test dictionaries too.
//
// Results: false when the bridge fails (the failure text and the bridge's
// reply are logged; the record is untouched), when the reply reads with a
// false result (the record then holds what was read), or when a page fails.
// A reply that is not JSON, or a member that does not convert, raises the
// property tree's exception out of the download; a list reply is then
// already cached and keeps failing that way until its entry is replaced or
// invalidated. Running out of memory passes to the caller as
// std::bad_alloc, from the bridge call and the cache too.
//
// Threads: run on the caller's thread, which must have initialised COM for
// the bridge. No lock of their own besides the cache's.
#ifndef WRENLIB_BSDD_DOWNLOADS_H_
#define WRENLIB_BSDD_DOWNLOADS_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/RequestFilter.h"

namespace bSDD {

// The list of dictionaries (all of them for an empty `uri`). Only the first
// four fields of the filter are used here.
WRENLIB_API bool downloadDictionaries(const std::wstring& uri, const DictionaryFilter& filter,
                                      DictionaryResponseContract_v1& reply);
// The class list of a dictionary.
WRENLIB_API bool downloadClassList(const std::wstring& uri, const Filter& filter,
                                   DictionaryClassesResponseContract_v1_Classes& reply);
// The property list of a dictionary.
WRENLIB_API bool downloadDictionaryProperties(const std::wstring& uri, const Filter& filter,
                                              DictionaryPropertiesResponseContract_v1& reply);
// The property list of a class.
WRENLIB_API bool downloadClassProperties(const std::wstring& uri, const Filter& filter,
                                         ClassPropertiesContract_v1& reply);
// One class; never cached.
WRENLIB_API bool downloadClass(const std::wstring& uri, ClassContract_v1& reply);
// One property value, in the filter's first language code; never cached.
WRENLIB_API bool downloadPropertyValue(const std::wstring& uri, const Filter& filter,
                                       PropertyValueContract_v4& reply);
// The classes, dictionaries and properties that `text` finds, in the
// dictionary `dictionaryUri` (empty: in all); never cached.
WRENLIB_API bool searchText(const std::wstring& text, const std::wstring& dictionaryUri,
                            TextSearchResponseContract_v1& reply);

}  // namespace bSDD

#endif  // WRENLIB_BSDD_DOWNLOADS_H_
