// Whether a child of this process runs, has ended or is gone, asked of the
// kernel about this process's own children (waitid without reaping), never
// of /proc: the id of a child that was reaped is free for any process of
// the system to take, and one that did would look like the child still
// there.
#ifndef TESTS_SUPPORT_PROCESSGONE_H_
#define TESTS_SUPPORT_PROCESSGONE_H_

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace tessaron_test {

// A child that runs, one that has ended and waits to be reaped (a zombie),
// or an id that is no child of this process (any more).
enum class ChildState { kRuns, kEnded, kGone };

inline ChildState StateOfChild(uint32_t pid) {
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child to whoever has to reap it.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid == 0 ? ChildState::kRuns : ChildState::kEnded;
    if (errno != EINTR) return ChildState::kGone;
  }
}

// Waits up to ten seconds for the child `pid` of this process to have
// reached `state` or one after it (kEnded: ended, whether reaped or not;
// kGone: ended and reaped by whoever had to wait for it); whether it did.
inline bool ChildReaches(uint32_t pid, ChildState state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (StateOfChild(pid) < state) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits for the child `pid` of this process to be gone: ended and reaped by
// whoever had to wait for it, so that no zombie is left. False when it is
// still there after ten seconds.
inline bool ProcessGone(uint32_t pid) { return ChildReaches(pid, ChildState::kGone); }

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PROCESSGONE_H_
