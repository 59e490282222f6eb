// Operations of the base library that report failure through their result,
// run where memory runs out: a file or text of kSize bytes fits in memory
// once, and the budget of bytes (FailingAllocations) leaves no room for a
// second copy of it. Each gives its failure result instead of an exception.
#include <fcntl.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <functional>
#include <future>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Types/Base/CheckedConvert.h"
#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/FileID.h"
#include "Types/Base/Format.h"
#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/MemBuffer.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/PointText.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/Registry.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/Thread.h"
#include "Types/Base/TimeMeasurement.h"
#include "Types/Base/TimeText.h"
#include "Types/Base/WorkingTimeCounter.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/MessageStore.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/Utf8Correction.h"
#include "Types/DotNet/DialogBridge.h"
#include "Types/DotNet/FtpUploader.h"
#include "Types/DotNet/GeneralBridge.h"
#include "Types/DotNet/SelfTests.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/DotNet/internal/DialogBridge.h"
#include "Types/Elements/ClassificationDatabase.h"
#include "Types/Elements/IpcCommand.h"
#include "Types/Elements/Parameters.h"
#include "Types/Elements/internal/ClassificationDatabase.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/Errors.h"
#include "Types/Platform/Com.h"
#include "Types/Platform/Pipe.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/internal/Clipboard.h"
#include "Types/Platform/internal/ContainedPath.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/Dns.h"
#include "Types/Platform/internal/Http.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "support/DestroyedWithoutMemory.h"
#include "support/EnvVar.h"
#include "support/FailingAllocations.h"
#include "support/FakeBridges.h"
#include "support/ForkedProcesses.h"
#include "support/LocalDnsServer.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/MappedDrive.h"
#include "support/NonFileEntries.h"
#include "support/ProcessGone.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

using tessaron_test::ReadFileBytes;
using tessaron_test::WithBudget;
using tessaron_test::WriteFileBytes;
using TypesDll::File;
using TypesDll::VELFileID;

namespace {

constexpr long long kSize = 4 << 20;
// Room for one copy of kSize bytes and half of another.
constexpr long long kOneCopy = kSize + kSize / 2;

}  // namespace

BOOST_AUTO_TEST_SUITE(OutOfMemory)

// A budget holds what is made while it runs: a block made before it began
// and released meanwhile leaves it as it was, so that it never grows past
// the bytes it was given. The allocation functions are called themselves,
// as a new-expression whose block goes unused may be left out.
BOOST_AUTO_TEST_CASE(BudgetCountsOnlyBlocksMadeWhileItRuns) {
  using tessaron_test::FailingAllocations;
  void* const earlier = ::operator new(64 << 10);
  void* within = nullptr;
  void* beyond = nullptr;
  {
    const FailingAllocations failing(FailingAllocations::kBeyond, 1000);
    ::operator delete(earlier);
    within = ::operator new(500, std::nothrow);
    beyond = ::operator new(2000, std::nothrow);
  }
  BOOST_TEST(within != nullptr);
  BOOST_TEST(beyond == nullptr);
  ::operator delete(within);
  ::operator delete(beyond);
}

// A library's malloc calls fail in place of operator new: the C library's
// fopen, which allocates its stream, gives null and ENOMEM while this
// program's own blocks are made. With other threads only, an allocation
// fails on another thread alone.
BOOST_AUTO_TEST_CASE(LibraryAllocationsAndOtherThreadsFail) {
  using tessaron_test::FailingAllocations;
  using Source = FailingAllocations::Source;
  const auto Opens = [] {
    std::FILE* stream = std::fopen("/dev/null", "r");
    if (stream == nullptr) return false;
    std::fclose(stream);
    return true;
  };
  {
    const FailingAllocations failing(Source{"libc.so"}, 0);
    void* own = ::operator new(64, std::nothrow);
    BOOST_TEST(own != nullptr);
    ::operator delete(own);
    errno = 0;
    BOOST_TEST(!Opens());
    BOOST_TEST(errno == ENOMEM);
    BOOST_TEST(FailingAllocations::Failed());
    BOOST_TEST(Opens(), "only the first call after the count fails");
  }
  BOOST_TEST(Opens());
  const auto Allocates = [] {
    void* block = ::operator new(64, std::nothrow);
    ::operator delete(block);
    return block != nullptr;
  };
  const FailingAllocations failing(Source{"", Source::kOthers}, 0);
  BOOST_TEST(Allocates());
  bool elsewhere = true;
  std::thread other([&] { elsewhere = Allocates(); });
  other.join();
  BOOST_TEST(!elsewhere);
}

// The listing of open descriptors knows a file by the file itself: one
// open before keeps its place while its name is changed or removed (as
// another process may do to a file the test program inherited), and one
// opened meanwhile is reported by its name.
BOOST_AUTO_TEST_CASE(OpenDescriptorsKnowAFileByTheFileItself) {
  const tessaron_test::ScratchDir dir;
  const std::string name = dir.File("kept.log");
  WriteFileBytes(name, "kept");
  const platform::Descriptor kept(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  BOOST_REQUIRE(kept.valid());
  const std::vector<tessaron_test::OpenDescriptor> before = tessaron_test::OpenDescriptors();
  BOOST_REQUIRE(std::rename(name.c_str(), dir.File("renamed.log").c_str()) == 0);
  BOOST_TEST(tessaron_test::LeftOpen(before, tessaron_test::OpenDescriptors()).empty(),
             "after a rename");
  BOOST_REQUIRE(::unlink(dir.File("renamed.log").c_str()) == 0);
  BOOST_TEST(tessaron_test::LeftOpen(before, tessaron_test::OpenDescriptors()).empty(),
             "after a delete");
  WriteFileBytes(name, "new");
  const platform::Descriptor opened(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  BOOST_REQUIRE(opened.valid());
  BOOST_TEST(tessaron_test::LeftOpen(before, tessaron_test::OpenDescriptors()) == " " + name);
}

// The cache's exact copy of a file does not fit: nothing is cached and the
// file reads as unreadable; with memory it is read as usual.
BOOST_FIXTURE_TEST_CASE(FileCache, tessaron_test::MappedDrive) {
  WriteFileBytes(dir.File("big.bin"), std::string(kSize, 'c'));
  const std::wstring path = L"D:\\big.bin";
  std::string text = "old";
  if (WithBudget(kOneCopy, text, [&] { return File::cached_load(path); })) {
    BOOST_TEST(text.empty());
  }
  std::uint64_t size = 7;
  const char* bytes = reinterpret_cast<const char*>(&size);
  if (WithBudget(kOneCopy, bytes, [&] { return File::cached_load(path, size); })) {
    BOOST_TEST(bytes == nullptr);
    BOOST_TEST(size == 7u);
  }
  BOOST_TEST(File::cached_load(path, size) != nullptr);
  BOOST_TEST(size == static_cast<std::uint64_t>(kSize));
}

// A log that cannot be converted in the memory left is searched as an
// unreadable one: no match.
BOOST_FIXTURE_TEST_CASE(TextLogSearch, tessaron_test::LogCapture) {
  WriteFileBytes(dir.File("big.log"), std::string(kSize, 'l') + " needle");
  TypesDll::Log::VELError log("D:\\big.log", static_cast<const char*>(nullptr), 0);
  bool found = true;
  // The log is read once; its wide form needs four bytes a character.
  if (WithBudget(2 * kSize, found, [&] { return log.FindMessage(L"NEEDLE"); })) {
    BOOST_TEST(!found);
  }
  BOOST_TEST(log.FindMessage(L"NEEDLE"));
}

// A store file whose record does not fit loads as far as it is whole.
BOOST_AUTO_TEST_CASE(MessageStoreFile) {
  std::vector<std::uint8_t> bytes;
  {
    VELFileID out;
    out.Create(nullptr, nullptr, true, &bytes);
    const std::int32_t version = 1;
    const std::uint64_t count = 1;
    out.Write(&version, sizeof version);
    out.Write(&count, sizeof count);
    const TypesDll::Log::VELMessage message(TypesDll::Log::eThemeFileIO,
                                            "0A1B2C3D-0000-4000-8000-00000000000A", 0,
                                            std::string(kSize, 'm'));
    BOOST_REQUIRE(message.Save(out));
    out.Close();
  }
  VELFileID file;
  BOOST_REQUIRE(
      file.Open("", VELFileID::eRead, static_cast<std::uint32_t>(bytes.size()), bytes.data()));
  std::deque<TypesDll::Log::VELMessage> messages;
  bool whole = true;
  if (WithBudget(kSize / 2, whole, [&] {
        return TypesDll::Log::detail::LoadStoreFile(file, std::time(nullptr), messages);
      })) {
    BOOST_TEST(!whole);
    BOOST_TEST(messages.empty());
  }
}

// A text transfer that runs out of memory fails as any transfer does: false
// and the error flag set, so the next transfer fails too.
BOOST_AUTO_TEST_CASE(BinaryFileTexts) {
  // Blocks of a count and kSize bytes: that many narrow characters, half as
  // many wide ones.
  const auto Block = [](std::uint32_t count) {
    std::vector<std::uint8_t> block(sizeof count + kSize, 't');
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&count), sizeof count, block.begin());
    return block;
  };
  const std::vector<std::uint8_t> narrow = Block(kSize);
  const std::vector<std::uint8_t> wide = Block(kSize / 2);
  const struct {
    const char* form;
    const std::vector<std::uint8_t>& block;
    std::function<bool(VELFileID&)> read;
  } reads[] = {
      {"narrow text", narrow,
       [](VELFileID& file) {
         std::string text;
         return file.Read(text);
       }},
      {"wide text", wide,
       [](VELFileID& file) {
         std::wstring text;
         return file.Read(text);
       }},
      {"shared narrow text", narrow,
       [](VELFileID& file) {
         std::shared_ptr<char[]> text;
         return file.Read(text);
       }},
      {"shared wide text", wide,
       [](VELFileID& file) {
         std::shared_ptr<wchar_t[]> text;
         return file.Read(text);
       }},
  };
  for (const auto& row : reads) {
    BOOST_TEST_CONTEXT(row.form) {
      VELFileID file;
      BOOST_REQUIRE(file.Open("", VELFileID::eRead, static_cast<std::uint32_t>(row.block.size()),
                              row.block.data()));
      bool ok = true;
      if (WithBudget(kSize / 2, ok, [&] { return row.read(file); })) {
        BOOST_TEST(!ok);
        std::uint8_t byte = 0;
        BOOST_TEST(!file.Read(&byte, 1));  // the error flag is set
      }
    }
  }
  // A wide text written needs its bytes once more.
  const std::wstring text(kSize / 4, L'w');
  const std::shared_ptr<wchar_t[]> shared(new wchar_t[kSize / 4 + 1]());
  std::fill_n(shared.get(), kSize / 4, L'w');
  const struct {
    const char* form;
    std::function<bool(VELFileID&)> write;
  } writes[] = {
      {"wide text", [&text](VELFileID& file) { return file.Write(text); }},
      {"shared wide text", [&shared](VELFileID& file) { return file.Write(shared); }},
  };
  for (const auto& row : writes) {
    BOOST_TEST_CONTEXT(row.form) {
      std::vector<std::uint8_t> bytes;
      VELFileID file;
      file.Create(nullptr, nullptr, true, &bytes);
      bool ok = true;
      if (WithBudget(kSize / 4, ok, [&] { return row.write(file); })) {
        BOOST_TEST(!ok);
        BOOST_TEST(!file.Write("x", 1));  // the error flag is set
      }
    }
  }
}

namespace {

namespace IC = TypesDll::ItemClassification;

std::string DatabaseText(const std::string& description) {
  return "<?xml version=\"1.0\"?>\n<Classification Name=\"DB\"><Group><Name>G</Name>"
         "<Description>desc</Description>"
         "<RelAssociatesClassificationName>Assoc</RelAssociatesClassificationName>"
         "<ClassificationReferenceLocation>http://loc</ClassificationReferenceLocation>"
         "<ClassificationSource>Src</ClassificationSource>"
         "<ClassificationName>Cls</ClassificationName>"
         "<ClassificationEdition>Ed</ClassificationEdition>"
         "<DataSet><HeaderName Code=\"H\" Description=\"Header\"/><ListOfNodes>"
         "<Node Code=\"A\" Description=\"" +
         description + "\"/></ListOfNodes></DataSet></Group></Classification>";
}

}  // namespace

// A database too large to parse in the memory left does not load; one too
// large to write is not saved (the file keeps its content); a translation
// file too large to read leaves the descriptions as they are.
BOOST_FIXTURE_TEST_CASE(ClassificationDatabases, tessaron_test::MappedDrive) {
  WriteFileBytes(dir.File("big.xml"), DatabaseText(std::string(kSize, 'd')));
  IC::Database::File database;
  bool ok = true;
  if (WithBudget(kOneCopy, ok, [&] { return database.load("D:\\big.xml"); })) {
    BOOST_TEST(!ok);
    BOOST_TEST(database.empty());
  }

  BOOST_REQUIRE(IC::internal::LoadDatabaseText(DatabaseText(std::string(kSize, 'd')), database));
  WriteFileBytes(dir.File("saved.xml"), "old");
  if (WithBudget(kSize / 2, ok, [&] { return database.save("D:\\saved.xml"); })) {
    BOOST_TEST(!ok);
  }
  BOOST_TEST(ReadFileBytes(dir.File("saved.xml")) == "old");

  BOOST_REQUIRE(IC::internal::LoadDatabaseText(DatabaseText("a"), database));
  WriteFileBytes(dir.File("big.en"), "A\t" + std::string(kSize, 'e') + "\n");
  bool done = false;
  if (WithBudget(kOneCopy, done, [&] {
        IC::internal::loadClassificationTranslations("D:\\big.en", database);
        return true;
      })) {
    BOOST_TEST(database.groups.at(0).findEntry("A").description == "a");
  }
}

namespace {

// A folder table whose common data folder is D:\data, for the correction
// file in D:\data\Support.
struct CorrectionFolder : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;
  CorrectionFolder() {
    TypesDll::internal::ResetFolderTable();
    TypesDll::Registry::setRegistryRoot("Software\\Velorin\\OutOfMemoryTest\\");
    BOOST_REQUIRE(TypesDll::Registry::WriteString(
        platform::HKEY_LOCAL_MACHINE, "Software\\Velorin\\OutOfMemoryTest\\Environment Params",
        "COMMONAPPDATADIR", "D:\\data", 0));
    boost::filesystem::create_directories(dir.File("data/Support"));
  }
  ~CorrectionFolder() {
    TypesDll::Convert::InitializeUtf8Correction("none");
    TypesDll::internal::ResetFolderTable();
    TypesDll::Registry::setRegistryRoot("");
  }
};

}  // namespace

