#include "Wrenlib/Net/Compress.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Net/internal/CompressModule.h"

namespace Wrenlib {
namespace Compress {
namespace {

// zlib's deflate writes at least one byte of stream for every 1032 bytes it
// stands for, so no valid stream expands further.
constexpr uint64_t kMaxExpansion = 1032;

// Entries are read in pieces of this size, counted against their recorded
// size, so a size claimed by the archive allocates nothing.
constexpr unsigned kReadChunk = 64 * 1024;

// A size of 0xFFFFFFFF in an entry's header stands for a 64-bit size in the
// entry's zip64 field (extra field 0x0001).
constexpr uLong kZip64Marker = 0xFFFFFFFF;
constexpr unsigned kZip64FieldId = 0x0001;

// An extra field's length has 16 bits.
constexpr std::size_t kMaxExtraField = 0xFFFF;

// minizip takes a recorded count of 65,535 entries, the most the end record
// holds, for one that may have wrapped: it walks on past the last entry
// until a directory header fails to read, instead of ending the list.
constexpr uLong kCountThatMayWrap = 0xFFFF;

// The module's state: one per process, guarded by its lock. The module is
// released when the library unloads.
struct Module {
  std::mutex lock;
  void* handle = nullptr;
  ModuleEntries entries;
  std::string folder;  // empty: DefaultModuleFolder()

  ~Module() {
    if (handle != nullptr) ::dlclose(handle);
  }
};

Module& TheModule() {
  static Module module;
  return module;
}

template <typename Function>
void Resolve(void* handle, const char* name, Function* entry) {
  *entry = reinterpret_cast<Function>(::dlsym(handle, name));
}

// Every entry point of the module by name; one it lacks stays null.
ModuleEntries ResolveAll(void* handle) {
  ModuleEntries e;
  Resolve(handle, "compress", &e.compress);
  Resolve(handle, "uncompress", &e.uncompress);
  Resolve(handle, "compressBound", &e.compressBound);
  Resolve(handle, "zipOpen", &e.zipOpen);
  Resolve(handle, "zipClose", &e.zipClose);
  Resolve(handle, "zipOpenNewFileInZip", &e.zipOpenNewFileInZip);
  Resolve(handle, "zipWriteInFileInZip", &e.zipWriteInFileInZip);
  Resolve(handle, "zipCloseFileInZip", &e.zipCloseFileInZip);
  Resolve(handle, "unzOpen", &e.unzOpen);
  Resolve(handle, "unzClose", &e.unzClose);
  Resolve(handle, "unzGoToFirstFile", &e.unzGoToFirstFile);
  Resolve(handle, "unzGoToNextFile", &e.unzGoToNextFile);
  Resolve(handle, "unzLocateFile", &e.unzLocateFile);
  Resolve(handle, "unzGetCurrentFileInfo", &e.unzGetCurrentFileInfo);
  Resolve(handle, "unzOpenCurrentFile2", &e.unzOpenCurrentFile2);
  Resolve(handle, "unzCloseCurrentFile", &e.unzCloseCurrentFile);
  Resolve(handle, "unzReadCurrentFile", &e.unzReadCurrentFile);
  Resolve(handle, "unzGetGlobalComment", &e.unzGetGlobalComment);
  Resolve(handle, "unzGetGlobalInfo", &e.unzGetGlobalInfo);
  Resolve(handle, "unzGetCurrentFileZStreamPos64", &e.unzGetCurrentFileZStreamPos64);
  Resolve(handle, "crc32", &e.crc32);
  Resolve(handle, "inflateInit2_", &e.inflateInit2_);
  Resolve(handle, "inflate", &e.inflate);
  Resolve(handle, "inflateEnd", &e.inflateEnd);
  return e;
}

// Closes the archive however the test ends.
class ArchiveCloser {
 public:
  ArchiveCloser(unzFile archive, decltype(&::unzClose) close) : archive_(archive), close_(close) {}
  ~ArchiveCloser() { close_(archive_); }
  ArchiveCloser(const ArchiveCloser&) = delete;
  ArchiveCloser& operator=(const ArchiveCloser&) = delete;

