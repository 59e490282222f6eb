// When a root's store comes into being: reading a root whose store file does
// not exist creates no folder and no file and finds an empty root; the
// first write creates them, also when several processes write first at once.
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <functional>
#include <string>
#include <vector>

#include "Types/Platform/RegistryStore.h"
#include "support/EnvVar.h"
#include "support/ForkedProcesses.h"
#include "support/OtherUser.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

namespace fs = boost::filesystem;
using namespace platform;

namespace {

// The registry pointed at `<scratch>/not-yet/registry`, which does not
// exist, for one test; the scratch folder below the test's, or below
// `parent`.
struct MissingStore {
  MissingStore() { ResetRegistryStores(); }
  explicit MissingStore(const std::string& parent) : scratch(parent) { ResetRegistryStores(); }
  ~MissingStore() { ResetRegistryStores(); }

  tessaron_test::ScratchDir scratch;
  std::string parent = scratch.File("not-yet");
  std::string folder = parent + "/registry";
  tessaron_test::EnvVar relocated{"TESSARON_REGISTRY_DIR", folder.c_str()};
  std::string File(HKEY root) const {
    return folder +
           (root == HKEY_CURRENT_USER ? "/HKEY_CURRENT_USER.sqlite" : "/HKEY_LOCAL_MACHINE.sqlite");
  }
};

const uint8_t kByte[1] = {'x'};

}  // namespace

BOOST_AUTO_TEST_SUITE(RegistryStoreCreation)

// Every reading call, and the deletes that find nothing to delete, as on a
// root without keys and values; the root itself opens, also for writing.
BOOST_AUTO_TEST_CASE(ReadingARootWithoutAStoreCreatesNothing) {
  MissingStore store;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    BOOST_TEST_CONTEXT((root == HKEY_CURRENT_USER ? "current user" : "local machine")) {
      HKEY key = nullptr;
      BOOST_TEST(RegOpenKeyExW(root, L"Software", 0, KEY_READ, &key) == ERROR_FILE_NOT_FOUND);
      BOOST_TEST(RegOpenKeyExA(root, "Software\\Acme", 0, KEY_ALL_ACCESS, &key) ==
                 ERROR_FILE_NOT_FOUND);
      BOOST_REQUIRE_EQUAL(RegOpenKeyExW(root, nullptr, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
      DWORD size = 0;
      BOOST_TEST(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size) ==
                 ERROR_FILE_NOT_FOUND);
      wchar_t name[8];
      DWORD name_size = 8;
      BOOST_TEST(RegEnumKeyExW(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr) ==
                 ERROR_NO_MORE_ITEMS);
      BOOST_TEST(RegEnumValueW(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr) ==
                 ERROR_NO_MORE_ITEMS);
      DWORD sub_keys = 7, values = 7;
      BOOST_TEST(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr,
                                  &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
      BOOST_TEST(sub_keys == 0u);
      BOOST_TEST(values == 0u);
      BOOST_TEST(RegDeleteValueW(key, L"v") == ERROR_FILE_NOT_FOUND);
      BOOST_TEST(RegDeleteTreeW(root, L"Software") == ERROR_FILE_NOT_FOUND);
      BOOST_TEST(RegDeleteTreeW(root, nullptr) == ERROR_SUCCESS);
      BOOST_TEST(RegCloseKey(key) == ERROR_SUCCESS);
    }
  }
  BOOST_TEST(!fs::exists(store.parent));
}

// Each kind of write makes the folder and its root's store (the other
// root's stays absent); a reader that found no store before finds what was
// written. The current user's store is its owner's alone.
BOOST_AUTO_TEST_CASE(FirstWriteCreatesTheStore) {
  struct Row {
    const char* what;
    HKEY root;
    const wchar_t* key;  // that holds the value written
    std::function<LONG(HKEY)> write;
  };
  auto set_key_value = [](HKEY root) {
    return RegSetKeyValueW(root, L"Software\\New", L"v", REG_BINARY, kByte, 1);
  };
  auto create_key = [](HKEY root) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG status = RegCreateKeyExW(root, L"Software\\New", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (status == ERROR_SUCCESS) {
      BOOST_TEST(disposition == REG_CREATED_NEW_KEY);
      status = RegSetValueExW(key, L"v", 0, REG_BINARY, kByte, 1);
      RegCloseKey(key);
    }
    return status;
  };
  auto set_value_of_root = [](HKEY root) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, L"", 0, KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExW(key, L"v", 0, REG_BINARY, kByte, 1);
      RegCloseKey(key);
    }
    return status;
  };
  const Row rows[] = {
      {"RegSetKeyValue, current user", HKEY_CURRENT_USER, L"Software\\New", set_key_value},
      {"RegCreateKeyEx, local machine", HKEY_LOCAL_MACHINE, L"Software\\New", create_key},
      {"RegSetValueEx on the root, current user", HKEY_CURRENT_USER, L"", set_value_of_root},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      MissingStore store;
      const std::wstring key = row.key;
      BOOST_TEST(tessaron_test::ReadRaw(row.root, key, L"v").status == ERROR_FILE_NOT_FOUND);
      BOOST_REQUIRE(!fs::exists(store.parent));
      BOOST_REQUIRE_EQUAL(row.write(row.root), ERROR_SUCCESS);
      BOOST_TEST(fs::exists(store.File(row.root)));
      const HKEY other = row.root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
      BOOST_TEST(!fs::exists(store.File(other)));
      BOOST_TEST(tessaron_test::ReadRaw(row.root, key, L"v").bytes == "x");
      if (row.root == HKEY_CURRENT_USER) {
        struct stat info;
        BOOST_REQUIRE(::stat(store.File(row.root).c_str(), &info) == 0);
        BOOST_TEST((info.st_mode & 0777) == 0600u);
      }
    }
  }
}

