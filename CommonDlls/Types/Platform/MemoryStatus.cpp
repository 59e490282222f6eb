/*
 * Parses the "Name: N kB" lines of /proc/meminfo and /proc/self/status into a name-to-bytes map
 * and fills the extended memory status record from it. GlobalMemoryStatusEx reads both files and
 * passes their text to MemoryStatusFromText, which can also be fed text directly. Sums and
 * scalings saturate at the uint64 maximum instead of wrapping.
 */
#include "Types/Platform/MemoryStatus.h"

#include <unistd.h>

#include <cstddef>
#include <limits>
#include <map>
#include <string>

#include "Types/Base/internal/TextStreams.h"
#include "Types/Platform/internal/ProcEntries.h"

namespace platform {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// More than the memory entries of /proc ever hold.
constexpr std::size_t kProcEntryLimit = 1 << 20;

// 2 kB gives 2048; anything above kMax / 1024 pins to kMax.
uint64_t KiloBytes(uint64_t kb) { return kb > kMax / 1024 ? kMax : kb * 1024; }

uint64_t Add(uint64_t a, uint64_t b) { return a > kMax - b ? kMax : a + b; }

// The "Name:   123 kB" lines of a /proc text as name to bytes. Values are
// read as decimal digits; a line without digits after its colon is skipped.
std::map<std::string, uint64_t> ReadKiloByteLines(const std::string& text) {
  std::map<std::string, uint64_t> values;
  TypesDll::internal::InTextStream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(':');
    // A leading colon gives no name, so the line is dropped.
    if (colon == std::string::npos || colon == 0) continue;
    std::size_t i = colon + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') continue;
    uint64_t kb = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      const uint64_t digit = static_cast<uint64_t>(line[i] - '0');
      // Once kb * 10 + digit would pass kMax, kb stays at kMax for the remaining digits.
      kb = kb > (kMax - digit) / 10 ? kMax : kb * 10 + digit;
    }
    // emplace keeps the first line of a repeated name.
    values.emplace(line.substr(0, colon), KiloBytes(kb));
  }
  return values;
}

std::string ReadProcFile(const char* path) {
  std::string text;
  // The read's return is not checked; an empty text has no MemTotal, so the figures are refused.
  ReadProcEntry(path, kProcEntryLimit, &text);
  return text;
}

}  // namespace

uint64_t UserAddressSpace() {
  // The kernel's limit of user addresses: 47 bits on x86-64 with four page
  // levels, 48 bits on arm64; the top page stays unmapped.
#if defined(__aarch64__)
  constexpr uint64_t kBits = 48;
#else
  constexpr uint64_t kBits = 47;
#endif
  // sysconf gives -1 on failure, and 4096 is taken then.
  const long page = ::sysconf(_SC_PAGESIZE);
  // With 4096-byte pages on x86-64: 2^47 - 4096 = 140737488351232.
  return (uint64_t{1} << kBits) - static_cast<uint64_t>(page > 0 ? page : 4096);
}

bool MemoryStatusFromText(const std::string& meminfo, uint64_t mapped_bytes,
                          MEMORYSTATUSEX* status) {
  const std::map<std::string, uint64_t> values = ReadKiloByteLines(meminfo);
  const auto value = [&values](const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? uint64_t{0} : found->second;
  };
  if (values.count("MemTotal") == 0) return false;
  MEMORYSTATUSEX result{};
  result.dwLength = sizeof(MEMORYSTATUSEX);
  result.ullTotalPhys = value("MemTotal");
  result.ullAvailPhys = values.count("MemAvailable") != 0
                            ? value("MemAvailable")
                            : Add(Add(value("MemFree"), value("Buffers")), value("Cached"));
  // Clamped so that `used` below cannot wrap.
  if (result.ullAvailPhys > result.ullTotalPhys) result.ullAvailPhys = result.ullTotalPhys;
  // A MemTotal of 0 leaves the load at 0 rather than dividing by zero.
  if (result.ullTotalPhys != 0) {
    const uint64_t used = result.ullTotalPhys - result.ullAvailPhys;
    // Total 8 GiB with 2 GiB available gives used 6 GiB and load 75; fractions are truncated.
    result.dwMemoryLoad = static_cast<uint32_t>(static_cast<double>(used) * 100.0 /
                                                static_cast<double>(result.ullTotalPhys));
  }
  result.ullTotalPageFile = Add(result.ullTotalPhys, value("SwapTotal"));
  result.ullAvailPageFile = Add(result.ullAvailPhys, value("SwapFree"));
  result.ullTotalVirtual = UserAddressSpace();
  result.ullAvailVirtual =
      mapped_bytes < result.ullTotalVirtual ? result.ullTotalVirtual - mapped_bytes : 0;
  result.ullAvailExtendedVirtual = 0;
  *status = result;
  return true;
}

bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (status == nullptr) return false;
  const std::string meminfo = ReadProcFile("/proc/meminfo");
  const std::map<std::string, uint64_t> own = ReadKiloByteLines(ReadProcFile("/proc/self/status"));
  const auto mapped = own.find("VmSize");
  // VmSize is already in bytes here; without it the whole address space counts as available.
  return MemoryStatusFromText(meminfo, mapped == own.end() ? 0 : mapped->second, status);
}

}  // namespace platform
