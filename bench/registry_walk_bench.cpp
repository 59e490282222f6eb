// Walking a key's children by index, as every enumerating caller does:
// RegEnumKeyExW (sub-keys in case-folded name order) and RegEnumValueW
// (values in creation order) from index 0 until ERROR_NO_MORE_ITEMS, with
// 10^3, 10^4 and 10^5 children, beside the same walk on the store's SQLite
// file: a prepared keyed range query per step (the next child after the
// last one, on the index that orders them), giving the same name into a
// wide buffer. Items are children; the time per walk should grow about 10x
// per decade (the fitted complexity is printed after each family). A few
// hundred steps at the start and at the end of one walk of 10^4 children
// show the cost of a step where it is.
//
// The keys are made through the registry; their children are put straight
// into the store's tables in one transaction (creating 10^5 keys one
// transaction each would take minutes). The store lives in a temporary
// folder, never the user's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StoreNames.h"
#include "Types/Platform/RegistryStore.h"

namespace {

using tessaron_bench::Folded;
using tessaron_bench::Utf16;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kSteps = 300;

// "Walk\<count>" below this key holds `count` sub-keys and `count` values.
const char kBase[] = "Software\\Velorin\\Bench\\Walk";

std::string KeyPath(int count) { return std::string(kBase) + "\\" + std::to_string(count); }

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Child i's name: mixed case, so that the order is by the folded name.
std::string ChildName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%sChild%06d", i % 2 == 0 ? "" : "x", i);
  return name;
}

class BenchStore {
 public:
  BenchStore() {
    folder_ = (boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("registry-walk-bench-%%%%-%%%%"))
                  .string();
    boost::filesystem::create_directories(folder_);
    ::setenv("TESSARON_REGISTRY_DIR", folder_.c_str(), 1);
    platform::ResetRegistryStores();
    for (int count : kSizes) {
      platform::HKEY key = nullptr;
      platform::RegCreateKeyExW(platform::HKEY_CURRENT_USER, Wide(KeyPath(count)).c_str(), 0,
                                nullptr, 0, platform::KEY_ALL_ACCESS, nullptr, &key, nullptr);
      platform::RegCloseKey(key);
    }
    platform::ResetRegistryStores();
    Fill();
  }
  ~BenchStore() {
    platform::ResetRegistryStores();
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder_, ec);
  }
  std::string File() const { return folder_ + "/HKEY_CURRENT_USER.sqlite"; }
  int64_t KeyId(int count) const { return ids_.at(count); }

 private:
  void Fill() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 15000);
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* key = nullptr;
    sqlite3_stmt* value = nullptr;
    sqlite3_prepare_v2(db, "SELECT id,path FROM keys WHERE path=?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO keys(parent,name,fold,path,last_write) VALUES(?,?,?,?,0)",
                       -1, &key, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO vals(key,name,fold,type,data) VALUES(?,?,?,4,x'01000000')",
                       -1, &value, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::mt19937 random(63);
    for (int count : kSizes) {
      const std::string path = Folded(KeyPath(count));
      Bind(find, 1, path);
      sqlite3_step(find);
      const int64_t parent = sqlite3_column_int64(find, 0);
      sqlite3_reset(find);
      ids_[count] = parent;
      // Created in a random order, so that name order is not row order.
      std::vector<int> order(count);
      for (int i = 0; i < count; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), random);
      for (int i : order) {
        const std::string name = ChildName(i);
        sqlite3_bind_int64(key, 1, parent);
        Bind(key, 2, Utf16(name));
        Bind(key, 3, Folded(name));
        Bind(key, 4, path + std::string("\0\\", 2) + Folded(name));
        sqlite3_step(key);
        sqlite3_reset(key);
        sqlite3_bind_int64(value, 1, parent);
        Bind(value, 2, Utf16(name));
        Bind(value, 3, Folded(name));
        sqlite3_step(value);
        sqlite3_reset(value);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* stmt : {find, key, value}) sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  static void Bind(sqlite3_stmt* stmt, int index, const std::string& bytes) {
    sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }

  std::string folder_;
  std::map<int, int64_t> ids_;
};

BenchStore& Store() {
  static BenchStore store;
  return store;
}

// The key of `count` children, opened for reading for one benchmark.
struct OpenKey {
  platform::HKEY key = nullptr;
  explicit OpenKey(int count) {
    Store();
    platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, Wide(KeyPath(count)).c_str(), 0,
                            platform::KEY_READ, &key);
  }
  ~OpenKey() { platform::RegCloseKey(key); }
};

