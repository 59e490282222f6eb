// The process-wide file cache: whole files kept by path and read again only
// when their modification time changes.
//
// Linux file names differ by case, so the key is the path exactly as given
// (two spellings of one name are two files here), and the modification time
// is read from that real name.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "Types/Base/File.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"

namespace TypesDll {
namespace {

struct CacheStore {
  std::mutex mutex;
  std::map<std::wstring, std::unique_ptr<Cache::Data>> entries;
};

CacheStore& Store() {
  static CacheStore store;
  return store;
}

// The entry of `path`, fresh; null when the file cannot be read. Runs under
// the store's lock. The reads let running out of memory through to the
// guard of the call: taken for a missing file, it would drop an entry whose
// file has not changed and whose bytes a caller may still hold.
const Cache::Data* Lookup(CacheStore& store, const std::wstring& path) {
  const std::string native = platform::ToNativePath(path);
  const std::int64_t time = internal::LastModify(native);
  auto it = store.entries.find(path);
  if (it != store.entries.end()) {
    // A time of 0 is also what a missing file reads as: such an entry is
    // never trusted.
    if (time != 0 && time == it->second->time) return it->second.get();
    store.entries.erase(it);
  }
  char* buffer = nullptr;
  std::uint64_t size = 0;
  const bool loaded = internal::LoadBytes(native, buffer, size, 0);
  const std::unique_ptr<char[]> read(buffer);
  if (!loaded) return nullptr;
  // load_file's array carries a terminating zero; the entry holds exactly
  // the file's bytes, and none for an empty file.
  std::unique_ptr<char[]> bytes;
  if (size != 0) {
    bytes.reset(new char[static_cast<std::size_t>(size)]);
    std::copy(buffer, buffer + size, bytes.get());
  }
  auto data = std::make_unique<Cache::Data>(time, size, bytes.get());
  bytes.release();  // owned by the entry now
  const Cache::Data* entry = data.get();
  store.entries[path] = std::move(data);
  return entry;
}

}  // namespace

// Both forms run under the one guard: running out of memory reads as a
// file that cannot be read. Nothing is stored then, and the caller gets an
// empty text or null (with `size` untouched).
std::string File::cached_load(const std::wstring& path) {
  return internal::OrOnException(std::string(), [&] {
    CacheStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    const Cache::Data* entry = Lookup(store, path);
    if (entry == nullptr || entry->size == 0) return std::string();
    return std::string(entry->bytes, static_cast<std::size_t>(entry->size));
  });
}

const char* File::cached_load(const std::wstring& path, std::uint64_t& size) {
  return internal::OrOnException<const char*>(nullptr, [&]() -> const char* {
    CacheStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    const Cache::Data* entry = Lookup(store, path);
    if (entry == nullptr) return nullptr;
    size = entry->size;
    return entry->bytes;
  });
}

}  // namespace TypesDll
