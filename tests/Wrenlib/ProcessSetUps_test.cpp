// The set-ups each process makes once and keeps: SHA-1's algorithm, the
// case rules of registry names, the folders of the registry's stores, the
// process clock's start, libcurl's and c-ares's global set-ups. A first use
// that fails (memory or descriptors running out, the library's set-up
// reporting failure) keeps nothing: it is the failure of its own call,
// never a different answer, and the next use makes the set-up anew. The
// same holds for what is read once and kept (the self-test settings, the
// statistics upload's settings, the folder table, the recording's id maps,
// the list of classification databases, the service discovery and the
// file-transfer endpoint): a read that gets no answer (a busy store, no
// descriptor free) keeps nothing, and the next use reads again.
//
// A set-up is first used once per process, so every case runs it in
// children forked from this program, which itself makes none of them.
#include <ares.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <locale.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Telemetry/UploadFixture.h"
#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/Variables.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/TextLog.h"
#include "Types/Elements/ClassificationDatabase.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/CodePage.h"
#include "Types/Platform/internal/Dns.h"
#include "Types/Platform/internal/Http.h"
#include "Types/Platform/internal/ProcessClock.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "Types/Platform/internal/RegistryNames.h"
#include "Wrenlib/Crypt/Sha1.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/ServiceDiscovery.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/internal/SecretSettings.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/Upload.h"
#include "Wrenlib/Telemetry/UploadSettings.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "Wrenlib/Tools/IdParser.h"
#include "Wrenlib/Tools/PythonHandler.h"
#include "Wrenlib/Tools/System.h"
#include "support/EnvVar.h"
#include "support/FailingAllocations.h"
#include "support/FileProtocolService.h"
#include "support/ForkedProcesses.h"
#include "support/LocalDnsServer.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/MappedDrive.h"
#include "support/NetworkFixture.h"
#include "support/NoFreeDescriptor.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

namespace {

// The global set-ups of libcurl and c-ares as this program calls them: the
// libraries' own, unless a test has the next call give a failure status.
std::atomic<int> next_curl_init_failure{CURLE_OK};
std::atomic<int> next_ares_init_failure{ARES_SUCCESS};
// The crypto library's look-up of a digest algorithm as this program calls
// it: the library's own, unless a test has the next one fail with the
// crypto library's reason (0: none) on the error queue, followed by the
// look-up's own failure, as the library reports a look-up that failed.
std::atomic<int> next_fetch_failure{0};

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" CURLcode curl_global_init(long flags) {
  const int failure = next_curl_init_failure.exchange(CURLE_OK);
  if (failure != CURLE_OK) return static_cast<CURLcode>(failure);
  return Next<CURLcode (*)(long)>("curl_global_init")(flags);
}

extern "C" int ares_library_init(int flags) {
  const int failure = next_ares_init_failure.exchange(ARES_SUCCESS);
  if (failure != ARES_SUCCESS) return failure;
  return Next<int (*)(int)>("ares_library_init")(flags);
}

extern "C" EVP_MD* EVP_MD_fetch(OSSL_LIB_CTX* context, const char* algorithm,
                                const char* properties) {
  const int failure = next_fetch_failure.exchange(0);
  if (failure != 0) {
    ERR_raise(ERR_LIB_EVP, failure);
    ERR_raise(ERR_LIB_EVP, ERR_R_FETCH_FAILED);
    return nullptr;
  }
  return Next<EVP_MD* (*)(OSSL_LIB_CTX*, const char*, const char*)>("EVP_MD_fetch")(
      context, algorithm, properties);
}

namespace {

// The error that every read of an account's entry gives while it is not 0
// (-1: no entry), and the number of reads it failed. Set in children only.
std::atomic<int> account_entry_failure{0};
std::atomic<int> account_entry_failures{0};

}  // namespace

// The account entries as this program reads them: the C library's, unless a
// test has them fail.
extern "C" int getpwuid_r(uid_t uid, struct passwd* entry, char* buffer, size_t size,
                          struct passwd** result) {
  const int failure = account_entry_failure.load();
  if (failure != 0) {
    ++account_entry_failures;
    *result = nullptr;
    return failure < 0 ? 0 : failure;
  }
  return Next<int (*)(uid_t, struct passwd*, char*, size_t, struct passwd**)>("getpwuid_r")(
      uid, entry, buffer, size, result);
}

namespace {

// The name of a registry value whose reads a child's store answers busy
// (BusyFor), as the hexadecimal digits of its fold (UTF-16BE); empty while
// none is. Set in children only, which step the store on one thread (or
// set it while no other thread of theirs runs).
std::string busy_fold;

// A store that is busy for the value `name` (ASCII, upper case: its own
// fold) from now on, as one that another process holds is once the wait
// for it is over, without that wait; null: for none.
void BusyFor(const char* name) {
  busy_fold.clear();
  for (const char* c = name; c != nullptr && *c != 0; ++c) {
    char unit[5];
    std::snprintf(unit, sizeof unit, "00%02x", static_cast<unsigned char>(*c));
    busy_fold += unit;
  }
}

}  // namespace

// The store's steps as this program runs them: SQLite's own, except that a
// statement that names the value BusyFor named gives SQLITE_BUSY.
extern "C" int sqlite3_step(sqlite3_stmt* statement) {
  if (!busy_fold.empty()) {
    char* sql = sqlite3_expanded_sql(statement);
    const bool names = sql != nullptr && ::strcasestr(sql, busy_fold.c_str()) != nullptr;
    sqlite3_free(sql);
    if (names) return SQLITE_BUSY;
  }
  return Next<int (*)(sqlite3_stmt*)>("sqlite3_step")(statement);
}

