// The text log: human-readable lines appended to log files, each carrying
// the process id, the thread id and the local time.
//
// Two files: the main log (LogError, and the diagnostic message store's
// copies) and the command log (TypesDll::Log::LogCommand). Both default to
// the folder of the registry value "LogFolder" (HKEY_CURRENT_USER, version
// root; ".\" when missing): "unnamed.log" and "command.log". A path is kept
// only once the store answered for the folder: while it gives no answer (a
// busy store, no descriptor free), a write has no file and its lines wait
// in the queue, and the next use reads the folder again.
//
// Line form: process id + " : " + thread id + " \t" + the 24-character local
// time text "Www Mmm dd hh:mm:ss yyyy" and a blank (with timeStamp:
// "Www Mmm dd hh:mm:ss.<ms> yyyy "), then the message as UTF-8. Every line
// feed of a finished line becomes a blank; carriage returns stay. In the file
// each line ends with CR LF, as a text-mode write puts it.
//
// All writers of the process share one queue of pending lines and one lock.
// A write appends its lines to the queue, then opens the file, writes the
// whole queue in one piece and closes the file; when the file cannot be
// opened, or the queue does not fit in it (a full disk, a file-size limit),
// the lines wait for the next write that opens a file and fits: the file
// gets whole lines only, never part of one. A dump is written whole or not
// at all, without the queue. The queue keeps at most kMaxPendingLines
// lines, dropping the oldest beyond that.
// A log file may be shared with other processes. Every write to it, in any
// process, holds the file's lock (an exclusive open-file-description lock,
// the one File::append_to_file takes too) from the size it reads to its
// take-back, so that a write that does not fit removes none of another
// writer's lines and no other line comes between the lines of one write.
// A write waits for another writer's lock at most a second; then its lines
// stay queued, as on a full disk. A writer stopped while it holds the lock
// (in a debugger, say) costs this process one such wait, however many
// threads write: after it, each write of this process to that file waits
// for the lock only a hundredth of a second and, while it is still held,
// returns with its lines queued. The first write that takes the lock again
// writes the whole queue whole; meanwhile the queue keeps its last
// kMaxPendingLines lines, dropping the oldest, as always. On a file system
// that refuses the lock the lines are written without it. A file that lost
// its name while the write waited (rotated twice meanwhile) gets none of
// them: they stay queued for the next write, which opens the name again.
// Only a write that fails part way and
// cannot be taken back (an append-only file, an I/O error, a file written
// without the lock) leaves a part of a line in the file: the lines it
// reached leave the queue and are not written again.
// Before each append, every 10th write with a positive limit (counted over
// all files) tests the file's size; a file larger than the limit is renamed
// to its name + ".bak", replacing an older one. The test and the rename are
// made under the file's lock, on the file the writer opened, and only while
// the name still names it: of several writers that find the log over its
// limit at once, one renames it, and the others leave the new ".bak"
// alone.
//
// Failures are never reported or thrown: no operation lets an exception
// out (a thread cancelled inside one, in a wait for the file's lock say,
// ends as cancelled). Running out of memory drops the line being built (a line already
// queued waits for the next write), whatever operation logs it, so logging
// never changes another operation's outcome; it makes FindMessage false and
// leaves a path that cannot be computed empty (called inside another
// guarded operation, these pass it on to that operation instead). Any
// thread may log; the log lock is innermost (nothing else is locked under
// it), so a component may log while it holds its own lock.
#ifndef TYPES_BASE_TEXTLOG_H_
#define TYPES_BASE_TEXTLOG_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Log {

// The number of pending lines kept while no log file can be opened.
constexpr std::size_t kMaxPendingLines = 10000;

// One write to a log file, made by the constructor.
class TYPES_API VELError {
 public:
  // Writes `message` (when not null) with WriteMessage. `path` is narrow
  // text decoded by the UTF-8 rule; a null path writes nothing to a file
  // (the lines stay queued). `maxKB` is the size limit in KiB; 0 or less
  // never rotates. With `splitLines` each line of the message becomes a log
  // line of its own; with `raw` the lines have no prefix.
  VELError(const char* path, const char* message, std::int32_t maxKB, bool timeStamp = false,
           bool splitLines = false, bool raw = false);
  // Writes a dump of `count` bytes at `bytes` (when not null and count > 0).
  // `timeStamp` is kept but the dump does not use it.
  VELError(const char* path, const std::uint8_t* bytes, std::uint64_t count, std::int32_t maxKB,
           bool timeStamp);
  // Writes the wide `message` (when not null), converted to UTF-8.
  VELError(const char* path, const wchar_t* message, std::int32_t maxKB, bool timeStamp);
  virtual ~VELError();

  VELError(const VELError&) = default;
  VELError& operator=(const VELError&) = default;

  // Formats `message` into lines and writes them (see above). A null or
  // empty message writes nothing.
  void WriteMessage(const char* message);
  void WriteMessage(const wchar_t* message);
  // True when the log file contains `text`, compared without case (both
  // lower-cased as wide text). False for a null or empty text or a file that
  // cannot be read.
  bool FindMessage(const wchar_t* text);
  // Appends " Dump at <address>: <24-character time text>\n" followed by
  // the bytes as "0x" and six upper-case hexadecimal digits, separated by
  // blanks, and a line break; <address> is `bytes` in lower-case hex.
  void WriteBinaryDump(const std::uint8_t* bytes, std::uint64_t count);

 private:
  // WriteMessage and WriteBinaryDump without the guard that keeps their
  // exceptions in (the constructors run them under their own).
  void Write(const char* message);
  void Write(const wchar_t* message);
  void Dump(const std::uint8_t* bytes, std::uint64_t count);
  // The rotation step, run under the log lock before each append or dump.
  void CutLogFile() const;
  // Appends the pending queue to the file and empties it, or leaves it as
  // it is when the file does not open or the queue does not fit (under the
  // log lock).
  void FlushPending() const;

  std::wstring path;
  std::int32_t maxKB;
  bool timeStamp;
  bool splitLines;
  bool raw;
};

// The main-log path: the one set by setLocalFile, else the log folder +
// "unnamed.log" (computed on first use and kept; an empty text while it
// cannot be computed: memory running out, or no answer for the log
// folder). The reference names process-wide text: set the path before
// other threads log.
TYPES_API const std::string& getLocalFile();
// The command-log path: the log folder + "command.log", computed on first
// use and kept (an empty text while it cannot be computed).
TYPES_API const std::string& getLocalCommandFile();
// Sets the main-log path: an absolute path as it is (as UTF-8), a relative
// one below the log folder (the registry value read again; while the store
// gives no answer for it, the name is joined to the folder at the next use
// that gets one).
TYPES_API void setLocalFile(const std::wstring& path);

// One line into the command log (limit 500 KiB in developer mode, else 100).
TYPES_API void LogCommand(const std::string& message);

}  // namespace Log
}  // namespace TypesDll

// One line into the main log; with `splitLines` one line per line of the
// text. Limit 500 KiB in developer mode, else 100.
TYPES_API void LogError(const std::string& message);
TYPES_API void LogError(const std::string& message, bool splitLines);
TYPES_API void LogError(const std::wstring& message);

#endif  // TYPES_BASE_TEXTLOG_H_
