// The parameters of the data dictionary's list requests. Plain values; a
// default filter has empty sets and neither an offset nor a limit.
#ifndef WRENLIB_BSDD_REQUESTFILTER_H_
#define WRENLIB_BSDD_REQUESTFILTER_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace bSDD {

// The parameters of a list download. Of each set only the first (smallest)
// text is sent: the search text and the language code of a request. The
// paging fields are part of the reply cache's key; the sets are not.
struct Filter {
  std::set<std::wstring> search_texts;
  // The index of the first item of a page.
  std::optional<int32_t> offset;
  // The number of items of a page.
  std::optional<int32_t> limit;
  std::set<std::wstring> language_codes;
};

// The parameters of the dictionary list: the four fields of a Filter, which
// the download uses as it uses those of a Filter, then the three that choose
// dictionaries from the list it gives.
struct DictionaryFilter : Filter {
  // Compared with a dictionary's "isLatestVersion".
  std::optional<bool> latest_version;
  // Compared with a dictionary's "isVerified".
  std::optional<bool> verified;
  // A dictionary's "status", lower-cased, must be one of these; so only
  // lower-case texts can match.
  std::set<std::wstring> statuses;
};

}  // namespace bSDD

#endif  // WRENLIB_BSDD_REQUESTFILTER_H_