// A correction file too large to split in the memory left is one that
// cannot be read: the correction stays off with empty sets.
BOOST_FIXTURE_TEST_CASE(Utf8CorrectionFile, CorrectionFolder) {
  WriteFileBytes(dir.File("data/Support/utf8.en"),
                 "exclude_chars: \"\xC3\x96\"\n" + std::string(kSize, '#') + "\n");
  bool done = false;
  if (WithBudget(kOneCopy, done, [] {
        TypesDll::Convert::InitializeUtf8Correction("en");
        return true;
      })) {
    const auto& state = TypesDll::Convert::Utf8Correction();
    BOOST_TEST(!state.active.load());
    BOOST_TEST(state.excluded_chars.empty());
    BOOST_TEST(state.excluded_chars_ansi.empty());
  }
  TypesDll::Convert::InitializeUtf8Correction("en");
  BOOST_TEST(TypesDll::Convert::Utf8Correction().active.load());
}

// A registry write cut short by an allocation that fails inside its
// transaction leaves the store as usable as before: the next write of the
// process is made, and no transaction is left holding the store's lock.
BOOST_AUTO_TEST_CASE(RegistryWriteCutShort) {
  const tessaron_test::TempRegistry registry;
  const std::string key = "Software\\Velorin\\OutOfMemoryTest";
  const std::string value = "a value beyond the short text";
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, "v", "old", 0));
  tessaron_test::FailEachAllocation(
      [] {},
      [&] {
        // The registry's own guard is no matter here: only what the write
        // leaves behind.
        try {
          return TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, "v", value, 0);
        } catch (const std::bad_alloc&) {
          return false;
        }
      },
      [&](bool, bool) {
        BOOST_TEST(
            TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, "next", value, 0));
      });
}

// A number whose write runs out of memory after its key is open closes the
// key: no handle the write opened is left open. Handles are numbered in the
// order they are opened, so every number between the last before the write
// and the first after it is one the write had.
BOOST_AUTO_TEST_CASE(RegistryNumberWriteCutShort) {
  const tessaron_test::TempRegistry registry;
  const std::string key = "Software\\Velorin\\OutOfMemoryTest";
  TypesDll::Registry::WriteValue<int32_t>(platform::HKEY_CURRENT_USER, key, "n", 1, 0);
  const auto next_handle = [&key] {
    platform::HKEY probe = nullptr;
    BOOST_REQUIRE(platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, key.c_str(), 0,
                                          platform::KEY_READ, &probe) == platform::ERROR_SUCCESS);
    platform::RegCloseKey(probe);
    return reinterpret_cast<std::uintptr_t>(probe);
  };
  std::uintptr_t before = 0;
  tessaron_test::FailEachAllocationLettingOut(
      [&] { before = next_handle(); },
      [&] { TypesDll::Registry::WriteValue<int32_t>(platform::HKEY_CURRENT_USER, key, "n", 2, 0); },
      [&](bool) {
        const std::uintptr_t after = next_handle();
        int left = 0;
        for (std::uintptr_t handle = before + 1; handle < after; ++handle) {
          if (platform::RegCloseKey(reinterpret_cast<platform::HKEY>(handle)) ==
              platform::ERROR_SUCCESS) {
            ++left;
          }
        }
        BOOST_TEST(left == 0);
      });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Each allocation failing in turn.
//
// Every operation whose contract reports failure through its result alone,
// run with its first, second, ... allocation failing (FailEachAllocation):
// none lets an exception out, and each run gives the result the operation
// gives with memory, or its failure result when an allocation failed. One
// test per group of operations, a row per operation; inputs are small, as
// every row runs once per allocation.

namespace {

using tessaron_test::FailEachAllocation;

// What a run gave: the result of the run with memory, the failure result,
// or a result that the row takes for a failure.
struct Outcome {
  bool whole;
  bool failure;
  bool accepted;
};

// What a row's result type adds to the one loop of every row, as plain
// functions on the row's state: the run with memory, which keeps its result
// as the whole one, a run while allocations fail, and the judgement of that
// run.
struct RowRuns {
  void* state;
  void (*with_memory)(void* state);
  void (*run)(void* state);
  Outcome (*judge)(void* state);
};

// Sets the stage with `prepare` (when given), runs the call with memory,
// then with each of its allocations failing in turn, and checks each run
// with `runs.judge`. Reported with the row's name, also when the call with
// memory lets an exception out.
void CheckRow(const char* name, void (*prepare)(), const RowRuns& runs) {
  const auto Prepare = [prepare] {
    if (prepare != nullptr) prepare();
  };
  BOOST_TEST_CONTEXT(name) {
    Prepare();
    try {
      runs.with_memory(runs.state);
    } catch (const std::exception& error) {
      BOOST_ERROR("the call with memory let out " << error.what());
      return;
    }
    FailEachAllocation(
        Prepare,
        [&] {
          runs.run(runs.state);
          return true;
        },
        [&](bool, bool failed) {
          const Outcome got = runs.judge(runs.state);
          if (failed) {
            BOOST_TEST((got.failure || got.whole || got.accepted));
          } else {
            BOOST_TEST(got.whole);
          }
        });
  }
}

// The state of a row whose call gives a `Result`. With a `failure` result,
// each run gives what the run with memory gave, or `failure` when an
// allocation failed (or what `accepts`, when given, takes for one); an
// allocation whose failure the operation gets round may leave the result
// whole. Without one, the operation passes running out of memory to its
// caller: each run gives what the run with memory gave, or lets
// std::bad_alloc out; never another result. A result must move without
// allocating, as it is taken while allocations fail.
template <typename Result>
struct RowState {
  Result (*call)();
  const Result* failure;
  bool (*accepts)(const Result&);
  Result whole{};
  Result result{};
  bool threw = false;

