// One root of the settings store: an SQLite database file, opened with its
// recovery (a file that is not a valid store, as reading it again confirms,
// is moved aside and a new one started; a store this user cannot work
// beside is read from a copy), its prepared statements and its write
// transactions. Internal to the registry facility.
//
// Each root is one database:
//   keys(id, parent, name, fold, path, last_write)
//     name  the key's own name as UTF-16LE bytes, spelled as created;
//     fold  that name folded (RegistryNames.h), as UTF-16BE bytes, so that
//           a byte-wise comparison orders names without case;
//     path  the folded names from the root down, joined by "\"; the root
//           key (id 1) has the empty path. Unique, so opening a key is one
//           indexed look-up.
//     Index keys_by_parent(parent, fold): a key's sub-keys in name order.
//   vals(id, key, name, fold, type, data)
//     id grows with every new value, so "ORDER BY id" is creation order
//     (index vals_by_order(key, id)); replacing a value keeps its row.
// Keys use AUTOINCREMENT so the id of a deleted key is never given to a new
// one: a handle holds the id of the key it opened.
// Nor is the id of a deleted value given again, so a walk that stood on it
// finds the values set after it (a value deleted and set again is a new
// value, last in the order). The values table has no AUTOINCREMENT (stores
// keep the tables they were made with, so that every version of this code
// opens them), so the statements keep the same mark by hand: the row
// "vals" of sqlite_sequence (SQLite's table of such marks) is raised to
// the largest id before any value is deleted, and a new value's id lies
// above both the mark and the largest id. A store without that row (made
// before the mark was kept) gets it at its first delete.
//
// A Store is not thread-safe; its owner serialises every use.
#ifndef TYPES_PLATFORM_INTERNAL_REGISTRYDATABASE_H_
#define TYPES_PLATFORM_INTERNAL_REGISTRYDATABASE_H_

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/LockWait.h"
#include "Types/Platform/internal/OutOfMemoryStatus.h"
#include "Types/Platform/internal/RegistryNames.h"

