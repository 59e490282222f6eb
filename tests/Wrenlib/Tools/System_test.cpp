/*
 * Tests the system helpers. These are Windows product naming from version numbers, process lookup
 * by name pattern and by start time, a computer name read once and then cached, command-line
 * process launching, the style-driven mode switch and the library heap functions. FakeWindows
 * swaps the platform's version source for FakeVersion, which answers from g_fake and g_fake_ok,
 * and restores the earlier source when it goes out of scope, so each fake lasts one block. Checks
 * made outside any FakeWindows see the real kernel version of the Linux host.
 */
#include "Wrenlib/Tools/System.h"

#include <unistd.h>

#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Process.h"
#include "Wrenlib/Tools/LibraryHeap.h"
#include "Wrenlib/Tools/Styles.h"
#include "Wrenlib/Tools/internal/System.h"
#include "support/ArgvRecord.h"
#include "support/TempRegistry.h"

namespace {

using Wrenlib::System::internal::ProductName;

// The version a fake source answers with.
platform::OsVersion g_fake;
// Setting this to false makes the fake source report failure, so the unreadable-version paths can
// be tested.
bool g_fake_ok = true;
bool FakeVersion(platform::OsVersion* version) {
  *version = g_fake;
  return g_fake_ok;
}

// Stands in a Windows version for the length of one test.
class FakeWindows {
 public:
  // In the product table, family 1 gives the 95/98/ME names, family 2 gives the NT line and family
  // 3 gives CE.
  FakeWindows(int family, uint32_t major, uint32_t minor, uint32_t build, bool ok = true) {
    g_fake = platform::OsVersion{family, major, minor, build};
    g_fake_ok = ok;
    previous_ = platform::SetOsVersionSource(&FakeVersion);
  }
  // Restoring the saved source matters when fakes are nested, as in
  // NarrowWinVerWritesNoMoreThanItsLengths, where the inner fake hands back the outer one.
  ~FakeWindows() { platform::SetOsVersionSource(previous_); }

 private:
  platform::OsVersionSource previous_;
};

struct VersionText {
  std::wstring name;
  std::wstring version;
};

// Both buffers are filled with '#' first, so a missing terminator would show up as trailing '#' in
// the returned strings.
VersionText WideWinVer() {
  wchar_t name[56];
  wchar_t version[56];
  std::wmemset(name, L'#', 56);
  std::wmemset(version, L'#', 56);
  BOOST_TEST_REQUIRE(Wrenlib::System::GetWinVer(name, version));
  return {name, version};
}

}  // namespace

