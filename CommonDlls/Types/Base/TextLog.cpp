#include "Types/Base/TextLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>

#include "Types/Base/File.h"
#include "Types/Base/ForEachToken.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/LogLine.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Base/internal/TextLog.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/NoWaitOpen.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace TypesDll {
namespace Log {

using internal::NothingLeaves;
using internal::OrOnException;

namespace {

// Process-wide state of the text log, under one lock. Never destroyed, so
// that a line written while the process ends finds it whole.
struct LogState {
  std::mutex lock;
  std::string localFile;  // set by setLocalFile; empty: localName's, else the default
  // A relative main-log name set while the log folder got no answer: joined
  // to the folder at the next use, into localFile. Empty: none.
  std::string localName;
  std::string defaultFile;  // the log folder + "unnamed.log", once computed
  std::string commandFile;  // the log folder + "command.log", once computed
  std::deque<std::string> pending;
  std::uint64_t rotationCounter = 0;
};

// Made on first use, inside the guard of that use: when it cannot be made
// (memory running out), the next use tries again.
LogState& State() {
  static LogState* const state = new LogState;
  return *state;
}

// What a path getter gives when its path cannot be computed. Making it
// allocates nothing.
const std::string& NoPath() {
  static const std::string none;
  return none;
}

// `name` below the folder of "LogFolder" (".\" when the value is missing).
// Empty when the store gives no answer for the value (a busy store, no
// descriptor free): the paths are kept for the process, so nothing is made
// of such a read (NoAnswer.h).
std::string JoinToLogFolder(const std::string& name) {
  return internal::OrWithoutAnswer(std::string(), [&name] {
    std::string path = Registry::internal::ReadStringOptionalAnswered(
                           platform::HKEY_CURRENT_USER, Registry::GET_REGISTRY_HKEY_ROOTNAME(2026),
                           "LogFolder", Registry::getRegSamModifier())
                           .value_or(".\\");
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + name;
  });
}

// The kept path `member` (computed on first use as the log folder +
// `name`). The registry is read outside the log lock, which stays
// innermost; of two threads that compute it at once the first one's stays.
// One that fails is computed again on the next use: running out of memory
// reaches the caller, and a use that gets no answer for the log folder
// gets no path, so that its lines wait in the queue for a write that has
// one.
const std::string& KeptPath(std::string LogState::*member, const std::string& name) {
  LogState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!(state.*member).empty()) return state.*member;
  }
  std::string computed = JoinToLogFolder(name);
  if (computed.empty()) return NoPath();
  std::lock_guard<std::mutex> guard(state.lock);
  if ((state.*member).empty()) state.*member = std::move(computed);
  return state.*member;
}

const std::string& MainPath() {
  LogState& state = State();
  std::string relative;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.localFile.empty()) return state.localFile;
    relative = state.localName;
  }
  if (!relative.empty()) return KeptPath(&LogState::localFile, relative);
  return KeptPath(&LogState::defaultFile, "unnamed.log");
}

// A writer's path as wide text; empty for a null path.
std::wstring WidePath(const char* path) {
  return path != nullptr ? Convert::internal::DecodeNarrow(path) : std::wstring();
}

void ReplaceLineFeeds(std::string& line) {
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
}

// The bytes a text-mode write puts in the file: every line feed as CR LF.
void AppendTextMode(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

// A queued line as the file gets it, with its line end, and the number of
// bytes that makes.
void AppendQueuedLine(std::string& out, const std::string& line) {
  AppendTextMode(out, line);
  out += "\r\n";
}
std::uint64_t QueuedLineSize(const std::string& line) {
  return line.size() + static_cast<std::uint64_t>(std::count(line.begin(), line.end(), '\n')) + 2;
}

// Opens the file at `path` for appending, creating it, and for reading
// where it may be read (AppendWhole reads its last byte); -1 when it cannot.
// Opened without waiting: a named pipe that no one reads does not open, as
// a read-only file (also for root) does not.
int OpenForAppend(const std::wstring& path) {
  const std::string native = platform::ToNativePath(path);
  if (native.empty()) return -1;
  struct stat info {};
  return platform::OpenForAppendNoWait(native, &info, true, true);
}

// What every write of the log begins with: a line break, written only to a
// file that ends inside a line (AppendWhole).
constexpr char kLineBreak[] = "\r\n";
constexpr std::uint64_t kLineBreakSize = sizeof kLineBreak - 1;

// Appends `bytes`, which begin with kLineBreak, whole or not at all (a full
// disk, a file-size limit, another writer's lock held too long), under the
// lock that every writer of the file takes (other processes' too), so that
// their lines never come between these and a take-back removes none of
// theirs. A writer that died in the middle of its write (killed, say) left
// the part of a line at the file's end: the line break goes first then, so
// that these lines begin a line of their own and the part stays as it is.
// What is kept counts the bytes after the line break.
platform::Appended AppendWhole(const platform::Descriptor& file, const std::string& bytes) {
  return platform::AppendWhole(file.get(), bytes.data(), bytes.size(), kLineBreakSize,
                               platform::LeadWhen::kAfterPartLine);
}

void QueueLine(std::string line) {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Bounded: while no file opens, the oldest lines make room for new ones.
  while (state.pending.size() >= kMaxPendingLines) state.pending.pop_front();
  state.pending.push_back(std::move(line));
}

}  // namespace