// SQLite's functions that give a result code, declared again so that the
// compiler refuses a call whose result is dropped: every code of the store
// is acted on where it comes back (see Checked below). A call whose result
// is deliberately not acted on says so with a cast to void and a comment.
extern "C" {
[[nodiscard]] int sqlite3_open(const char*, sqlite3**);
[[nodiscard]] int sqlite3_open_v2(const char*, sqlite3**, int, const char*);
[[nodiscard]] int sqlite3_close(sqlite3*);
[[nodiscard]] int sqlite3_close_v2(sqlite3*);
[[nodiscard]] int sqlite3_exec(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*,
                               char**);
[[nodiscard]] int sqlite3_prepare_v2(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
[[nodiscard]] int sqlite3_prepare_v3(sqlite3*, const char*, int, unsigned int, sqlite3_stmt**,
                                     const char**);
[[nodiscard]] int sqlite3_bind_blob(sqlite3_stmt*, int, const void*, int, void (*)(void*));
[[nodiscard]] int sqlite3_bind_blob64(sqlite3_stmt*, int, const void*, sqlite3_uint64,
                                      void (*)(void*));
[[nodiscard]] int sqlite3_bind_double(sqlite3_stmt*, int, double);
[[nodiscard]] int sqlite3_bind_int(sqlite3_stmt*, int, int);
[[nodiscard]] int sqlite3_bind_int64(sqlite3_stmt*, int, sqlite3_int64);
[[nodiscard]] int sqlite3_bind_null(sqlite3_stmt*, int);
[[nodiscard]] int sqlite3_bind_text(sqlite3_stmt*, int, const char*, int, void (*)(void*));
[[nodiscard]] int sqlite3_bind_text64(sqlite3_stmt*, int, const char*, sqlite3_uint64,
                                      void (*)(void*), unsigned char);
[[nodiscard]] int sqlite3_bind_value(sqlite3_stmt*, int, const sqlite3_value*);
[[nodiscard]] int sqlite3_bind_zeroblob(sqlite3_stmt*, int, int);
[[nodiscard]] int sqlite3_bind_zeroblob64(sqlite3_stmt*, int, sqlite3_uint64);
[[nodiscard]] int sqlite3_step(sqlite3_stmt*);
[[nodiscard]] int sqlite3_reset(sqlite3_stmt*);
[[nodiscard]] int sqlite3_clear_bindings(sqlite3_stmt*);
[[nodiscard]] int sqlite3_finalize(sqlite3_stmt*);
[[nodiscard]] int sqlite3_busy_timeout(sqlite3*, int);
[[nodiscard]] int sqlite3_extended_result_codes(sqlite3*, int);
[[nodiscard]] int sqlite3_wal_checkpoint(sqlite3*, const char*);
[[nodiscard]] int sqlite3_wal_checkpoint_v2(sqlite3*, const char*, int, int*, int*);
[[nodiscard]] unsigned char* sqlite3_serialize(sqlite3*, const char*, sqlite3_int64*, unsigned int);
[[nodiscard]] int sqlite3_deserialize(sqlite3*, const char*, unsigned char*, sqlite3_int64,
                                      sqlite3_int64, unsigned);
}

namespace platform {
namespace registry {

constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr int64_t kRootKeyId = 1;

// SQLite's busy time-out on every connection of a store, in milliseconds:
// the longest one step waits for a lock of the store that another process
// holds.
constexpr int kBusyTimeoutMs = 15000;

// How long an opening of a store (Store::Open, a first write's included),
// and a commit that finds the WAL long, wait for the store's lock file
// ("<store>.lock", an exclusive flock) while another process holds it, in
// milliseconds; once such a wait has run out, kStalledLockWaitMs, until
// this process takes that lock again (WaitForLock, LockWait.h). The busy
// time-out: each of the holder's own waits for the store's locks ends
// within it (a checkpoint's within kRestartWaitMs), so a holder that runs
// is given as long as SQLite gives a writer, and one that is stopped costs
// another process as long as a stopped writer does, and only once. An
// opening that gives up fails as a busy store (ERROR_BUSY) and is tried
// again at the next use; a commit that gives up goes on without
// checkpointing.
constexpr int kStoreLockWaitMs = kBusyTimeoutMs;

// For tests: the wait for the store's lock file lasts `milliseconds` in
// place of kStoreLockWaitMs (0 restores it); and `hook` (null: none) runs
// on the waiting thread, with the lock file's status, each time an opening
// or a commit finds that lock held by another process, or refused with
// ENOLCK, and is about to wait for it; the lock is asked for again at once
// after it. Set them only while no store is used on another thread.
void SetStoreLockWaitForTesting(int milliseconds);
void SetStoreLockWaitHook(LockWaitHook hook);

// Every result code of SQLite that the store acts on comes through one of
// the forms below, which the compiler will not let a caller ignore: a failed
// bind, step or open is the failure of the operation that made it, never an
// empty result or a key that is not there.
//
// Running out of memory inside SQLite is running out of memory like any
// other in this layer: it raises std::bad_alloc (RaiseIfSqliteOutOfMemory),
// which leaves the operation as a whole (a write's transaction rolled back,
// a store that was being opened left to be opened again at the next use).
// `rc` itself, once RaiseIfSqliteOutOfMemory has passed it.
[[nodiscard]] int Checked(int rc);

// The Windows status of an SQLite result code (running out of memory
// raises, as Checked does).
[[nodiscard]] LONG FromSqlite(int rc);

// Now, in 100-nanosecond intervals since 1601-01-01 UTC.
int64_t NowFileTime();

// Bytes bound as a blob without a copy into a string first.
struct RawBytes {
  const void* data;
  int size;
};

// Owners of SQLite's statements and connections. Every statement and
// connection goes into one the moment SQLite gives it, through
// PrepareStatement and OpenConnection, so that whatever leaves the scope
// (memory running out included) finalises or closes it. A connection's
// owner closes it once its last statement is finalised, whichever owner
// goes first: a connection left open would keep its files' descriptors for
// the rest of the process.
// What finalizing and closing give back was acted on where it came about
// (a step's failure) or cannot fail (closing with sqlite3_close_v2).
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { (void)sqlite3_finalize(stmt); }
};
using StatementOwner = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
struct CloseConnection {
  void operator()(sqlite3* db) const { (void)sqlite3_close_v2(db); }
};
using ConnectionOwner = std::unique_ptr<sqlite3, CloseConnection>;

// Prepares `sql` on `db` into `stmt` (which releases what it held first);
// SQLite's result (Checked).
[[nodiscard]] int PrepareStatement(sqlite3* db, const char* sql, unsigned flags,
                                   StatementOwner* stmt);
// Opens the database `path` into `db` (which closes what it held first); a
// connection that failed to open is held too, as SQLite gives one to close.
// SQLite's result (Checked).
[[nodiscard]] int OpenConnection(const char* path, int flags, ConnectionOwner* db);
// Runs the statements of `sql` on `db`; SQLite's result (Checked).
[[nodiscard]] int ExecSql(sqlite3* db, const char* sql);

// The image of a database as sqlite3_serialize gives it, owned from the
// call on.
struct FreeImage {
  void operator()(unsigned char* image) const { sqlite3_free(image); }
};
using ImageOwner = std::unique_ptr<unsigned char, FreeImage>;
// Takes the image of `db`'s main database into `image` (which frees what
// it held first) and its size in bytes into `size`; true when it was
// taken. An empty database has no image: it gives true with a null image
// and a size of 0. Running out of memory raises; false for any other
// failure (a database that is busy or cannot be read right now).
[[nodiscard]] bool SerializeMain(sqlite3* db, ImageOwner* image, sqlite3_int64* size);

// A prepared statement with its parameters bound in order (1, 2, ...),
// reset (and its bindings cleared) when the guard goes away, so the next use
// starts clean and no read transaction stays open. A parameter that cannot
// be bound (SQLite could not copy it) is the failure of the step: the
// statement never runs without it.
class Stmt {
 public:
  template <typename... Args>
  explicit Stmt(sqlite3_stmt* stmt, const Args&... args) : stmt_(stmt) {
    int index = 0;
    (Keep(Bind(++index, args)), ...);
  }
  ~Stmt() {
    // What the last step gave was taken where it came back: resetting gives
    // it again, and clearing the bindings cannot fail.
    (void)sqlite3_reset(stmt_);
    (void)sqlite3_clear_bindings(stmt_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // SQLITE_ROW, SQLITE_DONE or the failure of the bind or the step
  // (Checked).
  [[nodiscard]] int Step() { return Checked(bound_ != SQLITE_OK ? bound_ : sqlite3_step(stmt_)); }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) {
    const void* blob = Blob(column);
    if (blob == nullptr) return std::string();
    return std::string(static_cast<const char*>(blob), sqlite3_column_bytes(stmt_, column));
  }
  Units Name(int column) {
    const void* blob = Blob(column);
    return UnitsFromLE(blob, sqlite3_column_bytes(stmt_, column));
  }

 private:
  // The bytes of a column of the current row, asked before their size as
  // SQLite asks. Null for no bytes; SQLite gives null too when it could not
  // get the memory to give them, and then says so in the connection's
  // error code.
  const void* Blob(int column) {
    const void* blob = sqlite3_column_blob(stmt_, column);
    if (blob == nullptr) RaiseIfSqliteOutOfMemory(sqlite3_errcode(sqlite3_db_handle(stmt_)));
    return blob;
  }

  [[nodiscard]] int Bind(int index, int64_t value) {
    return sqlite3_bind_int64(stmt_, index, value);
  }
  [[nodiscard]] int Bind(int index, const RawBytes& raw) {
    return sqlite3_bind_blob(stmt_, index, raw.size == 0 ? "" : raw.data, raw.size,
                             SQLITE_TRANSIENT);
  }
  // Blobs are copied: callers often bind temporaries.
  [[nodiscard]] int Bind(int index, const std::string& blob) {
    return sqlite3_bind_blob(stmt_, index, blob.empty() ? "" : blob.data(),
                             static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  }
  // Keeps the first bind that failed for Step.
  void Keep(int rc) {
    if (bound_ == SQLITE_OK) bound_ = rc;
  }

  sqlite3_stmt* stmt_;
  int bound_ = SQLITE_OK;
};

// The statements every connection prepares once. Their parameters and
// columns are listed in RegistryDatabase.cpp.
enum StatementId {
  kFindKey,
  kKeyExists,
  kInsertKey,
  kTouchKey,
  kKeyLastWrite,
  kGetValue,
  kUpsertValue,
  kDeleteValue,
  kAddValueMark,
  kRaiseValueMark,
  kNextKey,
  kKeyFrom,
  kKeyAt,
  kNextValue,
  kValueFrom,
  kValueAt,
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

// What a process's stores of one root share, so that each of its
// connections to the root opens the store now at the path at its next use
// once any of them has seen it change: a count of the times a store file
// there was set aside or replaced, as this process saw it (by setting it
// aside itself, by finding its file moved, or by opening another file
// there than the one opened last), and the identity of that last file.
// Thread-safe.
class StoreRoot {
 public:
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  // Counts a file set aside or replaced; the count before.
  uint64_t CountMove() { return count_.fetch_add(1, std::memory_order_relaxed); }
  // An opening that began at the count `*seen` opened the file (device,
  // inode) at the path: another file than the one opened there last counts
  // as a move, which the opening takes as seen unless another was counted
  // meanwhile.
  void Opened(uint64_t device, uint64_t inode, uint64_t* seen);

 private:
  std::atomic<uint64_t> count_{0};
  std::mutex mu_;  // guards the identity below; taken under no other lock
  bool known_ = false;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

class Store {
 public:
  // `root` (may be null) is what the process's stores of this root share.
  explicit Store(StoreRoot* root = nullptr) : root_(root) {}
  ~Store() { Close(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the store file folder/file_name. A store that cannot be written
  // is opened read-only; one that is bad and cannot be moved aside leaves
  // the store absent (an empty root; writes denied), as does an empty
  // folder. A store this user may read but SQLite cannot read in place (its
  // WAL or shared-memory file cannot be made or used here) is read from a
  // private copy; writes are then denied.
  // Without `create`, a store file that does not exist is left so: the
  // store is missing, reads find an empty root, and the first Write makes
  // the folder and the file (when this user may). With `create` they are
  // made now. Nothing but a Write creates a store.
  // With `owner_only` the store and the files SQLite keeps beside it are
  // made readable and writable by their owner only.
  // The opening waits for another process's opening or checkpoint at most
  // kStoreLockWaitMs; one held beyond it leaves the store busy.
  void Open(const std::string& folder, const std::string& file_name, bool owner_only, bool create);
  void Close();
  // True when the store is to be opened again before its next use: a
  // missing store whose file now exists, one read from a copy whose file
  // has changed since the copy was taken, or any store of a root whose
  // store was set aside or replaced since this one was opened.
  bool NeedsReopen() const;

  // Open, with its tables to read.
  bool present() const { return db_ != nullptr; }
  // Takes writes: open for writing, or missing where this user may create it.
  bool writable() const { return (db_ != nullptr && !read_only_) || (missing_ && creatable_); }
  // Not 0 when the store could not be opened for a passing reason (busy, an
  // I/O failure), and from the start of an opening until it has finished,
  // so that one cut short (memory running out) counts as such; every
  // operation then fails with it and the next use tries again.
  LONG failure() const { return failure_; }

  sqlite3_stmt* Get(StatementId id) { return statements_[id].get(); }
  int64_t LastInsertId() { return sqlite3_last_insert_rowid(db_.get()); }
  int Changes() { return sqlite3_changes(db_.get()); }

  // Runs statement `id` with `args` bound, for statements that return no
  // rows; the Windows status of the step.
  template <typename... Args>
  [[nodiscard]] LONG Exec(StatementId id, const Args&... args) {
    Stmt stmt(Get(id), args...);
    return FromSqlite(stmt.Step());
  }

  // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; rolls back when the body
  // or the commit fails. The body returns a Windows status. A missing store
  // is created first. On a full disk the write is tried once more after the
  // WAL has been copied into the store and starts over, since it then
  // reuses its own file's space (so that deleting, which frees space, still
  // works); committed values are never at stake.
  // A write is reported done only once it is in the store at its path. A
  // write into a file that another process has meanwhile set aside or
  // replaced (Where), whether it committed there or failed there (a file
  // set aside is damaged, or held by a process that does not go on), is
  // made again, once, in the store opened at that path now; ERROR_BUSY when
  // that store moves too, or when where the commit landed cannot be told.
  // So the body may run twice, each time in a transaction of its own.
  template <typename Body>
  [[nodiscard]] LONG Write(Body body, bool retry_when_full = true, bool follow_move = true) {
    if (missing_ && creatable_) {
      Open(folder_, file_name_, owner_only_, true);
      if (failure_ != ERROR_SUCCESS) return failure_;
    }
    if (db_ == nullptr || read_only_) return ERROR_ACCESS_DENIED;
    LONG status = Exec(kBegin);
    if (status == ERROR_SUCCESS) {
      try {
        status = body();
        if (status == ERROR_SUCCESS) status = Exec(kCommit);
      } catch (...) {
        // A body or commit that throws (memory runs out) must not leave
        // its transaction, and the store's write lock with it, to every
        // later write.
        Rollback();
        throw;
      }
    }
    if (status == ERROR_SUCCESS) {
      const FileWhere where = Where();
      if (where == FileWhere::kHere) return ERROR_SUCCESS;
      if (where == FileWhere::kUnknown || !follow_move) return ERROR_BUSY;
      return WriteInStoreNowThere(body, retry_when_full);
    }
    const bool disk_full = sqlite3_errcode(db_.get()) == SQLITE_FULL;
    Rollback();
    if (disk_full && retry_when_full && RestartWal()) return Write(body, false, follow_move);
    if (follow_move && Where() == FileWhere::kMoved) {
      return WriteInStoreNowThere(body, retry_when_full);
    }
    return status;
  }

  // The count of stores of this root set aside or replaced (StoreRoot)
  // when this store was opened.
  uint64_t generation() const { return replaced_seen_; }
  // After an operation that failed (a damaged file, an I/O error, a busy
  // store): when the file it worked on is no longer the store at its path,
  // every connection of this process to the root, this one included,
  // opens the store now there at its next use.
  void FollowIfMoved();

 private:
  // kBusy: failing right now for a passing reason; kNoAccess: SQLite may
  // not make or use the files it needs to read the store here.
  enum class FileState { kValid, kEmpty, kBad, kBusy, kNoAccess };
  // Open's work; the store's failure once it has finished.
  LONG OpenStore(const std::string& folder, const std::string& file_name, bool owner_only,
                 bool create);
  // Opens `path` into db_; false when it cannot be opened, with *passing
  // (when given) telling whether the reason passes (an I/O error, no
  // descriptor free) rather than telling about the file (missing, denied).
  bool OpenFile(const std::string& path, int flags, bool* passing = nullptr);
  // What the first bytes of the file db_ has open say, read through
  // SQLite's own handle of it: kBad for a non-empty file that does not start
  // with SQLite's header (SQLite would take a file shorter than the header
  // for an empty database and overwrite it), kBusy when they could not be
  // read, else kValid.
  FileState CheckHeader();
  // What the database `db` holds: a valid or empty store, a bad file, or
  // no answer (kBusy, kNoAccess).
  static FileState Check(sqlite3* db);
  // Check of the file db_ has open, with a bad verdict confirmed before it
  // stands: SQLite reports a read of the file that failed (EIO: a failing
  // disk, a network folder that hiccups) as damage, and leaves no trace of
  // the failure in what it returns. So a file judged bad is judged again on
  // a private copy of the store file and its WAL whose every byte was read
  // without error (through SQLite's own handle of the store file, which
  // reports a failed read as one): bad only when the copy is bad too. A read
  // that fails while the copy is taken, and a copy found sound, give kBusy
  // (the opening is tried again at the next use).
  FileState CheckConfirmed();
  bool Initialise();
  bool Prepare();
  FileState OpenCopy(sqlite3* direct);
  void SetMissing();
  // Copies the whole WAL into the store so that the next write starts it
  // over; true when it held pages.
  bool RestartWal();
  // Ends the write transaction without its changes. Raises nothing: it runs
  // where the write has already failed, and that failure goes on.
  void Rollback() noexcept;
  // Where the store file db_ has open stands: still the file at the
  // store's path, moved aside or replaced there by another process, or not
  // to be told now (the path cannot be looked at: an I/O error, no memory).
  enum class FileWhere { kHere, kMoved, kUnknown };
  FileWhere Where();
  // Counts a store of this root set aside or found replaced (StoreRoot).
  void CountReplaced();
  // Write's second try, once its file was found moved: counts the move,
  // opens the store now at the path and writes there.
  template <typename Body>
  LONG WriteInStoreNowThere(Body& body, bool retry_when_full) {
    CountReplaced();
    Open(folder_, file_name_, owner_only_, false);
    if (failure_ != ERROR_SUCCESS) return failure_;
    return Write(body, retry_when_full, false);
  }

  // Declared before the statements, so that they go first.
  ConnectionOwner db_;
  bool read_only_ = false;
  bool missing_ = false;    // no store file yet
  bool creatable_ = false;  // ... and this user may make it
  std::string folder_;
  std::string file_name_;
  bool owner_only_ = false;
  std::string path_;
  std::vector<int64_t> signature_;  // of the store when read into memory
  LONG failure_ = ERROR_SUCCESS;
  Descriptor gate_{-1};  // the open lock file; see CheckpointHook
  StoreRoot* root_;
  uint64_t replaced_seen_ = 0;  // the count when this store was opened
  // The identity (device, inode) of the store file db_ opened, for Where.
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  StatementOwner statements_[kStatementCount];
};

}  // namespace registry
}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_REGISTRYDATABASE_H_