// A user who may not make the store's folder (an ordinary user and the
// machine-wide store): reads find an empty root as before, but opening a
// root for writing, creating a key and every write are denied, and nothing
// is made.
BOOST_AUTO_TEST_CASE(UserWhoMayNotCreateTheStoreIsDeniedWrites) {
  const tessaron_test::OtherUserFolder shared;
  MissingStore store(shared.path());
  // The folder above the store's: root's, out of reach for "nobody"; for
  // anyone else it loses its write bits.
  const bool as_root = tessaron_test::RunsAsOtherUser();
  if (!as_root) BOOST_TEST_MESSAGE("not root: the writer is this user, with write bits taken");
  fs::create_directories(store.parent);
  ::chmod(store.scratch.path().c_str(), 0755);
  ::chmod(store.parent.c_str(), as_root ? 0755 : 0555);
  const pid_t pid = tessaron_test::SpawnChild([&shared] {
    if (!shared.Enter()) ::_exit(100);
    int failed = 0;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(root, L"Software", 0, KEY_READ, &key) != ERROR_FILE_NOT_FOUND) failed |= 1;
      if (RegOpenKeyExW(root, nullptr, 0, KEY_READ, &key) != ERROR_SUCCESS) failed |= 2;
      DWORD size = 0;
      if (RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size) != ERROR_FILE_NOT_FOUND)
        failed |= 4;
      RegCloseKey(key);
      if (RegOpenKeyExW(root, nullptr, 0, KEY_SET_VALUE, &key) != ERROR_ACCESS_DENIED) failed |= 8;
      if (RegCreateKeyExW(root, L"Software", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
          ERROR_ACCESS_DENIED) {
        failed |= 16;
      }
      if (RegSetKeyValueW(root, L"Software", L"v", REG_BINARY, kByte, 1) != ERROR_ACCESS_DENIED)
        failed |= 32;
      if (RegSetValueExW(root, L"v", 0, REG_BINARY, kByte, 1) != ERROR_ACCESS_DENIED) failed |= 64;
      if (RegDeleteTreeW(root, nullptr) != ERROR_ACCESS_DENIED) failed |= 128;
    }
    return failed;
  });
  BOOST_TEST(tessaron_test::WaitExit(pid) == 0);
  ::chmod(store.parent.c_str(), 0755);
  BOOST_TEST(!fs::exists(store.folder));
}

// Processes that each write first to the same missing store at one moment
// all succeed and keep every value; none takes another's new store for a
// bad one.
BOOST_AUTO_TEST_CASE(ProcessesCreatingTheStoreAtOnceLoseNothing) {
  MissingStore store;
  constexpr int kWriters = 4;
  constexpr int kValues = 20;
  int start[2];
  BOOST_REQUIRE(::pipe(start) == 0);
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(tessaron_test::SpawnChild([&start, writer] {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) != 0) return 100;  // returns at the parent's close
      const std::wstring key = L"Software\\Writer" + std::to_wstring(writer);
      int failed = 0;
      for (int i = 0; i < kValues; ++i) {
        const uint8_t data[2] = {static_cast<uint8_t>(writer), static_cast<uint8_t>(i)};
        if (RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), std::to_wstring(i).c_str(), REG_BINARY,
                            data, 2) != ERROR_SUCCESS) {
          ++failed;
        }
      }
      return failed;
    }));
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t pid : writers) BOOST_TEST(tessaron_test::WaitExit(pid) == 0);
  for (int writer = 0; writer < kWriters; ++writer) {
    const std::wstring key = L"Software\\Writer" + std::to_wstring(writer);
    for (int i = 0; i < kValues; ++i) {
      BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, key, std::to_wstring(i)).bytes ==
                 std::string({static_cast<char>(writer), static_cast<char>(i)}));
    }
  }
  for (const auto& entry : fs::directory_iterator(store.folder)) {
    BOOST_TEST(entry.path().filename().string().find(".bad-") == std::string::npos);
  }
}

BOOST_AUTO_TEST_SUITE_END()
