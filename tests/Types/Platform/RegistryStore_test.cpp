// The registry facility on its own: status codes, names, kinds and bytes,
// enumeration order, narrow conversions, trees, handles and bad store files.
#include "Types/Platform/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "support/EnvVar.h"
#include "support/NoFreeDescriptor.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

namespace fs = boost::filesystem;
using namespace platform;
using platform::registry::ConnectionOwner;
using platform::registry::OpenConnection;

namespace {

// A key opened or created for one test, closed at the end.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h != nullptr) RegCloseKey(h);
  }
};

HKEY Create(const wchar_t* path, REGSAM sam = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      sam, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
  return key;
}

LONG Open(const wchar_t* path, HKEY* key, REGSAM sam = KEY_READ) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, sam, key);
}

void SetBytes(HKEY key, const wchar_t* name, DWORD type, const std::string& bytes) {
  BOOST_REQUIRE_EQUAL(
      RegSetValueExW(key, name, 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<DWORD>(bytes.size())),
      ERROR_SUCCESS);
}

// The kind and bytes of a value through the wide functions.
std::string GetBytes(HKEY key, const wchar_t* name, DWORD* type = nullptr) {
  tessaron_test::RawValue raw = tessaron_test::ReadRaw(key, name);
  BOOST_REQUIRE_EQUAL(raw.status, ERROR_SUCCESS);
  if (type != nullptr) *type = raw.type;
  return raw.bytes;
}

using tessaron_test::Utf16Bytes;

using tessaron_test::EnvVar;

// The names of the key's sub-keys or values, in enumeration order.
std::vector<std::wstring> Names(HKEY key, bool values) {
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD size = 256;
    LONG status = values ? RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    BOOST_REQUIRE_EQUAL(status, ERROR_SUCCESS);
    names.emplace_back(name, size);
  }
  return names;
}
std::vector<std::wstring> SubKeys(HKEY key) { return Names(key, false); }

// The bytes of every store file moved aside in `folder` (not their WAL and
// shared-memory companions), sorted.
std::vector<std::string> MovedAside(const std::string& folder) {
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(".bad-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      kept.push_back(tessaron_test::ReadFileBytes(entry.path().string()));
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}
std::vector<std::wstring> ValueNames(HKEY key) { return Names(key, true); }

// Stores "kept" as the value v of a new key at path and closes every store,
// so that the next call opens the store file afresh.
void StoreKeptValueAndClose(const wchar_t* path) {
  HKEY key = Create(path);
  SetBytes(key, L"v", REG_BINARY, "kept");
  RegCloseKey(key);
  ResetRegistryStores();
}

// SQLite's own opening of files (the "open" of its file system layer) fails
// with `error` for the life of the object.
class FailingSqliteOpen {
 public:
  explicit FailingSqliteOpen(int error) {
    error_ = error;
    BOOST_REQUIRE_EQUAL(
        Vfs()->xSetSystemCall(Vfs(), "open", reinterpret_cast<sqlite3_syscall_ptr>(&Open)),
        SQLITE_OK);
  }
  ~FailingSqliteOpen() { (void)Vfs()->xSetSystemCall(Vfs(), "open", nullptr); }
  FailingSqliteOpen(const FailingSqliteOpen&) = delete;
  FailingSqliteOpen& operator=(const FailingSqliteOpen&) = delete;

 private:
  static sqlite3_vfs* Vfs() { return sqlite3_vfs_find(nullptr); }
  static int Open(const char*, int, int) {
    errno = error_;
    return -1;
  }
  static inline int error_ = 0;
};

// SQLite's allocations fail once they would hold more than `bytes` beyond
// what SQLite holds now, for the life of the object.
class SqliteHeapLimit {
 public:
  explicit SqliteHeapLimit(sqlite3_int64 bytes)
      : previous_(sqlite3_hard_heap_limit64(sqlite3_memory_used() + bytes)) {}
  ~SqliteHeapLimit() { sqlite3_hard_heap_limit64(previous_); }
  SqliteHeapLimit(const SqliteHeapLimit&) = delete;
  SqliteHeapLimit& operator=(const SqliteHeapLimit&) = delete;

 private:
  const sqlite3_int64 previous_;
};

// A file system without the no-replace rename, as the store's folder may
// lie on, for the life of the object: renameat2 with RENAME_NOREPLACE fails
// there with EINVAL. Before failing, it gives `taken_meanwhile` (when not
// empty) to the target of a file there is to move, as another process
// could in that moment, once; the bytes not yet given stay in
// taken_meanwhile().
class NoReplaceMissing {
 public:
  explicit NoReplaceMissing(std::string taken) {
    on() = true;
    taken_meanwhile() = std::move(taken);
  }
  ~NoReplaceMissing() {
    on() = false;
    taken_meanwhile().clear();
  }
  NoReplaceMissing(const NoReplaceMissing&) = delete;
  NoReplaceMissing& operator=(const NoReplaceMissing&) = delete;

  static bool& on() {
    static bool set = false;
    return set;
  }
  static std::string& taken_meanwhile() {
    static std::string bytes;
    return bytes;
  }
};

}  // namespace

// Every renameat2 of this program, the library's included, comes here.
extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned int flags) {
  if (NoReplaceMissing::on() && (flags & RENAME_NOREPLACE) != 0) {
    std::string& taken = NoReplaceMissing::taken_meanwhile();
    if (!taken.empty() && ::faccessat(from_folder, from, F_OK, AT_EACCESS) == 0) {
      const int fd = ::openat(to_folder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        if (::write(fd, taken.data(), taken.size()) == static_cast<ssize_t>(taken.size())) {
          taken.clear();
        }
        ::close(fd);
      }
    }
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags));
}

BOOST_AUTO_TEST_SUITE(RegistryStore)

