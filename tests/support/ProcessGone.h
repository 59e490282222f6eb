// Waits for a process to be gone: no process and no zombie of that id, so
// whoever had to wait for it has reaped it.
#ifndef TESTS_SUPPORT_PROCESSGONE_H_
#define TESTS_SUPPORT_PROCESSGONE_H_

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace tessaron_test {

// True once /proc has no entry for `pid`; false after ten seconds.
inline bool ProcessGone(uint32_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  struct stat info {};
  while (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PROCESSGONE_H_
