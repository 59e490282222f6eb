// The telemetry JSON files: writing the tree of a daily statistics file of
// 10^4 entries and of a detailed file of 10^5 records (bytes per second),
// each beside nlohmann's JSON dumping an equal tree of strings with the
// same indent; building the detailed tree from the records; the
// aggregation of 10^3 to 10^5 records, with its growth reported; and the
// merge of a daily file of 10^3, 10^4 and 10^5 entries before an upload (read
// in place, its elements written into the merged text) beside nlohmann
// parsing the same bytes, moving the array's elements into a new one and
// dumping it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Wrenlib/Telemetry/Aggregation.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"

namespace {

using namespace Telemetrics;

constexpr int64_t kDay = 1767571200;  // 2026-01-05 00:00 UTC
constexpr int kSessions = 10;

// `count` records spread over kSessions sessions of one day, with 200
// command names, 50 dialog names and 20 extensions.
TelemetricRecords Records(int count) {
  TelemetricRecords records;
  for (int s = 0; s < kSessions; ++s) {
    const std::string id = "Session" + std::to_string(s);
    records.sessions.emplace_back(kDay + s * 600, kDay + 36000 + s * 600, id, 30, NO_CRASH, s,
                                  std::vector<IdlePeriod>{{kDay + s * 600, kDay + s * 600 + 30}});
    records.userData.emplace_back("user" + std::to_string(s % 3), "Linux - 6.1",
                                  "App - 26.1.0 - 237", L"Licence", true, id, "SN");
  }
  for (int i = 0; i < count; ++i) {
    const std::string session = "Session" + std::to_string(i % kSessions);
    const int64_t start = kDay + (i * 7) % 36000;
    switch (i % 3) {
      case 0:
        records.commands.emplace_back(i, "ID_COMMAND_" + std::to_string(i % 200),
                                      static_cast<CommandSource>(i % 18), start, start + i % 60,
                                      session);
        break;
      case 1:
        records.dialogs.emplace_back(i, "IDD_DIALOG_" + std::to_string(i % 50),
                                     static_cast<DialogSource>(i % 3), start, start + 5, session,
                                     1 + i % 3);
        break;
      default: {
        FileComplexity complexity;
        complexity.materials = i % 11;
        complexity.solids = i % 13;
        complexity.faces = i % 17;
        complexity.edges = i % 19;
        records.fileOperations.emplace_back(
            i, L"Plan " + std::to_wstring(i) + L".e" + std::to_wstring(i % 20), i % 5000, i % 2,
            start, start + 3, complexity, session);
      }
    }
  }
  return records;
}

// The daily tree of one group with `entries` command names.
JsonTree DailyTree(int entries) {
  TelemetricRecords records;
  records.sessions.emplace_back(kDay, kDay + 36000, "S", 0, NO_CRASH, 1, std::vector<IdlePeriod>{});
  records.userData.emplace_back("user", "Linux - 6.1", "App - 26.1.0 - 237", L"", true, "S", "");
  for (int i = 0; i < entries; ++i) {
    records.commands.emplace_back(i, "ID_COMMAND_" + std::to_string(i),
                                  static_cast<CommandSource>(i % 18), kDay + i, kDay + i + 4, "S");
  }
  return daily_statistics_tree(records);
}

// The same tree as nlohmann's JSON: arrays, objects and UTF-8 strings.
nlohmann::ordered_json ToNlohmann(const JsonTree& tree) {
  if (tree.empty()) return TypesDll::Convert::UTF16ToUTF8(tree.value());
  bool array = true;
  for (const auto& child : tree.children()) array = array && child.name.empty();
  nlohmann::ordered_json out =
      array ? nlohmann::ordered_json::array() : nlohmann::ordered_json::object();
  for (const auto& child : tree.children()) {
    if (array) {
      out.push_back(ToNlohmann(child.tree));
    } else {
      out[child.name] = ToNlohmann(child.tree);
    }
  }
  return out;
}

void WriteTree(benchmark::State& state, const JsonTree& tree) {
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string text = tree.write();
    bytes += static_cast<int64_t>(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(bytes);
}

void DumpNlohmann(benchmark::State& state, const JsonTree& tree) {
  const nlohmann::ordered_json json = ToNlohmann(tree);
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string text = json.dump(4);
    bytes += static_cast<int64_t>(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(bytes);
}

void BM_DailyFileWrite(benchmark::State& state) { WriteTree(state, DailyTree(10000)); }
BENCHMARK(BM_DailyFileWrite)->Unit(benchmark::kMillisecond);

void BM_DailyFileNlohmannDump(benchmark::State& state) { DumpNlohmann(state, DailyTree(10000)); }
BENCHMARK(BM_DailyFileNlohmannDump)->Unit(benchmark::kMillisecond);

void BM_DetailedFileWrite(benchmark::State& state) {
  WriteTree(state, detailed_tree(Records(100000)));
}
BENCHMARK(BM_DetailedFileWrite)->Unit(benchmark::kMillisecond);

void BM_DetailedFileNlohmannDump(benchmark::State& state) {
  DumpNlohmann(state, detailed_tree(Records(100000)));
}
BENCHMARK(BM_DetailedFileNlohmannDump)->Unit(benchmark::kMillisecond);

// Bytes of the daily file per second.
void BM_DailyFileMerge(benchmark::State& state) {
  const std::string bytes = DailyTree(static_cast<int>(state.range(0))).write();
  for (auto _ : state) {
    DailyStatisticsMerge merge;
    merge.Append(bytes);
    const std::string text = std::move(merge).Finish();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DailyFileMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DailyFileMergeNlohmann(benchmark::State& state) {
  const std::string bytes = DailyTree(static_cast<int>(state.range(0))).write();
  for (auto _ : state) {
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(bytes);
    nlohmann::ordered_json merged = nlohmann::ordered_json::array();
    for (auto& element : file.at("dailyStatistics")) merged.push_back(std::move(element));
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["dailyStatistics"] = std::move(merged);
    const std::string text = root.dump(4);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DailyFileMergeNlohmann)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The detailed tree from the records: grouping, time texts, sorting.
void BM_DetailedTreeBuild(benchmark::State& state) {
  const TelemetricRecords records = Records(100000);
  for (auto _ : state) benchmark::DoNotOptimize(detailed_tree(records));
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DetailedTreeBuild)->Unit(benchmark::kMillisecond);

// The aggregation of a day's records, items being records.
void BM_Aggregation(benchmark::State& state) {
  const TelemetricRecords records = Records(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(process_command_data(records.commands));
    benchmark::DoNotOptimize(process_dialog_data(records.dialogs));
    benchmark::DoNotOptimize(process_file_operation_data(records.fileOperations));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Aggregation)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace
