// Linux implementation of the registry facility on SQLite.
//
// Each root is one database:
//   keys(id, parent, name, fold, path, last_write)
//     name  the key's own name as UTF-16LE bytes, spelled as created;
//     fold  that name upper-cased, as UTF-16BE bytes, so that a byte-wise
//           comparison orders names without case by their UTF-16 units;
//     path  the folded names from the root down, joined by "\" (UTF-16BE);
//           the root key has the empty path. Unique, so opening a key is
//           one indexed look-up.
//   vals(id, key, name, fold, type, data)
//     id grows with every new value, so "ORDER BY id" is creation order.
// Keys use AUTOINCREMENT so the id of a deleted key is never given to a new
// one: a handle holds the id of the key it opened.
//
// Two connections per root per process, each behind its own mutex: one for
// writes and one for reads, so a write that waits for another process's lock
// stalls neither the other root nor reads of its own root. The handle table
// has a mutex of its own, held only briefly. SQLite's own locking (WAL, busy
// time-out, BEGIN IMMEDIATE for every write) orders the connections. Opening a store (and moving a
// bad one aside) happens under an exclusive flock of "<store>.lock", so two processes never both
// rename the same file.
#include "Types/Platform/RegistryStore.h"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Types/Platform/CodePage.h"

namespace platform {
namespace {

constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;

constexpr int kApplicationId = 0x54524547;  // "TREG"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 15000;
// Every kCheckpointFrames pages (4 KiB each; SQLite's own automatic
// checkpoint has the same period) the WAL is copied back into the store and
// made to start over at its beginning, waiting up to kRestartWaitMs for
// readers still in it. SQLite's own passive checkpoint does not start it
// over while other processes keep writing and reading, so it would grow
// without end. A WAL that starts over is cut back to kWalKeepBytes.
constexpr int kCheckpointFrames = 1000;
constexpr int kRestartWaitMs = 2000;
constexpr int kWalKeepBytes = 1 << 20;
constexpr uint32_t kRootKeyId = 1;

// Access bits that ask to change a key.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE |
                                0x00040000 /*WRITE_DAC*/ | 0x00080000 /*WRITE_OWNER*/;

using Units = std::u16string;

// ---- text -------------------------------------------------------------------

std::string ToAnsi(const Units& text) {
  std::wstring wide(text.begin(), text.end());
  return Utf16ToAnsi(wide.data(), wide.size());
}

// Upper-casing by the Unicode simple case mapping, one BMP unit at a time,
// as the Windows registry compares names. Surrogates stay as they are.
char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? unit - 0x20 : unit;
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return unit;
  wint_t upper = towupper_l(static_cast<wint_t>(unit), utf8);
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

void AppendLE(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

void AppendFoldedBE(std::string& out, char16_t unit) {
  unit = FoldUnit(unit);
  out.push_back(static_cast<char>(unit >> 8));
  out.push_back(static_cast<char>(unit & 0xFF));
}

std::string BytesLE(const Units& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) AppendLE(out, unit);
  return out;
}

std::string FoldedBE(const Units& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) AppendFoldedBE(out, unit);
  return out;
}

Units UnitsFromLE(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  Units out(size / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return out;
}

bool IsTextKind(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Splits a key path into its names. One trailing "\" is accepted; an empty
// name elsewhere, or one longer than 255 characters, makes the path invalid.
bool SplitPath(const Units& path, std::vector<Units>* names) {
  names->clear();
  if (path.empty()) return true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == Units::npos) end = path.size();
    if (end == start) {
      // Only the very end may be empty, and only after a separator.
      return end == path.size() && start > 0;
    }
    if (end - start > kMaxKeyNameLength) return false;
    names->push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

int64_t NowFileTime() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ns / 100 + 116444736000000000LL;
}

FILETIME ToFileTime(int64_t value) {
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return out;
}

LONG FromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
      return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// ---- one store ----------------------------------------------------------------

// Bytes bound as a blob without a copy into a string first.
struct RawBytes {
  const void* data;
  int size;
};

// A prepared statement with its parameters bound in order (1, 2, ...),
// reset (and its bindings cleared) when the guard goes away, so the next use
// starts clean and no read transaction stays open.
class Stmt {
 public:
  template <typename... Args>
  explicit Stmt(sqlite3_stmt* stmt, const Args&... args) : stmt_(stmt) {
    int index = 0;
    (Bind(++index, args), ...);
  }
  ~Stmt() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) {
    const void* blob = sqlite3_column_blob(stmt_, column);
    if (blob == nullptr) return std::string();
    return std::string(static_cast<const char*>(blob), sqlite3_column_bytes(stmt_, column));
  }
  Units Name(int column) {
    std::string bytes = Bytes(column);
    return UnitsFromLE(bytes.data(), bytes.size());
  }

 private:
  void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void Bind(int index, const RawBytes& raw) {
    sqlite3_bind_blob(stmt_, index, raw.size == 0 ? "" : raw.data, raw.size, SQLITE_TRANSIENT);
  }
  // Blobs are copied: callers often bind temporaries.
  void Bind(int index, const std::string& blob) {
    sqlite3_bind_blob(stmt_, index, blob.empty() ? "" : blob.data(), static_cast<int>(blob.size()),
                      SQLITE_TRANSIENT);
  }

  sqlite3_stmt* stmt_;
};

enum StatementId {
  kFindKey,
  kKeyExists,
  kInsertKey,
  kTouchKey,
  kKeyLastWrite,
  kGetValue,
  kUpsertValue,
  kDeleteValue,
  kEnumKey,
  kEnumValue,
  kKeyInfo,
  kValueInfo,
  kDeleteChildrenValues,
  kDeleteChildrenKeys,
  kDeleteKey,
  kDeleteAllValues,
  kDeleteAllKeys,
  kBegin,
  kCommit,
  kRollback,
  kStatementCount
};

const char* const kStatementSql[kStatementCount] = {
    "SELECT id FROM keys WHERE path=?1",
    "SELECT 1 FROM keys WHERE id=?1",
    "INSERT INTO keys(parent,name,fold,path,last_write) VALUES(?1,?2,?3,?4,?5)",
    "UPDATE keys SET last_write=?2 WHERE id=?1",
    "SELECT last_write FROM keys WHERE id=?1",
    "SELECT type,data FROM vals WHERE key=?1 AND fold=?2",
    "INSERT INTO vals(key,name,fold,type,data) VALUES(?1,?2,?3,?4,?5) "
    "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type,data=excluded.data",
    "DELETE FROM vals WHERE key=?1 AND fold=?2",
    "SELECT name,last_write FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "SELECT name,type,data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "SELECT count(*),coalesce(max(length(name)),0) FROM keys WHERE parent=?1",
    "SELECT count(*),coalesce(max(length(name)),0),coalesce(max(length(data)),0) "
    "FROM vals WHERE key=?1",
    "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE path>=?1 AND path<?2) "
    "OR key=?3",
    "DELETE FROM keys WHERE path>=?1 AND path<?2",
    "DELETE FROM keys WHERE id=?1",
    "DELETE FROM vals",
    "DELETE FROM keys WHERE id<>1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, path BLOB NOT NULL UNIQUE,"
    " last_write INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, fold);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
    " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "CREATE INDEX IF NOT EXISTS vals_by_order ON vals(key, id);";

// The schema's objects as SQLite records them (kind, name, table, SQL), in
// one text. SQLITE_DONE when they were read, else SQLite's failure.
int SchemaOf(sqlite3* db, std::string* out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT type,name,tbl_name,coalesce(sql,'') FROM sqlite_master "
                              "ORDER BY type,name",
                              -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  out->clear();
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int column = 0; column < 4; ++column) {
      const unsigned char* text = sqlite3_column_text(stmt, column);
      if (text != nullptr) out->append(reinterpret_cast<const char*>(text));
      out->push_back('\x1f');
    }
    out->push_back('\x1e');
  }
  sqlite3_finalize(stmt);
  return rc;
}

