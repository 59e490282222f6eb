/*
 * Maps relative names onto a ScratchDir: Native joins them to the folder's path, and Path and
 * NarrowPath turn that into the Windows form through the platform path mapper, an empty name
 * giving the folder itself.
 */
#include "support/ScratchTree.h"

#include <boost/filesystem.hpp>

#include "Types/Platform/PathMapper.h"

namespace tessaron_test {

std::wstring ScratchTree::Path(const std::string& relative) const {
  return platform::FromNativePathW(relative.empty() ? dir_.path() : Native(relative));
}

std::string ScratchTree::NarrowPath(const std::string& relative) const {
  return platform::FromNativePath(relative.empty() ? dir_.path() : Native(relative));
}

void ScratchTree::Write(const std::string& relative, const std::string& bytes) const {
  // Makes the file's parent folders first, so a name such as a/b.txt needs no earlier Folder call.
  boost::filesystem::create_directories(boost::filesystem::path(Native(relative)).parent_path());
  WriteFileBytes(Native(relative), bytes);
}

void ScratchTree::Folder(const std::string& relative) const {
  boost::filesystem::create_directories(Native(relative));
}

std::string ScratchTree::Read(const std::string& relative) const {
  return ReadFileBytes(Native(relative));
}

bool ScratchTree::Exists(const std::string& relative) const {
  return boost::filesystem::exists(Native(relative));
}

}  // namespace tessaron_test