namespace {

using tessaron_test::FailingAllocations;
using Source = FailingAllocations::Source;

int InChild(const std::function<int()>& body) {
  return tessaron_test::WaitExit(tessaron_test::SpawnChild(body));
}

// What a child saw of two uses of a set-up, the first with one of its
// library's allocations failing: bits of its exit code.
enum Seen {
  kNoneFailed = 1,   // the first use needed no more allocations
  kRetried = 2,      // the first use failed and the second worked
  kWrongAnswer = 4,  // a use answered, and not rightly
  kFailureKept = 8,  // the second use failed although the library could
};

// A use of a set-up: its answer as text, empty when the use failed.
using Use = std::function<std::string()>;

// Runs, in a child for each allocation of `library` in turn, a first use
// with that allocation failing and then a second use; `library_can` tells,
// after both, whether the library itself now gives what the use needs. No
// use may answer other than `right`, no second use may fail where the
// library can, and a first use that failed must be followed by a second
// that worked somewhere in the sweep.
void FailEachAllocationOfTheFirstUse(const char* library, const Use& use, const std::string& right,
                                     const std::function<bool()>& library_can) {
  bool retried = false;
  for (long n = 0; n < 5000; ++n) {
    const int seen = InChild([&] {
      std::string first;
      {
        const FailingAllocations failing(Source{library}, n);
        first = use();
      }
      int bits = FailingAllocations::Failed() ? 0 : kNoneFailed;
      const std::string second = use();
      if ((!first.empty() && first != right) || (!second.empty() && second != right)) {
        bits |= kWrongAnswer;
      }
      if (first.empty() && !second.empty()) bits |= kRetried;
      if (second.empty() && library_can()) bits |= kFailureKept;
      return bits;
    });
    BOOST_TEST_CONTEXT("allocation " << n << " of " << library << " failing") {
      BOOST_TEST_REQUIRE(seen < 16, "the child ended with " << seen);
      BOOST_TEST((seen & kWrongAnswer) == 0);
      BOOST_TEST((seen & kFailureKept) == 0);
    }
    retried = retried || (seen & kRetried) != 0;
    if ((seen & kNoneFailed) != 0) break;
  }
  BOOST_TEST(retried);
}

// What a child saw of digests of "abc": bits of its exit code.
enum DigestSeen {
  kDigestWrong = 1,         // a digest answered, and not rightly
  kDigestRanOut = 2,        // a digest raised std::bad_alloc
  kDigestNotAvailable = 4,  // a digest read as SHA-1 not available
  kNextDigestFailed = 8,    // a later digest, with nothing failing, failed
  kErrorsLeft = 16,         // the crypto library's error queue held errors after a digest
  kDigestsWhole = 32,       // the digests needed no more allocations
  kDigestsNoEnd = 64,       // they never ran without an allocation failing
};

// A digest of "abc" on the calling thread: 0 when right, else what it saw.
int DigestOfAbc() {
  try {
    return Wrenlib::Crypt::Sha1::get("abc") == "a9993e364706816aba3e25717850c26c9cd0d89d"
               ? 0
               : kDigestWrong;
  } catch (const std::bad_alloc&) {
    return kDigestRanOut;
  } catch (const std::runtime_error&) {
    return kDigestNotAvailable;
  }
}

// Bytes of the stateful page 930, which converts through iconv, and the
// text they give.
constexpr char kPage930Bytes[] = "\xC1\xC2\xC3\x0E\x45\x41\x0F\xC4";
std::wstring Page930Text() {
  static const std::wstring text =
      platform::AnsiToUtf16ThroughIconv(930, kPage930Bytes, sizeof kPage930Bytes - 1);
  return text;
}

// A conversion of kPage930Bytes from the ANSI page (930) on the calling
// thread: 0 when right, else what it saw (as a digest, DigestSeen).
int ConversionThroughIconv() {
  try {
    return platform::AnsiToUtf16(kPage930Bytes, sizeof kPage930Bytes - 1) == Page930Text()
               ? 0
               : kDigestWrong;
  } catch (const std::bad_alloc&) {
    return kDigestRanOut;
  }
}

// `threads` new threads make their first `use` (a digest, a conversion) at
// once, with the allocation of `library` after the next `n` failing on
// whichever thread makes it, and then each its second with nothing
// failing; what they saw.
int FirstUsesOfNewThreads(int (*use)(), const char* library, long n, int threads) {
  std::mutex lock;
  std::condition_variable changed;
  int stage = 0;  // 1: the first digests; 2: the second ones
  int running = 0;
  int first_made = 0;
  std::atomic<int> bits{0};
  // Counts the thread in `count` and waits for the stage `wanted`.
  const auto step = [&](int& count, int wanted) {
    std::unique_lock<std::mutex> hold(lock);
    ++count;
    changed.notify_all();
    changed.wait(hold, [&] { return stage == wanted; });
  };
  std::vector<std::thread> started;
  for (int i = 0; i < threads; ++i) {
    started.emplace_back([&] {
      step(running, 1);
      bits |= use();
      step(first_made, 2);
      if (use() != 0) bits |= kNextDigestFailed;
    });
  }
  std::unique_lock<std::mutex> hold(lock);
  // Once every thread runs: a thread's start allocates (the sanitizer's
  // runtime, in the thread itself).
  changed.wait(hold, [&] { return running == threads; });
  {
    const FailingAllocations failing(Source{library}, n);
    stage = 1;
    changed.notify_all();
    changed.wait(hold, [&] { return first_made == threads; });
    if (!FailingAllocations::Failed()) bits |= kDigestsWhole;
  }
  stage = 2;
  changed.notify_all();
  hold.unlock();
  for (std::thread& thread : started) thread.join();
  return bits;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ProcessSetUps)

// The first digest of a process with each of the crypto library's
// allocations failing in turn: the digest fails or is right, and the next
// one works wherever the library can give SHA-1 again. The library has
// set itself up before, as in a process that used it for another
// algorithm: its own first set-up does not survive every failing
// allocation (some end the process inside it, others fail it for good).
BOOST_AUTO_TEST_CASE(Sha1Algorithm) {
  EVP_MD* other = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  BOOST_TEST_REQUIRE(other != nullptr);
  EVP_MD_free(other);
  FailEachAllocationOfTheFirstUse(
      "libcrypto",
      [] {
        try {
          return Wrenlib::Crypt::Sha1::get("abc");
        } catch (const std::bad_alloc&) {
        } catch (const std::runtime_error&) {
        }
        return std::string();
      },
      "a9993e364706816aba3e25717850c26c9cd0d89d",
      [] {
        EVP_MD* algorithm = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        EVP_MD_free(algorithm);
        return algorithm != nullptr;
      });
}

// A look-up of SHA-1 that fails because the crypto library ran out of
// memory (its error queue says so, before the look-up's own failure)
// raises std::bad_alloc; one that fails for another reason reads as SHA-1
// not available. Neither is kept: the next digest looks the algorithm up
// again and works. The look-up leaves nothing on the thread's error queue.
BOOST_AUTO_TEST_CASE(Sha1AlgorithmLookUpThatFailed) {
  struct Row {
    const char* reason_name;
    int reason;
    int seen;
  };
  const Row rows[] = {
      {"out of memory", ERR_R_MALLOC_FAILURE, kDigestRanOut},
      {"unsupported algorithm", EVP_R_UNSUPPORTED_ALGORITHM, kDigestNotAvailable},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("a look-up failing with " << row.reason_name) {
      const int seen = InChild([&] {
        next_fetch_failure = row.reason;
        int bits = DigestOfAbc();
        if (ERR_peek_error() != 0) bits |= kErrorsLeft;
        if (DigestOfAbc() != 0) bits |= kNextDigestFailed;
        return bits;
      });
      BOOST_TEST(seen == row.seen);
    }
  }
}

// With SHA-1 at hand, new threads' first digests, in one thread or in eight
// at once, with each allocation of the crypto library (the digest's state)
// or of the C library (whatever a thread's first digest has it keep for the
// thread) failing in turn: each digest is right or raises std::bad_alloc,
// never reads as no SHA-1 and never ends the process, and each thread's
// next digest works. The same for new threads' first conversions from a
// page that converts through iconv, with the C library's allocations (its
// converters, whatever a thread's first conversion has it keep for the
// thread) failing.
BOOST_AUTO_TEST_CASE(FirstUsesOfNewThreadsWithoutMemory) {
  struct Row {
    const char* what;
    int (*use)();
    const char* library;
    int threads;
    bool must_run_out;  // whether a use must meet the failing allocation
  };
  const Row rows[] = {
      {"digests", DigestOfAbc, "libcrypto", 1, true},
      {"digests", DigestOfAbc, "libcrypto", 8, true},
      {"digests", DigestOfAbc, "libc.so", 1, false},
      {"digests", DigestOfAbc, "libc.so", 8, false},
      {"conversions", ConversionThroughIconv, "libc.so", 1, false},
      {"conversions", ConversionThroughIconv, "libc.so", 8, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what << " on " << row.threads << " threads with allocations of "
                                << row.library << " failing") {
      const int seen = InChild([&] {
        // SHA-1 is looked up, the page's tables built and its first
        // converter opened here, on the child's own thread.
        if (row.use == ConversionThroughIconv && !platform::SetAnsiCodePage(930)) return 100;
        const int first = row.use();
        if (first != 0) return first;
        int bits = 0;
        for (long n = 0; n < 1000; ++n) {
          bits |= FirstUsesOfNewThreads(row.use, row.library, n, row.threads);
          if ((bits & kDigestsWhole) != 0) return bits;
        }
        return bits | kDigestsNoEnd;
      });
      BOOST_TEST_REQUIRE(seen < 100, "the child ended with " << seen);
      BOOST_TEST((seen & ~(kDigestRanOut | kDigestsWhole)) == 0);
      if (row.must_run_out) BOOST_TEST((seen & kDigestRanOut) != 0);
    }
  }
}

// The first fold beyond ASCII with each of the C library's allocations
// failing in turn while it loads the case rules: the fold fails or is
// right, never the unit unfolded, and the next fold works wherever the C
// library can load the rules again.
BOOST_AUTO_TEST_CASE(CaseRulesOfRegistryNames) {
  FailEachAllocationOfTheFirstUse(
      "libc.so",
      [] {
        try {
          return std::to_string(platform::registry::FoldUnit(u'\u00e4'));
        } catch (const std::bad_alloc&) {
        } catch (const platform::registry::FoldUnavailable&) {
        }
        return std::string();
      },
      std::to_string(u'\u00c4'),
      [] {
        const locale_t rules = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (rules == static_cast<locale_t>(0)) return false;
        freelocale(rules);
        return true;
      });
}

// A name whose fold cannot be made (no descriptor free to load the case
// rules) fails the registry call with a status and changes nothing: never
// a value or key stored, or looked for, under the name unfolded, and never
// a key that is not there.
BOOST_AUTO_TEST_CASE(ARegistryNameThatCannotBeFoldedFailsTheCall) {
  using namespace platform;
  const tessaron_test::TempRegistry registry;
  const int seen = InChild([] {
    HKEY key = nullptr;
    const uint8_t one[4] = {1, 0, 0, 0};
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Folds", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS ||
        RegSetValueExW(key, L"plain", 0, REG_DWORD, one, 4) != ERROR_SUCCESS ||
        // Reads have a connection of their own, opened here.
        RegQueryValueExW(key, L"plain", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return 100;
    }
    constexpr LONG kFailed = registry::ERROR_REGISTRY_IO_FAILED;
    int bits = 0;
    {
      const tessaron_test::NoFreeDescriptor none;
      if (RegSetValueExW(key, L"\u00e4", 0, REG_DWORD, one, 4) != kFailed) bits |= 1;
      uint8_t data[4] = {};
      DWORD size = sizeof data;
      if (RegQueryValueExW(key, L"\u00c4", nullptr, nullptr, data, &size) != kFailed) bits |= 2;
      HKEY sub = nullptr;
      if (RegCreateKeyExW(key, L"\u00e4", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) !=
          kFailed) {
        bits |= 4;
      }
      // Nor is such a key one that is not there, with nothing to delete.
      namespace Registry = TypesDll::Registry;
      if (Registry::DeleteValue(HKEY_CURRENT_USER, std::wstring(L"Folds\\\u00e4"), L"v") ||
          Registry::DeleteKey(HKEY_CURRENT_USER, std::wstring(L"Folds\\\u00e4"))) {
        bits |= 16;
      }
    }
    DWORD sub_keys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        sub_keys != 0 || values != 1) {
      bits |= 8;
    }
    return bits;
  });
  BOOST_TEST(seen == 0);
}

