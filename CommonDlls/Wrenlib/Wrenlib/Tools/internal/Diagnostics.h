// Internal to Wrenlib: the probes the machine checks take their figures
// from, which tests replace.
#ifndef WRENLIB_TOOLS_INTERNAL_DIAGNOSTICS_H_
#define WRENLIB_TOOLS_INTERNAL_DIAGNOSTICS_H_

#include <cstdint>
#include <string>

#include "Types/Platform/MemoryStatus.h"
#include "Wrenlib/Tools/Diagnostics.h"

namespace Wrenlib {
namespace Diagnostics {

namespace internal {

// Where the checks take their figures from. A null member stands for the
// system's own query: GlobalMemoryStatusEx, and TypesDll::File::getFreeSpace
// of a Windows-form path (the bytes free to the caller). The Windows version
// comes from the platform's version source (platform::SetOsVersionSource).
struct Probes {
  bool (*memoryStatus)(platform::MEMORYSTATUSEX* status) = nullptr;
  bool (*freeSpace)(const std::string& path, uint64_t* freeToCaller) = nullptr;
};

// Replaces the probes and returns the ones before (for tests).
Probes SetProbes(const Probes& probes);

}  // namespace internal

}  // namespace Diagnostics
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_DIAGNOSTICS_H_
