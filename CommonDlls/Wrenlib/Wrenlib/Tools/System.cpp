#include "Wrenlib/Tools/System.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/Process.h"
#include "Wrenlib/Tools/internal/System.h"

namespace Wrenlib {
namespace System {
namespace {

using TypesDll::internal::OrOnException;

constexpr wchar_t kUnknownVersion[] = L"unknown Windows version";
// Terminator included: "unknown Windows version" and "65535.65535.65535".
constexpr std::size_t kNameChars = 24;
constexpr std::size_t kVersionChars = 18;

// Copies at most `size` - 1 characters of `text` and a terminator.
template <typename Char>
void CopyBounded(Char* out, const std::basic_string<Char>& text, std::size_t size) {
  const std::size_t count = std::min(text.size(), size - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
  out[count] = Char();
}

std::mutex g_name_lock;
std::optional<std::wstring> g_computer_name;

// Whether the whole of `name` matches. A name the matcher gives up on (it
// raises std::runtime_error when a match needs more steps or backtracking
// memory than its bounds) does not match: the operation reports nothing
// beyond its list.
bool NameMatches(const std::wstring& name, const boost::wregex& expression) {
  try {
    return boost::regex_match(name, expression);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

namespace internal {

const wchar_t* ProductName(int family, uint32_t major, uint32_t minor, uint32_t build) {
  switch (family) {
    case 1:  // 9x
      if (major != 4) break;
      if (minor < 10) {
        if (build == 950) return L"Windows 95";
        if (build >= 951 && build <= 1080) return L"Windows 95 SP1";
        if (build >= 1081) return L"Windows 95 OSR2";
      } else if (minor == 10) {
        if (build == 1998) return L"Windows 98";
        if (build >= 1999 && build <= 2182) return L"Windows 98 SP1";
        if (build >= 2183) return L"Windows 98 SE";
      } else if (minor == 90) {
        return L"Windows ME";
      }
      break;
    case 2:  // NT
      if (major == 3 && minor == 51) return L"Windows NT 3.51";
      if (major == 4 && minor == 0) return L"Windows NT 4";
      if (major == 5 && minor == 0) return L"Windows 2000";
      if (major == 5 && minor == 1) return L"Windows XP";
      if (major == 5 && minor == 2) return L"Windows 2003 Server";
      if (major == 6 && minor == 0) return L"Windows Vista";
      if (major == 6 && minor == 1) return L"Windows 7";
      if (major == 6 && minor == 2) return L"Windows 8";
      if (major == 6 && minor == 3) return L"Windows 81";
      if (major == 10 && minor == 0) {
        if (build < 22000) return L"Windows 10";
        if (build <= 26100) return L"Windows 11";
      }
      break;
    case 3:  // CE
      return L"Windows CE";
    default:
      break;
  }
  return kUnknownVersion;
}

bool IsWindows10Version(uint32_t major, uint32_t build) { return major >= 10 || build >= 10240; }

void ForgetComputerName() {
  std::lock_guard<std::mutex> hold(g_name_lock);
  g_computer_name.reset();
}

void WindowsVersionText(wchar_t* name, wchar_t* version) {
  platform::OsVersion os;
  if (!platform::QueryOsVersion(&os)) os = platform::OsVersion();
  // The numbers come as 16-bit halves of the version words; kept within 16
  // bits here too, so the text always fits its 18 characters.
  const unsigned major = os.major & 0xFFFF;
  const unsigned minor = os.minor & 0xFFFF;
  const unsigned build = os.build & 0xFFFF;
  CopyBounded(name, std::wstring(ProductName(os.family, major, minor, build)), kNameChars);
  char text[kVersionChars + 8];
  std::snprintf(text, sizeof text, "%u.%u.%u", major, minor, build);
  CopyBounded(version, std::wstring(text, text + std::strlen(text)), kVersionChars);
}

bool Windows10OrGreater() {
  platform::OsVersion os;
  if (!platform::QueryOsVersion(&os)) return false;
  // A system that is no Windows runs what Windows 10 and later run.
  if (os.family == 0) return true;
  return IsWindows10Version(os.major & 0xFFFF, os.build & 0xFFFF);
}

}  // namespace internal

// Every operation below reports a failure through its result alone (false,
// an empty list or name, 0): memory running out included, nothing throws
// but the error of an invalid process-name pattern.

bool GetWinVer(wchar_t* name, wchar_t* version) {
  if (name == nullptr || version == nullptr) return false;
  return OrOnException(false, [&] {
    internal::WindowsVersionText(name, version);
    return true;
  });
}

bool GetWinVer(char* name, char* version) {
  if (name == nullptr || version == nullptr) return false;
  return OrOnException(false, [&] {
    wchar_t wide_name[56];
    wchar_t wide_version[56];
    internal::WindowsVersionText(wide_name, wide_version);
    // Narrowed by the conversion that lets running out of memory through:
    // a name that could not be had is no empty one.
    CopyBounded(name, TypesDll::Convert::internal::EncodeAnsi(wide_name), kNameChars);
    CopyBounded(version, TypesDll::Convert::internal::EncodeAnsi(wide_version), kVersionChars);
    return true;
  });
}

bool IsWindows10OrGreater() { return OrOnException(false, internal::Windows10OrGreater); }

std::vector<uint32_t> getRunningProcessPIDS(const std::wstring& pattern, bool ignoreCase) {
  // An invalid pattern's error is carried past the guard to the caller.
  using InvalidPattern = TypesDll::internal::CarriedPastGuard<boost::regex_error>;
  return TypesDll::internal::OrOnExceptionCarrying<boost::regex_error>(
      std::vector<uint32_t>(), [&](InvalidPattern& invalid_pattern) {
        std::vector<uint32_t> found;
        std::vector<platform::ProcessEntry> processes;
        if (!platform::ListProcesses(&processes)) return found;
        const boost::wregex expression = invalid_pattern.Run([&] {
          return boost::wregex(
              pattern, ignoreCase ? boost::regex::perl | boost::regex::icase : boost::regex::perl);
        });
        for (const platform::ProcessEntry& process : processes) {
          const std::wstring name = platform::Utf8ToUtf16(process.name.data(), process.name.size());
          if (NameMatches(name, expression)) found.push_back(process.pid);
        }
        return found;
      });
}

int64_t getProcessStartTime(int pid) {
  return OrOnException(int64_t{0}, [pid] { return platform::ProcessStartTime(pid); });
}

std::wstring getComputerName() {
  // A name that cannot be had for want of memory is not cached: the next
  // call asks again. Nor is one given while the store has no answer for
  // the registry's name (a busy store, no descriptor free): that call gets
  // the system's name, and the next reads the registry again.
  return OrOnException(std::wstring(), [] {
    std::lock_guard<std::mutex> hold(g_name_lock);
    if (g_computer_name) return *g_computer_name;
    // The registry's name ("" when it has none); none without an answer.
    const std::optional<std::wstring> stored =
        TypesDll::internal::OrWithoutAnswer(std::optional<std::wstring>(), [] {
          return std::optional<std::wstring>(
              TypesDll::Registry::internal::ReadStringAnswered(
                  platform::HKEY_LOCAL_MACHINE,
                  TypesDll::Registry::getRegistryRootW() + L"Environment Params", L"ComputerName",
                  TypesDll::Registry::getRegSamModifier())
                  .value_or(std::wstring()));
        });
    if (stored && !stored->empty()) {
      g_computer_name = *stored;
      return *stored;
    }
    const std::string host = platform::HostName();
    std::wstring name = platform::Utf8ToUtf16(host.data(), host.size());
    if (stored) g_computer_name = name;
    return name;
  });
}

void setComputerName(const std::wstring& name) {
  // A name that cannot be copied leaves the cache as it was.
  OrOnException([&] {
    std::lock_guard<std::mutex> hold(g_name_lock);
    g_computer_name = name;
  });
}

bool CreateProc(const std::wstring& commandLine, bool wait) {
  return OrOnException(false, [&] {
    // The command line went through a buffer of 4096 units, terminator
    // included: a longer one is refused rather than cut or overrun.
    if (commandLine.size() > internal::kMaxCommandLine) return false;
    return platform::StartCommandLine(commandLine, wait, nullptr, nullptr);
  });
}

}  // namespace System
}  // namespace Wrenlib
