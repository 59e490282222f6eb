// The daily statistics step over 30 days with 5 finished sessions a day:
// the records of the store, once loaded, kept by finished session, split by
// day with the one-hour offset, aggregated and written as one daily file a
// day, each day then cleared from the (here empty) registry store. Loading
// the store is measured by telemetry_store_bench. Sizes run from 10^4 to
// 3 * 10^5 records (the last is 2000 records a session); items are records.
//
// Beside it, the same work with nlohmann JSON: the records split by the day
// of their session, commands and dialogs counted and timed by name and
// source, file operations by extension and direction, and each day's
// entries dumped with an indent of 4 into its own file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "MappedTempFolder.h"
#include "Types/Base/Registry.h"
#include "Wrenlib/Telemetry/DailyStatistics.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/DailyStatistics.h"
#include "Wrenlib/Telemetry/internal/Recording.h"

namespace {

using namespace Telemetrics;

constexpr int kDays = 30;
constexpr int kSessionsPerDay = 5;
constexpr int64_t kFirstDay = 1767268800;  // 2026-01-01 12:00 UTC
constexpr int64_t kDay = 86400;
constexpr int64_t kNow = kFirstDay + (kDays + 1) * kDay;  // the day after the last
const char kRoot[] = "Software\\Velorin\\DailyBench\\";

// A registry store, the statistics folder at B:\user\Support and a UTC
// clock, once for the program.
struct Environment {
  tessaron_bench::MappedTempFolder folder{"daily-statistics-bench-%%%%%%%%"};
  Environment() {
    ::setenv("TESSARON_REGISTRY_DIR", (folder.native + "/registry").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    TypesDll::Registry::setRegistryRoot(kRoot);
    TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                    std::string(kRoot) + "Environment Params", "COMMONAPPDATADIR",
                                    "B:\\data", 0);
    TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                    std::string(kRoot) + "Environment Params", "USERAPPDATADIR",
                                    "B:\\user", 0);
    initialize();
  }
};

Environment& Prepare() {
  static Environment environment;
  return environment;
}

// `count` records over 30 days of 5 sessions: 70 % commands of 100 names,
// 20 % dialogs of 40 names, 10 % file operations of 4 extensions.
TelemetricRecords Records(int64_t count) {
  TelemetricRecords records;
  const int64_t perSession = count / (kDays * kSessionsPerDay);
  const wchar_t* const files[] = {L"a.tml", L"b.TML", L"c.ifc", L"d.pdf"};
  for (int day = 0; day < kDays; ++day) {
    for (int s = 0; s < kSessionsPerDay; ++s) {
      const std::string id = "session" + std::to_string(day * kSessionsPerDay + s);
      const int64_t start = kFirstDay + day * kDay - 3 * 3600 + s * 3600;
      records.sessions.emplace_back(start, start + 3000, id, 0, NO_CRASH, 1000 + s,
                                    std::vector<IdlePeriod>());
      records.userData.emplace_back("user", "platform", "App - 26.1.0 - 237", L"", true, id,
                                    "serial");
      for (int64_t i = 0; i < perSession; ++i) {
        const int64_t at = start + i % 2900;
        const int kind = static_cast<int>(i % 10);
        if (kind < 7) {
          records.commands.emplace_back(static_cast<int32_t>(i), "cmd" + std::to_string(i % 100),
                                        static_cast<CommandSource>(i % 3), at, at + 5, id);
        } else if (kind < 9) {
          records.dialogs.emplace_back(static_cast<int32_t>(i), "dlg" + std::to_string(i % 40),
                                       static_cast<DialogSource>(i % 3), at, at + 7, id, 1);
        } else {
          records.fileOperations.emplace_back(static_cast<int32_t>(i), files[i % 4],
                                              static_cast<int32_t>(i % 1000), i % 2 == 0, at,
                                              at + 2, FileComplexity{1, 2, 3, 4}, id);
        }
      }
    }
  }
  return records;
}

