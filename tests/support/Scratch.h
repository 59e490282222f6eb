// Temporary folders for tests. CTest gives each test program its own scratch
// folder (TESSARON_TEST_SCRATCH); a ScratchDir is a fresh, empty folder below
// it (or below the system's temporary folder, or below a folder the test
// names), removed when it goes away.
#ifndef TESTS_SUPPORT_SCRATCH_H_
#define TESTS_SUPPORT_SCRATCH_H_

#include <string>
#include <vector>

namespace tessaron_test {

class ScratchDir {
 public:
  ScratchDir();
  // A fresh folder below the native folder `parent` (made when missing).
  explicit ScratchDir(const std::string& parent);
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

// A short native folder for ScratchDirs whose paths must stay short (Unix
// sockets, whose paths hold at most 107 bytes; files whose names must fit
// the system's 260-character paths): the system's temporary folder ($TMPDIR
// when it is short enough, else /tmp), never the test's scratch folder,
// which lies as deep as the build folder does.
std::string ShortParent();

// A native folder in memory-backed storage, where one is (/dev/shm), else
// the system's temporary folder: for ScratchDirs of tests that write their
// files thousands of times.
std::string MemoryBackedParent();

// Writes `bytes` to the native path `path`, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The bytes of the native file `path`, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// The names in the native folder `folder`, sorted; none when it cannot be
// listed.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SCRATCH_H_