BOOST_AUTO_TEST_CASE(KeysOpenCreateAndPathRules) {
  tessaron_test::TempRegistry registry;
  Key key;
  BOOST_TEST(Open(L"Software\\Acme", &key.h) == ERROR_FILE_NOT_FOUND);
  BOOST_TEST(key.h == nullptr);

  // What creating a key reports: new, or an existing key opened.
  auto disposition_of = [](const wchar_t* path) {
    HKEY h = nullptr;
    DWORD disposition = 0;
    BOOST_REQUIRE_EQUAL(
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &h, &disposition),
        ERROR_SUCCESS);
    RegCloseKey(h);
    return disposition;
  };
  BOOST_TEST(disposition_of(L"Software\\Acme\\Deep") == REG_CREATED_NEW_KEY);
  BOOST_TEST(disposition_of(L"SOFTWARE\\acme\\deep\\") == REG_OPENED_EXISTING_KEY);

  // Parents were created; a trailing "\" and any case open the same key; the
  // other root is a separate store.
  struct Row {
    const wchar_t* path;
    LONG status;
  };
  const std::wstring longest(255, L'k');
  const std::wstring too_long(256, L'k');
  const Row rows[] = {
      {L"Software", ERROR_SUCCESS},
      {L"software\\ACME\\", ERROR_SUCCESS},
      {L"Software\\Acme\\Deep", ERROR_SUCCESS},
      {L"", ERROR_SUCCESS},
      {L"Software\\Acm", ERROR_FILE_NOT_FOUND},
      {L"Software\\\\Acme", ERROR_INVALID_PARAMETER},
      {L"\\Software", ERROR_INVALID_PARAMETER},
      {L"Software\\Acme\\\\", ERROR_INVALID_PARAMETER},
      {too_long.c_str(), ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("path " << fs::path(row.path).string()) {
      HKEY h = nullptr;
      BOOST_TEST(Open(row.path, &h) == row.status);
      BOOST_TEST((h != nullptr) == (row.status == ERROR_SUCCESS));
      if (h != nullptr) RegCloseKey(h);
    }
  }
  HKEY machine = nullptr;
  BOOST_TEST(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &machine) ==
             ERROR_FILE_NOT_FOUND);
  key.h = Create(longest.c_str());
  // A sub-key relative to an open key.
  HKEY parent = nullptr;
  BOOST_REQUIRE_EQUAL(Open(L"Software", &parent), ERROR_SUCCESS);
  HKEY child = nullptr;
  BOOST_TEST(RegOpenKeyExW(parent, L"acme\\DEEP", 0, KEY_READ, &child) == ERROR_SUCCESS);
  RegCloseKey(child);
  RegCloseKey(parent);
}

BOOST_AUTO_TEST_CASE(ValuesKeepKindAndBytes) {
  tessaron_test::TempRegistry registry;
  Key key;
  key.h = Create(L"K");
  const std::string binary("\x00\x01\xFF\x00", 4);
  SetBytes(key.h, L"bin", REG_BINARY, binary);
  SetBytes(key.h, L"dword", REG_DWORD, std::string("\x2A\0\0\0", 4));
  SetBytes(key.h, L"empty", REG_NONE, "");
  SetBytes(key.h, nullptr, REG_SZ, Utf16Bytes(std::wstring(L"def") + L'\0'));

  DWORD type = 0;
  BOOST_TEST(GetBytes(key.h, L"BIN", &type) == binary);
  BOOST_TEST(type == REG_BINARY);
  BOOST_TEST(GetBytes(key.h, L"dword", &type) == std::string("\x2A\0\0\0", 4));
  BOOST_TEST(type == REG_DWORD);
  BOOST_TEST(GetBytes(key.h, L"empty", &type).empty());
  BOOST_TEST(type == REG_NONE);
  // The default value has the empty name; null and "" name it alike.
  BOOST_TEST(GetBytes(key.h, L"") == Utf16Bytes(std::wstring(L"def") + L'\0'));

  // Buffer rules: a short buffer gives 234 and the needed size, nothing
  // written; data without a size is refused; a missing value gives 2.
  uint8_t small[3] = {7, 7, 7};
  DWORD size = sizeof small;
  BOOST_TEST(RegQueryValueExW(key.h, L"bin", nullptr, nullptr, small, &size) == ERROR_MORE_DATA);
  BOOST_TEST(size == 4u);
  BOOST_TEST(small[0] == 7);
  BOOST_TEST(RegQueryValueExW(key.h, L"bin", nullptr, nullptr, small, nullptr) ==
             ERROR_INVALID_PARAMETER);
  BOOST_TEST(RegQueryValueExW(key.h, L"missing", nullptr, nullptr, nullptr, &size) ==
             ERROR_FILE_NOT_FOUND);

  // Replacing a value changes kind and bytes; deleting it twice gives 2.
  SetBytes(key.h, L"Bin", REG_QWORD, std::string(8, '\x11'));
  BOOST_TEST(GetBytes(key.h, L"bin", &type) == std::string(8, '\x11'));
  BOOST_TEST(type == REG_QWORD);
  BOOST_TEST(RegDeleteValueW(key.h, L"bin") == ERROR_SUCCESS);
  BOOST_TEST(RegDeleteValueW(key.h, L"bin") == ERROR_FILE_NOT_FOUND);
}