int64_t Count(const TelemetricRecords& records) {
  return static_cast<int64_t>(records.commands.size() + records.dialogs.size() +
                              records.fileOperations.size());
}

// 10^4 to 3 * 10^5 records, with the growth reported.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000);
  benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

void BM_DailyStatistics(benchmark::State& state) {
  Prepare();
  const TelemetricRecords records = Records(state.range(0));
  for (auto _ : state) {
    internal::write_daily_statistics(keep_finished_sessions(records), kNow);
  }
  state.SetItemsProcessed(state.iterations() * Count(records));
  state.SetComplexityN(Count(records));
}
BENCHMARK(BM_DailyStatistics)->Apply(Sizes);

// ---- the same work with nlohmann JSON ---------------------------------------

struct Usage {
  int64_t count = 0;
  int64_t duration = 0;
  std::map<int, std::pair<int64_t, int64_t>> sources;
  void Add(int source, int64_t seconds) {
    ++count;
    duration += seconds;
    auto& bySource = sources[source];
    ++bySource.first;
    bySource.second += seconds;
  }
};

nlohmann::json UsageEntry(const char* type, const std::string& name, const Usage& usage) {
  nlohmann::json entry = {{"type", type},
                          {"name", name},
                          {"usageCount", std::to_string(usage.count)},
                          {"duration", std::to_string(usage.duration)}};
  for (const auto& [source, counts] : usage.sources) {
    entry["sources"].push_back({{"name", std::to_string(source)},
                                {"usageCount", std::to_string(counts.first)},
                                {"duration", std::to_string(counts.second)}});
  }
  return entry;
}

std::string DayOf(int64_t time) {
  const time_t seconds = static_cast<time_t>(time);
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[16];
  return std::string(text, strftime(text, sizeof text, "%Y.%m.%d", &local));
}

void BM_DailyStatisticsNlohmann(benchmark::State& state) {
  const TelemetricRecords records = Records(state.range(0));
  const std::string folder = Prepare().folder.native + "/reference";
  boost::filesystem::create_directories(folder);
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> days;
    for (const SessionDataRecord& session : records.sessions) {
      days.emplace(session.sessionId, DayOf(session.sessionEnd - 3600));
    }
    struct Day {
      std::map<std::string, Usage> commands, dialogs;
      std::map<std::pair<std::string, bool>, Usage> files;
    };
    std::map<std::string, Day> byDay;
    for (const CommandDataRecord& r : records.commands) {
      byDay[days[r.sessionId]].commands[r.name].Add(r.source, r.endTime - r.startTime);
    }
    for (const DialogDataRecord& r : records.dialogs) {
      byDay[days[r.sessionId]].dialogs[r.name].Add(r.source, r.endTime - r.startTime);
    }
    for (const FileOperationDataRecord& r : records.fileOperations) {
      const std::string extension(r.fileName.begin() + static_cast<long>(r.fileName.rfind(L'.')),
                                  r.fileName.end());
      byDay[days[r.sessionId]].files[{extension, r.isFileLoad}].Add(0, r.endTime - r.startTime);
    }
    for (const auto& [day, usage] : byDay) {
      nlohmann::json entries = nlohmann::json::array();
      for (const auto& [name, u] : usage.commands) entries.push_back(UsageEntry("cmd", name, u));
      for (const auto& [name, u] : usage.dialogs) entries.push_back(UsageEntry("dialog", name, u));
      for (const auto& [key, u] : usage.files) {
        entries.push_back(UsageEntry("fileOperationData", key.first, u));
      }
      const nlohmann::json file = {{"dailyStatistics", {{{"date", day}, {"entries", entries}}}}};
      std::ofstream(folder + "/reference_" + day + ".json") << file.dump(4);
    }
  }
  state.SetItemsProcessed(state.iterations() * Count(records));
  state.SetComplexityN(Count(records));
}
BENCHMARK(BM_DailyStatisticsNlohmann)->Apply(Sizes);

}  // namespace
