#include "Types/Base/MessageStore.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/FileID.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/FileID.h"
#include "Types/Base/internal/LogLine.h"
#include "Types/Base/internal/MessageStore.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/TextLog.h"
#include "Types/Platform/internal/FileErrors.h"

namespace TypesDll {
namespace Log {

using internal::OrOnException;

std::function<std::int32_t()> VELMessageFilterIO::_fnLoadPriorityFilter;
std::function<std::int32_t()> VELMessageFilterIO::_fnLoadThemeFilter;
std::function<void(std::int32_t)> VELMessageFilterIO::_fnSavePriorityFilter;
std::function<void(std::int32_t)> VELMessageFilterIO::_fnSaveThemeFilter;
std::function<std::string()> VELMessageFilterIO::_fnLoadBinLogFilePath;

namespace {

constexpr std::size_t kMaxMessages = 10000;
constexpr std::size_t kDroppedAtLimit = 10;
constexpr std::int64_t kMaxAgeSeconds = 172800;  // 48 hours
constexpr std::int32_t kStoreVersion = 1;
// Text is read in pieces of this size, so a damaged length allocates no
// more than the file really holds.
constexpr std::uint64_t kTextPiece = 64 * 1024;

struct StoreState {
  std::mutex lock;
  std::deque<VELMessage> messages;  // newest first
  std::atomic<std::int32_t> priorityFilter{0};
  std::atomic<std::uint32_t> themeFilter{0};
  bool filtersAsked = false;  // the host's filter hooks were asked
  bool loaded = false;        // the store file was read, with an answer
};

// Never destroyed, so a message reported while the process ends finds it.
StoreState& Store() {
  static StoreState* const state = new StoreState;
  return *state;
}

// The store's clock: the system clock unless a test put in its own.
std::atomic<std::int64_t (*)()> g_clock{nullptr};

std::int64_t Now() {
  std::int64_t (*const clock)() = g_clock.load();
  return clock != nullptr ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

// `time` is younger than 48 hours at `now` (written so no subtraction
// of a file's time can overflow).
bool YoungerThanMaxAge(std::int64_t time, std::int64_t now) { return time > now - kMaxAgeSeconds; }
bool AtMostMaxAge(std::int64_t time, std::int64_t now) { return time >= now - kMaxAgeSeconds; }

// A failed open or read of the store file whose error says nothing about
// the file (no descriptor free, an I/O error of a network folder) is no
// answer (NoAnswer.h). No error (a path that names no file, a file that
// ends early) and one that tells about the file are answers.
void RaiseUnlessAnswer(int error) {
  if (error != 0 && !platform::TellsAboutTheFile(error)) throw internal::NoAnswer();
}

std::string StorePath() {
  return VELMessageFilterIO::_fnLoadBinLogFilePath ? VELMessageFilterIO::_fnLoadBinLogFilePath()
                                                   : std::string();
}

// The filters from the host's hooks, asked once: a load of the store file
// that got no answer is tried again at the next use, but the hooks answered,
// and asking them again would undo the filters setLogFilter set meanwhile.
// The caller holds the store lock.
void AskFilters(StoreState& state) {
  if (VELMessageFilterIO::_fnLoadPriorityFilter) {
    state.priorityFilter = VELMessageFilterIO::_fnLoadPriorityFilter();
  }
  if (VELMessageFilterIO::_fnLoadThemeFilter) {
    state.themeFilter = static_cast<std::uint32_t>(VELMessageFilterIO::_fnLoadThemeFilter());
  }
  state.filtersAsked = true;
}

// Reads the store file at `path` into the store; the caller holds the store
// lock. False when the file got no answer (it is there but could not be
// opened or read for a reason that passes): the store keeps nothing of it
// and stays unloaded, to read it at its next use. `report` gets the line
// that reports a damaged file, for the caller to write after releasing the
// lock.
bool LoadFile(StoreState& state, const std::string& path, std::string& report) {
  // Loaded apart and handed over whole: a load that runs out of memory
  // anywhere, also while it opens the file or reads a record, changes
  // nothing and leaves the store unloaded. Running out of memory is no
  // damage of the file: it passes the record reader's own guard and ends
  // the whole load.
  std::deque<VELMessage> loaded;
  bool whole = true;
  const bool answered = internal::OrWithoutAnswer(false, [&] {
    VELFileID file;
    int error = 0;
    if (path.empty()) return true;
    if (!internal::FileIDAccess::Open(file, path.c_str(), VELFileID::eRead, error)) {
      RaiseUnlessAnswer(error);
      return true;
    }
    const internal::ClosedAtEnd closing(file);
    whole = detail::LoadStoreFile(file, Now(), loaded);
    return true;
  });
  if (!answered) return false;
  std::string damage;
  if (!whole) {
    damage = "Diagnostic message store file is damaged, loaded as far as it is whole: " + path;
  }
  if (state.themeFilter == 0) {
    std::deque<VELMessage> crashes;
    for (VELMessage& message : loaded) {
      if (message.theme == eThemeCrash) crashes.push_back(std::move(message));
    }
    loaded.swap(crashes);
  }
  // The messages stored before this load are newer than the file's: they go
  // first, and the file's follow as far as the store's bound leaves room
  // (the oldest go). They are copied, so that the store stays as it was
  // until the whole is made.
  loaded.insert(loaded.begin(), state.messages.begin(), state.messages.end());
  if (loaded.size() > kMaxMessages) loaded.erase(loaded.begin() + kMaxMessages, loaded.end());
  state.messages.swap(loaded);
  state.loaded = true;
  report.swap(damage);
  return true;
}

// The load on the store's first use, and on every later use until the
// store file gave an answer; the caller holds the store lock. Gives the
// line that reports a damaged store file, empty when there is none.
std::string FirstUseLoad(StoreState& state) {
  if (!state.filtersAsked) AskFilters(state);
  std::string report;
  LoadFile(state, StorePath(), report);
  return report;
}

bool Admitted(const StoreState& state, std::uint16_t theme, std::int32_t priority) {
  if (theme == eThemeCrash) return true;
  const std::uint32_t filter = state.themeFilter;
  if (filter == 0) return false;
  if (filter != 0xFFFF && (filter & theme) != theme) return false;
  return priority <= state.priorityFilter;
}

void Report(eTheme theme, std::int32_t code, const VELMessage& message) {
  // A message whose text could not be built (memory running out) has none.
  if (message.text.empty()) return;
  bool copy = (code & 0x80) != 0;
  std::string damage;
  {
    StoreState& state = Store();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.loaded) damage = FirstUseLoad(state);
    if (Admitted(state, static_cast<std::uint16_t>(theme), message.priority)) {
      if (state.messages.size() >= kMaxMessages) {
        state.messages.erase(state.messages.end() - kDroppedAtLimit, state.messages.end());
      }
      state.messages.push_front(message);
      copy = true;
    }
  }
  // Both writes take the text log's lock, so they wait until the store's
  // lock is released: the store is never locked under the log.
  if (!damage.empty()) LogError(damage);
  if (copy) {
    const std::string path = detail::MainLogPath();
    VELError(path.c_str(), message.text.c_str(), detail::DefaultLimitKB(), false, false, true);
  }
}

std::int32_t PriorityOf(std::int32_t code) { return code & ~std::int32_t{0x180}; }

// The body of every LogErrorForVelorin: `value` gives the message's value,
// made under the guard. A message that cannot be stored for want of memory
// is lost, whatever operation logs it: logging never changes its outcome.
template <typename Value>
void ReportValue(eTheme theme, const LocationID& site, std::int32_t code, const Value& value) {
  internal::NothingLeaves(
      [&] { Report(theme, code, VELMessage(theme, site, PriorityOf(code), value())); });
}

template <typename T>
bool WriteValue(VELFileID& file, const T& value) {
  return file.Write(&value, sizeof value);
}

// `read` is a byte read of a handle: (destination, count) giving bool.
template <typename Read, typename T>
bool ReadValue(const Read& read, T& value) {
  return read(&value, static_cast<std::int32_t>(sizeof value));
}

// Reads one record through `read` into `message`. A record whose text
// cannot be held in the memory left fails as a damaged one does.
template <typename Read>
bool LoadRecord(VELMessage& message, const Read& read) {
  return OrOnException(false, [&] {
    char mark = 0;
    if (!ReadValue(read, mark) || mark != 'c') return false;
    std::uint64_t length = 0;
    if (!ReadValue(read, message.time) || !ReadValue(read, message.theme) ||
        !ReadValue(read, message.priority) || !ReadValue(read, length)) {
      return false;
    }
    std::string& text = message.text;
    text.clear();
    while (text.size() < length) {
      const std::uint64_t piece = std::min(kTextPiece, length - text.size());
      const std::size_t at = text.size();
      text.resize(at + piece);
      if (!read(&text[at], static_cast<std::int32_t>(piece))) return false;
    }
    return ReadValue(read, mark) && mark == '-';
  });
}

// The text of a site given no identifier.
constexpr char kNoId[] = "No ID";

// The text of a site as `make` gives it, or kNoId when memory runs out,
// whatever operation makes it (a site is made for a log line, which never
// changes an operation's outcome): a message then names no site rather
// than an empty one. kNoId is short enough to need no allocation.
template <typename Make>
std::string SiteText(const Make& make) {
  std::string text(kNoId);
  internal::NothingLeaves([&] { text = make(); });
  return text;
}

}  // namespace

LocationID::LocationID(const std::string& text) : text_(SiteText([&] { return text; })) {}
LocationID::LocationID(std::int32_t number)
    : text_(SiteText([number] { return std::to_string(number); })) {}
LocationID::LocationID(const char* text)
    : text_(
          SiteText([text] { return std::string(text != nullptr && *text != 0 ? text : kNoId); })) {}
LocationID::LocationID(const std::string& file, std::int32_t line, const char* function)
    : text_(SiteText([&] {
        std::string whole = file + " in line: " + std::to_string(line);
        if (function != nullptr) whole += std::string(": ") + function;
        return whole;
      })) {}

LocationID::operator std::string() const {
  return OrOnException(std::string(), [this] { return text_; });
}

// A message text that cannot be built (memory running out) is left empty;
// the text is assigned only once it is whole.
VELMessage::VELMessage(eTheme theme, const LocationID& site, ePriority priority,
                       const char* value) {
  OrOnException([&] {
    Build(theme, site, priority,
          value != nullptr ? Convert::internal::NarrowToUtf8(value) : std::string());
  });
}

VELMessage::VELMessage(eTheme theme, const LocationID& site, ePriority priority,
                       const std::string& value) {
  OrOnException(
      [&] { Build(theme, site, priority, Convert::internal::NarrowToUtf8(value.c_str())); });
}

VELMessage::VELMessage(eTheme theme, const LocationID& site, ePriority priority,
                       const std::wstring& value) {
  OrOnException(
      [&] { Build(theme, site, priority, Convert::internal::EncodeUtf8(value.c_str())); });
}

void VELMessage::Build(eTheme messageTheme, const LocationID& site, ePriority messagePriority,
                       const std::string& value) {
  time = Now();
  theme = static_cast<std::uint16_t>(messageTheme);
  priority = messagePriority;
  // Composed in a message of its own and handed over whole.
  VELMessage whole;
  whole.time = time;
  whole.append_time();
  whole.text += std::to_string(theme) + "-" + site.text_ + "-" + std::to_string(priority);
  if (!value.empty()) whole.text += ": " + value;
  whole.remove_enters();
  text = std::move(whole.text);
}

void VELMessage::append_time() {
  text += detail::ProcessAndThreadText();
  text += detail::AscTimeText(time);
  text += ' ';
}

void VELMessage::remove_enters() {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

// The handle's byte writes report every failure through their result.
bool VELMessage::Save(VELFileID& file) const {
  const std::uint64_t length = text.size();
  return WriteValue(file, 'c') && WriteValue(file, time) && WriteValue(file, theme) &&
         WriteValue(file, priority) && WriteValue(file, length) &&
         file.Write(text.data(), length) && WriteValue(file, '-');
}

bool VELMessage::Load(VELFileID& file) {
  return LoadRecord(*this,
                    [&file](void* dst, std::int32_t count) { return file.Read(dst, count); });
}

void setLogFilter(std::int32_t priorityFilter, std::uint32_t themeFilter) {
  OrOnException([&] {
    std::string damage;
    {
      StoreState& state = Store();
      std::lock_guard<std::mutex> guard(state.lock);
      if (!state.loaded) damage = FirstUseLoad(state);
      state.priorityFilter = priorityFilter;
      state.themeFilter = themeFilter;
    }
    if (!damage.empty()) LogError(damage);
    if (VELMessageFilterIO::_fnSavePriorityFilter) {
      VELMessageFilterIO::_fnSavePriorityFilter(priorityFilter);
    }
    if (VELMessageFilterIO::_fnSaveThemeFilter) {
      VELMessageFilterIO::_fnSaveThemeFilter(static_cast<std::int32_t>(themeFilter));
    }
  });
}

bool SaveVelorinLogs() {
  std::string damage;
  const bool saved = OrOnException(false, [&damage] {
    StoreState& state = Store();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::string path = StorePath();
    // A store that was used while its file gave no answer has not read it:
    // replacing it would lose the messages of earlier runs. It is read
    // first, as at the first use, and stays as it is while it still gets no
    // answer. (A store not used yet has the theme filter 0, which deletes
    // the file.)
    if (!state.loaded && state.themeFilter != 0 && !LoadFile(state, path, damage)) return false;
    if (state.themeFilter == 0) {
      if (path_rules::Exists(path)) path_rules::DeleteFile(path);
      return true;
    }
    if (path.empty()) return false;
    // The records are gathered in memory and the file replaced in one step
    // (temporary file, flush, rename), so a failed save keeps the old file.
    const std::int64_t now = Now();
    std::uint64_t count = 0;
    for (const VELMessage& message : state.messages) {
      if (AtMostMaxAge(message.time, now)) ++count;
    }
    std::vector<std::uint8_t> bytes;
    VELFileID out;
    out.Create(nullptr, nullptr, true, &bytes);
    bool ok = WriteValue(out, kStoreVersion) && WriteValue(out, count);
    for (auto it = state.messages.begin(); ok && it != state.messages.end(); ++it) {
      if (AtMostMaxAge(it->time, now)) ok = it->Save(out);
    }
    out.Close();
    return ok && File::save_to_file(path, bytes.data(), bytes.size(), true);
  });
  // The text log's lock is taken after the store's is released.
  if (!damage.empty()) LogError(damage);
  return saved;
}

// The list is emptied first and filled whole or, when memory runs out, not
// at all.
void ExportLogs(std::list<std::string>& messages) {
  messages.clear();
  OrOnException([&] {
    std::list<std::string> exported;
    StoreState& state = Store();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::int64_t now = Now();
    for (const VELMessage& message : state.messages) {
      if (!AtMostMaxAge(message.time, now)) continue;
      exported.push_back(message.theme == eThemeCrash ? "Crash: " + message.text : message.text);
    }
    messages.swap(exported);
  });
}

namespace detail {

bool LoadStoreFile(VELFileID& file, std::int64_t now, std::deque<VELMessage>& messages) {
  // The error of the read that failed decides whether the file is damaged
  // or gave no answer.
  int error = 0;
  const auto read = [&file, &error](void* dst, std::int32_t count) {
    return internal::FileIDAccess::Read(file, dst, count, error);
  };
  const auto damaged = [&error] {
    RaiseUnlessAnswer(error);
    return false;
  };
  std::int32_t version = 0;
  std::uint64_t count = 0;
  if (!ReadValue(read, version) || version != kStoreVersion || !ReadValue(read, count)) {
    return damaged();
  }
  for (std::uint64_t done = 0; done < count && done < kMaxMessages; ++done) {
    VELMessage message;
    if (!LoadRecord(message, read)) return damaged();
    if (YoungerThanMaxAge(message.time, now)) messages.push_back(std::move(message));
  }
  return true;
}

void ResetMessageStore() {
  StoreState& state = Store();
  std::lock_guard<std::mutex> guard(state.lock);
  state.messages.clear();
  state.priorityFilter = 0;
  state.themeFilter = 0;
  state.filtersAsked = false;
  state.loaded = false;
}

void SetMessageStoreClock(std::int64_t (*clock)()) { g_clock.store(clock); }

std::size_t StoredMessageCount() {
  StoreState& state = Store();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.messages.size();
}

}  // namespace detail
}  // namespace Log
}  // namespace TypesDll

using TypesDll::Log::eTheme;
using TypesDll::Log::LocationID;

void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code,
                        const std::string& value) {
  TypesDll::Log::ReportValue(theme, site, code, [&]() -> const std::string& { return value; });
}
void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code,
                        const std::wstring& value) {
  TypesDll::Log::ReportValue(theme, site, code, [&]() -> const std::wstring& { return value; });
}
void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code,
                        const char* value) {
  TypesDll::Log::ReportValue(theme, site, code, [=] { return value; });
}
void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code,
                        std::int32_t value) {
  TypesDll::Log::ReportValue(theme, site, code, [=] { return std::to_string(value); });
}
void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code, bool value) {
  TypesDll::Log::ReportValue(theme, site, code,
                             [=] { return std::string(value ? "true" : "false"); });
}
void LogErrorForVelorin(eTheme theme, const LocationID& site, std::int32_t code,
                        const std::int64_t& value) {
  TypesDll::Log::ReportValue(theme, site, code, [&] { return std::to_string(value); });
}

void GetLogErrorsForVelorin(std::list<std::string>& messages) {
  TypesDll::Log::ExportLogs(messages);
}
