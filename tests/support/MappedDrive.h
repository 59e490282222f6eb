// A scratch folder mapped as drive D: for the life of the object, so tests
// work on Windows-form paths ("D:\name") as the system does. The path mapper
// is put back to its defaults before and after.
#ifndef TESTS_SUPPORT_MAPPEDDRIVE_H_
#define TESTS_SUPPORT_MAPPEDDRIVE_H_

#include <string>

#include "Types/Platform/PathMapper.h"
#include "support/Scratch.h"

namespace tessaron_test {

struct MappedDrive {
  ScratchDir dir;
  MappedDrive() {
    platform::ResetPathMapper();
    platform::SetDriveRoot(L'D', dir.path());
  }
  ~MappedDrive() { platform::ResetPathMapper(); }
  // The bytes of the native file `name` below D:, and writing them.
  std::string Read(const std::string& name) const { return ReadFileBytes(dir.File(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(dir.File(name), bytes);
  }
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_MAPPEDDRIVE_H_
