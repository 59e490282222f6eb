// The settings store's SQLite files: schema, opening, recovery and writes.
//
// Opening a store (and moving a bad one aside) happens under an exclusive
// flock of "<store>.lock", so two processes never both rename the same file
// nor both start the same new store. That lock is waited for at most
// kStoreLockWaitMs (RegistryDatabase.h).
#include "Types/Platform/internal/RegistryDatabase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/FileErrors.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace platform {
namespace registry {
namespace {

constexpr int kApplicationId = 0x54524547;  // "TREG"
constexpr int kSchemaVersion = 1;
// Every kCheckpointFrames pages (4 KiB each; SQLite's own automatic
// checkpoint has the same period) the WAL is copied back into the store and
// made to start over at its beginning, waiting up to kRestartWaitMs for
// readers still in it. SQLite's own passive checkpoint does not start it
// over while other processes keep writing and reading, so it would grow
// without end. A WAL that starts over is cut back to kWalKeepBytes.
constexpr int kCheckpointFrames = 1000;
constexpr int kRestartWaitMs = 2000;
constexpr int kWalKeepBytes = 1 << 20;

// In the order of StatementId. A new value's id lies above the largest id
// in the table and above the values' mark; kAddValueMark and kRaiseValueMark
// make the mark at least the largest id before values are deleted (see
// RegistryDatabase.h). The walks' statements give a child with its place in
// the order (a sub-key's fold, a value's id): the first after a place, the
// first from a place on, or the one at a count; ?3 of the values' asks for
// the data too.
const char* const kStatementSql[kStatementCount] = {
    "SELECT id FROM keys WHERE path=?1",
    "SELECT 1 FROM keys WHERE id=?1 AND path=?2",
    "INSERT INTO keys(parent,name,fold,path,last_write) VALUES(?1,?2,?3,?4,?5)",
    "UPDATE keys SET last_write=?2 WHERE id=?1",
    "SELECT last_write FROM keys WHERE id=?1",
    "SELECT type,data FROM vals WHERE key=?1 AND fold=?2",
    "INSERT INTO vals(id,key,name,fold,type,data) VALUES("
    "max(coalesce((SELECT max(id) FROM vals),0),"
    "coalesce((SELECT seq FROM sqlite_sequence WHERE name='vals'),0))+1,?1,?2,?3,?4,?5) "
    "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type,data=excluded.data",
    "DELETE FROM vals WHERE key=?1 AND fold=?2",
    "INSERT INTO sqlite_sequence(name,seq) SELECT 'vals',0 "
    "WHERE NOT EXISTS(SELECT 1 FROM sqlite_sequence WHERE name='vals')",
    "UPDATE sqlite_sequence SET seq=(SELECT max(id) FROM vals) "
    "WHERE name='vals' AND seq<(SELECT max(id) FROM vals)",
    "SELECT name,last_write,fold FROM keys WHERE parent=?1 AND fold>?2 ORDER BY fold LIMIT 1",
    "SELECT name,last_write,fold FROM keys WHERE parent=?1 AND fold>=?2 ORDER BY fold LIMIT 1",
    "SELECT name,last_write,fold FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "SELECT name,type,id,CASE WHEN ?3 THEN data END FROM vals WHERE key=?1 AND id>?2 "
    "ORDER BY id LIMIT 1",
    "SELECT name,type,id,CASE WHEN ?3 THEN data END FROM vals WHERE key=?1 AND id>=?2 "
    "ORDER BY id LIMIT 1",
    "SELECT name,type,id,CASE WHEN ?3 THEN data END FROM vals WHERE key=?1 "
    "ORDER BY id LIMIT 1 OFFSET ?2",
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
  StatementOwner stmt;
  int rc = PrepareStatement(db,
                            "SELECT type,name,tbl_name,coalesce(sql,'') FROM sqlite_master "
                            "ORDER BY type,name",
                            0, &stmt);
  if (rc != SQLITE_OK) return rc;
  out->clear();
  Stmt rows(stmt.get());
  while ((rc = rows.Step()) == SQLITE_ROW) {
    for (int column = 0; column < 4; ++column) {
      out->append(rows.Bytes(column));
      out->push_back('\x1f');
    }
    out->push_back('\x1e');
  }
  return rc;
}

// The schema a store made by this code has: kSchema as SQLite records it
// (empty only when it could not be worked out). Running out of memory on
// the way leaves it to be worked out at the next call.
const std::string& ExpectedSchema() {
  static const std::string* const schema = [] {
    auto text = std::make_unique<std::string>();
    ConnectionOwner db;
    if (OpenConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) == SQLITE_OK &&
        ExecSql(db.get(), kSchema) == SQLITE_OK) {
      if (SchemaOf(db.get(), text.get()) != SQLITE_DONE) text->clear();
    }
    return text.release();
  }();
  return *schema;
}

std::atomic<int> store_lock_wait_ms{kStoreLockWaitMs};
std::atomic<LockWaitHook> store_lock_wait_hook{nullptr};

// Takes the store's open lock file `fd` (an exclusive flock), waiting for
// another process at most kStoreLockWaitMs (see RegistryDatabase.h);
// `*waited` (when not null) tells whether it was refused first.
LockResult TakeStoreLock(int fd, bool* waited = nullptr) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return LockResult::kFailed;
  return WaitForLock(
      fd, file, store_lock_wait_ms.load(),
      [](int lock_fd) { return ::flock(lock_fd, LOCK_EX | LOCK_NB); }, store_lock_wait_hook.load(),
      waited);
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
// the gate waits at most kRestartWaitMs for each lock it needs. A gate held
// beyond kStoreLockWaitMs (its holder is stopped) is given up: the writer
// goes on without checkpointing.
int CheckpointHook(void* gate, sqlite3* db, const char* name, int frames) {
  if (frames < kCheckpointFrames) return SQLITE_OK;
  const int fd = static_cast<const Descriptor*>(gate)->get();
  bool waited = false;
  const LockResult taken = fd >= 0 ? TakeStoreLock(fd, &waited) : LockResult::kNoLocks;
  if (taken == LockResult::kHeld || (taken == LockResult::kTaken && waited)) {
    // Another connection checkpointed (or opened the store) meanwhile, or
    // still holds the gate: go on writing; the next long commit
    // checkpoints if needed.
    if (taken == LockResult::kTaken) ::flock(fd, LOCK_UN);
    return SQLITE_OK;
  }
  // Setting a busy time-out does not fail on an open connection, and a
  // checkpoint that does not finish is left to a later commit (see above).
  (void)sqlite3_busy_timeout(db, kRestartWaitMs);
  (void)sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  (void)sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (taken == LockResult::kTaken) ::flock(fd, LOCK_UN);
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
      if (!RenameInPlace(path + extra, path + suffix + extra, false) && errno == EEXIST) {
        clash = true;  // taken meanwhile: the rest goes under the next name
        break;
      }
    }
    if (!clash) return;
  }
}

