// Operations of the tools library that report failure through their result,
// run where memory runs out: a text of kSize bytes fits in memory once, and
// the budget of bytes (FailingAllocations) leaves no room for a second copy
// of it; or each allocation of a call is made to fail in turn. Each gives its
// failure result instead of an exception.
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Wrenlib/Net/BrowserResult.h"
#include "Wrenlib/Net/internal/BrowserResult.h"
#include "Wrenlib/Net/internal/InstallerCommands.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Tools/NamePairs.h"
#include "bSDD/CacheFolderFixture.h"
#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"

using tessaron_test::FailEachAllocation;
using tessaron_test::ReadFileBytes;
using tessaron_test::WithBudget;
using tessaron_test::WriteFileBytes;

namespace {

constexpr long long kSize = 4 << 20;

}  // namespace

BOOST_AUTO_TEST_SUITE(OutOfMemory)

// A command line that cannot be copied fails as its command would: the
// next line runs.
BOOST_AUTO_TEST_CASE(InstallerCommandLines) {
  namespace installer = Wrenlib::Net::Installer::internal;
  const std::string text = "message " + std::string(kSize, 'm') + "\r\nmessage next\n";
  installer::RecordingSink sink;
  std::set<std::string> downloaded;
  const installer::RunContext context{"C:\\dl", "C:\\del", "en", &downloaded};
  bool ok = false;
  if (WithBudget(kSize / 2, ok, [&] { return installer::RunCommands(text, context, sink); })) {
    BOOST_TEST(ok);
    BOOST_TEST(sink.calls == std::vector<std::string>{"message next"},
               boost::test_tools::per_element());
  }
}

// A result file too large to read in the memory left is no result.
BOOST_AUTO_TEST_CASE(BrowserResultText) {
  const std::string text = "<webformResult><url>" + std::string(kSize, 'u') +
                           "</url><closedByUser>true</closedByUser></webformResult>";
  Wrenlib::Browser::WebformResult result;
  bool ok = true;
  if (WithBudget(kSize / 2, ok,
                 [&] { return Wrenlib::Browser::internal::ReadResultText(text, result); })) {
    BOOST_TEST(!ok);
  }
  BOOST_TEST(Wrenlib::Browser::internal::ReadResultText(text, result));
  BOOST_TEST(result.url.size() == static_cast<std::size_t>(kSize));
}

// A name-pair list whose array does not fit in the memory left reads as a
// damaged one: false, no list.
BOOST_FIXTURE_TEST_CASE(NamePairList, tessaron_test::MappedDrive) {
  const int count = 100000;
  std::vector<Wrenlib::Translat::NamePairW> pairs(count);
  BOOST_REQUIRE(Wrenlib::Translat::saveList("D:\\pairs.bin", pairs.data(), count));
  pairs.clear();
  Wrenlib::Translat::NamePairW* list = nullptr;
  int read = -1;
  bool ok = true;
  // The file holds 25 bytes a pair, the array far more.
  if (WithBudget(25LL * count, ok,
                 [&] { return Wrenlib::Translat::readList("D:\\pairs.bin", list, read); })) {
    BOOST_TEST(!ok);
    BOOST_TEST(list == nullptr);
    BOOST_TEST(read == -1);
  }
  BOOST_TEST(Wrenlib::Translat::readList("D:\\pairs.bin", list, read));
  BOOST_TEST(read == count);
  delete[] list;
}

// An entry file that cannot be written for want of memory is left
// unwritten, silently; the reply stays held in memory.
BOOST_FIXTURE_TEST_CASE(DictionaryReplyCache, tessaron_test::CacheFolderFixture) {
  const std::wstring reply(kSize / 4, L'r');
  const std::wstring key = L"dir__1000_1000";
  bool done = false;
  // Room for the copy held in memory, not for the file's bytes.
  if (WithBudget(kSize + kSize / 8, done, [&] {
        bSDD::saveCachedReply(key, reply);
        return true;
      })) {
    BOOST_TEST(CacheFiles().empty());
  }
  std::wstring held;
  BOOST_TEST(bSDD::loadCachedReply(key, held));
  BOOST_TEST(held == reply);
}

// A stream's file operations give false where an allocation fails; a stream
// that could not be read keeps its text, a file that could not be written
// its content.
BOOST_FIXTURE_TEST_CASE(StreamFiles, tessaron_test::MappedDrive) {
  const std::string path = "D:\\folder\\stream.txt";
  const std::wstring wide_path = L"D:\\folder\\stream.txt";
  const std::string text = std::string(100, 'n') + "{k:3}new";
  const Wrenlib::TML::Stream written(text);
  for (bool wide : {false, true}) {
    BOOST_TEST_CONTEXT("wide path " << wide) {
      FailEachAllocation(
          [&] {
            boost::filesystem::remove_all(dir.File("folder"));
            boost::filesystem::create_directories(dir.File("folder"));
            WriteFileBytes(dir.File("folder/stream.txt"), "old");
          },
          [&] { return wide ? written.toFile(wide_path) : written.toFile(path); },
          [&](bool ok, bool failed) {
            BOOST_TEST(ReadFileBytes(dir.File("folder/stream.txt")) == (ok ? text : "old"));
            if (!failed) BOOST_TEST(ok);
          });
      Wrenlib::TML::Stream read(std::string("{k:3}old"));
      FailEachAllocation([&] { read = Wrenlib::TML::Stream(std::string("{k:3}old")); },
                         [&] { return wide ? read.fromFile(wide_path) : read.fromFile(path); },
                         [&](bool ok, bool failed) {
                           BOOST_TEST(read.GetText() == (ok ? text : std::string("{k:3}old")));
                           if (!failed) BOOST_TEST(ok);
                         });
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- A stream's text value that does not fit in the memory left.

namespace {

// A domain that knows the key "t".
class TextKeywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override {
    static const char* const kKeys[] = {"t"};
    Insert(kKeys);
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(OutOfMemory)

// A text value that cannot be copied reads as the empty text, with each
// allocation failing in turn and where memory holds the stream once but not
// its value once more; the next record is read after it.
BOOST_AUTO_TEST_CASE(StreamTextValues) {
  static const TextKeywords table;
  const struct {
    const char* what;
    std::string value;
    long long budget;  // -1: each allocation failing in turn
  } rows[] = {
      {"each allocation failing", "a value longer than a short text", -1},
      {"room for half the value", std::string(kSize, 'v'), kSize / 2},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const Wrenlib::TML::Stream stream("{t:" + std::to_string(row.value.size()) + "}" + row.value +
                                        "{t:4}next");
      (void)Wrenlib::TML::Stream(stream).Find(table, true);  // fills the table
      Wrenlib::TML::Stream reader;
      std::string text;
      std::string next;
      // Copies of the stream share its bytes: reading one allocates only
      // for the values copied.
      const auto read = [&] {
        reader = stream;
        text = reader.Find(table, true).ReadString();
        next = reader.Find(table, true).ReadString();
        return true;
      };
      const auto check = [&](bool, bool failed) {
        BOOST_TEST((text == row.value || (failed && text.empty())));
        BOOST_TEST(next == "next");
      };
      if (row.budget < 0) {
        FailEachAllocation([] {}, read, check);
      } else {
        bool ok = false;
        if (WithBudget(row.budget, ok, read)) check(ok, true);
      }
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
