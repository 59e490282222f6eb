// Fuzz targets that read files of the common support folder get a scratch
// drive D: whose data folder (D:\data) holds "D:\data\Support\", and a
// registry store of their own unless the caller chose one; the scratch
// folder is removed at exit.
#ifndef FUZZ_SCRATCHSUPPORTFOLDER_H_
#define FUZZ_SCRATCHSUPPORTFOLDER_H_

#include <stdlib.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <string>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"

namespace fuzz_support {

inline std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

inline void RemoveScratchFolder() {
  boost::system::error_code ec;
  boost::filesystem::remove_all(ScratchFolder(), ec);
}

// `pattern` is a mkdtemp template ending in "XXXXXX"; `support_tail` is a
// folder below the support folder to create too (may be empty). False when
// the folders cannot be made.
inline bool SetUpSupportFolder(const char* pattern, const std::wstring& support_tail) {
  std::string folder = pattern;
  if (::mkdtemp(&folder[0]) == nullptr) return false;
  ScratchFolder() = folder;
  std::atexit(RemoveScratchFolder);
  if (std::getenv("TESSARON_REGISTRY_DIR") == nullptr) {
    ::setenv("TESSARON_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
  }
  platform::SetDriveRoot(L'D', folder);
  const char kRoot[] = "Software\\Velorin\\Fuzz\\";
  TypesDll::Registry::setRegistryRoot(kRoot);
  TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                  std::string(kRoot) + "Environment Params", "COMMONAPPDATADIR",
                                  "D:\\data", 0);
  return TypesDll::File::create_directories(L"D:\\data\\Support\\" + support_tail);
}

}  // namespace fuzz_support

#endif  // FUZZ_SCRATCHSUPPORTFOLDER_H_