 private:
  unzFile archive_;
  decltype(&::unzClose) close_;
};

// Opens the file for reading and takes the exclusive lock without waiting,
// again and again until it is had or `wait` whole seconds have passed; the
// lock is released at once. Gives the open descriptor (-1 when the file
// could not be opened).
int OpenAfterLock(const std::string& native_path, uint64_t wait) {
  const auto start = std::chrono::steady_clock::now();
  int fd = -1;
  for (;;) {
    fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return fd;
      }
      ::close(fd);
      fd = -1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) >=
        wait) {
      break;
    }
    ::sched_yield();
  }
  // The lock was never had: the file stays open for reading all the same
  // when it can be opened, as the test goes on.
  return ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
}

// True when the file `fd` is an archive without entries: its end record
// alone, at the file's start, followed by nothing but its comment. minizip's
// search for the end record never looks at a file's first byte, so it finds
// no archive in such a file, although the file is a valid, empty archive.
bool IsEmptyArchive(int fd) {
  constexpr std::size_t kEndRecord = 22;
  unsigned char record[kEndRecord];
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(kEndRecord) ||
      ::pread(fd, record, kEndRecord, 0) != static_cast<ssize_t>(kEndRecord)) {
    return false;
  }
  static const unsigned char kSignature[4] = {'P', 'K', 5, 6};
  if (std::memcmp(record, kSignature, 4) != 0) return false;
  // Disk numbers, entry counts, directory size and offset: all 0.
  for (std::size_t i = 4; i < 20; ++i)
    if (record[i] != 0) return false;
  const unsigned comment = record[20] | record[21] << 8;
  return info.st_size == static_cast<off_t>(kEndRecord + comment);
}