  static void WithMemory(void* state) {
    RowState& row = *static_cast<RowState*>(state);
    row.whole = row.call();
  }
  static void Run(void* state) {
    RowState& row = *static_cast<RowState*>(state);
    row.threw = false;
    if (row.failure != nullptr) {
      row.result = row.call();
      return;
    }
    try {
      row.result = row.call();
    } catch (const std::bad_alloc&) {
      row.threw = true;
    }
  }
  static Outcome Judge(void* state) {
    const RowState& row = *static_cast<const RowState*>(state);
    if (row.failure == nullptr)
      return Outcome{!row.threw && row.result == row.whole, row.threw, false};
    return Outcome{row.result == row.whole, row.result == *row.failure,
                   row.accepts != nullptr && row.accepts(row.result)};
  }
};

// One row of a result type, kept out of line: one copy serves every row of
// that type. `failure` is null for an operation that lets running out of
// memory out.
template <typename Result>
[[gnu::noinline]] void CheckRowOf(const char* name, Result (*call)(), const Result* failure,
                                  void (*prepare)(), bool (*accepts)(const Result&)) {
  RowState<Result> state{call, failure, accepts};
  CheckRow(name, prepare,
           RowRuns{&state, &RowState<Result>::WithMemory, &RowState<Result>::Run,
                   &RowState<Result>::Judge});
}

// A parameter whose type the other arguments decide.
template <typename T>
struct Given {
  using type = T;
};

// One row of a table, run at once: the operation's name, its failure
// result, what sets the stage before each run and what may stand for a
// failure besides it (both optional, may be null), and the call. Each is a
// function or a lambda that captures nothing.
template <typename Call, typename Result = std::invoke_result_t<Call&>>
void Row(const char* name, const typename Given<Result>::type& failure, void (*prepare)(),
         typename Given<bool (*)(const Result&)>::type accepts, const Call& call) {
  CheckRowOf<Result>(name, +call, &failure, prepare, accepts);
}

template <typename Call, typename Result = std::invoke_result_t<Call&>>
void Row(const char* name, const typename Given<Result>::type& failure, void (*prepare)(),
         const Call& call) {
  CheckRowOf<Result>(name, +call, &failure, prepare, nullptr);
}

template <typename Call, typename Result = std::invoke_result_t<Call&>>
void Row(const char* name, const typename Given<Result>::type& failure, const Call& call) {
  CheckRowOf<Result>(name, +call, &failure, nullptr, nullptr);
}

// A row of an operation that passes running out of memory to its caller.
template <typename Call, typename Result = std::invoke_result_t<Call&>>
void RowLettingOut(const char* name, void (*prepare)(), const Call& call) {
  CheckRowOf<Result>(name, +call, nullptr, prepare, nullptr);
}

// A reader or writer that reports ok, given `Input`: its result and the
// flag.
template <auto Function, auto& Input>
auto WithOk() {
  bool ok = false;
  auto value = Function(Input, &ok);
  return std::make_pair(std::move(value), ok);
}

// The inputs of the number texts.
const std::string kBool = "1 and what follows it";
const std::string kInt = "42 and what follows it";
const std::string kHex = "0x1F and what follows it";
const std::string kDouble = "2.5 and what follows it";
const std::string kPoint = "1.5;2;-3; and what follows it";
const int kByte = 255;

// An ASCII text in narrow and wide form.
struct Texts {
  explicit Texts(const char* text) : narrow(text), wide(narrow.begin(), narrow.end()) {}
  const std::string narrow;
  const std::wstring wide;
};

// A text of `text`'s characters in a fresh string, whose capacity is what
// the text needs: the next character added needs an allocation.
template <typename Text>
void Fresh(Text& target, const Text& text) {
  Text(text).swap(target);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(EachAllocationFailing)

// Conversions give an empty text when memory runs out.
BOOST_AUTO_TEST_CASE(TextConversions) {
  namespace C = TypesDll::Convert;
  static const char kUtf8[] = "caf\xC3\xA9 au lait, \xCE\xB1\xCE\xB2\xCE\xB3";
  static const char kAnsi[] = "caf\xE9 au lait, na\xEFve";
  static const wchar_t kWide[] = L"caf\u00E9 au lait, \u03B1\u03B2\u03B3";
  static const std::string kUtf8Text = kUtf8;
  Row("UTF8ToUTF16", std::wstring(), [] { return C::UTF8ToUTF16(kUtf8); });
  Row("UTF8ToUTF16 of ANSI text", std::wstring(), [] { return C::UTF8ToUTF16(kAnsi); });
  Row("UTF8ToaUTF16", std::awstring(), [] { return C::UTF8ToaUTF16(kUtf8Text); });
  Row("MultiByteToUTF16", std::wstring(), [] { return C::MultiByteToUTF16(kAnsi); });
  Row("UTF16ToUTF8", std::string(), [] { return C::UTF16ToUTF8(kWide); });
  Row("UTF16ToASCII", std::string(), [] { return C::UTF16ToASCII(kWide); });
  Row("ASCIIToUTF8 of UTF-8", std::string(), [] { return C::ASCIIToUTF8(kUtf8); });
  Row("ASCIIToUTF8 of ANSI", std::string(), [] { return C::ASCIIToUTF8(kAnsi); });
}

// Readers give the starting value with ok false; writers an empty text (and
// ok false where they report it).
BOOST_AUTO_TEST_CASE(NumberTexts) {
  namespace C = TypesDll::Convert;
  static const TypesDll::Point_base kPointValue{-1.2345678e+100, 2.5e-100, -3.75e+200};
  Row("StringToBool", std::make_pair(false, false), WithOk<C::StringToBool, kBool>);
  Row("StringToInt", std::make_pair(0, false), WithOk<C::StringToInt, kInt>);
  Row("StringToInt64", std::make_pair(std::int64_t{0}, false), WithOk<C::StringToInt64, kInt>);
  Row("StringToUInt64", std::make_pair(std::uint64_t{0}, false), WithOk<C::StringToUInt64, kInt>);
  Row("StringToDouble", std::make_pair(0.0, false), WithOk<C::StringToDouble, kDouble>);
  Row("HexStringToInt", std::make_pair(0, false), WithOk<C::HexStringToInt, kHex>);
  // A value that cannot be read, memory lacking, ends the reading as a
  // malformed one does: the values read before it stay, ok is false.
  Row(
      "StringToPoint", std::make_tuple(0.0, 0.0, 0.0, false), nullptr,
      [](const auto& point) { return !std::get<3>(point); },
      [] {
        bool ok = false;
        const TypesDll::Point_base point = C::StringToPoint(kPoint, &ok);
        return std::make_tuple(point.x, point.y, point.z, ok);
      });
  Row("IntToStringW", std::wstring(), [] { return C::IntToStringW(-2147483647); });
  Row("IntToHexString", std::make_pair(std::string(), false), WithOk<C::IntToHexString, kByte>);
  Row("IntToHexStringW", std::make_pair(std::wstring(), false), WithOk<C::IntToHexStringW, kByte>);
  Row("DoubleToString", std::string(), [] { return C::DoubleToString(3.14159265); });
  Row("DoubleToStringW", std::wstring(), [] { return C::DoubleToStringW(3.14159265); });
  Row("DoubleToAccurateString", std::string(), [] { return C::DoubleToAccurateString(1.0); });
  Row("PointToString", std::string(), [] { return C::PointToString(kPointValue); });
  Row("PointToAccurateString", std::string(), [] { return C::PointToAccurateString(kPointValue); });
  Row("TimeToString", std::string(), [] { return C::TimeToString(86400); });
  Row("TimeToWString", std::wstring(), [] { return C::TimeToWString(86400); });
}

// format gives an empty text.
BOOST_AUTO_TEST_CASE(Format) {
  using TypesDll::String::any;
  using TypesDll::String::format;
  static const any kWall(std::string("Wall of type W-240"));
  static const any kWideWall(std::wstring(L"Wall of type W-240"));
  static const any kNumber(42);
  static const any kReal(2.5);
  static const std::string kPattern = "The {0} on level {1} has rating {2}.";
  static const std::wstring kWidePattern = L"The {0} on level {1} has rating {2}.";
  static const std::string kStepwisePattern = "{0}{1}} on level {1}";
  static const any kBrace(std::string("{"));
  Row("narrow", std::string(), [] { return format(kPattern, kWall, kNumber, kReal); });
  Row("narrow of a wide text", std::string(), [] { return format(kPattern, kWideWall); });
  Row("wide", std::wstring(), [] { return format(kWidePattern, kWideWall, kNumber, kReal); });
  Row("wide of a narrow text", std::wstring(), [] { return format(kWidePattern, kWall); });
  // Placeholders that interact take the step-by-step way.
  Row("step by step", std::string(), [] { return format(kStepwisePattern, kBrace, kNumber); });
}

// The correction file and the well-known folders, on a folder table read
// afresh for each run.
BOOST_FIXTURE_TEST_CASE(CorrectionFileAndFolders, OutOfMemory::CorrectionFolder) {
  WriteFileBytes(dir.File("data/Support/utf8.en"), "exclude_chars: \"\xC3\x96\"\n");
  using TypesDll::File;
  static const std::string kTail = "Classifications\\x.xml";
  static const std::wstring kWideTail = L"Classifications\\x.xml";
  // A rebuild that fails leaves the correction off and its sets empty.
  Row("InitializeUtf8Correction", std::make_pair(false, std::size_t{0}),
      TypesDll::internal::ResetFolderTable, [] {
        TypesDll::Convert::InitializeUtf8Correction("en");
        const auto& state = TypesDll::Convert::Utf8Correction();
        return std::make_pair(state.active.load(), state.excluded_chars.size() +
                                                       state.excluded_chars_ansi.size() +
                                                       state.excluded_samples.size());
      });
  Row("folderA", std::string(), TypesDll::internal::ResetFolderTable,
      [] { return File::folderA(TypesDll::COMMONSUPPORTDIR, kTail); });
  Row("folderW", std::wstring(), TypesDll::internal::ResetFolderTable,
      [] { return File::folderW(TypesDll::COMMONSUPPORTDIR, kWideTail); });
  // The registered folder itself, which the table keeps with a backslash
  // added.
  Row("folderW of the registered folder", std::wstring(), TypesDll::internal::ResetFolderTable,
      [] { return File::folderW(TypesDll::COMMONAPPDATADIR, kWideTail); });
  // The system's folders with a name added let running out of memory out.
  RowLettingOut("getCommonAppDataDirW", nullptr, [] { return File::getCommonAppDataDirW(true); });
  RowLettingOut("getUserAppDataDir", nullptr, [] { return File::getUserAppDataDir(true); });
  RowLettingOut("getLocalTempDir", nullptr, [] { return File::getLocalTempDir(); });
  RowLettingOut("getProgramUserTempDir", nullptr, [] { return File::getProgramUserTempDir(); });
  RowLettingOut("decodeFolderAlias", nullptr, [] {
    std::wstring path = L"D:\\plain";
    File::decodeFolderAlias(path);
    return path;
  });
}

// The text rules and the file-system tests of paths: an edit in place
// leaves the text as it was, a test gives false, a part an empty text.
BOOST_FIXTURE_TEST_CASE(Paths, tessaron_test::MappedDrive) {
  using TypesDll::File;
  boost::filesystem::create_directories(dir.File("folder"));
  WriteFileBytes(dir.File("folder/name.txt"), "x");
  static const Texts kPath("C:\\folder\\sub\\name.txt");
  static const Texts kLongName("C:\\folder of the project\\long file name.extension_of_the_file");
  static const Texts kLongRoot("\\\\server-name\\share-name\\x.txt");
  static const std::string kLongFirst = "first-folder-name\\rest\\x.txt";
  static const std::string kFull = "C:\\folder\\12345";  // 15 characters: no room left
  static const std::wstring kWideFull = L"abc";          // 3 wide characters: no room left
  static const Texts kBase("C:\\folder");
  static const Texts kExtensionText("EXTENSION_OF_THE_FILE");
  static const Texts kUnder("C:\\FOLDER\\SUB");
  static const Texts kInside("FOLDER\\SUB");
  static const Texts kFilePath("D:\\folder\\name.txt");
  static const Texts kFolder("D:\\folder\\");
  static const Texts kNewFolder("D:\\folder\\new folder");
  static const Texts kNewTree("D:\\new\\a\\b");
  static const Texts kMissingOnShare("\\\\server-name\\share-name\\missing.txt");
  platform::SetUncRoot(dir.path());
  boost::filesystem::create_directories(dir.File("server-name/share-name"));
  static std::string text;
  static std::wstring wide;
  static File file;
  static std::string scratch;
  scratch = dir.path();
  static const File kLongFile(kLongName.narrow);
  static const File kName("sub\\name.txt");
  static const File kPrefix("D:\\");
  static const File kExtension(kExtensionText.narrow);
  auto FreshText = [] { Fresh(text, kFull); };
  auto FreshWide = [] { Fresh(wide, kWideFull); };
  // A File at its full capacity.
  auto FreshFile = [] {
    File fresh(kFull);
    std::swap(file, fresh);
  };
  // Edits in place.
  Row("add_slash_to_path", kFull, FreshText, [] {
    File::add_slash_to_path(text);
    return std::move(text);
  });
  Row("add_slash_to_path wide", kWideFull, FreshWide, [] {
    File::add_slash_to_path(wide);
    return std::move(wide);
  });
  Row("member add_slash_to_path", File(kFull), FreshFile, [] {
    file.add_slash_to_path();
    return std::move(file);
  });
  Row("member insert_slash_to_path", File(kFull), FreshFile, [] {
    file.insert_slash_to_path();
    return std::move(file);
  });
  Row("append_folder_or_file_name", File(kFull), FreshFile, [] {
    file.append_folder_or_file_name(kName);
    return std::move(file);
  });
  Row("insert_folder_or_file_name", File(kFull), FreshFile, [] {
    file.insert_folder_or_file_name(kPrefix);
    return std::move(file);
  });
  Row(
      "cut_root", std::make_pair(File(), File(kLongFirst)), [] { file = File(kLongFirst); },
      [] {
        File root = file.cut_root();
        return std::make_pair(std::move(root), std::move(file));
      });
  Row(
      "make_relative_path", std::make_pair(false, kPath.narrow),
      [] {
        text.reserve(64);
        text = kPath.narrow;
      },
      [] {
        const bool made = File::make_relative_path(text, kBase.narrow);
        return std::make_pair(made, std::move(text));
      });
  Row(
      "make_relative_path wide", std::make_pair(false, kPath.wide),
      [] {
        wide.reserve(64);
        wide = kPath.wide;
      },
      [] {
        const bool made = File::make_relative_path(wide, kBase.wide);
        return std::make_pair(made, std::move(wide));
      });
  // Parts and tests.
  Row("member get_file_name", File(), [] { return kLongFile.get_file_name(); });
  Row("member is_extension", false, [] { return kLongFile.is_extension(kExtension); });
  Row("get_file_name", std::string(), [] { return File::get_file_name(kLongName.narrow); });
  Row("get_file_name wide", std::wstring(), [] { return File::get_file_name(kLongName.wide); });
  Row("get_file_name_cut_extension", std::string(),
      [] { return File::get_file_name_cut_extension(kLongName.narrow); });
  Row("get_file_name_cut_extension wide", std::wstring(),
      [] { return File::get_file_name_cut_extension(kLongName.wide); });
  Row("get_file_path", std::string(), [] { return File::get_file_path(kLongName.narrow); });
  Row("get_file_path wide", std::wstring(), [] { return File::get_file_path(kLongName.wide); });
  Row("get_extension", std::string(), [] { return File::get_extension(kLongName.narrow); });
  Row("get_extension wide", std::wstring(), [] { return File::get_extension(kLongName.wide); });
  Row("is_extension", false,
      [] { return File::is_extension(kLongName.narrow, kExtensionText.narrow); });
  Row("is_extension wide", false,
      [] { return File::is_extension(kLongName.wide, kExtensionText.wide); });
  Row("get_root", std::string(), [] { return File::get_root(kLongRoot.narrow); });
  Row("get_root wide", std::wstring(), [] { return File::get_root(kLongRoot.wide); });
  Row("is_under_path", false, [] { return File::is_under_path(kPath.narrow, kUnder.narrow); });
  Row("is_under_path wide", false, [] { return File::is_under_path(kPath.wide, kUnder.wide); });
  Row("is_file_points_to", false,
      [] { return File::is_file_points_to(kInside.narrow, kPath.narrow); });
  Row("is_file_points_to wide", false,
      [] { return File::is_file_points_to(kInside.wide, kPath.wide); });
  Row("to_lower", std::string(), [] { return File::to_lower(kPath.narrow); });
  Row("to_lower wide", std::wstring(), [] { return File::to_lower(kPath.wide); });
  Row("is_path_compatible_with_mbcs", false,
      [] { return File::is_path_compatible_with_mbcs(kPath.wide); });
  Row("is_path_compatible_with_utf8", false,
      [] { return File::is_path_compatible_with_utf8(kPath.wide); });
  // The file system.
  Row("is_exists", false, [] { return File::is_exists(kFilePath.narrow); });
  Row("is_exists wide", false, [] { return File::is_exists(kFilePath.wide); });
  Row("is_directory", false, [] { return File::is_directory(kFolder.narrow); });
  Row("is_directory wide", false, [] { return File::is_directory(kFolder.wide); });
  Row("get_exists_status", File::folder_not_found,
      [] { return File::get_exists_status(kFilePath.narrow); });
  Row("get_exists_status wide", File::folder_not_found,
      [] { return File::get_exists_status(kFilePath.wide); });
  // A file not found, whose root and folder are looked at: a root that
  // cannot be had is no missing root.
  Row("get_exists_status of a missing file on a share", File::folder_not_found,
      [] { return File::get_exists_status(kMissingOnShare.narrow); });
  Row("get_exists_status of a missing file on a share wide", File::folder_not_found,
      [] { return File::get_exists_status(kMissingOnShare.wide); });
  Row(
      "create_directory", false, [] { boost::filesystem::remove(scratch + "/folder/new folder"); },
      [] { return File::create_directory(kNewFolder.narrow); });
  Row(
      "create_directory wide", false,
      [] { boost::filesystem::remove(scratch + "/folder/new folder"); },
      [] { return File::create_directory(kNewFolder.wide); });
  Row(
      "create_directories", false, [] { boost::filesystem::remove_all(scratch + "/new"); },
      [] { return File::create_directories(kNewTree.narrow); });
  Row(
      "create_directories wide", false, [] { boost::filesystem::remove_all(scratch + "/new"); },
      [] { return File::create_directories(kNewTree.wide); });
}

// A text that is no identifier, and one that is, give the empty identifier
// when memory runs out.
BOOST_AUTO_TEST_CASE(Identifiers) {
  using TypesDll::VELGUID;
  using TypesDll::Convert::GUID::StringToGUID;
  static const std::string kHex = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
  static const std::string kNotHex = "{00112233-4455-6677-8899-AABBCCDDEEFX}";
  static const std::wstring kWideCompact = L"0p8X40LKHtPeYPghlCtUx$";
  static const std::wstring kWideHex = L"{00112233-4455-6677-8899-AABBCCDDEEFF}";
  const boost::uuids::uuid empty = VELGUID::getEmpty();
  Row("StringToGUID", empty, [] { return StringToGUID(kHex); });
  Row("StringToGUID of a text that is none", empty, [] { return StringToGUID(kNotHex); });
  Row("StringToGUID wide", empty, [] { return StringToGUID(kWideCompact); });
  Row("StringToGUID wide hexadecimal", empty, [] { return StringToGUID(kWideHex); });
}

// Reading an identifier into a value never raises: running out of memory
// gives the empty identifier, as a text that is none does.
BOOST_AUTO_TEST_CASE(IdentifiersReadIntoAValue) {
  using TypesDll::VELGUID;
  static const VELGUID kOld = VELGUID::generate("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  // The parser's error for a text that is none is made where memory runs out.
  static const std::string kNone = "{00112233-4455-6677-8899-AABBCCDDEEFX}";
  static const std::wstring kWide = L"0p8X40LKHtPeYPghlCtUx$";
  static const std::wstring kWideNone = L"{00112233-4455-6677-8899-AABBCCDDEEFX}";
  const VELGUID empty;
  Row("assignment of a narrow text that is none", empty, [] {
    VELGUID guid = kOld;
    guid = kNone;
    return guid;
  });
  Row("assignment of a wide text", empty, [] {
    VELGUID guid = kOld;
    guid = kWide;
    return guid;
  });
  Row("assignment of a wide text that is none", empty, [] {
    VELGUID guid = kOld;
    guid = kWideNone;
    return guid;
  });
  Row("generate from a text that is none", empty, [] { return VELGUID::generate(kNone); });
}

// Operations that convert a text on the way and pass running out of memory
// to their caller: a conversion that cannot be made is never taken for an
// empty text (a key without its root, a text emptied). The log, which lets
// nothing out, never writes a line without its message either.
BOOST_FIXTURE_TEST_CASE(ConversionsOnTheWay, tessaron_test::LogCapture) {
  namespace Registry = TypesDll::Registry;
  Registry::setRegistryRoot("Software\\Velorin\\OutOfMemoryTest\\");
  Registry::setInstanceKey("Instance of the test");
  static const std::string kUtf8 = "caf\xC3\xA9 au lait, \xCE\xB1\xCE\xB2\xCE\xB3";
  RowLettingOut("makeSubKeyVersionSpecificW", nullptr,
                [] { return Registry::makeSubKeyVersionSpecificW(L"Settings"); });
  RowLettingOut("getInstanceKeyW", nullptr, [] { return Registry::getInstanceKeyW(); });
  RowLettingOut("Manipulate", nullptr, [] {
    std::string text = kUtf8;
    TypesDll::String::Manipulate(text, TypesDll::String::kCapitalize);
    return text;
  });
  RowLettingOut("TryToUTF16", nullptr, [] {
    bool ok = false;
    std::wstring text = TypesDll::Convert::TryToUTF16(kUtf8, &ok);
    return std::make_pair(std::move(text), ok);
  });
  // Every line of the main log holds the message. Lines the log could not
  // write stay queued for the next write: each run starts afresh.
  static std::string scratch;
  scratch = dir.path();
  RowLettingOut(
      "LogError",
      [] {
        Reset();
        TypesDll::Log::setLocalFile(L"D:\\main.log");
        boost::filesystem::remove(scratch + "/main.log");
      },
      [] {
        ::LogError(std::wstring(L"A wide message"));
        bool whole = true;
        for (const std::string& line : Lines(ReadFileBytes(scratch + "/main.log"))) {
          whole = whole && line.size() > 14 &&
                  line.compare(line.size() - 14, 14, "A wide message") == 0;
        }
        return whole;
      });
  Registry::setInstanceKey("");
  Registry::setRegistryRoot("");
}

// The getters of the set-up record give an empty text or an empty callback.
BOOST_FIXTURE_TEST_CASE(ProcessSettings, tessaron_test::LogCapture) {
  const std::string big(100, 'b');
  auto Stream = [big](const std::string&, std::string& text, bool) { return text == big; };
  auto Files = [big](const std::string&, const std::string& path) { return path == big; };
  auto Browser = [big](const std::string&, std::string& result, int, int, bool, int,
                       const std::string&) { return result == big; };
  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdRV, 40, 37, 999, "eng", Stream, Files,
                                           Files, Browser, "serial number of this installation"));
  TypesDll::getSessionID();
  Row("getSerialNumber", std::string(), [] { return TypesDll::getSerialNumber(); });
  Row("getSessionID", std::string(), [] { return TypesDll::getSessionID(); });
  Row("getCompanyW", std::wstring(), [] { return TypesDll::getCompanyW(); });
  Row("getDownloadStreamFunction", false,
      [] { return static_cast<bool>(TypesDll::getDownloadStreamFunction()); });
  Row("getDownloadFileFunction", false,
      [] { return static_cast<bool>(TypesDll::getDownloadFileFunction()); });
  Row("getExtractZipFileFunction", false,
      [] { return static_cast<bool>(TypesDll::getExtractZipFileFunction()); });
  Row("getCallInternalBrowserFunction", false,
      [] { return static_cast<bool>(TypesDll::getCallInternalBrowserFunction()); });

  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, std::string(), nullptr,
                                           nullptr, nullptr, nullptr, std::string()));
}

