#include "Wrenlib/Telemetry/UploadSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/internal/RegistryConditionalSet.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"

namespace Telemetrics {
namespace {

constexpr int64_t kDefaultIntervalMinutes = 10080;  // 7 days
constexpr int64_t kMaxIntervalMinutes = 43200;      // 30 days

// A setting this process may write: the interval as "Q Interval", the
// user's switch as "SendEnabled", both in the telemetry key.
template <typename T>
struct Written {
  // What the process goes by: read once, or set.
  std::optional<T> kept;
  // The telemetry key's last-write time as this process last knew it for
  // this setting: read before the value when it was read, or the time of a
  // write of this process's own to the key (see WriteUnsaved); none while
  // it knows none. Which state of the key a write meets is told by this
  // time alone, never by the value (see LaterChoice).
  std::optional<int64_t> seen_write;
  // When the user's latest set happened (platform::RegistryTimeNow).
  int64_t set_at = 0;
  // The kept value was set and the store has not taken it yet.
  bool unsaved = false;
  // Counts the sets and the forgettings, so that a read or a write that
  // ran without the lock tells whether its setting changed meanwhile.
  uint64_t generation = 0;
};

// The kept settings. Two locks: `writes` serialises the writes of set
// values and is held across each (a store write may wait for the store up
// to its bound); `lock` guards everything below and is held only for work
// in memory, never across a store read or write, so that a getter never
// waits for a write. When both are held, `writes` is taken first.
struct Settings {
  std::mutex writes;
  std::mutex lock;
  Written<int64_t> interval;
  Written<bool> user_enabled;
  std::optional<bool> server_enabled;
  bool crash_upload_enabled = true;
  // Whether either written setting is unsaved, for the look the schedule
  // takes without a lock; changed under `lock` only.
  std::atomic<bool> unsaved{false};
};

Settings& Kept() {
  static Settings settings;
  return settings;
}

std::string TelemetryKey() { return TypesDll::Registry::makeSubKeyVersionSpecific("Telemetry"); }

// The telemetry key's last-write time as the store answers it (0 when it is
// not there); raises NoAnswer when the store gives no answer.
int64_t ReadTelemetryKeyWrite() {
  return TypesDll::Registry::internal::ReadKeyLastWriteAnswered(
      platform::HKEY_CURRENT_USER, TelemetryKey(), TypesDll::Registry::getRegSamModifier());
}

// Value `name` of `key` as the store answers it: none when it is absent or
// no number; raises NoAnswer when the store gives no answer.
template <typename T>
std::optional<T> ReadStored(const std::string& key, const char* name) {
  return TypesDll::Registry::internal::ReadValueAnswered<T>(
      platform::HKEY_CURRENT_USER, key, name, TypesDll::Registry::getRegSamModifier());
}

// The settings are read as the store answers them (NoAnswer.h): a read that
// gets no answer raises NoAnswer, before anything is kept. A value set in
// this process is kept whether the store took it or not, and is not read
// again unless its write finds that a later choice was stored meanwhile.

// The interval from its four values.
int64_t ReadInterval() {
  const std::string telemetry = TelemetryKey();
  const std::string debug = TypesDll::Registry::makeSubKeyVersionSpecific("Debug");
  int64_t minutes = ReadStored<int64_t>(telemetry, "Interval").value_or(kDefaultIntervalMinutes);
  minutes = ReadStored<int64_t>(telemetry, "Q Interval").value_or(minutes);
  minutes = ReadStored<int64_t>(debug, "StatisticsInterval").value_or(minutes);
  return ReadStored<int64_t>(debug, "Q StatisticsInterval").value_or(minutes);
}

bool ReadUserSwitch() { return ReadStored<bool>(TelemetryKey(), "SendEnabled").value_or(true); }

// The kept value of `setting` (a member of Settings), read first by read()
// when none is kept, after the telemetry key's last-write time, which it
// keeps as seen_write: a write landing between the two reads makes the
// process think it saw an older state of the key, never a newer one. The
// reads run without the lock; what they give is kept only when nothing
// changed the setting meanwhile (a set wins; a setting forgotten again is
// read again). Raises NoAnswer when the store gives none, keeping nothing.
template <typename T, typename Read>
T KeptOrRead(Written<T> Settings::*member, Read read) {
  Settings& settings = Kept();
  Written<T>& setting = settings.*member;
  for (;;) {
    uint64_t generation = 0;
    {
      std::lock_guard<std::mutex> hold(settings.lock);
      if (setting.kept) return *setting.kept;
      generation = setting.generation;
    }
    const int64_t seen_write = ReadTelemetryKeyWrite();
    const T value = read();
    std::lock_guard<std::mutex> hold(settings.lock);
    if (setting.kept) return *setting.kept;
    if (setting.generation != generation) continue;
    setting.kept = value;
    setting.seen_write = seen_write;
    return value;
  }
}

int64_t KeptInterval() { return KeptOrRead(&Settings::interval, ReadInterval); }
bool UserSwitch() { return KeptOrRead(&Settings::user_enabled, ReadUserSwitch); }

// The service's switch is never written: read once, unless
// set_statistics_interval(0) turned it off meanwhile.
bool ServerSwitch() {
  Settings& settings = Kept();
  {
    std::lock_guard<std::mutex> hold(settings.lock);
    if (settings.server_enabled) return *settings.server_enabled;
  }
  const bool value = ReadStored<bool>(TelemetryKey(), "SendServerEnabled").value_or(true);
  std::lock_guard<std::mutex> hold(settings.lock);
  if (!settings.server_enabled) settings.server_enabled = value;
  return *settings.server_enabled;
}

// Keeps `value`, set by the user now, in `setting` as unsaved. Under the
// lock.
template <typename T>
void KeepSet(Settings& settings, Written<T>& setting, T value) {
  setting.kept = value;
  setting.unsaved = true;
  setting.set_at = platform::RegistryTimeNow();
  ++setting.generation;
  settings.unsaved.store(true, std::memory_order_relaxed);
}

// Whether the telemetry key, with the last-write time `last_write` found
// inside a write of `setting`, holds a later choice than the user's set:
// the key was written after the set, at a time this process does not know
// as its own state of the key for this setting (seen_write; none differs
// from every time). No value is compared: another process that stores the
// very value this process last saw has chosen all the same, and one whose
// write landed before the set chose earlier. A write to the key after the
// set of another value, or of a key right below it, counts too, unless it
// was this process's own (WriteUnsaved).
template <typename T>
bool LaterChoice(const Written<T>& setting, int64_t last_write) {
  return last_write > setting.set_at && setting.seen_write != last_write;
}

// Writes `setting` (value `name` of the telemetry key) when it is unsaved;
// false when the store refused it (stays unsaved). A write that finds a
// later choice stored (LaterChoice) writes nothing and forgets the kept
// value and seen_write, so that the next use reads the later choice,
// unless the user set again meanwhile. A write that lands leaves the key
// in a state this process knows: for `setting`, and for `other` (the other
// written setting, in the same key) when the state it replaced was no
// later choice for `other` either, so that this process never takes its
// own write for another process's choice. Holding `writes`, not `lock`.
template <typename T, typename U>
bool WriteUnsaved(Settings& settings, Written<T>& setting, const char* name, Written<U>& other) {
  Written<T> taken;
  {
    std::lock_guard<std::mutex> hold(settings.lock);
    if (!setting.unsaved) return true;
    taken = setting;
  }
  using TypesDll::Registry::internal::NumberWrite;
  int64_t found_at = 0;
  int64_t written_at = 0;
  const NumberWrite outcome = TypesDll::Registry::internal::WriteNumberUnlessChanged<T>(
      platform::HKEY_CURRENT_USER, TelemetryKey(), name, *taken.kept,
      [&](const std::optional<T>& /*stored*/, int64_t last_write) {
        found_at = last_write;
        return LaterChoice(taken, last_write);
      },
      &written_at);
  if (outcome == NumberWrite::kRefused) return false;
  std::lock_guard<std::mutex> hold(settings.lock);
  const bool set_again = setting.generation != taken.generation;
  if (outcome == NumberWrite::kWritten) {
    setting.seen_write = written_at;
    if (!set_again) setting.unsaved = false;
    if (!LaterChoice(other, found_at)) other.seen_write = written_at;
  } else if (!set_again) {
    setting.unsaved = false;
    setting.kept.reset();
    setting.seen_write.reset();
    ++setting.generation;
  }
  settings.unsaved.store(settings.interval.unsaved || settings.user_enabled.unsaved,
                         std::memory_order_relaxed);
  return true;
}

// Writes every set value the store has not taken yet, the user's switch
// first: it decides whether anything is sent. The first value the store
// refuses again ends the attempt, as the store mostly refuses the next
// write too and each write may wait for it; what was not taken stays
// unsaved, running out of memory included. Under `writes`, so that an
// earlier value written again never overtakes a later set's write.
void SaveUnsaved() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.writes);
  if (!WriteUnsaved(settings, settings.user_enabled, "SendEnabled", settings.interval)) return;
  (void)WriteUnsaved(settings, settings.interval, "Q Interval", settings.user_enabled);
}

}  // namespace

