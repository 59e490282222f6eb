// Small system services of Wrenlib: the Windows version, running processes
// and their start times, the computer name, and starting a command line.
//
// Failures come through the results alone (false, an empty list or name,
// 0), memory running out included; nothing throws but the error of an
// invalid process-name pattern.
//
// Thread safety: every function may be called from any thread. The computer
// name cache is meant to be set by the host before other threads ask for it.
#ifndef WRENLIB_TOOLS_SYSTEM_H_
#define WRENLIB_TOOLS_SYSTEM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace System {

// Writes the product name ("Windows 10", or "unknown Windows version") into
// `name` and the version "major.minor.build" into `version`. Each buffer must
// hold 24 and 18 wide characters with the terminator (every caller's holds
// 56). False when either pointer is null (nothing is written then), or when
// memory runs out.
// On a system that is no Windows the name is "unknown Windows version" and
// the version is the kernel's; an unreadable version gives "0.0.0".
WRENLIB_API bool GetWinVer(wchar_t* name, wchar_t* version);

// The same in the ANSI code page; the buffers must hold 24 and 18 bytes, and
// at most that much (terminator included) is written. False when either
// pointer is null, or when memory runs out.
WRENLIB_API bool GetWinVer(char* name, char* version);

// True on Windows 10 and later (major version 10 or more, or build 10240 or
// more), and on every system that is no Windows; false when the version
// cannot be read.
WRENLIB_API bool IsWindows10OrGreater();

// Ids of the running processes, in ascending order, whose whole executable
// file name (bare name with extension, no folder) matches `pattern`, a Perl
// regular expression, without regard to case when `ignoreCase`. The caller's
// own process counts. An empty list when the processes cannot be listed or
// memory runs out; an invalid pattern throws the regular-expression
// library's error. A name the matcher gives up on (its step or memory
// bound) does not match.
WRENLIB_API std::vector<uint32_t> getRunningProcessPIDS(const std::wstring& pattern,
                                                        bool ignoreCase);

// When process `pid` started, in seconds since 1970-01-01 00:00 UTC; 0 when
// it cannot be queried (no such process).
WRENLIB_API int64_t getProcessStartTime(int pid);

// The computer name: the cached one; else the non-empty value "ComputerName"
// of HKEY_LOCAL_MACHINE\<registry root>Environment Params; else the system's
// host name (empty when unknown). The answer, even an empty one, is cached
// for the rest of the process; an empty name given because memory ran out
// is not, nor the host name given while the registry's store has no answer
// for the value (busy, no descriptor free).
WRENLIB_API std::wstring getComputerName();

// Sets the cached computer name that every later getComputerName returns.
WRENLIB_API void setComputerName(const std::wstring& name);

// Starts `commandLine` (the program is its first token, split by the Windows
// rules; no shell) without a console, with the caller's environment and
// current folder; with `wait`, blocks until it ends. True when the process
// started; the exit code is not looked at. A line of 4096 or more UTF-16
// units, or one holding a zero unit, is refused (false).
WRENLIB_API bool CreateProc(const std::wstring& commandLine, bool wait);

}  // namespace System
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_SYSTEM_H_
