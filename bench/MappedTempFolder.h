// A fresh folder below the system's temporary folder, mapped as drive B:
// for the benchmarks of one program, and removed when the program ends.
#ifndef BENCH_MAPPEDTEMPFOLDER_H_
#define BENCH_MAPPEDTEMPFOLDER_H_

#include <boost/filesystem.hpp>
#include <string>

#include "Types/Platform/PathMapper.h"

namespace tessaron_bench {

struct MappedTempFolder {
  std::string native;
  // `pattern` names the folder, "%" standing for random characters.
  explicit MappedTempFolder(const char* pattern) {
    namespace fs = boost::filesystem;
    native = (fs::temp_directory_path() / fs::unique_path(pattern)).string();
    fs::create_directories(native);
    platform::SetDriveRoot(L'B', native);
  }
  ~MappedTempFolder() {
    boost::system::error_code ec;
    boost::filesystem::remove_all(native, ec);
  }
  MappedTempFolder(const MappedTempFolder&) = delete;
  MappedTempFolder& operator=(const MappedTempFolder&) = delete;
};

}  // namespace tessaron_bench

#endif  // BENCH_MAPPEDTEMPFOLDER_H_