// One step of the registry walk: the name of child `index`.
platform::LONG Step(platform::HKEY key, bool values, platform::DWORD index, wchar_t* name) {
  platform::DWORD size = platform::kMaxKeyNameLength + 1;
  return values
             ? platform::RegEnumValueW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr)
             : platform::RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
}

void Walk(benchmark::State& state, bool values) {
  const int count = static_cast<int>(state.range(0));
  OpenKey open(count);
  wchar_t name[platform::kMaxKeyNameLength + 1];
  for (auto _ : state) {
    platform::DWORD index = 0;
    while (Step(open.key, values, index, name) == platform::ERROR_SUCCESS) ++index;
    if (index != static_cast<platform::DWORD>(count)) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

void BM_Registry_WalkSubKeys(benchmark::State& state) { Walk(state, false); }
void BM_Registry_WalkValues(benchmark::State& state) { Walk(state, true); }

// kSteps steps at the start (0) or at the end (1) of a walk of the 10^4
// children; the rest of the walk is not timed.
void Steps(benchmark::State& state, bool values) {
  const int count = kSizes[1];
  const auto first = static_cast<platform::DWORD>(state.range(0) == 0 ? 0 : count - kSteps);
  OpenKey open(count);
  wchar_t name[platform::kMaxKeyNameLength + 1];
  for (auto _ : state) {
    state.PauseTiming();
    platform::DWORD index = 0;
    for (; index < first; ++index) Step(open.key, values, index, name);
    state.ResumeTiming();
    for (; index < first + kSteps; ++index) {
      if (Step(open.key, values, index, name) != platform::ERROR_SUCCESS) {
        state.SkipWithError("step failed");
      }
    }
    state.PauseTiming();
    for (; index < static_cast<platform::DWORD>(count); ++index)
      Step(open.key, values, index, name);
    state.ResumeTiming();
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Registry_SubKeySteps(benchmark::State& state) { Steps(state, false); }
void BM_Registry_ValueSteps(benchmark::State& state) { Steps(state, true); }

// The reference: the same rows through a connection with the store's own
// settings, one prepared keyed range query per step from the last child's
// sort key, the name copied into a wide buffer.
void RawWalk(benchmark::State& state, bool values) {
  const int count = static_cast<int>(state.range(0));
  const int64_t parent = Store().KeyId(count);
  sqlite3* db = nullptr;
  sqlite3_open_v2(Store().File().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_busy_timeout(db, 15000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* next = nullptr;
  sqlite3_prepare_v3(db,
                     values ? "SELECT id,name FROM vals WHERE key=?1 AND id>?2 ORDER BY id LIMIT 1"
                            : "SELECT fold,name FROM keys WHERE parent=?1 AND fold>?2 "
                              "ORDER BY fold LIMIT 1",
                     -1, SQLITE_PREPARE_PERSISTENT, &next, nullptr);
  wchar_t name[platform::kMaxKeyNameLength + 1];
  for (auto _ : state) {
    int walked = 0;
    std::string after;
    int64_t after_id = 0;
    for (;;) {
      sqlite3_bind_int64(next, 1, parent);
      if (values) {
        sqlite3_bind_int64(next, 2, after_id);
      } else {
        sqlite3_bind_blob(next, 2, after.data(), static_cast<int>(after.size()), SQLITE_STATIC);
      }
      if (sqlite3_step(next) != SQLITE_ROW) {
        sqlite3_reset(next);
        break;
      }
      if (values) {
        after_id = sqlite3_column_int64(next, 0);
      } else {
        after.assign(static_cast<const char*>(sqlite3_column_blob(next, 0)),
                     sqlite3_column_bytes(next, 0));
      }
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(next, 1));
      const int units = sqlite3_column_bytes(next, 1) / 2;
      for (int i = 0; i < units; ++i) name[i] = bytes[2 * i] | (bytes[2 * i + 1] << 8);
      name[units] = 0;
      sqlite3_reset(next);
      ++walked;
    }
    if (walked != count) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(name);
  }
  sqlite3_finalize(next);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

void BM_RawSqlite_WalkSubKeys(benchmark::State& state) { RawWalk(state, false); }
void BM_RawSqlite_WalkValues(benchmark::State& state) { RawWalk(state, true); }

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int count : kSizes) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void Ends(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Registry_WalkSubKeys)->Apply(Sizes);
BENCHMARK(BM_RawSqlite_WalkSubKeys)->Apply(Sizes);
BENCHMARK(BM_Registry_WalkValues)->Apply(Sizes);
BENCHMARK(BM_RawSqlite_WalkValues)->Apply(Sizes);
BENCHMARK(BM_Registry_SubKeySteps)->Apply(Ends);
BENCHMARK(BM_Registry_ValueSteps)->Apply(Ends);

}  // namespace
