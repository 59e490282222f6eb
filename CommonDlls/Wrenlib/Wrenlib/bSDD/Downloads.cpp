#include "Wrenlib/bSDD/Downloads.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/GeneralBridge.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/Downloads.h"
#include "Wrenlib/bSDD/internal/ReplyCache.h"
#include "Wrenlib/bSDD/internal/ReplyDocument.h"
#include "Wrenlib/bSDD/internal/ReplyReading.h"

namespace bSDD {
namespace {

namespace Bridge = TypesDll::DotNetGeneral;
namespace Registry = TypesDll::Registry;

// A cached dictionary list older than this, in seconds, is fetched anew.
constexpr int64_t kRefreshSeconds = 86400;
constexpr char kLastUpdateValue[] = "bSDD_lastUpdate";
constexpr char kUseTestDictionariesValue[] = "bSDD_useTestDictionaries";

std::atomic<int64_t (*)()> g_clock{nullptr};

int64_t Now() {
  int64_t (*clock)() = g_clock.load();
  return clock != nullptr ? clock() : static_cast<int64_t>(std::time(nullptr));
}

std::optional<int64_t> ReadSetting(const char* name) {
  return Registry::ReadValueOptional<int64_t>(platform::HKEY_CURRENT_USER,
                                              Registry::getRegistryRoot(), name,
                                              Registry::getRegSamModifier());
}

// The first text of a set, the one a request sends; empty for an empty set.
std::wstring First(const std::set<std::wstring>& texts) {
  return texts.empty() ? std::wstring() : *texts.begin();
}
int OffsetOf(const Filter& filter) { return filter.offset.value_or(-1); }
int LimitOf(const Filter& filter) { return filter.limit.value_or(-1); }

// What differs between the four list downloads: the cache kind, the failure
// text, the bridge operation, the record with its page counts and items,
// and the download itself for the further pages.
struct DictionaryList {
  using Record = DictionaryResponseContract_v1;
  using FilterType = DictionaryFilter;
  static constexpr const wchar_t* kKind = kDictionaryListKind;
  static constexpr const char* kFailure = "downloadDictionaries() download failed!";
  static int32_t& Count(Record& record) { return record.count; }
  static int32_t Total(const Record& record) { return record.totalCount; }
  static auto& Items(Record& record) { return record.dictionaries; }
  static bool Download(const std::wstring& uri, const FilterType& filter, Record& record) {
    return downloadDictionaries(uri, filter, record);
  }
};

struct ClassList {
  using Record = DictionaryClassesResponseContract_v1_Classes;
  using FilterType = Filter;
  static constexpr const wchar_t* kKind = kClassListKind;
  static constexpr const char* kFailure = "downloadClassList() download failed!";
  static bool Fetch(const std::wstring& uri, const Filter& filter, std::wstring& reply) {
    return Bridge::bSDD_API_GetDictionaryClasses(
        uri, true, std::wstring(), First(filter.search_texts), std::wstring(), OffsetOf(filter),
        LimitOf(filter), First(filter.language_codes), reply);
  }
  static int32_t& Count(Record& record) { return record.classesCount; }
  static int32_t Total(const Record& record) { return record.classesTotalCount; }
  static auto& Items(Record& record) { return record.classes; }
  static bool Download(const std::wstring& uri, const FilterType& filter, Record& record) {
    return downloadClassList(uri, filter, record);
  }
};

struct DictionaryProperties {
  using Record = DictionaryPropertiesResponseContract_v1;
  using FilterType = Filter;
  static constexpr const wchar_t* kKind = kDictionaryPropertiesKind;
  static constexpr const char* kFailure = "downloadDictionaryProperties() download failed!";
  static bool Fetch(const std::wstring& uri, const Filter& filter, std::wstring& reply) {
    return Bridge::bSDD_API_GetDictionaryProperties(uri, First(filter.search_texts),
                                                    OffsetOf(filter), LimitOf(filter),
                                                    First(filter.language_codes), reply);
  }
  static int32_t& Count(Record& record) { return record.propertiesCount; }
  static int32_t Total(const Record& record) { return record.propertiesTotalCount; }
  static auto& Items(Record& record) { return record.properties; }
  static bool Download(const std::wstring& uri, const FilterType& filter, Record& record) {
    return downloadDictionaryProperties(uri, filter, record);
  }
};

struct ClassProperties {
  using Record = ClassPropertiesContract_v1;
  using FilterType = Filter;
  static constexpr const wchar_t* kKind = kClassPropertiesKind;
  static constexpr const char* kFailure = "downloadClassProperties() download failed!";
  static bool Fetch(const std::wstring& uri, const Filter& filter, std::wstring& reply) {
    return Bridge::bSDD_API_GetClassProperties(
        uri, std::wstring(), std::wstring(), First(filter.search_texts), OffsetOf(filter),
        LimitOf(filter), First(filter.language_codes), reply);
  }
  static int32_t& Count(Record& record) { return record.count; }
  static int32_t Total(const Record& record) { return record.totalCount; }
  static auto& Items(Record& record) { return record.classProperties; }
  static bool Download(const std::wstring& uri, const FilterType& filter, Record& record) {
    return downloadClassProperties(uri, filter, record);
  }
};

// Downloads the pages after the first, whose reply `record` holds, with the
// first reply's count as page size, appending their items and counts. A
// page that fails, or that adds no item (which would repeat forever), logs
// the failure text with the first reply and ends the paging with false.
template <typename List>
bool FetchRemainingPages(const std::wstring& uri, const typename List::FilterType& filter,
                         typename List::Record& record, const CachedReply& first_reply) {
  typename List::FilterType pages = filter;
  pages.offset = 0;
  pages.limit = List::Count(record);
  while (List::Count(record) < List::Total(record)) {
    const int64_t next = int64_t{*pages.offset} + *pages.limit;
    typename List::Record page;
    bool fetched = *pages.limit > 0 && next <= std::numeric_limits<int32_t>::max();
    if (fetched) {
      pages.offset = static_cast<int32_t>(next);
      fetched = List::Download(uri, pages, page);
    }
    const int32_t added = List::Count(page);
    if (!fetched || added <= 0 || List::Items(page).empty() ||
        int64_t{List::Count(record)} + added > std::numeric_limits<int32_t>::max()) {
      logDownloadFailure(List::kFailure, first_reply.Text());
      return false;
    }
    auto& items = List::Items(record);
    auto& more = List::Items(page);
    items.insert(items.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
    List::Count(record) += added;
  }
  return true;
}

// The document of a reply: its text, or the bytes of its entry file read as
// they stand.
ReplyDocument Parse(const CachedReply& reply) {
  if (reply.from_file) return ReplyDocument(reply.file_bytes);
  return ReplyDocument(reply.text);
}

// Every download passes running out of memory to its caller from wherever
// it happens below, as its reader does: a bridge call that ran out is no
// failed download, a cache look-up that ran out no miss, and a refresh
// whose dictionary times could not be updated is not recorded as done.

// A list download other than the dictionary list: cache, bridge, reader,
// then the further pages unless the filter asks for one page.
template <typename List>
bool CachedListDownload(const std::wstring& uri, const Filter& filter,
                        typename List::Record& record) {
  const TypesDll::internal::PassesOutOfMemory passes;
  // Kept apart for the later pages: the URI may be a text of `record`, which
  // reading the first page changes.
  const std::wstring list_uri = uri;
  const std::wstring key = makeCacheKey(List::kKind, list_uri, filter);
  CachedReply reply;
  if (!loadCachedReply(key, reply)) {
    if (!List::Fetch(list_uri, filter, reply.text)) {
      logDownloadFailure(List::kFailure, reply.text);
      return false;
    }
    saveCachedReply(key, reply.text);
  }
  const bool result = readReply(record, Parse(reply).root());
  if (filter.offset || filter.limit) return result;
  return FetchRemainingPages<List>(list_uri, filter, record, reply) && result;
}

// A download without cache or pages.
template <typename Record, typename Call>
bool PlainDownload(const char* failure, Record& record, Call call) {
  const TypesDll::internal::PassesOutOfMemory passes;
  std::wstring reply;
  if (!call(reply)) {
    logDownloadFailure(failure, reply);
    return false;
  }
  return readReply(record, ReplyDocument(reply).root());
}

}  // namespace

void logDownloadFailure(const char* text, const std::wstring& reply) {
  LogError(std::string(text) + ": " + TypesDll::Convert::UTF16ToUTF8(reply), false);
}

bool downloadDictionaries(const std::wstring& uri, const DictionaryFilter& filter,
                          DictionaryResponseContract_v1& reply) {
  const TypesDll::internal::PassesOutOfMemory passes;
  // Kept apart for the later pages: the URI may be a text of `reply`, which
  // reading the first page changes.
  const std::wstring list_uri = uri;
  const int64_t now = Now();
  const int64_t last_update = ReadSetting(kLastUpdateValue).value_or(0);
  const bool include_test = (ReadSetting(kUseTestDictionariesValue).value_or(0) & 0xFFFFFFFF) != 0;
  // The difference as the signed 64-bit subtraction gives it, wrapping
  // rather than overflowing on a garbage registry time.
  bool refresh = static_cast<int64_t>(static_cast<uint64_t>(now) -
                                      static_cast<uint64_t>(last_update)) > kRefreshSeconds;

  const std::wstring key = makeCacheKey(DictionaryList::kKind, list_uri, filter);
  CachedReply cached;
  if (refresh || !loadCachedReply(key, cached)) {
    refresh = true;
    if (!Bridge::bSDD_API_GetDictionary(list_uri, include_test, OffsetOf(filter), LimitOf(filter),
                                        cached.text)) {
      logDownloadFailure(DictionaryList::kFailure, cached.text);
      return false;
    }
    saveCachedReply(key, cached.text);
  }

  // A refresh counts once its first reply read with a true result, also when
  // a later page fails or raises.
  bool first_read = false;
  auto record_refresh = [&] {
    if (!first_read || !refresh) return;
    updateDictionaryTimes(reply);
    Registry::WriteValue<int64_t>(platform::HKEY_CURRENT_USER, Registry::getRegistryRoot(),
                                  kLastUpdateValue, now, Registry::getRegSamModifier());
  };
  bool result = false;
  try {
    result = first_read = readReply(reply, Parse(cached).root());
    if (!filter.offset && !filter.limit &&
        !FetchRemainingPages<DictionaryList>(list_uri, filter, reply, cached)) {
      result = false;
    }
  } catch (...) {
    record_refresh();
    throw;
  }
  record_refresh();
  return result;
}

bool downloadClassList(const std::wstring& uri, const Filter& filter,
                       DictionaryClassesResponseContract_v1_Classes& reply) {
  return CachedListDownload<ClassList>(uri, filter, reply);
}

bool downloadDictionaryProperties(const std::wstring& uri, const Filter& filter,
                                  DictionaryPropertiesResponseContract_v1& reply) {
  return CachedListDownload<DictionaryProperties>(uri, filter, reply);
}

bool downloadClassProperties(const std::wstring& uri, const Filter& filter,
                             ClassPropertiesContract_v1& reply) {
  return CachedListDownload<ClassProperties>(uri, filter, reply);
}

bool downloadClass(const std::wstring& uri, ClassContract_v1& reply) {
  return PlainDownload("downloadClass() download failed!", reply, [&](std::wstring& text) {
    return Bridge::bSDD_API_GetDictionaryClasses(uri, false, std::wstring(), std::wstring(),
                                                 std::wstring(), -1, -1, std::wstring(), text);
  });
}

bool downloadPropertyValue(const std::wstring& uri, const Filter& filter,
                           PropertyValueContract_v4& reply) {
  return PlainDownload("downloadPropertyValue() download failed!", reply, [&](std::wstring& text) {
    return Bridge::bSDD_API_GetPropertyValue(uri, First(filter.language_codes), text);
  });
}

bool searchText(const std::wstring& text, const std::wstring& dictionaryUri,
                TextSearchResponseContract_v1& reply) {
  return PlainDownload("searchText() download failed!", reply, [&](std::wstring& answer) {
    return Bridge::bSDD_API_SearchText(text, std::wstring(), dictionaryUri, answer);
  });
}

namespace internal {

void SetDownloadClock(int64_t (*clock)()) { g_clock.store(clock); }

}  // namespace internal
}  // namespace bSDD