// Where the registry's stores live, found by their first use: a first read
// with each allocation failing in turn fails or gives the value, and the
// next read gives it wherever the first failed, never a store that is not
// there. The current user's store lies in the config folder, whose path is
// made anew by each search for it.
BOOST_AUTO_TEST_CASE(RegistryFolders) {
  using namespace platform;
  const tessaron_test::ScratchDir config;
  const tessaron_test::EnvVar relocated("TESSARON_REGISTRY_DIR", nullptr);
  const tessaron_test::EnvVar xdg("XDG_CONFIG_HOME", config.path().c_str());
  BOOST_REQUIRE(InChild([] {
                  const uint8_t kept[] = {'k', 'e', 'p', 't'};
                  return RegSetKeyValueW(HKEY_CURRENT_USER, L"Folders", L"v", REG_BINARY, kept,
                                         sizeof kept) == ERROR_SUCCESS
                             ? 0
                             : 1;
                }) == 0);
  FailEachAllocationOfTheFirstUse(
      "",
      [] {
        try {
          const tessaron_test::RawValue raw =
              tessaron_test::ReadRaw(HKEY_CURRENT_USER, L"Folders", L"v");
          return raw.status == ERROR_SUCCESS ? raw.bytes : std::string();
        } catch (const std::bad_alloc&) {
        }
        return std::string();
      },
      "kept", [] { return true; });
}