// Saving a parameter or a list gives false when memory runs out.
BOOST_AUTO_TEST_CASE(Parameters) {
  using TypesDll::Parameters::Entities;
  using TypesDll::Parameters::Entity;
  static Entity entity;
  entity.name = "Fire rating of the wall";
  entity.valueType = Entity::eString;
  entity.stringValue = "EI 60 after the latest test";
  static Entities list;
  list.assign(2, entity);
  static TypesDll::MEMBuffer buffer;
  auto Fresh = [] { buffer = TypesDll::MEMBuffer(); };
  Row("Entity::save", false, Fresh, [] { return entity.save(buffer); });
  Row("Entities::save", false, Fresh, [] { return list.save(buffer); });
}

// A database that does not load gives false and no groups; one that is not
// saved gives false, and its file keeps its content with nothing left
// beside it.
BOOST_FIXTURE_TEST_CASE(ClassificationDatabaseFiles, tessaron_test::MappedDrive) {
  namespace IC = TypesDll::ItemClassification;
  using OutOfMemory::DatabaseText;
  WriteFileBytes(dir.File("db.xml"), DatabaseText("a"));
  static IC::Database::File database;
  static IC::Database::File saved;
  BOOST_REQUIRE(IC::internal::LoadDatabaseText(DatabaseText("b"), saved));
  Row(
      "load", std::make_pair(false, std::size_t{0}), [] { database.clear(); },
      [] {
        const bool loaded = database.load("D:\\db.xml");
        return std::make_pair(loaded, database.groups.size());
      });

  // The save, whose file is checked after each run.
  const std::string before = "old";
  WriteFileBytes(dir.File("saved.xml"), before);
  BOOST_REQUIRE(saved.save("D:\\saved.xml"));
  const std::string after = ReadFileBytes(dir.File("saved.xml"));
  BOOST_REQUIRE(after != before);
  bool ok = false;
  FailEachAllocation([&] { WriteFileBytes(dir.File("saved.xml"), before); },
                     [&] { return ok = saved.save("D:\\saved.xml"); },
                     [&](bool, bool failed) {
                       BOOST_TEST(ok == !failed);
                       BOOST_TEST(ReadFileBytes(dir.File("saved.xml")) == (ok ? after : before));
                       std::vector<std::string> names;
                       for (const auto& entry : boost::filesystem::directory_iterator(dir.path())) {
                         names.push_back(entry.path().filename().string());
                       }
                       std::sort(names.begin(), names.end());
                       BOOST_TEST(names == (std::vector<std::string>{"db.xml", "saved.xml"}),
                                  boost::test_tools::per_element());
                     });
}

namespace {

// The bridge calls on this thread as the main thread, with COM, a captured
// log and the .NET resources ready; no bridge class is registered, so every
// call meets the COM error of a missing assembly and logs it.
struct BridgeCalls : tessaron_test::BridgeCallFixture {
  BridgeCalls() {
    TypesDll::Thread::InitMainThreadID();
    TypesDll::DotNetDialogs::detail::ResetProgressDialogState();
    TypesDll::DotNet::markDotNetResourcesReady();
  }
  ~BridgeCalls() {
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
    TypesDll::DotNetDialogs::detail::ResetProgressDialogState();
    TypesDll::Thread::detail::ResetMainThreadID();
  }
};

}  // namespace

// Every bridge call gives its failure result, whatever allocation fails,
// the one that logs the COM error included.
BOOST_FIXTURE_TEST_CASE(Bridges, BridgeCalls) {
  namespace G = TypesDll::DotNetGeneral;
  namespace D = TypesDll::DotNetDialogs;
  static const std::wstring kText = L"A text for the bridge to pass on";
  static const std::string kNarrow = "A narrow text for the bridge";
  static const std::vector<std::string> kFiles = {"C:\\logs\\first file.log"};
  static std::wstring reply;
  static std::string message;
  static bool finished = false;
  static platform::BSTR owned = nullptr;
  BOOST_REQUIRE(TypesDll::Registry::WriteString(
      platform::HKEY_LOCAL_MACHINE,
      "SOFTWARE\\WOW6432Node\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\"
      "Microsoft.NETCore.App",
      "8.0.1", "", 0));
  Row("DeepLTranslate", false, [] { return G::DeepLTranslate(kText, L"DE", true, kText, reply); });
  Row("VectorizerAI_API_StartVectorize", false,
      [] { return G::VectorizerAI_API_StartVectorize(kText, kText, kText, message); });
  Row("VectorizerAI_API_IsVectorizeFinished", false,
      [] { return G::VectorizerAI_API_IsVectorizeFinished(kNarrow, finished, reply); });
  Row("VectorizerAI_API_StopVectorize", false, [] { return G::VectorizerAI_API_StopVectorize(); });
  Row("bSDD_API_GetDictionary", false,
      [] { return G::bSDD_API_GetDictionary(kText, true, 0, 10, reply); });
  Row("bSDD_API_GetDictionaryProperties", false,
      [] { return G::bSDD_API_GetDictionaryProperties(kText, kText, 0, 10, L"en", reply); });
  Row("bSDD_API_GetDictionaryClasses", false, [] {
    return G::bSDD_API_GetDictionaryClasses(kText, true, kText, kText, kText, 0, 10, L"en", reply);
  });
  Row("bSDD_API_GetClass", false,
      [] { return G::bSDD_API_GetClass(kText, true, false, true, L"en", reply); });
  Row("bSDD_API_GetClassProperties", false, [] {
    return G::bSDD_API_GetClassProperties(kText, kText, kText, kText, 0, 10, L"en", reply);
  });
  Row("bSDD_API_GetProperty", false, [] { return G::bSDD_API_GetProperty(kText, L"en", reply); });
  Row("bSDD_API_GetPropertyValue", false,
      [] { return G::bSDD_API_GetPropertyValue(kText, L"en", reply); });
  Row("bSDD_API_SearchText", false,
      [] { return G::bSDD_API_SearchText(kText, kText, kText, reply); });
  Row("detectDotnetCore", false, [] { return G::detectDotnetCore("8.", 0, G::Type(0)); });
  Row("SelfTestTSDOTNETDialogsDll", false, [] { return G::SelfTestTSDOTNETDialogsDll(message); });
  Row("SelfTest", false, [] { return TypesDll::DotNet2::SelfTest(); });
  Row("FTPUploaderMultiFiles", std::int32_t{0}, [] {
    return TypesDll::DotNet2::FTPUploaderMultiFiles(kFiles, "ftp.example.test", kNarrow, kNarrow,
                                                    "ftp", false, true);
  });
  Row("InitResourcesForWPFLibrary", false, [] { return D::InitResourcesForWPFLibrary(kNarrow); });
  Row("CallCalculatorDlg", std::wstring(),
      [] { return D::CallCalculatorDlg(kText, 1.5, 2, 3, 4.5, 5.5, 6); });
  Row("GanttDialog", std::wstring(), [] { return D::GanttDialog(1, kText, kText, kText); });
  Row("CollisionPanel", std::wstring(), [] { return D::CollisionPanel(1, kText, kText); });
  Row("GetGanttDialogData", std::wstring(), [] { return D::GetGanttDialogData(true); });
  Row("GanttDialogSetAnimationDate", std::wstring(),
      [] { return D::GanttDialogSetAnimationDate(kText); });
  Row("StopGanttDialogAnimation", std::wstring(), [] { return D::StopGanttDialogAnimation(); });
  Row("ColorDialog", std::wstring(), [] { return D::ColorDialog(kText, "German", 3, 1); });
  Row("Cloud_SignIn", std::wstring(), [] { return D::Cloud_SignIn(1, kNarrow); });
  Row("Cloud_SignOut", false, [] { return D::Cloud_SignOut(kNarrow); });
  Row("Cloud_UploadToCloud", false,
      [] { return D::Cloud_UploadToCloud(1, kNarrow, kNarrow, kNarrow, kNarrow, true); });
  Row("Cloud_IsUploadDialogOpened", false, [] { return D::Cloud_IsUploadDialogOpened(); });
  Row("Cloud_CloseUploadDialog", true, [] {
    D::Cloud_CloseUploadDialog();
    return true;
  });
  Row("Cloud_isLogged", false, [] { return D::Cloud_isLogged(1, kNarrow); });
  Row("Cloud_BrowseAndDownload", std::wstring(),
      [] { return D::Cloud_BrowseAndDownload(1, kNarrow, kNarrow); });
  Row("GetResourceString", std::wstring(), [] { return D::GetResourceString(kText, 2); });
  Row("TranslateResourceString", std::wstring(),
      [] { return D::TranslateResourceString(kText, kText); });
  Row("isWPFInitialized", false, [] { return D::isWPFInitialized(message); });
  Row("WaitDialogTillRegistrySet", 0,
      [] { return D::WaitDialogTillRegistrySet(kNarrow, kNarrow, kText, kText); });
  Row("ShowProgressDialog", true, [] {
    D::ShowProgressDialog(1, kText, kText, kText);
    return true;
  });
  Row("UnicodeToMBCS", std::string(), [] { return TypesDll::DotNetConvert::UnicodeToMBCS(kText); });
  // A conversion that owns the text it is given.
  Row(
      "ConvertBSTRToWstring", std::wstring(),
      [] { owned = platform::SysAllocString(kText.c_str()); },
      [] { return D::ConvertBSTRToWstring(owned); });

  // A hide that fails leaves the dialog shown.
  tessaron_test::FakeDialogCaller dialog;
  dialog.Answer(tessaron_test::DialogSlot::kShowProgressDialog,
                tessaron_test::BridgeAnswer::Number(5));
  Row(
      "HideProgressDialog", true, [] { D::ShowProgressDialog(1, L"", L"", L""); },
      [] {
        D::HideProgressDialog();
        return D::IsProgressDialogVisible();
      });
}

// The state of a vectorising job reaches the caller whole: the finished flag
// and the reply text both, or, where memory runs out, neither.
BOOST_FIXTURE_TEST_CASE(VectorizingState, BridgeCalls) {
  const std::wstring answer = L"a reply of the vectoriser beyond the short text";
  tessaron_test::FakeGeneralBridge bridge;
  bridge.Answer(tessaron_test::GeneralSlot::kIsVectorizeFinished, {platform::S_OK, answer, 1, 1});
  bool finished = false;
  std::wstring reply;
  FailEachAllocation(
      [&] {
        // The record of calls stays as long: each run allocates alike.
        bridge.ClearCalls();
        finished = false;
        reply = L"old";
      },
      [&] {
        return TypesDll::DotNetGeneral::VectorizerAI_API_IsVectorizeFinished("job", finished,
                                                                             reply);
      },
      [&](bool ok, bool failed) {
        BOOST_TEST(finished == ok);
        BOOST_TEST(reply == (ok ? answer : L"old"));
        if (!failed) BOOST_TEST(ok);
      });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- The text log, the message store and the binary file handle let no
// exception out of any operation: each operation runs with its first, second,
// ... allocation failing, and the large texts with memory for one more copy
// of them but not two.

namespace {

using TypesDll::Log::LocationID;
using TypesDll::Log::VELError;
using TypesDll::Log::VELMessage;
using TypesDll::Log::VELMessageFilterIO;

// A text of kLarge bytes fits once more in kOneMore bytes, not twice.
constexpr long long kLarge = 256 << 10;
constexpr long long kOneMore = kLarge + kLarge / 2;

const char kStoreSite[] = "0A1B2C3D-0000-4000-8000-00000000000B";

// One operation of a table: `prepare` (may be empty) sets its stage before
// each run, `call` runs it and gives its result, `check` looks at what a
// run left, knowing whether an allocation failed in it.
struct Operation {
  const char* what;
  std::function<void()> prepare;
  std::function<bool()> call;
  std::function<void(bool ok, bool failed)> check;
};

// Runs every operation of `table` with each of its allocations failing in
// turn (with `every` above 1, only the first and every `every`-th after
// it), `common` preparing every run first.
void FailEachAllocationOf(const std::vector<Operation>& table, const std::function<void()>& common,
                          long every = 1) {
  for (const Operation& row : table) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::FailEachAllocation(
          [&] {
            common();
            if (row.prepare) row.prepare();
          },
          row.call, row.check, every);
    }
  }
}

// `call`, an operation that lets running out of memory out to the guard of
// its caller, as an operation of a table: false then.
std::function<bool()> FalseWhenMemoryRunsOut(std::function<bool()> call) {
  return [call = std::move(call)] {
    try {
      return call();
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The text log afresh: the main log at D:\main.log, the log folder D:\, no
// log file, no pending line. The registry's store is open for reading
// before the operations run: they test the log, not the opening of a store.
struct FreshLog : tessaron_test::LogCapture {
  FreshLog() {
    const std::string root = TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026);
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, root, "LogFolder",
                                                  "D:\\", 256));
    BOOST_REQUIRE(TypesDll::Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, root,
                                                         "LogFolder", 256) == "D:\\");
  }
  void Restart() const {
    TypesDll::Log::detail::ResetTextLog();
    TypesDll::Log::setLocalFile(L"D:\\main.log");
    for (const char* name : {"main.log", "command.log", "main.log.bak"}) {
      boost::filesystem::remove(dir.File(name));
    }
  }
  // A check that the log file `name` holds nothing or the whole of what a
  // run writes: one line for each of `tails`, ending with it; and the whole
  // when no allocation failed.
  std::function<void(bool, bool)> Wrote(const char* name, std::vector<std::string> tails) const {
    return [this, name, tails](bool, bool failed) {
      const std::vector<std::string> lines = Lines(Read(name));
      if (failed && lines.empty()) return;
      BOOST_TEST_REQUIRE(lines.size() == tails.size());
      for (std::size_t i = 0; i < lines.size(); ++i) BOOST_TEST(EndsWith(lines[i], tails[i]));
    };
  }
};

// The message store afresh, with its file at D:\store.bin, every theme and
// the priorities up to 10 admitted, and one crash message stored.
struct FreshStore : FreshLog {
  const LocationID site{std::string(kStoreSite)};
  std::vector<std::int32_t> saved_filters;