BOOST_AUTO_TEST_CASE(ProductNameTable) {
  struct Row {
    int family;
    uint32_t major, minor, build;
    const wchar_t* name;
  };
  const wchar_t* unknown = L"unknown Windows version";
  // For family 1 and major 4, the rows with minors 0, 3 and 9 go by build alone: 950 gives 95, 951
  // to 1080 gives SP1, 1081 and up gives OSR2, and below 950 is unknown. For 10.0 on family 2,
  // builds up to 21999 are 10, builds 22000 to 26100 are 11, and above that the version is
  // unknown.
  const Row rows[] = {
      {1, 4, 0, 949, unknown},
      {1, 4, 0, 950, L"Windows 95"},
      {1, 4, 3, 950, L"Windows 95"},
      {1, 4, 0, 951, L"Windows 95 SP1"},
      {1, 4, 9, 1080, L"Windows 95 SP1"},
      {1, 4, 0, 1081, L"Windows 95 OSR2"},
      {1, 4, 0, 65535, L"Windows 95 OSR2"},
      {1, 4, 10, 1997, unknown},
      {1, 4, 10, 1998, L"Windows 98"},
      {1, 4, 10, 1999, L"Windows 98 SP1"},
      {1, 4, 10, 2182, L"Windows 98 SP1"},
      {1, 4, 10, 2183, L"Windows 98 SE"},
      {1, 4, 90, 0, L"Windows ME"},
      {1, 4, 90, 3000, L"Windows ME"},
      {1, 4, 11, 2222, unknown},
      {1, 5, 0, 950, unknown},
      {2, 3, 51, 1057, L"Windows NT 3.51"},
      {2, 3, 50, 0, unknown},
      {2, 4, 0, 1381, L"Windows NT 4"},
      {2, 5, 0, 2195, L"Windows 2000"},
      {2, 5, 1, 2600, L"Windows XP"},
      {2, 5, 2, 3790, L"Windows 2003 Server"},
      {2, 6, 0, 6002, L"Windows Vista"},
      {2, 6, 1, 7601, L"Windows 7"},
      {2, 6, 2, 9200, L"Windows 8"},
      {2, 6, 3, 9600, L"Windows 81"},
      {2, 6, 3, 0, L"Windows 81"},
      {2, 6, 4, 9600, unknown},
      {2, 10, 0, 10240, L"Windows 10"},
      {2, 10, 0, 0, L"Windows 10"},
      {2, 10, 0, 21999, L"Windows 10"},
      {2, 10, 0, 22000, L"Windows 11"},
      {2, 10, 0, 26100, L"Windows 11"},
      {2, 10, 0, 26101, unknown},
      {2, 10, 1, 19045, unknown},
      {2, 11, 0, 30000, unknown},
      {3, 0, 0, 0, L"Windows CE"},
      {3, 10, 0, 26101, L"Windows CE"},
      {0, 10, 0, 19045, unknown},
      {4, 10, 0, 19045, unknown},
      {-1, 6, 1, 7601, unknown},
  };
  for (const Row& r : rows) {
    BOOST_TEST_CONTEXT("family " << r.family << " " << r.major << "." << r.minor << "."
                                 << r.build) {
      BOOST_TEST(std::wstring(ProductName(r.family, r.major, r.minor, r.build)) ==
                 std::wstring(r.name));
    }
  }
}

BOOST_AUTO_TEST_CASE(Windows10Rule) {
  using Wrenlib::System::internal::IsWindows10Version;
  // With a major of 10 or more the build does not matter; otherwise a build of at least 10240
  // counts, so 6/10240 passes and 6/10239 fails.
  BOOST_TEST(IsWindows10Version(10, 0));
  BOOST_TEST(IsWindows10Version(11, 0));
  BOOST_TEST(IsWindows10Version(6, 10240));
  BOOST_TEST(!IsWindows10Version(6, 10239));
  BOOST_TEST(!IsWindows10Version(9, 9600));
  {
    // Version 6.3 counts through its build of 10240.
    FakeWindows windows(2, 6, 3, 10240);
    BOOST_TEST(Wrenlib::System::IsWindows10OrGreater());
  }
  {
    FakeWindows windows(2, 6, 1, 7601);
    BOOST_TEST(!Wrenlib::System::IsWindows10OrGreater());
  }
  {
    // A version that cannot be read never counts as Windows 10.
    FakeWindows unreadable(2, 10, 0, 19045, false);
    BOOST_TEST(!Wrenlib::System::IsWindows10OrGreater());
  }
  // Linux is no Windows: it runs what Windows 10 runs.
  BOOST_TEST(Wrenlib::System::IsWindows10OrGreater());
}