// The little-endian number in `size` bytes.
uint64_t Le(const unsigned char* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The real sizes of an entry whose header marks either size 0xFFFFFFFF.
struct WideSizes {
  enum { kNoField, kFound, kDamaged } state = kNoField;
  uint64_t uncompressed = 0;
  uint64_t compressed = 0;
};

// Finds the zip64 field among the entry's `size` bytes of central extra
// field and takes from it a 64-bit value for each size the header marks, in
// the field's order: uncompressed size, compressed size (the local header's
// offset and the disk number follow; neither is needed here). A field that
// runs past the extra field or lacks a marked size is damage.
WideSizes ReadWideSizes(const unz_file_info& info, const unsigned char* extra, std::size_t size) {
  WideSizes sizes;
  const bool wide_uncompressed = info.uncompressed_size == kZip64Marker;
  const bool wide_compressed = info.compressed_size == kZip64Marker;
  sizes.uncompressed = info.uncompressed_size;
  sizes.compressed = info.compressed_size;
  std::size_t at = 0;
  while (size - at >= 4) {
    const unsigned id = static_cast<unsigned>(Le(extra + at, 2));
    const std::size_t length = static_cast<std::size_t>(Le(extra + at + 2, 2));
    at += 4;
    if (length > size - at) {
      sizes.state = WideSizes::kDamaged;
      return sizes;
    }
    if (id == kZip64FieldId) {
      const std::size_t needed = 8 * (wide_uncompressed + wide_compressed);
      if (length < needed) {
        sizes.state = WideSizes::kDamaged;
        return sizes;
      }
      const unsigned char* value = extra + at;
      if (wide_uncompressed) {
        sizes.uncompressed = Le(value, 8);
        value += 8;
      }
      if (wide_compressed) sizes.compressed = Le(value, 8);
      sizes.state = WideSizes::kFound;
      return sizes;
    }
    at += length;
  }
  return sizes;
}

// Reads exactly `size` bytes of the file at `offset`; false when the file
// ends first or cannot be read.
bool ReadAt(int fd, uint64_t offset, unsigned char* buffer, std::size_t size) {
  while (size > 0) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Frees an inflate stream however the reading ends.
class InflateEnder {
 public:
  InflateEnder(z_stream* stream, decltype(&::inflateEnd) end) : stream_(stream), end_(end) {}
  ~InflateEnder() { end_(stream_); }
  InflateEnder(const InflateEnder&) = delete;
  InflateEnder& operator=(const InflateEnder&) = delete;

 private:
  z_stream* stream_;
  decltype(&::inflateEnd) end_;
};

// Reads the open entry whose real sizes its zip64 field gave straight from
// the file `fd`, and checks its CRC-32; `buffer` holds 2 * kReadChunk bytes.
// minizip takes such an entry for 0xFFFFFFFF bytes long: it reads ahead in
// pieces of 16 KiB bounded by that size (so a piece fails near the file's
// end) and skips its CRC check. It still finds where the data starts. From
// there, as minizip reads an entry: a stored one is its first
// `uncompressed` bytes, a deflated one expands to `uncompressed` bytes from
// at most `compressed`.
bool CheckWideEntry(const ModuleEntries& m, int fd, unzFile archive, const unz_file_info& info,
                    const WideSizes& sizes, unsigned char* buffer) {
  if (m.unzGetCurrentFileZStreamPos64 == nullptr || m.crc32 == nullptr ||
      m.inflateInit2_ == nullptr || m.inflate == nullptr || m.inflateEnd == nullptr || fd < 0) {
    return false;
  }
  // The data follows the local header, so it never starts at 0 (minizip's
  // answer when it has no open entry).
  uint64_t at = m.unzGetCurrentFileZStreamPos64(archive);
  if (at == 0) return false;
  uLong crc = m.crc32(0, nullptr, 0);
  uint64_t out_left = sizes.uncompressed;
  if (info.compression_method == 0) {
    if (sizes.uncompressed > sizes.compressed) return false;
    while (out_left > 0) {
      const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(out_left, kReadChunk));
      if (!ReadAt(fd, at, buffer, piece)) return false;
      crc = m.crc32(crc, buffer, static_cast<uInt>(piece));
      at += piece;
      out_left -= piece;
    }
    return crc == info.crc;
  }
  if (info.compression_method != Z_DEFLATED) return false;
  z_stream stream{};
  if (m.inflateInit2_(&stream, -MAX_WBITS, ZLIB_VERSION, static_cast<int>(sizeof stream)) != Z_OK)
    return false;
  InflateEnder ender(&stream, m.inflateEnd);
  unsigned char* in = buffer;
  unsigned char* out = buffer + kReadChunk;
  uint64_t in_left = sizes.compressed;
  while (out_left > 0) {
    // Once the entry's bytes are all read, inflate goes on without input:
    // it may hold the rest of a match that did not fit the last output.
    if (stream.avail_in == 0 && in_left > 0) {
      const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(in_left, kReadChunk));
      if (!ReadAt(fd, at, in, piece)) return false;
      at += piece;
      in_left -= piece;
      stream.next_in = in;
      stream.avail_in = static_cast<uInt>(piece);
    }
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(std::min<uint64_t>(out_left, kReadChunk));
    const uInt room = stream.avail_out;
    const int result = m.inflate(&stream, Z_NO_FLUSH);
    const uInt produced = room - stream.avail_out;
    crc = m.crc32(crc, out, produced);
    out_left -= produced;
    // A stream that ends short of the size, that needs more than the entry
    // records (no progress without input), or is no deflate stream.
    if (result == Z_STREAM_END && out_left > 0) return false;
    if (result != Z_OK && result != Z_STREAM_END) return false;
  }
  return crc == info.crc;
}