// The schema a store made by this code has: kSchema as SQLite records it
// (empty only when it could not be worked out).
const std::string& ExpectedSchema() {
  static const std::string* const schema = [] {
    auto* text = new std::string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) {
      if (SchemaOf(db, text) != SQLITE_DONE) text->clear();
    }
    sqlite3_close(db);
    return text;
  }();
  return *schema;
}

class Store {
 public:
  Store() = default;
  ~Store() { Close(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (or creates) the store file folder/file_name. A store that cannot
  // be written is opened read-only; one that does not exist and cannot be
  // created, or is bad and cannot be moved aside, leaves the store absent
  // (an empty root; writes denied). An empty folder leaves it absent too.
  // A store this user may read but SQLite cannot read in place (its WAL or
  // shared-memory file cannot be made or used here) is read from a private
  // copy; writes are then denied.
  // With `owner_only` the store and the files SQLite keeps beside it are
  // made readable and writable by their owner only.
  void Open(const std::string& folder, const std::string& file_name, bool owner_only);
  void Close();
  // True for a store read from a copy when the store has changed since the
  // copy was taken: it is to be opened again.
  bool Stale() const { return !signature_.empty() && SignatureOf(path_) != signature_; }

  bool writable() const { return db_ != nullptr && !read_only_; }
  bool present() const { return db_ != nullptr; }
  // Not 0 when the store could not be opened for a passing reason (busy, an
  // I/O failure); every operation then fails with it and the next use
  // tries again.
  LONG failure() const { return failure_; }

  sqlite3_stmt* Get(StatementId id) { return statements_[id]; }
  int64_t LastInsertId() { return sqlite3_last_insert_rowid(db_); }
  int Changes() { return sqlite3_changes(db_); }

  // Runs statement `id` with `args` bound, for statements that return no
  // rows; the Windows status of the step.
  template <typename... Args>
  LONG Exec(StatementId id, const Args&... args) {
    Stmt stmt(Get(id), args...);
    return FromSqlite(stmt.Step());
  }

  // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; rolls back when the body
  // fails. The body returns a Windows status. On a full disk the write is
  // tried once more after the WAL has been copied into the store and starts
  // over, since it then reuses its own file's space (so that deleting, which
  // frees space, still works); committed values are never at stake.
  template <typename Body>
  LONG Write(Body body, bool retry_when_full = true) {
    if (!writable()) return ERROR_ACCESS_DENIED;
    LONG status = Exec(kBegin);
    if (status != ERROR_SUCCESS) return status;
    status = body();
    if (status == ERROR_SUCCESS) {
      status = Exec(kCommit);
      if (status == ERROR_SUCCESS) return ERROR_SUCCESS;
    }
    const bool disk_full = sqlite3_errcode(db_) == SQLITE_FULL;
    Exec(kRollback);
    if (disk_full && retry_when_full && RestartWal()) return Write(body, false);
    return status;
  }

 private:
  // kBusy: failing right now for a passing reason; kNoAccess: SQLite may
  // not make or use the files it needs to read the store here.
  enum class FileState { kValid, kEmpty, kBad, kBusy, kNoAccess, kAbsent };
  bool OpenFile(const std::string& path, int flags);
  FileState Check();
  bool Initialise();
  bool Prepare();
  FileState OpenCopy();
  // Copies the whole WAL into the store so that the next write starts it
  // over; true when it held pages.
  bool RestartWal() {
    int log = 0;
    return sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_RESTART, &log, nullptr) ==
               SQLITE_OK &&
           log > 0;
  }
  // Identity, size and change time of the store file and of its WAL.
  static std::vector<int64_t> SignatureOf(const std::string& path);

  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  std::string path_;
  std::vector<int64_t> signature_;  // of the store when read into memory
  LONG failure_ = ERROR_SUCCESS;
  int gate_fd_ = -1;  // the open lock file; see CheckpointHook
  sqlite3_stmt* statements_[kStatementCount] = {};
};

bool Store::OpenFile(const std::string& path, int flags) {
  if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 0);
  return true;
}

