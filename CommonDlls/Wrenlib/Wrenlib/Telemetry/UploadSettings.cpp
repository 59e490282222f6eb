#include "Wrenlib/Telemetry/UploadSettings.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"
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

// The settings are read as the store answers them (NoAnswer.h): a read that
// gets no answer raises NoAnswer, before anything is kept.

// Value `name` of `key` as the store answers it, else `fallback`.
template <typename T>
T ReadSetting(const std::string& key, const char* name, T fallback) {
  return TypesDll::Registry::internal::ReadValueAnswered<T>(platform::HKEY_CURRENT_USER, key, name,
                                                            TypesDll::Registry::getRegSamModifier())
      .value_or(fallback);
}

int64_t ReadInterval() {
  const std::string telemetry = TelemetryKey();
  const std::string debug = TypesDll::Registry::makeSubKeyVersionSpecific("Debug");
  int64_t minutes = ReadSetting<int64_t>(telemetry, "Interval", kDefaultIntervalMinutes);
  minutes = ReadSetting<int64_t>(telemetry, "Q Interval", minutes);
  minutes = ReadSetting<int64_t>(debug, "StatisticsInterval", minutes);
  return ReadSetting<int64_t>(debug, "Q StatisticsInterval", minutes);
}

// The kept interval, read first when it is not known yet; raises NoAnswer
// when the store gives none, keeping nothing.
int64_t KeptInterval() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  if (!settings.interval) settings.interval = ReadInterval();
  return *settings.interval;
}

// The kept switch `kept` (the member of `Settings`), read as value `name`
// first when it is not known yet; raises NoAnswer when the store gives
// none, keeping nothing.
bool KeptSwitch(std::optional<bool> Settings::*kept, const char* name) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  std::optional<bool>& known = settings.*kept;
  if (!known) known = ReadSetting<bool>(TelemetryKey(), name, true);
  return *known;
}

bool UserSwitch() { return KeptSwitch(&Settings::user_enabled, "SendEnabled"); }
bool ServerSwitch() { return KeptSwitch(&Settings::server_enabled, "SendServerEnabled"); }

}  // namespace

// Without an answer the interval shows its default, for that call alone.
int64_t get_statistics_interval() {
  return TypesDll::internal::OrWithoutAnswer(kDefaultIntervalMinutes, KeptInterval);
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

// The switches allow the upload only where the store answered so: without
// an answer they read as off, for that call alone.
bool get_statistics_upload_user_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, UserSwitch);
}

void set_statistics_upload_user_enabled(bool enabled) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.user_enabled = enabled;
  TypesDll::Registry::WriteValue<bool>(platform::HKEY_CURRENT_USER, TelemetryKey(), "SendEnabled",
                                       enabled, TypesDll::Registry::getRegSamModifier());
}

bool get_statistics_upload_server_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, ServerSwitch);
}

bool get_statistics_upload_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, internal::statistics_upload_enabled_answered);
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

// Past the crash-upload switch, the interval decides; without an answer for
// it nothing is collected, rather than the default's collection.
bool is_data_collection_enabled() {
  return is_crash_upload_enabled() ||
         TypesDll::internal::OrWithoutAnswer(false, [] { return KeptInterval() > 0; });
}

namespace internal {

int64_t statistics_interval_answered() { return KeptInterval(); }

bool statistics_upload_enabled_answered() { return ServerSwitch() && UserSwitch(); }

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
