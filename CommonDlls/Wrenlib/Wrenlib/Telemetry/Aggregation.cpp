#include "Wrenlib/Telemetry/Aggregation.h"

#include <tuple>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Telemetry/internal/Aggregation.h"

namespace Telemetrics {
namespace {

// Times are any stored 64-bit numbers: differences and sums wrap instead
// of overflowing.
int64_t Difference(int64_t end, int64_t start) {
  return static_cast<int64_t>(static_cast<uint64_t>(end) - static_cast<uint64_t>(start));
}
void Add(int64_t& sum, int64_t value) {
  sum = static_cast<int64_t>(static_cast<uint64_t>(sum) + static_cast<uint64_t>(value));
}

// The duration of a record, and whether it has one. A record without a
// start (the end of a command under its uncleaned name, of a dialog never
// opened) has none: its end alone would count the seconds since 1970.
bool Timed(int64_t startTime, int64_t endTime, int64_t* duration) {
  *duration = Difference(endTime, startTime);
  return startTime != -1 && endTime != -1 && *duration != -1;
}

// Commands and dialogs alike: one entry per name, one usage per source.
template <typename Processed, typename Record>
std::vector<Processed> ProcessByName(const std::vector<Record>& records) {
  std::map<std::string, Processed> entries;
  for (const Record& record : records) {
    auto found = entries.find(record.name);
    if (found == entries.end()) {
      found = entries.emplace(record.name, Processed()).first;
      found->second.name = record.name;
    }
    Processed& entry = found->second;
    SourceUsage& usage = entry.sources[record.source];
    ++entry.usageCount;
    ++usage.usageCount;
    int64_t duration = 0;
    if (Timed(record.startTime, record.endTime, &duration)) {
      Add(entry.duration, duration);
      Add(usage.duration, duration);
      ++entry.timedCount;
    }
  }
  std::vector<Processed> result;
  result.reserve(entries.size());
  for (auto& entry : entries) result.push_back(std::move(entry.second));
  return result;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The running mean `average` of `count` values with one more value.
double MeanWith(double average, int32_t count, double value) {
  return (average * count + value) / (static_cast<double>(count) + 1);
}

}  // namespace

std::wstring file_name_extension(const std::wstring& fileName) {
  if (fileName.empty() || IsSeparator(fileName.back())) return std::wstring();
  // The last component: after the last separator, or else after a drive's
  // ":" that is not the last character.
  std::size_t start = 0;
  const std::size_t separator = fileName.find_last_of(L"\\/");
  if (separator != std::wstring::npos) {
    start = separator + 1;
  } else if (fileName.size() > 1) {
    const std::size_t colon = fileName.rfind(L':', fileName.size() - 2);
    if (colon != std::wstring::npos) start = colon + 1;
  }
  const std::size_t length = fileName.size() - start;
  if ((length == 1 && fileName[start] == L'.') ||
      (length == 2 && fileName[start] == L'.' && fileName[start + 1] == L'.')) {
    return std::wstring();
  }
  const std::size_t dot = fileName.rfind(L'.');
  if (dot == std::wstring::npos || dot < start) return std::wstring();
  return fileName.substr(dot);
}

std::vector<ProcessedCommandDataRecord> process_command_data(
    const std::vector<CommandDataRecord>& records) {
  return ProcessByName<ProcessedCommandDataRecord>(records);
}

std::vector<ProcessedDialogDataRecord> process_dialog_data(
    const std::vector<DialogDataRecord>& records) {
  return ProcessByName<ProcessedDialogDataRecord>(records);
}

std::vector<ProcessedFileOperationDataRecord> process_file_operation_data(
    const std::vector<FileOperationDataRecord>& records) {
  // An extension that could not be converted for want of memory is no
  // empty one, which would group the file under no extension.
  const TypesDll::internal::PassesOutOfMemory passes;
  // Saves (false) sort before loads (true).
  std::map<std::pair<std::string, bool>, ProcessedFileOperationDataRecord> groups;
  // Extensions repeat: each wide one is converted once.
  std::map<std::wstring, std::string> narrowExtensions;
  for (const FileOperationDataRecord& record : records) {
    std::wstring wide = file_name_extension(record.fileName);
    auto converted = narrowExtensions.find(wide);
    if (converted == narrowExtensions.end()) {
      std::string narrow = TypesDll::Convert::UTF16ToASCII(wide);
      converted = narrowExtensions.emplace(std::move(wide), std::move(narrow)).first;
    }
    auto found = groups.find(std::make_pair(converted->second, record.isFileLoad));
    if (found == groups.end()) {
      ProcessedFileOperationDataRecord fresh;
      fresh.extension = converted->second;
      fresh.load = record.isFileLoad;
      found = groups.emplace(std::make_pair(converted->second, record.isFileLoad), fresh).first;
    }
    ProcessedFileOperationDataRecord& group = found->second;

    ++group.usageCount;
    int64_t duration = 0;
    if (Timed(record.startTime, record.endTime, &duration)) {
      Add(group.duration, duration);
      ++group.timedCount;
    }
    if (record.fileSize >= 0) {
      group.avgFileSize = MeanWith(group.avgFileSize, group.sizeCount, record.fileSize);
      ++group.sizeCount;
    }
    const int32_t count = group.complexityCount;
    AverageComplexity& average = group.avgComplexity;
    average.materials = MeanWith(average.materials, count, record.complexity.materials);
    average.solids = MeanWith(average.solids, count, record.complexity.solids);
    average.faces = MeanWith(average.faces, count, record.complexity.faces);
    average.edges = MeanWith(average.edges, count, record.complexity.edges);
    ++group.complexityCount;
  }
  std::vector<ProcessedFileOperationDataRecord> result;
  result.reserve(groups.size());
  for (auto& group : groups) result.push_back(std::move(group.second));
  return result;
}

}  // namespace Telemetrics
