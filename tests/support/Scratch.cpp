#include "support/Scratch.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace tessaron_test {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TESSARON_TEST_SCRATCH");
  fs::path root = base != nullptr && *base != 0 ? fs::path(base) : fs::temp_directory_path();
  fs::create_directories(root);
  fs::path dir = root / fs::unique_path("t-%%%%-%%%%-%%%%");
  fs::create_directories(dir);
  path_ = dir.string();
}

ScratchDir::~ScratchDir() {
  boost::system::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tessaron_test