// The account's entry, read for a user without HOME, that gets no answer
// (no descriptor free, an I/O error) fails the calls of that moment as a
// busy store does, and memory running out there raises std::bad_alloc:
// neither is a user without a store, and the next call finds the folder.
// An account without an entry is an answer, kept. Nothing of the user's
// own folder is opened: the calls are made while no entry can be read, and
// the folder is only asked for afterwards.
BOOST_AUTO_TEST_CASE(RegistryFolderFromTheAccountEntry) {
  using namespace platform;
  const tessaron_test::EnvVar relocated("TESSARON_REGISTRY_DIR", nullptr);
  const tessaron_test::EnvVar config("XDG_CONFIG_HOME", nullptr);
  const tessaron_test::EnvVar home("HOME", nullptr);
  const struct passwd* account = ::getpwuid(::getuid());
  BOOST_TEST_REQUIRE(
      (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/'));
  const std::string folder = std::string(account->pw_dir) + "/.config/tessaron/registry";
  constexpr LONG kRanOut = -1;
  const struct {
    const char* what;
    int error;  // -1: no entry
    LONG read;
    LONG write;
    std::string folder;
  } rows[] = {{"no descriptor free", EMFILE, ERROR_BUSY, ERROR_BUSY, folder},
              {"an I/O error", EIO, ERROR_BUSY, ERROR_BUSY, folder},
              {"memory running out", ENOMEM, kRanOut, kRanOut, folder},
              {"no entry", -1, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, std::string()}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      BOOST_TEST(InChild([&row] {
                   const auto status = [](const std::function<LONG()>& call) {
                     try {
                       return call();
                     } catch (const std::bad_alloc&) {
                       return kRanOut;
                     }
                   };
                   account_entry_failure = row.error;
                   const LONG read = status([] {
                     uint8_t data[4] = {};
                     DWORD size = sizeof data;
                     return RegQueryValueExW(HKEY_CURRENT_USER, L"v", nullptr, nullptr, data,
                                             &size);
                   });
                   // Without a failed read of the entry, the write could
                   // reach the user's own folder.
                   if (account_entry_failures == 0) return 64;
                   const LONG write = status([] {
                     const uint8_t one = 1;
                     return RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_BINARY, &one, 1);
                   });
                   account_entry_failure = 0;
                   return (read == row.read ? 0 : 1) | (write == row.write ? 0 : 2) |
                          (RegistryStoreFolder() == row.folder ? 0 : 4);
                 }) == 0);
    }
  }
}

// The process clock whose first call cannot read the process's start (no
// descriptor free) counts from that call meanwhile, and from the start once
// a later call can read it.
BOOST_AUTO_TEST_CASE(ProcessClockStart) {
  BOOST_TEST(InChild([] {
               std::this_thread::sleep_for(std::chrono::milliseconds(60));
               int64_t first = 0;
               {
                 const tessaron_test::NoFreeDescriptor none;
                 first = platform::ProcessClockMillis();
               }
               const int64_t later = platform::ProcessClockMillis();
               return (first < 40 ? 0 : 1) | (later >= 50 ? 0 : 2);
             }) == 0);
}

// libcurl's global set-up that fails, or runs out of memory, fails that
// transfer alone; the next transfer sets up and works.
BOOST_AUTO_TEST_CASE(WebClientSetUp) {
  tessaron_test::LocalHttpServer server;
  tessaron_test::WriteFileBytes(server.root() + "/a.txt", "body");
  const std::string url = server.url() + "/a.txt";
  enum { kTransferFailed = 1, kRanOut = 2, kNotMade = 4, kNextWorked = 8 };
  const struct {
    CURLcode status;
    int seen;
  } rows[] = {{CURLE_FAILED_INIT, kTransferFailed | kNextWorked},
              {CURLE_OUT_OF_MEMORY, kRanOut | kNextWorked}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("the set-up giving " << row.status) {
      BOOST_TEST(InChild([&] {
                   std::string body;
                   const auto sink = [&body](const char* data, std::size_t size) {
                     body.append(data, size);
                     return true;
                   };
                   next_curl_init_failure = row.status;
                   int seen = 0;
                   try {
                     if (!platform::HttpGet(url, sink, true).ok) seen |= kTransferFailed;
                   } catch (const std::bad_alloc&) {
                     seen |= kRanOut;
                   }
                   if (next_curl_init_failure != CURLE_OK) seen |= kNotMade;
                   body.clear();
                   if (platform::HttpGet(url, sink, true).ok && body == "body") seen |= kNextWorked;
                   return seen;
                 }) == row.seen);
    }
  }
}

// c-ares's global set-up that fails, or runs out of memory, fails that
// query alone; the next query sets up and reaches the server.
BOOST_AUTO_TEST_CASE(ResolverSetUp) {
  const tessaron_test::DnsResponder no_such_name(3);
  platform::DnsOptions options;
  options.server = no_such_name.server();
  options.tries = 1;
  enum { kRanOut = 1, kNotMade = 2, kNextAnswered = 4 };
  const struct {
    int status;
    int32_t first;
    int seen;
  } rows[] = {{ARES_ENOTINITIALIZED, platform::kDnsOutOfMemory, kNextAnswered},
              {ARES_ENOMEM, -1, kRanOut | kNextAnswered}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("the set-up giving " << row.status) {
      BOOST_TEST(InChild([&] {
                   std::string reply;
                   next_ares_init_failure = row.status;
                   int seen = 0;
                   try {
                     if (platform::DnsQueryRaw("a.example.test", platform::kDnsTypeTxt, options,
                                               &reply) != row.first) {
                       return 64;
                     }
                   } catch (const std::bad_alloc&) {
                     seen |= kRanOut;
                   }
                   if (next_ares_init_failure != ARES_SUCCESS) seen |= kNotMade;
                   if (platform::DnsQueryRaw("a.example.test", platform::kDnsTypeTxt, options,
                                             &reply) == platform::kDnsNameError) {
                     seen |= kNextAnswered;
                   }
                   return seen;
                 }) == row.seen);
    }
  }
}

