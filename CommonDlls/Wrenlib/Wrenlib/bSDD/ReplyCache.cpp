#include "Wrenlib/bSDD/internal/ReplyCache.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"

namespace bSDD {
namespace {

using TypesDll::File;
using TypesDll::internal::OrOnException;

// The longest file name the file system takes, in bytes of its UTF-8 form.
constexpr std::size_t kMaxFileNameBytes = 255;

struct CacheState {
  std::mutex lock;
  std::map<std::wstring, std::wstring> entries;
  std::map<std::wstring, std::wstring> times;
  std::wstring folder;
};

CacheState& State() {
  static CacheState state;
  return state;
}

bool IsLeftOutOfName(wchar_t c) {
  if (static_cast<unsigned long>(c) < 0x20) return true;
  switch (c) {
    case L'/':
    case L':':
    case L'\\':
    case L'*':
    case L'?':
    case L'"':
    case L'<':
    case L'>':
    case L'|':
      return true;
    default:
      return false;
  }
}

// The cache folder, asked for until the per-user folder is known. Folder 1
// reads as a lone backslash when its registry value is missing: the cache
// would then start at the root of the file system, so there is no folder.
const std::wstring& CacheFolderLocked(CacheState& state) {
  if (state.folder.empty()) {
    const std::wstring user = File::folderW(TypesDll::USERAPPDATADIR, std::wstring());
    if (user.find_first_not_of(L'\\') != std::wstring::npos) {
      state.folder = File::folderW(TypesDll::USERAPPDATADIR, L"bSDD_cache");
    }
  }
  return state.folder;
}

// The entry file of `key`; empty when the entry is kept in memory only.
std::wstring EntryFileLocked(CacheState& state, const std::wstring& key) {
  const std::wstring& folder = CacheFolderLocked(state);
  if (folder.empty()) return std::wstring();
  const std::wstring name = cacheFileStem(key) + L".json";
  if (TypesDll::Convert::internal::EncodeUtf8(name.c_str()).size() > kMaxFileNameBytes) {
    return std::wstring();
  }
  std::wstring path = folder;
  TypesDll::path_rules::AddSlash(path);
  return path + name;
}

void InvalidateLocked(CacheState& state, const std::wstring& uri) {
  const std::wstring stem = cacheFileStem(uri);
  std::wstring folder = CacheFolderLocked(state);
  if (stem.empty() || folder.empty()) return;
  const std::wstring pattern = L"_" + stem;
  TypesDll::path_rules::AddSlash(folder);
  // Walked and deleted through the forms that let running out of memory
  // through: an invalidation cut short must not read as a whole one, which
  // lets the new times be recorded.
  std::vector<std::wstring> doomed;
  TypesDll::path_rules::EnumerateFiles(
      folder + L"*.json",
      [&](const std::wstring& path) {
        if (TypesDll::path_rules::FileName(path).find(pattern) != std::wstring::npos) {
          doomed.push_back(path);
        }
        return true;
      },
      true, File::files);
  for (const std::wstring& path : doomed) TypesDll::path_rules::DeleteFile(path);
}

// A URI or time that the times file cannot hold as one line.
bool BreaksTimesLine(const std::wstring& text) {
  return text.find_first_of(std::wstring(L"\n\0", 2)) != std::wstring::npos;
}

}  // namespace

std::wstring makeCacheKey(const std::wstring& kind, const std::wstring& request,
                          const Filter& filter) {
  std::wstring key = kind + L"_" + request;
  if (filter.offset) key += L"_" + std::to_wstring(*filter.offset);
  if (filter.limit) key += L"_" + std::to_wstring(*filter.limit);
  return key;
}

std::wstring cacheFileStem(const std::wstring& key) {
  std::wstring stem;
  stem.reserve(key.size());
  for (wchar_t c : key) {
    if (!IsLeftOutOfName(c)) stem.push_back(c);
  }
  return stem;
}

std::wstring cacheFilePath(const std::wstring& key, const std::wstring& folder) {
  std::wstring path = folder;
  File::add_slash_to_path(path);
  return path + cacheFileStem(key) + L".json";
}

std::wstring CachedReply::Text() const {
  return from_file ? TypesDll::Convert::UTF8ToUTF16(file_bytes) : text;
}

// Every operation of the cache below fails silently, memory running out
// included: a reply that cannot be read is a cache miss (the out reply left
// as it was), a write or an invalidation that cannot be made is left
// undone.

namespace {

// loadCachedReply without its guard.
bool LoadReply(const std::wstring& key, CachedReply& reply) {
  CacheState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  const auto held = state.entries.find(key);
  if (held != state.entries.end()) {
    reply.text = held->second;
    reply.file_bytes.clear();
    reply.from_file = false;
    return true;
  }
  const std::wstring path = EntryFileLocked(state, key);
  std::string bytes;
  if (path.empty() || !File::load_file(path, bytes)) return false;
  reply.text.clear();
  reply.file_bytes = std::move(bytes);
  reply.from_file = true;
  return true;
}

}  // namespace

bool loadCachedReply(const std::wstring& key, std::wstring& reply) {
  return OrOnException(false, [&] {
    CachedReply cached;
    if (!LoadReply(key, cached)) return false;
    reply = cached.from_file ? cached.Text() : std::move(cached.text);
    return true;
  });
}

bool loadCachedReply(const std::wstring& key, CachedReply& reply) {
  return OrOnException(false, [&] { return LoadReply(key, reply); });
}

void saveCachedReply(const std::wstring& key, const std::wstring& reply) {
  OrOnException([&] {
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.entries.emplace(key, reply);
    const std::wstring path = EntryFileLocked(state, key);
    if (path.empty() || reply.find(L'\0') != std::wstring::npos) return;
    // The file's bytes come from the conversion that lets running out of
    // memory through, so that no empty file takes the place of the reply.
    const std::string bytes = TypesDll::Convert::internal::EncodeUtf8(reply.c_str());
    File::create_directories(File::get_file_path(path));
    File::save_to_file(path, bytes, true);
  });
}

void invalidateDictionaryCache(const std::wstring& uri) {
  OrOnException([&] {
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    InvalidateLocked(state, uri);
  });
}

void updateDictionaryTimes(const DictionaryResponseContract_v1& reply) {
  OrOnException([&] {
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::wstring folder = CacheFolderLocked(state);
    const std::wstring times_path = folder.empty() ? folder : folder + L"\\times.dat";
    if (state.times.empty() && !times_path.empty()) {
      // Read apart and taken whole: a file read part way must not fill the
      // table, which is read only while it is empty.
      // A times file that cannot be held in memory, or that gives no answer
      // (no descriptor free, an I/O error), is no missing one, which would
      // invalidate nothing: the update is left undone.
      std::string bytes;
      std::map<std::wstring, std::wstring> read;
      if (TypesDll::internal::LoadTextAnswered(platform::ToNativePath(times_path), bytes, 0)) {
        internal::ReadTimesText(bytes, read);
      }
      state.times.swap(read);
    }
    for (const DictionaryContract_v1& dictionary : reply.dictionaries) {
      const auto held = state.times.find(dictionary.uri);
      if (held != state.times.end() && held->second != dictionary.lastUpdatedUtc) {
        InvalidateLocked(state, dictionary.uri);
      }
    }
    std::wstring text;
    for (const DictionaryContract_v1& dictionary : reply.dictionaries) {
      state.times[dictionary.uri] = dictionary.lastUpdatedUtc;
      if (BreaksTimesLine(dictionary.uri) || BreaksTimesLine(dictionary.lastUpdatedUtc)) continue;
      if (!text.empty()) text += L'\n';
      text += dictionary.uri + L'\n' + dictionary.lastUpdatedUtc;
    }
    if (times_path.empty()) return;
    const std::string bytes = TypesDll::Convert::internal::EncodeUtf8(text.c_str());
    File::create_directories(folder);
    File::save_to_file(times_path, bytes, true);
  });
}

namespace internal {

void ReadTimesText(const std::string& bytes, std::map<std::wstring, std::wstring>& table) {
  if (bytes.empty()) return;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(bytes.substr(start, end - start));
  }
  lines.push_back(bytes.substr(start));
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    table[TypesDll::Convert::internal::DecodeNarrow(lines[i].c_str())] =
        TypesDll::Convert::internal::DecodeNarrow(lines[i + 1].c_str());
  }
}

std::map<std::wstring, std::wstring> DictionaryTimes() {
  CacheState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.times;
}

void ResetReplyCache() {
  CacheState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.entries.clear();
  state.times.clear();
  state.folder.clear();
}

}  // namespace internal
}  // namespace bSDD