BOOST_AUTO_TEST_CASE(NamesCompareWithoutCaseBeyondAscii) {
  tessaron_test::TempRegistry registry;
  Key key;
  // "Ärger\Élan" with a Greek and a Cyrillic value name.
  const std::wstring lower_key = L"\x00E4rger\\\x00E9lan";
  const std::wstring upper_key = L"\x00C4RGER\\\x00C9LAN";
  key.h = Create(lower_key.c_str());
  SetBytes(key.h, L"\x03C3\x0434", REG_BINARY, "x");  // σд
  HKEY other = nullptr;
  BOOST_REQUIRE_EQUAL(Open(upper_key.c_str(), &other), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(other, L"\x03A3\x0414") == "x");  // ΣД
  RegCloseKey(other);
  // The spelling given at creation is what enumeration shows.
  HKEY parent = nullptr;
  BOOST_REQUIRE_EQUAL(Open(L"\x00C4RGER", &parent), ERROR_SUCCESS);
  BOOST_TEST((SubKeys(parent) == std::vector<std::wstring>{L"\x00E9lan"}));
  RegCloseKey(parent);
  BOOST_TEST((ValueNames(key.h) == std::vector<std::wstring>{L"\x03C3\x0434"}));
}

BOOST_AUTO_TEST_CASE(EnumerationOrderInfoAndLastWrite) {
  tessaron_test::TempRegistry registry;
  Key key;
  key.h = Create(L"E");
  for (const wchar_t* name : {L"beta", L"Charlie", L"alpha", L"b"}) {
    std::wstring path = std::wstring(L"E\\") + name;
    HKEY sub = Create(path.c_str());
    RegCloseKey(sub);
  }
  for (const wchar_t* name : {L"zulu", L"alpha", L"Mike"}) SetBytes(key.h, name, REG_BINARY, "1");
  SetBytes(key.h, L"ZULU", REG_BINARY, "22");  // overwriting keeps the place

  BOOST_TEST((SubKeys(key.h) == std::vector<std::wstring>{L"alpha", L"b", L"beta", L"Charlie"}));
  BOOST_TEST((ValueNames(key.h) == std::vector<std::wstring>{L"zulu", L"alpha", L"Mike"}));

  // A short name buffer gives 234; past the last entry 259.
  wchar_t name[4];
  DWORD size = 4;
  BOOST_TEST(RegEnumKeyExW(key.h, 3, name, &size, nullptr, nullptr, nullptr, nullptr) ==
             ERROR_MORE_DATA);
  size = 4;
  BOOST_TEST(RegEnumValueW(key.h, 3, name, &size, nullptr, nullptr, nullptr, nullptr) ==
             ERROR_NO_MORE_ITEMS);
  // Enumerated values come with their kind and data.
  DWORD type = 0;
  uint8_t data[8];
  DWORD data_size = sizeof data;
  wchar_t long_name[8];
  size = 8;
  BOOST_TEST(RegEnumValueW(key.h, 0, long_name, &size, nullptr, &type, data, &data_size) ==
             ERROR_SUCCESS);
  BOOST_TEST(data_size == 2u);
  BOOST_TEST(type == REG_BINARY);

  DWORD sub_keys = 0, values = 0, max_key = 0, max_name = 0, max_data = 0;
  FILETIME written{};
  BOOST_REQUIRE_EQUAL(RegQueryInfoKeyW(key.h, nullptr, nullptr, nullptr, &sub_keys, &max_key,
                                       nullptr, &values, &max_name, &max_data, nullptr, &written),
                      ERROR_SUCCESS);
  BOOST_TEST(sub_keys == 4u);
  BOOST_TEST(values == 3u);
  BOOST_TEST(max_key == 7u);
  BOOST_TEST(max_name == 5u);
  BOOST_TEST(max_data == 2u);
  // Last-write time: 100 ns units since 1601, within a minute of now.
  int64_t filetime = (int64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  int64_t unix_seconds = filetime / 10000000 - 11644473600LL;
  BOOST_TEST(std::abs(unix_seconds - static_cast<int64_t>(std::time(nullptr))) < 60);

  FILETIME sub_written{};
  size = 4;
  BOOST_TEST(RegEnumKeyExW(key.h, 1, name, &size, nullptr, nullptr, nullptr, &sub_written) ==
             ERROR_SUCCESS);
  BOOST_TEST(sub_written.dwHighDateTime != 0u);
}

BOOST_AUTO_TEST_CASE(NarrowFunctionsUseTheAnsiCodePage) {
  tessaron_test::TempRegistry registry;
  Key key;
  key.h = Create(L"N");
  // "café" in Windows-1252 with its terminator: stored as UTF-16LE.
  const std::string cafe("caf\xE9", 5);
  BOOST_REQUIRE_EQUAL(
      RegSetValueExA(key.h, "t\xE9", 0, REG_SZ, reinterpret_cast<const uint8_t*>(cafe.data()), 5),
      ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key.h, L"T\x00C9") == Utf16Bytes(std::wstring(L"caf\x00E9") + L'\0'));
  DWORD size = 0;
  BOOST_TEST(RegQueryValueExA(key.h, "t\xE9", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS);
  BOOST_TEST(size == 5u);  // the narrow size

  // Wide text to narrow: "€" is 0x80 in 1252, a character it lacks is "?".
  SetBytes(key.h, L"w", REG_EXPAND_SZ, Utf16Bytes(std::wstring(L"\x20AC\x4E2D") + L'\0'));
  char narrow[8] = {};
  size = sizeof narrow;
  BOOST_TEST(RegQueryValueExA(key.h, "w", nullptr, nullptr, reinterpret_cast<uint8_t*>(narrow),
                              &size) == ERROR_SUCCESS);
  BOOST_TEST(size == 3u);
  BOOST_TEST(std::string(narrow, 3) == std::string("\x80?\0", 3));
  // Other kinds pass unchanged both ways.
  BOOST_REQUIRE_EQUAL(RegSetValueExA(key.h, "b", 0, REG_BINARY,
                                     reinterpret_cast<const uint8_t*>("\xE9\x00\x80"), 3),
                      ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key.h, L"b") == std::string("\xE9\x00\x80", 3));
  // Narrow enumeration names.
  char name[8];
  DWORD name_size = sizeof name;
  BOOST_TEST(RegEnumValueA(key.h, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr) ==
             ERROR_SUCCESS);
  BOOST_TEST(std::string(name, name_size) == "t\xE9");
}

