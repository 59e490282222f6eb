// The registry store on a full disk. SQLite's files go through a file layer
// of the test's own (registered as SQLite's default) that gives SQLITE_FULL
// for any write that would need more space than the disk has left; shrinking
// or removing a file gives its space back.
#include <sqlite3.h>
#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Types/Platform/RegistryStore.h"
#include "support/TempRegistry.h"

using namespace platform;

namespace {

// Bytes the disk has left; negative: no limit.
int64_t g_free = -1;

struct Methods {
  sqlite3_io_methods methods;  // first: a file's pMethods points here
  const sqlite3_io_methods* real;
};
std::deque<Methods> g_methods;  // one per real method table seen
sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;

const sqlite3_io_methods* Real(sqlite3_file* file) {
  return reinterpret_cast<const Methods*>(file->pMethods)->real;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_int64 size = 0;
  Real(file)->xFileSize(file, &size);
  const int64_t growth = offset + amount > size ? offset + amount - size : 0;
  if (g_free >= 0) {
    if (growth > g_free) return SQLITE_FULL;
    g_free -= growth;
  }
  return Real(file)->xWrite(file, data, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 to) {
  sqlite3_int64 size = 0;
  Real(file)->xFileSize(file, &size);
  int rc = Real(file)->xTruncate(file, to);
  if (rc == SQLITE_OK && g_free >= 0 && to < size) g_free += size - to;
  return rc;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  int rc = g_real->xOpen(g_real, name, file, flags, out_flags);
  if (file->pMethods == nullptr) return rc;
  Methods* wrapped = nullptr;
  for (Methods& known : g_methods) {
    if (known.real == file->pMethods) wrapped = &known;
  }
  if (wrapped == nullptr) {
    wrapped = &g_methods.emplace_back(Methods{*file->pMethods, file->pMethods});
    wrapped->methods.xWrite = Write;
    wrapped->methods.xTruncate = Truncate;
  }
  file->pMethods = &wrapped->methods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  struct stat info;
  int64_t size = ::stat(name, &info) == 0 ? info.st_size : 0;
  int rc = g_real->xDelete(g_real, name, sync_dir);
  if (rc == SQLITE_OK && g_free >= 0) g_free += size;
  return rc;
}

// Makes the limited file layer SQLite's default for the length of a test.
struct LimitedDisk {
  LimitedDisk() {
    ResetRegistryStores();
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "limited-disk";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    sqlite3_vfs_register(&g_vfs, 1);
  }
  ~LimitedDisk() {
    ResetRegistryStores();
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
    g_free = -1;
  }
};

LONG Set(HKEY key, const std::wstring& name, const std::string& bytes) {
  return RegSetValueExW(key, name.c_str(), 0, REG_BINARY,
                        reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

std::string Bytes(int i, std::size_t size) {
  return std::string(size, static_cast<char>('a' + i % 26));
}

}  // namespace

BOOST_AUTO_TEST_SUITE(RegistryStoreDiskFull)

// On a full disk a delete still goes through when the WAL can start over in
// its own space, writes that need space fail with an error, and no value
// that was reported written is ever lost.
BOOST_AUTO_TEST_CASE(FullDiskLosesNothingAndStillDeletes) {
  tessaron_test::TempRegistry registry;
  LimitedDisk disk;
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(RegCreateKeyExW(HKEY_CURRENT_USER, L"Full", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
  std::vector<std::string> expected(100);
  for (int i = 0; i < 100; ++i) {
    expected[i] = Bytes(i, 1000);
    BOOST_REQUIRE_EQUAL(Set(key, L"v" + std::to_wstring(i), expected[i]), ERROR_SUCCESS);
  }
  // Into the store file; then a WAL of changes to pages the file already has.
  ResetRegistryStores();
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Full", 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
  for (int round = 0; round < 150; ++round) {
    int i = round % 50;
    expected[i] = Bytes(round, 1000);
    BOOST_REQUIRE_EQUAL(Set(key, L"v" + std::to_wstring(i), expected[i]), ERROR_SUCCESS);
  }

  g_free = 0;
  BOOST_TEST(RegDeleteValueW(key, L"v99") == ERROR_SUCCESS);
  expected.pop_back();
  // New values need new pages: sooner or later they fail, and say so.
  int written = 0;
  LONG status = ERROR_SUCCESS;
  while (written < 5000 && status == ERROR_SUCCESS) {
    std::string bytes = Bytes(written, 3000);
    status = Set(key, L"n" + std::to_wstring(written), bytes);
    if (status == ERROR_SUCCESS) expected.push_back(bytes);
    written += status == ERROR_SUCCESS;
  }
  BOOST_TEST(status != ERROR_SUCCESS);
  RegCloseKey(key);

  // With space again, in a new connection: every value reported written.
  ResetRegistryStores();
  g_free = -1;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Full", 0, KEY_READ, &key), ERROR_SUCCESS);
  int missing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::wstring name = i < 99 ? L"v" + std::to_wstring(i) : L"n" + std::to_wstring(i - 99);
    if (tessaron_test::ReadRaw(key, name.c_str()).bytes != expected[i]) ++missing;
  }
  BOOST_TEST(missing == 0, missing << " of " << expected.size() << " values lost");
  BOOST_TEST(tessaron_test::ReadRaw(key, L"v99").status == ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

BOOST_AUTO_TEST_SUITE_END()
