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
#include <memory>
#include <new>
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

BOOST_AUTO_TEST_SUITE_END()