BOOST_AUTO_TEST_CASE(SetKeyValueCreatesTheKeyAndSetsInOneGo) {
  tessaron_test::TempRegistry registry;
  const std::string text = Utf16Bytes(std::wstring(L"v") + L'\0');
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const DWORD size = static_cast<DWORD>(text.size());
  // Missing keys on the way are created; an existing key keeps its values.
  BOOST_REQUIRE_EQUAL(RegSetKeyValueW(HKEY_CURRENT_USER, L"S\\T\\U\\", L"a", REG_SZ, bytes, size),
                      ERROR_SUCCESS);
  BOOST_REQUIRE_EQUAL(RegSetKeyValueW(HKEY_CURRENT_USER, L"s\\t\\u", L"B", REG_SZ, bytes, size),
                      ERROR_SUCCESS);
  Key key;
  BOOST_REQUIRE_EQUAL(Open(L"S\\T\\U", &key.h), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key.h, L"A") == text);
  BOOST_TEST((ValueNames(key.h) == std::vector<std::wstring>{L"a", L"B"}));
  {
    Key parent;
    BOOST_REQUIRE_EQUAL(Open(L"S", &parent.h), ERROR_SUCCESS);
    BOOST_TEST((SubKeys(parent.h) == std::vector<std::wstring>{L"T"}));
  }
  // Below an open key, and on the key itself with no sub-key.
  BOOST_REQUIRE_EQUAL(RegSetKeyValueW(key.h, L"V", nullptr, REG_DWORD,
                                      reinterpret_cast<const uint8_t*>("\x01\0\0\0"), 4),
                      ERROR_SUCCESS);
  BOOST_REQUIRE_EQUAL(RegSetKeyValueW(key.h, nullptr, L"c", REG_BINARY, bytes, 1), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key.h, L"c") == text.substr(0, 1));
  Key child;
  BOOST_REQUIRE_EQUAL(Open(L"S\\T\\U\\V", &child.h), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(child.h, L"") == std::string("\x01\0\0\0", 4));
  // Narrow: names and text in the ANSI code page.
  BOOST_REQUIRE_EQUAL(RegSetKeyValueA(HKEY_CURRENT_USER, "S\\\xC4", "t\xE9", REG_SZ,
                                      reinterpret_cast<const uint8_t*>("caf\xE9"), 5),
                      ERROR_SUCCESS);
  Key narrow;
  BOOST_REQUIRE_EQUAL(Open(L"S\\\x00C4", &narrow.h), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(narrow.h, L"T\x00C9") == Utf16Bytes(std::wstring(L"caf\x00E9") + L'\0'));
  // A refused value or path creates nothing.
  const std::wstring long_name(kMaxValueNameLength + 1, L'n');
  BOOST_TEST(RegSetKeyValueW(HKEY_CURRENT_USER, L"W", long_name.c_str(), REG_SZ, bytes, size) ==
             ERROR_INVALID_PARAMETER);
  BOOST_TEST(RegSetKeyValueW(HKEY_CURRENT_USER, L"W", L"x", REG_SZ, nullptr, 2) ==
             ERROR_INVALID_PARAMETER);
  BOOST_TEST(RegSetKeyValueW(HKEY_CURRENT_USER, L"W\\\\X", L"x", REG_SZ, bytes, size) ==
             ERROR_INVALID_PARAMETER);
  Key missing;
  BOOST_TEST(Open(L"W", &missing.h) == ERROR_FILE_NOT_FOUND);
  BOOST_TEST(RegSetKeyValueW(reinterpret_cast<HKEY>(uintptr_t{0x1234}), L"W", L"x", REG_SZ, bytes,
                             size) == ERROR_INVALID_HANDLE);
}

BOOST_AUTO_TEST_CASE(DeleteTreeTakesOnlyTheTree) {
  tessaron_test::TempRegistry registry;
  for (const wchar_t* path : {L"T\\A\\x\\y", L"T\\A\\z", L"T\\AB", L"T\\A]"}) {
    HKEY h = Create(path);
    SetBytes(h, L"v", REG_BINARY, "1");
    RegCloseKey(h);
  }
  BOOST_TEST(RegDeleteTreeW(HKEY_CURRENT_USER, L"t\\a") == ERROR_SUCCESS);
  BOOST_TEST(RegDeleteTreeW(HKEY_CURRENT_USER, L"T\\A") == ERROR_FILE_NOT_FOUND);
  Key key;
  BOOST_REQUIRE_EQUAL(Open(L"T", &key.h), ERROR_SUCCESS);
  BOOST_TEST((SubKeys(key.h) == std::vector<std::wstring>{L"AB", L"A]"}));
  HKEY h = nullptr;
  BOOST_TEST(Open(L"T\\A\\x\\y", &h) == ERROR_FILE_NOT_FOUND);
  // Recreating the key starts empty: no value of the old tree comes back.
  h = Create(L"T\\A\\x\\y");
  DWORD values = 9;
  BOOST_TEST(RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                              nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
  BOOST_TEST(values == 0u);
  RegCloseKey(h);

  // Without a sub-key: everything below the root and its values go, even
  // names at the top of the code range; the root stays.
  HKEY top = Create(L"\xFFFF\xFFFF\\x");
  RegCloseKey(top);
  SetBytes(HKEY_CURRENT_USER, L"rootvalue", REG_BINARY, "1");
  BOOST_TEST(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr) == ERROR_SUCCESS);
  DWORD sub_keys = 9;
  values = 9;
  BOOST_TEST(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &sub_keys, nullptr,
                              nullptr, &values, nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS);
  BOOST_TEST(sub_keys == 0u);
  BOOST_TEST(values == 0u);
}

