/*
 * Puts a layer in front of SQLite's default file layer that fails chosen reads, writes,
 * truncations and syncs on the files named to the constructor, and forwards everything else. The
 * constructor copies the default layer, swaps in its own xOpen and registers the copy as the new
 * default; the destructor puts the real layer back. FailNth and FailAtRandom pick which operations
 * fail. Both read the per-kind counts and the failure total kept in the one process-wide State, as
 * do count and failed.
 */
#include "support/FailingStoreIo.h"

#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <utility>

#include "Types/Platform/RegistryStore.h"

namespace tessaron_test {

// The layer's file: the real layer's file lies right after it, in the
// space SQLite gives for this one.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool chosen;
};

namespace {

// What the layer does: one for the process, as SQLite's default layer is.
struct State {
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  // The chosen files, canonical so that they compare equal to the names SQLite opens.
  std::vector<std::string> files;
  bool random = false;
  int one_in = 0;
  std::minstd_rand draw;
  // One-based operation numbers to fail, per kind; used only while `random` is false.
  std::set<int> nths[kStoreIoKinds];
  int counts[kStoreIoKinds] = {};
  // Failures so far across all kinds; also picks the error a failed write returns.
  int failed = 0;
};

State& state() {
  static State kept;
  return kept;
}

// Stops failing and starts the counts over.
void Restart() {
  State& kept = state();
  kept.random = false;
  for (std::set<int>& nths : kept.nths) nths.clear();
  for (int& count : kept.counts) count = 0;
  kept.failed = 0;
}

// `path` with its folder's symbolic links resolved, as SQLite names the
// files it opens; unchanged when the folder does not exist.
std::string Canonical(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  char folder[PATH_MAX];
  if (::realpath(path.substr(0, slash).empty() ? "/" : path.substr(0, slash).c_str(), folder) ==
      nullptr) {
    return path;
  }
  // Avoids a double slash when the folder resolves to the root, so "/db" stays "/db".
  return std::string(folder) + (folder[1] == 0 ? "" : "/") + path.substr(slash + 1);
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

// Whether this operation of `kind` on `file` fails.
bool Fails(sqlite3_file* file, StoreIo kind, State& state) {
  // Operations on files that were not chosen are neither counted nor failed.
  if (!reinterpret_cast<ShimFile*>(file)->chosen) return false;
  const int index = static_cast<int>(kind);
  // Counted before the check, so the first operation of a kind is number 1: FailNth(kWrite, {2})
  // fails the second write.
  const int nth = ++state.counts[index];
  const bool fail = state.random ? state.draw() % static_cast<unsigned>(state.one_in) == 0
                                 : state.nths[index].count(nth) != 0;
  state.failed += fail;
  return fail;
}

}  // namespace

FailingStoreIo::FailingStoreIo(std::vector<std::string> files) {
  platform::ResetRegistryStores();
  State& kept = state();
  kept.files.clear();
  for (const std::string& file : files) kept.files.push_back(Canonical(file));
  Restart();
  kept.real = sqlite3_vfs_find(nullptr);
  kept.vfs = *kept.real;
  kept.vfs.zName = "failing-store-io";
  // Asks SQLite for room for the shim and the real layer's file together, so that `real` can point
  // just past the shim.
  kept.vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + kept.real->szOsFile;
  kept.vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                      int* out_flags) {
    State& kept = state();
    ShimFile* shim = reinterpret_cast<ShimFile*>(file);
    // Stays null if the real open leaves its file without methods, so SQLite calls no xClose on
    // the shim for a file that never opened.
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->chosen = false;
    const std::string opened = name != nullptr ? Canonical(name) : std::string();
    // A file counts as chosen when its canonical name equals any listed file.
    for (const std::string& chosen : kept.files) shim->chosen = shim->chosen || chosen == opened;
    const int rc = kept.real->xOpen(kept.real, name, shim->real, flags, out_flags);
    if (shim->real->pMethods == nullptr) return rc;
    static const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) {
          const int rc = Real(f)->pMethods->xClose(Real(f));
          // Cleared so that the shim reads as closed once the real file is.
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
          if (Fails(f, StoreIo::kRead, state())) return SQLITE_IOERR_READ;
          return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
        },
        [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
          State& kept = state();
          if (Fails(f, StoreIo::kWrite, kept)) {
            // `failed` already counts this failure, so the first failed write gives
            // SQLITE_IOERR_WRITE, the second SQLITE_FULL, and so on in turn.
            return kept.failed % 2 == 0 ? SQLITE_FULL : SQLITE_IOERR_WRITE;
          }
          return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
          if (Fails(f, StoreIo::kTruncate, state())) return SQLITE_IOERR_TRUNCATE;
          return Real(f)->pMethods->xTruncate(Real(f), size);
        },
        [](sqlite3_file* f, int flags) {
          if (Fails(f, StoreIo::kSync, state())) return SQLITE_IOERR_FSYNC;
          return Real(f)->pMethods->xSync(Real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) {
          return Real(f)->pMethods->xFileSize(Real(f), size);
        },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) {
          return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
          return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
          return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
          return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int delete_flag) {
          return Real(f)->pMethods->xShmUnmap(Real(f), delete_flag);
        },
        // No memory mapping: every read goes through xRead.
        [](sqlite3_file*, sqlite3_int64, int, void** out) {
          *out = nullptr;
          return SQLITE_OK;
        },
        [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
    };
    shim->base.pMethods = &methods;
    return rc;
  };
  // Registered as the default (second argument 1), so every connection opened from here on goes
  // through the shim.
  sqlite3_vfs_register(&kept.vfs, 1);
}

FailingStoreIo::~FailingStoreIo() {
  platform::ResetRegistryStores();
  State& kept = state();
  sqlite3_vfs_unregister(&kept.vfs);
  // Makes the real layer the default again; the shim's copy of its methods no longer applies.
  sqlite3_vfs_register(kept.real, 1);
  Restart();
}

void FailingStoreIo::FailNth(StoreIo kind, std::set<int> nths) {
  Restart();
  state().nths[static_cast<int>(kind)] = std::move(nths);
}

void FailingStoreIo::FailAtRandom(unsigned seed, int one_in) {
  Restart();
  State& kept = state();
  kept.random = true;
  // A non-positive `one_in` becomes 1, which fails every counted operation.
  kept.one_in = one_in > 0 ? one_in : 1;
  kept.draw.seed(seed);
}

// Unlike Restart, keeps the counts and the failure total for a test to read afterwards.
void FailingStoreIo::Stop() {
  State& kept = state();
  kept.random = false;
  for (std::set<int>& nths : kept.nths) nths.clear();
}

// Counts only operations on chosen files, failed or not, since the last Restart.
int FailingStoreIo::count(StoreIo kind) const { return state().counts[static_cast<int>(kind)]; }

int FailingStoreIo::failed() const { return state().failed; }

}  // namespace tessaron_test
