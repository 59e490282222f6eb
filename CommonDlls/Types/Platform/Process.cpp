#include "Types/Platform/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/ParkedChildren.h"
#include "Types/Platform/internal/ProcEntries.h"
#include "Types/Platform/internal/SingleFileOperations.h"

extern char** environ;

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Waits for `pid`, retrying when a signal interrupts the wait.
int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

// Children given up whose reaping thread could not be had (none could
// start, or the memory for one ran out). Each later call that gives up a
// child reaps those of them that have ended, so a shortage leaves no zombie
// behind past the next child given up. A child is kept by a process
// descriptor taken when it is parked, never by its id: a host that reaps
// children itself may reap ours, and its id may then go to a new child of
// this process, which a wait by id would reap in its place. A child whose
// descriptor cannot be had (no free descriptor, a kernel without them), or
// that finds the table full, is reaped with the process. The table is
// fixed, as nothing can be allocated where memory has run out. A slot is
// claimed (set to -1) before its child is waited for, so no two threads
// wait through one descriptor.
struct ParkedChild {
  std::atomic<int> pidfd{-1};
};
constexpr std::size_t kParkedSlots = 64;
ParkedChild g_parked[kParkedSlots];

// Keeps the descriptor `pidfd` of a child still running in a free slot, or
// closes it where none is free.
void KeepParked(int pidfd) noexcept {
  for (ParkedChild& slot : g_parked) {
    int empty = -1;
    if (slot.pidfd.compare_exchange_strong(empty, pidfd)) return;
  }
  ::close(pidfd);
}

void Park(pid_t pid) noexcept {
  // A system call of its own: the C library's declaration of pidfd_open
  // lacks C linkage (glibc 2.36), so C++ code cannot link it.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) KeepParked(pidfd);
}

void ReapParked() noexcept {
  for (ParkedChild& slot : g_parked) {
    const int pidfd = slot.pidfd.exchange(-1);
    if (pidfd < 0) continue;
    siginfo_t info{};
    int waited;
    while ((waited = ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG)) < 0 &&
           errno == EINTR) {
    }
    // Still runs; else reaped now, or by someone else already.
    if (waited == 0 && info.si_pid == 0) {
      KeepParked(pidfd);
    } else {
      ::close(pidfd);
    }
  }
}

// Frees the caller from waiting for a child it does not want to wait for:
// one detached thread per such child reaps it when it ends. The thread only
// waits on the id it was given and touches no shared state. Called from
// destructors, so nothing leaves it. Runs with the thread's cancellation
// held off: acting in the reaping of a parked child, it would leave that
// child's descriptor open and this child to no one.
void ReapLater(pid_t pid) noexcept {
  const CancellationHeldOff cancellation;
  ReapParked();
  try {
    std::thread([pid] { WaitForChild(pid); }).detach();
  } catch (...) {
    Park(pid);
  }
}

// RAII holders for the spawn attribute and file-action objects. The child's
// standard input and output are `input` and `output` where given (>= 0),
// else /dev/null.
class SpawnSetup {
 public:
  explicit SpawnSetup(int input = -1, int output = -1) {
    attr_ok_ = ::posix_spawnattr_init(&attr_) == 0;
    if (!attr_ok_) return;
    actions_ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    ok_ = actions_ok_;
    if (!ok_) return;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Nothing of the caller's signal state leaks into the child: a blocked or
    // ignored signal (SIGPIPE is often ignored) would change how it runs.
    ok_ = ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
          ::posix_spawnattr_setsigdefault(&attr_, &all) == 0 &&
          ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
          Redirect(0, input, O_RDONLY) && Redirect(1, output, O_WRONLY) &&
          ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
          ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
  }
  ~SpawnSetup() {
    if (actions_ok_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attr_ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ok() const { return ok_; }
  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  bool Redirect(int target, int fd, int null_mode) {
    if (fd < 0)
      return ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", null_mode, 0) == 0;
    // dup2 onto the standard descriptor clears its close-on-exec flag.
    return ::posix_spawn_file_actions_adddup2(&actions_, fd, target) == 0;
  }

  posix_spawnattr_t attr_{};
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
  bool attr_ok_ = false;
  bool actions_ok_ = false;
};

// Makes a pipe, close-on-exec, whose ends `read_end` and `write_end` own
// from the instant they exist.
bool MakePipe(Descriptor* read_end, Descriptor* write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  *read_end = Descriptor(ends[0]);
  *write_end = Descriptor(ends[1]);
  return true;
}

// Starts `argv` with `setup`; false when an argument is unusable or the
// program cannot be started.
bool Spawn(const std::vector<std::string>& argv, const SpawnSetup& setup, pid_t* child) {
  if (argv.empty() || argv[0].empty()) return false;
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos) return false;
  }
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  if (!setup.ok()) return false;
  // posix_spawnp searches PATH only for a name without "/"; glibc reports a
  // program that cannot be executed as the call's error.
  return ::posix_spawnp(child, pointers[0], setup.actions(), setup.attr(), pointers.data(),
                        environ) == 0;
}