namespace detail {

std::int32_t DefaultLimitKB() { return isDeveloperProgram() ? 500 : 100; }

std::string MainLogPath() {
  const std::string& path = MainPath();
  std::lock_guard<std::mutex> guard(State().lock);
  return path;
}

void ResetTextLog() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.localFile.clear();
  state.localName.clear();
  state.defaultFile.clear();
  state.commandFile.clear();
  state.pending.clear();
  state.rotationCounter = 0;
}

std::size_t PendingLineCount() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.pending.size();
}

}  // namespace detail

VELError::VELError(const char* path, const char* message, std::int32_t maxKB, bool timeStamp,
                   bool splitLines, bool raw)
    : maxKB(maxKB), timeStamp(timeStamp), splitLines(splitLines), raw(raw) {
  NothingLeaves([&] {
    this->path = WidePath(path);
    Write(message);
  });
}

VELError::VELError(const char* path, const std::uint8_t* bytes, std::uint64_t count,
                   std::int32_t maxKB, bool timeStamp)
    : maxKB(maxKB), timeStamp(timeStamp), splitLines(false), raw(false) {
  NothingLeaves([&] {
    this->path = WidePath(path);
    Dump(bytes, count);
  });
}

VELError::VELError(const char* path, const wchar_t* message, std::int32_t maxKB, bool timeStamp)
    : maxKB(maxKB), timeStamp(timeStamp), splitLines(false), raw(false) {
  NothingLeaves([&] {
    this->path = WidePath(path);
    Write(message);
  });
}

VELError::~VELError() = default;

void VELError::WriteMessage(const char* message) {
  NothingLeaves([&] { Write(message); });
}

void VELError::WriteMessage(const wchar_t* message) {
  NothingLeaves([&] { Write(message); });
}

void VELError::WriteBinaryDump(const std::uint8_t* bytes, std::uint64_t count) {
  NothingLeaves([&] { Dump(bytes, count); });
}

void VELError::Write(const wchar_t* message) {
  if (message == nullptr) return;
  const std::string text = Convert::internal::EncodeUtf8(message);
  Write(text.c_str());
}

void VELError::Write(const char* message) {
  if (message == nullptr || *message == 0) return;
  std::string prefix;
  if (!raw) {
    prefix = detail::ProcessAndThreadText();
    prefix += timeStamp ? detail::MillisecondTimeText()
                        : detail::AscTimeText(static_cast<std::int64_t>(std::time(nullptr)));
  }
  const auto queue = [&prefix](const char* piece) {
    std::string line = prefix + Convert::internal::NarrowToUtf8(piece);
    ReplaceLineFeeds(line);
    QueueLine(std::move(line));
  };
  if (splitLines) {
    String::ForEachToken('\n', queue, std::string(message));
  } else {
    queue(message);
  }
  if (path.empty()) return;
  std::lock_guard<std::mutex> guard(State().lock);
  CutLogFile();
  FlushPending();
}

void VELError::FlushPending() const {
  LogState& state = State();
  if (state.pending.empty()) return;
  // The file is opened first: while it cannot be, the queue is left as it
  // is without formatting it. It is written once the bytes are whole.
  const platform::Descriptor file(OpenForAppend(path));
  if (!file.valid()) return;
  std::string bytes = kLineBreak;
  for (const std::string& line : state.pending) AppendQueuedLine(bytes, line);
  // The lines the file got leave the queue: all of them, or, when a write
  // that failed part way could not be taken back, those it reached, the
  // one written in part too, so that none is written twice. The others
  // stay queued, as they do while no file opens.
  const std::uint64_t kept = AppendWhole(file, bytes).kept;
  for (std::uint64_t reached = 0; reached < kept && !state.pending.empty();) {
    reached += QueuedLineSize(state.pending.front());
    state.pending.pop_front();
  }
}

