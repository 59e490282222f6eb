// Daily statistics files are read back from the per-user folder before an
// upload, where anything may have changed them. Arbitrary bytes go through
// the merge's reader as one daily file: nothing escapes but the missing-path
// error of a file without "dailyStatistics", and whatever the reader
// accepts is written, read and written again to the same bytes, so the
// merged file keeps what it was given.
#include <boost/property_tree/exceptions.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"

namespace {

std::string MergedBytes(Telemetrics::JsonTree merged) {
  Telemetrics::JsonTree root;
  root.add_child("dailyStatistics", std::move(merged));
  return root.write();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Telemetrics::JsonTree merged;
  try {
    if (!Telemetrics::append_daily_statistics(bytes, merged)) {
      Check(merged.empty(), "a refused file adds nothing");
      return 0;
    }
  } catch (const boost::property_tree::ptree_bad_path&) {
    return 0;
  }
  const std::string written = MergedBytes(std::move(merged));
  Telemetrics::JsonTree again;
  Check(Telemetrics::append_daily_statistics(written, again), "a merged file reads back");
  Check(MergedBytes(std::move(again)) == written, "a merged file keeps its bytes");
  return 0;
}