  FreshStore() {
    VELMessageFilterIO::_fnLoadBinLogFilePath = [] { return std::string("D:\\store.bin"); };
    VELMessageFilterIO::_fnLoadThemeFilter = [] { return 0xFFFF; };
    VELMessageFilterIO::_fnLoadPriorityFilter = [] { return 10; };
    VELMessageFilterIO::_fnSavePriorityFilter = [this](std::int32_t v) {
      saved_filters.push_back(v);
    };
    VELMessageFilterIO::_fnSaveThemeFilter = [this](std::int32_t v) { saved_filters.push_back(v); };
  }
  void Restart() {
    FreshLog::Restart();
    TypesDll::Log::detail::ResetMessageStore();
    saved_filters.clear();
    boost::filesystem::remove(dir.File("store.bin"));
  }
  // A store that holds a crash message, its file "old".
  void RestartWithOneMessage() {
    Restart();
    LogErrorForVelorin(TypesDll::Log::eThemeCrash, site, 0, std::string("stored"));
    boost::filesystem::remove(dir.File("main.log"));
    Write("store.bin", "old");
  }
  // The names in the scratch folder other than the store file.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : boost::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "store.bin") names.push_back(name);
    }
    return names;
  }
  std::list<std::string> Exported() const {
    std::list<std::string> list;
    TypesDll::Log::ExportLogs(list);
    return list;
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(OutOfMemory)

// Every operation of the text log, each allocation failing in turn: none
// lets an exception out, a log file gets the whole of a write or nothing of
// it, and no descriptor stays open.
BOOST_FIXTURE_TEST_CASE(TextLogOperationsRaiseNothing, FreshLog) {
  const std::string message = "first\nsecond";
  const std::wstring wide = L"wide message";
  const std::uint8_t bytes[2] = {0x4D, 0x5A};
  VELError log("D:\\main.log", static_cast<const char*>(nullptr), 100);
  Write("find.log", "a line with a NEEDLE in it");
  VELError finder("D:\\find.log", static_cast<const char*>(nullptr), 100);
  const std::string* path = nullptr;
  const std::wstring relative = L"logs\\other.log";
  const auto dump = [this](bool, bool failed) {
    const std::string text = Read("main.log");
    if (!failed || !text.empty()) BOOST_TEST(EndsWith(text, "0x00004D 0x00005A\r\n"));
  };
  const std::vector<Operation> table = {
      {"LogError",
       {},
       [&] { return LogError(message), true; },
       Wrote("main.log", {"first second"})},
      {"LogError, split lines",
       {},
       [&] { return LogError(message, true), true; },
       Wrote("main.log", {"first", "second"})},
      {"LogError, wide",
       {},
       [&] { return LogError(wide), true; },
       Wrote("main.log", {"wide message"})},
      {"LogCommand",
       {},
       [&] { return TypesDll::Log::LogCommand(message), true; },
       Wrote("command.log", {"first second"})},
      {"a writer of a message",
       {},
       [&] { return VELError("D:\\main.log", message.c_str(), 100, true, true), true; },
       Wrote("main.log", {"first", "second"})},
      {"a writer of a wide message",
       {},
       [&] { return VELError("D:\\main.log", wide.c_str(), 100, false), true; },
       Wrote("main.log", {"wide message"})},
      {"a writer of a dump",
       {},
       [&] { return VELError("D:\\main.log", bytes, 2, 100, false), true; },
       dump},
      {"WriteMessage",
       {},
       [&] { return log.WriteMessage(message.c_str()), true; },
       Wrote("main.log", {"first second"})},
      {"WriteMessage, wide",
       {},
       [&] { return log.WriteMessage(wide.c_str()), true; },
       Wrote("main.log", {"wide message"})},
      {"WriteBinaryDump", {}, [&] { return log.WriteBinaryDump(bytes, 2), true; }, dump},
      {"FindMessage",
       {},
       [&] { return finder.FindMessage(L"needle"); },
       [](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
       }},
      {"getLocalFile", [] { TypesDll::Log::detail::ResetTextLog(); },
       [&] { return path = &TypesDll::Log::getLocalFile(), true; },
       [&](bool, bool failed) {
         BOOST_TEST((*path == "D:\\unnamed.log" || (failed && path->empty())));
       }},
      {"getLocalCommandFile",
       {},
       [&] { return path = &TypesDll::Log::getLocalCommandFile(), true; },
       [&](bool, bool failed) {
         BOOST_TEST((*path == "D:\\command.log" || (failed && path->empty())));
       }},
      {"setLocalFile",
       {},
       [&] { return TypesDll::Log::setLocalFile(relative), true; },
       [](bool, bool failed) {
         const std::string now = TypesDll::Log::detail::MainLogPath();
         BOOST_TEST((now == "D:\\logs\\other.log" || (failed && now == "D:\\main.log")));
       }},
  };
  FailEachAllocationOf(table, [this] { Restart(); });
}

// The writes that a large text makes fail where memory holds one more copy
// of it but not two: nothing is let out and the log gets no part of a line.
BOOST_FIXTURE_TEST_CASE(TextLogOfALargeText, FreshLog) {
  std::string lines(kLarge, 'x');
  for (std::size_t at = 63; at < lines.size(); at += 64) lines[at] = '\n';
  const std::string large(kLarge, 'x');
  const std::wstring wide(kLarge / 2, L'w');
  const std::vector<std::uint8_t> bytes(kLarge / 8, 0x4D);
  const struct {
    const char* what;
    long long budget;
    std::function<void()> call;
  } rows[] = {
      {"LogError", kOneMore, [&] { LogError(large); }},
      {"LogError, split lines", kOneMore, [&] { LogError(lines, true); }},
      {"LogError, wide", kOneMore, [&] { LogError(wide); }},
      {"LogCommand", kOneMore, [&] { TypesDll::Log::LogCommand(large); }},
      {"a writer of a message", kOneMore, [&] { VELError("D:\\main.log", large.c_str(), 100); }},
      {"WriteBinaryDump", kLarge / 4,
       [&] { VELError("D:\\main.log", bytes.data(), bytes.size(), 100, false); }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Restart();
      bool done = false;
      WithBudget(row.budget, done, [&] { return row.call(), true; });
      // The log works on: its lock was let go, a line waiting is written.
      LogError(std::string("after"));
      BOOST_TEST_REQUIRE(!MainLines().empty());
      BOOST_TEST(EndsWith(MainLines().back(), "after"));
    }
  }
}

// Every operation of the message store, each allocation failing in turn:
// none lets an exception out; a message is stored and copied whole or not at
// all; a save that fails keeps the old file and leaves no other behind.
BOOST_FIXTURE_TEST_CASE(MessageStoreOperationsRaiseNothing, FreshStore) {
  using TypesDll::Log::eThemeCrash;
  const std::string narrow = "narrow value";
  const std::wstring wide = L"wide value";
  const std::int64_t big = 1234567890123;
  const std::string file = "D:\\source\\file.cpp";
  // A report stores the message and copies it to the main log, both whole,
  // or does neither; a failed allocation may cost the copy only.
  const auto reported = [this](const std::string& tail) {
    return [this, tail](bool, bool failed) {
      const std::list<std::string> stored = Exported();
      const std::vector<std::string> lines = MainLines();
      BOOST_TEST(stored.size() <= 1u);
      BOOST_TEST(lines.size() <= stored.size());
      for (const std::string& text : stored) BOOST_TEST(EndsWith(text, tail));
      for (const std::string& line : lines) BOOST_TEST(EndsWith(line, tail));
      if (!failed) BOOST_TEST(lines.size() == 1u);
      // The site as given, or "No ID" when its text could not be held; never
      // a message with an empty site.
      for (const std::string& text : stored) {
        BOOST_TEST_INFO("stored: " << text);
        BOOST_TEST((text.find(std::string("1024-") + kStoreSite + "-") != std::string::npos ||
                    (failed && text.find("1024-No ID-") != std::string::npos)));
      }
    };
  };
  std::list<std::string> list;
  const auto exported = [&](bool, bool failed) {
    BOOST_TEST(
        ((list.size() == 1 && EndsWith(list.front(), "stored")) || (failed && list.empty())));
  };
  std::string text;
  // A text built whole, or left empty when an allocation failed.
  const auto built = [&](const std::string& tail) {
    return [&text, tail](bool, bool failed) {
      BOOST_TEST((EndsWith(text, tail) || (failed && text.empty())));
    };
  };
  std::optional<LocationID> made;
  // A site made whole, or "No ID" when an allocation failed.
  const auto made_site = [&](const std::string& whole) {
    return [&made, whole](bool, bool failed) {
      const std::string made_text = *made;
      BOOST_TEST((made_text == whole || (failed && made_text == "No ID")));
    };
  };
  std::vector<std::uint8_t> vector;
  TypesDll::VELFileID handle;
  VELMessage message(eThemeCrash, site, 0, narrow);
  std::vector<std::uint8_t> record;
  {
    TypesDll::VELFileID out;
    out.Create(nullptr, nullptr, true, &record);
    BOOST_REQUIRE(message.Save(out));
  }
  // A store file that states two records and holds that one: damaged, it
  // loads as far as it is whole and is reported.
  std::string store_file(12, '\0');
  store_file[0] = 1;
  store_file[4] = 2;
  store_file.append(record.begin(), record.end());
  // A whole store file holding one message.
  std::string whole_file(12, '\0');
  whole_file[0] = 1;
  whole_file[4] = 1;
  {
    std::vector<std::uint8_t> bytes;
    TypesDll::VELFileID out;
    out.Create(nullptr, nullptr, true, &bytes);
    BOOST_REQUIRE(VELMessage(eThemeCrash, site, 0, std::string("from the file")).Save(out));
    whole_file.append(bytes.begin(), bytes.end());
  }
  // The first report loads the store file, or leaves it to the next one: the
  // file's message is stored by the next report at the latest, unless the
  // load reported the file damaged (a record that could not be held).
  const auto file_loaded = [&](bool, bool) {
    LogErrorForVelorin(eThemeCrash, site, 0, std::string("after"));
    const std::list<std::string> stored = Exported();
    const std::vector<std::string> lines = MainLines();
    const bool kept = std::any_of(stored.begin(), stored.end(), [](const std::string& text) {
      return EndsWith(text, "from the file");
    });
    const bool damaged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("is damaged") != std::string::npos;
    });
    BOOST_TEST((kept || damaged));
  };
  const std::vector<Operation> table = {
      {"LogErrorForVelorin, narrow text",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, narrow), true; },
       reported("narrow value")},
      {"LogErrorForVelorin, wide text",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, wide), true; },
       reported("wide value")},
      {"LogErrorForVelorin, C string",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, narrow.c_str()), true; },
       reported("narrow value")},
      {"LogErrorForVelorin, a site made in the call",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, kStoreSite, 0, narrow), true; },
       reported("narrow value")},
      {"LogErrorForVelorin, int",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, std::int32_t{-17}), true; },
       reported(": -17")},
      {"LogErrorForVelorin, bool",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, true), true; },
       reported(": true")},
      {"LogErrorForVelorin, 64-bit int",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, big), true; },
       reported(": 1234567890123")},
      {"setLogFilter",
       {},
       [&] { return TypesDll::Log::setLogFilter(1, 64), true; },
       [&](bool, bool failed) {
         if (!failed) BOOST_TEST(saved_filters == (std::vector<std::int32_t>{1, 64}));
       }},
      {"setLogFilter, loading a damaged store file", [&] { Write("store.bin", store_file); },
       [&] { return TypesDll::Log::setLogFilter(1, 64), true; },
       [&](bool, bool failed) {
         if (!failed) BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 1u);
       }},
      {"LogErrorForVelorin, loading the store file", [&] { Write("store.bin", whole_file); },
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, narrow), true; }, file_loaded},
      {"SaveVelorinLogs with the theme filter 0", [&] { Write("store.bin", "old"); },
       [] { return TypesDll::Log::SaveVelorinLogs(); },
       [&](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
         BOOST_TEST(boost::filesystem::exists(dir.File("store.bin")) == !ok);
       }},
      {"SaveVelorinLogs", [&] { RestartWithOneMessage(); },
       [] { return TypesDll::Log::SaveVelorinLogs(); },
       [&](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
         BOOST_TEST((Read("store.bin") == "old") == !ok);
         BOOST_TEST(OtherFiles().empty());
       }},
      {"ExportLogs", [&] { RestartWithOneMessage(), list.assign(1, "stale"); },
       [&] { return TypesDll::Log::ExportLogs(list), true; }, exported},
      {"GetLogErrorsForVelorin", [&] { RestartWithOneMessage(), list.assign(1, "stale"); },
       [&] { return GetLogErrorsForVelorin(list), true; }, exported},
      {"LocationID of a text", {}, [&] { return made.emplace(narrow), true; }, made_site(narrow)},
      {"LocationID of a number",
       {},
       [&] { return made.emplace(-123456789), true; },
       made_site("-123456789")},
      {"LocationID of a C string",
       {},
       [&] { return made.emplace(kStoreSite), true; },
       made_site(kStoreSite)},
      {"LocationID of a place in a file",
       {},
       [&] { return made.emplace(file, 12, "Function"), true; },
       made_site("D:\\source\\file.cpp in line: 12: Function")},
      {"LocationID as a text", {}, [&] { return text = site, true; }, built(kStoreSite)},
      {"VELMessage of a narrow text",
       {},
       [&] { return text = VELMessage(eThemeCrash, site, 0, narrow).text, true; },
       built(": narrow value")},
      {"VELMessage of a wide text",
       {},
       [&] { return text = VELMessage(eThemeCrash, site, 0, wide).text, true; },
       built(": wide value")},
      {"VELMessage of a C string",
       {},
       [&] { return text = VELMessage(eThemeCrash, site, 0, narrow.c_str()).text, true; },
       built(": narrow value")},
      {"VELMessage::Save",
       [&] {
         // A vector as full as its capacity: the record makes it grow.
         handle.Create(nullptr, nullptr, true, &vector);
         handle.Write(std::vector<std::uint8_t>(vector.capacity()).data(), vector.capacity());
       },
       [&] { return message.Save(handle); },
       [&](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
         BOOST_TEST(handle.Write("x", 1) == ok);
       }},
      {"VELMessage::Load",
       [&] {
         handle.Open("", TypesDll::VELFileID::eRead, static_cast<std::uint32_t>(record.size()),
                     record.data());
       },
       [&] {
         VELMessage loaded;
         return loaded.Load(handle) && loaded.text == message.text;
       },
       [](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
       }},
  };
  FailEachAllocationOf(table, [this] { Restart(); });
}

