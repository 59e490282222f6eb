/*
 * Sets TESSARON_ARGV_RECORD to a base path in the scratch folder for the object's lifetime,
 * installs executable copies of the recorder, and polls for the recorder's output. Only the
 * `.args` file is polled for; once it exists, Wait splits it on NUL bytes into arguments and reads
 * the `.fds` file unchanged.
 */
#include "support/ArgvRecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tessaron_test {

ArgvRecord::ArgvRecord() : base_(dir_.File("record")) {
  ::setenv("TESSARON_ARGV_RECORD", base_.c_str(), 1);
}

ArgvRecord::~ArgvRecord() { ::unsetenv("TESSARON_ARGV_RECORD"); }

std::string ArgvRecord::InstallRecorder(const std::string& relative_path) const {
  const std::filesystem::path target = std::filesystem::path(dir_.path()) / relative_path;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(ARGV_RECORDER_PATH, target,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(target.c_str(), 0755);
  return target.string();
}

bool ArgvRecord::Recorded() const { return ::access((base_ + ".args").c_str(), F_OK) == 0; }

bool ArgvRecord::Wait(std::vector<std::string>* args, std::string* fds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Recorded()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string bytes = ReadFileBytes(base_ + ".args");
  args->clear();
  std::size_t start = 0;
  // Each argument ends with a NUL and bytes after the last NUL are dropped, so "a\0b\0" gives
  // {"a", "b"} and an empty file gives no arguments.
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    args->push_back(bytes.substr(start, end - start));
  *fds = ReadFileBytes(base_ + ".fds");
  return true;
}

}  // namespace tessaron_test
