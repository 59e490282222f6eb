// Child processes made by fork() for tests that need several processes at
// once: a child that runs a function and leaves with its result, the exit
// status of one, a child that only waits to be killed, and the id of one
// that has already ended.
//
// A forked child must not use a registry store its parent had open (a
// database connection never crosses fork()): SpawnChild closes this
// process's stores before it forks, so parent and child each open their
// own on first use.
#ifndef TESTS_SUPPORT_FORKEDPROCESSES_H_
#define TESTS_SUPPORT_FORKEDPROCESSES_H_

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <functional>

#include "Types/Platform/RegistryStore.h"

namespace tessaron_test {

// Starts a child that runs `body` and leaves with its result through
// _exit (no exit handlers, no destructors of the parent's objects).
inline pid_t SpawnChild(const std::function<int()>& body) {
  platform::ResetRegistryStores();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  BOOST_REQUIRE(pid > 0);
  return pid;
}

// Waits for the child: its exit code, or 128 + the signal that ended it.
inline int WaitExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child process that runs until the object goes (it only waits for a
// signal, so it may be forked from a process with threads).
class ChildProcess {
 public:
  ChildProcess() {
    pid_ = ::fork();
    if (pid_ == 0) {
      for (;;) ::pause();
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int32_t pid() const { return static_cast<int32_t>(pid_); }

 private:
  pid_t pid_ = -1;
};

// The id of a child process that has ended and been reaped.
inline int32_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<int32_t>(pid);
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FORKEDPROCESSES_H_
