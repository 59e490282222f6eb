// Keyword look-ups as the stream readers make them, one per record header,
// beside the plain ordered map a user would reach for (the same keys, the
// same byte-wise search, no lock and no lazy fill), single- and
// multi-threaded: a filled table must not contend on its lock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Types/Elements/ElementKeywords.h"

namespace {

// Keys a reader meets: mostly known ones, some unknown.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = {
      "E",  "EL",  "TS",   "SID", "LSRT", "TLOCK", "MRMAX", "cel",
      "ce", "xyz", "SGBC", "D",   "T",    "I",     "PVO",   "Q",
  };
  return keys;
}

const LinkerElement::Keywords& Table() {
  static const LinkerElement::Keywords table;
  return table;
}

void BM_GetIndex(benchmark::State& state) {
  const auto& keys = Keys();
  const auto& table = Table();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ & 15];
    benchmark::DoNotOptimize(table.GetIndex(key.data(), key.size()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GetIndex)->ThreadRange(1, 2);

void BM_PlainMap(benchmark::State& state) {
  // A copy of the filled table's own map: the same keys at the same
  // positions.
  static const std::map<std::string, int32_t, std::less<>> map = [] {
    struct Exposed : LinkerElement::Keywords {
      using LinkerElement::Keywords::map_;
    } table;
    table.GetIndex(std::string());
    return table.map_;
  }();
  const auto& keys = Keys();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ & 15];
    const auto it = map.find(std::string_view(key.data(), key.size()));
    benchmark::DoNotOptimize(it == map.end() ? -1 : it->second);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PlainMap)->ThreadRange(1, 2);

}  // namespace
