// Processes of the platform layer: starting programs from an argument vector
// or a Windows-style command line, the running processes and their start
// times, the host name and the operating-system version.
//
// Programs are started with posix_spawn, never through a shell: no text of a
// command line is ever interpreted beyond the Windows splitting rules below.
// A started child has /dev/null as its standard input, output and error
// (SpawnPiped puts pipes to the caller in place of the first two), inherits
// no other descriptor, starts with the default signal dispositions
// and an empty signal mask, and shares the caller's environment and current
// folder. A child that is not waited for is still reaped when it ends (a
// detached thread waits for it), so no zombie is left behind. Where no such
// thread can be started (none may start, or memory runs out), the ended
// child is reaped when the next child is given up: up to 64 such children
// are kept for that, each by a process descriptor (pidfd) held until then,
// so that a child some other code of the process reaped first is never
// mistaken for a new child given its id. Any beyond, and any whose
// descriptor cannot be had, stay zombies until this process ends.
//
// The functions that start, wait for, kill or give up a child (SpawnProcess,
// StartCommandLine, SpawnPiped, WaitProcessFor, KillProcess, ReleaseProcess)
// hold the calling thread's cancellation (pthread_cancel) off for their
// whole run, a wait they make included: a thread cancelled meanwhile ends
// as cancelled at its first cancellation point after the call, and the
// child has been handed on (to the caller, to a reaper, or reaped).
//
// Thread safety: every function may be called from any thread; the
// operating-system version source is swapped under a lock.
#ifndef TYPES_PLATFORM_PROCESS_H_
#define TYPES_PLATFORM_PROCESS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/TypesExport.h"

namespace platform {

// Splits a Windows command line into its arguments by the rules of the
// Windows C run-time. `line` holds UTF-16 units, one per wchar_t.
//  - The first argument (the program) ends at the first blank or tab outside
//    double quotes; quotes in it only switch quoting on and off and are
//    dropped; backslashes are plain characters.
//  - The other arguments are separated by blanks and tabs outside quotes.
//    2n backslashes before a quote give n backslashes and the quote switches
//    quoting; 2n+1 backslashes before a quote give n backslashes and a
//    literal quote; inside quotes, a pair of quotes gives one literal quote;
//    backslashes not before a quote are plain characters.
// An empty line gives no argument; a line starting with a blank gives an
// empty program. Arguments stop at a zero unit, as the C string would.
TYPES_API std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& line);

// `argument` in double quotes so that SplitWindowsCommandLine gives it back
// whole and unchanged when it follows the program: a quote inside is
// escaped and the backslashes before a quote (or before the closing one)
// are doubled, so no text can end the argument early or add another.
TYPES_API std::wstring QuoteWindowsArgument(const std::wstring& argument);

// The arguments the running process was started with, program first, as
// the kernel keeps them (/proc/self/cmdline: one zero-ended text each).
// Empty when they cannot be read.
TYPES_API std::vector<std::string> ProcessCommandLine();

// Starts the program `argv[0]` with arguments `argv` (all UTF-8). A program
// without "/" is looked up in PATH; any other is a path (relative ones from
// the current folder). With `wait`, blocks until the child ends and stores
// its wait status (as waitpid gives it) in `*wait_status` when not null.
// `*pid`, when not null, receives the child's process id. False when the
// vector is empty, an argument holds a zero byte, or the program cannot be
// started (missing, not executable).
TYPES_API bool SpawnProcess(const std::vector<std::string>& argv, bool wait, int* wait_status,
                            uint32_t* pid);

// The caller's ends of the pipes to a child started by SpawnPiped: `input`
// writes to the child's standard input, `output` reads its standard output;
// -1 where no pipe was asked for. Both are non-blocking and close-on-exec;
// the caller closes them.
struct ChildPipes {
  int input = -1;
  int output = -1;
};

// Starts `argv` as SpawnProcess does, with a pipe in place of /dev/null for
// the child's standard input (`pipe_input`) and standard output
// (`pipe_output`). The child is the caller's: it must be ended with
// WaitProcessFor (until it reports the end), KillProcess or ReleaseProcess.
// `*pid` receives its id. False, with no pipe left open, where SpawnProcess
// fails or a pipe cannot be made.
TYPES_API bool SpawnPiped(const std::vector<std::string>& argv, bool pipe_input, bool pipe_output,
                          ChildPipes* pipes, uint32_t* pid);

// Writes all of `bytes` to the pipe `fd`, waiting at most `timeout_ms` in
// all for the reader. False when the time runs out or the reader has gone
// (no SIGPIPE reaches the process).
TYPES_API bool WritePipe(int fd, const std::string& bytes, int timeout_ms);

// Reads the pipe `fd` to its end into `*bytes`, waiting at most `timeout_ms`
// in all. False when the time runs out first or the read fails; `*bytes`
// then holds what came.
TYPES_API bool ReadPipe(int fd, std::string* bytes, int timeout_ms);