// ---- What is read once and kept.

namespace {

// An installation as the installer leaves it, below a drive D: of the
// test's own: the machine's folder values (the common folder D:\common, the
// user's D:\user\), the id maps of the common support folder and one
// classification database there.
struct Installation : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;

  Installation() {
    for (const auto& value : {std::make_pair("COMMONAPPDATADIR", "D:\\common"),
                              std::make_pair("USERAPPDATADIR", "D:\\user\\")}) {
      BOOST_REQUIRE(TypesDll::Registry::WriteString(
          platform::HKEY_LOCAL_MACHINE, "Environment Params", value.first, value.second, 0));
    }
    for (const char* folder : {"common", "common/Support", "common/Support/Classifications"}) {
      BOOST_REQUIRE(::mkdir(dir.File(folder).c_str(), 0755) == 0);
    }
    Write("common/Support/idds.csv", "IDD_FIRST;5\r\n");
    Write("common/Support/pmnu.csv", "PMNU_FIRST;6\r\n");
    Write("common/Support/Classifications/Codes.xml",
          "<Classification Name=\"DB\"><Group><Name>G</Name><Description>d</Description>"
          "<RelAssociatesClassificationName>R</RelAssociatesClassificationName>"
          "<ClassificationReferenceLocation>L</ClassificationReferenceLocation>"
          "<ClassificationSource>S</ClassificationSource>"
          "<ClassificationName>C</ClassificationName>"
          "<ClassificationEdition>E</ClassificationEdition>"
          "<DataSet><HeaderName Code=\"H\" Description=\"h\"/>"
          "<ListOfNodes><Node Code=\"A\" Description=\"a\"/></ListOfNodes></DataSet>"
          "</Group></Classification>");
  }
};

}  // namespace

// The folder table whose read of the user's folder gets no answer gives no
// folder to that call and keeps nothing: the next call fills it with the
// user's folder, never with an empty one.
BOOST_FIXTURE_TEST_CASE(FolderTableWhoseUserFolderGetsNoAnswer, Installation) {
  BOOST_TEST(InChild([] {
               BusyFor("USERAPPDATADIR");
               const std::string first = TypesDll::File::folderA(TypesDll::USERAPPDATADIR, "x");
               BusyFor(nullptr);
               const std::string next = TypesDll::File::folderA(TypesDll::USERAPPDATADIR, "x");
               return (first.empty() ? 0 : 1) | (next == "D:\\user\\x" ? 0 : 2);
             }) == 0);
}

// What is found below the user's home folder and kept (the folder table's
// documents folder and its system folder of the user, the self-test's
// default result folder) while the look-up of that folder (no HOME: the
// account's entry) gets no answer: that call gets no folder, or the
// default test folder without one, and nothing is kept. The next call,
// with HOME at D:\home, finds the folders below it.
BOOST_FIXTURE_TEST_CASE(FoldersWhoseHomeFolderGetsNoAnswer, Installation) {
  const tessaron_test::EnvVar home("HOME", nullptr);
  const tessaron_test::EnvVar documents("XDG_DOCUMENTS_DIR", nullptr);
  const tessaron_test::EnvVar config("XDG_CONFIG_HOME", nullptr);
  const struct {
    const char* what;
    const char* user_value;  // of USERAPPDATADIR
    std::string (*use)();
    const char* first;
    const char* next;
  } rows[] = {
      {"the documents folder", "D:\\user\\",
       [] { return TypesDll::File::folderA(TypesDll::DOCUMENTSDIR, "x"); }, "",
       "D:\\home\\Documents\\x"},
      {"the system's folder of the user", "${SYSUSERAPPDATADIR}\\user",
       [] { return TypesDll::File::folderA(TypesDll::USERAPPDATADIR, "x"); }, "",
       "D:\\home\\.config\\user\\x"},
      {"the default test folder", "D:\\user\\",
       [] { return TypesDll::Test::settings::result_path(); },
       "\\TessaronQZ Draw\\__TessaronTest__",
       "D:\\home\\Documents\\TessaronQZ Draw\\__TessaronTest__"},
  };
  const std::string home_folder = dir.File("home");
  // The drive of a folder without one: made in the test's own folder.
  const std::string drive_c = dir.File("c");
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      BOOST_REQUIRE(TypesDll::Registry::WriteString(
          platform::HKEY_LOCAL_MACHINE, "Environment Params", "USERAPPDATADIR", row.user_value, 0));
      BOOST_TEST(InChild([&] {
                   platform::SetDriveRoot(L'C', drive_c);
                   account_entry_failure = EIO;
                   const std::string first = row.use();
                   account_entry_failure = 0;
                   if (account_entry_failures == 0) return 64;
                   ::setenv("HOME", home_folder.c_str(), 1);
                   return (first == row.first ? 0 : 1) | (row.use() == row.next ? 0 : 2);
                 }) == 0);
    }
  }
}

