/*
 * Makes and removes scratch folders with Boost.Filesystem and reads and writes whole files by
 * native path. A ScratchDir creates its parent, then a random t-xxxx-xxxx-xxxx folder below it;
 * its destructor removes that whole tree and ignores any error.
 */
#include "support/Scratch.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace tessaron_test {

namespace {

std::string TestScratch() {
  const char* base = std::getenv("TESSARON_TEST_SCRATCH");
  // An unset or empty TESSARON_TEST_SCRATCH falls back to the system's temporary folder.
  return base != nullptr && *base != 0 ? base : fs::temp_directory_path().string();
}

}  // namespace

ScratchDir::ScratchDir() : ScratchDir(TestScratch()) {}

ScratchDir::ScratchDir(const std::string& parent) {
  fs::create_directories(parent);
  fs::path dir = fs::path(parent) / fs::unique_path("t-%%%%-%%%%-%%%%");
  fs::create_directories(dir);
  path_ = dir.string();
}

std::string ShortParent() {
  // Leaves room for "/t-xxxx-xxxx-xxxx/tessaron-pipes-<uid>/" below it and
  // a socket name of more than 20 bytes.
  constexpr std::size_t kLongest = 40;
  const char* temp = std::getenv("TMPDIR");
  // Only an absolute TMPDIR of at most 40 bytes is used; a relative or longer one gives /tmp.
  if (temp != nullptr && temp[0] == '/' && std::strlen(temp) <= kLongest) return temp;
  return "/tmp";
}

std::string MemoryBackedParent() {
  return fs::is_directory("/dev/shm") ? std::string("/dev/shm")
                                      : fs::temp_directory_path().string();
}

ScratchDir::~ScratchDir() {
  boost::system::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this one check after the write covers both the
  // open and the write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  boost::system::error_code ec;
  // An error at the opening or at any step ends the loop, and the names gathered so far are still
  // returned.
  for (boost::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tessaron_test
