// The merge of the daily statistics files before an upload: one daily file
// of 10^3 and 10^4 command entries read as the merge reads it (one
// character per byte, the nesting checked, the property tree's JSON
// reader), its array copied into the merged tree and the merged file
// written, in bytes of the daily file per second; beside nlohmann's JSON
// parsing the same bytes, copying the array and dumping it with the same
// indent.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/JsonTree.h"
#include "Wrenlib/Telemetry/StatisticsFiles.h"

namespace {

using namespace Telemetrics;

constexpr int64_t kDay = 1767571200;  // 2026-01-05 00:00 UTC

// The bytes of a daily file of one group with `entries` command names.
std::string DailyFile(int entries) {
  TelemetricRecords records;
  records.sessions.emplace_back(kDay, kDay + 36000, "S", 0, NO_CRASH, 1, std::vector<IdlePeriod>{});
  records.userData.emplace_back("user", "Linux - 6.1", "App - 26.1.0 - 237", L"", true, "S", "");
  for (int i = 0; i < entries; ++i) {
    records.commands.emplace_back(i, "ID_COMMAND_" + std::to_string(i),
                                  static_cast<CommandSource>(i % 18), kDay + i, kDay + i + 4, "S");
  }
  return daily_statistics_tree(records).write();
}

void BM_DailyFileMerge(benchmark::State& state) {
  const std::string bytes = DailyFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    JsonTree merged;
    append_daily_statistics(bytes, merged);
    JsonTree root;
    root.add_child("dailyStatistics", std::move(merged));
    const std::string text = root.write();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DailyFileMerge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DailyFileMergeNlohmann(benchmark::State& state) {
  const std::string bytes = DailyFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const nlohmann::ordered_json file = nlohmann::ordered_json::parse(bytes);
    nlohmann::ordered_json merged = nlohmann::ordered_json::array();
    for (const auto& element : file.at("dailyStatistics")) merged.push_back(element);
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["dailyStatistics"] = std::move(merged);
    const std::string text = root.dump(4);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DailyFileMergeNlohmann)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
