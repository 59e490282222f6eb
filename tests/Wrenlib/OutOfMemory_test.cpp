// Operations of the tools library that report failure through their result,
// run where memory runs out: a text of kSize bytes fits in memory once, and
// the budget of bytes (FailingAllocations) leaves no room for a second copy
// of it; or each allocation of a call is made to fail in turn. Each gives its
// failure result instead of an exception; a stream's text reader, which has
// no failure result, lets the exception through to the reader of its record.
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Types/Elements/ElementList.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Net/BrowserResult.h"
#include "Wrenlib/Net/internal/BrowserResult.h"
#include "Wrenlib/Net/internal/InstallerCommands.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Tools/NamePairs.h"
#include "bSDD/CacheFolderFixture.h"
#include "support/ElementFixtures.h"
#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"

using tessaron_test::FailEachAllocation;
using tessaron_test::ReadFileBytes;
using tessaron_test::WithBudget;
using tessaron_test::WriteFileBytes;
using TypesDll::VELGUID;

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

BOOST_AUTO_TEST_SUITE(OutOfMemory)

// A text value that cannot be copied lets the failure through to the reader
// of its record, which never takes it for an empty value: a list of elements
// read with each allocation failing in turn either lets std::bad_alloc out
// or holds the element written, never one made from an empty text.
BOOST_AUTO_TEST_CASE(StreamTextValues) {
  auto written = std::make_shared<TypesDll::MEP::ConnectorElement>(VELGUID());
  tessaron_test::FillConnector(*written, TypesDll::MEP::DomainPiping);
  const std::string element = written->toStream().GetText();
  TypesDll::TMLElementList list;
  list.add(written);
  const Wrenlib::TML::Stream stream = list.toStream();
  Wrenlib::TML::Stream reader;
  TypesDll::TMLElementList read;
  FailEachAllocation(
      [&] {
        reader = stream;  // at its start
        read = TypesDll::TMLElementList();
      },
      [&] {
        try {
          return read.fromStream(reader);
        } catch (const std::bad_alloc&) {
          return false;
        }
      },
      [&](bool ok, bool failed) {
        if (!failed) BOOST_TEST(ok);
        if (!ok) return;
        std::vector<std::string> elements;
        read.for_each([&](const std::shared_ptr<TypesDll::ITMLElement>& e) {
          elements.push_back(e->toStream().GetText());
        });
        BOOST_TEST(elements == std::vector<std::string>{element}, boost::test_tools::per_element());
      });
}

BOOST_AUTO_TEST_SUITE_END()
