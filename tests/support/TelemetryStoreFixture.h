// A registry telemetry store for one test: a fresh registry, the UTC time
// zone, a telemetry clock the test sets, a recording message box, and the
// store opened at the clock's time. Helpers read what the store wrote, with
// its kind, and write raw values where the store would read them.
#ifndef TESTS_SUPPORT_TELEMETRYSTOREFIXTURE_H_
#define TESTS_SUPPORT_TELEMETRYSTOREFIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Base/ProcessSettings.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/RecordIds.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "support/ScopedTimeZone.h"
#include "support/TempRegistry.h"

namespace tessaron_test {

// 2026-03-07 12:00:00 UTC.
constexpr int64_t kStoreTime = 1772884800;
// The telemetry root below HKEY_CURRENT_USER.
inline const std::string kTelemetryRoot = "Software\\Velorin\\Tessaron.QZ2026_RV\\Telemetry";

inline int64_t& FakeNow() {
  static int64_t now = kStoreTime;
  return now;
}

class RecordingBoxes : public platform::MessageBoxProvider {
 public:
  int Show(const std::string& text, const std::string& title) override {
    shown.push_back(title + "|" + text);
    return platform::kMessageBoxOk;
  }
  std::vector<std::string> shown;
};

inline std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// A value as stored: kind and bytes, with the number it holds.
struct Stored {
  platform::LONG status;
  platform::DWORD type;
  std::string bytes;
  int64_t Number() const {
    uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
      value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<int64_t>(value);
  }
};

struct TelemetryStoreFixture {
  TempRegistry registry;
  ScopedTimeZone zone{"UTC"};
  RecordingBoxes boxes;
  Telemetrics::RegistryStorage store;
  const std::string session = TypesDll::getSessionID();
  const std::string sessionKey =
      kTelemetryRoot + "\\dates\\2026.03.07\\" + TypesDll::getSessionID();

  TelemetryStoreFixture() { Open(); }
  // The registry's files below the native folder `registryParent` instead
  // of below the test's scratch folder.
  explicit TelemetryStoreFixture(const std::string& registryParent) : registry(registryParent) {
    Open();
  }
  ~TelemetryStoreFixture() {
    platform::SetMessageBoxProvider(nullptr);
    Telemetrics::set_telemetry_clock(nullptr);
  }

  // Value `name` of `key`, a path below the session key ("" for the session
  // key itself) or, starting with "\", below the telemetry root.
  Stored Get(const std::wstring& key, const std::wstring& name) const {
    const RawValue raw = ReadRaw(platform::HKEY_CURRENT_USER, Path(key), name);
    return Stored{raw.status, raw.type, raw.bytes};
  }

  // Writes a raw value at `key` (as for Get).
  void Put(const std::wstring& key, const std::wstring& name, platform::DWORD type,
           const std::string& bytes) const {
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, Path(key).c_str(), name.c_str(), type,
                              reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<platform::DWORD>(bytes.size()));
  }
  void PutDword(const std::wstring& key, const std::wstring& name, uint32_t value) const {
    Put(key, name, platform::REG_DWORD, Bytes(value, 4));
  }
  void PutQword(const std::wstring& key, const std::wstring& name, int64_t value) const {
    Put(key, name, platform::REG_QWORD, Bytes(static_cast<uint64_t>(value), 8));
  }

  static std::string Bytes(uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
  }

  bool KeyExists(const std::wstring& key) const {
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, Path(key).c_str(), 0,
                                platform::KEY_READ, &handle) != platform::ERROR_SUCCESS) {
      return false;
    }
    platform::RegCloseKey(handle);
    return true;
  }

  std::wstring Path(const std::wstring& key) const {
    if (!key.empty() && key[0] == L'\\') return Wide(kTelemetryRoot) + key;
    return Wide(sessionKey) + (key.empty() ? L"" : L"\\" + key);
  }

 private:
  void Open() {
    FakeNow() = kStoreTime;
    Telemetrics::set_telemetry_clock([] { return FakeNow(); });
    Telemetrics::reset_record_ids();
    platform::SetMessageBoxProvider(&boxes);
    store.open();
  }
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_TELEMETRYSTOREFIXTURE_H_