Store::FileState Store::Check() {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  // Only a file that SQLite itself calls damaged or not a database is bad;
  // any other failure (busy, no shared memory, I/O) says nothing about it.
  auto single_int = [&](const char* sql, int64_t* out) {
    rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) *out = sqlite3_column_int64(stmt, 0);
      sqlite3_finalize(stmt);
    }
    return rc == SQLITE_ROW;
  };
  auto failure = [&]() {
    switch (rc & 0xFF) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return FileState::kBad;
      case SQLITE_CANTOPEN:
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        return FileState::kNoAccess;
      default:
        return FileState::kBusy;
    }
  };
  int64_t app_id = 0, objects = 0, version = 0;
  if (!single_int("PRAGMA application_id", &app_id)) return failure();
  if (!single_int("SELECT count(*) FROM sqlite_master", &objects)) return failure();
  if (app_id == 0 && objects == 0) return FileState::kEmpty;
  if (app_id != kApplicationId) return FileState::kBad;
  if (!single_int("PRAGMA user_version", &version)) return failure();
  if (version != kSchemaVersion) return FileState::kBad;
  // A damaged page anywhere would otherwise surface as failures later; the
  // settings store is small, so a quick structural check at open is cheap.
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return failure();
  rc = sqlite3_step(stmt);
  bool ok = false;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    ok = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) return failure();
  if (!ok) return FileState::kBad;
  // A file that carries our marks but not our tables, columns, indexes and
  // nothing else would fail every call: it is as bad as a damaged one.
  std::string schema;
  rc = SchemaOf(db_, &schema);
  if (rc != SQLITE_DONE) return failure();
  if (!ExpectedSchema().empty() && schema != ExpectedSchema()) return FileState::kBad;
  int64_t root = 0;
  if (!single_int("SELECT count(*) FROM keys WHERE id=1 AND path=x''", &root)) return failure();
  return root == 1 ? FileState::kValid : FileState::kBad;
}

bool Store::Initialise() {
  std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                    "INSERT OR IGNORE INTO keys(id,parent,name,fold,path,last_write) "
                    "VALUES(1,0,x'',x'',x''," +
                    std::to_string(NowFileTime()) +
                    ");"
                    "PRAGMA application_id=" +
                    std::to_string(kApplicationId) +
                    ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool Store::Prepare() {
  for (int i = 0; i < kStatementCount; ++i) {
    if (sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                           nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

// Called after every commit with the WAL's length in pages: checkpoints in
// place of SQLite's automatic checkpoint (see kCheckpointFrames). A
// checkpoint that cannot finish is no failure of the write, which has
// committed; a later commit tries again.
//
// `gate` points to the store's open lock file. Checkpoints of one store run
// one at a time across processes, and a writer whose commit finds the WAL
// long waits for the one already running instead of going on writing: a
// checkpoint that starts the WAL over needs the write lock, and writers that
// keep committing hold it nearly all the time, so without the wait it would
// give up while the WAL grows by many MB a second on a fast machine. A
// waiting writer holds no lock of the store, and the checkpoint that holds
// the gate waits at most kRestartWaitMs for each lock it needs.
int CheckpointHook(void* gate, sqlite3* db, const char* name, int frames) {
  if (frames < kCheckpointFrames) return SQLITE_OK;
  const int fd = *static_cast<const int*>(gate);
  const bool gated = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0 && !gated && errno == EWOULDBLOCK) {
    // Another connection checkpoints (or opens the store): wait until it is
    // done, then go on writing; the next long commit checkpoints if needed.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    ::flock(fd, LOCK_UN);
    return SQLITE_OK;
  }
  sqlite3_busy_timeout(db, kRestartWaitMs);
  sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (gated) ::flock(fd, LOCK_UN);
  return SQLITE_OK;
}

// Moves a store file that is not a valid store out of the way, with its WAL
// and shared-memory files (a stale WAL must never be replayed into a new
// store). The files are kept under a new name for inspection; that name never
// replaces an existing file, so stores moved aside in the same second (or by
// the same process) are all kept.
void MoveAside(const std::string& path) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, ".bad-%lld-%d", static_cast<long long>(std::time(nullptr)),
                static_cast<int>(::getpid()));
  static const char* const kParts[] = {"-wal", "-shm", ""};
  for (int number = 0; number < 1000; ++number) {
    std::string suffix = stamp;
    if (number > 0) suffix += "-" + std::to_string(number);
    bool free = true;
    struct stat info;
    for (const char* extra : kParts) {
      free = free && ::lstat((path + suffix + extra).c_str(), &info) != 0 && errno == ENOENT;
    }
    if (!free) continue;
    bool clash = false;
    for (const char* extra : kParts) {
      std::string from = path + extra;
      std::string to = path + suffix + extra;
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        continue;
      if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: the name was free
        // a moment ago, under the lock that serialises moving aside.
        ::rename(from.c_str(), to.c_str());
      } else if (errno == EEXIST) {
        clash = true;  // taken meanwhile: the rest goes under the next name
        break;
      }
    }
    if (!clash) return;
  }
}

std::vector<int64_t> Store::SignatureOf(const std::string& path) {
  std::vector<int64_t> signature;
  for (const char* extra : {"", "-wal"}) {
    struct stat info;
    if (::stat((path + extra).c_str(), &info) != 0) {
      signature.insert(signature.end(), {-1, errno, 0, 0, 0, 0});
    } else {
      signature.insert(
          signature.end(),
          {static_cast<int64_t>(info.st_dev), static_cast<int64_t>(info.st_ino),
           static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
           static_cast<int64_t>(info.st_mtim.tv_nsec), static_cast<int64_t>(info.st_ctim.tv_nsec)});
    }
  }
  return signature;
}

// Copies the file `from` to a new file `to`; 0 or the errno of the failure.
int CopyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int error = out < 0 ? errno : 0;
  char buffer[65536];
  while (error == 0) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t done = 0; done < got && error == 0;) {
      ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put >= 0) {
        done += put;
      } else if (errno != EINTR) {
        error = errno;
      }
    }
  }
  ::close(in);
  if (out >= 0) ::close(out);
  return error;
}