// A report or an export of a large text fails where memory holds one more
// copy of it but not two: nothing is let out, and nothing is stored, copied
// or exported in part.
BOOST_FIXTURE_TEST_CASE(MessageStoreOfALargeText, FreshStore) {
  const std::string large(kLarge, 'x');
  const std::wstring wide(kLarge / 2, L'w');
  std::list<std::string> list;
  const struct {
    const char* what;
    long long budget;
    std::function<void()> prepare;
    std::function<void()> call;
  } rows[] = {
      {"LogErrorForVelorin, narrow text",
       kOneMore,
       {},
       [&] { LogErrorForVelorin(TypesDll::Log::eThemeFileIO, site, 0, large); }},
      {"LogErrorForVelorin, wide text",
       kOneMore,
       {},
       [&] { LogErrorForVelorin(TypesDll::Log::eThemeCrash, site, 0, wide); }},
      {"ExportLogs", kLarge / 2,
       [&] { LogErrorForVelorin(TypesDll::Log::eThemeCrash, site, 0, large); },
       [&] { TypesDll::Log::ExportLogs(list); }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      Restart();
      if (row.prepare) row.prepare();
      boost::filesystem::remove(dir.File("main.log"));
      const std::size_t stored = TypesDll::Log::detail::StoredMessageCount();
      list.assign(1, "stale");
      bool done = false;
      if (WithBudget(row.budget, done, [&] { return row.call(), true; })) {
        BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == stored);
        BOOST_TEST(MainLines().empty());
        BOOST_TEST(list.size() == (row.prepare ? 0u : 1u));
      }
    }
  }
}

// Every operation of the binary file handle that allocates, each allocation
// failing in turn: none lets an exception out; a transfer that fails sets
// the error flag, so that the next one fails too.
BOOST_FIXTURE_TEST_CASE(BinaryFileOperationsRaiseNothing, FreshLog) {
  using TypesDll::VELFileID;
  VELFileID handle;
  std::vector<std::uint8_t> vector;
  std::vector<std::uint8_t> block;
  // A block holding one text of each form: "a text of some length" as a
  // narrow and as a wide text.
  const std::string narrow = "a text of some length";
  const std::wstring wide(narrow.begin(), narrow.end());
  {
    VELFileID out;
    out.Create(nullptr, nullptr, true, &block);
    BOOST_REQUIRE(out.Write(narrow) && out.Write(wide));
  }
  const auto open_block = [&] {
    handle.Open("", VELFileID::eRead, static_cast<std::uint32_t>(block.size()), block.data());
  };
  const auto open_wide_text = [&] {
    open_block();
    handle.SetPosition(static_cast<std::int64_t>(sizeof(std::uint32_t) + narrow.size()));
  };
  const auto create_vector = [&] {
    vector.clear();
    vector.shrink_to_fit();
    handle.Create(nullptr, nullptr, true, &vector);
  };
  // After a failed transfer the next one fails as well.
  const auto transferred = [&](bool ok, bool failed) {
    if (!failed) BOOST_TEST(ok);
    std::uint8_t byte = 0;
    if (!ok) BOOST_TEST(!handle.Read(&byte, 1));
    if (!ok) BOOST_TEST(!handle.Write(&byte, 1));
  };
  const auto opened = [&](bool ok, bool failed) {
    if (!failed) BOOST_TEST(ok);
    handle.Close();
  };
  // The file to be made holds "old"; the backup name buffers hold a name
  // that no call gives.
  char backup[64] = "";
  wchar_t wide_backup[64] = L"";
  const auto old_file = [&] {
    Write("made.bin", "old");
    boost::filesystem::remove(dir.File("made.bi$"));
    std::strcpy(backup, "unset");
    std::wcscpy(wide_backup, L"unset");
  };
  // A Create that opens the file has moved the old one to the backup name
  // it gives; one that fails has left it in its place or at that name.
  const auto backed_up = [&](const std::function<std::string()>& given) {
    return [&, given](bool ok, bool failed) {
      if (!failed) BOOST_TEST(ok);
      if (ok) {
        BOOST_TEST(given() == "D:\\made.bi$");
        BOOST_TEST(Read("made.bi$") == "old");
      } else {
        BOOST_TEST((Read("made.bin") == "old" || Read("made.bi$") == "old"));
      }
      handle.Close();
    };
  };
  // An Open to create that succeeds gives an empty file; one that fails
  // leaves the old file.
  const auto emptied = [&](bool ok, bool failed) {
    if (!failed) BOOST_TEST(ok);
    BOOST_TEST(Read("made.bin") == (ok ? "" : "old"));
    handle.Close();
  };
  const std::shared_ptr<wchar_t[]> shared_wide(new wchar_t[wide.size() + 1]());
  std::copy(wide.begin(), wide.end(), shared_wide.get());
  const std::vector<std::uint8_t> beyond(200000, 'b');
  const std::vector<Operation> table = {
      {"Create with a backup", old_file,
       [&] { return handle.Create("D:\\made.bin", backup, true); },
       backed_up([&] { return std::string(backup); })},
      {"Create with a backup, wide", old_file,
       [&] { return handle.Create(L"D:\\made.bin", wide_backup, true); },
       backed_up([&] { return std::string(wide_backup, wide_backup + std::wcslen(wide_backup)); })},
      {"Create with a vector", [&] { vector.clear(), vector.shrink_to_fit(); },
       [&] { return handle.Create(nullptr, nullptr, true, &vector); }, opened},
      {"Open to create", old_file, [&] { return handle.Open("D:\\made.bin", VELFileID::eCreate); },
       emptied},
      {"Open to create, wide", old_file,
       [&] { return handle.Open(L"D:\\made.bin", VELFileID::eCreate); }, emptied},
      {"Open with an unknown mode",
       {},
       [&] { return !handle.Open("D:\\made.bin", static_cast<VELFileID::eMode>(3)); },
       opened},
      {"Close of a closed handle", [&] { handle.Close(); }, [&] { return !handle.Close(); },
       [](bool ok, bool) { BOOST_TEST(ok); }},
      {"Read of a narrow text", open_block,
       [&] {
         std::string text;
         return handle.Read(text) && text == narrow;
       },
       transferred},
      {"Read of a wide text", open_wide_text,
       [&] {
         std::wstring text;
         return handle.Read(text) && text == wide;
       },
       transferred},
      {"Read of a shared narrow text", open_block,
       [&] {
         std::shared_ptr<char[]> text;
         return handle.Read(text) && text.get() == narrow;
       },
       transferred},
      {"Read of a shared wide text", open_wide_text,
       [&] {
         std::shared_ptr<wchar_t[]> text;
         return handle.Read(text) && text.get() == wide;
       },
       transferred},
      {"Write past the vector's capacity", create_vector,
       [&] { return handle.Write(beyond.data(), beyond.size()); }, transferred},
      {"Write of a wide text", create_vector, [&] { return handle.Write(wide); }, transferred},
      {"Write of a shared wide text", create_vector, [&] { return handle.Write(shared_wide); },
       transferred},
  };
  FailEachAllocationOf(table, [this] { Restart(); });
}

// The text log's state is made by the first use of the log, inside the
// guard of that use: a path getter that is a process's first call of the
// log gives an empty text when memory runs out there, and a later call
// makes the state anew. Run again in a new process of this program, in
// which nothing has used the log yet: once for each getter.
BOOST_AUTO_TEST_CASE(TextLogStateMadeByAFirstPathGetter) {
  static const char kFirstGetter[] = "TESSARON_FIRST_LOG_GETTER";
  const char* const getter = std::getenv(kFirstGetter);
  if (getter == nullptr) {
    const std::string filter =
        "--run_test=" + boost::unit_test::framework::current_test_case().full_name();
    for (const char* which : {"main", "command"}) {
      BOOST_TEST_CONTEXT(which) {
        const pid_t pid = ::fork();
        if (pid == 0) {
          ::setenv(kFirstGetter, which, 1);
          ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), "--log_level=warning",
                  static_cast<char*>(nullptr));
          ::_exit(127);
        }
        BOOST_REQUIRE(pid > 0);
        int status = 0;
        BOOST_TEST(::waitpid(pid, &status, 0) == pid);
        BOOST_TEST((WIFEXITED(status) && WEXITSTATUS(status) == 0));
      }
    }
    return;
  }
  // The registry's store is open before: the runs test the log's state.
  const tessaron_test::TempRegistry registry;
  const std::string root = TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAME(2026);
  BOOST_REQUIRE(
      !TypesDll::Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, root, "LogFolder", 256));
  const bool command = std::string(getter) == "command";
  const std::string expected = command ? ".\\command.log" : ".\\unnamed.log";
  const std::string* path = nullptr;
  tessaron_test::FailEachAllocation(
      [] {},
      [&] {
        path = command ? &TypesDll::Log::getLocalCommandFile() : &TypesDll::Log::getLocalFile();
        return true;
      },
      [&](bool, bool failed) { BOOST_TEST((*path == expected || (failed && path->empty()))); });
}

// The platform's file operations and process queries let running out of
// memory out to the guard of their caller; what they opened is closed and
// the files they made (a temporary one, a download) are removed on the way
// out.
BOOST_FIXTURE_TEST_CASE(PlatformOperationsLeaveNothingOpen, tessaron_test::MappedDrive) {
  const auto names = [this] {
    std::set<std::string> found;
    for (const auto& entry : boost::filesystem::directory_iterator(dir.path())) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };
  const auto reset = [&] {
    boost::filesystem::remove_all(dir.path());
    boost::filesystem::create_directories(dir.File("tree/a"));
    boost::filesystem::create_directories(dir.File("tree/b"));
    for (const char* name : {"tree/a/x", "tree/b/y", "tree/z"}) Write(name, "tree");
    Write("file", "old");
  };
  const std::set<std::string> before = {"file", "tree"};
  const auto done = [](bool ok, bool failed) {
    if (!failed) BOOST_TEST(ok);
  };
  // Nothing listens there: the connection is refused at once.
  const std::string url = "http://127.0.0.1:1/file";
  BOOST_TEST(!platform::HttpDownloadToNewFile(url, dir.File("download")).ok);  // client set up
  const auto own = static_cast<std::int32_t>(::getpid());
  std::uint64_t ticks = 0;
  std::vector<platform::ProcessEntry> processes;
  FailEachAllocationOf(
      {
          {"RemoveTree",
           {},
           FalseWhenMemoryRunsOut([&] { return platform::RemoveTree(dir.File("tree")); }),
           [&](bool ok, bool failed) {
             done(ok, failed);
             BOOST_TEST(names() == (ok ? std::set<std::string>{"file"} : before));
           }},
          {"ReplaceFileNoFollow",
           {},
           FalseWhenMemoryRunsOut(
               [&] { return platform::ReplaceFileNoFollow(dir.File("file"), "new"); }),
           [&](bool ok, bool failed) {
             done(ok, failed);
             BOOST_TEST(Read("file") == (ok ? "new" : "old"));
             BOOST_TEST(names() == before);
           }},
          {"CopyFileNative",
           {},
           FalseWhenMemoryRunsOut(
               [&] { return platform::CopyFileNative(dir.File("file"), dir.File("copy"), true); }),
           [&](bool ok, bool failed) {
             done(ok, failed);
             BOOST_TEST(names() == (ok ? std::set<std::string>{"copy", "file", "tree"} : before));
           }},
          {"HttpDownloadToNewFile",
           {},
           FalseWhenMemoryRunsOut(
               [&] { return platform::HttpDownloadToNewFile(url, dir.File("download")).ok; }),
           [&](bool ok, bool) {
             BOOST_TEST(!ok);
             BOOST_TEST(names() == before);
           }},
          {"ProcessStartTime",
           {},
           FalseWhenMemoryRunsOut([&] { return platform::ProcessStartTime(own) > 0; }),
           done},
          {"ProcessStartTicks",
           {},
           FalseWhenMemoryRunsOut([&] { return platform::ProcessStartTicks(own, &ticks); }),
           done},
          {"ProcessCommandLine",
           {},
           FalseWhenMemoryRunsOut([&] { return !platform::ProcessCommandLine().empty(); }),
           done},
      },
      reset);
  // The listing's allocations are mostly one loop's over every process.
  FailEachAllocationOf(
      {{"ListProcesses",
        {},
        FalseWhenMemoryRunsOut([&] { return platform::ListProcesses(&processes); }),
        done}},
      [] {}, 97);
}

// A DNS query that runs out of memory, in c-ares's own allocations or in
// the copy of the reply that c-ares's callback makes, raises std::bad_alloc
// once c-ares has returned: it never answers with a status, which its
// callers would take for the server's.
BOOST_AUTO_TEST_CASE(DnsQueryThatRunsOutRaises) {
  using Source = tessaron_test::FailingAllocations::Source;
  const std::string name = "_central._tcp.example.test";
  tessaron_test::LocalDnsServer dns("example.test", {"--ptr-record=" + name + ",one." + name});
  platform::DnsOptions options;
  options.server = dns.server();
  // c-ares waits out a try it could not allocate for: kept short.
  options.timeout_ms = 50;
  std::string host;
  bool raised = false;
  for (const Source& source : {Source{}, Source{"libcares"}}) {
    BOOST_TEST_CONTEXT("allocations of \"" << source.library << "\"") {
      tessaron_test::FailEachAllocation(
          source,
          [&] {
            host.clear();
            raised = false;
          },
          [&] {
            try {
              return platform::DnsQueryPtr(name, options, &host) == platform::kDnsSuccess;
            } catch (const std::bad_alloc&) {
              raised = true;
              return false;
            }
          },
          [&](bool ok, bool) {
            BOOST_TEST((ok || raised));
            if (ok) BOOST_TEST(host == "one." + name);
          });
    }
  }
}

// A web transfer that runs out of memory inside libcurl raises
// std::bad_alloc once libcurl has returned: libcurl's out-of-memory status
// never reads as a failed transfer, on which its callers act (a fallback
// endpoint kept, a download given up as the server's failure). Only where
// libcurl itself reports another failure for want of memory (it takes an
// address it could not copy for one that does not resolve) does the
// transfer fail as such.
BOOST_AUTO_TEST_CASE(HttpTransferThatRunsOutRaises) {
  tessaron_test::LocalHttpServer server;
  WriteFileBytes(server.root() + "/body", "the body");
  const std::string url = server.url() + "/body";
  std::string body;
  platform::HttpResult result;
  bool raised = false;
  const auto fetch = [&] {
    result = platform::HttpGet(
        url,
        [&body](const char* data, std::size_t size) {
          body.append(data, size);
          return true;
        },
        true);
    return result.ok;
  };
  // libcurl's global set-up is made before: its allocations are not the
  // transfer's.
  BOOST_REQUIRE(fetch());
  tessaron_test::FailEachAllocation(
      tessaron_test::FailingAllocations::Source{"libcurl"},
      [&] {
        body.clear();
        result = platform::HttpResult();
        raised = false;
      },
      [&] {
        try {
          return fetch();
        } catch (const std::bad_alloc&) {
          raised = true;
          return false;
        }
      },
      [&](bool ok, bool) {
        if (ok) BOOST_TEST(body == "the body");
        if (!ok && !raised) {
          BOOST_TEST(result.error.rfind("Could not resolve host", 0) == 0, result.error);
        }
      });
}

