#include "Wrenlib/Telemetry/Upload.h"

#include <optional>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Net/internal/FileUpload.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/OldestInstance.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"
#include "Wrenlib/Telemetry/internal/Upload.h"
#include "Wrenlib/Telemetry/internal/UploadSettings.h"

namespace Telemetrics {
namespace {

using Wrenlib::Net::FileUploadKind;
using Wrenlib::Net::UrlParameters;
using Wrenlib::Net::UrlSwitch::CrashUploaded;
using Wrenlib::Net::UrlSwitch::StatisticsUploaded;

constexpr FileUploadKind kStatistics{"/statistics", ".stx", StatisticsUploaded};
constexpr FileUploadKind kCrash{"/crash", ".crh", CrashUploaded};

// The product year the crash notices name.
constexpr char kYear[] = "2026";

}  // namespace

void upload_if_its_time() {
  const TypesDll::internal::PassesOutOfMemory passes;
  // A setting the store refused earlier is written again by every run, a
  // run that ends before it reads the settings included.
  internal::save_unsaved_upload_settings();
  if (!is_oldest_running_instance()) return;
  delete_expired_daily_statistics();
  // A run that is not due ends here: the store and the daily files stay
  // untouched until the next due run.
  if (!is_statistics_upload_due()) return;
  // The merged file is this run's own from the moment it is written: it
  // goes when the run ends, whatever ends it (a failed upload, memory
  // running out in the upload or in the lines logged), and its removal
  // allocates nothing. A run that uploaded, or may not upload, removes the
  // whole folder with it anyway.
  std::optional<platform::OwnedFile> merged_file;
  const std::wstring merged = merge_daily_statistics(&merged_file);
  const std::string path = TypesDll::Convert::UTF16ToUTF8(merged);
  ::LogError("Merged daily statistics created " + path);
  // Whether the statistics go or are deleted unsent is the switches' to
  // say: a run that gets no answer for them does neither, and the daily
  // files wait for the next due run (the merged file goes with this one).
  bool enabled = false;
  try {
    enabled = internal::statistics_upload_enabled_answered();
  } catch (const TypesDll::internal::NoAnswer&) {
    return;
  }
  if (enabled) {
    if (upload_statistics(merged)) {
      ::LogError("Uploaded " + path + " as daily statistics");
      delete_daily_statistics_files();
    } else {
      ::LogError("Failded to upload " + path + " as daily statistics");
    }
  } else {
    ::LogError("Statistics upload is not enabled: deleting statistics files");
    delete_daily_statistics_files();
  }
  if (!is_oldest_running_instance()) {
    clear();
    delete_daily_statistics_files();
  }
}

// The two uploads report no error to their caller: one that cannot be
// finished, for want of memory too, gives their failure result (false, no
// identifiers). Called inside another guarded operation (the schedule),
// running out of memory goes on to that one instead, which does not take
// it for a failed transfer.

bool upload_statistics(const std::wstring& path) {
  return TypesDll::internal::OrOnException(false, [&] {
    std::string id;
    return Wrenlib::Net::upload_file(
        TypesDll::Convert::UTF16ToUTF8(path), kStatistics,
        [](const std::string& made) {
          UrlParameters parameters;
          parameters.emplace_back("id", made);
          return parameters;
        },
        id);
  });
}

bool upload_crash_file(const std::string& npid, const std::string& path, std::string& id) {
  return Wrenlib::Net::upload_file(
      path, kCrash,
      [&npid](const std::string& made) {
        UrlParameters parameters;
        parameters.emplace_back("id", made);
        parameters.emplace_back("serial", TypesDll::getSerialNumber());
        parameters.emplace_back("build", TypesDll::getBuild());
        parameters.emplace_back("year", kYear);
        parameters.emplace_back("npid", npid);
        return parameters;
      },
      id);
}

std::vector<std::string> handle_undetected_crashes() {
  // Passes running out of memory to the caller from wherever it happens
  // below (OrOnException.h: a level of guard for what it calls), so that no
  // conversion, folder or file that could not be had is taken for an
  // answer (a name read as process id 0, whose running instance would be
  // closed as a crash).
  const TypesDll::internal::PassesOutOfMemory passes;
  initialize();
  return telemetry_store().handle_undetected_crashes();
}

std::vector<std::string> upload_undetected_crashes(const std::string& npid,
                                                   const std::vector<std::string>& paths) {
  return TypesDll::internal::OrOnException(std::vector<std::string>(), [&] {
    std::vector<std::string> ids;
    for (const std::string& path : paths) {
      if (path.empty() || !TypesDll::File::is_exists(path)) continue;
      std::string id;
      upload_crash_file(npid, path, id);
      ::LogError("Uploaded undetected crash from " + path + " with " + npid + " id");
      ids.push_back(id);
    }
    return ids;
  });
}

}  // namespace Telemetrics
