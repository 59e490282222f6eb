// Operations of the base library that report failure through their result,
// run where memory runs out: a file or text of kSize bytes fits in memory
// once, and the budget of bytes (FailingAllocations) leaves no room for a
// second copy of it. Each gives its failure result instead of an exception.
#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/FileID.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/MessageStore.h"
#include "Types/Base/internal/Utf8Correction.h"
#include "Types/Elements/ClassificationDatabase.h"
#include "Types/Elements/internal/ClassificationDatabase.h"
#include "support/FailingAllocations.h"
#include "support/LogCapture.h"
#include "support/MappedDrive.h"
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
// turn, `common` preparing every run first. Descriptors the operations
// opened must be closed again.
void FailEachAllocationOf(const std::vector<Operation>& table,
                          const std::function<void()>& common) {
  const auto open_descriptors = [] {
    return std::distance(boost::filesystem::directory_iterator("/proc/self/fd"),
                         boost::filesystem::directory_iterator());
  };
  for (const Operation& row : table) {
    BOOST_TEST_CONTEXT(row.what) {
      const auto descriptors = open_descriptors();
      tessaron_test::FailEachAllocation(
          [&] {
            common();
            if (row.prepare) row.prepare();
          },
          row.call,
          [&](bool ok, bool failed) {
            row.check(ok, failed);
            BOOST_TEST(open_descriptors() == descriptors);
          });
    }
  }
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
  const std::shared_ptr<wchar_t[]> shared_wide(new wchar_t[wide.size() + 1]());
  std::copy(wide.begin(), wide.end(), shared_wide.get());
  char backup[64] = "";
  wchar_t wide_backup[64] = L"";
  const std::vector<std::uint8_t> beyond(200000, 'b');
  const std::vector<Operation> table = {
      {"Create with a backup", [&] { Write("made.bin", "old"); },
       [&] { return handle.Create("D:\\made.bin", backup, true); }, opened},
      {"Create with a backup, wide", [&] { Write("made.bin", "old"); },
       [&] { return handle.Create(L"D:\\made.bin", wide_backup, true); }, opened},
      {"Create with a vector", [&] { vector.clear(), vector.shrink_to_fit(); },
       [&] { return handle.Create(nullptr, nullptr, true, &vector); }, opened},
      {"Open to create", [&] { Write("made.bin", "old"); },
       [&] { return handle.Open("D:\\made.bin", VELFileID::eCreate); }, opened},
      {"Open to create, wide", [&] { Write("made.bin", "old"); },
       [&] { return handle.Open(L"D:\\made.bin", VELFileID::eCreate); }, opened},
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

BOOST_AUTO_TEST_SUITE_END()
