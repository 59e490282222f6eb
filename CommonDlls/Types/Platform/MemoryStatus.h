// The machine's memory figures as the extended memory status query of the
// system gives them, read on Linux from /proc/meminfo and /proc/self/status.
//
// Physical memory: MemTotal and MemAvailable (MemFree + Buffers + Cached on
// kernels without MemAvailable). The page-file fields count what memory can
// be committed: physical memory with the swap added (SwapTotal, SwapFree).
// The virtual fields describe the process's user address space: its size
// and what of it the process has not mapped yet (VmSize). Every figure is
// in bytes; /proc gives kB, saturated on an absurd value rather than wrapped.
//
// Thread safety: every function may be called from any thread.
#ifndef TYPES_PLATFORM_MEMORYSTATUS_H_
#define TYPES_PLATFORM_MEMORYSTATUS_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The extended memory status record, its fields in the order of the system's
// record.
struct MEMORYSTATUSEX {
  uint32_t dwLength;                 // the record's size, sizeof(MEMORYSTATUSEX)
  uint32_t dwMemoryLoad;             // percent of physical memory in use, 0 to 100
  uint64_t ullTotalPhys;             // physical memory
  uint64_t ullAvailPhys;             // physical memory available
  uint64_t ullTotalPageFile;         // physical memory and swap
  uint64_t ullAvailPageFile;         // of it available
  uint64_t ullTotalVirtual;          // the user address space
  uint64_t ullAvailVirtual;          // of it not mapped by this process
  uint64_t ullAvailExtendedVirtual;  // always 0
};

// Fills `*status` (dwLength included) with the machine's figures. False,
// with `*status` untouched, when /proc/meminfo cannot be read or lacks
// MemTotal.
TYPES_API bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// The figures from the text of /proc/meminfo and the process's mapped size
// in bytes (`mapped_bytes`, VmSize): false, with `*status` untouched, when
// the text has no MemTotal line. Lines that do not parse are skipped.
TYPES_API bool MemoryStatusFromText(const std::string& meminfo, uint64_t mapped_bytes,
                                    MEMORYSTATUSEX* status);

// The size of a process's user address space on this machine type.
TYPES_API uint64_t UserAddressSpace();

}  // namespace platform

#endif  // TYPES_PLATFORM_MEMORYSTATUS_H_
