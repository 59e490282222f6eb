// The merged statistics file, written while the daily files are read: each
// element of a daily file's "dailyStatistics" goes straight from the file's
// bytes into the merged text, in the form JsonTree writes it (JsonTree.h),
// so that no file is held as a tree and the merge costs one pass over each
// file.
//
// Reading: a daily file is one JSON text (JsonReader.h) with each byte read
// as the character of its value; its "dailyStatistics" is the first member
// of its top object spelt exactly so (after escapes). The elements of that
// array, or the members of that object with their names, are appended in
// order; a value without elements appends nothing. Every value is written
// as a string (numbers, true, false and null as their text); member names
// are escaped as strings are.
//
// Memory: the merged text, plus a stack as deep as the file nests.
//
// Threads: one thread at a time per object.
#ifndef WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICSMERGE_H_
#define WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICSMERGE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace Telemetrics {

// The deepest nesting of arrays and objects a daily file may have to be
// merged; the reader recurses once per level.
constexpr int kMaxDailyFileDepth = 64;

class DailyStatisticsMerge {
 public:
  DailyStatisticsMerge();

  // Appends the elements of the daily file `bytes`. False, nothing
  // appended, when the bytes are not JSON or nest deeper than
  // kMaxDailyFileDepth. Throws boost::property_tree::ptree_bad_path,
  // nothing appended, when they are JSON without "dailyStatistics".
  bool Append(const std::string& bytes);

  // The merged file: an object whose one member "dailyStatistics" holds
  // every element appended (the empty string when there is none). Ends the
  // merge.
  std::string Finish() &&;

 private:
  class FileReader;

  // A list being written: an array, or an object whose children carry
  // names.
  struct Frame {
    std::size_t open = 0;   // offset of its bracket in text_
    std::size_t count = 0;  // children written
    int level = 0;          // indent level of its bracket's line
    bool named = false;     // children carry names
    bool all_names_empty = true;
    // Names written only once a name is not empty (else they all are).
    bool names_when_needed = false;
  };

  // Takes back what a refused file wrote: the text from `size` on, and the
  // merged list as it was.
  void Restore(std::size_t size, const Frame& merged);

  // Starts a child of `parent` named `name`: separator, indent and, for
  // named children, the name.
  void BeginChild(Frame& parent, const std::wstring& name);
  // Closes `frame`: "" without children; an array when its children carry
  // no names or only empty ones, else an object.
  void Close(const Frame& frame);
  // Removes the empty name written before each child of the list whose
  // bracket is at `open` and whose children are at indent `level`, or
  // writes one before each.
  void RemoveEmptyNames(std::size_t open, int level);
  void InsertEmptyNames(std::size_t open, int level);
  void AppendName(const std::wstring& name);

  std::string text_;
  Frame merged_;
};

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_DAILYSTATISTICSMERGE_H_