BOOST_AUTO_TEST_CASE(WinVerWritesNameAndVersion) {
  {
    // Build 26200 is past 26100, so the name is unknown, but the version text is still written.
    FakeWindows windows(2, 10, 0, 26200);
    const VersionText text = WideWinVer();
    BOOST_TEST(text.name == L"unknown Windows version");
    BOOST_TEST(text.version == L"10.0.26200");
  }
  {
    FakeWindows windows(2, 10, 0, 22000);
    BOOST_TEST(WideWinVer().name == L"Windows 11");
  }
  {
    // Numbers beyond 16 bits are kept within them: the text fits.
    FakeWindows windows(2, 0x1FFFF, 0x10005, 0xFFFFFFFF);
    // Each number keeps its low 16 bits: 0x1FFFF gives 65535, 0x10005 gives 5 and 0xFFFFFFFF gives
    // 65535.
    BOOST_TEST(WideWinVer().version == L"65535.5.65535");
  }
  {
    FakeWindows unreadable(2, 10, 0, 19045, false);
    const VersionText text = WideWinVer();
    BOOST_TEST(text.name == L"unknown Windows version");
    // A failed read still returns true, with the unknown name and 0.0.0.
    BOOST_TEST(text.version == L"0.0.0");
  }
  // Linux: the kernel's numbers under the unknown name.
  platform::OsVersion kernel;
  // This is the real kernel version, now that no fake is active.
  BOOST_TEST_REQUIRE(platform::QueryOsVersion(&kernel));
  const VersionText text = WideWinVer();
  BOOST_TEST(text.name == L"unknown Windows version");
  BOOST_TEST(text.version == std::to_wstring(kernel.major) + L"." + std::to_wstring(kernel.minor) +
                                 L"." + std::to_wstring(kernel.build));

  // A null output makes the call fail and leaves the other buffer as it was.
  wchar_t buffer[56] = L"keep";
  BOOST_TEST(!Wrenlib::System::GetWinVer(buffer, static_cast<wchar_t*>(nullptr)));
  BOOST_TEST(!Wrenlib::System::GetWinVer(static_cast<wchar_t*>(nullptr), buffer));
  BOOST_TEST(std::wstring(buffer) == L"keep");
}

BOOST_AUTO_TEST_CASE(NarrowWinVerWritesNoMoreThanItsLengths) {
  // 65535.65535.65535 is 17 characters and the unknown name is 23, so with terminators they need
  // exactly 18 and 24 bytes.
  FakeWindows windows(2, 65535, 65535, 65535);
  // Exactly 24 and 18 bytes are writable; the rest is a guard.
  char name[24 + 8];
  char version[18 + 8];
  std::memset(name, '#', sizeof name);
  std::memset(version, '#', sizeof version);
  BOOST_TEST(Wrenlib::System::GetWinVer(name, version));
  BOOST_TEST(std::string(name) == "unknown Windows version");
  BOOST_TEST(std::string(version) == "65535.65535.65535");
  // The guard bytes after the 24- and 18-byte limits must still hold '#'.
  BOOST_TEST(std::string(name + 24, 8) == std::string(8, '#'));
  BOOST_TEST(std::string(version + 18, 8) == std::string(8, '#'));

  FakeWindows seven(2, 6, 1, 7601);
  BOOST_TEST(Wrenlib::System::GetWinVer(name, version));
  BOOST_TEST(std::string(name) == "Windows 7");
  BOOST_TEST(std::string(version) == "6.1.7601");
  // The narrow overload refuses a null output too.
  BOOST_TEST(!Wrenlib::System::GetWinVer(name, static_cast<char*>(nullptr)));
  BOOST_TEST(!Wrenlib::System::GetWinVer(static_cast<char*>(nullptr), version));
}