// Waits up to `timeout_ms` for the child `pid` of SpawnPiped to end. True,
// with its wait status in `*wait_status` when not null, once it ended (it
// is then reaped); false while it still runs. A `pid` that is no child of
// this process gives true and leaves `*wait_status` as it was.
TYPES_API bool WaitProcessFor(uint32_t pid, int timeout_ms, int* wait_status);

// Kills the child `pid` of SpawnPiped and reaps it.
TYPES_API void KillProcess(uint32_t pid);

// Lets the child `pid` of SpawnPiped run on; it is reaped when it ends.
TYPES_API void ReleaseProcess(uint32_t pid);

// Starts a Windows-style command line: splits it by SplitWindowsCommandLine,
// maps the program token through the path mapper (a bare name is looked up
// in PATH), converts every argument to UTF-8 (surrogate pairs combine into
// one character) and starts it as SpawnProcess does. Arguments other than
// the program are passed as they stand. False when the line holds a zero
// unit, gives an empty program or a program path that does not map, or the
// program cannot be started.
TYPES_API bool StartCommandLine(const std::wstring& command_line, bool wait, int* wait_status,
                                uint32_t* pid);

// A started child that the caller keeps: it can be asked whether the child
// has ended and waited for, and is reaped on every path. Started as
// SpawnProcess starts a program (no shell, /dev/null for the standard
// descriptors, nothing else inherited). When the object goes (or Release is
// called) while the child still runs, the child is handed to a detached
// thread that reaps it when it ends; the object never blocks on it.
//
// Thread safety: one object belongs to one thread at a time.
class TYPES_API ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `argv` (UTF-8) as SpawnProcess does. A child held before is
  // released first. False, holding nothing, when the program cannot start.
  bool Start(const std::vector<std::string>& argv);

  // Starts the program at the Windows-form path `program` (mapped through the
  // path mapper) with the arguments that `arguments` gives when it follows a
  // program on a Windows command line (SplitWindowsCommandLine), converted
  // to UTF-8: the program receives what it would on Windows. False when
  // either text holds a zero unit, the path does not map, or the program
  // cannot start.
  bool Start(const std::wstring& program, const std::wstring& arguments);

  // A child is held (started and not yet waited for or released).
  bool valid() const { return pid_ > 0; }
  uint32_t pid() const { return static_cast<uint32_t>(pid_ > 0 ? pid_ : 0); }

  // True when no child is held or the held child has ended; does not reap
  // it, so Wait still gives its status.
  bool HasEnded() const;

  // Blocks until the child ends, reaps it and stores its wait status (as
  // waitpid gives it) in `*wait_status` when not null. The object then holds
  // nothing. False when no child is held or the wait fails.
  bool Wait(int* wait_status);

  // Gives the child up: reaped now when it has ended, else when it ends.
  // Runs with the thread's cancellation held off (also as the destructor
  // and the move call it).
  void Release();

 private:
  int pid_ = 0;
};

// One running process: its id and its executable's bare file name (UTF-8),
// in full: the executable's link when it can be read, else the first word
// of the command line when it agrees with the kernel's short name, else the
// kernel's short name (cut at 15 bytes; kernel threads have only that).
struct ProcessEntry {
  uint32_t pid = 0;
  std::string name;
};

// The running processes in ascending id order. False when the process list
// cannot be read at all (the list is then empty).
TYPES_API bool ListProcesses(std::vector<ProcessEntry>* processes);

// When process `pid` started, in seconds since 1970-01-01 00:00 UTC (to the
// second, as the kernel counts from its boot time); 0 when no such process
// can be queried.
TYPES_API int64_t ProcessStartTime(int32_t pid);

// When process `pid` started, in clock ticks (sysconf(_SC_CLK_TCK) a
// second) after boot: field 22 of its /proc stat. False when there is no
// such process or its entry cannot be read.
TYPES_API bool ProcessStartTicks(int32_t pid, uint64_t* ticks);

// The host's name up to its first "." (the short name a computer is known
// by), as UTF-8; empty when the system does not give one.
TYPES_API std::string HostName();

// The operating system's version as the Windows version queries give it.
// `family` is 1 for the 9x family, 2 for NT, 3 for CE and 0 for a system that
// is no Windows (Linux: the kernel's release numbers, each kept within 16
// bits).
struct OsVersion {
  int family = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
};

// A source of the version; false when the version cannot be read.
using OsVersionSource = bool (*)(OsVersion* version);

// Reads the version through the current source.
TYPES_API bool QueryOsVersion(OsVersion* version);

// Replaces the source (null restores the system's own) and returns the
// previous one; tests use it to stand in any Windows version.
TYPES_API OsVersionSource SetOsVersionSource(OsVersionSource source);

// The leading "major.minor.patch" numbers of a kernel release text such as
// "6.1.0-18-amd64"; missing numbers are 0, each is kept within 16 bits.
TYPES_API OsVersion ParseKernelRelease(const std::string& release);

}  // namespace platform

#endif  // TYPES_PLATFORM_PROCESS_H_
