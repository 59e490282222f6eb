#include "Wrenlib/Telemetry/UploadSettings.h"

#include <algorithm>
#include <atomic>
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
  // Whether the kept interval and user switch, set in this process, have
  // yet to be written as "Q Interval" and "SendEnabled": a write the store
  // refused (a busy store, a full disk) leaves the set value kept for the
  // process, and it is written again at each later use until the store
  // takes it, so that the next process reads what the user chose too.
  bool interval_unsaved = false;
  bool user_enabled_unsaved = false;
  // Whether either is, for the look that each use takes first; the flags
  // and values themselves are read and changed under the lock only.
  std::atomic<bool> unsaved{false};
};

Settings& Kept() {
  static Settings settings;
  return settings;
}

std::string TelemetryKey() { return TypesDll::Registry::makeSubKeyVersionSpecific("Telemetry"); }

// Writes `value` as value `name` of the telemetry key; true when the store
// took it.
template <typename T>
bool Saved(const char* name, T value) {
  return TypesDll::Registry::internal::WriteValueTaken<T>(platform::HKEY_CURRENT_USER,
                                                          TelemetryKey(), name, value,
                                                          TypesDll::Registry::getRegSamModifier());
}

// Writes every set value the store has not taken yet, the user's switch
// first: it decides whether anything is sent. The first value the store
// refuses again ends the attempt, as the store mostly refuses the next
// write too and each write may wait for it; what was not taken stays
// unsaved, running out of memory included. Under the lock: a later set
// cannot be overtaken by an earlier value written again.
void SaveUnsaved(Settings& settings) {
  if (!settings.unsaved.load(std::memory_order_relaxed)) return;
  if (settings.user_enabled_unsaved && !Saved<bool>("SendEnabled", *settings.user_enabled)) return;
  settings.user_enabled_unsaved = false;
  if (settings.interval_unsaved && !Saved<int64_t>("Q Interval", *settings.interval)) return;
  settings.interval_unsaved = false;
  settings.unsaved.store(false, std::memory_order_relaxed);
}

// The settings held for one use: under their lock, each set value the store
// has not taken yet written again first. Every use of the stored settings
// but a set (SaveSet) goes through it; without anything unsaved that costs
// one atomic load.
class InUse {
 public:
  InUse() : hold_(Kept().lock) { SaveUnsaved(Kept()); }
  Settings& operator*() const { return Kept(); }
  Settings* operator->() const { return &Kept(); }

 private:
  std::lock_guard<std::mutex> hold_;
};

// Keeps the value the caller just set in the setting whose flag is
// `unsaved` (a member of `Settings`) as unsaved, and writes it with every
// other unsaved value; the set value replaces any unsaved one before it.
// Under the lock.
void SaveSet(Settings& settings, bool Settings::*unsaved) {
  settings.*unsaved = true;
  settings.unsaved.store(true, std::memory_order_relaxed);
  SaveUnsaved(settings);
}

// The settings are read as the store answers them (NoAnswer.h): a read that
// gets no answer raises NoAnswer, before anything is kept. A value set in
// this process is kept whether the store took it or not, and is never read
// again: the process goes by what the user chose.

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
int64_t KeptInterval(Settings& settings) {
  if (!settings.interval) settings.interval = ReadInterval();
  return *settings.interval;
}

// The kept switch `kept` (the member of `Settings`), read as value `name`
// first when it is not known yet; raises NoAnswer when the store gives
// none, keeping nothing.
bool KeptSwitch(Settings& settings, std::optional<bool> Settings::*kept, const char* name) {
  std::optional<bool>& known = settings.*kept;
  if (!known) known = ReadSetting<bool>(TelemetryKey(), name, true);
  return *known;
}

bool UserSwitch(Settings& settings) {
  return KeptSwitch(settings, &Settings::user_enabled, "SendEnabled");
}
bool ServerSwitch(Settings& settings) {
  return KeptSwitch(settings, &Settings::server_enabled, "SendServerEnabled");
}

}  // namespace

// Without an answer the interval shows its default, for that call alone.
int64_t get_statistics_interval() {
  return TypesDll::internal::OrWithoutAnswer(kDefaultIntervalMinutes,
                                             [] { return KeptInterval(*InUse()); });
}

void set_statistics_interval(int64_t minutes) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  if (minutes == 0) settings.server_enabled = false;
  settings.interval = std::clamp(minutes, kDefaultIntervalMinutes, kMaxIntervalMinutes);
  SaveSet(settings, &Settings::interval_unsaved);
}

// The switches allow the upload only where the store answered so: without
// an answer they read as off, for that call alone.
bool get_statistics_upload_user_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, [] { return UserSwitch(*InUse()); });
}

void set_statistics_upload_user_enabled(bool enabled) {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.user_enabled = enabled;
  SaveSet(settings, &Settings::user_enabled_unsaved);
}

bool get_statistics_upload_server_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, [] { return ServerSwitch(*InUse()); });
}

bool get_statistics_upload_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, internal::statistics_upload_enabled_answered);
}

// The crash-upload switch lives in memory only: its calls touch no store.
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
  return TypesDll::internal::OrWithoutAnswer(false, [] {
    const InUse settings;
    return settings->crash_upload_enabled || KeptInterval(*settings) > 0;
  });
}

namespace internal {

int64_t statistics_interval_answered() { return KeptInterval(*InUse()); }

bool statistics_upload_enabled_answered() {
  const InUse settings;
  return ServerSwitch(*settings) && UserSwitch(*settings);
}

void save_unsaved_upload_settings() {
  // Without anything unsaved the lock is not taken.
  if (Kept().unsaved.load(std::memory_order_relaxed)) {
    const InUse settings;
  }
}

void reset_upload_settings() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  settings.interval.reset();
  settings.user_enabled.reset();
  settings.server_enabled.reset();
  settings.crash_upload_enabled = true;
  settings.interval_unsaved = settings.user_enabled_unsaved = false;
  settings.unsaved.store(false, std::memory_order_relaxed);
}

}  // namespace internal
}  // namespace Telemetrics