// Reads the store into memory through a private copy of the store file and
// its WAL, made in a new folder only this user can enter, so that SQLite
// reads every committed value (the WAL's included) even where it may not
// work beside the store. A copy taken while the store changed is taken
// again. The copy's files are gone when this returns.
Store::FileState Store::OpenCopy() {
  const char* temp = std::getenv("TMPDIR");
  std::string folder =
      std::string(temp != nullptr && *temp == '/' ? temp : "/tmp") + "/tessaron-registry-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return FileState::kBusy;
  const std::string copy = folder + "/store";
  auto remove_copy = [&] {
    for (const char* extra : {"", "-wal", "-shm", "-journal"}) ::unlink((copy + extra).c_str());
  };
  FileState state = FileState::kBusy;
  for (int attempt = 0; attempt < 5; ++attempt) {
    Close();
    remove_copy();
    std::vector<int64_t> before = SignatureOf(path_);
    int error = CopyFile(path_, copy);
    if (error == 0) {
      error = CopyFile(path_ + "-wal", copy + "-wal");
      if (error == ENOENT) error = 0;  // no WAL
    }
    if (error != 0) {
      state = error == ENOENT || error == EACCES ? FileState::kAbsent : FileState::kBusy;
      break;
    }
    if (SignatureOf(path_) != before) continue;
    if (!OpenFile(copy, SQLITE_OPEN_READWRITE)) break;
    read_only_ = true;
    state = Check();
    if (state != FileState::kValid && state != FileState::kEmpty) continue;
    // Into memory: the copy leaves WAL mode (its WAL goes into it) and is
    // read into an in-memory database of this connection.
    sqlite3_int64 size = 0;
    unsigned char* image = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      image = sqlite3_serialize(db_, "main", &size, 0);
    }
    Close();
    if (image == nullptr || !OpenFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) ||
        sqlite3_deserialize(db_, "main", image, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
            SQLITE_OK) {
      if (db_ == nullptr) sqlite3_free(image);  // else freed by the failed deserialize
      Close();
      state = FileState::kBusy;
      break;
    }
    signature_ = std::move(before);
    break;
  }
  if (state != FileState::kValid && state != FileState::kEmpty) Close();
  remove_copy();
  ::rmdir(folder.c_str());
  return state;
}

// False for a non-empty file that does not start with SQLite's header (a
// file shorter than the header would otherwise be taken for an empty
// database and overwritten).
bool LooksLikeDatabase(const std::string& path) {
  static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // missing: a new store; unreadable: left to SQLite
  char header[16];
  ssize_t got = ::read(fd, header, sizeof header);
  struct stat info;
  bool empty = ::fstat(fd, &info) == 0 && info.st_size == 0;
  ::close(fd);
  return empty || (got == static_cast<ssize_t>(sizeof header) &&
                   std::memcmp(header, kHeader, sizeof header) == 0);
}

// Makes the store at `path` (created empty when missing, which SQLite takes
// for a new store) and its WAL and shared-memory files, where they exist,
// readable and writable by their owner only. SQLite gives the files it makes
// beside a store the store's own mode. A file of another owner, and a
// symbolic link, are left as they are. Existing files are changed by path,
// never opened: closing a descriptor of a file would drop the POSIX locks
// that this process's SQLite connections hold on it, and another process
// would then take the shared memory for unused and start it over.
void KeepToOwner(const std::string& path) {
  const int created = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (created >= 0) ::close(created);  // new: no connection has it open
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info;
    if (::lstat((path + suffix).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
      ::chmod((path + suffix).c_str(), info.st_mode & 0700);
    }
  }
}

void Store::Open(const std::string& folder, const std::string& file_name, bool owner_only) {
  Close();
  failure_ = ERROR_SUCCESS;
  if (folder.empty()) return;
  const std::string path = folder + "/" + file_name;
  path_ = path;
  // Serialise opening across processes: only one of them may judge a file
  // bad and move it aside.
  std::string lock_path = path + ".lock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd >= 0) {
    while (::flock(lock_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  if (!LooksLikeDatabase(path)) MoveAside(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (owner_only) KeepToOwner(path);
    if (!OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
      // Neither writable nor creatable: a store that does not exist for
      // this user (reads find nothing, writes are denied).
      break;
    }
    // SQLite falls back to read-only when the file cannot be written (a
    // machine-wide store for an ordinary user): reads work, writes are
    // denied.
    read_only_ = sqlite3_db_readonly(db_, "main") == 1;
    FileState state = Check();
    if (state == FileState::kNoAccess) {
      // Reading a WAL store needs its WAL and shared-memory files, which
      // this user may not be able to make (a folder it cannot write) or use:
      // read a copy instead, taken afresh whenever the store changes.
      Close();
      state = OpenCopy();
    }
    if (state == FileState::kBad && !read_only_ && attempt == 0) {
      Close();
      MoveAside(path);
      continue;
    }
    if (state == FileState::kBusy || state == FileState::kNoAccess) {
      // Busy or failing right now: try again on the next use.
      failure_ = ERROR_BUSY;
      Close();
    } else if (state == FileState::kBad || state == FileState::kAbsent ||
               (state == FileState::kEmpty && read_only_)) {
      Close();  // nothing this user can read or repair
    } else {
      if (!read_only_) {
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("PRAGMA journal_size_limit=" + std::to_string(kWalKeepBytes)).c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_wal_hook(db_, CheckpointHook, &gate_fd_);
      }
      if ((state == FileState::kEmpty && !Initialise()) || !Prepare()) {
        failure_ = ERROR_REGISTRY_IO_FAILED;
        Close();
      }
    }
    break;
  }
  if (lock_fd >= 0) {
    ::flock(lock_fd, LOCK_UN);
    // A writable store keeps the lock file open as its checkpoint gate.
    if (writable()) {
      gate_fd_ = lock_fd;
    } else {
      ::close(lock_fd);
    }
  }
}

void Store::Close() {
  for (auto& stmt : statements_) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  if (gate_fd_ >= 0) ::close(gate_fd_);
  gate_fd_ = -1;
}

// ---- process-wide state ------------------------------------------------------

struct Handle {
  int root;          // 0 current user, 1 local machine
  int64_t key_id;    // row of the key
  std::string path;  // folded path from the root (UTF-16BE)
  REGSAM sam;
};

// What an operation does with its root's store: reads only, or writes (and
// reads inside its write transactions).
enum class Use { kRead = 0, kWrite = 1 };

// One connection to a root's store, opened on first use; `mu` guards it
// while an operation runs on it, opening included.
struct Connection {
  std::mutex mu;
  std::unique_ptr<Store> store;
};

struct Registry {
  std::mutex mu;  // guards the members below, never held while SQLite waits
  bool folders_known = false;
  std::string folder[2];
  std::unordered_map<uintptr_t, Handle> handles;
  uintptr_t next_handle = 0x10000;
  Connection connections[2][2];  // [root][use]
};

Registry& State() {
  static Registry* registry = new Registry();  // never destroyed: handles outlive statics
  return *registry;
}

const char* const kStoreFile[2] = {"HKEY_CURRENT_USER.sqlite", "HKEY_LOCAL_MACHINE.sqlite"};

void MakeFolders(const std::string& folder) {
  if (folder.empty()) return;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    ::mkdir(partial.c_str(), 0755);
  }
}

// The user's home folder: $HOME, else the account's entry; empty when
// neither is known.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return std::string();
}

