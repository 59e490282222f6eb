// Arbitrary files as zip archives. Invariant: the check never crashes and
// allocates nothing from the sizes an archive claims.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Net/Compress.h"
#include "Wrenlib/Net/internal/CompressModule.h"

namespace {

// One file per process, rewritten for every input.
const std::string& ArchivePath() {
  static const std::string path = [] {
    char name[] = "/tmp/zip_file_fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

struct Cleanup {
  ~Cleanup() { ::unlink(ArchivePath().c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool placed = (Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR), true);
  (void)placed;
  static Cleanup cleanup;
  FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  Wrenlib::Compress::Zlib::TestZipFile(platform::FromNativePath(ArchivePath()), 0);
  return 0;
}