// The settings read once (the self-test's and the statistics upload's) whose
// first read gets no answer (no descriptor free to open the store) give
// their default to that use alone, but never one that allows what the user
// can refuse: the upload switches read as off and data collection as not
// enabled. The next use reads the store and keeps its value: a statistics
// upload the user switched off stays off.
BOOST_FIXTURE_TEST_CASE(SettingsWithoutAnAnswer, Installation) {
  namespace settings = TypesDll::Test::settings;
  const tessaron_test::EnvVar not_said("TESSARON_IS_TEST_PROGRAM", nullptr);
  for (const char* folder : {"ResultPath", "PatternPath"}) {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Autotest", folder,
                                                  std::string("D:\\") + folder, 0));
  }
  for (const char* number : {"WritePattern", "IsVerbose", "IsTestProgram"}) {
    TypesDll::Registry::WriteValue<int32_t>("Autotest", number, 1, 0);
  }
  TypesDll::Registry::WriteValue<bool>("Telemetry", "SendEnabled", false, 0);
  TypesDll::Registry::WriteValue<int64_t>("Telemetry", "Q Interval", 20000, 0);
  TypesDll::Registry::WriteValue<int32_t>(TypesDll::Variables::MinMaxValueReg<int>::KeyName(),
                                          "Width", 70, 0);
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE, "Environment Params",
                                                "ComputerName", "KEPT-NAME", 0));
  const std::string defaults =
      TypesDll::File::getDocumentsDir().str() + "\\TessaronQZ Draw\\__TessaronTest__";
  const struct {
    const char* what;
    std::string (*use)();
    std::string first;
    std::string next;
    // The value the store answers busy for at the first use, in place of
    // no descriptor free: for an object whose calls the undefined-behaviour
    // sanitizer checks, which needs descriptors for that.
    const char* busy = nullptr;
  } rows[] = {
      {"result_path", [] { return settings::result_path(); }, defaults, "D:\\ResultPath"},
      {"patterns_path", [] { return settings::patterns_path(); }, defaults + "\\Patterns",
       "D:\\PatternPath\\Patterns"},
      {"write_pattern", [] { return std::to_string(settings::write_pattern()); }, "0", "1"},
      {"is_verbose", [] { return std::to_string(settings::is_verbose()); }, "0", "1"},
      {"is_test_program", [] { return std::to_string(settings::is_test_program()); }, "0", "1"},
      {"the user's upload switch",
       [] { return std::to_string(Telemetrics::get_statistics_upload_user_enabled()); }, "0", "0"},
      {"the service's upload switch, not stored",
       [] { return std::to_string(Telemetrics::get_statistics_upload_server_enabled()); }, "0",
       "1"},
      {"data collection without crash uploads",
       [] {
         Telemetrics::set_crash_upload_enabled(false);
         return std::to_string(Telemetrics::is_data_collection_enabled());
       },
       "0", "1"},
      {"the upload interval", [] { return std::to_string(Telemetrics::get_statistics_interval()); },
       "10080", "20000"},
      {"a bounded value kept in the registry",
       [] {
         static const TypesDll::Variables::MinMaxValueReg<int> width("Width", 50, 1, 100);
         return std::to_string(width.get());
       },
       "50", "70", "WIDTH"},
      {"the computer name",
       [] { return TypesDll::Convert::UTF16ToUTF8(Wrenlib::System::getComputerName()); },
       platform::HostName(), "KEPT-NAME"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      BOOST_TEST(InChild([&row] {
                   std::string first;
                   if (row.busy != nullptr) {
                     BusyFor(row.busy);
                     first = row.use();
                     BusyFor(nullptr);
                   } else {
                     const tessaron_test::NoFreeDescriptor none;
                     first = row.use();
                   }
                   return (first == row.first ? 0 : 1) | (row.use() == row.next ? 0 : 2);
                 }) == 0);
    }
  }
}

// A due statistics upload whose run gets no answer for a setting that
// decides it (the store busy for the user's switch, stored off; for the
// service's switch; for the interval, stored so long that nothing is due)
// neither uploads nor removes the statistics folder: the daily files stay
// and only the run's merged file goes. The next run, answered, does what
// the stored values say: the user's switch off removes the files unsent.
BOOST_FIXTURE_TEST_CASE(AnUploadRunWithoutAnAnswerLeavesTheDailyFiles,
                        tessaron_test::UploadFixture) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(0, 4));
  const std::string merged =
      "Merged daily statistics created D:\\user\\Support\\DailyStatistics\\"
      "daily_statistics_output.json";
  const std::string unsent = "Statistics upload is not enabled: deleting statistics files";
  enum { kLoggedOtherwise = 1, kDailyFilesGone = 2, kMergedFileLeft = 4, kNextRunOtherwise = 8 };
  const struct {
    const char* what;
    const char* busy;
    int64_t interval;                // minutes stored
    std::vector<std::string> first;  // the lines the busy run logs
    std::vector<std::string> next;   // and those the next run adds
  } rows[] = {
      {"the user's switch", "SENDENABLED", 10080, {merged}, {merged, unsent}},
      {"the service's switch", "SENDSERVERENABLED", 10080, {merged}, {merged, unsent}},
      {"the interval", "INTERVAL", 20000, {}, {}},
  };
  const char* const days[] = {"daily_statistics_20260110.json", "daily_statistics_20260111.json",
                              "daily_statistics_20260112.json"};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      // Ten days and more before now, due by the default interval.
      for (const char* day : days) PutStatistics(day, "{\"dailyStatistics\":[{\"day\":1}]}");
      const int seen = InChild([&] {
        Put("Telemetry", L"Q Interval", platform::REG_QWORD, Bytes(row.interval, 8));
        Telemetrics::add_pid_to_session(static_cast<int32_t>(::getpid()));
        Telemetrics::set_process_getter(
            [](std::vector<uint32_t>& pids) { pids = {static_cast<uint32_t>(::getpid())}; });
        const std::size_t before = LoggedMessages().size();
        const auto logged = [&] {
          const std::vector<std::string> lines = LoggedMessages();
          return std::vector<std::string>(lines.begin() + before, lines.end());
        };
        BusyFor(row.busy);
        Telemetrics::upload_if_its_time();
        BusyFor(nullptr);
        int bits = logged() == row.first ? 0 : kLoggedOtherwise;
        for (const char* day : days) bits |= HasStatistics(day) ? 0 : kDailyFilesGone;
        if (HasStatistics("daily_statistics_output.json")) bits |= kMergedFileLeft;
        std::vector<std::string> next = row.first;
        next.insert(next.end(), row.next.begin(), row.next.end());
        Telemetrics::upload_if_its_time();
        if (logged() != next || HasStatistics(days[0]) != row.next.empty()) {
          bits |= kNextRunOtherwise;
        }
        return bits;
      });
      BOOST_TEST(seen == 0);
    }
  }
}

