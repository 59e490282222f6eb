// The diagnostic message store: the recent diagnostic messages of the
// process in memory, newest first, kept across runs in a binary file that
// the host names.
//
// Components report through LogErrorForVelorin with a theme, the call site,
// a code and a value. The code's bit 0x80 asks for a copy in the main text
// log even when the filters reject the message; bit 0x100 has no effect;
// the rest is the priority (lower is more important). A message is stored
// when its theme is the crash theme (always), or when the theme filter is
// not 0 and admits the theme (0xFFFF admits all, else every theme bit must
// lie in the filter) and the priority is at most the priority filter. The
// store keeps at most 10000 messages: at 10000 the 10 oldest go. Every
// stored message is copied as one line into the main text log after the
// store's lock is released.
//
// The filters and the store file's path come from the host's hooks
// (VELMessageFilterIO), asked on first use, when the store file is loaded
// too. A store file that is there but cannot be opened or read for a reason
// that passes (no descriptor free, an I/O error) gives no answer: nothing of
// it is kept, and each later use tries the load again (the filters are not
// asked again) until it answers; the file's messages then follow those
// stored meanwhile, within the bound of 10000. Messages older than 48 hours
// are skipped on load and left out when saving and exporting, never removed
// from memory.
//
// Store file (little-endian): version 1 (32 bits), record count (64 bits),
// then the records, newest first: "c", time (64-bit seconds since 1970),
// theme (16 bits), priority (32 bits signed), text length n (64 bits), the
// n bytes of UTF-8 text, "-". A damaged file loads as far as it is whole; the
// damage is reported as one line in the main text log. Saving replaces the
// file atomically: a failed save keeps the old file (a file with more than
// one name is written in place, as File::save_to_file says).
//
// No operation lets an exception out: a message that cannot be built or
// stored for want of memory is dropped, whatever operation logs it, a save
// gives false, an export gives an empty list. Called inside another guarded
// operation, the operations with a result (and VELMessage's) pass running
// out of memory on to that operation instead (internal/OrOnException.h).
//
// Threads: one process-wide lock guards the store, the filters' writes and
// the first-use load; the host's load and path hooks run under it, its save
// hooks after it. The text log's lock is only ever taken after it.
#ifndef TYPES_BASE_MESSAGESTORE_H_
#define TYPES_BASE_MESSAGESTORE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {

class VELFileID;

namespace Log {

// Themes of diagnostic messages, combined as bits in the theme filter.
enum eTheme : std::uint16_t {
  eThemeFileIO = 64,    // file input and output
  eThemeThreads = 256,  // threads and waits
  eThemeCrash = 1024,   // always stored; exported as "Crash: " + text
};

// The priority of a message: the code without bits 0x80 and 0x100, signed;
// lower is more important.
using ePriority = std::int32_t;

// The call site of a message. Callers pass a fixed identifier per site, in
// the upper-case hexadecimal group form of a GUID without braces. A site
// whose text cannot be held for want of memory reads "No ID", as one given
// no identifier does; a text that cannot be copied converts to an empty one.
class TYPES_API LocationID {
 public:
  LocationID(const std::string& text);  // NOLINT: a site is its text
  LocationID(std::int32_t number);      // NOLINT: the number in decimal
  // A copy; a null or empty text gives "No ID".
  LocationID(const char* text);  // NOLINT
  // file + " in line: " + line + (": " + function when function is not null).
  LocationID(const std::string& file, std::int32_t line, const char* function);
  operator std::string() const;  // NOLINT

 private:
  // A message takes the text as it builds its own, where running out of
  // memory must fail the whole message, not leave the site out.
  friend class VELMessage;
  std::string text_;
};

// One diagnostic message.
class TYPES_API VELMessage {
 public:
  VELMessage() = default;
  // The text: process id + " : " + thread id + " \t" + the 24-character
  // local time of `time` + " " + theme + "-" + site + "-" + priority, then
  // ": " + the value (as UTF-8) when it is not empty; every line feed and
  // carriage return turned into a blank. The time is now. A text that
  // cannot be built for want of memory is left empty.
  VELMessage(eTheme theme, const LocationID& site, ePriority priority, const char* value);
  VELMessage(eTheme theme, const LocationID& site, ePriority priority, const std::string& value);
  VELMessage(eTheme theme, const LocationID& site, ePriority priority, const std::wstring& value);

  // The record form; false at the first write or read that fails. Load
  // fails, consuming at most the bytes it looked at, on a record that does
  // not start with "c", does not end with "-", states more text than the
  // file holds or holds more than the memory left.
  bool Save(VELFileID& file) const;
  bool Load(VELFileID& file);

  std::string text;       // the whole line, UTF-8
  std::int64_t time = 0;  // seconds since 1970
  std::uint16_t theme = 0;
  std::int32_t priority = 0;

 private:
  void append_time();
  void remove_enters();
  void Build(eTheme theme, const LocationID& site, ePriority priority, const std::string& value);
};

// The host's hooks; an empty one is skipped.
class TYPES_API VELMessageFilterIO {
 public:
  static std::function<std::int32_t()> _fnLoadPriorityFilter;
  static std::function<std::int32_t()> _fnLoadThemeFilter;
  static std::function<void(std::int32_t)> _fnSavePriorityFilter;
  static std::function<void(std::int32_t)> _fnSaveThemeFilter;
  static std::function<std::string()> _fnLoadBinLogFilePath;
};

// Sets both filters (running the first-use load first when it has not run)
// and hands them to the host's save hooks. Stored messages stay.
TYPES_API void setLogFilter(std::int32_t priorityFilter, std::uint32_t themeFilter);
// Writes the messages of the last 48 hours to the store file, replacing it
// atomically; with the theme filter 0 the file is deleted instead (true).
// A store whose file gave no answer at its first use (see above) loads it
// first; while that load still gets no answer the result is false and the
// file stays as it is. False
// too when the file cannot be written; the old file then stays.
TYPES_API bool SaveVelorinLogs();
// The texts of the messages of the last 48 hours, newest first, a crash
// message with "Crash: " in front. The list is emptied first.
TYPES_API void ExportLogs(std::list<std::string>& messages);

}  // namespace Log
}  // namespace TypesDll

// Reports one diagnostic message (see above).
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  const std::string& value);
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  const std::wstring& value);
// A null value gives an empty one.
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  const char* value);
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  std::int32_t value);
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  bool value);
TYPES_API void LogErrorForVelorin(TypesDll::Log::eTheme theme,
                                  const TypesDll::Log::LocationID& site, std::int32_t code,
                                  const std::int64_t& value);
// The same list as TypesDll::Log::ExportLogs.
TYPES_API void GetLogErrorsForVelorin(std::list<std::string>& messages);

#endif  // TYPES_BASE_MESSAGESTORE_H_