BOOST_AUTO_TEST_CASE(HandlesArePlainValues) {
  tessaron_test::TempRegistry registry;
  HKEY key = Create(L"H");
  // Another thread may use the handle.
  std::thread writer([key] { SetBytes(key, L"v", REG_BINARY, "t"); });
  writer.join();
  BOOST_TEST(GetBytes(key, L"v") == "t");
  // A read-only handle may not write.
  HKEY reader = nullptr;
  BOOST_REQUIRE_EQUAL(Open(L"H", &reader), ERROR_SUCCESS);
  BOOST_TEST(RegSetValueExW(reader, L"v", 0, REG_BINARY, nullptr, 0) == ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
  // Closing twice is harmless; a closed handle is refused.
  BOOST_TEST(RegCloseKey(key) == ERROR_SUCCESS);
  BOOST_TEST(RegCloseKey(key) == ERROR_INVALID_HANDLE);
  BOOST_TEST(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, nullptr) ==
             ERROR_INVALID_HANDLE);
  BOOST_TEST(RegCloseKey(HKEY_CURRENT_USER) == ERROR_SUCCESS);
  // A data query right after a size query sees a write made in between.
  HKEY first = Create(L"Pair");
  SetBytes(first, L"v", REG_BINARY, "old");
  DWORD size = 0;
  BOOST_REQUIRE_EQUAL(RegQueryValueExW(first, L"v", nullptr, nullptr, nullptr, &size),
                      ERROR_SUCCESS);
  BOOST_TEST(size == 3u);
  HKEY second = Create(L"Pair");
  SetBytes(second, L"v", REG_BINARY, "new!");
  uint8_t buffer[3];
  BOOST_TEST(RegQueryValueExW(first, L"v", nullptr, nullptr, buffer, &size) == ERROR_MORE_DATA);
  BOOST_TEST(size == 4u);
  RegCloseKey(first);
  RegCloseKey(second);
  // A key deleted under an open handle takes no more values.
  key = Create(L"Gone");
  BOOST_REQUIRE_EQUAL(RegDeleteTreeW(HKEY_CURRENT_USER, L"Gone"), ERROR_SUCCESS);
  BOOST_TEST(RegSetValueExW(key, L"v", 0, REG_BINARY, nullptr, 0) == ERROR_KEY_DELETED);
  RegCloseKey(key);
}