void FindFolders(Registry& reg) {
  if (reg.folders_known) return;
  reg.folders_known = true;
  const char* relocated = std::getenv("TESSARON_REGISTRY_DIR");
  if (relocated != nullptr && *relocated != 0) {
    reg.folder[0] = reg.folder[1] = relocated;
    return;
  }
  // The current user's store is never put in a shared folder such as /tmp,
  // where another user could plant or read it: without a home folder it is
  // absent (reads find nothing, writes are denied).
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') {
    reg.folder[0] = std::string(config) + "/tessaron/registry";
  } else {
    std::string home = HomeFolder();
    reg.folder[0] = home.empty() ? std::string() : home + "/.config/tessaron/registry";
  }
  reg.folder[1] = "/var/lib/tessaron/registry";
}

// The store of `connection` (of `root`), opened on first use and opened
// again after a passing failure. Caller holds connection.mu, not reg.mu.
Store* StoreOf(Registry& reg, int root, Connection& connection) {
  std::unique_ptr<Store>& store = connection.store;
  if (!store || store->failure() != ERROR_SUCCESS || store->Stale()) {
    std::string folder;
    {
      std::lock_guard<std::mutex> lock(reg.mu);
      FindFolders(reg);
      folder = reg.folder[root];
    }
    // The user's own folders are created; the machine-wide one only when
    // this user may (as an installer run by an administrator would).
    MakeFolders(folder);
    store = std::make_unique<Store>();
    // The current user's settings are the user's alone, as that part of the
    // registry is on Windows: they may hold secrets such as service keys.
    store->Open(folder, kStoreFile[root], root == 0);
  }
  return store.get();
}

