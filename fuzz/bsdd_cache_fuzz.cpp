// The data-dictionary reply cache reads "times.dat" from the user's folder
// and names its files after request URIs that come from an outside web
// service. Arbitrary bytes go through both: read as the times file, the
// table holds no line feed in a URI or time; taken as a URI (UTF-16LE units
// when the input starts with FF FE, so zero units and lone surrogates reach
// the rules, else narrow text as the library decodes it), every cache key's
// file stem holds no separator, no zero unit and nothing else a file name
// cannot hold, and its entry file lies directly in the cache folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "Types/Base/File.h"
#include "WideInput.h"
#include "Wrenlib/bSDD/internal/ReplyCache.h"

namespace {

bool FitsFileName(const std::wstring& stem) {
  for (wchar_t c : stem) {
    if (static_cast<uint32_t>(c) < 0x20) return false;
    if (std::wstring(L"/:\\*?\"<>|").find(c) != std::wstring::npos) return false;
  }
  return true;
}

void CheckStems(const std::wstring& uri, const bSDD::Filter& filter) {
  static const wchar_t* const kKinds[] = {bSDD::kDictionaryListKind, bSDD::kClassListKind,
                                          bSDD::kDictionaryPropertiesKind,
                                          bSDD::kClassPropertiesKind};
  static const std::wstring kFolder = L"D:\\user\\bSDD_cache";
  if (!FitsFileName(bSDD::cacheFileStem(uri))) std::abort();
  for (const wchar_t* kind : kKinds) {
    const std::wstring key = bSDD::makeCacheKey(kind, uri, filter);
    if (key.compare(0, std::wstring(kind).size() + 1, std::wstring(kind) + L"_") != 0) {
      std::abort();
    }
    const std::wstring stem = bSDD::cacheFileStem(key);
    if (!FitsFileName(stem)) std::abort();
    const std::wstring path = bSDD::cacheFilePath(key, kFolder);
    if (TypesDll::File::get_file_path(path) != kFolder + L"\\") std::abort();
    if (TypesDll::File::get_file_name(path) != stem + L".json") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::map<std::wstring, std::wstring> table;
  bSDD::internal::ReadTimesText(bytes, table);
  for (const auto& entry : table) {
    if (entry.first.find(L'\n') != std::wstring::npos) std::abort();
    if (entry.second.find(L'\n') != std::wstring::npos) std::abort();
  }

  const std::wstring uri = DecodeWideInput(data, size);
  bSDD::Filter filter;
  CheckStems(uri, filter);
  // Paging fields from the first bytes, negative ones included.
  if (size >= 8) {
    filter.offset = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                         static_cast<uint32_t>(data[3]) << 24);
    filter.limit = static_cast<int32_t>(data[4] | data[5] << 8 | data[6] << 16 |
                                        static_cast<uint32_t>(data[7]) << 24);
    CheckStems(uri, filter);
  }
  return 0;
}