// Identity, size and change time of the store file and of its WAL.
std::vector<int64_t> SignatureOf(const std::string& path) {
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

// SQLite's own handle of a file of `db`'s main database: `which` is
// SQLITE_FCNTL_FILE_POINTER for the store file, SQLITE_FCNTL_JOURNAL_POINTER
// for the WAL (in WAL mode, once a read has opened it); null when the file is
// not open. The store reads a store file only through such a handle while it
// may be open: closing any descriptor of a file drops every POSIX lock this
// process holds on it, the shared lock SQLite keeps on a store for the life
// of each connection included, and another process would then take itself
// for the store's last user, checkpoint and delete the WAL that this
// process goes on writing into. The handle's reads open and close nothing,
// and report a read that failed as an I/O error.
sqlite3_file* FileOf(sqlite3* db, int which) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", which, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr) {
    return nullptr;
  }
  return file;
}

// Whether SQLite finds the file `db` has open no longer at its path (moved
// aside, replaced, or its stat of the path failed); false for a file layer
// that cannot tell (a store read into memory has no file at a path).
bool SqliteSaysMoved(sqlite3* db) {
  int moved = 0;
  return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
         moved != 0;
}

// Reads `file` (SQLite's own handle of a file) from its start to its end,
// handing each piece read to take(bytes, size), which gives 0 or the errno
// of its own failure. 0; EAGAIN when the file was cut short meanwhile (it
// changed); EIO when its size or a read failed; else take's failure.
template <typename Take>
int ReadThrough(sqlite3_file* file, Take take) {
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return EIO;
  char buffer[65536];
  for (sqlite3_int64 offset = 0; offset < size; offset += sizeof buffer) {
    const int amount = static_cast<int>(std::min<sqlite3_int64>(sizeof buffer, size - offset));
    const int rc = file->pMethods->xRead(file, buffer, amount, offset);
    if (rc == SQLITE_IOERR_SHORT_READ) return EAGAIN;
    if (rc != SQLITE_OK) return EIO;
    const int error = take(buffer, amount);
    if (error != 0) return error;
  }
  return 0;
}