// The timing report, each allocation failing in turn: it reports no
// failure, so it lets nothing out; the report file then holds the whole
// report, or is as a write that fails leaves it (as it was, or removed),
// and nothing is left beside it.
BOOST_FIXTURE_TEST_CASE(TimingReportRaisesNothing, tessaron_test::MappedDrive) {
  TypesDll::Log::TimeCollector collector;
  { const TypesDll::Log::Time step("the step of the measured work", &collector); }
  tessaron_test::FailEachAllocation(
      [&] { Write("times.txt", "old"); },
      [&] {
        collector.writeToFile("D:\\times.txt");
        return true;
      },
      [&](bool, bool failed) {
        for (const auto& entry : boost::filesystem::directory_iterator(dir.path())) {
          const std::string name = entry.path().filename().string();
          BOOST_TEST((name == "times.txt" || name.find("times") == std::string::npos),
                     name << " left beside the report");
        }
        const std::string written = Read("times.txt");
        if (failed && (written.empty() || written == "old")) return;
        // The report, whose shares of the total time change as it runs.
        const std::list<std::string> lines = collector.toList();
        BOOST_TEST(std::count(written.begin(), written.end(), '\n') ==
                   static_cast<std::ptrdiff_t>(lines.size()));
        BOOST_TEST(written.compare(0, lines.front().size() + 1, lines.front() + "\n") == 0);
      });
}

// A child given up while memory runs out, when the thread that would reap
// it cannot be made: nothing leaves the call or the destructor, and once
// the child has ended it is reaped when the next child is given up, so it
// stays no zombie for the life of the process, and nothing by which it was
// kept stays open. Each run is a process of its own, whose end the test
// sees.
BOOST_AUTO_TEST_CASE(AChildGivenUpWhileMemoryRunsOut) {
  using platform::ChildProcess;
  const struct {
    const char* what;
    // Started by SpawnPiped, which no object holds, rather than held.
    bool by_id;
    std::function<void(std::optional<ChildProcess>& child, pid_t pid)> give_up;
  } rows[] = {
      {"destroyed", false, [](std::optional<ChildProcess>& child, pid_t) { child.reset(); }},
      {"released", false, [](std::optional<ChildProcess>& child, pid_t) { child->Release(); }},
      {"replaced by a move", false,
       [](std::optional<ChildProcess>& child, pid_t) { *child = ChildProcess(); }},
      {"released by its id", true,
       [](std::optional<ChildProcess>&, pid_t pid) {
         platform::ReleaseProcess(static_cast<std::uint32_t>(pid));
       }},
  };
  const std::vector<std::string> sleeper = {"/bin/sleep", "60"};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const std::optional<std::string> got = tessaron_test::RunWithDeadline(
          [&] {
            std::optional<ChildProcess> child;
            std::uint32_t id = 0;
            if (row.by_id) {
              platform::ChildPipes pipes;
              if (!platform::SpawnPiped(sleeper, false, false, &pipes, &id)) return std::string();
            } else {
              child.emplace();
              if (!child->Start(sleeper)) return std::string();
              id = child->pid();
            }
            const auto pid = static_cast<pid_t>(id);
            const std::vector<tessaron_test::OpenDescriptor> open =
                tessaron_test::OpenDescriptors();
            {
              const tessaron_test::FailingAllocations failing(
                  tessaron_test::FailingAllocations::kAfter, 0);
              row.give_up(child, pid);
            }
            ::kill(pid, SIGKILL);
            if (!tessaron_test::ChildReaches(id, tessaron_test::ChildState::kEnded)) {
              return std::string("the child did not end");
            }
            if (!platform::SpawnProcess({"/bin/true"}, false, nullptr, nullptr)) {
              return std::string("no next child");
            }
            if (!tessaron_test::ProcessGone(id)) return std::string("left a zombie");
            const std::string left =
                tessaron_test::LeftOpen(open, tessaron_test::OpenDescriptors());
            return left.empty() ? std::string("reaped") : "left open:" + left;
          },
          15);
      BOOST_TEST(got.value_or("the run ended otherwise") == "reaped");
    }
  }
}

namespace {

// What befell the id of a child given up while memory ran out, once this
// process reaped that child itself and the id went to a new child of its
// own that has ended: 0 when this process could still reap the new child,
// else the step that went otherwise (kGivenUpChildSteps), or kNoChosenIds
// where the system lets no process choose a child's id. Runs as the first
// process of a process namespace, which may choose the ids in it.
constexpr int kNoChosenIds = 100;
const char* const kGivenUpChildSteps[] = {"the new child is this process's",
                                          "no child to give up",
                                          "the child could not be reaped here",
                                          "the new child has another id",
                                          "the new child ran on",
                                          "no next child",
                                          "the new child was reaped by the library",
                                          "the new child's status was another"};

int ReuseTheIdOfAGivenUpChild() {
  platform::ChildProcess child;
  if (!child.Start({"/bin/sleep", "60"})) return 1;
  const auto id = static_cast<pid_t>(child.pid());
  {
    const tessaron_test::FailingAllocations failing(tessaron_test::FailingAllocations::kAfter, 0);
    child.Release();
  }
  ::kill(id, SIGKILL);
  if (::waitpid(id, nullptr, 0) != id) return 2;
  // A new child that ends at once, with the id just freed.
  pid_t ids[] = {id};
  clone_args args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = reinterpret_cast<std::uintptr_t>(ids);
  args.set_tid_size = 1;
  const long again = ::syscall(SYS_clone3, &args, sizeof args);
  if (again == 0) ::_exit(7);
  if (again < 0) return kNoChosenIds;
  if (again != id) return 3;
  if (!tessaron_test::ChildReaches(id, tessaron_test::ChildState::kEnded)) return 4;
  if (!platform::SpawnProcess({"/bin/true"}, false, nullptr, nullptr)) return 5;
  int status = 0;
  if (::waitpid(id, &status, WNOHANG) != id) return 6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 7 ? 0 : 7;
}

}  // namespace

// A child given up where no thread can reap it is kept by its process, not
// by its id: where the host reaps that child first and the id goes to a new
// child of the host, giving up the next child leaves the new one to the
// host. The test chooses the id in a process namespace of its own, where
// the system lets it make one.
BOOST_AUTO_TEST_CASE(AGivenUpChildsIdGoesToANewChild) {
  const std::optional<std::string> got = tessaron_test::RunWithDeadline(
      [] {
        const std::string none = "no namespace";
        if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return none;
        const pid_t first = ::fork();
        if (first == 0) ::_exit(ReuseTheIdOfAGivenUpChild());
        const int step = tessaron_test::WaitExit(first);
        if (step == kNoChosenIds) return none;
        return std::string(step >= 0 && step < static_cast<int>(std::size(kGivenUpChildSteps))
                               ? kGivenUpChildSteps[step]
                               : "the namespace's process ended otherwise");
      },
      15);
  if (got == std::string("no namespace")) {
    BOOST_TEST_MESSAGE("no process may choose a child's id here; the case is left out");
    return;
  }
  BOOST_TEST(got.value_or("the run ended otherwise") == kGivenUpChildSteps[0]);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- A failure inside an operation that another one called belongs to the
// outer operation: the library never takes an inner operation's failure
// result (a damaged record, an empty folder) for an answer, and keeps no
// load that running out of memory cut short.

BOOST_AUTO_TEST_SUITE(InnerFailuresAreNoAnswers)

namespace {

// A store file holding one crash message for each of `texts`, in order.
std::string StoreFileOf(const std::vector<std::string>& texts, const LocationID& site) {
  std::string file(12, '\0');
  file[0] = 1;
  file[4] = static_cast<char>(texts.size());
  std::vector<std::uint8_t> records;
  VELFileID out;
  out.Create(nullptr, nullptr, true, &records);
  for (const std::string& text : texts) {
    BOOST_REQUIRE(VELMessage(TypesDll::Log::eThemeCrash, site, 0, text).Save(out));
  }
  out.Close();
  return file.append(records.begin(), records.end());
}

}  // namespace

// The first use of the message store loads its file whole or leaves the
// load to the next use: a record that cannot be read for want of memory is
// no damaged one that ends the load. After every run, the next report finds
// each message of the file in the store, and a save keeps them all.
BOOST_FIXTURE_TEST_CASE(MessageStoreFirstUse, FreshStore) {
  using TypesDll::Log::eThemeCrash;
  const std::vector<std::string> texts = {"first of the file", "second of the file",
                                          "third of the file"};
  const std::string file = StoreFileOf(texts, site);
  const auto every_message_kept = [&](bool, bool) {
    LogErrorForVelorin(eThemeCrash, site, 0, std::string("after"));
    const std::list<std::string> stored = Exported();
    for (const std::string& text : texts) {
      BOOST_TEST_INFO("message " << text);
      BOOST_TEST(std::any_of(stored.begin(), stored.end(),
                             [&](const std::string& line) { return EndsWith(line, text); }));
    }
    BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
    const std::string saved = Read("store.bin");
    for (const std::string& text : texts) {
      BOOST_TEST(saved.find(text) != std::string::npos, "saved without " << text);
    }
  };
  const std::vector<Operation> table = {
      {"LogErrorForVelorin",
       {},
       [&] { return LogErrorForVelorin(eThemeCrash, site, 0, std::string("first use")), true; },
       every_message_kept},
      {"setLogFilter",
       {},
       [] { return TypesDll::Log::setLogFilter(10, 0xFFFF), true; },
       every_message_kept},
  };
  FailEachAllocationOf(table, [&] {
    Restart();
    Write("store.bin", file);
  });
}

namespace {

// Classification databases in both folders: "C" in the common one, "U" in
// the user's, each with a translation.
namespace IC = TypesDll::ItemClassification;

struct ClassificationFolders : OutOfMemory::CorrectionFolder {
  ClassificationFolders() {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(
        platform::HKEY_LOCAL_MACHINE, "Software\\Velorin\\OutOfMemoryTest\\Environment Params",
        "USERAPPDATADIR", "D:\\user", 0));
    for (const char* folder : {"data/Support/Classifications", "user/Support/Classifications"}) {
      boost::filesystem::create_directories(dir.File(folder));
    }
    const std::string database = OutOfMemory::DatabaseText("untranslated");
    Write("data/Support/Classifications/Common.xml",
          Replaced(database, "Code=\"A\"", "Code=\"C\""));
    Write("user/Support/Classifications/User.xml", Replaced(database, "Code=\"A\"", "Code=\"U\""));
    SetLanguage("eng");
    Write("data/Support/Classifications/Common.eng", "C\tcommon\n");
    Write("user/Support/Classifications/User.eng", "U\tuser\n");
    IC::clearAllClassificationDatabases();
  }
  ~ClassificationFolders() {
    IC::clearAllClassificationDatabases();
    SetLanguage("");
  }
  static void SetLanguage(const std::string& language) {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, language, nullptr,
                                             nullptr, nullptr, nullptr, ""));
  }
  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  }
  // The description that a look-up of `code` gives; "none" when none.
  static std::string Found(const std::string& code) {
    IC::ClassificationReference reference;
    return IC::getRelClassificationReferenceByCode(code, reference) ? reference.name : "none";
  }
};

}  // namespace

// The databases are loaded whole by the first request that runs whole: a
// load cut short by memory keeps no list, so the next look-up loads both
// folders again instead of finding a folder, a database or a translation
// missing for the rest of the process. A look-up that runs out gives false
// and leaves the reference as it was.
BOOST_FIXTURE_TEST_CASE(ClassificationFoldersLoadWhole, ClassificationFolders) {
  IC::ClassificationReference reference;
  IC::ClassificationReference untouched;
  untouched.name = "old";
  std::size_t databases = 0;
  const auto both_loaded = [&](bool, bool) {
    BOOST_TEST(Found("C") == "common");
    BOOST_TEST(Found("U") == "user");
    BOOST_TEST(IC::getClassifications().size() == 2u);
  };
  // The registry's stores are opened where nothing fails.
  BOOST_TEST_REQUIRE(Found("C") == "common");
  const std::vector<Operation> table = {
      {"getRelClassificationReferenceByCode",
       {},
       [&] { return IC::getRelClassificationReferenceByCode("U", reference); },
       [&](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
         BOOST_TEST((ok ? reference.name == "user" : reference == untouched));
         both_loaded(ok, failed);
       }},
      {"getClassifications",
       {},
       [&] {
         try {
           databases = IC::getClassifications().size();
         } catch (const std::bad_alloc&) {
           return false;
         }
         return true;
       },
       [&](bool ok, bool failed) {
         if (!failed) BOOST_TEST(ok);
         if (ok) BOOST_TEST(databases == 2u);
         both_loaded(ok, failed);
       }},
  };
  FailEachAllocationOf(table, [&] {
    IC::clearAllClassificationDatabases();
    reference = untouched;
    databases = 0;
  });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Destructors allocate nothing: taking a tree apart, or putting back
// what an object replaced, with every allocation failing, ends neither the
// destructor nor the process.

namespace {

// Grows `root` `depth` levels deep: every node has three children and the
// middle one goes on. Each list of children has room for `room` more, so
// that with none every list a destructor could hand the nodes over to is
// full, and with some it can take a few.
template <typename Node>
void GrowTree(Node& root, int depth, std::size_t room) {
  Node* node = &root;
  for (int level = 0; level < depth; ++level) {
    node->children.reserve(3 + room);
    node->children.resize(3);
    node = &node->children[1];
  }
}

constexpr int kTreeDepth = 3000;

}  // namespace

BOOST_AUTO_TEST_SUITE(DestructorsAllocateNothing)

BOOST_AUTO_TEST_CASE(TreesAreTakenApart) {
  using TypesDll::ItemClassification::Database::DataEntry;
  using TypesDll::MEP::ConnectorIDTree;
  for (const std::size_t room : {0, 4}) {
    BOOST_TEST_CONTEXT("lists with room for " << room) {
      // The move assignment takes the old tree apart as the destructor does.
      DataEntry entries;
      GrowTree(entries, kTreeDepth, room);
      BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { entries = DataEntry(); }));
      std::optional<ConnectorIDTree> connectors(std::in_place);
      GrowTree(*connectors, kTreeDepth, room);
      BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { connectors.reset(); }));
    }
  }
}

