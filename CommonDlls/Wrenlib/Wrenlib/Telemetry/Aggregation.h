// The aggregation of a day's records into the entries of a daily
// statistics file: usage counts and durations per command and dialog name
// (and per source), and counts, durations and averages per file extension
// and direction.
//
// A record is timed when its start and end times are not -1 and its
// duration (end minus start) is not -1; only timed records add to the
// durations. Sums of
// durations wrap in 64 bits rather than overflow.
//
// Threads: these work on the caller's data only; any thread may call.
#ifndef WRENLIB_TELEMETRY_AGGREGATION_H_
#define WRENLIB_TELEMETRY_AGGREGATION_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/Records.h"
#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// Usage of one source of a command or dialog.
struct SourceUsage {
  int32_t usageCount = 0;
  int64_t duration = 0;  // seconds
};

// The usage of one command name.
class WRENLIB_API ProcessedCommandDataRecord {
 public:
  std::string name;
  int64_t duration = 0;    // sum of the timed records' durations, seconds
  int32_t usageCount = 0;  // records with this name
  int32_t timedCount = 0;  // timed records
  std::map<CommandSource, SourceUsage> sources;
};

// The usage of one dialog name.
class WRENLIB_API ProcessedDialogDataRecord {
 public:
  std::string name;
  int64_t duration = 0;
  int32_t usageCount = 0;
  int32_t timedCount = 0;
  std::map<DialogSource, SourceUsage> sources;
};

// Means of the four complexity counts.
struct AverageComplexity {
  double materials = 0;
  double solids = 0;
  double faces = 0;
  double edges = 0;
};

// The file operations of one extension and direction.
class WRENLIB_API ProcessedFileOperationDataRecord {
 public:
  std::string extension;  // as in the file name, dot included, case kept
  bool load = false;      // loads, else saves
  int64_t duration = 0;
  int32_t usageCount = 0;
  int32_t timedCount = 0;
  double avgFileSize = 0;  // KiB, over the records with a size of 0 or more
  int32_t sizeCount = 0;
  AverageComplexity avgComplexity;  // over every record, -1 counts included
  int32_t complexityCount = 0;
};

// One entry per command name, in byte order of the name.
WRENLIB_API std::vector<ProcessedCommandDataRecord> process_command_data(
    const std::vector<CommandDataRecord>& records);

// One entry per dialog name, in byte order of the name.
WRENLIB_API std::vector<ProcessedDialogDataRecord> process_dialog_data(
    const std::vector<DialogDataRecord>& records);

// One entry per extension and direction: ordered by the extension (byte
// order), saves before loads. The extension is the file name's part from
// its last "." on (empty without one, and for "." and ".."), converted to
// the ANSI code page with its case kept.
WRENLIB_API std::vector<ProcessedFileOperationDataRecord> process_file_operation_data(
    const std::vector<FileOperationDataRecord>& records);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_AGGREGATION_H_
