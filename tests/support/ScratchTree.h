// A scratch folder for tests of code that walks folder trees: files are
// written by native relative names ("a/b.txt", folders made as needed) and
// the code under test sees the same places as Windows-form paths.
#ifndef TESTS_SUPPORT_SCRATCHTREE_H_
#define TESTS_SUPPORT_SCRATCHTREE_H_

#include <string>

#include "support/Scratch.h"

namespace tessaron_test {

class ScratchTree {
 public:
  ScratchTree() = default;
  // The folder inside `parent` rather than the test's scratch folder.
  explicit ScratchTree(const std::string& parent) : dir_(parent) {}

  // The Windows form of the folder, or of `relative` inside it.
  std::wstring Path(const std::string& relative = "") const;
  // The same as narrow text (UTF-8 names).
  std::string NarrowPath(const std::string& relative = "") const;
  // The native path of `relative` inside the folder.
  std::string Native(const std::string& relative) const { return dir_.File(relative); }

  void Write(const std::string& relative, const std::string& bytes) const;
  void Folder(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  ScratchDir dir_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SCRATCHTREE_H_