// The end of a time allowed for pipe transfers.
class Deadline {
 public:
  explicit Deadline(int timeout_ms)
      : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms)) {}

  // Waits until `fd` is ready for `events` (or has hung up) within the time
  // left; false when the time is over first.
  bool Poll(int fd, short events) const {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd entry = {fd, events, 0};
      const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

std::string ExecutableName(const std::string& dir) {
  std::string comm;
  ReadProcEntry(dir + "/comm", 256, &comm);
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();

  char link[4096];
  const ssize_t size = ::readlink((dir + "/exe").c_str(), link, sizeof link - 1);
  if (size > 0) {
    std::string target(link, static_cast<std::size_t>(size));
    static const char kDeleted[] = " (deleted)";
    const std::size_t deleted = sizeof kDeleted - 1;
    if (target.size() > deleted && target.compare(target.size() - deleted, deleted, kDeleted) == 0)
      target.resize(target.size() - deleted);
    return NameOf(target);
  }
  // The executable link needs the rights of its owner; the command line is
  // readable by all, but a process may have rewritten it, so its first word
  // counts only when it begins with the kernel's (cut) name.
  std::string command;
  ReadProcEntry(dir + "/cmdline", 4096, &command);
  const std::string first = NameOf(command.substr(0, command.find('\0')));
  if (!comm.empty() && first.size() > comm.size() && first.compare(0, comm.size(), comm) == 0)
    return first;
  return comm;
}

// Decimal number of `text` from `*pos` on, kept within `limit`; moves `*pos`
// past the digits. False when no digit stands there.
bool ReadNumber(const std::string& text, std::size_t* pos, uint64_t limit, uint64_t* value) {
  std::size_t i = *pos;
  uint64_t number = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(text[i] - '0'), limit);
    ++i;
  }
  if (i == *pos) return false;
  *pos = i;
  *value = number;
  return true;
}

bool SystemOsVersion(OsVersion* version) {
  struct utsname name {};
  if (::uname(&name) != 0) return false;
  *version = ParseKernelRelease(name.release);
  return true;
}

std::atomic<OsVersionSource> g_version_source{&SystemOsVersion};

}  // namespace

