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
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/ContainedPath.h"
#include "Types/Platform/internal/Descriptor.h"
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

// A size or offset of 0xFFFFFFFF in an entry's header stands for a 64-bit
// value in the entry's zip64 field (extra field 0x0001).
constexpr uint64_t kZip64Marker = 0xFFFFFFFF;
constexpr unsigned kZip64FieldId = 0x0001;

// The fixed parts of an entry's central and local headers.
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr unsigned char kCentralSignature[4] = {'P', 'K', 1, 2};
constexpr unsigned char kLocalSignature[4] = {'P', 'K', 3, 4};

// Bit 3 of an entry's flags: its CRC and sizes follow its data, in a data
// descriptor, and its local header need not hold them.
constexpr uint64_t kDescriptorFlag = 0x08;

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
  Resolve(handle, "unzOpen2_64", &e.unzOpen2_64);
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
  Resolve(handle, "unzGetOffset64", &e.unzGetOffset64);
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

// minizip reads the fields of its headers a byte at a time: reads smaller
// than this are served from the bytes that follow where a read last
// missed, read ahead in one piece.
constexpr std::size_t kArchiveReadAhead = 4096;

// The archive as minizip reads it: the file the test opened, read at a
// position of minizip's. minizip reads through the functions below and
// never opens or closes the file itself, so the descriptor is the test's
// from the instant it is opened, also where minizip gives up part way
// through opening the archive and hands back nothing to close.
struct ArchiveFile {
  explicit ArchiveFile(int descriptor) : fd(descriptor) {}

  int fd;
  uint64_t position = 0;
  bool failed = false;
  // The file's bytes from `ahead_start` on, `ahead_size` of them.
  unsigned char ahead[kArchiveReadAhead];
  uint64_t ahead_start = 0;
  std::size_t ahead_size = 0;
};

// Reads up to `size` bytes of the file at `offset`; fewer at the file's
// end, or when it cannot be read, which sets `*failed`.
std::size_t ReadUpTo(int fd, uint64_t offset, unsigned char* buffer, std::size_t size,
                     bool* failed) {
  std::size_t done = 0;
  while (done < size) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - done) break;
    const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) *failed = true;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// minizip's stream is the ArchiveFile given as the table's opaque value;
// only reading is ever asked for.
voidpf OpenArchiveFile(voidpf opaque, const void* /*name*/, int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? opaque : nullptr;
}

// Reads up to `size` bytes at the position and moves it on; fewer at the
// file's end or when the file cannot be read (which minizip then learns).
uLong ReadArchiveFile(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<ArchiveFile*>(stream);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  if (size >= kArchiveReadAhead) {
    done = ReadUpTo(file->fd, file->position, bytes, size, &file->failed);
  } else {
    const bool held = file->position >= file->ahead_start &&
                      file->position - file->ahead_start <= file->ahead_size &&
                      size <= file->ahead_size - (file->position - file->ahead_start);
    if (!held) {
      file->ahead_start = file->position;
      file->ahead_size =
          ReadUpTo(file->fd, file->position, file->ahead, kArchiveReadAhead, &file->failed);
    }
    const std::size_t skip = static_cast<std::size_t>(file->position - file->ahead_start);
    done = std::min<std::size_t>(size, file->ahead_size - skip);
    std::memcpy(bytes, file->ahead + skip, done);
  }
  file->position += done;
  return static_cast<uLong>(done);
}

uLong WriteArchiveFile(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/,
                       uLong /*size*/) {
  return 0;
}

ZPOS64_T TellArchiveFile(voidpf /*opaque*/, voidpf stream) {
  return static_cast<ArchiveFile*>(stream)->position;
}

