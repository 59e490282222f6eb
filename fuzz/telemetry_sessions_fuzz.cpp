// Fuzzes the telemetry store's work on other instances' sessions: the
// undetected-crash handling and the clearing, over a "Running sessions"
// list and session branches of arbitrary names, kinds and sizes, with a
// process getter that reports some of the listed processes as running.
//
// Input: a getter byte (bit 0 and 1: processes 101 and 202 run), then
// entries of a shape byte (bit 0: a "Running sessions" value, else a value
// of a session branch; bit 1 and 2: the date and session names come from
// the input), a name byte, a kind byte and a size byte with the bytes that
// follow; the last byte picks what runs after the crash handling: nothing,
// one day's clearing or the whole clearing.
//
// Invariants: nothing crashes; the own entry and the entries of running
// processes stay listed and no other does; every crash file lies in a
// folder of its own inside the temporary folder; the own session's branch
// survives every clearing.
#include <stdlib.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "RegistryTreeInput.h"
#include "TemporaryStore.h"
#include "Types/Base/Convert.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"

namespace {

using namespace Telemetrics;
using fuzz_support::Input;
using fuzz_support::Pick;

constexpr int32_t kOwnPid = 303;
const uint32_t kOthers[] = {101, 202};
const wchar_t* const kDates[] = {L"2026.03.07", L"2026.03.06", L"2026.03.05"};
const wchar_t* const kSessions[] = {L"A", L"b", L"..", L"x$y"};
const wchar_t* const kValueNames[] = {L"Q Started program", L"Q Closed program", L"Process ID",
                                      L"Crash state", L"Closed program"};
const platform::DWORD kKinds[] = {platform::REG_DWORD, platform::REG_QWORD, platform::REG_BINARY,
                                  platform::REG_SZ};

int64_t FixedNow() { return 1772884800; }  // 2026-03-07 12:00:00 UTC

const std::string& TempFolder() {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = "/tmp/telemetry-sessions-fuzz-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) std::abort();
    folder = pattern;
    ::setenv("TMPDIR", folder.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    set_telemetry_clock(&FixedNow);
  }
  return folder;
}

// The process ids listed under "Running sessions", by value name.
std::vector<std::pair<std::wstring, int64_t>> Listed(const std::wstring& key) {
  std::vector<std::pair<std::wstring, int64_t>> listed;
  platform::HKEY handle = nullptr;
  if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, key.c_str(), 0, platform::KEY_READ,
                              &handle) != platform::ERROR_SUCCESS) {
    return listed;
  }
  wchar_t name[256];
  for (platform::DWORD i = 0;; ++i) {
    platform::DWORD size = 256;
    if (platform::RegEnumValueW(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        platform::ERROR_SUCCESS) {
      break;
    }
    // Read as the store reads a process id: through the narrow name, so a
    // text value arrives in its narrow form, and by the registry's number
    // rule (up to 4 bytes fill the low bytes, 8 give their low 32 bits,
    // other sizes none).
    const std::wstring wide(name, size);
    const std::string narrow = TypesDll::Convert::UTF16ToASCII(wide);
    int64_t number = 0;
    bool eightBytes = false;
    const int64_t pid =
        TypesDll::Registry::internal::ReadNumberOfKey(handle, narrow.c_str(), &number, &eightBytes)
            ? TypesDll::Registry::internal::FromNumber<int32_t>(number, eightBytes)
            : 0;
    listed.emplace_back(wide, pid);
  }
  platform::RegCloseKey(handle);
  return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  UseTemporaryStore("/tmp/telemetry-sessions-fuzz-store-XXXXXX");
  const std::string& temp = TempFolder();
  for (boost::filesystem::directory_iterator it(temp), end; it != end; ++it) {
    boost::filesystem::remove_all(it->path());
  }

  RegistryStorage store;
  store.open();
  const std::wstring root(store.root_key().begin(), store.root_key().end());
  platform::RegDeleteTreeW(platform::HKEY_CURRENT_USER, root.c_str());
  store.add_pid_to_session(kOwnPid);
  store.add_session_start();
  const std::wstring own =
      platform::Utf8ToUtf16(TypesDll::getSessionID().data(), TypesDll::getSessionID().size());
  const std::wstring running = root + L"\\Running sessions";

  Input in(data, size);
  const uint8_t getter = in.Byte();
  std::set<uint32_t> alive;
  for (int i = 0; i < 2; ++i) {
    if (getter & (1u << i)) alive.insert(kOthers[i]);
  }
  set_process_getter(
      [alive](std::vector<uint32_t>& pids) { pids.assign(alive.begin(), alive.end()); });

  for (int entries = 0; entries < 32 && in.done() == false; ++entries) {
    const uint8_t shape = in.Byte();
    std::wstring key;
    std::wstring name;
    if (shape & 1) {
      key = running;
      name = Pick(in, shape, 2, kSessions);
    } else {
      key = root + L"\\dates\\" + Pick(in, shape, 1, kDates) + L"\\" +
            Pick(in, shape, 2, kSessions) + L"\\Session data";
      name = kValueNames[in.Byte() % 5];
    }
    const platform::DWORD kind = kKinds[in.Byte() % 4];
    const std::string bytes = in.Bytes(in.Byte() % 10);
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, key.c_str(), name.c_str(), kind,
                              reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<platform::DWORD>(bytes.size()));
  }

  const std::vector<std::string> paths = store.handle_undetected_crashes();
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    const boost::filesystem::path native(platform::ToNativePath(path));
    Check(native.parent_path().parent_path() == boost::filesystem::path(temp),
          "crash file in a folder of the temporary folder");
    Check(folders.insert(native.parent_path().string()).second, "one folder per crash file");
    Check(boost::filesystem::is_regular_file(native), "crash file written");
  }
  bool ownListed = false;
  for (const auto& [name, pid] : Listed(running)) {
    ownListed = ownListed || name == own;
    Check(name == own || pid == kOwnPid || alive.count(static_cast<uint32_t>(pid)) == 1,
          "only the own and running entries stay listed");
  }
  Check(ownListed, "the own entry stays listed");

  const uint8_t clearing = in.Byte() % 3;
  if (clearing == 1) store.clear_daily_telemetry("2026.03.05");
  if (clearing == 2) store.clear();
  platform::HKEY handle = nullptr;
  const std::wstring ownBranch = root + L"\\dates\\2026.03.07\\" + own + L"\\Session data";
  Check(platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, ownBranch.c_str(), 0,
                                platform::KEY_READ, &handle) == platform::ERROR_SUCCESS,
        "the own branch survives");
  platform::RegCloseKey(handle);
  set_process_getter(nullptr);
  return 0;
}