int RootIndex(HKEY key) {
  if (key == HKEY_CURRENT_USER) return 0;
  if (key == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

// Resolves `key` (a predefined root or an open key) and checks that it was
// opened with one of the access bits `need` (0: none needed).
LONG Lookup(Registry& reg, HKEY key, REGSAM need, Handle* handle) {
  int root = RootIndex(key);
  if (root >= 0) {
    *handle = Handle{root, kRootKeyId, std::string(), KEY_ALL_ACCESS};
  } else {
    std::lock_guard<std::mutex> lock(reg.mu);
    auto it = reg.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == reg.handles.end()) return ERROR_INVALID_HANDLE;
    *handle = it->second;
  }
  if (need != 0 && (handle->sam & need) == 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

HKEY AddHandle(Registry& reg, const Handle& handle) {
  std::lock_guard<std::mutex> lock(reg.mu);
  reg.next_handle += 4;
  reg.handles.emplace(reg.next_handle, handle);
  return reinterpret_cast<HKEY>(reg.next_handle);
}

// Runs body(reg, handle, store) once `key` is resolved and checked for the
// access bits `need` (see Lookup), on its root's connection for `use`, under
// that connection's lock; the body's status, or the look-up's failure.
template <typename Body>
LONG WithKey(HKEY key, REGSAM need, Body body, Use use = Use::kRead) {
  Registry& reg = State();
  Handle handle;
  LONG status = Lookup(reg, key, need, &handle);
  if (status != ERROR_SUCCESS) return status;
  Connection& connection = reg.connections[handle.root][static_cast<int>(use)];
  std::lock_guard<std::mutex> lock(connection.mu);
  Store* store = StoreOf(reg, handle.root, connection);
  status = store->failure();
  if (status != ERROR_SUCCESS) return status;
  return body(reg, handle, *store);
}

// The folded path of `base` followed by the first `count` of `names`.
std::string JoinPath(const std::string& base, const std::vector<Units>& names, std::size_t count) {
  std::string path = base;
  for (std::size_t i = 0; i < count; ++i) {
    if (!path.empty()) AppendFoldedBE(path, u'\\');
    path += FoldedBE(names[i]);
  }
  return path;
}

LONG FindKey(Store& store, const std::string& path, int64_t* id) {
  if (path.empty()) {
    *id = kRootKeyId;
    return ERROR_SUCCESS;
  }
  Stmt find(store.Get(kFindKey), path);
  int rc = find.Step();
  if (rc == SQLITE_ROW) {
    *id = find.Int(0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : FromSqlite(rc);
}

// Moves the key's last-write time on to now.
LONG Touch(Store& store, int64_t id) { return store.Exec(kTouchKey, id, NowFileTime()); }

// Creates the keys of `names` below the key at `base` that do not exist yet; sets
// `*id` to the last one and `*created` when any was new. Inside a write.
LONG CreatePath(Store& store, const std::string& base, const std::vector<Units>& names, int64_t* id,
                bool* created) {
  int64_t parent = 0;
  LONG status = FindKey(store, base, &parent);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : status;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path = JoinPath(base, names, i + 1);
    int64_t child = 0;
    status = FindKey(store, path, &child);
    if (status == ERROR_FILE_NOT_FOUND) {
      int64_t now = NowFileTime();
      status = store.Exec(kInsertKey, parent, BytesLE(names[i]), FoldedBE(names[i]), path, now);
      if (status != ERROR_SUCCESS) return status;
      child = store.LastInsertId();
      status = store.Exec(kTouchKey, parent, now);
      *created = true;
    }
    if (status != ERROR_SUCCESS) return status;
    parent = child;
  }
  *id = parent;
  return ERROR_SUCCESS;
}

// Opens root\sub_key, or with `create` creates what is missing of it.
LONG OpenKey(HKEY root, const Units& sub_key, REGSAM sam, bool create, HKEY* result,
             DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // HKEY_CLASSES_ROOT is the merged view of the classes branch of both
  // roots, as on Windows: a key opens from the current user's branch when it
  // is there, else from the machine's; a missing key is created in the
  // current user's.
  if (root == HKEY_CLASSES_ROOT) {
    Units path = u"Software\\Classes";
    if (!sub_key.empty()) path += u'\\' + sub_key;
    const LONG status = OpenKey(HKEY_CURRENT_USER, path, sam, create, result, disposition);
    if (status != ERROR_FILE_NOT_FOUND || create) return status;
    return OpenKey(HKEY_LOCAL_MACHINE, path, sam, false, result, disposition);
  }
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](Registry& reg, const Handle& base, Store& store) {
        Handle handle{base.root, kRootKeyId, JoinPath(base.path, names, names.size()), sam};
        bool created = false;
        LONG status;
        if (create && store.writable()) {
          status = store.Write(
              [&] { return CreatePath(store, base.path, names, &handle.key_id, &created); });
        } else {
          if (store.present()) {
            status = FindKey(store, handle.path, &handle.key_id);
          } else {
            status = handle.path.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
          }
          // A store this user cannot write: an existing key opens for reading;
          // asking to write, or to create a missing key, is denied.
          if (!store.writable() && ((status == ERROR_SUCCESS && (sam & kWriteAccess) != 0) ||
                                    (status == ERROR_FILE_NOT_FOUND && create))) {
            status = ERROR_ACCESS_DENIED;
          }
        }
        if (status != ERROR_SUCCESS) return status;
        if (disposition != nullptr) {
          *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        *result = AddHandle(reg, handle);
        return ERROR_SUCCESS;
      },
      create ? Use::kWrite : Use::kRead);
}

// Copies `bytes` out under the Windows buffer rules.
LONG Deliver(const std::string& bytes, DWORD type, DWORD* type_out, uint8_t* data, DWORD* size) {
  if (type_out != nullptr) *type_out = type;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (size == nullptr) return ERROR_SUCCESS;
  if (bytes.size() > 0xFFFFFFFFu) return ERROR_OUTOFMEMORY;
  DWORD needed = static_cast<DWORD>(bytes.size());
  if (data == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

// The bytes a caller sees: text kinds in the ANSI code page for the narrow
// functions, everything else as stored.
std::string View(const std::string& stored, DWORD type, bool narrow) {
  if (!narrow || !IsTextKind(type)) return stored;
  return ToAnsi(UnitsFromLE(stored.data(), stored.size()));
}

// Every query reads the store afresh, so it gives the value as committed at
// that moment, as the Windows registry does.
LONG QueryValue(HKEY key, const Units& name, bool narrow, DWORD* type, uint8_t* data, DWORD* size) {
  if (name.size() > kMaxValueNameLength) return ERROR_FILE_NOT_FOUND;
  std::string bytes;
  DWORD kind = REG_NONE;
  LONG status = WithKey(key, KEY_QUERY_VALUE, [&](Registry&, const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_FILE_NOT_FOUND;
    Stmt get(store.Get(kGetValue), handle.key_id, FoldedBE(name));
    int rc = get.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    kind = static_cast<DWORD>(get.Int(0));
    bytes = get.Bytes(1);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  return Deliver(View(bytes, kind, narrow), kind, type, data, size);
}

// The checks of a value to set that come before the store is touched.
LONG CheckValue(const Units& name, const uint8_t* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // SQLite takes blob sizes as int; larger values are refused, not cut.
  if (size > static_cast<DWORD>(std::numeric_limits<int>::max())) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// Creates or replaces the value of the key `id` and moves the key's
// last-write time on. Inside a write.
LONG StoreValue(Store& store, int64_t id, const Units& name, DWORD type, const uint8_t* data,
                DWORD size) {
  LONG set = store.Exec(kUpsertValue, id, BytesLE(name), FoldedBE(name), static_cast<int64_t>(type),
                        RawBytes{data, static_cast<int>(size)});
  return set == ERROR_SUCCESS ? Touch(store, id) : set;
}

LONG SetValue(HKEY key, const Units& name, DWORD type, const uint8_t* data, DWORD size) {
  const LONG checked = CheckValue(name, data, size);
  if (checked != ERROR_SUCCESS) return checked;
  return WithKey(
      key, KEY_SET_VALUE,
      [&](Registry&, const Handle& handle, Store& store) {
        return store.Write([&]() -> LONG {
          {
            Stmt exists(store.Get(kKeyExists), handle.key_id);
            int rc = exists.Step();
            if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
            if (rc != SQLITE_ROW) return FromSqlite(rc);
          }
          return StoreValue(store, handle.key_id, name, type, data, size);
        });
      },
      Use::kWrite);
}

// Sets a value of root\sub_key, creating the key and what is missing above
// it first, all in one transaction.
LONG SetKeyValue(HKEY root, const Units& sub_key, const Units& name, DWORD type,
                 const uint8_t* data, DWORD size) {
  const LONG checked = CheckValue(name, data, size);
  if (checked != ERROR_SUCCESS) return checked;
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](Registry&, const Handle& base, Store& store) {
        return store.Write([&]() -> LONG {
          int64_t id = 0;
          LONG status = FindKey(store, JoinPath(base.path, names, names.size()), &id);
          if (status == ERROR_FILE_NOT_FOUND) {
            bool created = false;
            status = CreatePath(store, base.path, names, &id, &created);
          }
          if (status != ERROR_SUCCESS) return status;
          return StoreValue(store, id, name, type, data, size);
        });
      },
      Use::kWrite);
}

LONG DeleteValue(HKEY key, const Units& name) {
  return WithKey(
      key, KEY_SET_VALUE,
      [&](Registry&, const Handle& handle, Store& store) {
        if (!store.present()) return ERROR_FILE_NOT_FOUND;
        return store.Write([&]() -> LONG {
          LONG deleted = store.Exec(kDeleteValue, handle.key_id, FoldedBE(name));
          if (deleted != ERROR_SUCCESS) return deleted;
          if (store.Changes() == 0) return ERROR_FILE_NOT_FOUND;
          return Touch(store, handle.key_id);
        });
      },
      Use::kWrite);
}

// Deletes the key at the folded `path` (`names` below `base`) with
// everything below it; without names the key itself stays, emptied. Inside
// a write.
LONG DeleteTreeIn(Store& store, const std::string& base, const std::vector<Units>& names) {
  const std::string path = JoinPath(base, names, names.size());
  int64_t id = 0;
  LONG result = FindKey(store, path, &id);
  if (result != ERROR_SUCCESS) return result;
  if (path.empty()) {
    // Everything below the root and its values; the root stays.
    result = store.Exec(kDeleteAllValues);
    if (result == ERROR_SUCCESS) result = store.Exec(kDeleteAllKeys);
    return result == ERROR_SUCCESS ? Touch(store, id) : result;
  }
  // Every path strictly below `path` lies in [path "\", path "]").
  std::string low = path;
  std::string high = path;
  AppendFoldedBE(low, u'\\');
  AppendFoldedBE(high, u']');
  result = store.Exec(kDeleteChildrenValues, low, high, id);
  if (result == ERROR_SUCCESS) result = store.Exec(kDeleteChildrenKeys, low, high);
  if (result != ERROR_SUCCESS || names.empty()) {
    return result == ERROR_SUCCESS ? Touch(store, id) : result;
  }
  result = store.Exec(kDeleteKey, id);
  if (result != ERROR_SUCCESS) return result;
  // The parent's last-write time moves on.
  int64_t parent = 0;
  if (FindKey(store, JoinPath(base, names, names.size() - 1), &parent) != ERROR_SUCCESS) {
    return ERROR_SUCCESS;
  }
  return Touch(store, parent);
}

LONG DeleteTree(HKEY root, const Units& sub_key) {
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](Registry&, const Handle& base, Store& store) {
        if (!store.present()) return names.empty() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return store.Write([&] { return DeleteTreeIn(store, base.path, names); });
      },
      Use::kWrite);
}

// One sub-key (name, last-write time) or value (name, kind, data) of an
// enumeration.
struct Entry {
  Units name;
  int64_t last_write = 0;
  DWORD type = REG_NONE;
  std::string data;
};

LONG EnumEntry(HKEY key, DWORD index, bool value, Entry* entry) {
  const REGSAM need = value ? KEY_QUERY_VALUE : KEY_ENUMERATE_SUB_KEYS;
  return WithKey(key, need, [&](Registry&, const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_NO_MORE_ITEMS;
    Stmt row(store.Get(value ? kEnumValue : kEnumKey), handle.key_id, static_cast<int64_t>(index));
    int rc = row.Step();
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    entry->name = row.Name(0);
    if (value) {
      entry->type = static_cast<DWORD>(row.Int(1));
      entry->data = row.Bytes(2);
    } else {
      entry->last_write = row.Int(1);
    }
    return ERROR_SUCCESS;
  });
}

// ---- the narrow and wide forms -------------------------------------------------

// Names as the functions take them: wide text as UTF-16 units, narrow text
// in the ANSI code page. Null is the empty name.
Units ToUnits(const wchar_t* text) {
  Units out;
  if (text == nullptr) return out;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

Units ToUnits(const char* text) {
  if (text == nullptr) return Units();
  std::wstring wide = AnsiToUtf16(text, std::strlen(text));
  return Units(wide.begin(), wide.end());
}

// A name as the functions give it back.
template <typename Char>
std::basic_string<Char> FromUnits(const Units& name) {
  if constexpr (sizeof(Char) == 1) {
    return ToAnsi(name);
  } else {
    return std::wstring(name.begin(), name.end());
  }
}

// Gives `name` under the enumeration buffer rules: *size holds the buffer's
// characters (terminator included) and receives the name's length.
template <typename Char>
LONG DeliverName(const std::basic_string<Char>& name, Char* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  if (name.size() >= *size) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

template <typename Char>
LONG QueryValueOf(HKEY key, const Char* name, DWORD* type, uint8_t* data, DWORD* size) {
  return QueryValue(key, ToUnits(name), sizeof(Char) == 1, type, data, size);
}

template <typename Char>
LONG EnumKeyOf(HKEY key, DWORD index, Char* name, DWORD* name_size, DWORD* class_size,
               FILETIME* last_write) {
  Entry entry;
  LONG status = EnumEntry(key, index, false, &entry);
  if (status != ERROR_SUCCESS) return status;
  if (last_write != nullptr) *last_write = ToFileTime(entry.last_write);
  if (class_size != nullptr) *class_size = 0;
  return DeliverName(FromUnits<Char>(entry.name), name, name_size);
}

template <typename Char>
LONG EnumValueOf(HKEY key, DWORD index, Char* name, DWORD* name_size, DWORD* type, uint8_t* data,
                 DWORD* data_size) {
  Entry entry;
  LONG status = EnumEntry(key, index, true, &entry);
  if (status != ERROR_SUCCESS) return status;
  status = DeliverName(FromUnits<Char>(entry.name), name, name_size);
  if (status != ERROR_SUCCESS) return status;
  return Deliver(View(entry.data, entry.type, sizeof(Char) == 1), entry.type, type, data,
                 data_size);
}

}  // namespace

LONG RegOpenKeyExW(HKEY root, const wchar_t* sub_key, DWORD /*options*/, REGSAM sam, HKEY* result) {
  return OpenKey(root, ToUnits(sub_key), sam, false, result, nullptr);
}

LONG RegOpenKeyExA(HKEY root, const char* sub_key, DWORD /*options*/, REGSAM sam, HKEY* result) {
  return OpenKey(root, ToUnits(sub_key), sam, false, result, nullptr);
}

LONG RegCreateKeyExW(HKEY root, const wchar_t* sub_key, DWORD /*reserved*/,
                     const wchar_t* /*class_name*/, DWORD /*options*/, REGSAM sam,
                     const void* /*security*/, HKEY* result, DWORD* disposition) {
  return OpenKey(root, ToUnits(sub_key), sam, true, result, disposition);
}

LONG RegCreateKeyExA(HKEY root, const char* sub_key, DWORD /*reserved*/, const char* /*class_name*/,
                     DWORD /*options*/, REGSAM sam, const void* /*security*/, HKEY* result,
                     DWORD* disposition) {
  return OpenKey(root, ToUnits(sub_key), sam, true, result, disposition);
}

LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* /*reserved*/, DWORD* type,
                      uint8_t* data, DWORD* size) {
  return QueryValueOf(key, name, type, data, size);
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD* /*reserved*/, DWORD* type, uint8_t* data,
                      DWORD* size) {
  return QueryValueOf(key, name, type, data, size);
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD /*reserved*/, DWORD type,
                    const uint8_t* data, DWORD size) {
  return SetValue(key, ToUnits(name), type, data, size);
}

// Calls set(data, size) with the data as the store keeps it: text kinds from
// the ANSI code page to UTF-16, as the narrow functions take them.
template <typename Set>
LONG WithNarrowData(DWORD type, const uint8_t* data, DWORD size, Set set) {
  if (IsTextKind(type) && data != nullptr) {
    std::wstring wide = AnsiToUtf16(reinterpret_cast<const char*>(data), size);
    std::string bytes = BytesLE(Units(wide.begin(), wide.end()));
    if (bytes.size() > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
    return set(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  return set(data, size);
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD /*reserved*/, DWORD type, const uint8_t* data,
                    DWORD size) {
  return WithNarrowData(type, data, size, [&](const uint8_t* bytes, DWORD length) {
    return SetValue(key, ToUnits(name), type, bytes, length);
  });
}

LONG RegSetKeyValueW(HKEY root, const wchar_t* sub_key, const wchar_t* name, DWORD type,
                     const uint8_t* data, DWORD size) {
  return SetKeyValue(root, ToUnits(sub_key), ToUnits(name), type, data, size);
}

LONG RegSetKeyValueA(HKEY root, const char* sub_key, const char* name, DWORD type,
                     const uint8_t* data, DWORD size) {
  return WithNarrowData(type, data, size, [&](const uint8_t* bytes, DWORD length) {
    return SetKeyValue(root, ToUnits(sub_key), ToUnits(name), type, bytes, length);
  });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name) { return DeleteValue(key, ToUnits(name)); }

LONG RegDeleteValueA(HKEY key, const char* name) { return DeleteValue(key, ToUnits(name)); }

LONG RegDeleteTreeW(HKEY root, const wchar_t* sub_key) {
  return DeleteTree(root, ToUnits(sub_key));
}

LONG RegDeleteTreeA(HKEY root, const char* sub_key) { return DeleteTree(root, ToUnits(sub_key)); }

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD* /*reserved*/,
                   wchar_t* /*class_name*/, DWORD* class_size, FILETIME* last_write) {
  return EnumKeyOf(key, index, name, name_size, class_size, last_write);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                   char* /*class_name*/, DWORD* class_size, FILETIME* last_write) {
  return EnumKeyOf(key, index, name, name_size, class_size, last_write);
}

LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD* /*reserved*/,
                   DWORD* type, uint8_t* data, DWORD* data_size) {
  return EnumValueOf(key, index, name, name_size, type, data, data_size);
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                   DWORD* type, uint8_t* data, DWORD* data_size) {
  return EnumValueOf(key, index, name, name_size, type, data, data_size);
}

LONG RegQueryInfoKeyW(HKEY key, wchar_t* class_name, DWORD* class_size, DWORD* /*reserved*/,
                      DWORD* sub_keys, DWORD* max_sub_key_len, DWORD* max_class_len, DWORD* values,
                      DWORD* max_value_name_len, DWORD* max_value_len, DWORD* security_size,
                      FILETIME* last_write) {
  int64_t key_count = 0, key_name = 0, value_count = 0, value_name = 0, value_size = 0;
  int64_t written = 0;
  LONG status = WithKey(key, KEY_QUERY_VALUE, [&](Registry&, const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_SUCCESS;  // an empty root
    Stmt keys(store.Get(kKeyInfo), handle.key_id);
    int rc = keys.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    key_count = keys.Int(0);
    key_name = keys.Int(1) / 2;
    Stmt vals(store.Get(kValueInfo), handle.key_id);
    rc = vals.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    value_count = vals.Int(0);
    value_name = vals.Int(1) / 2;
    value_size = vals.Int(2);
    Stmt when(store.Get(kKeyLastWrite), handle.key_id);
    rc = when.Step();
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    written = when.Int(0);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (class_name != nullptr && class_size != nullptr && *class_size > 0) class_name[0] = 0;
  if (class_size != nullptr) *class_size = 0;
  if (sub_keys != nullptr) *sub_keys = static_cast<DWORD>(key_count);
  if (max_sub_key_len != nullptr) *max_sub_key_len = static_cast<DWORD>(key_name);
  if (max_class_len != nullptr) *max_class_len = 0;
  if (values != nullptr) *values = static_cast<DWORD>(value_count);
  if (max_value_name_len != nullptr) *max_value_name_len = static_cast<DWORD>(value_name);
  if (max_value_len != nullptr) *max_value_len = static_cast<DWORD>(value_size);
  if (security_size != nullptr) *security_size = 0;
  if (last_write != nullptr) *last_write = ToFileTime(written);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0 || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) return ERROR_SUCCESS;
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  return reg.handles.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}

std::string RegistryStoreFolder() {
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  FindFolders(reg);
  return reg.folder[0];
}

void ResetRegistryStores() {
  Registry& reg = State();
  for (auto& root : reg.connections) {
    for (Connection& connection : root) {
      std::lock_guard<std::mutex> lock(connection.mu);
      connection.store.reset();
    }
  }
  std::lock_guard<std::mutex> lock(reg.mu);
  reg.handles.clear();
  reg.folders_known = false;
}

}  // namespace platform