// The offset counts as a signed one, as the C library's seek takes it:
// minizip moves back by an offset that wrapped below zero.
long SeekArchiveFile(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<ArchiveFile*>(stream);
  int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = static_cast<int64_t>(file->position);
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return -1;
    base = static_cast<int64_t>(info.st_size);
  } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
    return -1;
  }
  const int64_t delta = static_cast<int64_t>(offset);
  if (delta > 0 ? base > std::numeric_limits<int64_t>::max() - delta : base + delta < 0) return -1;
  file->position = static_cast<uint64_t>(base + delta);
  return 0;
}

// The descriptor is closed by its owner when the test ends.
int CloseArchiveFile(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

int ArchiveFileError(voidpf /*opaque*/, voidpf stream) {
  return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def ArchiveFunctions(ArchiveFile* file) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = &OpenArchiveFile;
  functions.zread_file = &ReadArchiveFile;
  functions.zwrite_file = &WriteArchiveFile;
  functions.ztell64_file = &TellArchiveFile;
  functions.zseek64_file = &SeekArchiveFile;
  functions.zclose_file = &CloseArchiveFile;
  functions.zerror_file = &ArchiveFileError;
  functions.opaque = file;
  return functions;
}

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

// Reads exactly `size` bytes of the file at `offset`; false when the file
// ends first or cannot be read.
bool ReadAt(int fd, uint64_t offset, unsigned char* buffer, std::size_t size) {
  bool failed = false;
  return ReadUpTo(fd, offset, buffer, size, &failed) == size;
}

// Where an entry's zip64 field lies among its central extra field; not
// found when no field of that id is there, or the fields before it run past
// the extra field's end.
struct Zip64Field {
  bool found = false;
  const unsigned char* values = nullptr;
  std::size_t size = 0;
};

Zip64Field FindZip64Field(const unsigned char* extra, std::size_t size) {
  Zip64Field field;
  std::size_t at = 0;
  while (size - at >= 4) {
    const unsigned id = static_cast<unsigned>(Le(extra + at, 2));
    const std::size_t length = static_cast<std::size_t>(Le(extra + at + 2, 2));
    at += 4;
    if (length > size - at) break;
    if (id == kZip64FieldId) {
      field.found = true;
      field.values = extra + at;
      field.size = length;
      break;
    }
    at += length;
  }
  return field;
}

// An entry as its central header records it, each value the header marks
// 0xFFFFFFFF taken from its zip64 field.
struct WideEntry {
  unsigned method = 0;
  uLong crc = 0;
  uint64_t name_size = 0;
  uint64_t uncompressed = 0;
  uint64_t compressed = 0;
  uint64_t offset = 0;  // of its local header
};

// Replaces each of `values` that holds the marker by the next 64-bit value
// of `field`, in the order the field holds them: uncompressed size,
// compressed size, the local header's offset (the disk number follows; it
// is not needed). False when the field holds too few.
bool TakeZip64Values(const Zip64Field& field, std::initializer_list<uint64_t*> values) {
  const unsigned char* next = field.values;
  std::size_t left = field.size;
  for (uint64_t* value : values) {
    if (*value != kZip64Marker) continue;
    if (left < 8) return false;
    *value = Le(next, 8);
    next += 8;
    left -= 8;
  }
  return true;
}

// Reads the central header that minizip's walk stands on from `position`,
// where minizip says it lies, into `entry`: minizip's information lacks the
// header's offset. False when the bytes there are not that header: in an
// archive whose offsets do not count from the file's start (bytes put
// before it) minizip finds its records all the same, by how far the
// directory lies from where the end record says.
bool ReadCentralHeader(int fd, uint64_t position, const unz_file_info& info, WideEntry* entry) {
  unsigned char header[kCentralHeaderSize];
  if (!ReadAt(fd, position, header, sizeof header) ||
      std::memcmp(header, kCentralSignature, 4) != 0 ||
      Le(header + 10, 2) != info.compression_method || Le(header + 16, 4) != info.crc ||
      Le(header + 28, 2) != info.size_filename || Le(header + 30, 2) != info.size_file_extra ||
      Le(header + 32, 2) != info.size_file_comment) {
    return false;
  }
  entry->method = static_cast<unsigned>(Le(header + 10, 2));
  entry->crc = static_cast<uLong>(Le(header + 16, 4));
  entry->compressed = Le(header + 20, 4);
  entry->uncompressed = Le(header + 24, 4);
  entry->name_size = Le(header + 28, 2);
  entry->offset = Le(header + 42, 4);
  return true;
}

// Checks the local header at the entry's offset against its central
// header, as minizip does before it reads an entry, and gives where the
// entry's data starts. The header's fixed part, its name and extra field
// and the compressed data all lie within the file's `file_size` bytes; the
// method and the name's length are the central ones, and without a data
// descriptor so are the CRC and each size the local header does not leave
// to its own zip64 field.
bool FindLocalData(int fd, uint64_t file_size, const WideEntry& entry, uint64_t* data) {
  unsigned char header[kLocalHeaderSize];
  if (file_size < kLocalHeaderSize || entry.offset > file_size - kLocalHeaderSize ||
      !ReadAt(fd, entry.offset, header, sizeof header) ||
      std::memcmp(header, kLocalSignature, 4) != 0 || Le(header + 8, 2) != entry.method ||
      Le(header + 26, 2) != entry.name_size) {
    return false;
  }
  if ((Le(header + 6, 2) & kDescriptorFlag) == 0) {
    const uint64_t compressed = Le(header + 18, 4);
    const uint64_t uncompressed = Le(header + 22, 4);
    if (Le(header + 14, 4) != entry.crc ||
        (compressed != kZip64Marker && compressed != entry.compressed) ||
        (uncompressed != kZip64Marker && uncompressed != entry.uncompressed)) {
      return false;
    }
  }
  const uint64_t start = entry.offset + kLocalHeaderSize + Le(header + 26, 2) + Le(header + 28, 2);
  if (start > file_size || entry.compressed > file_size - start) return false;
  *data = start;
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

// Reads the entry's data from `at` in the file `fd` and checks its CRC;
// `buffer` holds 2 * kReadChunk bytes. As minizip reads an entry: a stored
// one is its first `uncompressed` bytes, a deflated one expands to
// `uncompressed` bytes from at most `compressed`.
bool CheckEntryData(const ModuleEntries& m, int fd, uint64_t at, const WideEntry& entry,
                    unsigned char* buffer) {
  uLong crc = m.crc32(0, nullptr, 0);
  uint64_t out_left = entry.uncompressed;
  if (entry.method == 0) {
    if (entry.uncompressed > entry.compressed) return false;
    while (out_left > 0) {
      const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(out_left, kReadChunk));
      if (!ReadAt(fd, at, buffer, piece)) return false;
      crc = m.crc32(crc, buffer, static_cast<uInt>(piece));
      at += piece;
      out_left -= piece;
    }
    return crc == entry.crc;
  }
  if (entry.method != Z_DEFLATED) return false;
  z_stream stream{};
  if (m.inflateInit2_(&stream, -MAX_WBITS, ZLIB_VERSION, static_cast<int>(sizeof stream)) != Z_OK)
    return false;
  InflateEnder ender(&stream, m.inflateEnd);
  unsigned char* in = buffer;
  unsigned char* out = buffer + kReadChunk;
  uint64_t in_left = entry.compressed;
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
  return crc == entry.crc;
}

// Reads the current entry, whose central header has a zip64 field, itself;
// `pieces` holds 2 * kReadChunk bytes. minizip misses the values of that
// field: it takes a size marked 0xFFFFFFFF for that many bytes (it reads
// ahead in pieces of 16 KiB bounded by it, so a piece fails near the
// file's end, and skips its CRC check), looks for the local header at a
// marked offset, and refuses a local header that gives the real sizes in
// 32 bits. So the entry is read from the local header its offset names, as
// minizip reads an entry from there.
bool ReadWideEntry(const ModuleEntries& m, unzFile archive, int fd, uint64_t file_size,
                   const unz_file_info& info, const Zip64Field& field, unsigned char* pieces) {
  if (m.unzGetOffset64 == nullptr || m.unzGetCurrentFileZStreamPos64 == nullptr ||
      m.crc32 == nullptr || m.inflateInit2_ == nullptr || m.inflate == nullptr ||
      m.inflateEnd == nullptr || fd < 0) {
    return false;
  }
  WideEntry entry;
  if (ReadCentralHeader(fd, m.unzGetOffset64(archive), info, &entry)) {
    uint64_t data = 0;
    return TakeZip64Values(field, {&entry.uncompressed, &entry.compressed, &entry.offset}) &&
           FindLocalData(fd, file_size, entry, &data) && CheckEntryData(m, fd, data, entry, pieces);
  }
  // Offsets that do not count from the file's start: only minizip knows by
  // how much they are off, so it finds the entry's data, as long as the
  // local header's offset is not one of the marked values.
  entry.method = static_cast<unsigned>(info.compression_method);
  entry.crc = info.crc;
  entry.uncompressed = info.uncompressed_size;
  entry.compressed = info.compressed_size;
  if (!TakeZip64Values(field, {&entry.uncompressed, &entry.compressed}) ||
      m.unzOpenCurrentFile2(archive, nullptr, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // The data follows the local header, so it never starts at 0 (minizip's
  // answer when it has no open entry).
  const uint64_t data = m.unzGetCurrentFileZStreamPos64(archive);
  const bool valid = data != 0 && CheckEntryData(m, fd, data, entry, pieces);
  // minizip read none of the data, so closing checks no CRC; its status
  // still tells whether the entry was open to be closed.
  const int closed = m.unzCloseCurrentFile(archive);
  return valid && closed == UNZ_OK;
}

// Reads the current entry through minizip to its end; `pieces` holds
// kReadChunk bytes. False when it cannot be read whole or holds fewer bytes
// than it records; closing it checks its CRC.
bool ReadEntry(const ModuleEntries& m, unzFile archive, const unz_file_info& info,
               unsigned char* pieces) {
  if (m.unzOpenCurrentFile2(archive, nullptr, nullptr, 0) != UNZ_OK) return false;
  uint64_t left = info.uncompressed_size;
  while (left > 0) {
    const unsigned want = static_cast<unsigned>(left < kReadChunk ? left : kReadChunk);
    // A short read means the entry holds fewer bytes than it records.
    if (m.unzReadCurrentFile(archive, pieces, want) != static_cast<int>(want)) return false;
    left -= want;
  }
  return m.unzCloseCurrentFile(archive) == UNZ_OK;
}

// Reads every entry of the open archive (the file `fd`) to its end; false at
// the first failure.
bool ReadAllEntries(const ModuleEntries& m, unzFile archive, int fd) {
  if (m.unzGoToFirstFile(archive) != UNZ_OK) return true;  // no entries
  // Allocated once, and only for an archive that has entries.
  const std::unique_ptr<unsigned char[]> pieces(new unsigned char[2 * kReadChunk]);
  const std::unique_ptr<unsigned char[]> extra(new unsigned char[kMaxExtraField]);
  struct stat file {};
  const uint64_t file_size =
      fd >= 0 && ::fstat(fd, &file) == 0 ? static_cast<uint64_t>(file.st_size) : 0;
  uint64_t walked = 0;
  for (;;) {
    unz_file_info info{};
    char name[260];
    char comment[256];
    if (m.unzGetCurrentFileInfo(archive, &info, name, sizeof name, extra.get(), kMaxExtraField,
                                comment, sizeof comment) != UNZ_OK) {
      return false;
    }
    const Zip64Field field =
        FindZip64Field(extra.get(), std::min<std::size_t>(info.size_file_extra, kMaxExtraField));
    // Without a zip64 field, a size or offset of 0xFFFFFFFF is read as
    // recorded.
    if (field.found ? !ReadWideEntry(m, archive, fd, file_size, info, field, pieces.get())
                    : !ReadEntry(m, archive, info, pieces.get())) {
      return false;
    }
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
  // The program itself has an empty name: its link names it fully. A
  // library found through a relative search folder has a relative name.
  std::string file;
  if (map->l_name[0] == '\0') {
    char link[4096];
    const ssize_t size = ::readlink("/proc/self/exe", link, sizeof link);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof link) return std::string();
    file.assign(link, static_cast<std::size_t>(size));
  } else if (!platform::CanonicalPath(map->l_name, platform::LastName::kFollow, &file)) {
    return std::string();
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

using TypesDll::internal::OrOnException;

// Every operation gives 0 or false where memory runs out, as for any other
// failure.

uint32_t Compress(const unsigned char* data, uint32_t length, unsigned char*& out) {
  return OrOnException<uint32_t>(0, [&]() -> uint32_t {
    const ModuleEntries m = LoadModule();
    if (m.compress == nullptr || m.compressBound == nullptr || data == nullptr || length == 0)
      return 0;
    const uLong bound = m.compressBound(length);
    // From here on a failure leaves `out` null.
    out = nullptr;
    // The result counts in 32 bits, header included.
    if (bound > UINT32_MAX - 4) return 0;
    std::unique_ptr<unsigned char[]> compressed(new unsigned char[bound + 4]);
    uLongf size = bound;
    if (m.compress(compressed.get() + 4, &size, data, length) != Z_OK) return 0;
    for (int i = 0; i < 4; ++i) compressed[i] = static_cast<unsigned char>(length >> (8 * i));
    out = compressed.release();
    return static_cast<uint32_t>(size + 4);
  });
}

uint32_t Decompress(const unsigned char* buffer, uint32_t length, unsigned char*& out) {
  return OrOnException<uint32_t>(0, [&]() -> uint32_t {
    const ModuleEntries m = LoadModule();
    if (m.uncompress == nullptr || buffer == nullptr || length < 4) return 0;
    const uint32_t recorded =
        static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
        static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
    // From here on a failure leaves `out` null.
    out = nullptr;
    // A length the stream cannot expand to is refused before anything is
    // allocated; 0 bytes are never compressed, so a 0 is no valid header.
    const uint64_t stream = length - 4;
    if (recorded == 0 || recorded > stream * kMaxExpansion) return 0;
    std::unique_ptr<unsigned char[]> expanded(new unsigned char[recorded]);
    uLongf size = recorded;
    if (m.uncompress(expanded.get(), &size, buffer + 4, static_cast<uLong>(stream)) != Z_OK ||
        size != recorded) {
      return 0;
    }
    out = expanded.release();
    return recorded;
  });
}

bool TestZipFile(const std::string& path, uint64_t wait) {
  return OrOnException(false, [&] {
    const ModuleEntries m = LoadModule();
    if (m.unzOpen2_64 == nullptr || m.unzClose == nullptr || m.unzGoToFirstFile == nullptr ||
        m.unzOpenCurrentFile2 == nullptr || m.unzGetCurrentFileInfo == nullptr ||
        m.unzReadCurrentFile == nullptr || m.unzGoToNextFile == nullptr ||
        m.unzCloseCurrentFile == nullptr) {
      return false;
    }
    const std::string native = platform::ToNativePath(path);
    if (native.empty()) return false;
    const platform::Descriptor file(OpenAfterLock(native, wait));
    if (!file.valid()) return false;
    ArchiveFile stream(file.get());
    zlib_filefunc64_def functions = ArchiveFunctions(&stream);
    if (unzFile archive = m.unzOpen2_64(native.c_str(), &functions)) {
      ArchiveCloser closer(archive, m.unzClose);
      return ReadAllEntries(m, archive, file.get());
    }
    return IsEmptyArchive(file.get());
  });
}

}  // namespace Zlib
}  // namespace Compress
}  // namespace Wrenlib