// Without an answer the interval shows its default, for that call alone.
int64_t get_statistics_interval() {
  return TypesDll::internal::OrWithoutAnswer(kDefaultIntervalMinutes, KeptInterval);
}

void set_statistics_interval(int64_t minutes) {
  Settings& settings = Kept();
  {
    std::lock_guard<std::mutex> hold(settings.lock);
    if (minutes == 0) settings.server_enabled = false;
    KeepSet(settings, settings.interval,
            std::clamp(minutes, kDefaultIntervalMinutes, kMaxIntervalMinutes));
  }
  SaveUnsaved();
}

// The switches allow the upload only where the store answered so: without
// an answer they read as off, for that call alone.
bool get_statistics_upload_user_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, UserSwitch);
}

void set_statistics_upload_user_enabled(bool enabled) {
  Settings& settings = Kept();
  {
    std::lock_guard<std::mutex> hold(settings.lock);
    KeepSet(settings, settings.user_enabled, enabled);
  }
  SaveUnsaved();
}

bool get_statistics_upload_server_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, ServerSwitch);
}

bool get_statistics_upload_enabled() {
  return TypesDll::internal::OrWithoutAnswer(false, [] { return ServerSwitch() && UserSwitch(); });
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
  if (is_crash_upload_enabled()) return true;
  return TypesDll::internal::OrWithoutAnswer(false, [] { return KeptInterval() > 0; });
}