// Writes `size` bytes at `data` to the copy `fd` (WriteAll); 0 or the errno
// of the failure, EIO for a write that stopped without one.
int WriteCopy(int fd, const char* data, std::size_t size) {
  errno = EIO;
  return WriteAll(fd, data, size) ? 0 : errno;
}

// Opens the new file `to` of a copy; invalid when it could not be made.
Descriptor NewCopy(const std::string& to) {
  return Descriptor(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

// Copies the store file that `store` (SQLite's own handle of it, see FileOf)
// reads into a new file `to`: 0, EAGAIN when the file changed meanwhile (take
// it again), or the errno of the failure (EIO for a read that failed).
int CopyStoreFile(sqlite3_file* store, const std::string& to) {
  const Descriptor out = NewCopy(to);
  if (!out.valid()) return errno;
  return ReadThrough(store, [&out](const char* bytes, int size) {
    return WriteCopy(out.get(), bytes, static_cast<std::size_t>(size));
  });
}

// Copies the store's WAL `from` into a new file `to`; 0 or the errno of the
// failure (ENOENT: there is no WAL). The WAL is read through a descriptor of
// its own: SQLite's unix VFS takes its POSIX locks on the store file and on
// the shared-memory file (where WAL mode keeps its read and write locks),
// never on the WAL, so closing a descriptor of the WAL drops no lock of this
// process's connections.
int CopyWal(const std::string& from, const std::string& to) {
  const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return errno;
  const Descriptor out = NewCopy(to);
  if (!out.valid()) return errno;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    const int error = WriteCopy(out.get(), buffer, static_cast<std::size_t>(got));
    if (error != 0) return error;
  }
}

// A new folder only this user can enter, below TMPDIR (when it names a
// folder by its full path) or /tmp, for a private copy of a store; its
// files go with it.
TemporaryFolder PrivateFolder() {
  const char* temp = std::getenv("TMPDIR");
  return TemporaryFolder(temp != nullptr && *temp == '/' ? temp : "/tmp", "tessaron-registry-");
}

// Copies the store file that `direct` has open, through SQLite's own handle
// of it (see FileOf), and the WAL beside it at `path` into the new files
// `to` and `to`-wal, as both stood at one moment: a copy taken while the
// store changed (its file cut short, or the signatures of the two files
// before and after the copy differ) is taken again, at most five times.
// 0 once taken, with the signature it was taken at in `signature` (when
// not null); ENOENT or EACCES when a file is gone or out of reach; EAGAIN
// when the store kept changing; ESTALE when the file `direct` reads is no
// longer the one at `path` (moved aside or replaced); else the errno of
// the failure, EIO for a read that failed. Every byte of the copy was read
// without error.
int CopyStore(sqlite3* direct, const std::string& path, const std::string& to,
              std::vector<int64_t>* signature) {
  sqlite3_file* const store = FileOf(direct, SQLITE_FCNTL_FILE_POINTER);
  if (store == nullptr) return EIO;
  for (int attempt = 0; attempt < 5; ++attempt) {
    for (const char* extra : {"", "-wal", "-shm", "-journal"}) ::unlink((to + extra).c_str());
    std::vector<int64_t> before = SignatureOf(path);
    int error = CopyStoreFile(store, to);
    if (error == EAGAIN) continue;
    if (error == 0) {
      error = CopyWal(path + "-wal", to + "-wal");
      if (error == ENOENT) error = 0;  // no WAL
    }
    if (error != 0) return error;
    if (SignatureOf(path) != before) continue;
    if (SqliteSaysMoved(direct)) return ESTALE;
    if (signature != nullptr) *signature = std::move(before);
    return 0;
  }
  return EAGAIN;
}

// Makes the store at `path` and its WAL and shared-memory files, where they
// exist, readable and writable by their owner only; with `create` the store
// is made first (empty, which SQLite takes for a new store) when it is
// missing. SQLite gives the files it makes beside a store the store's own
// mode. A file of another owner, and a symbolic link, are left as they are.
// Existing files are changed by path, never opened: closing a descriptor of
// a file would drop the POSIX locks that this process's SQLite connections
// hold on it, and another process would then take the shared memory for
// unused and start it over.
void KeepToOwner(const std::string& path, bool create) {
  if (create) {
    const int created = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0) ::close(created);  // new: no connection has it open
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info;
    if (::lstat((path + suffix).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
      ::chmod((path + suffix).c_str(), info.st_mode & 0700);
    }
  }
}

// True when `path` does not exist, or a folder on its way does not.
bool IsMissing(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Makes `folder` and the folders above it that are missing.
void MakeFolders(const std::string& folder) {
  for (std::size_t pos = folder.find('/', 1);; pos = folder.find('/', pos + 1)) {
    ::mkdir(folder.substr(0, pos).c_str(), 0755);
    if (pos == std::string::npos) return;
  }
}

// True when this user may make `folder` and files in it: the nearest folder
// of it (or above it) that exists can be written and entered.
bool MayCreateIn(std::string folder) {
  while (IsMissing(folder)) {
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
      folder = slash == 0 ? "/" : ".";
      break;
    }
    folder.resize(slash);
  }
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

int Checked(int rc) {
  RaiseIfSqliteOutOfMemory(rc);
  return rc;
}

int PrepareStatement(sqlite3* db, const char* sql, unsigned flags, StatementOwner* stmt) {
  sqlite3_stmt* prepared = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &prepared, nullptr);
  stmt->reset(prepared);
  return Checked(rc);
}

int OpenConnection(const char* path, int flags, ConnectionOwner* db) {
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(path, &opened, flags, nullptr);
  db->reset(opened);
  return Checked(rc);
}

int ExecSql(sqlite3* db, const char* sql) {
  return Checked(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

bool SerializeMain(sqlite3* db, ImageOwner* image, sqlite3_int64* size) {
  *size = -1;
  image->reset(sqlite3_serialize(db, "main", size, 0));
  // An empty database's image is empty: SQLite gives none, with its size.
  if (*image != nullptr || *size == 0) return true;
  // No image with the connection's code telling no failure (it still holds
  // the last statement's) is SQLite's own allocation of the image, or of its
  // query, that failed; a query of its own that ran out of memory leaves
  // SQLITE_NOMEM there. Any other code (busy, I/O) is a database that cannot
  // be read right now.
  const int why = sqlite3_errcode(db);
  RaiseIfSqliteOutOfMemory(why == SQLITE_OK ? SQLITE_NOMEM : why);
  return false;
}

LONG FromSqlite(int rc) {
  switch (Checked(rc) & 0xFF) {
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
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

int64_t NowFileTime() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ns / 100 + 116444736000000000LL;
}

bool Store::OpenFile(const std::string& path, int flags, bool* passing) {
  if (OpenConnection(path.c_str(), flags | SQLITE_OPEN_NOMUTEX, &db_) != SQLITE_OK) {
    // A reason that tells about the file or the way to it lasts until one
    // of them changes; any other (the descriptor limit, a kernel short of
    // memory, an I/O error of a network folder) says nothing about the
    // file, and the opening is tried again at the next use. Without a
    // system error SQLite itself refused the name.
    const int error = db_ != nullptr ? sqlite3_system_errno(db_.get()) : 0;
    if (passing != nullptr) *passing = error != 0 && !TellsAboutTheFile(error);
    db_.reset();
    return false;
  }
  // Neither fails on a connection that is open.
  (void)sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  (void)sqlite3_extended_result_codes(db_.get(), 0);
  return true;
}

Store::FileState Store::CheckHeader() {
  static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  sqlite3_file* const file = FileOf(db_.get(), SQLITE_FCNTL_FILE_POINTER);
  if (file == nullptr) return FileState::kBusy;
  char header[sizeof kHeader];
  int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  if (rc == SQLITE_OK) {
    return std::memcmp(header, kHeader, sizeof header) == 0 ? FileState::kValid : FileState::kBad;
  }
  // Shorter than the header: a new store when it is empty. (The size SQLite
  // gives counts a file of one byte as empty.)
  if (rc == SQLITE_IOERR_SHORT_READ) rc = file->pMethods->xRead(file, header, 1, 0);
  if (rc == SQLITE_IOERR_SHORT_READ) return FileState::kValid;
  return rc == SQLITE_OK ? FileState::kBad : FileState::kBusy;
}

Store::FileState Store::CheckConfirmed() {
  const FileState state = Check(db_.get());
  if (state != FileState::kBad) return state;
  // Judged again on a private copy of every byte of the store file and its
  // WAL, each read without error through SQLite's own handle or the WAL's
  // descriptor: no read of the store's disk can fail inside that check. A
  // read that fails while the copy is taken leaves the file unjudged, and
  // so does a copy that the check finds sound: the first verdict came from
  // a read that failed.
  const TemporaryFolder folder = PrivateFolder();
  if (!folder.valid()) return FileState::kBusy;
  const std::string copy = folder.path() + "/store";
  if (CopyStore(db_.get(), path_, copy, nullptr) != 0) return FileState::kBusy;
  // Closed before the folder goes.
  ConnectionOwner copied;
  if (OpenConnection(copy.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &copied) !=
      SQLITE_OK) {
    return FileState::kBusy;
  }
  return Check(copied.get()) == FileState::kBad ? FileState::kBad : FileState::kBusy;
}

Store::FileState Store::Check(sqlite3* db) {
  int rc = SQLITE_OK;
  // A file is bad where SQLite itself calls it damaged or not a database,
  // or where it is no store of ours; any other failure (busy, no shared
  // memory, an I/O error SQLite reports as one) says nothing about it, and
  // running out of memory leaves the opening. SQLite also reports a read of
  // the file that failed (EIO) as damage, without a trace of the failure in
  // what it returns: a verdict on the store's own file is acted on only once
  // CheckConfirmed has confirmed it on bytes read without error.
  auto single_int = [&](const char* sql, int64_t* out) {
    StatementOwner stmt;
    rc = PrepareStatement(db, sql, 0, &stmt);
    if (rc == SQLITE_OK) {
      Stmt row(stmt.get());
      rc = row.Step();
      if (rc == SQLITE_ROW) *out = row.Int(0);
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
  bool ok = false;
  {
    StatementOwner stmt;
    rc = PrepareStatement(db, "PRAGMA quick_check(1)", 0, &stmt);
    if (rc != SQLITE_OK) return failure();
    Stmt row(stmt.get());
    rc = row.Step();
    if (rc == SQLITE_ROW) ok = row.Bytes(0) == "ok";
  }
  if (rc != SQLITE_ROW) return failure();
  if (!ok) return FileState::kBad;
  // A file that carries our marks but not our tables, columns, indexes and
  // nothing else would fail every call: it is as bad as a damaged one.
  std::string schema;
  rc = SchemaOf(db, &schema);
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
  const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Not left holding the store's write lock, whatever the failure. The
    // failure that goes on is the one above; a ROLLBACK that finds no
    // transaction fails harmlessly.
    (void)sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return Checked(rc) == SQLITE_OK;
}

bool Store::Prepare() {
  for (int i = 0; i < kStatementCount; ++i) {
    if (PrepareStatement(db_.get(), kStatementSql[i], SQLITE_PREPARE_PERSISTENT, &statements_[i]) !=
        SQLITE_OK) {
      return false;
    }
  }
  return true;
}

// Reads the store into memory through a private copy of the store file and
// its WAL (CopyStore), made in a new folder only this user can enter, so
// that SQLite reads every committed value (the WAL's included) even where
// it may not work beside the store. The store file is read through
// `direct`, the connection that opened it (see FileOf). A store file that
// has been moved or replaced since `direct` opened it, or one that kept
// changing, gives no copy (busy: the opening is tried again at the next
// use). The copy's files are gone when this returns, on every way out: a
// copy of the user's settings never stays behind in the temporary folder.
Store::FileState Store::OpenCopy(sqlite3* direct) {
  const TemporaryFolder folder = PrivateFolder();
  if (!folder.valid()) return FileState::kBusy;
  const std::string copy = folder.path() + "/store";
  std::vector<int64_t> signature;
  // A copy that cannot be taken, a WAL this user may not read included,
  // gives no answer: the values committed there are not known.
  if (CopyStore(direct, path_, copy, &signature) != 0) return FileState::kBusy;
  if (!OpenFile(copy, SQLITE_OPEN_READWRITE)) return FileState::kBusy;
  read_only_ = true;
  // Every byte of the copy was read without error: its verdict stands.
  const FileState state = Check(db_.get());
  if (state != FileState::kValid && state != FileState::kEmpty) {
    Close();
    return state;
  }
  // Into memory: the copy leaves WAL mode (its WAL goes into it) and is
  // read into an in-memory database of this connection.
  sqlite3_int64 size = 0;
  ImageOwner image;
  const bool taken = ExecSql(db_.get(), "PRAGMA journal_mode=DELETE") == SQLITE_OK &&
                     SerializeMain(db_.get(), &image, &size);
  Close();
  // The connection frees the image from the call on, also when it fails.
  if (!taken || !OpenFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) ||
      Checked(sqlite3_deserialize(db_.get(), "main", image.release(), size, size,
                                  SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY)) !=
          SQLITE_OK) {
    Close();
    return FileState::kBusy;
  }
  signature_ = std::move(signature);
  return state;
}

void Store::Open(const std::string& folder, const std::string& file_name, bool owner_only,
                 bool create) {
  // Until the opening has finished, the store counts as failing for a
  // passing reason: one cut short (memory running out) is opened again at
  // the next use.
  failure_ = ERROR_BUSY;
  failure_ = OpenStore(folder, file_name, owner_only, create);
}

LONG Store::OpenStore(const std::string& folder, const std::string& file_name, bool owner_only,
                      bool create) {
  Close();
  LONG failure = ERROR_SUCCESS;
  // Taken first: a store set aside or replaced from now on, as another
  // connection of this process finds it, is opened again at the next use.
  replaced_seen_ = root_ != nullptr ? root_->count() : 0;
  read_only_ = missing_ = creatable_ = false;
  signature_.clear();
  folder_ = folder;
  file_name_ = file_name;
  owner_only_ = owner_only;
  if (folder.empty()) return failure;
  const std::string path = folder + "/" + file_name;
  path_ = path;
  // Reading a root whose store does not exist leaves no trace: no folder,
  // no lock file, no store.
  if (!create && IsMissing(path)) {
    SetMissing();
    return failure;
  }
  if (create) MakeFolders(folder);
  // Serialise opening across processes: only one of them may judge a file
  // bad and move it aside, or start a new store.
  // The descriptor is owned here until the end, so that an exception on the
  // way (memory running out) closes it and so releases the lock.
  std::string lock_path = path + ".lock";
  // Another process that holds it beyond the bound (it is stopped) leaves
  // the store busy: tried again at the next use. A lock file that cannot
  // be opened or locked (a file system without locks) is gone on without.
  Descriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lock.valid() && TakeStoreLock(lock.get()) == LockResult::kHeld) return ERROR_BUSY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (owner_only) KeepToOwner(path, create);
    bool passing = false;
    if (!OpenFile(path, create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE,
                  &passing)) {
      // Failing right now (an I/O error, no descriptor to be had): try
      // again on the next use. Otherwise neither writable nor creatable, or
      // (not creating) moved aside: missing or a store that does not exist
      // for this user.
      if (passing) failure = ERROR_BUSY;
      break;
    }
    // SQLite falls back to read-only when the file cannot be written (a
    // machine-wide store for an ordinary user): reads work, writes are
    // denied.
    read_only_ = sqlite3_db_readonly(db_.get(), "main") == 1;
    // A file without SQLite's header is moved aside even where this user
    // may only read it; one with it is checked, and moved aside once its
    // damage is confirmed, where this user may write it.
    const FileState header = CheckHeader();
    FileState state = header == FileState::kValid ? CheckConfirmed() : header;
    if (state == FileState::kNoAccess) {
      // Reading a WAL store needs its WAL and shared-memory files, which
      // this user may not be able to make (a folder it cannot write) or use:
      // read a copy instead, taken afresh whenever the store changes. The
      // connection that opened the store file stays open until the copy is
      // taken, so that the copy reads the file through it.
      const ConnectionOwner direct = std::move(db_);
      state = OpenCopy(direct.get());
    }
    if (state == FileState::kBad && (header == FileState::kBad || !read_only_) && attempt == 0) {
      Close();
      MoveAside(path);
      // The store about to be opened is this count's, unless another
      // connection counted a move meanwhile.
      if (root_ != nullptr && root_->CountMove() == replaced_seen_) ++replaced_seen_;
      continue;
    }
    if (state == FileState::kBusy || state == FileState::kNoAccess) {
      // Busy or failing right now: try again on the next use.
      failure = ERROR_BUSY;
      Close();
    } else if (state == FileState::kBad || (state == FileState::kEmpty && read_only_)) {
      Close();  // nothing this user can read or repair
    } else {
      if (!read_only_) {
        // Each of these only tunes how the store is written: one that fails
        // for another reason than memory (another process holds the store
        // in its journal mode) leaves a store that works.
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kWalKeepBytes);
        for (const char* sql :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", limit.c_str()}) {
          (void)ExecSql(db_.get(), sql);
        }
        sqlite3_wal_hook(db_.get(), CheckpointHook, &gate_);
      }
      if ((state == FileState::kEmpty && !Initialise()) || !Prepare()) {
        failure = ERROR_REGISTRY_IO_FAILED;
        Close();
      }
    }
    break;
  }
  if (db_ == nullptr && failure == ERROR_SUCCESS && IsMissing(path)) SetMissing();
  if (db_ != nullptr) {
    // The identity of the file db_ opened (Where): the file at the path,
    // as long as SQLite finds its own file still there (a store read into
    // memory has no file of its own to compare). Every process that sets a
    // store aside or starts one does so under the lock file, but a file
    // system without locks leaves the look to SQLite. An opening that
    // cannot tell is tried again at the next use.
    struct stat opened;
    if (::stat(path.c_str(), &opened) == 0 && !SqliteSaysMoved(db_.get())) {
      device_ = static_cast<uint64_t>(opened.st_dev);
      inode_ = static_cast<uint64_t>(opened.st_ino);
      if (root_ != nullptr) root_->Opened(device_, inode_, &replaced_seen_);
    } else {
      failure = ERROR_BUSY;
      Close();
    }
  }
  if (lock.valid()) {
    ::flock(lock.get(), LOCK_UN);
    // A writable store keeps the lock file open as its checkpoint gate.
    if (db_ != nullptr && !read_only_) gate_ = std::move(lock);
  }
  return failure;
}

void StoreRoot::Opened(uint64_t device, uint64_t inode, uint64_t* seen) {
  std::lock_guard<std::mutex> hold(mu_);
  if (known_ && (device != device_ || inode != inode_) && CountMove() == *seen) ++*seen;
  known_ = true;
  device_ = device;
  inode_ = inode;
}

void SetStoreLockWaitForTesting(int milliseconds) {
  store_lock_wait_ms.store(milliseconds > 0 ? milliseconds : kStoreLockWaitMs);
}

void SetStoreLockWaitHook(LockWaitHook hook) { store_lock_wait_hook.store(hook); }

void Store::SetMissing() {
  missing_ = true;
  creatable_ = MayCreateIn(folder_);
}

bool Store::NeedsReopen() const {
  if (root_ != nullptr && root_->count() != replaced_seen_) {
    return true;
  }
  if (missing_) return !IsMissing(path_);
  return !signature_.empty() && SignatureOf(path_) != signature_;
}

bool Store::RestartWal() {
  int log = 0;
  return Checked(sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_RESTART, &log,
                                           nullptr)) == SQLITE_OK &&
         log > 0;
}

Store::FileWhere Store::Where() {
  // SQLite compares the file it has open with a stat of the path.
  if (!SqliteSaysMoved(db_.get())) return FileWhere::kHere;
  // SQLite also says so when its stat failed: a look of our own tells a
  // file gone or replaced from a look that failed.
  struct stat info;
  if (::stat(path_.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileWhere::kMoved : FileWhere::kUnknown;
  }
  return static_cast<uint64_t>(info.st_dev) == device_ &&
                 static_cast<uint64_t>(info.st_ino) == inode_
             ? FileWhere::kHere
             : FileWhere::kMoved;
}

void Store::CountReplaced() {
  if (root_ != nullptr) root_->CountMove();
}

void Store::FollowIfMoved() {
  if (db_ != nullptr && Where() == FileWhere::kMoved) CountReplaced();
}

void Store::Rollback() noexcept {
  // Stepped without Checked: the failure that brought the write here is the
  // one that goes on. A ROLLBACK that finds no transaction fails harmlessly
  // (SQLite ends by itself one whose statement ran out of memory or disk).
  sqlite3_stmt* rollback = Get(kRollback);
  (void)sqlite3_step(rollback);
  (void)sqlite3_reset(rollback);
}

void Store::Close() {
  for (StatementOwner& stmt : statements_) stmt.reset();
  db_.reset();
  gate_.Close();
}

}  // namespace registry
}  // namespace platform