// Reads the open entry to its end; `pieces` holds 2 * kReadChunk bytes,
// `extra` kMaxExtraField bytes. False when it cannot be read whole or holds
// fewer bytes than it records, and for an entry with zip64 sizes also when
// its CRC differs (minizip checks the others' when the entry is closed).
bool ReadEntry(const ModuleEntries& m, unzFile archive, int fd, unsigned char* pieces,
               unsigned char* extra) {
  unz_file_info info{};
  char name[260];
  char comment[256];
  if (m.unzGetCurrentFileInfo(archive, &info, name, sizeof name, extra, kMaxExtraField, comment,
                              sizeof comment) != UNZ_OK) {
    return false;
  }
  if (info.uncompressed_size == kZip64Marker || info.compressed_size == kZip64Marker) {
    const WideSizes wide =
        ReadWideSizes(info, extra, std::min<std::size_t>(info.size_file_extra, kMaxExtraField));
    if (wide.state == WideSizes::kDamaged) return false;
    if (wide.state == WideSizes::kFound) return CheckWideEntry(m, fd, archive, info, wide, pieces);
    // Without a zip64 field, a size of 0xFFFFFFFF is read as recorded.
  }
  uint64_t left = info.uncompressed_size;
  while (left > 0) {
    const unsigned want = static_cast<unsigned>(left < kReadChunk ? left : kReadChunk);
    // A short read means the entry holds fewer bytes than it records.
    if (m.unzReadCurrentFile(archive, pieces, want) != static_cast<int>(want)) return false;
    left -= want;
  }
  return true;
}

// Reads every entry of the open archive (the file `fd`) to its end; false at
// the first failure.
bool ReadAllEntries(const ModuleEntries& m, unzFile archive, int fd) {
  if (m.unzGoToFirstFile(archive) != UNZ_OK) return true;  // no entries
  // Allocated once, and only for an archive that has entries.
  std::unique_ptr<unsigned char[]> pieces(new (std::nothrow) unsigned char[2 * kReadChunk]);
  std::unique_ptr<unsigned char[]> extra(new (std::nothrow) unsigned char[kMaxExtraField]);
  if (!pieces || !extra) return false;
  uint64_t walked = 0;
  for (;;) {
    if (m.unzOpenCurrentFile2(archive, nullptr, nullptr, 0) != UNZ_OK) return false;
    if (!ReadEntry(m, archive, fd, pieces.get(), extra.get())) return false;
    // Closing checks the CRC of what minizip read.
    if (m.unzCloseCurrentFile(archive) != UNZ_OK) return false;
    ++walked;
    const int next = m.unzGoToNextFile(archive);
    if (next == UNZ_END_OF_LIST_OF_FILE) return true;
    if (next != UNZ_OK) {
      // Past the last of exactly 65,535 entries minizip's walk fails rather
      // than ends: what follows the directory is no directory header.
      unz_global_info global{};
      return walked == kCountThatMayWrap && m.unzGetGlobalInfo != nullptr &&
             m.unzGetGlobalInfo(archive, &global) == UNZ_OK &&
             global.number_entry == kCountThatMayWrap;
    }
  }
}

}  // namespace

std::string CodeFolder() {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&CodeFolder), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr) {
    return std::string();
  }
  std::string file;
  if (map->l_name[0] == '\0') {
    // The program itself: its link names it fully.
    char link[4096];
    const ssize_t size = ::readlink("/proc/self/exe", link, sizeof link);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof link) return std::string();
    file.assign(link, static_cast<std::size_t>(size));
  } else {
    // A library found through a relative search folder has a relative name.
    char* resolved = ::realpath(map->l_name, nullptr);
    if (resolved == nullptr) return std::string();
    file = resolved;
    std::free(resolved);
  }
  return file.substr(0, file.rfind('/'));
}

std::string DefaultModuleFolder() {
  const std::string code = CodeFolder();
  return code.empty() ? code : code + "/" + kModuleFolder;
}

