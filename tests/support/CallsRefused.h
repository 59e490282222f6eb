// System calls that fail for one thread: every lock request (flock(2), and
// fcntl(2)'s record and open-file-description locks), as on a file system
// that has no locks or a kernel short of memory for one; or every read(2),
// as on a network folder that gives I/O errors while writes still go
// through. A seccomp filter of that thread alone does it (a filter set
// without synchronising threads binds only its own thread and the ones it
// starts); the rest of the process is untouched.
#ifndef TESTS_SUPPORT_CALLSREFUSED_H_
#define TESTS_SUPPORT_CALLSREFUSED_H_

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace tessaron_test {

#if defined(__x86_64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#else
#error "CallsRefused.h knows the seccomp architecture of x86-64 and AArch64 only"
#endif

// Runs `body` on a thread of its own under the seccomp `program`, and waits
// for it. False, with `body` not run, when the filter cannot be set.
template <std::size_t N>
bool RunFiltered(const struct sock_filter (&program)[N], const std::function<void()>& body) {
  const struct sock_fprog filter = {static_cast<unsigned short>(N),
                                    const_cast<struct sock_filter*>(program)};
  bool set = false;
  std::thread thread([&] {
    // Binds this thread only: no privileges can be gained through it.
    set = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
          ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
    if (set) body();
  });
  thread.join();
  return set;
}

// Runs `body` on a thread of its own on which every lock request fails
// with `error`, and waits for it. False, with `body` not run, when the
// filter cannot be set. `body` must let nothing out (checks that throw,
// BOOST_REQUIRE, belong after the call).
inline bool RunWithLocksRefused(int error, const std::function<void()>& body) {
  // The low half of fcntl's command argument.
  constexpr std::uint32_t kCommand = offsetof(struct seccomp_data, args[1])
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                                     + 4
#endif
      ;
  const std::uint32_t refuse =
      SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
  // Jumps count the instructions skipped: to the last two, allow and
  // refuse.
  const struct sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 0, 8),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 7, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kCommand),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLK, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLKW, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, refuse),
  };
  return RunFiltered(program, body);
}

// Runs `body` on a thread of its own on which every read(2) fails with
// EIO, and waits for it; as RunWithLocksRefused otherwise.
inline bool RunWithReadsFailing(const std::function<void()>& body) {
  const struct sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
  };
  return RunFiltered(program, body);
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_CALLSREFUSED_H_