bool ReadProcEntry(const std::string& path, std::size_t limit, std::string* out) {
  out->clear();
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  char buffer[4096];
  while (out->size() < limit) {
    const ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - out->size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out->append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

std::wstring QuoteWindowsArgument(const std::wstring& argument) {
  std::wstring quoted(1, L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& line) {
  std::vector<std::wstring> args;
  const wchar_t* p = line.c_str();
  if (*p == L'\0') return args;

  // The program: quotes switch quoting and are dropped, nothing is escaped.
  std::wstring program;
  bool in_quotes = false;
  for (; *p != L'\0'; ++p) {
    if (*p == L'"') {
      in_quotes = !in_quotes;
    } else if (!in_quotes && IsBlank(*p)) {
      break;
    } else {
      program.push_back(*p);
    }
  }
  args.push_back(std::move(program));

  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == L'\0') break;
    std::wstring arg;
    in_quotes = false;
    for (;;) {
      std::size_t backslashes = 0;
      while (*p == L'\\') {
        ++p;
        ++backslashes;
      }
      bool copy = true;
      if (*p == L'"') {
        if (backslashes % 2 == 0) {
          if (in_quotes && p[1] == L'"') {
            ++p;  // "" inside quotes: one literal quote, quoting goes on
          } else {
            copy = false;
            in_quotes = !in_quotes;
          }
        }
        backslashes /= 2;
      }
      arg.append(backslashes, L'\\');
      if (*p == L'\0' || (!in_quotes && IsBlank(*p))) break;
      if (copy) arg.push_back(*p);
      ++p;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

namespace {

// The arguments after the program, converted to UTF-8 behind `argv`.
void AppendArguments(const std::vector<std::wstring>& args, std::vector<std::string>* argv) {
  for (std::size_t i = 1; i < args.size(); ++i)
    argv->push_back(Utf16ToUtf8(args[i].data(), args[i].size()));
}

}  // namespace

bool IsParkedChildDescriptor(int fd) {
  if (fd < 0) return false;
  for (const ParkedChild& slot : g_parked) {
    if (slot.pidfd.load() == fd) return true;
  }
  return false;
}

// The operations below that start, reap or kill a child hold the thread's
// cancellation off until the child is handed on: a cancellation acting in
// between (in the wait, in a close of the child's pipe ends) would leave
// the child to no one, a zombie once it ends.

bool SpawnProcess(const std::vector<std::string>& argv, bool wait, int* wait_status,
                  uint32_t* pid) {
  const CancellationHeldOff cancellation;
  SpawnSetup setup;
  pid_t child = 0;
  if (!Spawn(argv, setup, &child)) return false;
  if (pid != nullptr) *pid = static_cast<uint32_t>(child);
  if (wait) {
    const int status = WaitForChild(child);
    if (wait_status != nullptr) *wait_status = status;
  } else {
    ReapLater(child);
  }
  return true;
}

bool SpawnPiped(const std::vector<std::string>& argv, bool pipe_input, bool pipe_output,
                ChildPipes* pipes, uint32_t* pid) {
  const CancellationHeldOff cancellation;
  *pipes = ChildPipes();
  // The child gets the input's read end and the output's write end, the
  // caller keeps the others.
  Descriptor input_read(-1);
  Descriptor input_write(-1);
  Descriptor output_read(-1);
  Descriptor output_write(-1);
  if ((pipe_input && !MakePipe(&input_read, &input_write)) ||
      (pipe_output && !MakePipe(&output_read, &output_write))) {
    return false;
  }
  pid_t child = 0;
  bool started = false;
  {
    SpawnSetup setup(input_read.get(), output_write.get());
    started = Spawn(argv, setup, &child);
  }
  // The child's ends belong to the child alone now: the caller holding them
  // would keep the child's input open or its output from ending.
  input_read.Close();
  output_write.Close();
  if (!started) return false;
  for (int fd : {input_write.get(), output_read.get()})
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  pipes->input = input_write.Release();
  pipes->output = output_read.Release();
  *pid = static_cast<uint32_t>(child);
  return true;
}

bool WritePipe(int fd, const std::string& bytes, int timeout_ms) {
  // A reader that has gone raises SIGPIPE on the write: it is blocked on
  // this thread for the call, and one it raised is taken back, so the write
  // fails with EPIPE instead of ending the process.
  sigset_t pipe_signal;
  sigset_t previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);

  const Deadline deadline(timeout_ms);
  std::size_t done = 0;
  bool ok = true;
  bool broken = false;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == EAGAIN && deadline.Poll(fd, POLLOUT)) continue;
    broken = wrote < 0 && errno == EPIPE;
    ok = false;
    break;
  }

  if (broken && !was_pending) {
    const timespec now = {0, 0};
    while (::sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

bool ReadPipe(int fd, std::string* bytes, int timeout_ms) {
  bytes->clear();
  const Deadline deadline(timeout_ms);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return true;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN || !deadline.Poll(fd, POLLIN)) {
      return false;
    }
  }
}

bool WaitProcessFor(uint32_t pid, int timeout_ms, int* wait_status) {
  const CancellationHeldOff cancellation;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Polled in short steps: a child that ends at once costs a few
  // microseconds, one that stays costs no more than the time-out.
  auto step = std::chrono::microseconds(200);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (done == static_cast<pid_t>(pid)) {
      if (wait_status != nullptr) *wait_status = status;
      return true;
    }
    if (done < 0 && errno == EINTR) continue;
    // Not our child (or already reaped): nothing is left to wait for.
    if (done < 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, end - now));
    step = std::min(step * 2, std::chrono::microseconds(20000));
  }
}

void KillProcess(uint32_t pid) {
  const CancellationHeldOff cancellation;
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  WaitForChild(static_cast<pid_t>(pid));
}

void ReleaseProcess(uint32_t pid) { ReapLater(static_cast<pid_t>(pid)); }

bool StartCommandLine(const std::wstring& command_line, bool wait, int* wait_status,
                      uint32_t* pid) {
  if (command_line.find(L'\0') != std::wstring::npos) return false;
  const std::vector<std::wstring> args = SplitWindowsCommandLine(command_line);
  if (args.empty() || args[0].empty()) return false;
  std::vector<std::string> argv;
  argv.reserve(args.size());
  argv.push_back(ToNativePath(args[0]));
  if (argv[0].empty()) return false;
  AppendArguments(args, &argv);
  return SpawnProcess(argv, wait, wait_status, pid);
}

ChildProcess::~ChildProcess() { Release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = 0; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = other.pid_;
    other.pid_ = 0;
  }
  return *this;
}

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  Release();
  SpawnSetup setup;
  pid_t child = 0;
  if (!Spawn(argv, setup, &child)) return false;
  pid_ = child;
  return true;
}