ModuleEntries LoadModule() {
  Module& module = TheModule();
  std::lock_guard<std::mutex> hold(module.lock);
  if (module.handle == nullptr) {
    const std::string folder = module.folder.empty() ? DefaultModuleFolder() : module.folder;
    // Only the absolute path: a bare name would be looked up along the
    // library search path, where any folder could offer a module.
    if (folder.empty()) return ModuleEntries();
    const std::string path = folder + "/" + kModuleFileName;
    module.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) return ModuleEntries();
    module.entries = ResolveAll(module.handle);
  }
  return module.entries;
}

void SetModuleFolder(const std::string& native_folder) {
  Module& module = TheModule();
  std::lock_guard<std::mutex> hold(module.lock);
  module.folder = native_folder;
  if (module.handle != nullptr) ::dlclose(module.handle);
  module.handle = nullptr;
  module.entries = ModuleEntries();
}

bool ModuleLoaded() {
  Module& module = TheModule();
  std::lock_guard<std::mutex> hold(module.lock);
  return module.handle != nullptr;
}

namespace Zlib {

uint32_t Compress(const unsigned char* data, uint32_t length, unsigned char*& out) {
  const ModuleEntries m = LoadModule();
  if (m.compress == nullptr || m.compressBound == nullptr || data == nullptr || length == 0)
    return 0;
  const uLong bound = m.compressBound(length);
  // The result counts in 32 bits, header included.
  if (bound > UINT32_MAX - 4) {
    out = nullptr;
    return 0;
  }
  out = new (std::nothrow) unsigned char[bound + 4];
  if (out == nullptr) return 0;
  uLongf size = bound;
  if (m.compress(out + 4, &size, data, length) != Z_OK) {
    delete[] out;
    out = nullptr;
    return 0;
  }
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(length >> (8 * i));
  return static_cast<uint32_t>(size + 4);
}

uint32_t Decompress(const unsigned char* buffer, uint32_t length, unsigned char*& out) {
  const ModuleEntries m = LoadModule();
  if (m.uncompress == nullptr || buffer == nullptr || length < 4) return 0;
  const uint32_t recorded =
      static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
      static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
  // A length the stream cannot expand to is refused before anything is
  // allocated; 0 bytes are never compressed, so a 0 is no valid header.
  const uint64_t stream = length - 4;
  if (recorded == 0 || recorded > stream * kMaxExpansion) {
    out = nullptr;
    return 0;
  }
  out = new (std::nothrow) unsigned char[recorded];
  if (out == nullptr) return 0;
  uLongf size = recorded;
  if (m.uncompress(out, &size, buffer + 4, static_cast<uLong>(stream)) != Z_OK ||
      size != recorded) {
    delete[] out;
    out = nullptr;
    return 0;
  }
  return recorded;
}

bool TestZipFile(const std::string& path, uint64_t wait) {
  const ModuleEntries m = LoadModule();
  if (m.unzOpen == nullptr || m.unzClose == nullptr || m.unzGoToFirstFile == nullptr ||
      m.unzOpenCurrentFile2 == nullptr || m.unzGetCurrentFileInfo == nullptr ||
      m.unzReadCurrentFile == nullptr || m.unzGoToNextFile == nullptr ||
      m.unzCloseCurrentFile == nullptr) {
    return false;
  }
  const std::string native = platform::ToNativePath(path);
  if (native.empty()) return false;
  const int fd = OpenAfterLock(native, wait);
  bool valid = false;
  if (unzFile archive = m.unzOpen(native.c_str())) {
    ArchiveCloser closer(archive, m.unzClose);
    valid = ReadAllEntries(m, archive, fd);
  } else {
    valid = IsEmptyArchive(fd);
  }
  if (fd >= 0) ::close(fd);
  return valid;
}

}  // namespace Zlib
}  // namespace Compress
}  // namespace Wrenlib
