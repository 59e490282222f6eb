// A file layer under SQLite for tests of the registry store on a disk that
// fails: while the object lives it is SQLite's default, wraps the real one,
// and makes chosen reads, writes, syncs and truncations of chosen files
// fail, as a failing disk or a network home folder fails them. A read fails
// as an I/O error, a write as an I/O error or a full disk, a sync and a
// truncation as I/O errors. Files are chosen by their names (the store
// file, its WAL, its rollback journal); every other file goes through
// untouched, and so does everything but these four operations.
//
// Connections opened before the object was made keep the file layer they
// were opened with: make it before the store is first used (in a fresh
// process, or after ResetRegistryStores), as the constructor does. The
// object is for one thread; the store may be used on that thread only
// while it lives. Failures are counted per kind of operation, from the
// moment they are asked for.
#ifndef TESTS_SUPPORT_FAILINGSTOREIO_H_
#define TESTS_SUPPORT_FAILINGSTOREIO_H_

#include <sqlite3.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tessaron_test {

enum class StoreIo { kRead, kWrite, kSync, kTruncate };
constexpr int kStoreIoKinds = 4;

class FailingStoreIo {
 public:
  // Fails operations on the files named in `files` (native paths).
  explicit FailingStoreIo(std::vector<std::string> files);
  // The store file of `store` (a native path), its WAL and its journal.
  static std::vector<std::string> FilesOf(const std::string& store) {
    return {store, store + "-wal", store + "-journal"};
  }
  ~FailingStoreIo();
  FailingStoreIo(const FailingStoreIo&) = delete;
  FailingStoreIo& operator=(const FailingStoreIo&) = delete;

  // From now on, the operations of `kind` numbered in `nths` (counted from
  // 1) fail; no other operation fails.
  void FailNth(StoreIo kind, std::set<int> nths);
  // From now on, each of these operations fails with a chance of one in
  // `one_in`, drawn from a generator seeded with `seed`.
  void FailAtRandom(unsigned seed, int one_in);
  // From now on nothing fails; the counts go on.
  void Stop();

  // Operations of `kind` made on the chosen files since failures were last
  // asked for, and how many of all kinds failed.
  int count(StoreIo kind) const;
  int failed() const;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAILINGSTOREIO_H_
