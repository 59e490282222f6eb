// The registry telemetry store over stores of 3 and 30 days, 5 sessions a
// day and 2000 command records a session (100 names with 20 ids each): the
// loaders of all command records and of all sessions, and one recorded
// command (start and end), beside the same key walk and value reads done
// directly on the store's SQLite file: dates, sessions, "Commands", names
// and ids by parent in name order, and per record the five value look-ups
// the store makes ("Source", "StartTime", "Q StartTime", "EndTime",
// "Q EndTime"). Items are records. The stores live in temporary folders,
// never the user's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StoreNames.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"

namespace {

using namespace Telemetrics;
using tessaron_bench::Folded;
using tessaron_bench::Utf16;

// Each session holds 100 names times 20 ids, which is 2000 command records.
constexpr int kSessionsPerDay = 5;
constexpr int kNames = 100;
constexpr int kIdsPerName = 20;
constexpr int64_t kFirstDay = 1767268800;  // 2026-01-01 12:00 UTC
const char kRoot[] = "Software\\Velorin\\Tessaron.QZ2026_RV\\Telemetry";

// The clock BenchNow returns. BM_Telemetry_RecordCommand installs it so that recorded times fall
// on a chosen day.
int64_t g_now = kFirstDay;
int64_t BenchNow() { return g_now; }

// Wide widens each byte by value, which is only right for ASCII text such as kRoot.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The folded path of "Software\...\Telemetry\dates", as the store keeps
// paths: folded names joined by a UTF-16BE "\".
std::string DatesPath() {
  std::string path;
  for (const char* part : {"SOFTWARE", "VELORIN", "TESSARON.QZ2026_RV", "TELEMETRY", "DATES"}) {
    // The separator goes only between parts, with none at the front. AddKey extends a parent's
    // path the same way.
    if (!path.empty()) path += std::string("\0\\", 2);
    path += Folded(part);
  }
  return path;
}

// A store of `days` days in a folder of its own. The keys down to "dates"
// are made through the registry; the 10000s of records below are put
// straight into the store's tables in one transaction, since writing them
// one transaction per value would take many minutes.
class BenchStore {
 public:
  // boost replaces each % with a random hex digit, giving a folder per store. Use() runs first so
  // the registry calls below write into this folder. Creating "...\\dates" makes the keys above it
  // as well. Fill then opens the same file with its own connection.
  explicit BenchStore(int days) : days_(days) {
    folder_ = (boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("telemetry-bench-%%%%-%%%%"))
                  .string();
    boost::filesystem::create_directories(folder_);
    Use();
    platform::HKEY dates = nullptr;
    platform::RegCreateKeyExW(platform::HKEY_CURRENT_USER,
                              Wide(std::string(kRoot) + "\\dates").c_str(), 0, nullptr, 0,
                              platform::KEY_ALL_ACCESS, nullptr, &dates, nullptr);
    platform::RegCloseKey(dates);
    platform::ResetRegistryStores();
    Fill();
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~BenchStore() {
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder_, ec);
  }
  // Points the registry at this store, and reads and writes it once (outside
  // the telemetry tree) so that opening its connections is not timed.
  void Use() const {
    ::setenv("TESSARON_REGISTRY_DIR", folder_.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    platform::ResetRegistryStores();
    platform::HKEY root = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, Wide(kRoot).c_str(), 0,
                                platform::KEY_READ, &root) == platform::ERROR_SUCCESS) {
      platform::RegCloseKey(root);
    }
    // A 4-byte zero DWORD under a Bench key, outside the Telemetry tree, so the counted records
    // are unchanged.
    const uint8_t zero[4] = {};
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, L"Software\\Velorin\\Bench", L"warm",
                              platform::REG_DWORD, zero, sizeof zero);
  }
  // Fill and RawWalk open this file directly, beside the registry's own connection.
  std::string File() const { return folder_ + "/HKEY_CURRENT_USER.sqlite"; }
  // 10000 records a day: 30000 for 3 days and 300000 for 30 days.
  int64_t records() const { return int64_t{days_} * kSessionsPerDay * kNames * kIdsPerName; }

 private:
  // A key's row id and its folded path; children build their paths from the parent's.
  struct Key {
    int64_t id;
    std::string path;
  };

  void Fill() {
    // Opened without SQLITE_OPEN_CREATE, so the file must already exist from the registry calls in
    // the constructor. The busy timeout waits up to 15 s for a lock held by another connection.
    sqlite3_open_v2(File().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 15000);
    sqlite3_prepare_v2(db_, "INSERT INTO keys(parent,name,fold,path,last_write) VALUES(?,?,?,?,0)",
                       -1, &insert_key_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO vals(key,name,fold,type,data) VALUES(?,?,?,?,?)", -1,
                       &insert_value_, nullptr);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id FROM keys WHERE path=?", -1, &find, nullptr);
    const std::string dates_path = DatesPath();
    sqlite3_bind_blob(find, 1, dates_path.data(), static_cast<int>(dates_path.size()),
                      SQLITE_TRANSIENT);
    // The id of the dates key made in the constructor, or -1 when no row matches its path.
    const Key dates{sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : -1,
                    dates_path};
    sqlite3_finalize(find);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int day = 0; day < days_; ++day) {
      char date[32];
      // A month of 28 days keeps every date text valid and distinct: day 0 gives "2026.01.01" and
      // day 29 gives "2026.02.02".
      std::snprintf(date, sizeof date, "2026.%02d.%02d", 1 + day / 28, 1 + day % 28);
      const Key date_key = AddKey(dates, date);
      // Noon of each day, 86400 s after the previous one.
      const int64_t start = kFirstDay + int64_t{day} * 86400;
      for (int session = 0; session < kSessionsPerDay; ++session) {
        const Key commands =
            AddKey(AddKey(date_key, "Session" + std::to_string(session)), "Commands");
        for (int name = 0; name < kNames; ++name) {
          const Key name_key = AddKey(commands, "Command" + std::to_string(name));
          for (int id = 1; id <= kIdsPerName; ++id) {
            // Key names run from 1 to 2000 within a session: name 3 with id 5 gives "65".
            const Key record = AddKey(name_key, std::to_string(name * kIdsPerName + id));
            // Only three values are written: Source as a DWORD, and Q StartTime and Q EndTime as
            // QWORDs. The lookups of "StartTime" and "EndTime" find no row.
            AddValue(record.id, "Source", platform::REG_DWORD, static_cast<uint64_t>(id % 18));
            AddValue(record.id, "Q StartTime", platform::REG_QWORD,
                     static_cast<uint64_t>(start + id));
            AddValue(record.id, "Q EndTime", platform::REG_QWORD,
                     static_cast<uint64_t>(start + id + 2));
          }
        }
      }
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // Folded into the store file now, so that no timed write pays for it.
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert_key_);
    sqlite3_finalize(insert_value_);
    sqlite3_close(db_);
  }

  Key AddKey(const Key& parent, const std::string& name) {
    // The folded path is built here because the path column is unique per key. The row id is taken
    // after the insert.
    const Key key{0, parent.path + std::string("\0\\", 2) + Folded(name)};
    const std::string stored = Utf16(name);
    const std::string fold = Folded(name);
    sqlite3_bind_int64(insert_key_, 1, parent.id);
    sqlite3_bind_blob(insert_key_, 2, stored.data(), static_cast<int>(stored.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert_key_, 3, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert_key_, 4, key.path.data(), static_cast<int>(key.path.size()),
                      SQLITE_TRANSIENT);
    sqlite3_step(insert_key_);
    sqlite3_reset(insert_key_);
    // The rowid of the row just inserted; children of this key use it as their parent.
    return Key{sqlite3_last_insert_rowid(db_), key.path};
  }

  void AddValue(int64_t key, const std::string& name, platform::DWORD type, uint64_t value) {
    const std::string stored = Utf16(name);
    const std::string fold = Folded(name);
    unsigned char bytes[8];
    // Little-endian bytes: 0x0102 becomes 02 01 00 .. and a DWORD keeps the first 4. Value in
    // RawWalk reads them back from the last byte down.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    sqlite3_bind_int64(insert_value_, 1, key);
    sqlite3_bind_blob(insert_value_, 2, stored.data(), static_cast<int>(stored.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert_value_, 3, fold.data(), static_cast<int>(fold.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_value_, 4, static_cast<int>(type));
    sqlite3_bind_blob(insert_value_, 5, bytes, type == platform::REG_QWORD ? 8 : 4,
                      SQLITE_TRANSIENT);
    sqlite3_step(insert_value_);
    sqlite3_reset(insert_value_);
  }

  int days_;
  std::string folder_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_key_ = nullptr;
  sqlite3_stmt* insert_value_ = nullptr;
};

// One store per day count, built on the first request and kept until exit. Use() runs on every
// call because the 3-day and 30-day runs alternate and the registry must point at the right
// folder.
BenchStore& Store(int days) {
  static std::map<int, std::unique_ptr<BenchStore>> stores;
  std::unique_ptr<BenchStore>& store = stores[days];
  if (!store) store = std::make_unique<BenchStore>(days);
  store->Use();
  return *store;
}

// The store is opened before the loop, so only the loading is timed.
void BM_Telemetry_LoadCommandData(benchmark::State& state) {
  const BenchStore& bench = Store(static_cast<int>(state.range(0)));
  RegistryStorage store;
  store.open();
  for (auto _ : state) {
    std::vector<CommandDataRecord> records = store.load_command_data();
    // Marks the run as failed when the loaded count differs from the filled total.
    if (static_cast<int64_t>(records.size()) != bench.records()) state.SkipWithError("count");
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * bench.records());
}
BENCHMARK(BM_Telemetry_LoadCommandData)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_Telemetry_LoadSessionData(benchmark::State& state) {
  Store(static_cast<int>(state.range(0)));
  RegistryStorage store;
  store.open();
  for (auto _ : state) {
    std::vector<SessionDataRecord> records = store.load_session_data();
    benchmark::DoNotOptimize(records);
  }
  // Items are sessions here: days times 5.
  state.SetItemsProcessed(state.iterations() * state.range(0) * kSessionsPerDay);
}
BENCHMARK(BM_Telemetry_LoadSessionData)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond);

// One command recorded in a session of its own in the filled store.
void BM_Telemetry_RecordCommand(benchmark::State& state) {
  Store(static_cast<int>(state.range(0)));
  set_telemetry_clock(&BenchNow);
  // 200 days past the first day lies beyond the 30 filled days, so recorded commands land under a
  // date key of their own.
  g_now = kFirstDay + 200 * 86400;
  RegistryStorage store;
  store.open();
  int32_t id = 0;
  for (auto _ : state) {
    // Names cycle through Command0 to Command99, and each iteration uses a new id.
    ++id;
    store.add_command(TOOLBAR, "Command" + std::to_string(id % kNames), id);
    store.set_command_end_time("Command" + std::to_string(id % kNames), id);
  }
  // Clears the bench clock before the date key is removed below.
  set_telemetry_clock(nullptr);
  // The store goes back to its fixed size for the benchmarks after this one.
  platform::RegDeleteTreeW(platform::HKEY_CURRENT_USER,
                           Wide(store.root_key() + "\\dates\\" + local_date_text(g_now)).c_str());
  // One item per iteration: one start and one end of a command.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Telemetry_RecordCommand)->Arg(3)->Arg(30);

// The same walk on a raw connection with the store's settings.
class RawWalk {
 public:
  explicit RawWalk(const std::string& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db_, 15000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Four statements prepared once and reused with reset: a key by path, children ordered by
    // fold, one child by fold, and a value by fold.
    Prepare("SELECT id FROM keys WHERE path=?1", &by_path_);
    Prepare("SELECT id,name FROM keys WHERE parent=?1 ORDER BY fold", &children_);
    Prepare("SELECT id FROM keys WHERE parent=?1 AND fold=?2", &child_);
    Prepare("SELECT type,data FROM vals WHERE key=?1 AND fold=?2", &value_);
  }
  ~RawWalk() {
    for (sqlite3_stmt* stmt : {by_path_, children_, child_, value_}) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  // Records found; each read like the store reads a command record.
  int64_t Walk() {
    // The walk goes from dates to each date, each session, its "Commands" key, each name and each
    // id, as the store nests command records.
    int64_t records = 0;
    const std::string path = DatesPath();
    sqlite3_bind_blob(by_path_, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    const int64_t dates =
        sqlite3_step(by_path_) == SQLITE_ROW ? sqlite3_column_int64(by_path_, 0) : -1;
    sqlite3_reset(by_path_);
    for (int64_t date : Children(dates)) {
      for (int64_t session : Children(date)) {
        const int64_t commands = Child(session, commands_fold_);
        for (int64_t name : Children(commands)) {
          for (const auto& id : ChildrenWithNames(name)) {
            int64_t number = 0;
            // Takes the byte at each even offset as one decimal digit. If those bytes are '6' and
            // '5', number = 6 * 10 + 5 = 65.
            for (std::size_t i = 0; i + 1 < id.second.size(); i += 2) {
              number = number * 10 + (id.second[i] - '0');
            }
            int64_t sum = number;
            // Five lookups per record, two of which find no row and add 0. The sum only keeps the
            // reads from being optimised away.
            for (const std::string& value : value_folds_) sum += Value(id.first, value);
            benchmark::DoNotOptimize(sum);
            ++records;
          }
        }
      }
    }
    return records;
  }

 private:
  void Prepare(const char* sql, sqlite3_stmt** stmt) {
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  }
  // Rows come in fold order. The name blob is copied before the reset, since SQLite's pointer to
  // it is only good until then.
  std::vector<std::pair<int64_t, std::string>> ChildrenWithNames(int64_t parent) {
    std::vector<std::pair<int64_t, std::string>> out;
    sqlite3_bind_int64(children_, 1, parent);
    while (sqlite3_step(children_) == SQLITE_ROW) {
      out.emplace_back(sqlite3_column_int64(children_, 0),
                       std::string(static_cast<const char*>(sqlite3_column_blob(children_, 1)),
                                   sqlite3_column_bytes(children_, 1)));
    }
    sqlite3_reset(children_);
    return out;
  }
  std::vector<int64_t> Children(int64_t parent) {
    std::vector<int64_t> out;
    for (const auto& child : ChildrenWithNames(parent)) out.push_back(child.first);
    return out;
  }
  // Returns -1 when no child has that fold. SQLITE_STATIC needs fold to outlive the reset; callers
  // pass members that do.
  int64_t Child(int64_t parent, const std::string& fold) {
    sqlite3_bind_int64(child_, 1, parent);
    sqlite3_bind_blob(child_, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_STATIC);
    const int64_t id = sqlite3_step(child_) == SQLITE_ROW ? sqlite3_column_int64(child_, 0) : -1;
    sqlite3_reset(child_);
    return id;
  }
  int64_t Value(int64_t key, const std::string& fold) {
    sqlite3_bind_int64(value_, 1, key);
    sqlite3_bind_blob(value_, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_STATIC);
    int64_t number = 0;
    if (sqlite3_step(value_) == SQLITE_ROW) {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(value_, 1));
      const int size = sqlite3_column_bytes(value_, 1);
      // Builds the number from the last byte down, reading the little-endian bytes written by
      // AddValue: 02 01 00 00 gives 0x0102. A missing row, or a blob longer than 8 bytes, gives 0.
      for (int i = size <= 8 ? size : 0; i-- > 0;) number = (number << 8) | bytes[i];
    }
    sqlite3_reset(value_);
    return number;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* by_path_ = nullptr;
  sqlite3_stmt* children_ = nullptr;
  sqlite3_stmt* child_ = nullptr;
  sqlite3_stmt* value_ = nullptr;
  // The folded names are computed once per RawWalk rather than once per lookup.
  const std::string commands_fold_ = Folded("Commands");
  const std::string value_folds_[5] = {Folded("Source"), Folded("StartTime"), Folded("Q StartTime"),
                                       Folded("EndTime"), Folded("Q EndTime")};
};

void BM_RawSqlite_CommandWalk(benchmark::State& state) {
  const BenchStore& bench = Store(static_cast<int>(state.range(0)));
  RawWalk raw(bench.File());
  for (auto _ : state) {
    // The same count check as BM_Telemetry_LoadCommandData, so both walks cover the same records.
    if (raw.Walk() != bench.records()) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * bench.records());
}
BENCHMARK(BM_RawSqlite_CommandWalk)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