// Each query reads the store afresh: a value committed through another
// connection (as another process has) between a size query and a data
// query is what the data query sees.
BOOST_AUTO_TEST_CASE(DataQuerySeesACommitOfAnotherConnection) {
  tessaron_test::TempRegistry registry;
  Key key;
  key.h = Create(L"Fresh");
  SetBytes(key.h, L"v", REG_BINARY, "old");
  DWORD size = 0;
  BOOST_REQUIRE_EQUAL(RegQueryValueExW(key.h, L"v", nullptr, nullptr, nullptr, &size),
                      ERROR_SUCCESS);
  BOOST_REQUIRE_EQUAL(size, 3u);
  ConnectionOwner other;
  BOOST_REQUIRE_EQUAL(OpenConnection(registry.CurrentUserFile().c_str(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &other),
                      SQLITE_OK);
  BOOST_REQUIRE_EQUAL(sqlite3_busy_timeout(other.get(), 5000), SQLITE_OK);
  int rc = sqlite3_exec(other.get(), "UPDATE vals SET data=x'6E657721'", nullptr, nullptr, nullptr);
  other.reset();
  BOOST_REQUIRE_EQUAL(rc, SQLITE_OK);
  uint8_t buffer[3];
  BOOST_TEST(RegQueryValueExW(key.h, L"v", nullptr, nullptr, buffer, &size) == ERROR_MORE_DATA);
  BOOST_TEST(size == 4u);
  BOOST_TEST(GetBytes(key.h, L"v") == "new!");
}

// A write while another connection (as another process has) holds the
// store's write lock waits for it, then commits; readers meanwhile see the
// last committed state, and both writes are there afterwards.
BOOST_AUTO_TEST_CASE(WriteWaitsForAnotherWritersLock) {
  tessaron_test::TempRegistry registry;
  Key key;
  key.h = Create(L"Locked");
  SetBytes(key.h, L"v", REG_BINARY, "1");
  ConnectionOwner connection;
  BOOST_REQUIRE_EQUAL(OpenConnection(registry.CurrentUserFile().c_str(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &connection),
                      SQLITE_OK);
  sqlite3* const other = connection.get();
  BOOST_REQUIRE_EQUAL(
      sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE vals SET data=x'32'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  BOOST_TEST(GetBytes(key.h, L"v") == "1");  // not the uncommitted "2"
  int committed = -1;
  std::thread committer([other, &committed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  auto start = std::chrono::steady_clock::now();
  LONG status =
      RegSetValueExW(key.h, L"w", 0, REG_BINARY, reinterpret_cast<const uint8_t*>("3"), 1);
  auto waited_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
  committer.join();
  connection.reset();
  BOOST_TEST(committed == SQLITE_OK);
  BOOST_TEST(status == ERROR_SUCCESS);
  BOOST_TEST(waited_ms >= 200);
  BOOST_TEST(GetBytes(key.h, L"v") == "2");
  BOOST_TEST(GetBytes(key.h, L"w") == "3");
}

// Without TESSARON_REGISTRY_DIR the current user's store lives in the
// user's config folder, never in a shared one such as /tmp. Only the folder
// is computed here; nothing is opened.
BOOST_AUTO_TEST_CASE(DefaultFolderIsTheUsersOwn) {
  // Without HOME: the account's home folder, or no store at all.
  struct passwd* account = ::getpwuid(::getuid());
  const std::string account_folder =
      account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/'
          ? std::string(account->pw_dir) + "/.config/tessaron/registry"
          : std::string();
  struct Row {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  const Row rows[] = {
      {"/x/config", "/h", "/x/config/tessaron/registry"},
      {nullptr, "/h", "/h/.config/tessaron/registry"},
      {"relative", "/h", "/h/.config/tessaron/registry"},
      {nullptr, nullptr, account_folder},
      {nullptr, "", account_folder},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("XDG_CONFIG_HOME " << (row.xdg ? row.xdg : "unset") << ", HOME "
                                          << (row.home ? row.home : "unset")) {
      EnvVar relocated("TESSARON_REGISTRY_DIR", nullptr);
      EnvVar xdg("XDG_CONFIG_HOME", row.xdg);
      EnvVar home("HOME", row.home);
      ResetRegistryStores();
      BOOST_TEST(RegistryStoreFolder() == row.folder);
    }
    ResetRegistryStores();
  }
}

BOOST_AUTO_TEST_CASE(ValuesPersistAcrossReopen) {
  tessaron_test::TempRegistry registry;
  StoreKeptValueAndClose(L"P");
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(Open(L"P", &key), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key, L"v") == "kept");
  RegCloseKey(key);
  BOOST_TEST(fs::exists(registry.CurrentUserFile()));
}

// A store that cannot be opened because no descriptor is free fails the
// calls of that moment only: once descriptors are free again, the next
// call opens it and finds its values.
BOOST_AUTO_TEST_CASE(StoreOpenedAgainOnceDescriptorsAreFree) {
  tessaron_test::TempRegistry registry;
  StoreKeptValueAndClose(L"D");
  HKEY key = nullptr;
  {
    const tessaron_test::NoFreeDescriptor none;
    BOOST_TEST(Open(L"D", &key) != ERROR_SUCCESS);
  }
  BOOST_REQUIRE_EQUAL(Open(L"D", &key), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key, L"v") == "kept");
  RegCloseKey(key);
  BOOST_TEST(MovedAside(registry.folder()).empty());
}

// A store whose opening fails for a reason that says nothing about the file
// (an I/O error of a network folder, no descriptor free) fails the calls of
// that moment only (busy), and the next call opens it. A reason that tells
// about the file (missing, denied) leaves the store absent.
BOOST_AUTO_TEST_CASE(StoreOpeningFailureThatPassesIsTriedAgain) {
  struct Row {
    const char* what;
    int error;
    bool passing;
  };
  const Row rows[] = {
      {"an I/O error", EIO, true},
      {"a stale network handle", ESTALE, true},
      {"a time-out", ETIMEDOUT, true},
      {"no descriptor free", EMFILE, true},
      {"missing", ENOENT, false},
      {"a folder on the way missing", ENOTDIR, false},
      {"denied", EACCES, false},
      {"not permitted", EPERM, false},
      {"a read-only file system", EROFS, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      StoreKeptValueAndClose(L"D");
      Key key;
      {
        const FailingSqliteOpen failing(row.error);
        BOOST_TEST(Open(L"D", &key.h) == (row.passing ? ERROR_BUSY : ERROR_FILE_NOT_FOUND));
      }
      if (!row.passing) continue;
      const LONG again = Open(L"D", &key.h);
      BOOST_TEST(again == ERROR_SUCCESS);
      if (again == ERROR_SUCCESS) BOOST_TEST(GetBytes(key.h, L"v") == "kept");
    }
  }
}

// A store read from a copy (SQLite cannot work beside it: a link that leads
// nowhere stands in place of its shared-memory file) whose image SQLite has
// no memory for raises std::bad_alloc, as running out of memory anywhere
// does: it is no store that is busy. With memory the copy is read.
BOOST_AUTO_TEST_CASE(CopyWithoutMemoryForItsImageRaises) {
  tessaron_test::TempRegistry registry;
  const std::string big(6 << 20, 'x');
  HKEY key = Create(L"Big");
  SetBytes(key, L"v", REG_BINARY, big);
  RegCloseKey(key);
  ResetRegistryStores();
  const std::string nowhere = registry.folder() + "/nowhere/shm";
  BOOST_REQUIRE(::symlink(nowhere.c_str(), (registry.CurrentUserFile() + "-shm").c_str()) == 0);
  const tessaron_test::ScratchDir temp;
  const EnvVar tmpdir("TMPDIR", temp.path().c_str());
  key = nullptr;
  {
    // Room for reading the store, whose pages SQLite caches up to 2 MB, but
    // not for its image.
    const SqliteHeapLimit limit(4 << 20);
    BOOST_CHECK_THROW(Open(L"Big", &key), std::bad_alloc);
  }
  BOOST_TEST(fs::is_empty(temp.path()));
  BOOST_REQUIRE_EQUAL(Open(L"Big", &key), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key, L"v") == big);
  BOOST_TEST(RegSetValueExW(key, L"w", 0, REG_BINARY, reinterpret_cast<const uint8_t*>("w"), 1) ==
             ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

// A store is read from a copy through its image: an empty database, which
// a store replaced by an empty file meanwhile is, has none, and is no
// memory running out nor a store that is busy; a database with a table
// gives its pages.
BOOST_AUTO_TEST_CASE(ImageOfAnEmptyDatabaseIsEmpty) {
  using namespace platform::registry;
  ConnectionOwner db;
  BOOST_REQUIRE_EQUAL(OpenConnection(":memory:", SQLITE_OPEN_READWRITE, &db), SQLITE_OK);
  ImageOwner image;
  sqlite3_int64 size = -1;
  BOOST_TEST(SerializeMain(db.get(), &image, &size));
  BOOST_TEST(!image);
  BOOST_TEST(size == 0);
  BOOST_REQUIRE_EQUAL(ExecSql(db.get(), "CREATE TABLE t(x)"), SQLITE_OK);
  BOOST_TEST(SerializeMain(db.get(), &image, &size));
  BOOST_TEST(!!image);
  BOOST_TEST(size > 0);
}

namespace {

// While armed, the stat calls SQLite's file layer makes of the file
// `failing_stat_path` fail with EIO, as a network home folder fails them
// now and then.
std::string failing_stat_path;
bool failing_stat_armed = false;
int FailingStat(const char* path, struct stat* info) {
  if (failing_stat_armed && failing_stat_path == path) {
    errno = EIO;
    return -1;
  }
  return ::stat(path, info);
}

}  // namespace

// A write whose look at where the store file stands fails (SQLite takes a
// stat of the path that failed for a file moved away) is still the write
// done in the store at its path: it is reported done, and made once, not
// again. A delete that ran twice would report the value not found.
BOOST_AUTO_TEST_CASE(WriteWhoseLookAtThePathFailsIsDoneOnce) {
  tessaron_test::TempRegistry registry;
  HKEY key = Create(L"Looked");
  SetBytes(key, L"gone", REG_BINARY, "x");
  SetBytes(key, L"kept", REG_BINARY, "y");
  sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
  failing_stat_path = boost::filesystem::canonical(registry.CurrentUserFile()).string();
  BOOST_REQUIRE_EQUAL(
      vfs->xSetSystemCall(vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&FailingStat)),
      SQLITE_OK);
  failing_stat_armed = true;
  const LONG deleted = RegDeleteValueW(key, L"gone");
  const LONG set =
      RegSetValueExW(key, L"new", 0, REG_BINARY, reinterpret_cast<const uint8_t*>("z"), 1);
  failing_stat_armed = false;
  (void)vfs->xSetSystemCall(vfs, "stat", nullptr);
  BOOST_TEST(deleted == ERROR_SUCCESS);
  BOOST_TEST(set == ERROR_SUCCESS);
  BOOST_TEST(GetBytes(key, L"new") == "z");
  BOOST_TEST(GetBytes(key, L"kept") == "y");
  RegCloseKey(key);
}

// A store file that is not a valid store is moved aside, kept byte for byte,
// and a new store works in its place: also a store of ours whose header or
// one of whose pages was overwritten with junk, or that was cut in the
// middle of a page (damage that a copy of the file read without error
// shows too, unlike a read that failed).
BOOST_AUTO_TEST_CASE(BadStoreFileIsMovedAside) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  std::string sqlite_header("SQLite format 3\0", 16);
  // A store of ours, its values over several pages, as its file holds it
  // once it is closed.
  const std::string store = [] {
    tessaron_test::TempRegistry made;
    HKEY key = Create(L"Before");
    for (int i = 0; i < 40; ++i) {
      SetBytes(key, (L"v" + std::to_wstring(i)).c_str(), REG_BINARY, std::string(300, 'a'));
    }
    RegCloseKey(key);
    ResetRegistryStores();
    return tessaron_test::ReadFileBytes(made.CurrentUserFile());
  }();
  BOOST_REQUIRE_GE(store.size(), 4u * 4096);
  const auto overwritten = [&store](std::size_t offset, std::size_t size) {
    return std::string(store).replace(offset, size, std::string(size, '\x5A'));
  };
  const Row rows[] = {
      {"garbage", std::string(5000, '\x5A')},
      {"cut header", sqlite_header + std::string(100, '\0')},
      {"short", "x"},
      {"a store's header overwritten", overwritten(0, 100)},
      {"a store's header overwritten after its first 16 bytes", overwritten(16, 84)},
      {"a store's page overwritten", overwritten(store.size() / 4096 / 2 * 4096, 4096)},
      {"a store cut mid-page", store.substr(0, store.size() - 2048)},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      tessaron_test::WriteFileBytes(registry.CurrentUserFile(), row.bytes);
      HKEY key = Create(L"After");
      SetBytes(key, L"v", REG_BINARY, "ok");
      BOOST_TEST(GetBytes(key, L"v") == "ok");
      RegCloseKey(key);
      BOOST_TEST(Open(L"Before", &key) == ERROR_FILE_NOT_FOUND);
      BOOST_TEST(MovedAside(registry.folder()) == std::vector<std::string>{row.bytes},
                 boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(ForeignDatabaseIsMovedAside) {
  tessaron_test::TempRegistry registry;
  std::string path = registry.CurrentUserFile();
  // A store of ours whose application id is then cleared: a valid database
  // that is not a registry store.
  HKEY key = Create(L"Foreign");
  RegCloseKey(key);
  ResetRegistryStores();
  // Overwrite the application id (bytes 68..71 of the header).
  std::string bytes = tessaron_test::ReadFileBytes(path);
  BOOST_REQUIRE_GT(bytes.size(), 100u);
  bytes.replace(68, 4, std::string(4, '\0'));
  tessaron_test::WriteFileBytes(path, bytes);
  key = nullptr;
  BOOST_TEST(Open(L"Foreign", &key) == ERROR_FILE_NOT_FOUND);
  key = Create(L"Fresh");
  RegCloseKey(key);
}

// A file that carries the store's marks but not its schema would fail every
// call: it is moved aside like a damaged one and a new store takes its place.
BOOST_AUTO_TEST_CASE(StoreWithAnotherSchemaIsMovedAside) {
  const char* const changes[] = {
      "DROP TABLE vals",
      "DROP INDEX vals_by_order",
      "ALTER TABLE vals ADD COLUMN extra INTEGER",
      "CREATE TRIGGER t AFTER INSERT ON vals BEGIN DELETE FROM vals; END",
      "CREATE TABLE other(x)",
  };
  for (const char* change : changes) {
    BOOST_TEST_CONTEXT(change) {
      tessaron_test::TempRegistry registry;
      HKEY key = Create(L"Before");
      SetBytes(key, L"v", REG_BINARY, "old");
      RegCloseKey(key);
      ResetRegistryStores();
      ConnectionOwner raw;
      BOOST_REQUIRE_EQUAL(OpenConnection(registry.CurrentUserFile().c_str(),
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &raw),
                          SQLITE_OK);
      int rc = sqlite3_exec(raw.get(), change, nullptr, nullptr, nullptr);
      raw.reset();
      BOOST_REQUIRE_EQUAL(rc, SQLITE_OK);

      key = Create(L"After");
      SetBytes(key, L"v", REG_BINARY, "new");
      BOOST_TEST(GetBytes(key, L"v") == "new");
      RegCloseKey(key);
      BOOST_TEST(Open(L"Before", &key) == ERROR_FILE_NOT_FOUND);
      BOOST_TEST(MovedAside(registry.folder()).size() == 1u);
    }
  }
}

// Bad stores moved aside one after another by one process (in one second)
// are all kept, each byte for byte.
BOOST_AUTO_TEST_CASE(StoresMovedAsideInOneSecondAreAllKept) {
  tessaron_test::TempRegistry registry;
  std::vector<std::string> contents;
  for (int i = 0; i < 4; ++i) {
    contents.push_back(std::string(3000 + i, static_cast<char>('A' + i)));
    ResetRegistryStores();
    tessaron_test::WriteFileBytes(registry.CurrentUserFile(), contents.back());
    HKEY key = Create(L"K");
    RegCloseKey(key);
  }
  BOOST_TEST(MovedAside(registry.folder()) == contents, boost::test_tools::per_element());
}

// Where the file system cannot rename without replacing, a bad store is
// still moved aside without replacing anything: a file that takes its new
// name in the moment before the move stays, and the store goes under
// another name.
BOOST_AUTO_TEST_CASE(StoreMovedAsideWithoutTheNoReplaceRename) {
  tessaron_test::TempRegistry registry;
  const std::string bad(3000, 'B');
  const std::string other = "another process's file";
  tessaron_test::WriteFileBytes(registry.CurrentUserFile(), bad);
  HKEY key = nullptr;
  {
    const NoReplaceMissing missing(other);
    key = Create(L"K");
    BOOST_TEST(NoReplaceMissing::taken_meanwhile().empty());
  }
  SetBytes(key, L"v", REG_BINARY, "new");
  BOOST_TEST(GetBytes(key, L"v") == "new");
  RegCloseKey(key);
  std::vector<std::string> kept = {bad, other};
  std::sort(kept.begin(), kept.end());
  BOOST_TEST(MovedAside(registry.folder()) == kept, boost::test_tools::per_element());
}

// A write that waits for another process's lock stalls neither reads of the
// other root nor reads of its own root from other threads.
BOOST_AUTO_TEST_CASE(WaitingWriteStallsNoReader) {
  tessaron_test::TempRegistry registry;
  Key user;
  user.h = Create(L"Waiting");
  SetBytes(user.h, L"v", REG_BINARY, "1");
  Key machine;
  BOOST_REQUIRE_EQUAL(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Other", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &machine.h, nullptr),
                      ERROR_SUCCESS);
  SetBytes(machine.h, L"m", REG_BINARY, "machine");
  ConnectionOwner other;
  BOOST_REQUIRE_EQUAL(OpenConnection(registry.CurrentUserFile().c_str(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &other),
                      SQLITE_OK);
  BOOST_REQUIRE_EQUAL(sqlite3_exec(other.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
  LONG written = -1;
  std::thread writer([&] {
    written = RegSetValueExW(user.h, L"w", 0, REG_BINARY, reinterpret_cast<const uint8_t*>("2"), 1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer is waiting now
  auto start = std::chrono::steady_clock::now();
  BOOST_TEST(GetBytes(machine.h, L"m") == "machine");
  BOOST_TEST(GetBytes(user.h, L"v") == "1");
  HKEY opened = nullptr;
  BOOST_TEST(Open(L"Waiting", &opened) == ERROR_SUCCESS);
  RegCloseKey(opened);
  auto read_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
  BOOST_TEST(read_ms < 1000);
  BOOST_TEST(written == -1);  // still waiting
  BOOST_TEST(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
  writer.join();
  other.reset();
  BOOST_TEST(written == ERROR_SUCCESS);
  BOOST_TEST(GetBytes(user.h, L"w") == "2");
}

BOOST_AUTO_TEST_CASE(ClassesRootMergesBothClassesBranches) {
  tessaron_test::TempRegistry registry;
  const std::string machine = Utf16Bytes(std::wstring(L"machine") + L'\0');
  BOOST_REQUIRE_EQUAL(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.htm", L"", REG_SZ,
                                      reinterpret_cast<const uint8_t*>(machine.data()),
                                      static_cast<DWORD>(machine.size())),
                      ERROR_SUCCESS);
  // Only the machine's branch holds the key: it opens from there.
  HKEY h = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_READ, &h), ERROR_SUCCESS);
  BOOST_TEST(GetBytes(h, L"") == machine);
  RegCloseKey(h);
  BOOST_TEST(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".none", 0, KEY_READ, &h) == ERROR_FILE_NOT_FOUND);

  // Created through the merged view, a key lands in the user's branch,
  // which then wins.
  DWORD disposition = 0;
  BOOST_REQUIRE_EQUAL(
      RegCreateKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &h, &disposition),
      ERROR_SUCCESS);
  BOOST_TEST(disposition == REG_CREATED_NEW_KEY);
  const std::string user = Utf16Bytes(std::wstring(L"user") + L'\0');
  SetBytes(h, nullptr, REG_SZ, user);
  RegCloseKey(h);
  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CLASSES_ROOT, L".htm", L"").bytes == user);
  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, L"Software\\Classes\\.htm", L"").bytes ==
             user);
}

BOOST_AUTO_TEST_SUITE_END()
