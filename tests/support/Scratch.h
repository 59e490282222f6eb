// Temporary folders for tests. CTest gives each test program its own scratch
// folder (TESSARON_TEST_SCRATCH); a ScratchDir is a fresh, empty folder below
// it (or below the system's temporary folder), removed when it goes away.
#ifndef TESTS_SUPPORT_SCRATCH_H_
#define TESTS_SUPPORT_SCRATCH_H_

#include <string>

namespace tessaron_test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The native path of the folder, without a trailing "/".
  const std::string& path() const { return path_; }
  // The native path of `name` inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `bytes` to the native path `path`, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The bytes of the native file `path`, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SCRATCH_H_
