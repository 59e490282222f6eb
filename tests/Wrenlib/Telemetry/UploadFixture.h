// The surroundings of the statistics upload for one test: a fresh registry
// under a host root of its own, the per-user folder at D:\user (so the
// statistics folder is D:\user\Support\DailyStatistics), a captured text
// log, COM on the test's thread, UTC, a telemetry clock the test sets, and
// the upload settings as at load.
#ifndef TESTS_WRENLIB_TELEMETRY_UPLOADFIXTURE_H_
#define TESTS_WRENLIB_TELEMETRY_UPLOADFIXTURE_H_

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>
#include <utility>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Wrenlib/Telemetry/UploadSettings.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"
#include "support/FakeBridges.h"
#include "support/FolderValues.h"
#include "support/ScopedTimeZone.h"
#include "support/TempRegistry.h"

namespace tessaron_test {

// 2026-01-20 00:00:00 UTC.
constexpr int64_t kUploadNow = 1768867200;
constexpr int64_t kDaySeconds = 86400;

inline int64_t& UploadNow() {
  static int64_t now = kUploadNow;
  return now;
}

struct UploadFixture : BridgeCallFixture {
  static constexpr char kRoot[] = "Software\\Velorin\\UploadTest\\";
  TempRegistry registry;
  ScopedTimeZone zone{"UTC"};

  UploadFixture() {
    UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}, {"USERAPPDATADIR", "D:\\user"}});
    UploadNow() = kUploadNow;
    Telemetrics::set_telemetry_clock([] { return UploadNow(); });
    Telemetrics::internal::reset_upload_settings();
  }
  ~UploadFixture() {
    Telemetrics::internal::reset_upload_settings();
    Telemetrics::set_telemetry_clock(nullptr);
    ForgetFolderValues();
  }

  // The native path of `name` in the statistics folder.
  std::string Statistics(const std::string& name = "") const {
    return dir.File("user/Support/DailyStatistics/" + name);
  }
  void PutStatistics(const std::string& name, const std::string& bytes) const {
    boost::filesystem::create_directories(Statistics());
    WriteFileBytes(Statistics(name), bytes);
  }
  bool HasStatistics(const std::string& name) const {
    return boost::filesystem::exists(Statistics(name));
  }

  // A raw value below the host root's `key`.
  void Put(const std::string& key, const std::wstring& name, platform::DWORD type,
           const std::string& bytes) const {
    const std::string path = std::string(kRoot) + key;
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER,
                              std::wstring(path.begin(), path.end()).c_str(), name.c_str(), type,
                              reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<platform::DWORD>(bytes.size()));
  }
  RawValue Get(const std::string& key, const std::wstring& name) const {
    const std::string path = std::string(kRoot) + key;
    return ReadRaw(platform::HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()), name);
  }
  // `value` as `count` little-endian bytes.
  static std::string Bytes(uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
  }
};

}  // namespace tessaron_test

#endif  // TESTS_WRENLIB_TELEMETRY_UPLOADFIXTURE_H_
