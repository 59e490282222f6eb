// Arbitrary files as zip archives. Invariant: the check never crashes and
// allocates nothing from the sizes an archive claims.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CompressModuleCheck.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/KnownFolders.h"
#include "Wrenlib/Net/Compress.h"

namespace {

// The file every input is written to: one per process, in the system's
// temporary folder, removed at exit. The path and its removal are one
// object, so the path is still there when the file is removed.
class Archive {
 public:
  Archive() : path_(platform::TempFolder() + "/zip_file_fuzz-XXXXXX") {
    const int fd = ::mkstemp(&path_[0]);
    if (fd < 0) {
      std::perror(path_.c_str());
      std::abort();
    }
    ::close(fd);
  }
  ~Archive() { ::unlink(path_.c_str()); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseBuiltCompressModule();
  static const Archive archive;
  FILE* file = std::fopen(archive.path().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  Wrenlib::Compress::Zlib::TestZipFile(platform::FromNativePath(archive.path()), 0);
  return 0;
}