// The recording's id maps whose first load gets no answer (the store busy
// for the common folder they lie in) are not kept: that call records with
// the maps as they are (no names), and the next call loads them.
BOOST_FIXTURE_TEST_CASE(RecordingIdMapsWithoutAnAnswer, Installation) {
  BOOST_TEST(InChild([] {
               BusyFor("COMMONAPPDATADIR");
               Telemetrics::initialize();
               BusyFor(nullptr);
               const std::string first = IdParser::get_name_for_id_idd(5);
               Telemetrics::initialize();
               return (first == "5" ? 0 : 1) |
                      (IdParser::get_name_for_id_idd(5) == "IDD_FIRST" ? 0 : 2) |
                      (IdParser::get_name_for_id_pmnu(6) == "PMNU_FIRST" ? 0 : 4);
             }) == 0);
}

// The list of classification databases whose first load gets no answer
// (the store busy for the common folder) is that call's alone; the next
// call loads the list and keeps it.
BOOST_FIXTURE_TEST_CASE(ClassificationListWithoutAnAnswer, Installation) {
  namespace IC = TypesDll::ItemClassification;
  BOOST_TEST(InChild([] {
               BusyFor("COMMONAPPDATADIR");
               const std::size_t first = IC::getClassifications().size();
               BusyFor(nullptr);
               IC::ClassificationReference reference;
               return (first == 0 ? 0 : 1) | (IC::getClassifications().size() == 1 ? 0 : 2) |
                      (IC::getRelClassificationReferenceByCode("A", reference) ? 0 : 4);
             }) == 0);
}

// The text log whose log folder gets no answer (the store busy for it) has
// no path meanwhile: its lines wait in the queue, and a main log set below
// the folder waits for it too. Nothing is kept: the next write, answered,
// puts the lines in the main log below the folder the store gives, and
// nothing goes to the folder ".\" stands for when the value is missing.
BOOST_FIXTURE_TEST_CASE(TextLogWithoutAnAnswerForItsFolder, Installation) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_CURRENT_USER, TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026),
      "LogFolder", "D:\\logs", 256));
  BOOST_REQUIRE(::mkdir(dir.File("logs").c_str(), 0755) == 0);
  const std::string root = dir.path();
  const int seen = InChild([this, &root] {
    namespace Log = TypesDll::Log;
    if (::chdir(root.c_str()) != 0) return 128;
    Log::detail::ResetTextLog();
    BusyFor("LOGFOLDER");
    LogError(std::string("one"));
    Log::LogCommand("two");
    int bits = Log::getLocalFile().empty() && Log::getLocalCommandFile().empty() ? 0 : 1;
    Log::setLocalFile(L"main.log");
    if (!Log::getLocalFile().empty()) bits |= 2;
    if (Log::detail::PendingLineCount() != 2) bits |= 4;
    BusyFor(nullptr);
    LogError(std::string("three"));
    if (Log::getLocalFile() != "D:\\logs\\main.log" ||
        Log::getLocalCommandFile() != "D:\\logs\\command.log") {
      bits |= 8;
    }
    const std::vector<std::string> lines = tessaron_test::LogCapture::Lines(Read("logs/main.log"));
    const char* const tails[] = {"one", "two", "three"};
    bool whole = lines.size() == 3;
    for (std::size_t i = 0; whole && i < lines.size(); ++i) {
      whole = lines[i].size() >= std::strlen(tails[i]) &&
              lines[i].compare(lines[i].size() - std::strlen(tails[i]), std::string::npos,
                               tails[i]) == 0;
    }
    if (!whole) bits |= 16;
    for (const char* name : {"unnamed.log", "command.log", "main.log"}) {
      if (::access(dir.File(name).c_str(), F_OK) == 0) bits |= 32;
    }
    return bits;
  });
  BOOST_TEST(seen == 0);
}

// The Python handler whose initialisation gets no answer (the store busy
// for the common folder or for the installation marker, no descriptor free
// to load the settings file) gives false and stays uninitialised: the next
// call reads the settings and the marker, and the package counts as
// installed.
BOOST_FIXTURE_TEST_CASE(PythonHandlerWithoutAnAnswer, Installation) {
  BOOST_REQUIRE(::mkdir(dir.File("common/Support/TSPython").c_str(), 0755) == 0);
  Write("py.exe", "");
  Write("common/Support/TSPython/tsPyCfg.xml",
        tessaron_test::Utf16Bytes(
            L"<PyGeneral><pyVersion>3.12</pyVersion><pyInstallerURL>u</pyInstallerURL>"
            L"<pyEXE>D:\\py.exe</pyEXE></PyGeneral>"
            L"<PipeServer><pipeBufferSize>512</pipeBufferSize></PipeServer>"));
  TypesDll::Registry::WriteValue<int32_t>(
      platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Velorin\\Tessaron.QZ2026", "TSAIInstalled", 1, 0);
  const struct {
    const char* what;
    const char* busy;  // null: no descriptor free
  } rows[] = {{"the common folder", "COMMONAPPDATADIR"},
              {"the installation marker", "TSAIINSTALLED"},
              {"the settings file", nullptr}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      BOOST_TEST(InChild([&row] {
                   Wrenlib::Python::Handler handler;
                   bool first = true;
                   if (row.busy != nullptr) {
                     BusyFor(row.busy);
                     first = handler.Init();
                     BusyFor(nullptr);
                   } else {
                     // The folders and the marker read first: only the
                     // file is left to open.
                     if (TypesDll::File::folderA(TypesDll::COMMONSUPPORTDIR, "").empty() ||
                         !Wrenlib::Python::Handler().Init()) {
                       return 64;
                     }
                     const tessaron_test::NoFreeDescriptor none;
                     first = handler.Init();
                   }
                   return (first ? 1 : 0) | (handler.Init() ? 0 : 2) |
                          (handler.Installed() ? 0 : 4);
                 }) == 0);
    }
  }
}

namespace {

namespace Settings = Wrenlib::Net::Settings;

// The copy of an earlier discovery's list in "Domains".
constexpr char kSavedDomains[] = "https://saved1.test/?;https://saved2.test/?";

// Service discovery as an installation sets it up: a DNS server of the
// test's own holding the test record name of the service domain, the test
// switch on, the first URL replaced, and the copy of an earlier list. The
// discovery the store answers for gives "https://override.test/?" and
// "http://t.example.test:8080/t.php?".
struct ServiceSettings : tessaron_test::NetworkFixture {
  tessaron_test::LocalDnsServer dns{
      "example.test",
      {"--ptr-record=_central_test._tcp.example.test,t._central_test._tcp.example.test",
       "--srv-host=t._central_test._tcp.example.test,t.example.test,8080",
       "--txt-record=t._central_test._tcp.example.test,url=/t.php"}};

