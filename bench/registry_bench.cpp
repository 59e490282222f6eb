// Registry settings beside raw SQLite on the same store file: a text read,
// a numeric read and a text write through the whole registry path (open the
// key, query or set, close), against prepared-statement point reads and
// writes on a connection with the store's own settings (WAL, synchronous
// NORMAL, the WAL's size limit, the busy time-out). Every write stores a
// value that changes every time. The fair reference of the settings write is
// the raw write of the value and its key's last-write time in one
// transaction; the raw write of the value alone is its lower bound. The store
// lives in a temporary folder, never the user's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "StoreNames.h"
#include "Types/Base/Registry.h"

namespace {

using tessaron_bench::Folded;
using TypesDll::Registry::ReadString;
using TypesDll::Registry::ReadValue;
using TypesDll::Registry::WriteString;
using TypesDll::Registry::WriteValue;

const char kKey[] = "Software\\Velorin\\Bench\\Settings";
const std::string kText(40, 't');

// The temporary store, filled once with 1000 text values and one number.
class BenchStore {
 public:
  BenchStore() {
    folder_ = (boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("registry-bench-%%%%-%%%%"))
                  .string();
    boost::filesystem::create_directories(folder_);
    ::setenv("TESSARON_REGISTRY_DIR", folder_.c_str(), 1);
    platform::ResetRegistryStores();
    for (int i = 0; i < 1000; ++i) {
      WriteString(platform::HKEY_CURRENT_USER, kKey, "v" + std::to_string(i), kText, 256);
    }
    WriteValue<int64_t>(kKey, "number", 1234567890123, 256);
  }
  ~BenchStore() {
    platform::ResetRegistryStores();
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder_, ec);
  }
  std::string File() const { return folder_ + "/HKEY_CURRENT_USER.sqlite"; }

 private:
  std::string folder_;
};

BenchStore& Store() {
  static BenchStore store;
  return store;
}

// A raw connection to the same store file with its statements prepared.
struct RawSqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_stmt* touch = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  std::string path = Folded(kKey);
  std::string name = Folded("v500");
  RawSqlite() {
    sqlite3_open_v2(Store().File().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_busy_timeout(db, 15000);
    // What the store sets on its own connection (the journal mode is kept in
    // the file; synchronous and the WAL's size limit are per connection).
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_size_limit=1048576", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db,
                       "SELECT data FROM vals WHERE key=(SELECT id FROM keys WHERE path=?1) "
                       "AND fold=?2",
                       -1, SQLITE_PREPARE_PERSISTENT, &read, nullptr);
    sqlite3_prepare_v3(db,
                       "UPDATE vals SET data=?3 WHERE key=(SELECT id FROM keys WHERE path=?1) "
                       "AND fold=?2",
                       -1, SQLITE_PREPARE_PERSISTENT, &write, nullptr);
    sqlite3_prepare_v3(db, "UPDATE keys SET last_write=?2 WHERE path=?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &touch, nullptr);
    sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
    sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
  }
  ~RawSqlite() {
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_finalize(touch);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_close(db);
  }
};

void BM_Registry_ReadString(benchmark::State& state) {
  Store();
  const bool expiry = state.range(0) != 0;
  for (auto _ : state) {
    std::string value = ReadString(platform::HKEY_CURRENT_USER, kKey, "v500", "", 256, expiry);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}
BENCHMARK(BM_Registry_ReadString)->Arg(0)->Arg(1);

void BM_Registry_ReadValue(benchmark::State& state) {
  Store();
  for (auto _ : state) {
    int64_t value = ReadValue<int64_t>(kKey, "number", 0, 256);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 8);
}
BENCHMARK(BM_Registry_ReadValue);

// kText with its last characters changed to the decimal of `counter`.
std::string ChangingText(uint64_t counter) {
  std::string text = kText;
  for (std::size_t i = text.size(); counter != 0 && i > 0; counter /= 10) {
    text[--i] = static_cast<char>('0' + counter % 10);
  }
  return text;
}

void BM_Registry_WriteString(benchmark::State& state) {
  Store();
  uint64_t counter = 0;
  for (auto _ : state) {
    bool ok = WriteString(platform::HKEY_CURRENT_USER, kKey, "v500", ChangingText(++counter), 256);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}
BENCHMARK(BM_Registry_WriteString);

void BM_RawSqlite_PointRead(benchmark::State& state) {
  Store();
  RawSqlite raw;
  for (auto _ : state) {
    sqlite3_bind_blob(raw.read, 1, raw.path.data(), static_cast<int>(raw.path.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(raw.read, 2, raw.name.data(), static_cast<int>(raw.name.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(raw.read) != SQLITE_ROW) state.SkipWithError("raw read failed");
    std::string value(static_cast<const char*>(sqlite3_column_blob(raw.read, 0)),
                      sqlite3_column_bytes(raw.read, 0));
    benchmark::DoNotOptimize(value);
    sqlite3_reset(raw.read);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}
BENCHMARK(BM_RawSqlite_PointRead);

// The stored form of a text: UTF-16LE with its terminator.
std::string StoredForm(const std::string& text) {
  std::string bytes;
  for (char c : text + '\0') {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// Runs a prepared statement that returns no rows; false when it failed.
bool Run(sqlite3_stmt* stmt) {
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  return done;
}

// The value alone: one statement in its own transaction.
void BM_RawSqlite_PointWrite_SamePragmas(benchmark::State& state) {
  Store();
  RawSqlite raw;
  uint64_t counter = 0;
  for (auto _ : state) {
    const std::string bytes = StoredForm(ChangingText(++counter));
    sqlite3_bind_blob(raw.write, 1, raw.path.data(), static_cast<int>(raw.path.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(raw.write, 2, raw.name.data(), static_cast<int>(raw.name.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(raw.write, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (!Run(raw.write)) state.SkipWithError("raw write failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}
BENCHMARK(BM_RawSqlite_PointWrite_SamePragmas);

// The same work as a settings write: in one transaction the value and the
// last-write time of its key, which every write of a value moves on (two
// pages of the store change, where the value alone changes one).
void BM_RawSqlite_PointWriteAndKeyTime_SamePragmas(benchmark::State& state) {
  Store();
  RawSqlite raw;
  uint64_t counter = 0;
  for (auto _ : state) {
    const std::string bytes = StoredForm(ChangingText(++counter));
    bool ok = Run(raw.begin);
    sqlite3_bind_blob(raw.write, 1, raw.path.data(), static_cast<int>(raw.path.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(raw.write, 2, raw.name.data(), static_cast<int>(raw.name.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(raw.write, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    ok = ok && Run(raw.write);
    sqlite3_bind_blob(raw.touch, 1, raw.path.data(), static_cast<int>(raw.path.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(raw.touch, 2, static_cast<sqlite3_int64>(counter));
    ok = ok && Run(raw.touch) && Run(raw.commit);
    if (!ok) state.SkipWithError("raw write failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}
BENCHMARK(BM_RawSqlite_PointWriteAndKeyTime_SamePragmas);

}  // namespace
