// The system call that a thread of this process, or of a child of it,
// sleeps in, as the kernel shows it (/proc/<pid>/task/<tid>/syscall): so
// that a test acts once its own child or thread is asleep at the point the
// test needs (waiting in its open of a named pipe for a reader, in a join
// for a thread's end), instead of sleeping and hoping that it got there.
// The kernel shows the call only while the thread sleeps in it: a thread
// that runs, or waits for a processor to run on, shows none.
//
// Header-only; nothing here allocates or throws, so that a thread of the
// code under test (a worker's callback) may look as a test does.
#ifndef TESTS_SUPPORT_SLEEPINGCALL_H_
#define TESTS_SUPPORT_SLEEPINGCALL_H_

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tessaron_test {

// A system call: its number and its first six arguments.
struct SleepingCall {
  long number = -1;
  unsigned long long args[6] = {};
};

// What a look at a thread found.
enum class Asleep { kInACall, kNot, kGone };

// Looks at the thread `tid` of the process `pid`: while it sleeps in a
// system call, `*call` gets that call.
inline Asleep LookAt(pid_t pid, pid_t tid, SleepingCall* call) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/syscall", static_cast<int>(pid),
                static_cast<int>(tid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? Asleep::kGone : Asleep::kNot;
  char text[256];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return Asleep::kNot;
  text[got] = '\0';
  // "running", "-1 <sp> <pc>" (asleep outside a call) or "<number> <six
  // arguments> <sp> <pc>", the arguments in hexadecimal.
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || number < 0) return Asleep::kNot;
  const char* at = end;
  for (unsigned long long& arg : call->args) {
    arg = std::strtoull(at, &end, 16);
    if (end == at) return Asleep::kNot;
    at = end;
  }
  call->number = number;
  return Asleep::kInACall;
}

// Waits until the thread `tid` of the process `pid` sleeps in a call that
// `wanted` (bool(const SleepingCall&)) accepts, looking again after pauses
// of a millisecond, for at most ten seconds: far longer than a thread that
// has been started takes to reach a call, on a machine ten times slower
// than any seen too. Whether it was seen there; false at once once the
// thread is gone.
template <typename Wanted>
bool WaitUntilAsleepIn(pid_t pid, pid_t tid, const Wanted& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    SleepingCall call;
    const Asleep found = LookAt(pid, tid, &call);
    if (found == Asleep::kInACall && wanted(call)) return true;
    if (found == Asleep::kGone || std::chrono::steady_clock::now() > deadline) return false;
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SLEEPINGCALL_H_