BOOST_AUTO_TEST_CASE(RunningProcessesByPattern) {
  const uint32_t self = static_cast<uint32_t>(::getpid());
  auto has_self = [self](const std::vector<uint32_t>& pids) {
    for (uint32_t pid : pids)
      if (pid == self) return true;
    return false;
  };
  using Wrenlib::System::getRunningProcessPIDS;
  // Patterns are matched against process names, and this test program's own name matches.
  BOOST_TEST(has_self(getRunningProcessPIDS(L"Wrenlib_Tools_System_test", false)));
  BOOST_TEST(has_self(getRunningProcessPIDS(L"Wrenlib_Tools_\\w+_test", false)));
  // The whole name must match.
  BOOST_TEST(!has_self(getRunningProcessPIDS(L"Wrenlib_Tools_System", false)));
  BOOST_TEST(!has_self(getRunningProcessPIDS(L"Tools_System_test", false)));
  // Case.
  BOOST_TEST(!has_self(getRunningProcessPIDS(L"wrenlib_tools_system_TEST", false)));
  BOOST_TEST(has_self(getRunningProcessPIDS(L"wrenlib_tools_system_TEST", true)));
  BOOST_TEST(getRunningProcessPIDS(L"no-such-program-[0-9]{9}\\.exe", true).empty());
  const std::vector<uint32_t> all = getRunningProcessPIDS(L".*", false);
  BOOST_TEST(has_self(all));
  // The ids come back in strictly ascending order, with no duplicates.
  for (std::size_t i = 1; i < all.size(); ++i) BOOST_TEST(all[i - 1] < all[i]);
  // An invalid pattern raises boost::regex_error out of the call.
  BOOST_CHECK_THROW(getRunningProcessPIDS(L"(unclosed", false), boost::regex_error);
  // The matcher gives up on this program's own name (a nested repeat over
  // 25 word characters): no match, and nothing raised.
  std::vector<uint32_t> given_up;
  BOOST_CHECK_NO_THROW(given_up = getRunningProcessPIDS(L"(\\w*)*-", false));
  BOOST_TEST(!has_self(given_up));
}

BOOST_AUTO_TEST_CASE(StartTimeOfProcesses) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The start time is in seconds since the epoch, like time(nullptr); the check allows up to 600
  // seconds since this process started.
  const int64_t started = Wrenlib::System::getProcessStartTime(static_cast<int>(::getpid()));
  BOOST_TEST(started <= now + 1);
  BOOST_TEST(started >= now - 600);
  // A pid with no running process gives 0.
  BOOST_TEST(Wrenlib::System::getProcessStartTime(0x7FFFFFFF) == 0);
}

BOOST_AUTO_TEST_CASE(ComputerNameFromRegistryThenCached) {
  tessaron_test::TempRegistry registry;
  // The key below resolves under this root; the root is reset to empty at the end so other tests
  // see no root.
  TypesDll::Registry::setRegistryRoot("Software\\Velorin\\Test\\");
  const std::wstring key = TypesDll::Registry::getRegistryRootW() + L"Environment Params";
  auto write = [&key](const std::wstring& value) {
    BOOST_TEST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE, key,
                                                       L"ComputerName", value, 0));
  };
  // The host name is widened byte by byte, which is enough for ASCII names.
  const std::wstring host = [] {
    const std::string h = platform::HostName();
    return std::wstring(h.begin(), h.end());
  }();

  // ForgetComputerName empties the cache, so the next getComputerName reads the registry again.
  Wrenlib::System::internal::ForgetComputerName();
  write(L"DESIGN-07");
  BOOST_TEST(Wrenlib::System::getComputerName() == L"DESIGN-07");
  // Written after the first call: not seen.
  write(L"OTHER");
  BOOST_TEST(Wrenlib::System::getComputerName() == L"DESIGN-07");

  // An empty value falls back to the system's name.
  Wrenlib::System::internal::ForgetComputerName();
  write(L"");
  BOOST_TEST(Wrenlib::System::getComputerName() == host);
  write(L"LATER");
  // The cache holds the fallback host name as well, so the later registry value is not seen.
  BOOST_TEST(Wrenlib::System::getComputerName() == host);

  // A set name wins before any read.
  Wrenlib::System::internal::ForgetComputerName();
  // setComputerName fills the cache, so the registry is not read; even an empty set name is
  // returned as the name, unlike an empty registry value.
  Wrenlib::System::setComputerName(L"HOST-SET");
  BOOST_TEST(Wrenlib::System::getComputerName() == L"HOST-SET");
  Wrenlib::System::setComputerName(L"");
  BOOST_TEST(Wrenlib::System::getComputerName() == L"");
  Wrenlib::System::internal::ForgetComputerName();
  TypesDll::Registry::setRegistryRoot("");
}

