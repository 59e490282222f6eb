/*
 * Turns /proc/meminfo text into a MEMORYSTATUSEX record and checks the live query on this machine.
 * MemoryStatusFromText reads the kB lines and converts them to bytes. It falls back to other
 * fields when MemAvailable is missing, and saturates numbers too large for 64 bits. Its second
 * argument is subtracted from the address space to give the available virtual size. Without a
 * usable MemTotal it returns false and leaves the record untouched.
 */
#include "Types/Platform/MemoryStatus.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>

namespace {

// Each kB figure is scaled by 1024 to give bytes.
constexpr uint64_t kKiB = 1024;

// A /proc/meminfo text in the kernel's layout.
const char kMemInfo[] =
    "MemTotal:        8000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    2000000 kB\n"
    "Buffers:          100000 kB\n"
    "Cached:           300000 kB\n"
    "SwapCached:            0 kB\n"
    "SwapTotal:       4000000 kB\n"
    "SwapFree:        3000000 kB\n"
    "HugePages_Total:       0\n";

// ullTotalPhys is set to 12345 so a failed parse can be seen to leave the record as it was.
platform::MEMORYSTATUSEX Marked() {
  platform::MEMORYSTATUSEX status{};
  status.ullTotalPhys = 12345;
  return status;
}

}  // namespace

BOOST_AUTO_TEST_CASE(FiguresFromMemInfo) {
  platform::MEMORYSTATUSEX status = Marked();
  BOOST_TEST_REQUIRE(platform::MemoryStatusFromText(kMemInfo, 1000 * kKiB, &status));
  BOOST_TEST(status.dwLength == sizeof(platform::MEMORYSTATUSEX));
  BOOST_TEST(status.ullTotalPhys == 8000000 * kKiB);
  BOOST_TEST(status.ullAvailPhys == 2000000 * kKiB);
  // Load is the used share of physical memory: 2000000 available of 8000000 leaves 6000000 used,
  // which is 75.
  BOOST_TEST(status.dwMemoryLoad == 75u);
  // Swap is added for what can be committed.
  BOOST_TEST(status.ullTotalPageFile == 12000000 * kKiB);
  // Page-file figures add swap to physical memory. The total is 8000000 + SwapTotal 4000000 =
  // 12000000 kB. The available figure is 2000000 + SwapFree 3000000 = 5000000 kB.
  BOOST_TEST(status.ullAvailPageFile == 5000000 * kKiB);
  BOOST_TEST(status.ullTotalVirtual == platform::UserAddressSpace());
  BOOST_TEST(status.ullAvailVirtual == platform::UserAddressSpace() - 1000 * kKiB);
  BOOST_TEST(status.ullAvailExtendedVirtual == 0u);
}

BOOST_AUTO_TEST_CASE(OddMemInfoTexts) {
  platform::MEMORYSTATUSEX status = Marked();
  // No MemTotal: no figures, the record untouched.
  BOOST_TEST(!platform::MemoryStatusFromText("MemFree: 5 kB\n", 0, &status));
  BOOST_TEST(!platform::MemoryStatusFromText("", 0, &status));
  // A MemTotal line with no number counts as missing, even when it appears twice.
  BOOST_TEST(!platform::MemoryStatusFromText("MemTotal: kB\nMemTotal:\n", 0, &status));
  BOOST_TEST(status.ullTotalPhys == 12345u);

  // Without MemAvailable (old kernels) the free, buffer and cache pages count.
  BOOST_TEST_REQUIRE(platform::MemoryStatusFromText(
      "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n", 0, &status));
  // With no MemAvailable line, the available figure is 100 + 50 + 250 = 400 kB of 1000, a load of
  // 60. With no swap lines, the page-file total equals the physical total.
  BOOST_TEST(status.ullAvailPhys == 400 * kKiB);
  BOOST_TEST(status.dwMemoryLoad == 60u);
  BOOST_TEST(status.ullTotalPageFile == 1000 * kKiB);

  // Absurd numbers saturate rather than wrap; availability never exceeds the
  // total; a mapped size beyond the address space leaves nothing.
  BOOST_TEST_REQUIRE(platform::MemoryStatusFromText(
      "MemTotal: 99999999999999999999999 kB\nMemAvailable: 99999999999999999999999 kB\n"
      "SwapTotal: 18014398509481983 kB\n",
      ~uint64_t{0}, &status));
  // The 23-digit values exceed 64 bits and saturate to all ones. Available equals total, so the
  // load is 0.
  BOOST_TEST(status.ullTotalPhys == ~uint64_t{0});
  BOOST_TEST(status.ullAvailPhys == ~uint64_t{0});
  // SwapTotal is 2^54 - 1 kB, which is 2^64 - 1024 bytes. Added to the saturated physical total,
  // the sum stays saturated instead of wrapping.
  BOOST_TEST(status.ullTotalPageFile == ~uint64_t{0});
  BOOST_TEST(status.dwMemoryLoad == 0u);
  // A mapped size of all ones exceeds the address space, so the available virtual size is 0 rather
  // than a wrapped value.
  BOOST_TEST(status.ullAvailVirtual == 0u);

  BOOST_TEST_REQUIRE(
      platform::MemoryStatusFromText("MemTotal: 0 kB\nMemAvailable: 10 kB\n", 0, &status));
  // With MemTotal 0, the available figure is capped at the total of 0. The load is 0 rather than a
  // division by zero.
  BOOST_TEST(status.ullAvailPhys == 0u);
  BOOST_TEST(status.dwMemoryLoad == 0u);
}

// The real query must give mutually consistent figures. A null record makes it return false.
BOOST_AUTO_TEST_CASE(ThisMachine) {
  platform::MEMORYSTATUSEX status{};
  BOOST_TEST_REQUIRE(platform::GlobalMemoryStatusEx(&status));
  BOOST_TEST(status.dwLength == sizeof(platform::MEMORYSTATUSEX));
  BOOST_TEST(status.ullTotalPhys > 0u);
  BOOST_TEST(status.ullAvailPhys <= status.ullTotalPhys);
  BOOST_TEST(status.dwMemoryLoad <= 100u);
  BOOST_TEST(status.ullTotalPageFile >= status.ullTotalPhys);
  BOOST_TEST(status.ullAvailVirtual < status.ullTotalVirtual);
  BOOST_TEST(!platform::GlobalMemoryStatusEx(nullptr));
}
