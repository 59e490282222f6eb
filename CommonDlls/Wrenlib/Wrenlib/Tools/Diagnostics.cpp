/*
 * Runs three machine checks (total physical memory, free disk space and Windows version), each
 * making at most one heap entry, and gathers the entries in a process-wide collector. Each
 * generateError runs inside OrOnException, so a thrown exception such as running out of memory
 * gives null, the same as no finding. The memory and disk queries go through a Probes pair that
 * tests replace with SetProbes. EntryCollector owns the entries it takes and asks
 * isMoreImportantThen to decide which one to keep. From these it renders a status of type letters
 * and a log sorted by time stamp.
 */
#include "Wrenlib/Tools/Diagnostics.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Format.h"
#include "Types/Base/TimeText.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/Format.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Tools/internal/Diagnostics.h"
#include "Wrenlib/Tools/internal/System.h"

namespace Wrenlib {
namespace Diagnostics {
namespace {

using TypesDll::internal::OrOnException;

constexpr uint64_t kGiB = uint64_t{1} << 30;
// The total is rounded up to whole GiB before it is compared with this bound.
constexpr uint64_t kEnoughGiB = 8;
constexpr uint64_t kEnoughFreeBytes = 5 * kGiB;  // 5,368,709,120
// Every finding made in this file carries this priority.
constexpr uint8_t kCheckPriority = 10;

bool SystemMemoryStatus(platform::MEMORYSTATUSEX* status) {
  return platform::GlobalMemoryStatusEx(status);
}

// Only the space free to the caller is passed back; both totals are discarded.
bool SystemFreeSpace(const std::string& path, uint64_t* freeToCaller) {
  uint64_t total = 0;
  uint64_t totalFree = 0;
  return TypesDll::File::getFreeSpace(path, *freeToCaller, total, totalFree);
}

std::mutex& ProbesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Written only by SetProbes; CurrentProbes substitutes the system query for each member that is
// null.
internal::Probes& ProbesHeld() {
  static internal::Probes probes;
  return probes;
}

// The pair is copied under the lock, so a running check keeps one pair even if SetProbes swaps
// them meanwhile.
internal::Probes CurrentProbes() {
  std::lock_guard<std::mutex> lock(ProbesMutex());
  internal::Probes probes = ProbesHeld();
  if (probes.memoryStatus == nullptr) probes.memoryStatus = &SystemMemoryStatus;
  if (probes.freeSpace == nullptr) probes.freeSpace = &SystemFreeSpace;
  return probes;
}

// A finding's message: `pattern` with its placeholders replaced by format's
// rule, without format's guard, so that a message that cannot be made for
// want of memory ends the check instead of leaving the finding without one.
template <typename... Args>
std::wstring Message(const wchar_t* pattern, const Args&... args) {
  std::wstring text = pattern;
  // Every argument must already be a TypesDll::String::any; their addresses form the list that
  // formatArguments reads.
  const TypesDll::String::any* list[] = {&args...};
  TypesDll::String::formatArguments(text, static_cast<int>(sizeof...(Args)), list);
  return text;
}

// A drive entry when the volume of `path` answers with less than enough
// free space; null when it has enough or cannot be queried.
NotEnoughDrive* LowDrive(const internal::Probes& probes, const std::string& path,
                         const wchar_t* pattern, const char* key) {
  uint64_t free = 0;
  // A failed query returns null just as enough space does. For example, 4,294,967,296 free bytes
  // is below the 5 GiB bound and gives 4.0 GB.
  if (!probes.freeSpace(path, &free) || free >= kEnoughFreeBytes) return nullptr;
  auto entry = std::make_unique<NotEnoughDrive>();
  entry->freeSpaceGB = static_cast<double>(free) / static_cast<double>(kGiB);
  entry->priority = kCheckPriority;
  entry->message = Message(pattern, TypesDll::String::any(entry->freeSpaceGB));
  entry->key = key;
  // Until this point the unique_ptr frees the entry if building the message throws; release hands
  // ownership to the caller.
  return entry.release();
}

}  // namespace

// ---- BaseEntry ---------------------------------------------------------------

BaseEntry::BaseEntry() : timeStamp(static_cast<int64_t>(std::time(nullptr))) {}

BaseEntry::~BaseEntry() = default;

std::wstring BaseEntry::getLogText() const {
  // A time that could not be written for want of memory is no empty one.
  const TypesDll::internal::PassesOutOfMemory passes;
  return TypesDll::Convert::TimeToWString(timeStamp) + L" " + message;
}

BaseEntry& BaseEntry::operator=(const BaseEntry& other) {
  // Both texts are copied before any member changes, so a throwing copy leaves this entry as it
  // was.
  std::wstring copied_message = other.message;
  std::string copied_key = other.key;
  message.swap(copied_message);
  key.swap(copied_key);
  timeStamp = other.timeStamp;
  priority = other.priority;
  return *this;
}

// Cannot throw, which lets NotEnoughRAM's copy-and-swap assignment complete once its copy exists.
void BaseEntry::swap(BaseEntry& other) noexcept {
  message.swap(other.message);
  std::swap(timeStamp, other.timeStamp);
  key.swap(other.key);
  std::swap(priority, other.priority);
}

// Only a pair of NotEnoughRAM entries reaches the derived overload; every other pairing gives no
// answer.
std::optional<bool> BaseEntry::isMoreImportantThen(const BaseEntry& other) const {
  const auto* self = dynamic_cast<const NotEnoughRAM*>(this);
  const auto* that = dynamic_cast<const NotEnoughRAM*>(&other);
  if (self == nullptr || that == nullptr) return std::nullopt;
  return self->isMoreImportantThen(*that);
}

// ---- NotEnoughRAM ------------------------------------------------------------

NotEnoughRAM::NotEnoughRAM() = default;

NotEnoughRAM::NotEnoughRAM(const NotEnoughRAM& other) : BaseEntry(other) {
  // The memory record is copied deeply, so each entry owns its own record.
  if (other.status_) status_ = std::make_unique<platform::MEMORYSTATUSEX>(*other.status_);
}

NotEnoughRAM& NotEnoughRAM::operator=(const NotEnoughRAM& other) {
  // Copied apart before it is swapped in, so a failed copy leaves this
  // entry as it was; the old texts and record go with the local.
  if (this == &other) return *this;
  NotEnoughRAM copy(other);
  swap(copy);
  return *this;
}

void NotEnoughRAM::swap(NotEnoughRAM& other) noexcept {
  BaseEntry::swap(other);
  status_.swap(other.status_);
}

NotEnoughRAM::~NotEnoughRAM() = default;

// The checks report nothing but their entries: a check that cannot be made
// (memory runs out) finds nothing, as a failed query does.

NotEnoughRAM* NotEnoughRAM::generateError() {
  return OrOnException<NotEnoughRAM*>(nullptr, []() -> NotEnoughRAM* {
    platform::MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    // A failed query would read as no memory at all: no finding then, as a
    // failed disk query counts as enough space.
    if (!CurrentProbes().memoryStatus(&status)) return nullptr;
    // Rounds up: 8,053,063,680 bytes (7.5 GiB) gives 7 plus 1, which is 8 and enough; exactly 7
    // GiB gives 7 and a finding.
    const uint64_t gib = status.ullTotalPhys / kGiB + (status.ullTotalPhys % kGiB != 0 ? 1 : 0);
    if (gib >= kEnoughGiB) return nullptr;
    auto entry = std::make_unique<NotEnoughRAM>();
    // Kept so that a later RAM entry can be compared with this one by total size.
    entry->status_ = std::make_unique<platform::MEMORYSTATUSEX>(status);
    entry->priority = kCheckPriority;
    entry->message = Message(L"Total RAM size: {0}GB", TypesDll::String::any(gib));
    entry->key = "TOTAL";
    return entry.release();
  });
}

std::size_t NotEnoughRAM::getTypeId() const { return typeid(NotEnoughRAM).hash_code(); }

std::string NotEnoughRAM::getTypeLetter() const { return "R"; }

std::optional<bool> NotEnoughRAM::isMoreImportantThen(const NotEnoughRAM& other) const {
  // A different key answers false, which addEntry takes as keeping the held entry and dropping the
  // new one.
  if (key != other.key) return false;
  if (key != "TOTAL" || !status_ || !other.status_) return std::nullopt;
  // True when this entry saw less total memory, so the finding from the smaller total takes the
  // held one's place.
  return status_->ullTotalPhys < other.status_->ullTotalPhys;
}

// ---- NotEnoughDrive ----------------------------------------------------------

NotEnoughDrive* NotEnoughDrive::generateError() {
  return OrOnException<NotEnoughDrive*>(nullptr, []() -> NotEnoughDrive* {
    const internal::Probes probes = CurrentProbes();
    const std::string userData = TypesDll::File::folderA(TypesDll::USERAPPDATADIR, std::string());
    NotEnoughDrive* entry =
        LowDrive(probes, userData, L"Free space at user app data: {0}GB", "USER");
    // Drive c: is checked only when the user app data volume has enough space or cannot be
    // queried, so one call makes at most one drive entry.
    if (entry == nullptr) entry = LowDrive(probes, "c:\\", L"Free space at drive c : {0}GB", "C");
    return entry;
  });
}

std::size_t NotEnoughDrive::getTypeId() const { return typeid(NotEnoughDrive).hash_code(); }

std::string NotEnoughDrive::getTypeLetter() const { return "D"; }

std::optional<bool> NotEnoughDrive::isMoreImportantThen(const NotEnoughDrive& other) const {
  if (key != other.key) return false;
  if (key != "USER" && key != "C") return std::nullopt;
  // Less free space wins; keys other than USER and C give no answer.
  return freeSpaceGB < other.freeSpaceGB;
}

// ---- Windows -----------------------------------------------------------------

Windows* Windows::generateError() {
  return OrOnException<Windows*>(nullptr, []() -> Windows* {
    // Windows 10 or later gives no finding.
    if (System::internal::Windows10OrGreater()) return nullptr;
    // Zero-filled, so a buffer the call leaves unwritten reads as an empty text.
    wchar_t name[56] = {};
    wchar_t version[56] = {};
    System::internal::WindowsVersionText(name, version);
    auto entry = std::make_unique<Windows>();
    entry->priority = kCheckPriority;
    entry->message =
        Message(L"Windows version: {0} {1}",
                TypesDll::String::any(TypesDll::Convert::internal::EncodeAnsi(name)),
                TypesDll::String::any(TypesDll::Convert::internal::EncodeAnsi(version)));
    entry->key = "VER";
    return entry.release();
  });
}

std::size_t Windows::getTypeId() const { return typeid(Windows).hash_code(); }

std::string Windows::getTypeLetter() const { return "W"; }

std::optional<bool> Windows::isMoreImportantThen(const Windows& other) const {
  if (key != other.key) return false;
  if (key != "VER") return std::nullopt;
  // A matching key always answers true, so a newer version entry replaces the held one.
  return true;
}

// ---- EntryCollector ----------------------------------------------------------

EntryCollector::EntryCollector() = default;

EntryCollector::~EntryCollector() = default;

void EntryCollector::addEntry(BaseEntry*& entry) {
  if (entry == nullptr) return;
  // The caller's pointer is set to null at once; from here on the unique_ptr frees the entry on
  // any path, including a throw from the lock.
  std::unique_ptr<BaseEntry> added(std::exchange(entry, nullptr));
  const std::size_t type = added->getTypeId();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto range = entries_.equal_range(type);
  for (auto held = range.first; held != range.second; ++held) {
    // The first held entry of the same type id that gives an answer decides: true replaces it and
    // false drops the new entry. If no held entry answers, the new entry is added.
    const std::optional<bool> answer = added->isMoreImportantThen(*held->second);
    if (!answer) continue;
    if (*answer) held->second = std::move(added);
    return;  // a false answer drops the new entry with `added`
  }
  // Placed after the other entries of its type, keeping them in insertion order.
  entries_.emplace_hint(range.second, type, std::move(added));
}

std::string EntryCollector::getStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The set removes duplicate letters and sorts them, so entries R, D and R give "D;R".
  std::set<std::string> letters;
  for (const auto& held : entries_) letters.insert(held.second->getTypeLetter());
  std::string status;
  for (const std::string& letter : letters) {
    if (!status.empty()) status += ';';
    status += letter;
  }
  return status;
}

std::wstring EntryCollector::getLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const BaseEntry*> ordered;
  ordered.reserve(entries_.size());
  for (const auto& held : entries_) ordered.push_back(held.second.get());
  // A stable sort keeps the map's order among entries with equal time stamps.
  std::stable_sort(ordered.begin(), ordered.end(), [](const BaseEntry* a, const BaseEntry* b) {
    return a->timeStamp < b->timeStamp;
  });
  std::wstring log;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    // Lines are separated by "\n", with none after the last.
    if (i != 0) log += L'\n';
    log += ordered[i]->getLogText();
  }
  return log;
}