void VELError::CutLogFile() const {
  if (maxKB <= 0) return;
  LogState& state = State();
  if (state.rotationCounter++ % 10 != 0) return;
  // Decided and done under the file's lock, so that of several writers
  // (other processes too) that find the log over its limit, one moves it
  // and the others leave the fresh ".bak" alone.
  const std::string native = platform::ToNativePath(path);
  if (native.empty()) return;
  platform::RotateWhenLarger(native, platform::ToNativePath(path + L".bak"),
                             static_cast<std::uint64_t>(maxKB) * 1024);
}

void VELError::Dump(const std::uint8_t* bytes, std::uint64_t count) {
  if (bytes == nullptr || count == 0) return;
  std::string dump = detail::AscTimeText(static_cast<std::int64_t>(std::time(nullptr)));
  char hex[16];
  for (std::uint64_t i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, i == 0 ? "0x%06X" : " 0x%06X", static_cast<unsigned>(bytes[i]));
    dump += hex;
  }
  char head[64];
  std::snprintf(head, sizeof head, " Dump at %llx: ",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(bytes)));
  std::string line = kLineBreak;
  AppendTextMode(line, head + dump + "\n");
  std::lock_guard<std::mutex> guard(State().lock);
  CutLogFile();
  const platform::Descriptor file(OpenForAppend(path));
  // A dump does not wait in the queue: one that does not fit is lost.
  if (file.valid()) (void)AppendWhole(file, line);
}

bool VELError::FindMessage(const wchar_t* text) {
  // A log too large to convert in the memory left reads as unreadable.
  return OrOnException(false, [&] {
    if (text == nullptr || *text == 0) return false;
    std::string bytes;
    {
      std::lock_guard<std::mutex> guard(State().lock);
      if (!File::load_file(path, bytes)) return false;
    }
    const std::wstring content =
        path_rules::ToLower(Convert::internal::DecodeNarrow(bytes.c_str()));
    return content.find(path_rules::ToLower(std::wstring(text))) != std::wstring::npos;
  });
}

// A path that cannot be computed (memory running out) is given as an empty
// text, and computed again on the next use.
const std::string& getLocalFile() {
  return OrOnException<const std::string&>(NoPath(),
                                           []() -> const std::string& { return MainPath(); });
}

const std::string& getLocalCommandFile() {
  return OrOnException<const std::string&>(NoPath(), []() -> const std::string& {
    return KeptPath(&LogState::commandFile, "command.log");
  });
}

void setLocalFile(const std::wstring& path) {
  OrOnException([&] {
    const std::string narrow = Convert::internal::EncodeUtf8(path.c_str());
    std::string full = File::is_absolute_path(narrow) ? narrow : JoinToLogFolder(narrow);
    // Without an answer for the log folder, the relative name waits to be
    // joined to it at the next use.
    std::string relative = full.empty() ? narrow : std::string();
    std::lock_guard<std::mutex> guard(State().lock);
    State().localFile = std::move(full);
    State().localName = std::move(relative);
  });
}

void LogCommand(const std::string& message) {
  NothingLeaves([&] {
    std::string path;
    {
      const std::string& kept = KeptPath(&LogState::commandFile, "command.log");
      std::lock_guard<std::mutex> guard(State().lock);
      path = kept;
    }
    VELError(path.c_str(), message.c_str(), detail::DefaultLimitKB());
  });
}

}  // namespace Log
}  // namespace TypesDll

void LogError(const std::string& message) { LogError(message, false); }

void LogError(const std::string& message, bool splitLines) {
  TypesDll::internal::NothingLeaves([&] {
    const std::string path = TypesDll::Log::detail::MainLogPath();
    TypesDll::Log::VELError(path.c_str(), message.c_str(), TypesDll::Log::detail::DefaultLimitKB(),
                            false, splitLines, false);
  });
}

void LogError(const std::wstring& message) {
  TypesDll::internal::NothingLeaves([&] {
    const std::string path = TypesDll::Log::detail::MainLogPath();
    TypesDll::Log::VELError(path.c_str(), message.c_str(), TypesDll::Log::detail::DefaultLimitKB(),
                            false);
  });
}
