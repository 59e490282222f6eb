// A folder on another file system than the test's scratch folder, mapped as
// drive E:, for moves and copies across file systems.
#ifndef TESTS_SUPPORT_OTHERFILESYSTEM_H_
#define TESTS_SUPPORT_OTHERFILESYSTEM_H_

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <string>

#include "Types/Platform/PathMapper.h"

namespace tessaron_test {

// A folder in /dev/shm, usually a tmpfs, mapped as drive E: and removed
// with its content when the object goes away. Not there (`path` empty)
// when /dev/shm is missing or lies on the file system of `scratch`.
struct OtherFileSystem {
  std::string path;

  explicit OtherFileSystem(const std::string& scratch) {
    char name[] = "/dev/shm/tessaron-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    struct stat here {};
    struct stat there {};
    if (::stat(scratch.c_str(), &here) != 0 || ::stat(name, &there) != 0 ||
        here.st_dev == there.st_dev) {
      ::rmdir(name);
      return;
    }
    path = name;
    platform::SetDriveRoot(L'E', path);
  }
  ~OtherFileSystem() {
    boost::system::error_code ec;
    if (!path.empty()) boost::filesystem::remove_all(path, ec);
  }
  OtherFileSystem(const OtherFileSystem&) = delete;
  OtherFileSystem& operator=(const OtherFileSystem&) = delete;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_OTHERFILESYSTEM_H_