  ServiceSettings() {
    using namespace TypesDll::Registry;
    SetSetting(Settings::kDnsServer, dns.server());
    SetSetting(Settings::kServiceDomain, "example.test");
    SetSetting(Settings::kFallbackUrl, "https://fallback.test/?");
    WriteValue<bool>(makeSubKeyVersionSpecific("Debug"), "getServiceURL_testOn", true,
                     getRegSamModifier());
    BOOST_REQUIRE(WriteString(platform::HKEY_CURRENT_USER, std::string(kRoot) + "Debug",
                              "DMXRecord_URL1", "https://override.test/?", 0));
    SetDomains(kSavedDomains);
  }
  static void SetDomains(const std::string& text) {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER,
                                                  std::string(kRoot) + "Environment Params",
                                                  "Domains", text, 0));
  }
  static std::string Domains() {
    return TypesDll::Registry::ReadString(platform::HKEY_CURRENT_USER,
                                          std::string(kRoot) + "Environment Params", "Domains",
                                          nullptr, 0, false);
  }
};

// The base URLs of service URLs (each up to its "?"), joined by ";".
std::string Bases(const Wrenlib::Net::URLs& urls) {
  std::string joined;
  for (const std::string& url : urls.urls) {
    if (!joined.empty()) joined += ";";
    joined += url.substr(0, url.find('?') + 1);
  }
  return joined;
}

}  // namespace

// Service URLs whose discovery gets no answer for a setting that decides
// what it finds, keeps or writes back (the test switch, the service domain,
// the replacement of the first URL, read before the discovery's thread;
// the copy of the last list, read on it when nothing was found): that call
// gets no URL, "Domains" stays as it was, and nothing is kept. The next
// call, answered, discovers what the settings say.
BOOST_FIXTURE_TEST_CASE(ServiceDiscoveryWithoutAnAnswer, ServiceSettings) {
  const std::string answered = "https://override.test/?;http://t.example.test:8080/t.php?";
  const struct {
    const char* what;
    const char* busy;
    const char* domain;  // the service domain
    std::string next;    // the bases the next call gets
  } rows[] = {
      {"the test switch", "GETSERVICEURL_TESTON", "example.test", answered},
      {"the service domain", "SERVICEDOMAIN", "example.test", answered},
      {"the replaced URL", "DMXRECORD_URL1", "example.test", answered},
      // No record there: the copy stands in.
      {"the copy of the last list", "DOMAINS", "empty.example.test", kSavedDomains},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      SetSetting(Settings::kServiceDomain, row.domain);
      SetDomains(kSavedDomains);
      const int seen = InChild([&row] {
        const auto use = [] {
          return Bases(Wrenlib::Net::UrlSwitch::get(Wrenlib::Net::UrlSwitch::WebFormResult,
                                                    Wrenlib::Net::UrlParameters()));
        };
        BusyFor(row.busy);
        const std::string first = use();
        BusyFor(nullptr);
        int bits = first.empty() ? 0 : 1;
        if (Domains() != kSavedDomains) bits |= 2;
        if (use() != row.next) bits |= 4;
        return bits;
      });
      BOOST_TEST(seen == 0);
    }
  }
  // The host's own call gets no URL, and the next one the list.
  SetSetting(Settings::kServiceDomain, "example.test");
  BOOST_TEST(InChild([] {
               namespace Discovery = Wrenlib::Net::ServiceDiscovery;
               BusyFor("SERVICEDOMAIN");
               const std::size_t first = Discovery::getServiceURL(true, false).urls.size();
               BusyFor(nullptr);
               return (first == 0 ? 0 : 1) |
                      (Discovery::getServiceURL(true, false).urls.empty() ? 2 : 0);
             }) == 0);
}

// The file-transfer endpoint whose fetch gets no answer (for a setting of
// the discovery whose URLs the form needs, or for the installation's
// fallback after a failed form) keeps nothing: that call gets the fallback
// without sending the form, or no endpoint, and the next call fetches again
// and keeps what the service, or else the fallback, gives.
BOOST_FIXTURE_TEST_CASE(FileTransferEndpointWithoutAnAnswer, ServiceSettings) {
  namespace Secrets = Wrenlib::Net::Secrets;
  tessaron_test::FileProtocolService service("SER-7", 4711);
  BOOST_REQUIRE(Secrets::Write(Secrets::kFallbackProtocol, "ftps"));
  BOOST_REQUIRE(Secrets::Write(Secrets::kFallbackServer, "fallback.test"));
  BOOST_REQUIRE(Secrets::Write(Secrets::kFallbackAccount, "fb-user"));
  BOOST_REQUIRE(Secrets::Write(Secrets::kFallbackPassword, "fb-pass"));
  const struct {
    const char* what;
    const char* busy;
    bool form_answers;
    bool sends_first;   // whether the busy call sends the form
    const char* first;  // protocol, server and user the busy call gives
    const char* next;   // and the next call
  } rows[] = {
      {"the service domain", "SERVICEDOMAIN", true, false, "ftps fallback.test fb-user",
       "sftp files.test/drop upload"},
      {"the fallback", "FILESERVER", false, true, "  caller", "ftps fallback.test fb-user"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const int seen = InChild([&row, &service] {
        service.Answer("{PR:4}sftp{SV:15}files.test/drop{ACC:6}upload{PW:9}s3cr3t-pw",
                       row.form_answers);
        const auto use = [] {
          std::string server;
          std::string user = "caller";
          std::string password;
          const std::string protocol = Wrenlib::Net::ServiceDiscovery::getFileProtocol(
              "SER-7", server, user, password, false);
          return protocol + " " + server + " " + user;
        };
        BusyFor(row.busy);
        const std::string first = use();
        BusyFor(nullptr);
        const std::size_t sent = service.Requests().size();
        int bits = first == row.first ? 0 : 1;
        if ((sent != 0) != row.sends_first) bits |= 2;
        if (use() != row.next) bits |= 4;
        if (service.Requests().size() == sent) bits |= 8;
        return bits;
      });
      BOOST_TEST(seen == 0);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
