// Look-ups of the IFC type catalogue and the Revit category table beside a
// hash map a user would reach for. Each reference does the same work as the
// path it measures: the catalogue's look-up takes a lock, finds the row and
// returns a copy of it, and so does the reference over an unordered_map of
// the same rows; the category look-up finds a kind by name in both.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Wrenlib/IFC/IfcTypeCatalogue.h"
#include "Wrenlib/IFC/Revit.h"
#include "Wrenlib/IFC/internal/RevitTables.h"

namespace {

// All catalogue names, in number order, and a hash map of the same rows.
struct Rows {
  Rows() {
    for (int32_t n = 0; n < 159; ++n) {
      IFC_Type::TypeData row = IFC_Type::GetTypeData(static_cast<IFC_Type::eType>(n));
      names.push_back(row.name);
      byName.emplace(row.name, row);
    }
  }
  std::vector<std::wstring> names;
  std::unordered_map<std::wstring, IFC_Type::TypeData> byName;
  std::mutex lock;
};

Rows& TheRows() {
  static Rows rows;
  return rows;
}

void BM_CatalogueByName(benchmark::State& state) {
  const std::vector<std::wstring>& names = TheRows().names;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IFC_Type::GetTypeData(names[i]));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogueByName);

void BM_HashMapByName(benchmark::State& state) {
  Rows& rows = TheRows();
  size_t i = 0;
  for (auto _ : state) {
    IFC_Type::TypeData row;
    {
      std::lock_guard<std::mutex> hold(rows.lock);
      auto found = rows.byName.find(rows.names[i]);
      if (found != rows.byName.end()) row = found->second;
    }
    benchmark::DoNotOptimize(row);
    if (++i == rows.names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashMapByName);

void BM_CatalogueByNumber(benchmark::State& state) {
  int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IFC_Type::GetTypeData(static_cast<IFC_Type::eType>(n)));
    if (++n == 159) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogueByNumber);

std::vector<std::string> CategoryNames() {
  std::vector<std::string> names;
  for (const auto& row : Revit::DB::tables::kCategories) names.push_back(row.name);
  return names;
}

void BM_FindCategories(benchmark::State& state) {
  const std::vector<std::string> names = CategoryNames();
  size_t i = 0;
  for (auto _ : state) {
    ElemTipusa kind = 0;
    Revit::DB::FindCategories(names[i], kind);
    benchmark::DoNotOptimize(kind);
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindCategories);

void BM_HashMapCategories(benchmark::State& state) {
  const std::vector<std::string> names = CategoryNames();
  std::unordered_map<std::string, ElemTipusa> table;
  for (const auto& row : Revit::DB::tables::kCategories) table.emplace(row.name, row.kind);
  size_t i = 0;
  for (auto _ : state) {
    auto found = table.find(names[i]);
    ElemTipusa kind = found != table.end() ? found->second : 0;
    benchmark::DoNotOptimize(kind);
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashMapCategories);

}  // namespace
