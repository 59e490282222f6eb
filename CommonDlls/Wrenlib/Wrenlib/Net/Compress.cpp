#include "Wrenlib/Net/Compress.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Reads every entry of the open archive to its end; false at the first
// failure.
bool ReadAllEntries(const ModuleEntries& m, unzFile archive) {
  if (m.unzGoToFirstFile(archive) != UNZ_OK) return true;  // no entries
  // Allocated once, and only for an archive that has entries.
  std::unique_ptr<char[]> chunk(new (std::nothrow) char[kReadChunk]);
  if (!chunk) return false;
  for (;;) {
    if (m.unzOpenCurrentFile2(archive, nullptr, nullptr, 0) != UNZ_OK) return false;
    unz_file_info info{};
    char name[260];
    char comment[256];
    if (m.unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, comment,
                                sizeof comment) != UNZ_OK) {
      return false;
    }
    uint64_t left = info.uncompressed_size;
    while (left > 0) {
      const unsigned want = static_cast<unsigned>(left < kReadChunk ? left : kReadChunk);
      // A short read means the entry holds fewer bytes than it records.
      if (m.unzReadCurrentFile(archive, chunk.get(), want) != static_cast<int>(want)) return false;
      left -= want;
    }
    // Closing checks the CRC of what was read.
    if (m.unzCloseCurrentFile(archive) != UNZ_OK) return false;
    const int next = m.unzGoToNextFile(archive);
    if (next == UNZ_END_OF_LIST_OF_FILE) return true;
    if (next != UNZ_OK) return false;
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
    valid = ReadAllEntries(m, archive);
  } else {
    valid = IsEmptyArchive(fd);
  }
  if (fd >= 0) ::close(fd);
  return valid;
}

}  // namespace Zlib
}  // namespace Compress
}  // namespace Wrenlib