bool ChildProcess::Start(const std::wstring& program, const std::wstring& arguments) {
  if (program.find(L'\0') != std::wstring::npos || arguments.find(L'\0') != std::wstring::npos)
    return false;
  std::vector<std::string> argv;
  argv.push_back(ToNativePath(program));
  if (argv[0].empty()) return false;
  // The arguments are split as they would be behind a program token.
  AppendArguments(SplitWindowsCommandLine(L"p " + arguments), &argv);
  return Start(argv);
}

bool ChildProcess::HasEnded() const {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // WNOWAIT leaves the child waitable, so Wait still reads its status.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
    if (errno != EINTR) return true;  // no such child: nothing left to wait for
  }
  return info.si_pid != 0;
}

bool ChildProcess::Wait(int* wait_status) {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  if (done < 0) return false;
  if (wait_status != nullptr) *wait_status = status;
  return true;
}

void ChildProcess::Release() {
  if (pid_ <= 0) return;
  // Runs in the destructor and the move: a cancellation acting in the
  // reaping's calls would end the process there.
  const CancellationHeldOff cancellation;
  const pid_t child = pid_;
  pid_ = 0;
  int status = 0;
  if (::waitpid(child, &status, WNOHANG) == 0) ReapLater(child);
}

bool ListProcesses(std::vector<ProcessEntry>* processes) {
  processes->clear();
  // Closed on every way out, that of an allocation failing included.
  const Listing dir(::opendir("/proc"));
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    std::size_t pos = 0;
    uint64_t id = 0;
    if (!ReadNumber(name, &pos, UINT32_MAX, &id) || pos != name.size()) continue;
    ProcessEntry process;
    process.pid = static_cast<uint32_t>(id);
    process.name = ExecutableName("/proc/" + name);
    // A process that ended while the list was read has no name left.
    if (!process.name.empty()) processes->push_back(std::move(process));
  }
  std::sort(processes->begin(), processes->end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return true;
}

bool ProcessStartTicks(int32_t pid, uint64_t* ticks) {
  if (pid <= 0) return false;
  std::string stat;
  if (!ReadProcEntry("/proc/" + std::to_string(pid) + "/stat", 4096, &stat)) return false;
  // The name in parentheses may hold blanks and ")": fields follow the last.
  std::size_t pos = stat.rfind(')');
  if (pos == std::string::npos) return false;
  ++pos;
  // After the name: state is field 3, the start time field 22.
  for (int field = 3; field < 22; ++field) {
    while (pos < stat.size() && stat[pos] == ' ') ++pos;
    while (pos < stat.size() && stat[pos] != ' ') ++pos;
  }
  while (pos < stat.size() && stat[pos] == ' ') ++pos;
  return ReadNumber(stat, &pos, UINT64_MAX / 2, ticks);
}

int64_t ProcessStartTime(int32_t pid) {
  uint64_t ticks = 0;
  if (!ProcessStartTicks(pid, &ticks)) return 0;
  std::string system;
  if (!ReadProcEntry("/proc/stat", 1 << 20, &system)) return 0;
  const std::size_t btime = system.find("\nbtime ");
  if (btime == std::string::npos) return 0;
  std::size_t pos = btime + 7;
  uint64_t boot = 0;
  if (!ReadNumber(system, &pos, UINT64_MAX / 4, &boot)) return 0;
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return 0;
  return static_cast<int64_t>(boot + ticks / static_cast<uint64_t>(per_second));
}

std::string HostName() {
  char buffer[256 + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
  std::string name(buffer);
  return name.substr(0, name.find('.'));
}

bool QueryOsVersion(OsVersion* version) {
  *version = OsVersion();
  return g_version_source.load()(version);
}

OsVersionSource SetOsVersionSource(OsVersionSource source) {
  return g_version_source.exchange(source != nullptr ? source : &SystemOsVersion);
}

OsVersion ParseKernelRelease(const std::string& release) {
  OsVersion version;
  uint32_t* parts[] = {&version.major, &version.minor, &version.build};
  std::size_t pos = 0;
  for (uint32_t* part : parts) {
    uint64_t number = 0;
    if (!ReadNumber(release, &pos, 0xFFFF, &number)) break;
    *part = static_cast<uint32_t>(number);
    if (pos >= release.size() || release[pos] != '.') break;
    ++pos;
  }
  return version;
}

std::vector<std::string> ProcessCommandLine() {
  std::vector<std::string> args;
  std::string bytes;
  if (!ReadProcEntry("/proc/self/cmdline", std::string::npos, &bytes)) return args;
  // Each argument ends with a zero byte; a last one without it still counts.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace platform
