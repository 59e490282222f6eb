#include "Wrenlib/Telemetry/UploadSettings.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "Types/Base/Registry.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"

namespace Telemetrics {
namespace {

constexpr int64_t kDefaultIntervalMinutes = 10080;  // 7 days
constexpr int64_t kMaxIntervalMinutes = 43200;      // 30 days

struct Settings {
  std::mutex lock;
  std::optional<int64_t> interval;
  std::optional<bool> user_enabled;
  std::optional<bool> server_enabled;
  bool crash_upload_enabled = true;
};

Settings& Kept() {
  static Settings settings;
  return settings;
}

std::string TelemetryKey() { return TypesDll::Registry::makeSubKeyVersionSpecific("Telemetry"); }

int64_t ReadInterval() {
  const auto access = TypesDll::Registry::getRegSamModifier();
  using TypesDll::Registry::ReadValue;
  const std::string telemetry = TelemetryKey();
  const std::string debug = TypesDll::Registry::makeSubKeyVersionSpecific("Debug");
  int64_t minutes = ReadValue<int64_t>(telemetry, "Interval", kDefaultIntervalMinutes, access);
  minutes = ReadValue<int64_t>(telemetry, "Q Interval", minutes, access);
  minutes = ReadValue<int64_t>(debug, "StatisticsInterval", minutes, access);
  return ReadValue<int64_t>(debug, "Q StatisticsInterval", minutes, access);
}

bool ReadSwitch(const char* name) {
  return TypesDll::Registry::ReadValue<bool>(TelemetryKey(), name, true,
                                             TypesDll::Registry::getRegSamModifier());
}

// The kept switch, read first when it is not known yet; called under the
// lock.
bool KeptSwitch(std::optional<bool>& kept, const char* name) {
  if (!kept) kept = ReadSwitch(name);
  return *kept;
}

}  // namespace

int64_t get_statistics_interval() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  if (!settings.interval) settings.interval = ReadInterval();
  return *settings.interval;
}

void set_statistics_interval(int64_t minutes) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  if (minutes == 0) settings.server_enabled = false;
  const int64_t kept = std::clamp(minutes, kDefaultIntervalMinutes, kMaxIntervalMinutes);
  TypesDll::Registry::WriteValue<int64_t>(platform::HKEY_CURRENT_USER, TelemetryKey(), "Q Interval",
                                          kept, TypesDll::Registry::getRegSamModifier());
  settings.interval = kept;
}

bool get_statistics_upload_user_enabled() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  return KeptSwitch(settings.user_enabled, "SendEnabled");
}

void set_statistics_upload_user_enabled(bool enabled) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.user_enabled = enabled;
  TypesDll::Registry::WriteValue<bool>(platform::HKEY_CURRENT_USER, TelemetryKey(), "SendEnabled",
                                       enabled, TypesDll::Registry::getRegSamModifier());
}

bool get_statistics_upload_server_enabled() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  return KeptSwitch(settings.server_enabled, "SendServerEnabled");
}

bool get_statistics_upload_enabled() {
  return get_statistics_upload_server_enabled() && get_statistics_upload_user_enabled();
}

bool is_crash_upload_enabled() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  return settings.crash_upload_enabled;
}

void set_crash_upload_enabled(bool enabled) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.crash_upload_enabled = enabled;
}

bool is_data_collection_enabled() {
  return is_crash_upload_enabled() || get_statistics_interval() > 0;
}

namespace internal {

void reset_upload_settings() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.interval.reset();
  settings.user_enabled.reset();
  settings.server_enabled.reset();
  settings.crash_upload_enabled = true;
}

}  // namespace internal
}  // namespace Telemetrics