namespace internal {

int64_t statistics_interval_answered() { return KeptInterval(); }

bool statistics_upload_enabled_answered() {
  if (!ServerSwitch()) return false;
  const bool read = UserSwitch();
  Settings& settings = Kept();
  std::lock_guard<std::mutex> hold(settings.lock);
  const Written<bool>& user = settings.user_enabled;
  // An "on" the store has not taken was never checked against a later
  // choice of another process, which may be "off": it allows nothing yet.
  if (user.unsaved && user.kept.value_or(false)) throw TypesDll::internal::NoAnswer();
  return user.kept.value_or(read);
}

void save_unsaved_upload_settings() {
  // Without anything unsaved no lock is taken.
  if (Kept().unsaved.load(std::memory_order_relaxed)) SaveUnsaved();
}

void reset_upload_settings() {
  Settings& settings = Kept();
  std::lock_guard<std::mutex> writes(settings.writes);
  std::lock_guard<std::mutex> hold(settings.lock);
  const uint64_t interval_generation = settings.interval.generation + 1;
  const uint64_t user_generation = settings.user_enabled.generation + 1;
  settings.interval = Written<int64_t>();
  settings.interval.generation = interval_generation;
  settings.user_enabled = Written<bool>();
  settings.user_enabled.generation = user_generation;
  settings.server_enabled.reset();
  settings.crash_upload_enabled = true;
  settings.unsaved.store(false, std::memory_order_relaxed);
}

}  // namespace internal
}  // namespace Telemetrics
