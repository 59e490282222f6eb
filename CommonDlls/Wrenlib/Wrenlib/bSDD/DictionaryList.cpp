/*
 * Keeps one process-wide state behind the public calls: a mutex, the downloaded reply and a
 * URI-keyed table of the dictionaries that passed. getListOfDictionaries fills the table on its
 * first use and copies names out under the lock. getDictionary looks in the table and, on a miss,
 * goes through getListOfDictionaries before a second look-up. internal::releaseDictionaries
 * empties the reply's list and the table under the same lock, so the next list call downloads
 * again.
 */
#include "Wrenlib/bSDD/DictionaryList.h"

#include <mutex>

#include "Types/Base/StringHelpers.h"
#include "Wrenlib/bSDD/Downloads.h"
#include "Wrenlib/bSDD/internal/DictionaryList.h"

namespace bSDD {
namespace Interface {
namespace {

// The lock guards both other members. An empty table is what makes getListOfDictionaries download,
// so a filter that lets no dictionary pass leads to a fresh download on each call.
struct DictionaryState {
  std::mutex lock;
  DictionaryResponseContract_v1 reply;
  std::map<std::wstring, Dictionary> table;
};

DictionaryState& State() {
  // A function-local static, built on first use; C++11 makes that first construction thread-safe.
  static DictionaryState state;
  return state;
}

// Each of the three checks rejects only when both sides are set and they differ. For example,
// isLatestVersion false against latest_version true fails, while an unset isVerified passes any
// verified filter.
bool Passes(const DictionaryContract_v1& dictionary, const DictionaryFilter& filter) {
  if (dictionary.isLatestVersion && filter.latest_version &&
      *dictionary.isLatestVersion != *filter.latest_version) {
    return false;
  }
  if (dictionary.isVerified && filter.verified && *dictionary.isVerified != *filter.verified) {
    return false;
  }
  if (dictionary.status && !filter.statuses.empty() &&
      filter.statuses.count(TypesDll::String::to_lower(*dictionary.status)) == 0) {
    return false;
  }
  return true;
}

// Fills the table from the shared reply; the caller holds the lock.
void filterDictionaries(DictionaryState& state, const DictionaryFilter& filter) {
  state.table.clear();
  for (const DictionaryContract_v1& dictionary : state.reply.dictionaries) {
    if (!Passes(dictionary, filter)) continue;
    // try_emplace keeps the first dictionary with a given URI; a later duplicate gets
    // inserted.second false and leaves that entry untouched.
    auto inserted = state.table.try_emplace(dictionary.uri);
    if (inserted.second) inserted.first->second = dictionary;
  }
}

bool CopyFromTable(DictionaryState& state, const std::wstring& uri, Dictionary& dictionary) {
  std::lock_guard<std::mutex> hold(state.lock);
  const auto found = state.table.find(uri);
  if (found == state.table.end()) return false;
  dictionary = found->second;
  return true;
}

}  // namespace

Dictionary& Dictionary::operator=(const DictionaryContract_v1& dictionary) {
  uri = dictionary.uri;
  name = dictionary.name;
  organization_name = dictionary.organizationNameOwner;
  last_updated = dictionary.lastUpdatedUtc;
  version = dictionary.version;
  return *this;
}

bool getListOfDictionaries(const DictionaryFilter& filter,
                           std::map<std::wstring, std::wstring>& names) {
  names.clear();
  DictionaryState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.table.empty()) {
    // A fresh record: reading appends, so the dictionaries of an earlier
    // download would otherwise be read twice and fail the reply's count.
    state.reply = DictionaryResponseContract_v1();
    if (!downloadDictionaries(std::wstring(), filter, state.reply)) return false;
    filterDictionaries(state, filter);
  }
  for (const auto& entry : state.table) names.emplace(entry.second.name, entry.first);
  return true;
}

bool getDictionary(const std::wstring& uri, Dictionary& dictionary) {
  DictionaryState& state = State();
  // If the table is already filled and simply lacks the URI, getListOfDictionaries downloads
  // nothing because the table is not empty, and the second look-up fails the same way.
  if (CopyFromTable(state, uri, dictionary)) return true;
  // Not under the lock: getListOfDictionaries takes it itself.
  std::map<std::wstring, std::wstring> scratch;
  if (!getListOfDictionaries(DictionaryFilter(), scratch)) return false;
  return CopyFromTable(state, uri, dictionary);
}

DictionaryFilter get_global_dictionary_filter() {
  DictionaryFilter filter;
  filter.latest_version = true;
  for (const wchar_t* status : {L"Preview", L"Active", L"Released"}) {
    filter.statuses.insert(TypesDll::String::to_lower(status));
  }
  return filter;
}

bool is_bSDD_Uri(const std::wstring& text) {
  const std::wstring lower = TypesDll::String::to_lower(text);
  return lower.size() >= 8 && lower.find(L"https://") != std::wstring::npos;
}

namespace internal {

void releaseDictionaries() {
  DictionaryState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.reply.dictionaries.clear();
  state.table.clear();
}

}  // namespace internal
}  // namespace Interface
}  // namespace bSDD