// A provider that hid a class for its scope puts the class back.
BOOST_AUTO_TEST_CASE(AClassProviderPutsBackTheOneItReplaced) {
  constexpr platform::CLSID kClass =
      platform::GuidFromRegistryText("{5A1C0DE5-7E57-4D0E-8C1A-55E5C0FFEE00}");
  platform::RegisterClassProvider(kClass,
                                  [](platform::IUnknown**) { return platform::E_ACCESSDENIED; });
  std::optional<platform::ScopedClassProvider> hidden(std::in_place, kClass,
                                                      platform::ClassProvider());
  BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { hidden.reset(); }));
  BOOST_TEST(platform::CoInitialize(nullptr) == platform::S_OK);
  void* object = nullptr;
  BOOST_TEST(platform::CoCreateInstance(kClass, nullptr, platform::CLSCTX_ALL,
                                        platform::IID_IUnknown,
                                        &object) == platform::E_ACCESSDENIED);
  platform::CoUninitialize();
  platform::RegisterClassProvider(kClass, nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

// What the platform layer acquires and then allocates before it hands it on
// (a socket, a pipe to a child) is owned from the instant it exists: a
// failed allocation on the way leaves no descriptor open, no socket file
// behind and no half-made server.
BOOST_AUTO_TEST_SUITE(OwnedFromTheStart)

// A pipe's server made, a client end connected and one reserved for the
// next connection, each allocation failing in turn. The client ends reach
// a server that drops each connection after the run.
BOOST_AUTO_TEST_CASE(PipeEnds) {
  using platform::PipeConnection;
  const tessaron_test::ScratchDir runtime(tessaron_test::ShortParent());
  const tessaron_test::EnvVar base("XDG_RUNTIME_DIR", runtime.path().c_str());
  const std::wstring listened = L"\\\\.\\pipe\\listened_pipe_name";
  const std::wstring made = L"\\\\.\\pipe\\made_pipe_name";
  const std::string made_socket = platform::PipeSocketPath(made);
  platform::PipeServer listening;
  BOOST_TEST_REQUIRE(listening.Create(listened));
  const auto drop_clients = [&] {
    while (listening.WaitForClient([] { return false; }) ==
           platform::PipeServer::Wait::kConnected) {
      listening.Disconnect();
    }
  };
  platform::PipeServer server;
  std::unique_ptr<PipeConnection> connection;
  int error = 0;
  FailEachAllocationOf(
      {
          {"PipeServer::Create", [&] { server.Close(); },
           FalseWhenMemoryRunsOut([&] { return server.Create(made); }),
           [&](bool ok, bool failed) {
             if (!failed) BOOST_TEST(ok);
             BOOST_TEST(server.listening() == ok);
             BOOST_TEST(boost::filesystem::exists(made_socket) == ok);
             server.Close();
           }},
          {"PipeConnection::Connect", [&] { connection.reset(); }, FalseWhenMemoryRunsOut([&] {
             return PipeConnection::Connect(listened, &connection, &error) ==
                    PipeConnection::Open::kOpened;
           }),
           [&](bool ok, bool failed) {
             if (!failed) BOOST_TEST(ok);
             BOOST_TEST((connection != nullptr) == ok);
             connection.reset();
             drop_clients();
           }},
          {"PipeConnection::WaitAvailable",
           {},
           FalseWhenMemoryRunsOut(
               [&] { return PipeConnection::WaitAvailable(listened, 5000, {}); }),
           [&](bool ok, bool failed) {
             if (!failed) BOOST_TEST(ok);
             // The connection it reserved is the next one's.
             if (ok) {
               BOOST_TEST((PipeConnection::Connect(listened, &connection, &error) ==
                           PipeConnection::Open::kOpened));
               connection.reset();
             }
             drop_clients();
           }},
      },
      [] {});
}

// A paste program's text read from its pipe, each allocation failing in
// turn: the pipe is closed and the program ended on every way out.
BOOST_AUTO_TEST_CASE(ClipboardPipe) {
  // Longer than a text holds without an allocation of its own.
  const std::string text = "a pasted text of more than sixteen bytes";
  platform::CommandClipboard clipboard({{{}, {"echo", "-n", text}, {}}}, 5000);
  std::string got;
  FailEachAllocationOf({{"CommandClipboard::GetText", [&] { got.clear(); },
                         FalseWhenMemoryRunsOut([&] { return clipboard.GetText(&got); }),
                         [&](bool ok, bool failed) {
                           if (!failed) BOOST_TEST(ok);
                           BOOST_TEST(got == (ok ? text : std::string()));
                         }}},
                       [] {});
}

BOOST_AUTO_TEST_SUITE_END()

// The process's working-time counter, whose thread cannot be made while
// memory runs out: the start raises and is not used up, so a later start
// runs the counter.
BOOST_AUTO_TEST_CASE(WorkingTimeCounterStartedAfterAFailedStart) {
  namespace Counter = TypesDll::Time::WorkingTimeCounter;
  const auto report = [](int) {};
  const auto working = [] { return true; };
  bool raised = false;
  try {
    const tessaron_test::FailingAllocations failing(tessaron_test::FailingAllocations::kAfter, 0);
    Counter::Start(report, working, [] { return false; });
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  BOOST_TEST(raised);
  std::promise<void> ran;
  Counter::Start(report, working, [&] {
    ran.set_value();
    return false;
  });
  BOOST_TEST((ran.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready));
}

// A log line that cannot be written for want of memory is lost, whatever
// operation logs it: the operation's outcome stays its own.
BOOST_FIXTURE_TEST_CASE(LoggingNeverChangesAnOperationsOutcome, tessaron_test::LogCapture) {
  const std::string line(100, 'x');
  const std::wstring wide_line(100, L'x');
  tessaron_test::FailEachAllocation([] {},
                                    [&] {
                                      return TypesDll::internal::OrOnException(false, [&] {
                                        LogError(line);
                                        LogError(wide_line);
                                        TypesDll::Log::LogCommand(line);
                                        LogErrorForVelorin(TypesDll::Log::eThemeCrash,
                                                           "D259A068-C91B-4A88-B2F4-BB9ECD8842D8",
                                                           0, line);
                                        return true;
                                      });
                                    },
                                    [](bool ok, bool) { BOOST_TEST(ok); });
}

// ---- Operations without a failure result of their own that read what a
// guarded operation gives: running out of memory inside the inner one
// reaches their caller, and is never read as an answer (an expiry time of
// 0, an empty identifier, an empty session id or message).

BOOST_AUTO_TEST_SUITE(InnerFailuresReachTheCaller)

// Each operation's run either gives what it gives with memory or lets
// std::bad_alloc out, leaving what it works on as it was.
BOOST_FIXTURE_TEST_CASE(ReadersOfInnerResults, tessaron_test::LogCapture) {
  using TypesDll::VELGUID;
  namespace Registry = TypesDll::Registry;
  const std::string key = "Software\\Velorin\\OutOfMemoryTest";
  // Stored with the latest expiry time, whose 19 digits need an allocation
  // of their own to be read.
  const std::string value = "the value that never expires";
  BOOST_REQUIRE(Registry::WriteString(platform::HKEY_CURRENT_USER, key, "expiring", value, 0,
                                      std::numeric_limits<std::int64_t>::max()));
  std::string text;

  const std::wstring compact = L"0p8X40LKHtPeYPghlCtUx$";
  const VELGUID id = VELGUID::generate("0p8X40LKHtPeYPghlCtUx$");
  const VELGUID other = VELGUID::generate();
  VELGUID guid;
  bool read = false;

  TypesDll::Ipc::Command command;
  const std::int32_t version[] = {26, 0, 237};
  const std::string session = TypesDll::getSessionID();
  BOOST_REQUIRE(!session.empty());

  const TypesDll::MEP::Error error(L"Pipe of the first floor <-> Duct of the roof", 3, 0,
                                   {TypesDll::MEP::ConnectorID(1, 5, 0)});
  std::wstring message;

  FailEachAllocationOf(
      {
          {"Registry::ReadString of a value with an expiry time", [&] { text.clear(); },
           FalseWhenMemoryRunsOut([&] {
             text = Registry::ReadString(platform::HKEY_CURRENT_USER, key, "expiring", "default", 0,
                                         true);
             return true;
           }),
           [&](bool ok, bool) { BOOST_TEST(text == (ok ? value : std::string())); }},
          {"VELGUID::FromCompactString of a wide text",
           [&] {
             guid = other;
             read = false;
           },
           FalseWhenMemoryRunsOut([&] { return read = guid.FromCompactString(compact); }),
           [&](bool ok, bool) {
             BOOST_TEST(read == ok);
             BOOST_TEST((guid == (ok ? id : other)));
           }},
          {"Ipc::Command::addCommandInfo", [&] { command = TypesDll::Ipc::Command(); },
           FalseWhenMemoryRunsOut([&] {
             command.addCommandInfo("process of the sender", "command of the sender",
                                    "Name of the sending program", version, 3, 5);
             return true;
           }),
           [&](bool ok, bool) {
             BOOST_TEST(command.sessionID == (ok ? session : std::string()));
             BOOST_TEST(command.versionText ==
                        (ok ? "Name of the sending program - 26.0.237 - 5" : ""));
           }},
          {"MEP::Error::toString", [&] { message.clear(); }, FalseWhenMemoryRunsOut([&] {
             message = error.toString();
             return true;
           }),
           [&](bool ok, bool) {
             BOOST_TEST((message == (ok ? L"Pipe of the first floor <-> Duct of the roof <5:0>"
                                        : std::wstring())));
           }},
      },
      [] {});
}

BOOST_AUTO_TEST_SUITE_END()

// ---- The settings store with SQLite's own allocations failing in turn: a
// parameter SQLite could not copy, a statement it could not step and a
// store it could not open fail the operation the caller asked for; none
// reads as a key or value that is not there, and none outlasts its call.

BOOST_AUTO_TEST_SUITE(SettingsStoreBelowItsCalls)

namespace {

const tessaron_test::FailingAllocations::Source kSqlite{"libsqlite3"};

const char kSettingsKey[] = "Software\\Velorin\\OutOfMemoryTest";
const char kStored[] = "the stored value";

// The text of value `name`, or "(none)" when it cannot be read.
std::string ReadStored(const char* name) {
  return TypesDll::Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, kSettingsKey, name)
      .value_or("(none)");
}

}  // namespace

// A delete gives true only when the value is gone; the next delete with
// memory removes it. A delete that gave true is checked through stores
// opened afresh.
BOOST_AUTO_TEST_CASE(DeleteOfAStoredValue) {
  const tessaron_test::TempRegistry registry(tessaron_test::MemoryBackedParent());
  const std::string key = kSettingsKey;
  const std::string name = "v";
  const auto stored = [&] {
    return TypesDll::Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, key, name)
        .has_value();
  };
  tessaron_test::FailEachAllocation(
      kSqlite,
      [&] {
        BOOST_REQUIRE(
            TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, name, kStored, 0));
        BOOST_REQUIRE(stored());
      },
      FalseWhenMemoryRunsOut(
          [&] { return TypesDll::Registry::DeleteValue(platform::HKEY_CURRENT_USER, key, name); }),
      [&](bool ok, bool failed) {
        if (ok) {
          platform::ResetRegistryStores();
          BOOST_TEST(!stored());
        }
        if (!failed) BOOST_TEST(ok);
      });
}

// A store whose opening SQLite cut short is opened again by the next call:
// the read or write that met the failure gives nothing or the value, and
// the next read (without a reset) finds every stored value and the next
// write is made. Each run opens the stores anew, which takes some 1,500
// allocations: only every 50th fails, the first (the connection's) among
// them.
BOOST_AUTO_TEST_CASE(StoreOpenedAfresh) {
  const tessaron_test::TempRegistry registry(tessaron_test::MemoryBackedParent());
  BOOST_REQUIRE(
      TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey, "v", kStored, 0));
  std::string read;
  const std::vector<Operation> table = {
      {"a read", [&] { read.clear(); }, FalseWhenMemoryRunsOut([&] {
         read = ReadStored("v");
         return true;
       }),
       [&](bool ok, bool) {
         if (ok) BOOST_TEST((read == kStored || read == "(none)"));
         BOOST_TEST(ReadStored("v") == kStored);
       }},
      {"a write",
       {},
       FalseWhenMemoryRunsOut([] {
         return TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey, "w",
                                                "written", 0);
       }),
       [&](bool ok, bool) {
         if (ok) BOOST_TEST(ReadStored("w") == "written");
         BOOST_TEST(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey, "x",
                                                    "next", 0));
         BOOST_TEST(ReadStored("v") == kStored);
       }},
  };
  for (const Operation& row : table) {
    BOOST_TEST_CONTEXT(row.what) {
      // Both roots' connections are open before each run and again after
      // it: the run closes them first.
      tessaron_test::FailEachAllocation(
          kSqlite,
          [&] {
            BOOST_REQUIRE(ReadStored("v") == kStored);
            BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey,
                                                          "p", "open", 0));
            if (row.prepare) row.prepare();
          },
          [&] {
            platform::ResetRegistryStores();
            return row.call();
          },
          row.check, 50);
    }
  }
}

// A store that SQLite cannot work beside (its shared-memory file cannot be
// opened: a link that leads nowhere stands in its place) is read from a
// private copy in a folder of its own below TMPDIR: a read cut short
// anywhere leaves neither the copy of the user's settings nor its folder
// there. Every 4th allocation fails: each run opens the store and its copy.
BOOST_AUTO_TEST_CASE(CopyOfAStoreReadWhereItLies) {
  const tessaron_test::TempRegistry registry(tessaron_test::MemoryBackedParent());
  BOOST_REQUIRE(
      TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey, "v", kStored, 0));
  platform::ResetRegistryStores();
  const std::string nowhere = registry.folder() + "/nowhere/shm";
  BOOST_REQUIRE(::symlink(nowhere.c_str(), (registry.CurrentUserFile() + "-shm").c_str()) == 0);
  const tessaron_test::ScratchDir temp(tessaron_test::MemoryBackedParent());
  const tessaron_test::EnvVar tmpdir("TMPDIR", temp.path().c_str());
  BOOST_REQUIRE(ReadStored("v") == kStored);
  BOOST_REQUIRE_MESSAGE(!TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, kSettingsKey,
                                                         "w", "written", 0),
                        "a store read from a copy takes no writes");
  std::string read;
  const auto left = [&] {
    std::vector<std::string> names;
    for (const auto& entry : boost::filesystem::directory_iterator(temp.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  };
  tessaron_test::FailEachAllocation(
      [&] {
        platform::ResetRegistryStores();
        read.clear();
      },
      FalseWhenMemoryRunsOut([&] {
        read = ReadStored("v");
        return true;
      }),
      [&](bool ok, bool failed) {
        BOOST_TEST(left() == std::vector<std::string>(), boost::test_tools::per_element());
        if (ok) BOOST_TEST((read == kStored || (failed && read == "(none)")));
        if (!failed) BOOST_TEST(read == kStored);
      },
      4);
}

BOOST_AUTO_TEST_SUITE_END()
