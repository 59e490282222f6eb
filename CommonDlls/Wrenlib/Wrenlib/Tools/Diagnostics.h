// Quick checks of the machine the host runs on: too little physical memory,
// too little free disk space, a Windows older than Windows 10. Every check
// that finds a problem makes an entry; a collector gathers the entries, keeps
// the more important of two memory entries and answers with a status text of
// kind letters and a log text.
//
// Ownership: generateError hands over a new entry (or null) that the caller
// owns until it passes it to EntryCollector::addEntry, which takes it over.
//
// Threads: the checks may run on any thread. Every collector operation runs
// under that collector's lock; the global collector is created under a lock
// of its own. Entries are not locked: one belongs to one thread until it is
// added.
//
// Failure: the checks report nothing but their entries; a memory or disk
// query that fails counts as enough, and so does a check that cannot be
// made for want of memory (generateError gives null, doQuickTest adds what
// it could). Nothing is logged, and the checks throw nothing.
#ifndef WRENLIB_TOOLS_DIAGNOSTICS_H_
#define WRENLIB_TOOLS_DIAGNOSTICS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Types/Platform/MemoryStatus.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Diagnostics {

// One finding. Constructed with empty texts, priority 0 and the current time.
class WRENLIB_API BaseEntry {
 public:
  BaseEntry();
  virtual ~BaseEntry();

  // A constant per class: the class's run-time type hash.
  virtual std::size_t getTypeId() const = 0;
  // The class's letter: "R", "D" or "W".
  virtual std::string getTypeLetter() const = 0;
  // The local time of the stamp ("YYYY-MM-DD hh:mm:ss"), a blank and the
  // message.
  virtual std::wstring getLogText() const;

  // Whether this entry should replace `other`: when both are memory entries,
  // the memory rule (NotEnoughRAM::isMoreImportantThen); empty (no opinion)
  // for every other pair.
  std::optional<bool> isMoreImportantThen(const BaseEntry& other) const;

  std::wstring message;   // what was found, for people
  int64_t timeStamp = 0;  // seconds since 1970, the time of construction
  std::string key;        // the check that found it: "TOTAL", "USER", "C", "VER"
  uint8_t priority = 0;   // 10 in every entry a check makes; kept for the host

 protected:
  BaseEntry(const BaseEntry&) = default;
  // Copies the texts apart before anything changes: a failed copy
  // (std::bad_alloc) leaves this entry as it was, also in the assignment
  // the compiler makes for a class that adds only plain values.
  BaseEntry& operator=(const BaseEntry& other);
  // Exchanges message, time stamp, key and priority with `other`.
  void swap(BaseEntry& other) noexcept;
};

// Too little physical memory (key "TOTAL"); owns a copy of the memory
// status record it was made from.
class WRENLIB_API NotEnoughRAM : public BaseEntry {
 public:
  NotEnoughRAM();
  NotEnoughRAM(const NotEnoughRAM& other);
  // Makes this entry equal to `other`; its record becomes a copy of the
  // other's, or none when the other has none. Assigning an entry to itself
  // does nothing; a failed copy (std::bad_alloc) leaves this entry as it was.
  NotEnoughRAM& operator=(const NotEnoughRAM& other);
  // Exchanges every field, the record included, with `other`.
  void swap(NotEnoughRAM& other) noexcept;
  ~NotEnoughRAM() override;

  // Queries the memory status and rounds the physical memory up to whole
  // GiB: null from 8 GiB on (or when the query fails), else an entry with
  // the message "Total RAM size: <GiB>GB".
  static NotEnoughRAM* generateError();

  std::size_t getTypeId() const override;
  std::string getTypeLetter() const override;

  using BaseEntry::isMoreImportantThen;
  // False for different keys; for "TOTAL" whether this entry's physical
  // memory is smaller than the other's; empty for any other key or when
  // either entry has no record.
  std::optional<bool> isMoreImportantThen(const NotEnoughRAM& other) const;

  // The record the entry was made from; null when it has none.
  const platform::MEMORYSTATUSEX* memoryStatus() const { return status_.get(); }

 private:
  std::unique_ptr<platform::MEMORYSTATUSEX> status_;
};

// Too little free disk space (key "USER" for the per-user application-data
// volume, "C" for drive c:).
class WRENLIB_API NotEnoughDrive : public BaseEntry {
 public:
  NotEnoughDrive() = default;

  // Free space below 5 GiB (5,368,709,120 bytes, free to the caller) on the
  // application-data volume gives "Free space at user app data: <GiB>GB";
  // otherwise, or when that query fails, the same test of "c:\" gives
  // "Free space at drive c : <GiB>GB"; otherwise null. One volume a call.
  static NotEnoughDrive* generateError();

  std::size_t getTypeId() const override;
  std::string getTypeLetter() const override;

  using BaseEntry::isMoreImportantThen;
  // False for different keys; for "USER" or "C" whether this entry's free
  // space is smaller than the other's; empty for any other key.
  std::optional<bool> isMoreImportantThen(const NotEnoughDrive& other) const;

  double freeSpaceGB = 0;  // free bytes / 2^30
};

// A Windows older than Windows 10 (key "VER"); never made on a system that
// is no Windows.
class WRENLIB_API Windows : public BaseEntry {
 public:
  Windows() = default;

  // Null on Windows 10 and later, else "Windows version: <name> <version>".
  static Windows* generateError();

  std::size_t getTypeId() const override;
  std::string getTypeLetter() const override;

  using BaseEntry::isMoreImportantThen;
  // False for different keys; true for "VER"; empty for any other key.
  std::optional<bool> isMoreImportantThen(const Windows& other) const;
};

// Entries by class, each class's entries in the order they were added.
class WRENLIB_API EntryCollector {
 public:
  EntryCollector();
  ~EntryCollector();
  EntryCollector(const EntryCollector&) = delete;
  EntryCollector& operator=(const EntryCollector&) = delete;

  // Takes `entry` over and sets the caller's pointer to null; a null entry
  // changes nothing. The first entry of the same class on which the
  // importance rule has an opinion decides: true replaces it in its place,
  // false drops the new entry. Without an opinion the entry is added after
  // the others of its class.
  void addEntry(BaseEntry*& entry);

  // The type letters of all entries, each once, ascending, joined by ";"
  // ("D;R;W"); empty without entries.
  std::string getStatus() const;

  // The log texts of all entries, oldest stamp first (equal stamps in the
  // collector's order), joined by "\n" without a line end after the last.
  std::wstring getLog() const;

  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::multimap<std::size_t, std::unique_ptr<BaseEntry>> entries_;
};

// The process's collector, created on the first call; it lives until unload
// and only grows.
WRENLIB_API EntryCollector& getGlobalCollector();

// Adds the memory, disk and Windows checks' entries, in this order, to the
// global collector.
WRENLIB_API void doQuickTest();

// The same as doQuickTest; `projectPath` is not used.
WRENLIB_API void doProjectTest(const std::wstring& projectPath);

}  // namespace Diagnostics
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_DIAGNOSTICS_H_