bool EntryCollector::empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.empty();
}

// ---- global collector and test runs ------------------------------------------

EntryCollector& getGlobalCollector() {
  static std::mutex mutex;
  static std::unique_ptr<EntryCollector> collector;
  std::lock_guard<std::mutex> lock(mutex);
  // Created on first use under its own mutex; the reference stays valid until static destruction.
  if (!collector) collector = std::make_unique<EntryCollector>();
  return *collector;
}

void doQuickTest() {
  // A failure ends the run at that point; entries added before it stay in the collector.
  OrOnException([] {
    EntryCollector& collector = getGlobalCollector();
    BaseEntry* entry = NotEnoughRAM::generateError();
    collector.addEntry(entry);
    entry = NotEnoughDrive::generateError();
    collector.addEntry(entry);
    entry = Windows::generateError();
    collector.addEntry(entry);
  });
}

// Runs the same three checks as doQuickTest.
void doProjectTest(const std::wstring& /*projectPath*/) { doQuickTest(); }

namespace internal {

Probes SetProbes(const Probes& probes) {
  std::lock_guard<std::mutex> lock(ProbesMutex());
  // Returns the previous pair so a test can restore it; a null member means the system query.
  return std::exchange(ProbesHeld(), probes);
}

}  // namespace internal
}  // namespace Diagnostics
}  // namespace Wrenlib