BOOST_AUTO_TEST_CASE(CreateProcStartsCommandLines) {
  tessaron_test::ArgvRecord record;
  const std::wstring program =
      platform::FromNativePathW(record.InstallRecorder("Program Files/Rec order.exe"));
  BOOST_TEST_REQUIRE(Wrenlib::System::CreateProc(
      L"\"" + program + L"\" \"first arg\" second \"C:\\a b\\\\\"", true));
  std::vector<std::string> got;
  std::string fds;
  // Waited for: the record is there at once.
  BOOST_TEST_REQUIRE(record.Recorded());
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  const std::vector<std::string> expected = {platform::ToNativePath(program), "first arg", "second",
                                             "C:\\a b\\"};
  BOOST_TEST(got == expected, boost::test_tools::per_element());

  // A program that does not exist fails whether or not the call waits.
  BOOST_TEST(!Wrenlib::System::CreateProc(L"\"" + program + L"-missing\"", true));
  BOOST_TEST(!Wrenlib::System::CreateProc(L"\"" + program + L"-missing\"", false));
}

BOOST_AUTO_TEST_CASE(CreateProcWithoutWaiting) {
  tessaron_test::ArgvRecord record;
  const std::wstring program = platform::FromNativePathW(record.InstallRecorder("bin/rec"));
  // This path has no spaces, so it needs no quotes; argv is the program and "x".
  BOOST_TEST_REQUIRE(Wrenlib::System::CreateProc(program + L" x", false));
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  BOOST_TEST(got.size() == 2u);
}

BOOST_AUTO_TEST_CASE(CreateProcRefusesOverlongLines) {
  tessaron_test::ArgvRecord record;
  const std::wstring program = platform::FromNativePathW(record.InstallRecorder("rec"));
  // 4095 units is the longest line that fits with its terminator.
  std::wstring line = program + L" ";
  // The padding brings the line to exactly 4095 units.
  line += std::wstring(4095 - line.size(), L'x');
  BOOST_TEST_REQUIRE(line.size() == 4095u);
  BOOST_TEST(Wrenlib::System::CreateProc(line, true));
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  BOOST_TEST(got.size() == 2u);
  // One unit more, 4096, is refused, and so is a far longer line.
  BOOST_TEST(!Wrenlib::System::CreateProc(line + L"x", true));
  BOOST_TEST(!Wrenlib::System::CreateProc(line + std::wstring(100000, L'x'), true));
}

BOOST_AUTO_TEST_CASE(StyleDrivenModeFlag) {
  // The mode starts off in a new test process.
  BOOST_TEST(!Styles::isStyleDrivenModeEnabled());
  Styles::setStyleDrivenMode(true);
  BOOST_TEST(Styles::isStyleDrivenModeEnabled());
  Styles::setStyleDrivenMode(false);
  BOOST_TEST(!Styles::isStyleDrivenModeEnabled());
}

BOOST_AUTO_TEST_CASE(LibraryHeap) {
  auto* block = static_cast<unsigned char*>(Wrenlib::malloc_dll(16));
  BOOST_TEST_REQUIRE(block != nullptr);
  for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(i);
  // realloc_dll keeps the first 16 bytes when it grows the block to 4096.
  block = static_cast<unsigned char*>(Wrenlib::realloc_dll(block, 4096));
  BOOST_TEST_REQUIRE(block != nullptr);
  for (int i = 0; i < 16; ++i) BOOST_TEST(block[i] == i);
  // Blocks cross the boundary: the library's block freed by the host's free
  // and the host's block by the library.
  std::free(block);
  void* host = std::malloc(8);
  Wrenlib::free_dll(Wrenlib::realloc_dll(host, 64));
  // free_dll accepts a null pointer, and realloc_dll given null allocates a new block.
  Wrenlib::free_dll(nullptr);
  void* fresh = Wrenlib::realloc_dll(nullptr, 32);
  BOOST_TEST(fresh != nullptr);
  Wrenlib::free_dll(fresh);
}
