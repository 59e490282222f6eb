// Internal to Wrenlib: the Windows version rules, the computer-name cache
// and the command-line limit of the system services.
#ifndef WRENLIB_TOOLS_INTERNAL_SYSTEM_H_
#define WRENLIB_TOOLS_INTERNAL_SYSTEM_H_

#include <cstddef>
#include <cstdint>

#include "Wrenlib/Tools/System.h"

namespace Wrenlib {
namespace System {

namespace internal {

// The product name of a Windows version by the table of known versions;
// `family` 1 is 9x, 2 NT, 3 CE; any other combination gives
// "unknown Windows version".
const wchar_t* ProductName(int family, uint32_t major, uint32_t minor, uint32_t build);

// The Windows 10 rule: major at least 10 or build at least 10240.
bool IsWindows10Version(uint32_t major, uint32_t build);

// GetWinVer (wide) and IsWindows10OrGreater without their guards, for the
// library's own operations: running out of memory throws, where the
// exported forms give false, which would read as names left empty or as a
// Windows older than 10. The buffers are as GetWinVer's.
void WindowsVersionText(wchar_t* name, wchar_t* version);
bool Windows10OrGreater();

// Empties the computer-name cache, as at load (for tests).
void ForgetComputerName();

// The longest command line CreateProc accepts, in UTF-16 units.
constexpr std::size_t kMaxCommandLine = 4095;

}  // namespace internal

}  // namespace System
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_SYSTEM_H_
