// The reply cache of the list downloads: every reply text the data
// dictionary gave is kept in memory for the process and as a file in the
// cache folder, so that the same request is later answered without the
// service. The times file remembers when each dictionary last changed at the
// service; a dictionary list that shows a different time deletes the cached
// files of that dictionary.
//
// Files: the cache folder is the per-user application-data folder (folder
// 1) followed by "bSDD_cache". Each reply lies directly in it as
// <file stem>.json, UTF-8 without byte-order mark. "times.dat" holds, for
// each dictionary of the last dictionary list, a line with its URI and a line
// with its "lastUpdatedUtc" text, joined by line feeds (none after the last
// line). Files are replaced atomically; failed writes are silent, the reply
// staying usable in memory. Nothing here throws: a reply that cannot be read
// (memory running out included) is a cache miss, and a save, an
// invalidation or a times update that cannot be made is left undone.
//
// While there is no per-user application-data folder (the folder table is
// not filled, or folder 1 is empty) the cache is held in memory only: no
// entry file, no times file and no invalidation walk. The folder is asked
// for again at every use until it is known, then kept for the process.
//
// Threads: one mutex, the cache lock, guards the entry table, the times
// table and the folder text, and is held while their files are read,
// written or deleted. It is not recursive; the functions below each take it
// once. Under it only the base library's file, folder and conversion
// services run, so callers may hold locks of their own around these calls.
//
// Internal to the data-dictionary client; nothing here is exported.
#ifndef WRENLIB_BSDD_INTERNAL_REPLYCACHE_H_
#define WRENLIB_BSDD_INTERNAL_REPLYCACHE_H_

#include <map>
#include <string>

#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/RequestFilter.h"

namespace bSDD {

// The request kinds of the cache keys.
inline constexpr wchar_t kDictionaryListKind[] = L"dir";
inline constexpr wchar_t kClassListKind[] = L"class";
inline constexpr wchar_t kDictionaryPropertiesKind[] = L"dprop";
inline constexpr wchar_t kClassPropertiesKind[] = L"clprop";

// `kind`, "_" and `request` (a URI, or empty for the list of all
// dictionaries), then "_" and the decimal offset when the filter has one and
// "_" and the decimal limit when it has one (a negative number keeps its
// "-"). Search texts and language codes are not part of the key.
std::wstring makeCacheKey(const std::wstring& kind, const std::wstring& request,
                          const Filter& filter);

// The key without the characters a file name cannot hold: "/", ":", "\",
// "*", "?", the double quote, "<", ">", "|", and the zero and control
// units below U+0020. Everything else stays, so an entry file always lies
// directly in the cache folder. Two keys may share a stem.
std::wstring cacheFileStem(const std::wstring& key);

// `folder`, a backslash unless it ends with one, the key's stem and ".json".
std::wstring cacheFilePath(const std::wstring& key, const std::wstring& folder);

// True when the reply of `key` is in memory or was read from its entry file
// (converted from UTF-8); otherwise false with `reply` unchanged. A text
// read from a file is not kept in memory: it is read again at the next
// request.
bool loadCachedReply(const std::wstring& key, std::wstring& reply);

// A reply as the cache holds it: the text kept in memory, or the bytes of
// its entry file, which the reader takes as they stand (ReplyDocument.h).
struct CachedReply {
  std::wstring text;
  std::string file_bytes;
  bool from_file = false;

  // The reply as the wide loadCachedReply gives it.
  std::wstring Text() const;
};

// The same as above, the bytes of an entry file left unconverted.
bool loadCachedReply(const std::wstring& key, CachedReply& reply);

// Keeps `reply` in memory under `key` unless the key is already there (the
// text held first stays), and writes it to the key's entry file, replacing
// the file. The file is left unwritten when its name would exceed 255 bytes
// or when the reply holds a zero unit (the file would hold it cut).
void saveCachedReply(const std::wstring& key, const std::wstring& reply);

// Deletes every "*.json" file below the cache folder whose name contains "_"
// and the file stem of `uri`: the class list, the property list and every
// class-property list of that dictionary, paged or not. Failures are
// ignored; replies held in memory stay. A URI whose stem is empty deletes
// nothing.
void invalidateDictionaryCache(const std::wstring& uri);

// Reads the times file into the times table when the table is empty,
// invalidates each dictionary of `reply` whose held time differs from its
// "lastUpdatedUtc" (one not yet held invalidates nothing), records the
// reply's times and rewrites the times file with exactly the reply's
// dictionaries, in order. A dictionary whose URI or time holds a line feed
// or a zero unit is recorded in memory but left out of the file, whose line
// pairs it would break. A times file that gives no answer (no descriptor
// free, an I/O error) leaves the whole update undone.
void updateDictionaryTimes(const DictionaryResponseContract_v1& reply);

namespace internal {

// The times table as the times file `bytes` gives it: the bytes are split at
// every line feed (a carriage return stays in its line) and taken in pairs
// of URI and time, each converted from UTF-8; a later pair overwrites an
// earlier one of the same URI; a last line without partner is ignored.
void ReadTimesText(const std::string& bytes, std::map<std::wstring, std::wstring>& table);

// A copy of the times table. For tests.
std::map<std::wstring, std::wstring> DictionaryTimes();

// Empties the entry and times tables and forgets the cache folder, as at
// load. For tests; only while no other thread uses the cache.
void ResetReplyCache();

}  // namespace internal
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_REPLYCACHE_H_
