#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"

namespace Telemetrics {
namespace {

using TypesDll::File;

constexpr int64_t kExpirySeconds = 1209600;  // 14 days
constexpr std::size_t kPrefixLength = sizeof kDailyPrefix - 1;
constexpr std::size_t kDateLength = 8;  // "20260105"

bool HasDailyPrefix(const std::string& name) {
  return name.compare(0, kPrefixLength, kDailyPrefix) == 0;
}

// The names of the statistics folder's entries (files, or files and folders),
// in byte order, with the folder; the folder is made when missing and empty
// when there is none. Through the walk and the name rule that let running
// out of memory through: a listing cut short would leave days out of the
// merge, whose upload then deletes them.
std::pair<std::string, std::vector<std::string>> ListFolder(File::eFiles kinds) {
  std::pair<std::string, std::vector<std::string>> listing;
  listing.first = statistics_folder();
  if (listing.first.empty()) return listing;
  TypesDll::path_rules::EnumerateFiles(
      listing.first + "*.*",
      [&listing](const std::string& path) {
        listing.second.push_back(TypesDll::path_rules::FileName(path));
        return true;
      },
      false, kinds);
  std::sort(listing.second.begin(), listing.second.end());
  return listing;
}

}  // namespace

int64_t daily_file_time(std::string rest) {
  // A name too short for a dot simply gets none.
  if (rest.size() >= 4) rest.insert(4, ".");
  if (rest.size() >= 7) rest.insert(7, ".");
  return parse_date(rest);
}

void delete_expired_daily_statistics() {
  const auto [folder, names] = ListFolder(File::files);
  const int64_t now = telemetry_now();
  for (const std::string& name : names) {
    if (!HasDailyPrefix(name)) continue;
    const int64_t time = daily_file_time(name.substr(kPrefixLength));
    if (time == -1 || now - time >= kExpirySeconds) File::delete_file(folder + name);
  }
}

bool is_statistics_upload_due() {
  // When a run is due is the interval's to say: without an answer for it no
  // run is due, rather than one on the default's schedule.
  int64_t interval = 0;
  try {
    interval = internal::statistics_interval_answered();
  } catch (const TypesDll::internal::NoAnswer&) {
    return false;
  }
  const auto listing = ListFolder(File::folders_and_files);
  std::optional<int64_t> earliest;
  for (const std::string& name : listing.second) {
    if (!HasDailyPrefix(name)) continue;
    const int64_t time = daily_file_time(name.substr(kPrefixLength, kDateLength));
    earliest = earliest ? std::min(*earliest, time) : time;
  }
  if (!earliest) return false;
  // An interval whose seconds do not fit is never reached.
  if (interval > std::numeric_limits<int64_t>::max() / 60) return false;
  const int64_t seconds = interval < std::numeric_limits<int64_t>::min() / 60
                              ? std::numeric_limits<int64_t>::min()
                              : interval * 60;
  return telemetry_now() - *earliest >= seconds;
}

std::wstring merge_daily_statistics(std::optional<platform::OwnedFile>* owner) {
  const auto [folder, names] = ListFolder(File::files);
  if (folder.empty()) throw_write_error("daily_statistics_output.json");
  DailyStatisticsMerge merge;
  std::string bytes;
  for (const std::string& name : names) {
    if (!HasDailyPrefix(name)) continue;
    // A file cut short by memory running out throws rather than reading
    // as one that cannot be read.
    if (!TypesDll::internal::LoadText(platform::ToNativePath(folder + name), bytes, 0)) continue;
    merge.Append(bytes);
  }
  bytes = std::string();
  return write_json_text(folder, std::move(merge).Finish(), "daily_statistics_output", ".json",
                         owner);
}

}  // namespace Telemetrics
