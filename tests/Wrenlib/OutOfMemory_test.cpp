// Operations of the tools library that report failure through their result,
// run where memory runs out: a text of kSize bytes fits in memory once, and
// the budget of bytes (FailingAllocations) leaves no room for a second copy
// of it; or each allocation of a call is made to fail in turn. Each gives its
// failure result instead of an exception; a stream's text reader, which has
// no failure result, lets the exception through to the reader of its record.
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Net/BrowserFixture.h"
#include "Telemetry/RecordingFixture.h"
#include "Telemetry/UploadFixture.h"
#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/FileID.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Base/TimeText.h"
#include "Types/Elements/CommandHistory.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/Openers.h"
#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"
#include "Types/Elements/PropertySets.h"
#include "Types/Elements/PropertyValue.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/Http.h"
#include "Types/Platform/internal/Reachability.h"
#include "Wrenlib/API/ApiRecords.h"
#include "Wrenlib/API/DynamicFlag.h"
#include "Wrenlib/API/Query/ExprNode.h"
#include "Wrenlib/API/Query/PropertyValue.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/Crc.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/IFC/Revit.h"
#include "Wrenlib/Net/BrowserInput.h"
#include "Wrenlib/Net/BrowserResult.h"
#include "Wrenlib/Net/Clipboard.h"
#include "Wrenlib/Net/Compress.h"
#include "Wrenlib/Net/Credential.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/Firewall.h"
#include "Wrenlib/Net/Installer.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/TestLogUpload.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/WebForm.h"
#include "Wrenlib/Net/WebFormDataBase.h"
#include "Wrenlib/Net/internal/BrowserResult.h"
#include "Wrenlib/Net/internal/CompressModule.h"
#include "Wrenlib/Net/internal/FileProtocolForm.h"
#include "Wrenlib/Net/internal/InstallerCommands.h"
#include "Wrenlib/Net/internal/SecretSettings.h"
#include "Wrenlib/Stream/PropertyTags.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/PropertyTagList.h"
#include "Wrenlib/Telemetry/Aggregation.h"
#include "Wrenlib/Telemetry/DailyStatistics.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/Upload.h"
#include "Wrenlib/Telemetry/internal/OldestInstance.h"
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"
#include "Wrenlib/Tools/DependencyCopy.h"
#include "Wrenlib/Tools/Diagnostics.h"
#include "Wrenlib/Tools/GptClient.h"
#include "Wrenlib/Tools/IdParser.h"
#include "Wrenlib/Tools/NamePairs.h"
#include "Wrenlib/Tools/PythonHandler.h"
#include "Wrenlib/Tools/System.h"
#include "Wrenlib/Tools/TextureChecks.h"
#include "Wrenlib/Tools/Translator.h"
#include "Wrenlib/Tools/Vectorizer.h"
#include "Wrenlib/Tools/VersionStamp.h"
#include "Wrenlib/Tools/internal/Diagnostics.h"
#include "Wrenlib/Tools/internal/System.h"
#include "Wrenlib/Tools/internal/Translator.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/Downloads.h"
#include "Wrenlib/bSDD/internal/ClassPropertySets.h"
#include "Wrenlib/bSDD/internal/Downloads.h"
#include "Wrenlib/bSDD/internal/ReplyCache.h"
#include "bSDD/CacheFolderFixture.h"
#include "support/DestroyedWithoutMemory.h"
#include "support/ElementFixtures.h"
#include "support/EnvVar.h"
#include "support/FailingAllocations.h"
#include "support/FakeBridges.h"
#include "support/FakeUploader.h"
#include "support/FileProtocolService.h"
#include "support/FolderValues.h"
#include "support/ForkedProcesses.h"
#include "support/FramedPipePeer.h"
#include "support/LocalDnsServer.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/MappedDrive.h"
#include "support/MemoryClipboard.h"
#include "support/NetworkFixture.h"
#include "support/Scratch.h"
#include "support/ScratchTree.h"
#include "support/TcpListener.h"
#include "support/TelemetryInstances.h"
#include "support/TempRegistry.h"

using tessaron_test::FailEachAllocation;
using tessaron_test::ReadFileBytes;
using tessaron_test::WithBudget;
using tessaron_test::WriteFileBytes;
using TypesDll::VELGUID;

namespace {

constexpr long long kSize = 4 << 20;

}  // namespace

// ---- Tables filled on their first use: a fill that runs out of memory,
// wherever it does, leaves no part of the table behind, and the next use
// fills the table whole.

BOOST_AUTO_TEST_SUITE(TablesFilledOnFirstUse)

// First in the program: the property tags' table fills once per process.
BOOST_AUTO_TEST_CASE(PropertyTags) {
  using TypesDll::Property::Constants;
  namespace tags = TypesDll::Property::internal;
  const std::wstring last(tags::kTags[tags::kTagCount - 1]);
  bool first_run = true;
  tessaron_test::FailEachAllocationLettingOut(
      [] {}, [&] { Constants::GetKeyWordIndex(last); },
      [&](bool threw) {
        // Else the table was filled before this test and it shows nothing.
        if (std::exchange(first_run, false)) BOOST_TEST_REQUIRE(threw);
        // The next run is the next use of a fill cut short; a look-up here
        // would fill the table where nothing fails.
        if (threw) return;
        for (size_t i = 0; i < tags::kTagCount; ++i) {
          const std::wstring tag(tags::kTags[i]);
          BOOST_TEST_CONTEXT("tag " << i) {
            BOOST_TEST(Constants::GetKeyWordIndex(tag) == static_cast<int>(i));
            BOOST_TEST(Constants::GetKeyWordSize(static_cast<int>(i)) == tag.size());
          }
        }
      });
}

namespace {

// A keyword table of three keys, filled by each new object.
class ThreeKeywords final : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override {
    static const char* const kKeys[] = {"first", "second", "third"};
    Insert(kKeys);
  }
};

}  // namespace

BOOST_AUTO_TEST_CASE(KeywordTables) {
  std::unique_ptr<ThreeKeywords> table;
  tessaron_test::FailEachAllocationLettingOut(
      [&] { table = std::make_unique<ThreeKeywords>(); },
      [&] { table->GetIndex(std::string("third")); },
      [&](bool) {
        BOOST_TEST(table->GetIndex(std::string("first")) == 0);
        BOOST_TEST(table->GetIndex(std::string("second")) == 1);
        BOOST_TEST(table->GetIndex(std::string("third")) == 2);
      });
}

BOOST_AUTO_TEST_SUITE_END()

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
  const int count = 1000;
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

// An installer command that runs out of memory is left undone, the next
// one runs; none reaches an entry beside its folder, as a name glued to the
// folder would. The folders' names are longer than a short text holds in
// place, so that adding their backslash allocates. A file that cannot be
// read gives false; running out of memory before the commands run lets the
// failure out.
BOOST_AUTO_TEST_CASE(InstallerCommandsStayInTheirFolders) {
  const tessaron_test::ScratchTree tree;
  const std::string download = tree.NarrowPath("downloads of the installer");
  const std::string deletion = tree.NarrowPath("files of the installer");
  tree.Folder("downloads of the installer");
  tree.Write("cmd.txt",
             "delete_file *.tmp\n"
             "download_file http://host.test/setup.exe\n");
  std::vector<std::string> targets;
  TypesDll::initialize(TypesDll::Functions(
      TypesDll::ePrdRV, 2026, 49, 123, "eng", nullptr,
      [&targets](const std::string&, const std::string& path) {
        targets.push_back(path);
        return true;
      },
      nullptr, nullptr, ""));
  std::set<std::string> downloaded;
  bool ran = false;
  tessaron_test::FailEachAllocationLettingOut(
      [&] {
        tree.Write("files of the installer/old.tmp", "old");
        tree.Write("files of the installerold.tmp", "beside");
        targets.clear();
        ran = false;
      },
      [&] {
        ran = Wrenlib::Net::Installer::Packages::ProgressCommand(tree.NarrowPath("cmd.txt"),
                                                                 download, deletion, downloaded);
      },
      [&](bool) {
        BOOST_TEST(tree.Read("files of the installerold.tmp") == "beside");
        for (const std::string& target : targets) {
          BOOST_TEST(target == download + "\\setup.exe");
        }
      });
  // The last run, without a failed allocation, did both.
  BOOST_TEST(ran);
  BOOST_TEST(!tree.Exists("files of the installer/old.tmp"));
  BOOST_TEST(targets.size() == 1u);
  TypesDll::initialize(
      TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr, nullptr, nullptr, ""));
}

// A merge of the daily statistics that runs out of memory writes no merged
// file, which the upload would send and then delete the daily files: it
// never leaves out a day it could not list or read.
BOOST_FIXTURE_TEST_CASE(StatisticsMergeHoldsEveryDayOrIsNotWritten, tessaron_test::UploadFixture) {
  const std::string days[] = {"20260105", "20260106", "20260107"};
  for (const std::string& day : days) {
    PutStatistics("daily_statistics_" + day + ".json",
                  "{\"dailyStatistics\":[{\"name\":\"" + day + "\"}]}");
  }
  const std::string merged = Statistics("daily_statistics_output.json");
  // The merge fills the folder table on its first run: once before the
  // table, so that every run takes the same way.
  const auto merge = [] {
    try {
      Telemetrics::merge_daily_statistics();
      return true;
    } catch (const std::exception&) {  // the writer's error or the allocation failure
      return false;
    }
  };
  BOOST_TEST(merge());
  FailEachAllocation([&] { boost::filesystem::remove(merged); }, merge,
                     [&](bool ok, bool) {
                       BOOST_TEST(boost::filesystem::exists(merged) == ok);
                       const std::string bytes = ok ? ReadFileBytes(merged) : std::string();
                       for (const std::string& day : days) {
                         if (ok) BOOST_TEST(bytes.find(day) != std::string::npos, day);
                       }
                     });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Operations that report failure through their result alone, each run
// with its 1st, 2nd, ... allocation failing: none lets an exception out;
// each gives its failure result or its whole result, a file it writes
// holds its old content or its new one, and nothing is left beside it.

BOOST_AUTO_TEST_SUITE(GuardedOperations)

namespace {

// One operation of a table. `call` runs it and tells whether it gave its
// whole result; `whole` (when given) holds after such a call, `old` (when
// given) after a call that gave the failure result.
struct Operation {
  const char* name;
  std::function<bool()> call;
  std::function<bool()> whole = nullptr;
  std::function<bool()> old = nullptr;
  // Whether the run without a failed allocation gives the whole result (a
  // setting may make the operation fail anyway).
  bool succeeds = true;
  // Whether a run with a failed allocation may still give true with part of
  // the result (a call without a result, whose effect a failed allocation
  // may leave undone): `whole` then holds in the run without one only.
  bool partial = false;
  // Only every such allocation is made to fail (FailEachAllocation), for a
  // call whose allocations are mostly one loop's.
  long every = 1;
};

// Runs each operation with each of its allocations failing in turn, after
// `prepare`; `after` (when given) checks what must hold after every run.
// With `source`, the allocations of that library fail instead.
void FailEachOperation(const std::vector<Operation>& operations,
                       const std::function<void(const Operation&)>& prepare,
                       const std::function<void(const Operation&)>& after = nullptr,
                       const tessaron_test::FailingAllocations::Source& source = {}) {
  for (const Operation& operation : operations) {
    BOOST_TEST_CONTEXT(operation.name) {
      FailEachAllocation(
          source, [&] { prepare(operation); }, operation.call,
          [&](bool ok, bool failed) {
            if (ok && operation.whole && !(operation.partial && failed)) {
              BOOST_TEST(operation.whole());
            }
            if (!ok && operation.old) BOOST_TEST(operation.old());
            if (!failed) BOOST_TEST(ok == operation.succeeds);
            if (after) after(operation);
          },
          operation.every);
    }
  }
}

bool Is(const Operation& operation, const char* name) {
  return std::string(operation.name) == name;
}

// Opens the registry's stores for reading and writing where nothing fails,
// so that the tables' runs fail the operations they are about rather than
// the opening of a store (an opening cut short is made again by the next
// call). Stores found unusable are opened afresh.
void OpenRegistryStores(bool machine = true) {
  for (platform::HKEY root : {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE}) {
    if (root == platform::HKEY_LOCAL_MACHINE && !machine) break;
    if (!TypesDll::Registry::WriteString(root, "Software\\Velorin\\MemoryTest", "open", "1", 0) ||
        TypesDll::Registry::ReadString(root, "Software\\Velorin\\MemoryTest", "open", nullptr, 0,
                                       false) != "1") {
      platform::ResetRegistryStores();
      OpenRegistryStores();
      return;
    }
  }
}

// The names of the files below the native folder `root`.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> names;
  for (const auto& entry : boost::filesystem::recursive_directory_iterator(root)) {
    if (boost::filesystem::is_regular_file(entry.path())) {
      names.insert(entry.path().lexically_relative(root).generic_string());
    }
  }
  return names;
}

}  // namespace

BOOST_AUTO_TEST_CASE(BitSetTextThatCannotBeRead) {
  Wrenlib::DynamicFlag flags;
  FailEachOperation(
      {{"fromString",
        [&] {
          flags.fromString("2;1;2");
          return !flags.IsClear();
        },
        [&] { return flags.toString() == "2;1;2"; }, [&] { return flags.toString() == "0"; }}},
      [&](const Operation&) { flags.SetBit(30, true); });
  // A text without ";" that fits in memory once but not twice.
  const std::string text(kSize, '7');
  bool clear = false;
  if (WithBudget(kSize + kSize / 2, clear, [&] {
        flags.fromString(text);
        return flags.IsClear();
      })) {
    BOOST_TEST(clear);
  }
}

BOOST_AUTO_TEST_CASE(PropertySetTextReaders) {
  using namespace TypesDll::Property;
  const std::wstring property = L"{n}Width{v}3.5#-#IfcLengthMeasure{u}mm{k}T{r}R{/p}";
  const std::wstring set = L"{i}A1{n}Walls{sk}C{p}" + property + L"{/ps}";
  const std::wstring sets = L"{ps}" + set;
  const std::wstring old_sets = L"{ps}{i}B1{n}Old{sk}S{/ps}{ps}{i}B2{n}Older{sk}S{/ps}";
  const std::wstring stored = L"3.5#-#IfcLengthMeasure#-#=a+b";
  Info info;
  Set one;
  Sets all;
  Value value;
  std::size_t position = 0;
  std::size_t count = 0;
  FailEachOperation(
      {{"Info::FromString", [&] { return info.FromString(property, position); },
        [&] { return info.name == L"Width" && info.value.type == L"IfcLengthMeasure"; },
        [&] { return info.name == L"old"; }},
       {"Set::FromString", [&] { return one.FromString(set, position); },
        [&] { return one.name == L"Walls" && one.properties.size() == 1; },
        [&] { return one.name == L"old" && one.properties.empty(); }},
       {"Sets::FromString", [&] { return (count = all.FromString(sets)) == 1; },
        [&] { return all.sets.size() == 1 && all.sets.count(L"A1") == 1; },
        [&] { return count == 2 && all.sets.count(L"B1") == 1 && all.sets.count(L"B2") == 1; }},
       {"Value::SetDataFromStore",
        [&] {
          value.SetDataFromStore(stored);
          return value.valueText == L"3.5";
        },
        [&] { return value.type == L"IfcLengthMeasure" && value.formula == L"=a+b"; },
        [&] { return value.valueText == L"old" && value.type.empty(); }}},
      [&](const Operation&) {
        info = Info();
        info.name = L"old";
        one = Set();
        one.name = L"old";
        all.FromString(old_sets);
        value = Value();
        value.valueText = L"old";
        position = 0;
      });
}

namespace {

std::int64_t ZeroClock() { return 0; }

// The whole lines of the file `path` (a last one without its line break is
// still being written) once it holds at least `count` of them, or when ten
// seconds have passed.
std::vector<std::string> LinesOnceThere(const std::string& path, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string text = ReadFileBytes(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
    ::usleep(5000);
  }
}

// The network client with two service base URLs known and the host's
// download callback answering `reply` for every URL.
struct ServiceUrlFixture : tessaron_test::NetworkFixture {
  std::string reply = "https://link.test/page";
  ServiceUrlFixture() {
    TypesDll::initialize(TypesDll::Functions(
        TypesDll::ePrdRV, 2026, 49, 123, "eng",
        [this](const std::string&, std::string& text, bool) {
          text = reply;
          return true;
        },
        nullptr, nullptr, nullptr, ""));
    Wrenlib::Net::URLs urls;
    urls.urls = {"https://a.test/sw.php?", "https://b.test/sw.php?"};
    Wrenlib::Net::ServiceDiscovery::detail::SetServiceURLsForTesting(urls);
  }
  ~ServiceUrlFixture() {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr,
                                             nullptr, nullptr, ""));
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(ServiceUrlsAndBrowsers, ServiceUrlFixture) {
  namespace Net = Wrenlib::Net;
  tessaron_test::TcpListener site;
  SetSetting(Net::Settings::kPublicSite, "http://127.0.0.1:" + std::to_string(site.port()) + "/");
  // An opener that cannot be started, and a registered browser that writes
  // the address it is given as one line of a record.
  SetSetting(Net::Settings::kBrowserOpener, common.File("no-opener"));
  const std::string browser = common.File("browser.sh");
  const std::string record = common.File("opened.txt");
  WriteFileBytes(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, "Software\\Classes\\.htm", "",
                                  "webpage", 0);
  TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER,
                                  "Software\\Classes\\webpage\\shell\\open\\command", "",
                                  "\"" + browser + "\" \"%1\"", 0);
  const std::string address = "https://x.test/page";
  int started = 0;
  OpenRegistryStores();
  Net::UrlParameters parameters;
  parameters.emplace_back("a", "b");
  Net::URLs urls;
  std::string link;
  FailEachOperation(
      {{"get",
        [&] {
          urls = Net::UrlSwitch::get(Net::UrlSwitch::Redirect, parameters);
          return !urls.urls.empty();
        },
        [&] { return urls.urls.size() == 2 && urls.urls[1].find("&param=") != std::string::npos; },
        [&] { return urls.urls.empty(); }},
       {"getRedirectesLink",
        [&] {
          link = Net::UrlSwitch::getRedirectesLink(Net::UrlSwitch::RedirectCodes{7});
          return !link.empty();
        },
        [&] { return link == reply; }, [&] { return link.empty(); }},
       {"isAvalailable", [] { return Net::isAvalailable(); }},
       {"callExternalBrowser",
        [&] {
          const bool opened = Net::callExternalBrowser(address);
          started += opened ? 1 : 0;
          return opened;
        }}},
      [&](const Operation&) {
        urls = Net::URLs();
        link = "old";
        Net::detail::SetReachabilityClockForTesting(&ZeroClock);
      });
  // Each browser started was given the whole address. The browsers run on
  // by themselves, each appending its line to the record: the test waits
  // for the lines it expects, at least one for each call that gave true
  // (one that ran out after the start gave false).
  const std::vector<std::string> lines = LinesOnceThere(record, static_cast<std::size_t>(started));
  BOOST_TEST(static_cast<int>(lines.size()) >= started);
  for (const std::string& line : lines) BOOST_TEST(line == address);
}

namespace {

// The file-transfer endpoint fetched once (the form runs its threads then)
// and kept for the process, as every later call finds it.
struct CredentialFixture : tessaron_test::LogCapture {
  tessaron_test::FileProtocolSurroundings net{
      "Software\\Velorin\\MemoryTest\\", {"http://one.test/sw.php?"}, "SER-9", 12};
  CredentialFixture() {
    BOOST_TEST_REQUIRE(Wrenlib::Net::Secrets::Write(Wrenlib::Net::Secrets::kCommonKey, "key"));
    net.service.Answer("{PR:3}ftp{SV:4}host");
    BOOST_TEST_REQUIRE(!Wrenlib::Net::Credential::getCommon("S").empty());
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(CredentialsFirewallAndTestLog, CredentialFixture) {
  namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;
  OpenRegistryStores();
  // The harness's result folder is made here, where nothing fails: the
  // file-system library ends the process where making it runs out.
  TypesDll::Test::settings::get_result_filepath(TypesDll::Test::settings::log_filename());
  std::string record;
  FailEachOperation(
      {{"getCommon",
        [&] {
          record = Wrenlib::Net::Credential::getCommon("S");
          return !record.empty();
        },
        [&] {
          return TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), "key", record) ==
                 "{PR:3}ftp{SV:4}host";
        }},
       // No firewall objects are registered: false in every run.
       {"addToFirewallCollectionList",
        [] { return Wrenlib::Net::addToFirewallCollectionList(L"C:\\app.exe", L"App"); }, nullptr,
        nullptr, false},
       // No uploader is registered: false in every run, the log's temporary
       // copy made and deleted again.
       {"upload_log_file", [] { return TypesDll::Test::upload_log_file(); }, nullptr, nullptr,
        false}},
      [&](const Operation&) { record = "old"; });
}

BOOST_FIXTURE_TEST_CASE(ChecksumsOfFiles, tessaron_test::MappedDrive) {
  using Wrenlib::Crypt::CRC;
  Write("data.bin", "123456789");
  const std::string path = "D:\\data.bin";
  const std::wstring wide_path = L"D:\\data.bin";
  uint32_t crc = 0;
  uint32_t sum = 0;
  uint64_t size = 0;
  int code = -1;
  const auto file_crc = [&] { return crc == 0xCBF43926u; };
  // Success is the numbers of every byte: a size or an existence look-up
  // that runs out of memory is no empty or missing file.
  const auto file_sums = [&] { return crc == 0xCBF43926u && sum == 477u && size == 9u; };
  const auto no_memory = [&] { return code == 8; };
  FailEachOperation(
      {{"FileCrc32Win32", [&] { return (code = CRC::FileCrc32Win32(path.c_str(), crc)) == 0; },
        file_crc, no_memory},
       {"FileCrc32Assembly",
        [&] { return (code = CRC::FileCrc32Assembly(path.c_str(), crc)) == 0; }, file_crc,
        no_memory},
       {"FileCrc32Filemap", [&] { return (code = CRC::FileCrc32Filemap(path.c_str(), crc)) == 0; },
        file_crc, no_memory},
       {"FileCrc32AndCheckSumAssembly narrow",
        [&] {
          return (code = CRC::FileCrc32AndCheckSumAssembly(path.c_str(), crc, sum, size)) == 0;
        },
        file_sums, no_memory},
       {"FileCrc32AndCheckSumAssembly wide",
        [&] {
          return (code = CRC::FileCrc32AndCheckSumAssembly(wide_path.c_str(), crc, sum, size)) == 0;
        },
        file_sums, no_memory}},
      [&](const Operation&) { code = -1; });
}

// The id maps write a whole lookup file or leave the one there, and load
// whole tables or leave the ones loaded: a header or lookup file that could
// not be read is no missing one, whose empty entries would replace the file
// or empty the tables. A header number beyond the range still raises its
// conversion error to the caller, with nothing written.
BOOST_FIXTURE_TEST_CASE(IdMaps, tessaron_test::MappedDrive) {
  Write("resource.h", "#define IDD_FIRST 100\r\n#define PMNU_MENU 7\r\n");
  Write("range.h", "#define IDD_FIRST 100\r\n#define IDD_HUGE 99999999999\r\n");
  Write("old.csv", "IDD_OLD;1\r\nPMNU_OLD;1\r\n");
  Write("new.csv", "IDD_FIRST;100\r\nPMNU_MENU;7\r\n");
  const std::string old_file = "old;1\r\n";
  const std::string dialogs = "IDD_FIRST;100\r\n";
  const std::string menus = "PMNU_MENU;7\r\n";
  const auto written = [&](const std::string& text) {
    return [&, text] { return Read("out.csv") == text; };
  };
  // One kind's tables as the old file or the new one filled them.
  const auto tables = [](int (*id_for)(const std::string&), bool loaded) {
    return id_for("IDD_OLD") == (loaded ? -1 : 1) && id_for("PMNU_MENU") == (loaded ? 7 : -1);
  };
  FailEachOperation(
      {{"create_id_lookup_file_idd",
        [] {
          IdParser::create_id_lookup_file_idd("D:\\resource.h", "D:\\out.csv");
          return true;
        },
        written(dialogs), nullptr, true, true},
       {"create_id_lookup_file_pmnu",
        [] {
          IdParser::create_id_lookup_file_pmnu("D:\\resource.h", "D:\\out.csv");
          return true;
        },
        written(menus), nullptr, true, true},
       {"create_id_lookup_file_idd of a number beyond the range",
        [] {
          try {
            IdParser::create_id_lookup_file_idd("D:\\range.h", "D:\\out.csv");
          } catch (const std::out_of_range& error) {
            return std::string_view(error.what()) == "stoi argument out of range";
          }
          return false;
        }},
       {"load_id_lookup_idd",
        [] {
          IdParser::load_id_lookup_idd("D:\\new.csv");
          return true;
        },
        [&] { return tables(IdParser::get_id_for_name_idd, true); }, nullptr, true, true},
       {"load_id_lookup_pmnu",
        [] {
          IdParser::load_id_lookup_pmnu("D:\\new.csv");
          return true;
        },
        [&] { return tables(IdParser::get_id_for_name_pmnu, true); }, nullptr, true, true}},
      [&](const Operation&) {
        Write("out.csv", old_file);
        IdParser::load_id_lookup_idd("D:\\old.csv");
        IdParser::load_id_lookup_pmnu("D:\\old.csv");
      },
      [&](const Operation& operation) {
        const std::string out = Read("out.csv");
        BOOST_TEST((out == old_file ||
                    (Is(operation, "create_id_lookup_file_idd") && out == dialogs) ||
                    (Is(operation, "create_id_lookup_file_pmnu") && out == menus)));
        BOOST_TEST(
            (tables(IdParser::get_id_for_name_idd, false) ||
             (Is(operation, "load_id_lookup_idd") && tables(IdParser::get_id_for_name_idd, true))));
        BOOST_TEST((tables(IdParser::get_id_for_name_pmnu, false) ||
                    (Is(operation, "load_id_lookup_pmnu") &&
                     tables(IdParser::get_id_for_name_pmnu, true))));
        BOOST_TEST(FilesBelow(dir.path()).size() == 5u);
      });
  IdParser::load_id_lookup_idd("D:\\no such file.csv");
  IdParser::load_id_lookup_pmnu("D:\\no such file.csv");
}

BOOST_AUTO_TEST_CASE(WebFormCipher) {
  namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;
  const std::string key = "0123456789abcdefghijkl";
  const std::string session = "ABCDEFGHIJKLMNOPQRSTUV";
  // A text beyond the short-string buffer, so the results are allocated.
  const std::string plain = "a plain text of forty-four bytes, say, here";
  const std::string cipher = TwoKeyWeb::quick_encode(key, session, plain);
  BOOST_TEST_REQUIRE(cipher.size() == 2 * plain.size());
  std::string out;
  char* block = nullptr;
  const auto none = [&] { return out.empty(); };
  FailEachOperation(
      {{"quick_encode",
        [&] { return !(out = TwoKeyWeb::quick_encode(key, session, plain)).empty(); },
        [&] { return out == cipher; }, none},
       {"encode", [&] { return !(out = TwoKeyWeb::encode(key, session, plain)).empty(); },
        [&] { return out == cipher; }, none},
       {"quick_decode",
        [&] { return !(out = TwoKeyWeb::quick_decode(key, session, cipher)).empty(); },
        [&] { return out == plain; }, none},
       {"decode", [&] { return !(out = TwoKeyWeb::decode(key, session, cipher)).empty(); },
        [&] { return out == plain; }, none},
       // A block, or none where memory runs out.
       {"dll_decode",
        [&] { return (block = dll_decode(session.c_str(), cipher.c_str())) != nullptr; }}},
      [&](const Operation&) {
        out = "old";
        block = nullptr;
      },
      [&](const Operation&) { std::free(block); });
}

BOOST_AUTO_TEST_CASE(ClipboardTexts) {
  namespace Clipboard = Wrenlib::Clipboard;
  tessaron_test::MemoryClipboard clipboard;
  const std::string text = "a clipboard text beyond the short buffer";
  const std::wstring wide = L"a clipboard text beyond the short buffer";
  std::string narrow_out;
  std::wstring wide_out;
  const auto untouched = [&] { return narrow_out == "old" && wide_out == L"old"; };
  FailEachOperation(
      {{"Copy", [&] { return Clipboard::Copy(text); }, [&] { return clipboard.text == text; }},
       {"CopyW", [&] { return Clipboard::CopyW(wide); }, [&] { return clipboard.text == text; }},
       {"Paste", [&] { return Clipboard::Paste(narrow_out); }, [&] { return narrow_out == text; },
        untouched},
       {"PasteW", [&] { return Clipboard::PasteW(wide_out); }, [&] { return wide_out == wide; },
        untouched},
       {"PasteIfFind", [&] { return Clipboard::PasteIfFind("short", narrow_out); },
        [&] { return narrow_out == text; }, untouched},
       {"ClearClipboard",
        [&] {
          Clipboard::ClearClipboard(nullptr);
          return !clipboard.has_text;
        }}},
      [&](const Operation& operation) {
        // The copies find another text there, the others this one.
        clipboard.has_text = true;
        clipboard.text = Is(operation, "Copy") || Is(operation, "CopyW") ? "previous" : text;
        narrow_out = "old";
        wide_out = L"old";
      });
}

BOOST_FIXTURE_TEST_CASE(CompressionAndArchives, tessaron_test::MappedDrive) {
  namespace Zlib = Wrenlib::Compress::Zlib;
  Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR);
  const std::vector<unsigned char> data(1000, 'z');
  unsigned char* packed = nullptr;
  const uint32_t packed_size = Zlib::Compress(data.data(), 1000, packed);
  BOOST_TEST_REQUIRE(packed_size > 4u);
  const std::vector<unsigned char> compressed(packed, packed + packed_size);
  delete[] packed;
  zipFile zip = zipOpen(dir.File("a.zip").c_str(), APPEND_STATUS_CREATE);
  BOOST_TEST_REQUIRE(zip != nullptr);
  zip_fileinfo info{};
  BOOST_TEST_REQUIRE(zipOpenNewFileInZip(zip, "a.txt", &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK);
  BOOST_TEST_REQUIRE(zipWriteInFileInZip(zip, data.data(), 1000) == ZIP_OK);
  BOOST_TEST_REQUIRE(zipCloseFileInZip(zip) == ZIP_OK);
  BOOST_TEST_REQUIRE(zipClose(zip, nullptr) == ZIP_OK);

  unsigned char* out = nullptr;
  uint32_t result = 0;
  const auto nothing = [&] { return result == 0 && out == nullptr; };
  FailEachOperation(
      {{"Compress", [&] { return (result = Zlib::Compress(data.data(), 1000, out)) != 0; },
        [&] { return result == packed_size; }, nothing},
       {"Decompress",
        [&] { return (result = Zlib::Decompress(compressed.data(), packed_size, out)) != 0; },
        [&] { return result == 1000u && out[999] == 'z'; }, nothing},
       {"TestZipFile", [&] { return Zlib::TestZipFile("D:\\a.zip", 0); }}},
      [&](const Operation&) {
        // The module is loaded again in every run, as on its first use.
        Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR);
        out = nullptr;
        result = 0;
      },
      [&](const Operation&) { delete[] out; });
  Wrenlib::Compress::SetModuleFolder("");
}

// The archive check where minizip's own allocations fail in turn: a run
// gives false or the archive's whole check, and leaves no descriptor open
// (FailEachAllocation looks), however far minizip got in opening it.
BOOST_FIXTURE_TEST_CASE(ArchiveCheckWhereMinizipRunsOut, tessaron_test::MappedDrive) {
  namespace Zlib = Wrenlib::Compress::Zlib;
  zipFile zip = zipOpen(dir.File("a.zip").c_str(), APPEND_STATUS_CREATE);
  BOOST_TEST_REQUIRE(zip != nullptr);
  const std::string data(1000, 'z');
  zip_fileinfo info{};
  for (const char* name : {"a.txt", "b.txt"}) {
    BOOST_TEST_REQUIRE(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK);
    BOOST_TEST_REQUIRE(zipWriteInFileInZip(zip, data.data(), 1000) == ZIP_OK);
    BOOST_TEST_REQUIRE(zipCloseFileInZip(zip) == ZIP_OK);
  }
  BOOST_TEST_REQUIRE(zipClose(zip, nullptr) == ZIP_OK);
  // Loaded before its allocations are made to fail, and kept loaded.
  Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR);
  BOOST_TEST_REQUIRE(Zlib::TestZipFile("D:\\a.zip", 0));
  FailEachAllocation(
      tessaron_test::FailingAllocations::Source{"libminizip"}, [] {},
      [] { return Zlib::TestZipFile("D:\\a.zip", 0); },
      [](bool ok, bool failed) {
        if (!failed) BOOST_TEST(ok);
      });
  Wrenlib::Compress::SetModuleFolder("");
}

namespace {

// The browser's working folder in fast storage: its request and result
// files are written in every run. The browser ends without a result, so
// that the runs of a call failing after it started read none: the reading
// of a result is the row of processResult. It is a program that ends at
// once (true) in place of the fake browser program, as it is started
// hundreds of times.
struct FastBrowserFixture : tessaron_test::BrowserFixture {
  FastBrowserFixture() : BrowserFixture(tessaron_test::MemoryBackedParent()) {
    const std::string program = dir.File("app/TSBrowser.WPF/TSBrowser.WPF.exe");
    std::filesystem::copy_file("/bin/true", program,
                               std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(BrowserRequestsAndResults, FastBrowserFixture) {
  using namespace Wrenlib::Browser;
  OpenRegistryStores();
  std::optional<GeneralInput> input(std::in_place, L"title", 0, L"https://u.test/", L"", work,
                                    false);
  GeneralResult result;
  ShowroomResult showroom;
  // The browser program: a file that exists.
  const std::wstring program =
      platform::FromNativePathW(dir.File("app/TSBrowser.WPF/TSBrowser.WPF.exe"));
  std::wstring text;
  const std::wstring session = input->sessionID;
  const std::string stem = work_native + "/" + TypesDll::Convert::UTF16ToUTF8(session);
  const std::string request = stem + "_in.xml";
  const std::string answer = stem + "_result.xml";
  const auto no_text = [&] { return text.empty() || text == L"old"; };
  const std::wstring command_line =
      L"7 0 " + BrowserInput::getWithQuotes(work + L"\\" + session + L"_in.xml") + L" " +
      BrowserInput::getWithQuotes(work + L"\\" + session + L"_result.xml") + L" " + session;
  FailEachOperation(
      {{"getExecutablePath", [&] { return !(text = BrowserInput::getExecutablePath()).empty(); },
        [&] { return text.find(L"TSBrowser.WPF.exe") != std::wstring::npos; }, no_text},
       {"getWithQuotes", [&] { return !(text = BrowserInput::getWithQuotes(L"a\\b")).empty(); },
        [&] { return text == L"\"a\\\\b\""; }, no_text},
       {"getInputFileName", [&] { return !(text = input->getInputFileName()).empty(); },
        [&] { return text == work + L"\\" + session + L"_in.xml"; }, no_text},
       {"getResultFileName", [&] { return !(text = input->getResultFileName()).empty(); },
        [&] { return text == work + L"\\" + session + L"_result.xml"; }, no_text},
       {"generateInputFile", [&] { return !(text = input->generateInputFile()).empty(); },
        [&] { return ReadFileBytes(request).find("<sessionID>") != std::string::npos; }, no_text},
       // The command line names the request and the result, each whole.
       {"getParamString", [&] { return !(text = input->getParamString()).empty(); },
        [&] { return text == command_line; }, no_text},
       // A browser that gives no result: false in every run.
       {"callBrowser", [&] { return input->callBrowser(result); }, nullptr, nullptr, false},
       {"processResult", [&] { return result.processResult(*input); },
        [&] { return result.selectedButton == 3; }},
       // A result that names a file: its path whole, and whether it exists.
       {"processResult (a file)", [&] { return showroom.processResult(*input); },
        [&] { return showroom.downloaded == program && showroom.exists; }}},
      [&](const Operation& operation) {
        result = GeneralResult();
        showroom = ShowroomResult();
        text = L"old";
        std::filesystem::remove(answer);
        if (Is(operation, "processResult")) {
          WriteFileBytes(answer,
                         "<generalResult><selectedButton>3</selectedButton></generalResult>");
        }
        if (Is(operation, "processResult (a file)")) {
          WriteFileBytes(answer, "<showroomResult><downloaded>" +
                                     TypesDll::Convert::UTF16ToUTF8(program) +
                                     "</downloaded><url>u</url></showroomResult>");
        }
        WriteFileBytes(request, "old request");
      },
      [&](const Operation&) {
        // The request file holds the old request or a whole new one (or is
        // gone with a processed result), and nothing but the two files of
        // the session is left.
        if (std::filesystem::exists(request)) {
          const std::string written = ReadFileBytes(request);
          BOOST_TEST(
              (written == "old request" || written.find("</browserData>") != std::string::npos));
        }
        for (const std::string& name : FilesBelow(work_native)) {
          BOOST_TEST((name == std::filesystem::path(request).filename().string() ||
                      name == std::filesystem::path(answer).filename().string()));
        }
      });
  // The 3D Warehouse start page of the setting, whole, or no page.
  const std::string root = "Software\\Velorin\\MemoryTest\\";
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, root + "Browser",
                                                "Trimble3DWarehouseStartPage",
                                                "https://start.test/a page of its own", 0));
  TypesDll::Registry::setRegistryRoot(root);
  FailEachOperation(
      {{"getStartPage", [&] { return !(text = Trimble3DWarehouseInput::getStartPage()).empty(); },
        [&] { return text == L"https://start.test/a page of its own"; }, no_text}},
      [&](const Operation&) { text = L"old"; });
  TypesDll::Registry::setRegistryRoot("");
  // The object's going cleans its session's cache folder, or leaves it
  // where memory runs out; it never throws.
  FailEachOperation({{"~BrowserInput",
                      [&] {
                        input.reset();
                        return true;
                      }}},
                    [&](const Operation&) { input.emplace(L"t", 0, L"u", work, work, false); });
}

namespace {

// The fields of a loaded record, for comparing two loads.
auto FieldsOf(const Telemetrics::CommandDataRecord& record) {
  return std::tie(record.name, record.uid, record.source, record.startTime, record.endTime,
                  record.sessionId);
}

auto FieldsOf(const Telemetrics::UserDataRecord& record) {
  return std::tie(record.userId, record.platform, record.appVersion, record.license,
                  record.loggedIn, record.sessionId, record.serialNumber);
}

auto FieldsOf(const Telemetrics::SessionDataRecord& record) {
  return std::tie(record.sessionId, record.sessionStart, record.sessionEnd, record.idleTime,
                  record.crashState, record.processId, record.idleTimes);
}

template <typename Record>
bool SameRecords(const std::vector<Record>& one, const std::vector<Record>& other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [](const Record& a, const Record& b) { return FieldsOf(a) == FieldsOf(b); });
}

bool SameRecords(const Telemetrics::TelemetricRecords& one,
                 const Telemetrics::TelemetricRecords& other) {
  return SameRecords(one.commands, other.commands) && one.dialogs.size() == other.dialogs.size() &&
         one.fileOperations.size() == other.fileOperations.size() &&
         SameRecords(one.userData, other.userData) && SameRecords(one.sessions, other.sessions);
}

// Whether `got` holds what `load` gives with memory, loaded at the first
// check: the store does not change while a loader's row runs.
template <typename Records>
std::function<bool()> LoadsAs(const Records& got, Records (*load)()) {
  auto loaded = std::make_shared<std::optional<Records>>();
  return [&got, load, loaded] {
    if (!*loaded) *loaded = load();
    return SameRecords(got, **loaded);
  };
}

}  // namespace

// Every recording call leaves its record in the store when nothing failed,
// also in the call after one that ran out of memory: the stage of each row
// removes what the call writes, so that the record found afterwards is the
// call's own. The loaders give what a load with memory gives, or nothing.
BOOST_FIXTURE_TEST_CASE(UsageRecording, tessaron_test::RecordingFixture) {
  using namespace Telemetrics;
  using tessaron_test::FakeNow;
  // The table writes the registry thousands of times.
  const tessaron_test::TempRegistry fast_registry(tessaron_test::MemoryBackedParent());
  OpenRegistryStores();
  // Every argument is made before the runs: only the call may allocate.
  std::string dialog = "Open";
  const std::string command = "ID_LONG;COMMAND#NAME";
  const std::string cleaned = "ID_LONGCOMMANDNAME";
  const std::string hotkey = "ID_HOTKEY_COMMAND";
  const std::wstring licence = L"a licence text of some length";
  const std::string user = "a user identifier of some length";
  const std::string serial = "a serial number of some length";
  const std::string application = "An application name";
  const std::wstring file = L"D:\\model.tsq";
  const int32_t numbers[] = {1, 2, 3};
  const auto running = [](std::vector<uint32_t>& ids) { ids = {7, 8, 9}; };
  Telemetrics::set_process_getter(running);
  char system_name[56];
  char system_version[56];
  BOOST_TEST_REQUIRE(Wrenlib::System::GetWinVer(system_name, system_version));
  const std::string platform_text = std::string(system_name) + " - " + system_version;
  // The user data of this session.
  const auto own_user_data = [this] {
    for (const UserDataRecord& record : load_user_data()) {
      if (record.sessionId == session) return record;
    }
    return UserDataRecord();
  };
  const auto recorded_platform = [&] { return own_user_data().platform; };
  // Values below the session key (keys starting with "\" below the
  // telemetry root): whether there is one, the number it holds (-1 for
  // none), and taking one or a whole key away.
  const auto has = [this](const std::wstring& key, const std::wstring& name) {
    return Get(key, name).status == platform::ERROR_SUCCESS;
  };
  const auto number = [this](const std::wstring& key, const std::wstring& name) {
    const tessaron_test::Stored stored = Get(key, name);
    return stored.status == platform::ERROR_SUCCESS ? stored.Number() : -1;
  };
  const auto forget = [this](const std::wstring& key, const std::wstring& name) {
    TypesDll::Registry::DeleteValue(platform::HKEY_CURRENT_USER, Path(key), name);
  };
  const auto forget_key = [this](const std::wstring& key) {
    TypesDll::Registry::DeleteKey(platform::HKEY_CURRENT_USER, Path(key));
  };
  // A finished session of another instance under `date`, which starts an
  // hour into the day `days` after 2026-03-01 and ends at ten.
  const auto finished_session = [this](const std::wstring& date, int days) {
    const int64_t day = 1772323200 + days * 86400;
    const std::wstring data = L"\\dates\\" + date + L"\\OTHER0000000000000000\\Session data";
    PutQword(data, L"Q Started program", day + 3600);
    PutQword(data, L"Q Closed program", day + 36000);
    PutDword(data, L"Process ID", 4321);
  };
  const std::wstring command_record = L"Commands\\ID_LONGCOMMANDNAME\\5";
  const std::wstring last_record = L"Commands\\LAST_COMMAND\\7";
  const std::wstring hotkey_record = L"Commands\\ID_HOTKEY_COMMAND\\6";
  const std::wstring dialog_record = L"Dialogs\\Open\\9";
  const std::wstring load_record = L"File operations\\model.tsq\\10";
  const std::wstring second_record = L"File operations\\model.tsq\\11";
  const std::wstring running_entry = tessaron_test::Wide(session);
  std::size_t queued = 0;
  std::vector<CommandDataRecord> commands;
  std::vector<UserDataRecord> users;
  std::vector<SessionDataRecord> sessions;
  TelemetricRecords records;
  // The one record of a sign-in, started and ended now.
  const auto signed_in = [] {
    const std::vector<CommandDataRecord> found = Commands("Sign in");
    return found.size() == 1 && found[0].startTime == FakeNow() && found[0].endTime == FakeNow();
  };
  // A recording function gives no result: true when it returned. Its
  // effect is there when nothing failed; a failed allocation may leave it
  // undone, or done in part.
  const auto effect = [](const char* name, const std::function<void()>& record,
                         const std::function<bool()>& whole) {
    Operation operation{name, [record] {
                          record();
                          return true;
                        }};
    operation.whole = whole;
    operation.partial = true;
    return operation;
  };
  // What each row's stage adds to the common one.
  const std::map<std::string, std::function<void()>> stages = {
      {"add_session_start (initialising)",
       [&] {
         forget(L"Session data", L"Q Started program");
         forget(L"\\Running sessions", running_entry);
       }},
      {"add_command", [&] { forget_key(L"Commands\\ID_LONGCOMMANDNAME"); }},
      {"add_command_if_hotkey_recording_active",
       [&] {
         activate_hotkey_recording();
         forget_key(L"Commands\\ID_HOTKEY_COMMAND");
       }},
      {"set_command_end_time", [&] { forget(command_record, L"Q EndTime"); }},
      {"last_command_ended",
       [&] {
         add_command(TOOLBAR, "LAST_COMMAND", 7);
         forget(last_record, L"Q EndTime");
         queued = pending_commands().size();
       }},
      {"start_sign_in", [&] { forget_key(L"Commands\\Sign in"); }},
      {"finish_sign_in",
       [&] {
         forget_key(L"Commands\\Sign in");
         start_sign_in(USER_SIGN_IN);
         for (const CommandDataRecord& record : Commands("Sign in")) {
           forget(L"Commands\\Sign in\\" + std::to_wstring(record.uid), L"Q EndTime");
         }
       }},
      {"add_dialog", [&] { forget_key(L"Dialogs\\Open"); }},
      {"set_dialog_end_time",
       [&] {
         forget(dialog_record, L"Q EndTime");
         forget(dialog_record, L"ReturnId");
       }},
      {"add_file_operation (load flag)", [&] { forget_key(load_record); }},
      {"add_file_operation (complexity)", [&] { forget_key(second_record); }},
      {"set_file_operation_end_time_and_complexity", [&] { forget_key(load_record); }},
      {"set_file_operation_end_time", [&] { forget(second_record, L"Q EndTime"); }},
      {"add_license", [&] { forget(L"User data", L"License"); }},
      {"add_user_id",
       [&] {
         forget(L"User data", L"User ID");
         forget(L"User data", L"IS LOGGED IN");
       }},
      {"add_serial_number", [&] { forget(L"User data", L"Serial number"); }},
      {"add_version", [&] { forget(L"User data", L"App version"); }},
      {"add_platform", [] { telemetry_store().add_platform("old"); }},
      {"add_pid_to_session", [&] { forget(L"Session data", L"Process ID"); }},
      // Long enough since the last activity to count as idle. Each idle
      // period is a key of its own: one is kept, as every later row reads
      // them all.
      {"reset_session_idle_time",
       [&] {
         FakeNow() += 20;
         forget(L"Session data", L"Idle Time");
         forget_key(L"Session data\\Idle times");
       }},
      {"refresh_running_processes",
       [&] {
         set_process_getter([](std::vector<uint32_t>& ids) { ids = {1}; });
         RefreshRunningProcesses();
         set_process_getter(running);
       }},
      {"add_session_end",
       [&] {
         PutDword(L"\\Running sessions", running_entry, 1234);
         forget(L"Session data", L"Q Closed program");
       }},
      {"add_crash",
       [&] {
         forget(L"Session data", L"Crash state");
         forget(L"Session data", L"Q Closed program");
       }},
      {"clear_daily_telemetry", [&] { finished_session(L"2026.03.01", 0); }},
      {"clear", [&] { finished_session(L"2026.03.02", 1); }},
  };
  bool first = true;
  FailEachOperation(
      {// The first call of a process makes and opens the store.
       effect(
           "add_session_start (initialising)", [] { add_session_start(); },
           [&] {
             return number(L"Session data", L"Q Started program") == FakeNow() &&
                    has(L"\\Running sessions", running_entry);
           }),
       effect(
           "add_command", [&] { add_command(TOOLBAR, command, 5); },
           [&] {
             const auto pending = pending_commands();
             return number(command_record, L"Source") == TOOLBAR &&
                    number(command_record, L"Q StartTime") == FakeNow() && !pending.empty() &&
                    pending.back() == std::make_pair(cleaned, 5);
           }),
       // The loaders while the store holds little: nothing, or all of it.
       {"load_command_data",
        [&] {
          commands = load_command_data();
          return !commands.empty();
        },
        LoadsAs(commands, &load_command_data)},
       {"load_dialog_data", [] { return load_dialog_data().empty(); }},
       {"load_file_operation_data", [] { return load_file_operation_data().empty(); }},
       {"load_user_data",
        [&] {
          users = load_user_data();
          return users.size() == 1;
        },
        LoadsAs(users, &load_user_data)},
       {"load_session_data",
        [&] {
          sessions = load_session_data();
          return !sessions.empty();
        },
        LoadsAs(sessions, &load_session_data)},
       {"load_telemetric_data_for_current_session",
        [&] {
          records = load_telemetric_data_for_current_session();
          return !records.commands.empty();
        },
        LoadsAs(records, &load_telemetric_data_for_current_session)},
       {"getCrashedInstance", [] { return !getCrashedInstance().crashed; }},
       {"get_used_uids", [] { return get_used_uids().count(5) == 1; }},
       effect(
           "add_command_if_hotkey_recording_active",
           [&] { add_command_if_hotkey_recording_active(hotkey, 6); },
           [&] {
             return number(hotkey_record, L"Source") == HOTKEY &&
                    number(hotkey_record, L"Q StartTime") == FakeNow();
           }),
       effect(
           "set_command_end_time", [&] { set_command_end_time(cleaned, 5); },
           [&] { return number(command_record, L"Q EndTime") == FakeNow(); }),
       effect(
           "last_command_ended", [] { last_command_ended(); },
           [&] {
             return number(last_record, L"Q EndTime") == FakeNow() &&
                    pending_commands().size() == queued - 1;
           }),
       effect(
           "start_sign_in", [] { start_sign_in(USER_SIGN_IN); }, signed_in),
       effect(
           "finish_sign_in", [] { finish_sign_in(); }, signed_in),
       effect(
           "add_dialog", [&] { add_dialog(COMMAND, 120, 9, dialog); },
           [&] {
             return number(dialog_record, L"Source") == COMMAND &&
                    number(dialog_record, L"Q StartTime") == FakeNow();
           }),
       effect(
           "set_dialog_end_time", [&] { set_dialog_end_time(120, dialog, 1); },
           [&] {
             return number(dialog_record, L"Q EndTime") == FakeNow() &&
                    number(dialog_record, L"ReturnId") == 1;
           }),
       effect(
           "add_file_operation (load flag)", [&] { add_file_operation(file, true, 10); },
           [&] {
             return number(load_record, L"IsFileLoad") == 1 &&
                    number(load_record, L"Q StartTime") == FakeNow();
           }),
       effect(
           "add_file_operation (complexity)",
           [&] {
             add_file_operation(file, FileComplexity{1, 2, 3, 4}, 11, true);
           },
           [&] {
             return number(second_record, L"Q StartTime") == FakeNow() &&
                    number(second_record, L"Materials") == 1 &&
                    number(second_record, L"Solids") == 2 && number(second_record, L"Faces") == 3 &&
                    number(second_record, L"Edges") == 4;
           }),
       // The file does not exist: its size is a REG_DWORD 0.
       effect(
           "set_file_operation_end_time_and_complexity",
           [&] {
             set_file_operation_end_time_and_complexity(file, FileComplexity{5, 6, 7, 8});
           },
           [&] {
             return number(load_record, L"Q EndTime") == FakeNow() &&
                    number(load_record, L"Materials") == 5 && number(load_record, L"Solids") == 6 &&
                    number(load_record, L"Faces") == 7 && number(load_record, L"Edges") == 8 &&
                    Get(load_record, L"FileSize").type == platform::REG_DWORD &&
                    number(load_record, L"FileSize") == 0;
           }),
       effect(
           "set_file_operation_end_time", [&] { set_file_operation_end_time(file, true); },
           [&] { return number(second_record, L"Q EndTime") == FakeNow(); }),
       effect(
           "add_license", [&] { add_license(licence); },
           [&] { return own_user_data().license == licence; }),
       effect(
           "add_user_id", [&] { add_user_id(user); },
           [&] {
             const UserDataRecord recorded = own_user_data();
             return recorded.userId == user && recorded.loggedIn;
           }),
       effect(
           "add_serial_number", [&] { add_serial_number(serial); },
           [&] { return own_user_data().serialNumber == serial; }),
       effect(
           "add_version", [&] { add_version(application, numbers, 3, 45); },
           [&] { return own_user_data().appVersion == application + " - 1.2.3 - 45"; }),
       // The platform the system names, or none where memory runs out.
       effect(
           "add_platform", [] { add_platform(); },
           [&] { return recorded_platform() == platform_text; }),
       effect(
           "add_pid_to_session", [] { add_pid_to_session(1234); },
           [&] { return number(L"Session data", L"Process ID") == 1234; }),
       effect(
           "reset_session_idle_time", [] { reset_session_idle_time(); },
           [&] {
             return number(L"Session data", L"Idle Time") >= 20 &&
                    KeyExists(L"Session data\\Idle times");
           }),
       effect(
           "refresh_running_processes", [] { refresh_running_processes(); },
           [] {
             std::vector<uint32_t> ids = running_processes();
             std::sort(ids.begin(), ids.end());
             return ids == std::vector<uint32_t>{7, 8, 9};
           }),
       {"create_uid", [] { return create_uid() > 0; }},
       effect(
           "add_session_end", [] { add_session_end(); },
           [&] {
             return number(L"Session data", L"Q Closed program") == FakeNow() &&
                    number(L"Session data", L"Crash state") == NO_CRASH &&
                    !has(L"\\Running sessions", running_entry);
           }),
       effect(
           "add_crash", [] { add_crash(false); },
           [&] {
             return number(L"Session data", L"Crash state") == DETECTED_CRASH &&
                    number(L"Session data", L"Q Closed program") == FakeNow();
           }),
       // The day of the other instance's finished session goes; the own
       // session stays.
       effect(
           "clear_daily_telemetry", [] { clear_daily_telemetry("2026.03.01"); },
           [&] { return !KeyExists(L"\\dates\\2026.03.01") && KeyExists(L""); }),
       effect(
           "clear", [] { clear(); },
           [&] { return !KeyExists(L"\\dates\\2026.03.02") && KeyExists(L""); })},
      [&](const Operation& operation) {
        if (first) clean_up();
        first = first && Is(operation, "add_session_start (initialising)");
        deactivate_hotkey_recording();
        const auto stage = stages.find(operation.name);
        if (stage != stages.end()) stage->second();
      },
      [&](const Operation& operation) {
        if (Is(operation, "add_platform")) {
          const std::string recorded = recorded_platform();
          BOOST_TEST((recorded == "old" || recorded == platform_text), recorded);
        }
      });
}

BOOST_AUTO_TEST_CASE(RevitLookUps) {
  namespace DB = Revit::DB;
  std::wstring label;
  std::wstring wide_name;
  std::string name;
  DB::BuiltInParameterGroup group{};
  ElemTipusa kind = 0;
  // Each table is filled on its first use, which the first runs make fail.
  FailEachOperation(
      {{"FindInParameterGroups",
        [&] { return DB::FindInParameterGroups(DB::BuiltInParameterGroup{-5000195}, label); },
        [&] { return label.size() > 15; }, [&] { return label == L"old"; }},
       {"GetParameterFromString", [&] { return DB::GetParameterFromString("PG_GEOMETRY", group); },
        [&] { return group == DB::BuiltInParameterGroup{-5000101}; },
        [&] { return group == DB::BuiltInParameterGroup{1}; }},
       {"GetParameterName",
        [&] { return !(wide_name = DB::GetParameterName(DB::ParameterType{115})).empty(); },
        [&] { return wide_name == L"HVAC_AIR_FLOW"; }, [&] { return wide_name.empty(); }},
       {"GetParameterNameUTF8",
        [&] { return !(name = DB::GetParameterNameUTF8(DB::ParameterType{115})).empty(); },
        [&] { return name == "HVAC_AIR_FLOW"; }, [&] { return name.empty(); }},
       // Its table's thousand rows are one loop: every 25th allocation.
       {"FindCategories",
        [&] {
          DB::FindCategories("OST_Walls", kind);
          return kind != 0;
        },
        [&] { return kind == 27; }, [&] { return kind == 0; }, true, false, 25}},
      [&](const Operation&) {
        label = L"old";
        group = DB::BuiltInParameterGroup{1};
        wide_name = L"old";
        name = "old";
        kind = 5;
      });
}

BOOST_FIXTURE_TEST_CASE(DictionaryReplyCacheOperations, tessaron_test::CacheFolderFixture) {
  OpenRegistryStores();
  const std::wstring key = L"class_http://d.test/dict/1";
  const std::wstring uri = L"http://d.test/dict/1";
  const std::wstring reply = L"a reply text longer than the short buffer";
  const std::wstring old_reply = L"the old reply text, also a long one";
  const std::string entry =
      NativeCache(TypesDll::Convert::UTF16ToUTF8(bSDD::cacheFileStem(key)) + ".json");
  bSDD::DictionaryResponseContract_v1 dictionaries;
  dictionaries.dictionaries.resize(1);
  dictionaries.dictionaries[0].uri = uri;
  dictionaries.dictionaries[0].lastUpdatedUtc = L"2026-03-02T00:00:00Z";
  std::wstring held;
  bSDD::CachedReply cached;
  const auto miss = [&] { return held == L"old" && cached.Text().empty(); };
  const auto entry_gone = [&] { return !std::filesystem::exists(entry); };
  // The saves and the invalidations give no result: true when they
  // returned, and their effect is there when nothing failed.
  FailEachOperation(
      {{"loadCachedReply", [&] { return bSDD::loadCachedReply(key, held); },
        [&] { return held == old_reply; }, miss},
       {"loadCachedReply (bytes)", [&] { return bSDD::loadCachedReply(key, cached); },
        [&] { return cached.Text() == old_reply; }, miss},
       {"saveCachedReply",
        [&] {
          bSDD::saveCachedReply(key, reply);
          return true;
        },
        [&] { return ReadFileBytes(entry) == TypesDll::Convert::UTF16ToUTF8(reply); }, nullptr,
        true, true},
       {"updateDictionaryTimes",
        [&] {
          bSDD::updateDictionaryTimes(dictionaries);
          return true;
        },
        entry_gone, nullptr, true, true},
       {"invalidateDictionaryCache",
        [&] {
          bSDD::invalidateDictionaryCache(uri);
          return true;
        },
        entry_gone, nullptr, true, true}},
      [&](const Operation&) {
        bSDD::internal::ResetReplyCache();
        std::filesystem::create_directories(NativeCache());
        WriteFileBytes(entry, TypesDll::Convert::UTF16ToUTF8(old_reply));
        WriteFileBytes(NativeCache("times.dat"), "http://d.test/dict/1\n2026-03-01T00:00:00Z");
        held = L"old";
        cached = bSDD::CachedReply();
      },
      [&](const Operation&) {
        // The entry file holds the old reply or the new one, or is gone by
        // an invalidation; the times file the old times or the new.
        const std::string bytes = ReadFileBytes(entry);
        BOOST_TEST((bytes.empty() || bytes == TypesDll::Convert::UTF16ToUTF8(old_reply) ||
                    bytes == TypesDll::Convert::UTF16ToUTF8(reply)));
        const std::string times = ReadFileBytes(NativeCache("times.dat"));
        BOOST_TEST((times.find("2026-03-01") != std::string::npos ||
                    times.find("2026-03-02") != std::string::npos));
        // A new time is recorded only once the entry it makes stale is gone:
        // one left behind with it would never be invalidated again.
        if (times.find("2026-03-02") != std::string::npos) BOOST_TEST(bytes.empty());
        for (const std::string& name : CacheFiles()) {
          BOOST_TEST(
              (name == "times.dat" || name == std::filesystem::path(entry).filename().string()));
        }
      });
}

namespace {

// A small old machine: 4 GiB of memory, 1 GiB free everywhere, Windows 7.
bool SmallMemory(platform::MEMORYSTATUSEX* status) {
  status->ullTotalPhys = uint64_t{4} << 30;
  return true;
}
bool LittleSpace(const std::string&, uint64_t* free) {
  *free = uint64_t{1} << 30;
  return true;
}
bool OldWindows(platform::OsVersion* version) {
  *version = platform::OsVersion{2, 6, 1, 7601};
  return true;
}
bool UnknownWindows(platform::OsVersion* version) {
  *version = platform::OsVersion{2, 99, 0, 1};
  return true;
}
// Windows 10, read from a version text as the system's own source reads its
// kernel's: the query allocates.
bool ParsedWindows10(platform::OsVersion* version) {
  *version = platform::ParseKernelRelease(std::string("10.0.19045 and a long build text"));
  version->family = 2;
  return true;
}

}  // namespace

BOOST_FIXTURE_TEST_CASE(SystemQueriesAndDiagnostics, tessaron_test::MappedDrive) {
  namespace System = Wrenlib::System;
  namespace Diag = Wrenlib::Diagnostics;
  tessaron_test::TempRegistry registry;
  OpenRegistryStores();
  tessaron_test::UseFolderValues(
      "Software\\Velorin\\MemoryTest\\",
      {{"COMMONAPPDATADIR", "D:\\common"}, {"USERAPPDATADIR", "D:\\user"}});
  Diag::internal::Probes probes;
  probes.memoryStatus = &SmallMemory;
  probes.freeSpace = &LittleSpace;
  const Diag::internal::Probes previous_probes = Diag::internal::SetProbes(probes);
  const platform::OsVersionSource previous_version = platform::SetOsVersionSource(&OldWindows);
  const uint32_t own = static_cast<uint32_t>(::getpid());
  // The system may cut a process name short.
  const std::wstring own_name = L"Wrenlib_OutOf.*";
  const std::wstring set_name = L"a computer name beyond the short buffer";
  const std::wstring command_line = L"/bin/true";
  wchar_t wide_name[56];
  wchar_t wide_version[56];
  char name[56];
  char version[56];
  std::vector<uint32_t> ids;
  std::wstring computer;
  std::unique_ptr<Diag::BaseEntry> entry;
  // The collector lives for the process: made here, where nothing fails.
  Diag::getGlobalCollector();
  FailEachOperation(
      {{"GetWinVer (wide)", [&] { return System::GetWinVer(wide_name, wide_version); },
        [&] { return std::wstring(wide_name) == L"Windows 7"; }},
       // A version the table does not name: the longest name.
       {"GetWinVer (narrow)", [&] { return System::GetWinVer(name, version); },
        [&] {
          return std::string(name) == "unknown Windows version" && std::string(version) == "99.0.1";
        }},
       {"IsWindows10OrGreater", [] { return !System::IsWindows10OrGreater(); }},
       // A few allocations for each running process: every 5th.
       {"getRunningProcessPIDS",
        [&] { return !(ids = System::getRunningProcessPIDS(own_name, false)).empty(); },
        [&] { return std::find(ids.begin(), ids.end(), own) != ids.end(); }, nullptr, true, false,
        5},
       {"getProcessStartTime", [] { return System::getProcessStartTime(::getpid()) > 0; }},
       {"setComputerName",
        [&] {
          System::setComputerName(set_name);
          return true;
        }},
       {"getComputerName", [&] { return !(computer = System::getComputerName()).empty(); },
        [&] { return computer == set_name; }},
       {"CreateProc", [&] { return System::CreateProc(command_line, true); }},
       {"NotEnoughRAM::generateError",
        [&] { return (entry.reset(Diag::NotEnoughRAM::generateError()), entry != nullptr); },
        [&] { return entry->key == "TOTAL"; }},
       {"NotEnoughDrive::generateError",
        [&] { return (entry.reset(Diag::NotEnoughDrive::generateError()), entry != nullptr); },
        [&] { return entry->key == "USER"; }},
       // A finding names the version; one that cannot be made is none.
       {"Windows::generateError",
        [&] { return (entry.reset(Diag::Windows::generateError()), entry != nullptr); },
        [&] { return entry->message == L"Windows version: Windows 7 6.1.7601"; }},
       // Windows 10 is never a finding, however the query fares.
       {"Windows::generateError (Windows 10)",
        [&] { return (entry.reset(Diag::Windows::generateError()), entry == nullptr); }, nullptr,
        [&] { return entry == nullptr; }},
       {"doQuickTest",
        [] {
          Diag::doQuickTest();
          return !Diag::getGlobalCollector().empty();
        }}},
      [&](const Operation& operation) {
        entry.reset();
        platform::SetOsVersionSource(Is(operation, "Windows::generateError (Windows 10)")
                                         ? &ParsedWindows10
                                     : Is(operation, "GetWinVer (narrow)") ? &UnknownWindows
                                                                           : &OldWindows);
      });
  System::internal::ForgetComputerName();
  platform::SetOsVersionSource(previous_version);
  Diag::internal::SetProbes(previous_probes);
  tessaron_test::ForgetFolderValues();
}

// Copying the built files of a project raises nothing: a walk cut short
// keeps the whole entries it made, and gives true once it had found the
// project.
BOOST_AUTO_TEST_CASE(DependencyCopying) {
  const tessaron_test::ScratchTree tree(tessaron_test::MemoryBackedParent());
  tree.Write("src/proj/packages.config", "<packages/>");
  tree.Write("src/proj/.NetAssemblyDeployFile.txt",
             TypesDll::Convert::UTF16ToUTF8(tree.Path("deploy")));
  tree.Write("src/proj/bin/Release/one.txt", "1");
  tree.Write("src/proj/bin/Release/two.txt", "2");
  const Wrenlib::Check::cdf_params params{tree.Path("src"), true};
  std::string whole;
  BOOST_REQUIRE(Wrenlib::Check::copyDependentFiles(params, whole));
  BOOST_REQUIRE(whole.find("two.txt... ok") != std::string::npos);
  std::string report;
  FailEachAllocation([&] { report = "old"; },
                     [&] { return Wrenlib::Check::copyDependentFiles(params, report); },
                     [&](bool ok, bool failed) {
                       BOOST_TEST_REQUIRE(report.compare(0, 3, "old") == 0);
                       const std::string made = report.substr(3);
                       BOOST_TEST(whole.compare(0, made.size(), made) == 0);
                       if (!ok) BOOST_TEST(made.empty());
                       if (!failed) BOOST_TEST((ok && made == whole));
                     });
}

// The property sets of a class are made whole or not at all, and nothing
// is raised.
BOOST_AUTO_TEST_CASE(ClassPropertySets) {
  std::vector<bSDD::ClassProperty> properties(3);
  for (std::size_t i = 0; i < properties.size(); ++i) {
    properties[i].name = L"a property beyond the short text " + std::to_wstring(i);
    properties[i].propertySet = i == 2 ? L"Pset_Other" : L"Pset_Common";
    properties[i].dataType = L"real";
    properties[i].allowedValues.resize(2);
    properties[i].allowedValues[0].value = L"an allowed value beyond the short text";
    properties[i].allowedValues[1].sortNumber = 3;
    properties[i].units = {L"mm", L"cm"};
  }
  std::optional<TypesDll::Property::Sets> sets;
  FailEachAllocation([&] { sets = TypesDll::Property::Sets(); },
                     [&] {
                       sets = bSDD::Interface::classPropertySets(properties);
                       return sets.has_value();
                     },
                     [&](bool ok, bool failed) {
                       if (!failed) BOOST_TEST(ok);
                       if (!ok) return;
                       BOOST_TEST(sets->sets.size() == 2u);
                       std::size_t held = 0;
                       for (const auto& set : sets->sets) {
                         held += set.second.properties.size();
                         for (const auto& property : set.second.properties) {
                           BOOST_TEST(property.value.allowedValues.size() == 3u);
                           BOOST_TEST(property.value.unit == L"cm");
                         }
                       }
                       BOOST_TEST(held == 3u);
                     });
}

BOOST_AUTO_TEST_CASE(TextureChecksOfMaterialsAndTemplates) {
  namespace Check = Wrenlib::Check;
  using Names = std::set<std::wstring>;
  const tessaron_test::ScratchTree tree(tessaron_test::MemoryBackedParent());
  tree.Write("mat/wall.mtr", "<bitmapfile>Brick.jpg</bitmapfile><bitmapfile>gone.png</bitmapfile>");
  tree.Write("mat/wall.tex/brick.jpg", "b");
  // The template's one missing texture is nowhere to be had: the check
  // copies nothing (each copy is synced to the disk, in every run).
  tree.Write("tpl/house/a.set", "m_strFile=\"lost.png\"");
  tree.Folder("tpl/house.tex");
  tree.Write("tpl/other/roof.png", "r");
  tree.Folder("bump");
  Names missing;
  Check::TextureFileMap files;
  // Every argument is made before the runs: only the call may allocate.
  const std::wstring material = tree.Path("mat/wall.mtr");
  const std::wstring material_textures = tree.Path("mat/wall.tex");
  const std::wstring templates = tree.Path("tpl");
  const std::wstring house_textures = tree.Path("tpl/house.tex");
  const std::wstring materials = tree.Path("mat");
  const std::wstring bump = tree.Path("bump");
  const Names extensions = {L"mtr"};
  const Names wanted = {L"roof.png", L"lost.png"};
  const Check::TextureFileMap map{
      {L"roof.png", TypesDll::File::to_lower(tree.Path("tpl/other/roof.png"))}};
  const std::function<std::wstring()> texture_folder = [&] { return material_textures; };
  // The checks take their folder by value: a copy made before each run.
  std::wstring folder;
  // True only with the whole answer: a file that cannot be read, a folder
  // that cannot be walked for want of memory is no unreadable file, no
  // folder without entries.
  FailEachOperation(
      {{"searchingForMissingTextures",
        [&] {
          return Check::searchingForMissingTextures(material, extensions, texture_folder, missing);
        },
        [&] { return missing == Names{L"gone.png"}; }},
       {"collectAllTextureFiles",
        [&] { return Check::collectAllTextureFiles(templates, bump, files); },
        [&] { return files.size() == 1; }},
       {"copyMissingTemplateTextures",
        [&] { return Check::copyMissingTemplateTextures(house_textures, wanted, map, missing); },
        [&] {
          return missing == Names{L"lost.png"} && tree.Read("tpl/house.tex/roof.png") == "r";
        }},
       {"checkAndCorrectTemplateTextures",
        [&] { return Check::checkAndCorrectTemplateTextures(std::move(folder), bump, missing); },
        [&] { return missing == Names{L"lost.png"}; }},
       {"checkMaterialTextures",
        [&] { return Check::checkMaterialTextures(std::move(folder), bump, missing); },
        [&] { return missing == Names{L"gone.png"}; }}},
      [&](const Operation& operation) {
        missing.clear();
        files.clear();
        folder = Is(operation, "checkMaterialTextures") ? materials : templates;
        // The companion folder starts empty, also of what a copy cut short
        // left behind.
        std::filesystem::remove_all(tree.Native("tpl/house.tex"));
        std::filesystem::create_directories(tree.Native("tpl/house.tex"));
      },
      [&](const Operation&) {
        // A texture copied in place is whole. (A copy cut short leaves the
        // file system's copy helper's temporary beside it, which is that
        // helper's to remove.)
        if (tree.Exists("tpl/house.tex/roof.png")) {
          BOOST_TEST(tree.Read("tpl/house.tex/roof.png") == "r");
        }
      });
}

BOOST_AUTO_TEST_CASE(VersionStamps) {
  namespace Check = Wrenlib::Check;
  const std::string assembly =
      "#elif RV_EDITION\n[assembly: AssemblyVersion(\"1.0\")]\n"
      "[assembly: AssemblyFileVersion(\"1.0\")]\n#endif\n";
  const std::wstring script =
      L"#elif RV_EDITION\r\n#define TYPES_LOCAL_VERSION \"2025.2.1.100\"\r\n#endif\r\n";
  std::string text;
  std::wstring wide_text;
  std::string message;
  FailEachOperation(
      {{"modifyAssembyVersions",
        [&] { return Check::modifyAssembyVersions(text, "rv", 2026, 237, message); },
        [&] { return text.find("AssemblyFileVersion(\"2026.2.1.237\")") != std::string::npos; },
        [&] { return text == assembly; }},
       {"modifyRcVersions",
        [&] { return Check::modifyRcVersions(wide_text, L"rv", 2026, 237, message); },
        [&] { return wide_text.find(L"\t\"2026.2.1.237\"") != std::wstring::npos; },
        [&] { return wide_text == script; }}},
      [&](const Operation&) {
        text = assembly;
        wide_text = script;
        message.clear();
      });
}

namespace {

// Both names of a pair: each one's wide and narrow text and hash.
using PairNames =
    std::tuple<std::wstring, std::string, std::int32_t, std::wstring, std::string, std::int32_t>;

PairNames NamesOf(const Wrenlib::Translat::NamePairW& pair) {
  const auto wide = [](const std::shared_ptr<wchar_t[]>& text) {
    return text ? std::wstring(text.get()) : std::wstring(L"<null>");
  };
  const auto narrow = [](const std::shared_ptr<char[]>& text) {
    return text ? std::string(text.get()) : std::string("<null>");
  };
  return {wide(pair.m_engW), narrow(pair.m_eng), pair.m_engHash,
          wide(pair.m_natW), narrow(pair.m_nat), pair.m_natHash};
}

}  // namespace

// A setter sets its name wholly (both texts and the hash) or leaves the
// pair as it was, and throws nothing.
BOOST_AUTO_TEST_CASE(NamePairSetters) {
  using Wrenlib::Translat::NamePairW;
  const std::wstring wide = L"  eine T\u00FCr beyond the short text ";
  const std::string narrow = "  eine T\xC3\xBCr beyond the short text ";
  const std::vector<std::pair<const char*, std::function<void(NamePairW&)>>> setters = {
      {"SetEng wide", [&](NamePairW& pair) { pair.SetEng(wide.c_str()); }},
      {"SetEng narrow", [&](NamePairW& pair) { pair.SetEng(narrow.c_str()); }},
      {"SetNat wide", [&](NamePairW& pair) { pair.SetNat(wide.c_str()); }},
      {"SetNat narrow", [&](NamePairW& pair) { pair.SetNat(narrow.c_str()); }}};
  NamePairW old;
  old.SetEng(L"old english name");
  old.SetNat(L"old native name");
  NamePairW pair;
  for (const auto& setter : setters) {
    BOOST_TEST_CONTEXT(setter.first) {
      NamePairW set = old;
      setter.second(set);
      BOOST_TEST_REQUIRE((NamesOf(set) != NamesOf(old)));
      FailEachAllocation([&] { pair = old; },
                         [&] {
                           setter.second(pair);
                           return true;
                         },
                         [&](bool, bool failed) {
                           const PairNames names = NamesOf(pair);
                           BOOST_TEST((names == NamesOf(set) || (failed && names == NamesOf(old))));
                         });
    }
  }
}

BOOST_FIXTURE_TEST_CASE(NamePairLists, tessaron_test::MappedDrive) {
  using Wrenlib::Translat::NamePairW;
  NamePairW pairs[2];
  pairs[0].SetEng(L"a door beyond the short text");
  pairs[0].SetNat(L"eine T\u00FCr");
  pairs[1].SetEng("a window");
  BOOST_TEST_REQUIRE(Wrenlib::Translat::saveList("D:\\new.bin", pairs, 2));
  const std::string saved = Read("new.bin");
  NamePairW* list = nullptr;
  int count = -1;
  NamePairW pair;
  // A handle for the records: writing into memory, or reading the list's
  // first record.
  TypesDll::VELFileID file;
  bool file_open = false;
  std::vector<std::uint8_t> bytes;
  FailEachOperation(
      {{"saveList", [&] { return Wrenlib::Translat::saveList("D:\\list.bin", pairs, 2); },
        [&] { return Read("list.bin") == saved; }, [&] { return Read("list.bin") == "old list"; }},
       {"readList", [&] { return Wrenlib::Translat::readList("D:\\new.bin", list, count); },
        [&] {
          return count == 2 &&
                 std::wstring(list[0].m_engW.get()) == L"a door beyond the short text";
        },
        [&] { return list == nullptr && count == -1; }},
       {"WriteBin", [&] { return pairs[0].WriteBin(file); },
        [&] {
          return bytes.size() > 25u &&
                 std::string(bytes.begin(), bytes.end()) == saved.substr(8, bytes.size());
        }},
       {"ReadBin", [&] { return pair.ReadBin(file); },
        [&] { return pair.m_engHash == pairs[0].m_engHash; }}},
      [&](const Operation& operation) {
        Write("list.bin", "old list");
        list = nullptr;
        count = -1;
        file = TypesDll::VELFileID();
        file_open = Is(operation, "WriteBin") || Is(operation, "ReadBin");
        if (Is(operation, "WriteBin")) file.Create(nullptr, nullptr, true, &bytes);
        if (Is(operation, "ReadBin")) {
          file.Open("D:\\new.bin", TypesDll::VELFileID::eRead);
          file.SetPosition(8);
        }
      },
      [&](const Operation&) {
        BOOST_TEST(FilesBelow(dir.path()) == (std::set<std::string>{"list.bin", "new.bin"}));
        delete[] list;
        if (file_open) file.Close();
      });
}

namespace {

// The general bridge, whose translation answers the test sets.
struct TranslatorFixture : tessaron_test::BridgeCallFixture {
  tessaron_test::FakeGeneralBridge bridge;
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(TranslationAndVectorising, TranslatorFixture) {
  using Wrenlib::AI::Translator;
  OpenRegistryStores();
  const std::wstring text = L"Haus";
  const std::wstring target = L"EN-US";
  const std::wstring unchanged = L"as it was";
  const std::wstring program = L"C:\\no such folder\\vectoriser";
  const std::wstring input = L"C:\\in.png";
  const std::wstring output = L"C:\\out.svg";
  std::wstring translation;
  // An answer that is not JSON raises the reader's error; any other
  // failure gives false.
  const auto raises = [&] {
    try {
      Translator::DeepLTranslate(text, target, translation);
    } catch (const boost::property_tree::json_parser::json_parser_error&) {
      return true;
    }
    return false;
  };
  FailEachOperation(
      {{"DeepLTranslate", [&] { return Translator::DeepLTranslate(text, target, translation); },
        [&] { return translation == L"House"; }, [&] { return translation == unchanged; }},
       {"TranslateAnyToEnglish",
        [&] { return Translator::TranslateAnyToEnglish(text, translation); },
        [&] { return translation == L"House"; }, [&] { return translation == unchanged; }},
       {"DeepLTranslate (not JSON)", raises, [&] { return translation == unchanged; },
        [&] { return translation == unchanged; }},
       // No program to start: false in every run.
       {"Vectorize", [&] { return Wrenlib::AI::Vectorizer::Vectorize(program, input, output); },
        nullptr, nullptr, false}},
      [&](const Operation& operation) {
        translation = unchanged;
        bridge.Answer(tessaron_test::GeneralSlot::kDeepLTranslate,
                      {platform::S_OK,
                       Is(operation, "DeepLTranslate (not JSON)")
                           ? std::wstring(L"<html>502 Bad Gateway</html>")
                           : std::wstring(L"{\"translations\":[{\"text\":\"House\"}]}"),
                       1});
      });
}

namespace {

using Wrenlib::AI::Gpt::GPT;

// What the callback of one command of the AI assistant's client heard. A
// command that starts nothing (memory ran out before its thread ran) drops
// its callback uncalled, so the callback holds a token whose going tells
// that it is done with, called or not: a wait ends either way, without a
// time-out, and after the command's thread has let go of it.
class AssistantAnswer {
 public:
  // A callback for the next command, made before the run: handing it over
  // moves it, which allocates nothing.
  template <typename Callback>
  Callback Prepare() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      called_ = false;
      released_ = false;
      ok_ = true;
      reply_ = L"old";
    }
    auto token = std::make_shared<Token>(this);
    if constexpr (std::is_same_v<Callback, GPT::ConnectCallback>) {
      return [this, token](bool ok) { Heard(ok, std::wstring()); };
    } else {
      return [this, token](bool ok, const std::wstring& text) { Heard(ok, text); };
    }
  }

  // Waits until the command is done with its callback; whether it called
  // it.
  bool Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return released_; });
    return called_;
  }

  bool ok() const { return ok_; }
  const std::wstring& reply() const { return reply_; }

 private:
  class Token {
   public:
    explicit Token(AssistantAnswer* answer) : answer_(answer) {}
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token() {
      const std::lock_guard<std::mutex> hold(answer_->lock_);
      answer_->released_ = true;
      answer_->changed_.notify_all();
    }

   private:
    AssistantAnswer* answer_;
  };

  // Keeps what fits in the room made before the runs: allocates nothing.
  void Heard(bool ok, const std::wstring& text) {
    const std::lock_guard<std::mutex> hold(lock_);
    called_ = true;
    ok_ = ok;
    reply_.assign(text, 0, std::min(text.size(), reply_.capacity()));
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool called_ = false;
  bool released_ = false;
  bool ok_ = true;
  std::wstring reply_ = std::wstring(128, L' ');
};

}  // namespace

// The AI assistant's client, each of its operations run with its
// allocations failing in turn, on the caller's thread and the command's
// alike: none raises. The server's start gives false or names a new pipe.
// A command without a connection either fails on its own thread, its
// callback hearing of that with no reply, or, where memory ran out before
// its thread ran, starts nothing. This thread waits while the command's
// runs: the counts of allocations are shared with that thread alone.
BOOST_FIXTURE_TEST_CASE(AssistantCommandsReachTheirCallbacks, tessaron_test::LogCapture) {
  Wrenlib::Python::Handler& handler = Wrenlib::Python::Handler::GetInstance();
  const Wrenlib::Python::Handler saved = handler;
  handler.pyEXE = L"/bin/true";  // starts, and serves no pipe
  // Every argument is made before the runs: only the call may allocate.
  const std::wstring script = L"C:\\script.py";
  const std::wstring argument = L"an argument beyond the short text";
  {
    GPT started;
    FailEachOperation({{"InitServer", [&] { return started.InitServer(script, argument); },
                        [&] {
                          return started.pipeName().size() == 52u &&
                                 started.pipeName().rfind(L"\\\\.\\pipe\\", 0) == 0;
                        }}},
                      [&](const Operation&) {});
  }
  handler = saved;

  // Without a server: InitClient fails at once.
  GPT client;

  AssistantAnswer answer;
  GPT::ConnectCallback connected;
  GPT::ReplyCallback replied;
  // Each command with the making of its callback.
  struct Command {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> call;
  };
  const auto reply_command = [&](const char* name,
                                 void (GPT::*command)(const std::wstring&, GPT::ReplyCallback)) {
    return Command{name, [&] { replied = answer.Prepare<GPT::ReplyCallback>(); },
                   [&, command] { (client.*command)(argument, std::move(replied)); }};
  };
  const std::vector<Command> commands = {
      {"InitClient", [&] { connected = answer.Prepare<GPT::ConnectCallback>(); },
       [&] { client.InitClient(std::move(connected)); }},
      reply_command("SetLanguage", &GPT::SetLanguage),
      reply_command("InitGPT", &GPT::InitGPT),
      reply_command("Complete", &GPT::Complete)};
  // A command whose worker does not start for want of memory tells its
  // caller by the thread-creation error; one that started calls back.
  bool not_started = false;
  for (const Command& command : commands) {
    BOOST_TEST_CONTEXT(command.name) {
      FailEachAllocation(
          command.prepare,
          [&] {
            not_started = false;
            try {
              command.call();
            } catch (const std::system_error& error) {
              not_started = error.code() == std::errc::resource_unavailable_try_again;
            }
            return answer.Wait();
          },
          [&](bool called, bool failed) {
            if (called) BOOST_TEST((!answer.ok() && answer.reply().empty()));
            if (!called) BOOST_TEST((failed && not_started));
            if (called) BOOST_TEST(!not_started);
          });
    }
  }
}

// A host callback that raises std::bad_alloc while memory stays short ends
// its command's thread, not the process; the next command is served.
BOOST_FIXTURE_TEST_CASE(AssistantCallbacksThatRaise, tessaron_test::LogCapture) {
  Wrenlib::Python::Handler::GetInstance();
  // Made short by the callback on the command's thread; given back here
  // once the client has waited for that thread.
  std::optional<tessaron_test::FailingAllocations> short_of_memory;
  const auto raise = [&] {
    short_of_memory.emplace(tessaron_test::FailingAllocations::kBeyond, 0);
    throw std::bad_alloc();
  };
  const std::vector<std::pair<const char*, std::function<void(GPT&)>>> commands = {
      {"InitClient", [&](GPT& client) { client.InitClient([&](bool) { raise(); }); }},
      {"Complete", [&](GPT& client) {
         client.Complete(L"a prompt", [&](bool, const std::wstring&) { raise(); });
       }}};
  for (const auto& command : commands) {
    BOOST_TEST_CONTEXT(command.first) {
      std::optional<GPT> client(std::in_place);
      command.second(*client);
      client.reset();
      BOOST_TEST(short_of_memory.has_value());
      short_of_memory.reset();
      AssistantAnswer answer;
      client.emplace();
      client->Complete(L"a prompt", answer.Prepare<GPT::ReplyCallback>());
      BOOST_TEST((answer.Wait() && !answer.ok()));
    }
  }
}

// Commands answered by a server in a child process (whose allocations are
// its own), each reply read in several pieces. A command that gives true
// has its own reply, whatever ran out on the way; and the next command,
// with memory, has its own too, also after one that gave up part way
// through a reply (the connection is made again where one went).
BOOST_FIXTURE_TEST_CASE(AssistantRepliesAreTheirCommands, tessaron_test::LogCapture) {
  Wrenlib::Python::Handler& handler = Wrenlib::Python::Handler::GetInstance();
  const Wrenlib::Python::Handler saved = handler;
  handler.pyEXE = L"/bin/true";  // names the pipe, starts no server
  handler.pipeBufferSize = 8;
  std::optional<GPT> client(std::in_place);
  BOOST_REQUIRE(client->InitServer(L"C:\\script.py", L""));
  tessaron_test::FramedPipePeer peer(client->pipeName());
  BOOST_REQUIRE(peer.ok());
  const pid_t server = ::fork();
  if (server == 0) {
    std::string request;
    while (peer.Accept()) {
      while (peer.ReadFrame(&request) && peer.WriteFrame("re:" + request)) {
      }
      peer.server().Disconnect();
    }
    ::_exit(0);
  }
  AssistantAnswer answer;
  GPT::ReplyCallback replied;
  // Connects where no connection is held, and makes the next command's
  // callback.
  const auto prepare = [&] {
    if (!client->IsPipeClientInitialized()) {
      client->InitClient(answer.Prepare<GPT::ConnectCallback>());
      BOOST_REQUIRE((answer.Wait() && answer.ok()));
    }
    replied = answer.Prepare<GPT::ReplyCallback>();
  };
  const std::wstring prompt = L"a prompt beyond the short text";
  const std::wstring expected = L"re:$askGPT " + prompt;
  // Whether the command gave true (a command whose worker does not start
  // raises the thread-creation error, and gives false).
  const auto complete = [&] {
    bool started = true;
    try {
      client->Complete(prompt, std::move(replied));
    } catch (const std::system_error&) {
      started = false;
    }
    return answer.Wait() && started && answer.ok();
  };
  FailEachOperation(
      {{"Complete", complete, [&] { return answer.reply() == expected; }}},
      [&](const Operation&) { prepare(); },
      [&](const Operation&) {
        prepare();
        BOOST_TEST((complete() && answer.reply() == expected));
      });
  client.reset();
  ::kill(server, SIGKILL);
  tessaron_test::WaitExit(server);
  handler = saved;
}

BOOST_FIXTURE_TEST_CASE(PythonSampleSettings, tessaron_test::MappedDrive) {
  Wrenlib::Python::Handler handler;
  handler.configPath = L"D:\\python.xml";
  handler.pyVersion = L"3.11";
  // No result: the old settings or the whole sample, the whole sample when
  // nothing failed.
  FailEachOperation(
      {{"WriteSampleConfig",
        [&] {
          handler.WriteSampleConfig();
          return true;
        },
        [&] { return Read("python.xml").size() > 100u; }, nullptr, true, true}},
      [&](const Operation&) { Write("python.xml", "old settings"); },
      [&](const Operation&) {
        const std::string written = Read("python.xml");
        BOOST_TEST((written == "old settings" || written.size() > 100u));
        BOOST_TEST(FilesBelow(dir.path()) == std::set<std::string>{"python.xml"});
      });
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

// ---- A failure inside an operation that another one called belongs to the
// outer operation: the library never takes an inner operation's failure
// result (an empty name, a process id 0, a file that did not load) for an
// answer, never builds a key with an empty part from one, and keeps nothing
// that running out of memory cut short.

BOOST_AUTO_TEST_SUITE(InnerFailuresAreNoAnswers)

namespace {

using GuardedOperations::FailEachOperation;
using GuardedOperations::Is;
using GuardedOperations::Operation;
using tessaron_test::kStoreTime;
using tessaron_test::Wide;

// The paths of every key below `key` (`path` naming it), depth first.
void KeyPaths(platform::HKEY key, const std::wstring& path, std::vector<std::wstring>& paths) {
  std::vector<std::wstring> names;
  wchar_t name[platform::kMaxKeyNameLength + 1];
  for (platform::DWORD index = 0;; ++index) {
    platform::DWORD size = platform::kMaxKeyNameLength + 1;
    if (platform::RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        platform::ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, size);
  }
  for (const std::wstring& child : names) {
    const std::wstring child_path = path + L"\\" + child;
    paths.push_back(child_path);
    platform::HKEY opened = nullptr;
    if (platform::RegOpenKeyExW(key, child.c_str(), 0, platform::KEY_READ, &opened) ==
        platform::ERROR_SUCCESS) {
      KeyPaths(opened, child_path, paths);
      platform::RegCloseKey(opened);
    }
  }
}

// Checks that every key of the user's registry lies below "Software" and
// that no part of a key's path is empty: a key built from a text that a
// conversion could not give would have one.
void NoKeyWithAnEmptyPart() {
  std::vector<std::wstring> paths;
  KeyPaths(platform::HKEY_CURRENT_USER, std::wstring(), paths);
  for (const std::wstring& path : paths) {
    BOOST_TEST_INFO("key " << TypesDll::Convert::UTF16ToUTF8(path));
    BOOST_TEST((path.compare(0, 10, L"\\Software\\") == 0 || path == L"\\Software"));
    BOOST_TEST(path.find(L"\\\\") == std::wstring::npos);
    BOOST_TEST(path.back() != L'\\');
  }
}

// A call of an operation that passes running out of memory to its caller:
// true when it returned, false when it let std::bad_alloc out.
std::function<bool()> ReturnedOrRanOut(std::function<void()> call) {
  return [call = std::move(call)] {
    try {
      call();
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  };
}

// Routes the host's download callback through a watch that sets
// `host_failed` when the callback raised or an allocation failed inside
// it. The callback is the host's code, which gets the failure results of
// what it calls of the libraries: an answer it made wrong for want of
// memory is the host's, told apart from the library's own.
void WatchHostDownloads(bool& host_failed) {
  const TypesDll::DownloadStreamFunction service = TypesDll::getDownloadStreamFunction();
  TypesDll::initialize(TypesDll::Functions(
      TypesDll::getProduct(), TypesDll::getVersion(), TypesDll::getCountry(), TypesDll::getBuild(),
      TypesDll::getLanguage(),
      [&host_failed, service](const std::string& url, std::string& text, bool flag) {
        const bool before = tessaron_test::FailingAllocations::Failed();
        bool ok = false;
        try {
          ok = service(url, text, flag);
        } catch (...) {
          host_failed = true;
          throw;
        }
        host_failed = host_failed || (!before && tessaron_test::FailingAllocations::Failed());
        return ok;
      },
      nullptr, nullptr, nullptr, TypesDll::getSerialNumber()));
}

// The usage recording's store with other instances beside this one: a
// child process that runs on and a process that has ended, and crash files
// kept in a temporary folder of the test's own. The registry's store, the
// crash files and the user's folder lie in memory-backed storage: the
// tables write them thousands of times.
struct OtherInstances : tessaron_test::RecordingFixture {
  tessaron_test::TempRegistry fast_registry{tessaron_test::MemoryBackedParent()};
  tessaron_test::ScratchDir temp{tessaron_test::MemoryBackedParent()};
  tessaron_test::EnvVar tmpdir{"TMPDIR", temp.path().c_str()};
  // Drive U:, which holds the user's folder (and the statistics files).
  tessaron_test::ScratchDir user_drive{tessaron_test::MemoryBackedParent()};
  tessaron_test::ChildProcess alive;
  const int32_t ended = tessaron_test::EndedProcess();
  const std::string running = tessaron_test::SessionOf('A');
  const std::string crashed = tessaron_test::SessionOf('B');

  OtherInstances() {
    tessaron_test::UseFolderValues(
        kRoot, {{"COMMONAPPDATADIR", "D:\\data"}, {"USERAPPDATADIR", "U:\\user"}});
    platform::SetDriveRoot(L'U', user_drive.path());
    GuardedOperations::OpenRegistryStores();
    tessaron_test::PutSession(*this, "2026.03.07", running, kStoreTime - 3600, -1, alive.pid());
    Telemetrics::set_process_getter(tessaron_test::AliveAmong({alive.pid(), ended}));
  }
  // The process id listed for `session` under "Running sessions"; -1 when
  // none is.
  int64_t Listed(const std::string& session) const {
    const tessaron_test::Stored value = Get(L"\\Running sessions", tessaron_test::Wide(session));
    return value.status == platform::ERROR_SUCCESS ? value.Number() : -1;
  }
  // "Running sessions" listing this process's session and, after it, the
  // other instance that runs.
  void PutListed() const {
    TypesDll::Registry::DeleteKey(platform::HKEY_CURRENT_USER,
                                  tessaron_test::kTelemetryRoot + "\\Running sessions");
    tessaron_test::PutRunning(*this, session, static_cast<int32_t>(::getpid()));
    tessaron_test::PutRunning(*this, running, alive.pid());
  }
  // The session that ended without ending its session, listed as running,
  // with no crash file yet; the crashed instance reported is "earlier".
  void PutCrashed() const {
    PutCrashedSession(crashed);
    boost::filesystem::remove_all(temp.path());
    boost::filesystem::create_directories(temp.path());
    Telemetrics::set_crashed_instance(L"earlier");
  }
  // A session of an instance that ended without ending it, listed as
  // running.
  void PutCrashedSession(const std::string& id) const {
    tessaron_test::PutSession(*this, "2026.03.07", id, kStoreTime - 7200, -1, ended);
    tessaron_test::PutCommand(*this, "2026.03.07", id, "Wall", 1, kStoreTime - 7000,
                              kStoreTime - 6000);
    tessaron_test::PutRunning(*this, id, ended);
    Put(tessaron_test::Wide("\\dates\\2026.03.07\\" + id + "\\Session data"), L"Crash state",
        platform::REG_DWORD, Bytes(0, 4));
  }
  static std::wstring CrashedId() { return Telemetrics::getCrashedInstance().sessionId; }
};

}  // namespace

// The crash handling and the recording run with each allocation failing:
// the other instance that runs keeps its entry (a name that could not be
// converted read as a process id 0, which no process has), the instance
// that ended is closed under its own session id or not at all, file
// operations are recorded under keys whose every part is there, and the
// loaders give every record or none. After each run, the same call with
// memory gives the whole answer.
BOOST_FIXTURE_TEST_CASE(UsageRecordingKeysAndNames, OtherInstances) {
  using namespace Telemetrics;
  const std::wstring file = L"D:\\model.tsq";
  const std::vector<std::string> names = {"Open", "Save", "Copy", "Move"};
  std::vector<CommandDataRecord> commands;
  std::vector<FileOperationDataRecord> operations;
  const auto handle = ReturnedOrRanOut([] { handle_undetected_crashes(); });
  const auto file_operation_recorded = [&] {
    operations = load_file_operation_data();
    return operations.size() == 1 && operations[0].fileName == L"model.tsq" &&
           operations[0].uid == 10;
  };
  add_session_start();
  for (std::size_t i = 0; i < names.size(); ++i) {
    add_command(TOOLBAR, names[i], static_cast<int32_t>(20 + i));
  }
  FailEachOperation(
      {{"handle_undetected_crashes, another instance running", handle,
        [&] { return Listed(running) == alive.pid(); }},
       {"handle_undetected_crashes, an instance ended", handle,
        [&] { return Listed(crashed) == -1 && CrashedId() == Wide(crashed); },
        [&] { return CrashedId() == L"earlier" || CrashedId() == Wide(crashed); }, true, false, 5},
       {"add_file_operation",
        [&] {
          add_file_operation(file, true, 10);
          return true;
        },
        file_operation_recorded, nullptr, true, true},
       {"set_file_operation_end_time_and_complexity",
        [&] {
          set_file_operation_end_time_and_complexity(file, FileComplexity{5, 6, 7, 8});
          return true;
        },
        file_operation_recorded, nullptr, true, true},
       {"load_command_data",
        [&] {
          commands = load_command_data();
          return !commands.empty();
        },
        [&] {
          std::vector<std::string> loaded;
          for (const CommandDataRecord& record : commands) {
            if (record.sessionId == session) loaded.push_back(record.name);
          }
          std::sort(loaded.begin(), loaded.end());
          std::vector<std::string> sorted = names;
          std::sort(sorted.begin(), sorted.end());
          return loaded == sorted;
        },
        [&] { return commands.empty(); }}},
      [&](const Operation& operation) {
        clean_up();
        PutListed();
        if (Is(operation, "handle_undetected_crashes, an instance ended")) PutCrashed();
      },
      [&](const Operation& operation) {
        NoKeyWithAnEmptyPart();
        BOOST_TEST(Listed(running) == alive.pid());
        BOOST_TEST(Listed(session) == ::getpid());
        if (Is(operation, "handle_undetected_crashes, an instance ended")) {
          BOOST_TEST((CrashedId() == L"earlier" || CrashedId() == Wide(crashed)));
          handle_undetected_crashes();
          BOOST_TEST(Listed(crashed) == -1);
          BOOST_TEST(CrashedId() == Wide(crashed));
          BOOST_TEST(Get(Wide("\\dates\\2026.03.07\\" + crashed + "\\Session data"), L"Crash state")
                         .Number() == 2);
        } else if (Is(operation, "handle_undetected_crashes, another instance running")) {
          handle_undetected_crashes();
          BOOST_TEST(Listed(running) == alive.pid());
          BOOST_TEST(Listed(session) == ::getpid());
        }
      });
}

// The crash handling of two crashed sessions run with each allocation
// failing keeps a crash file only where the entry of its session went, and
// hands over every file it keeps: a session whose handling was cut short
// stays listed with no folder behind (a later call makes the file), and
// one whose entry went leaves one folder with the whole crash file, whose
// path the call gives. Running out of memory while the second entry is
// removed must not take the first session's file with it.
BOOST_FIXTURE_TEST_CASE(CrashFileStaysOnlyWhereItsEntryWent, OtherInstances) {
  const std::string second = tessaron_test::SessionOf('C');
  std::vector<std::string> paths;
  tessaron_test::FailEachAllocation(
      [&] {
        Telemetrics::clean_up();
        PutListed();
        PutCrashed();
        PutCrashedSession(second);
        paths.clear();
      },
      ReturnedOrRanOut([&] { paths = Telemetrics::handle_undetected_crashes(); }),
      [&](bool ok, bool) {
        std::set<std::string> folders;
        for (const auto& entry : boost::filesystem::directory_iterator(temp.path())) {
          folders.insert(entry.path().filename().string());
        }
        std::size_t gone = 0;
        for (const std::string& session : {crashed, second}) {
          if (Listed(session) != -1) {
            BOOST_TEST(folders.count(session) == 0u,
                       "a folder left for " << session << ", still listed");
            continue;
          }
          ++gone;
          BOOST_TEST_REQUIRE(folders.count(session) == 1u,
                             "no crash file for " << session << ", no longer listed");
          const std::string file = ReadFileBytes(temp.File(session + "/crash_output.crh"));
          BOOST_TEST(file.find("\"Wall\"") != std::string::npos);
        }
        BOOST_TEST(folders.size() == gone);
        if (ok) BOOST_TEST(paths.size() == gone);
        if (gone > 0) BOOST_TEST(ok, "crash files kept but not handed over");
      },
      5);
}

// The daily statistics and the upload schedule, run with each allocation
// failing, keep what they could not finish: a past day's sessions are
// written whole and then cleared, or stay in the store (never written with
// a name that could not be read, and then cleared), and this instance,
// the oldest, is not taken for a younger one (a start time that could not
// be read reads as an earlier one, which would keep it from both jobs for
// an hour and make the schedule clear the store).
BOOST_FIXTURE_TEST_CASE(TelemetryJobsFinishOrLeaveTheirWork, OtherInstances) {
  using namespace Telemetrics;
  const std::string day = "2026.03.05";
  const std::vector<std::string> names = {"Open", "Save", "Copy", "Move"};
  const std::string file =
      user_drive.File("user/Support/DailyStatistics/daily_statistics_20260305.json");
  const auto stored = [&] {
    std::vector<std::string> found;
    for (const CommandDataRecord& record : load_command_data()) {
      if (record.sessionId == crashed) found.push_back(record.name);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Every command of the day in the file when there is one, and in the
  // store unless the day was cleared, which only a file makes room for.
  const auto written_or_kept = [&] {
    const bool written = boost::filesystem::exists(file);
    if (written) {
      const std::string text = ReadFileBytes(file);
      for (const std::string& name : names) {
        BOOST_TEST(text.find("\"" + name + "\"") != std::string::npos, "file without " << name);
      }
    }
    const std::vector<std::string> left = stored();
    if (!written || !left.empty()) BOOST_TEST(left == sorted, boost::test_tools::per_element());
  };
  FailEachOperation(
      {{"make_daily_statistics", ReturnedOrRanOut(make_daily_statistics),
        [&] { return boost::filesystem::exists(file); }, nullptr, true, true, 2},
       {"upload_if_its_time", ReturnedOrRanOut(upload_if_its_time)}},
      [&](const Operation&) {
        clean_up();
        add_pid_to_session(static_cast<int32_t>(::getpid()));
        internal::reset_oldest_instance_cache();
        boost::filesystem::remove_all(user_drive.File("user/Support/DailyStatistics"));
        TypesDll::Registry::DeleteKey(platform::HKEY_CURRENT_USER,
                                      tessaron_test::kTelemetryRoot + "\\dates\\" + day);
        tessaron_test::PutSession(*this, day, crashed, kStoreTime - 2 * 86400,
                                  kStoreTime - 2 * 86400 + 600, ended);
        for (std::size_t i = 0; i < names.size(); ++i) {
          tessaron_test::PutCommand(*this, day, crashed, names[i], static_cast<int32_t>(i + 1),
                                    kStoreTime - 2 * 86400 + 10, kStoreTime - 2 * 86400 + 20);
        }
      },
      [&](const Operation& operation) {
        // The run without a failed allocation writes the day: a run before
        // it that left the day in the store leaves it to the next call.
        written_or_kept();
        BOOST_TEST(is_oldest_running_instance());
        if (Is(operation, "upload_if_its_time")) BOOST_TEST(!boost::filesystem::exists(file));
      });
}

// The reachability test loads "URLTest.txt" whole or makes no test: with
// the file naming a listener that accepts, no run contacts a public site
// in its place (a file that could not be read, or an address that could
// not be looked up, for want of memory is no missing file and no refusal),
// and none keeps a false for the next call. The address is numeric, so its
// look-up allocates in the C library alone.
BOOST_FIXTURE_TEST_CASE(ReachabilityTestsTheAddressOfItsFile, tessaron_test::NetworkFixture) {
  using Source = tessaron_test::FailingAllocations::Source;
  namespace Net = Wrenlib::Net;
  tessaron_test::TcpListener named;
  tessaron_test::TcpListener site;
  tessaron_test::TcpListener fallback;
  const auto url = [](const tessaron_test::TcpListener& listener) {
    return "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
  };
  WriteUrlTest(url(named));
  SetSetting(Net::Settings::kPublicSite, url(site));
  SetSetting(Net::Settings::kPublicFallbackSite, url(fallback));
  GuardedOperations::OpenRegistryStores();
  // The connections a listener took besides those of the test's own: one
  // made here reaches it after every connection a run made before it.
  int marks = 0;
  const auto others = [&](const tessaron_test::TcpListener& listener) {
    BOOST_TEST_REQUIRE(
        platform::TcpConnects("127.0.0.1", static_cast<std::uint16_t>(listener.port()), 5000));
    return listener.Accepted(marks) - marks;
  };
  for (const Source& source : {Source{}, Source{"libc.so"}}) {
    BOOST_TEST_CONTEXT("allocations of \"" << source.library << "\"") {
      FailEachAllocation(
          source,
          [] { Net::detail::SetReachabilityClockForTesting(&GuardedOperations::ZeroClock); },
          [] { return Net::isAvalailable(); },
          [&](bool ok, bool failed) {
            if (!failed) BOOST_TEST(ok);
            ++marks;
            BOOST_TEST(others(site) == 0);
            BOOST_TEST(others(fallback) == 0);
            // Within the time a result is kept: only a false that was kept
            // could answer false now.
            BOOST_TEST(Net::isAvalailable());
          });
    }
  }
}

// A discovery whose work ran out of memory on its thread (a reply copied
// in the DNS library's callback included) is not done: the call that
// waited for it gives its failure result, nothing of it is kept or written
// as "Domains", and the next call discovers both record names afresh.
BOOST_FIXTURE_TEST_CASE(DiscoveryThatRanOutIsNotDone, tessaron_test::NetworkFixture) {
  using Source = tessaron_test::FailingAllocations::Source;
  namespace Net = Wrenlib::Net;
  tessaron_test::LocalDnsServer dns(
      "example.test",
      {"--ptr-record=_central._tcp.example.test,one._central._tcp.example.test",
       "--srv-host=one._central._tcp.example.test,a.example.test,8443",
       "--txt-record=one._central._tcp.example.test,proto=https,url=/a.php",
       "--ptr-record=_central_fallback._tcp.example.test,two._central_fallback._tcp.example.test",
       "--srv-host=two._central_fallback._tcp.example.test,b.example.test,80",
       "--txt-record=two._central_fallback._tcp.example.test,url=/b.php"});
  SetSetting(Net::Settings::kDnsServer, dns.server());
  SetSetting(Net::Settings::kServiceDomain, "example.test");
  SetSetting(Net::Settings::kFallbackUrl, "https://fallback.test/sw.php?");
  GuardedOperations::OpenRegistryStores();
  const std::string key = std::string(kRoot) + "Environment Params";
  const auto domains = [&] {
    return TypesDll::Registry::ReadString(platform::HKEY_CURRENT_USER, key, "Domains", nullptr, 0,
                                          false);
  };
  const std::vector<std::string> found = {"https://a.example.test:8443/a.php?",
                                          "http://b.example.test:80/b.php?"};
  Net::URLs urls;
  const auto get = [&] {
    urls = Net::UrlSwitch::get(Net::UrlSwitch::WebError, Net::UrlParameters());
    return !urls.urls.empty();
  };
  // The service URLs of the list found, in order.
  const auto whole = [&] {
    BOOST_TEST_REQUIRE(urls.urls.size() == found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      BOOST_TEST(urls.urls[i].rfind(found[i] + "id=", 0) == 0, "URL " << urls.urls[i]);
    }
    BOOST_TEST(domains() == found[0] + ";" + found[1]);
  };
  FailEachAllocation(
      Source{"", Source::kOthers},
      [&] {
        Net::ServiceDiscovery::detail::ResetForTesting();
        BOOST_TEST_REQUIRE(
            TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, key, "Domains", "", 0));
      },
      get,
      [&](bool ok, bool) {
        if (ok) return whole();
        BOOST_TEST(domains() == "");
        BOOST_TEST(Net::ServiceDiscovery::getServiceError() == "");
        BOOST_TEST(get());
        whole();
      });
}

namespace {

struct TranslationKey : tessaron_test::BridgeCallFixture {
  tessaron_test::FakeGeneralBridge bridge;
  TranslationKey() {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(
        platform::HKEY_CURRENT_USER,
        TypesDll::Registry::getRegistryRoot() + Wrenlib::AI::internal::kKeySubKey,
        Wrenlib::AI::internal::kKeyValue, "the service key", 0));
    bridge.Answer(tessaron_test::GeneralSlot::kDeepLTranslate,
                  {platform::S_OK, std::wstring(L"{\"translations\":[{\"text\":\"House\"}]}"), 1});
  }
};

}  // namespace

// A translation sends the installation's service key or is not sent: a key
// that could not be read or converted is no empty key.
BOOST_FIXTURE_TEST_CASE(TranslationsSendTheServiceKey, TranslationKey) {
  using Wrenlib::AI::Translator;
  GuardedOperations::OpenRegistryStores();
  const std::wstring text = L"Haus";
  const std::wstring target = L"EN-GB";
  std::wstring translation;
  FailEachAllocation([&] { translation.clear(); },
                     [&] { return Translator::DeepLTranslate(text, target, translation); },
                     [&](bool ok, bool failed) {
                       if (!failed) BOOST_TEST(ok);
                       BOOST_TEST((ok ? translation == L"House" : translation.empty()));
                       for (const tessaron_test::BridgeCall& call : bridge.Calls()) {
                         BOOST_TEST_REQUIRE(call.args.size() == 4u);
                         BOOST_TEST(call.args[3] == L"the service key");
                       }
                       BOOST_TEST(Translator::DeepLTranslate(text, target, translation));
                     });
}

namespace {

// The test-log upload with its endpoint fetched, an uploader that takes
// every file, and the host's download callback recording the notices.
struct UploadNotices : GuardedOperations::CredentialFixture {
  struct Com {
    Com() { platform::CoInitialize(nullptr); }
    ~Com() { platform::CoUninitialize(); }
  } com;
  tessaron_test::ScratchDir temp{tessaron_test::MemoryBackedParent()};
  tessaron_test::EnvVar tmpdir{"TMPDIR", temp.path().c_str()};
  tessaron_test::FakeUploader uploader;
  std::vector<std::string> notices;

  // The names in the temporary folder, sorted.
  std::vector<std::string> TempNames() const { return tessaron_test::FolderNames(temp.path()); }

  UploadNotices() {
    tessaron_test::WriteFileBytes(
        platform::ToNativePath(TypesDll::Test::settings::get_result_filepath(
            TypesDll::Test::settings::log_filename())),
        "<log>harness</log>");
    TypesDll::initialize(TypesDll::Functions(
        TypesDll::ePrdRV, 2026, 49, 12, "eng",
        [this](const std::string& url, std::string& text, bool) {
          notices.push_back(url);
          text = "1";
          return true;
        },
        nullptr, nullptr, nullptr, "SER-9"));
  }
  ~UploadNotices() {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr,
                                             nullptr, nullptr, ""));
  }
};

}  // namespace

// A test log that is uploaded is announced at the service's address or
// not at all: a notice whose address could not be made is not sent to an
// empty one.
BOOST_FIXTURE_TEST_CASE(UploadNoticesGoToTheService, UploadNotices) {
  GuardedOperations::OpenRegistryStores();
  const auto sent_whole = [&] {
    for (const std::string& notice : notices) {
      BOOST_TEST_INFO("notice " << notice);
      BOOST_TEST(notice.rfind("http://one.test/sw.php?", 0) == 0);
      BOOST_TEST(notice.find("id=36&") != std::string::npos);
    }
  };
  FailEachAllocation([&] { notices.clear(); }, [] { return TypesDll::Test::upload_log_file(); },
                     [&](bool ok, bool failed) {
                       if (!failed) BOOST_TEST(ok);
                       sent_whole();
                       notices.clear();
                       BOOST_TEST(TypesDll::Test::upload_log_file());
                       BOOST_TEST(notices.size() == 1u);
                       sent_whole();
                     });
}

// The statistics and crash uploads report no error to their caller, not
// even running out of memory: the statistics upload answers false then,
// the crash uploads give no identifier, and with memory each uploads the
// file. Whatever happened, the copy made for the upload is gone when the
// call ends, also where memory ran out as it ended.
BOOST_FIXTURE_TEST_CASE(UploadsReportNoErrors, UploadNotices) {
  GuardedOperations::OpenRegistryStores();
  tessaron_test::WriteFileBytes(temp.File("upload.json"), "{\"dailyStatistics\": \"\"}");
  const std::string path = platform::FromNativePath(temp.File("upload.json"));
  const std::wstring statistics = TypesDll::Convert::UTF8ToUTF16(path);
  const std::vector<std::string> crashes{path};
  const std::string npid = "np";
  const std::vector<std::string> names = TempNames();
  std::vector<std::string> ids;
  FailEachAllocation([&] { uploader.files.clear(); },
                     [&] { return Telemetrics::upload_statistics(statistics); },
                     [&](bool ok, bool failed) {
                       if (!failed) BOOST_TEST(ok);
                       if (ok) BOOST_TEST(uploader.files.size() == 1u);
                       BOOST_TEST(TempNames() == names, boost::test_tools::per_element());
                     });
  FailEachAllocation(
      [&] {
        uploader.files.clear();
        ids = {"unset"};
      },
      [&] {
        ids = Telemetrics::upload_undetected_crashes(npid, crashes);
        return ids.size() == 1u && ids[0].size() == 22u;
      },
      [&](bool ok, bool failed) {
        if (!failed) BOOST_TEST(ok);
        if (!ok) BOOST_TEST(ids.size() <= 1u);
        BOOST_TEST(TempNames() == names, boost::test_tools::per_element());
      });
}

// The file-transfer endpoint is fetched for the installation's serial text
// and kept only once the form has answered: a fetch cut short by memory is
// no failed form, whose fallback would be kept for the rest of the
// process, and no fetch is made with a serial text that could not be had.
BOOST_FIXTURE_TEST_CASE(FileTransferEndpointIsFetchedWhole, GuardedOperations::CredentialFixture) {
  namespace Discovery = Wrenlib::Net::ServiceDiscovery;
  GuardedOperations::OpenRegistryStores();
  const std::string serial = "SER-9";
  const std::wstring statistics = L"D:\\no statistics.json";
  std::string server;
  std::string user;
  std::string password;
  // A form that fails because an allocation of the fake service failed is
  // a failed form, whose fallback is kept as it should be. Such runs are
  // told apart, and the endpoint forgotten after them.
  bool host_failed = false;
  WatchHostDownloads(host_failed);
  // The requests the form got since a run began: each for the serial
  // text (an empty one is a request the fake service could not read while
  // its own allocations failed).
  std::size_t earlier = 0;
  const auto fetched_whole = [&] {
    if (host_failed) Discovery::detail::ResetFileProtocolForTesting();
    server.clear();
    BOOST_TEST(Discovery::getFileProtocol(serial, server, user, password, false) == "ftp");
    BOOST_TEST(server == "host");
    const std::vector<std::string> requests = net.service.Requests();
    for (std::size_t i = earlier; i < requests.size(); ++i) {
      if (!requests[i].empty()) {
        BOOST_TEST(requests[i].rfind("pwd=SER-9&", 0) == 0, "request " << requests[i]);
      }
    }
  };
  FailEachOperation(
      {{"getFileProtocol", ReturnedOrRanOut([&] {
          Discovery::getFileProtocol(serial, server, user, password, false);
        })},
       // No uploader is registered: the upload fails once the endpoint is
       // there.
       {"upload_statistics", ReturnedOrRanOut([&] { Telemetrics::upload_statistics(statistics); }),
        nullptr, nullptr, true, true}},
      [&](const Operation&) {
        Discovery::detail::ResetFileProtocolForTesting();
        earlier = net.service.Requests().size();
        host_failed = false;
      },
      [&](const Operation&) { fetched_whole(); });
}

// A host whose downloads are libcurl transfers, as the console program's
// are: a fetch of the endpoint that libcurl's allocations cut short is no
// failed form, whose fallback would be kept for the process, and it leaves
// an endpoint kept before as it was. The next call gets the service's
// endpoint: fetched again, or the one kept. Where libcurl itself reads an
// allocation failing in its look-up as a host that does not resolve, the
// download fails and so does the form, whose fallback is then kept as it
// should be: such runs are told apart, and the endpoint forgotten after
// them.
BOOST_FIXTURE_TEST_CASE(FileTransferEndpointFetchCutShortInLibcurl,
                        GuardedOperations::CredentialFixture) {
  namespace Discovery = Wrenlib::Net::ServiceDiscovery;
  GuardedOperations::OpenRegistryStores();
  tessaron_test::LocalHttpServer web;
  tessaron_test::WriteFileBytes(web.root() + "/page", "page");
  // Each download of the host is a transfer from the web server, whose
  // outcome is the download's; the fake service then gives the answer.
  bool not_resolved = false;
  const TypesDll::DownloadStreamFunction service = TypesDll::getDownloadStreamFunction();
  TypesDll::initialize(TypesDll::Functions(
      TypesDll::getProduct(), TypesDll::getVersion(), TypesDll::getCountry(), TypesDll::getBuild(),
      TypesDll::getLanguage(),
      [&web, &not_resolved, service](const std::string& url, std::string& text, bool flag) {
        const platform::HttpResult transfer = platform::HttpGet(
            web.url() + "/page", [](const char*, std::size_t) { return true; }, true);
        if (!transfer.ok) {
          not_resolved = transfer.error.rfind("Could not resolve host", 0) == 0;
          return false;
        }
        return service(url, text, flag);
      },
      nullptr, nullptr, nullptr, TypesDll::getSerialNumber()));
  std::string server;
  std::string user;
  std::string password;
  std::string protocol;
  const auto endpoint = [&](bool force) {
    protocol = Discovery::getFileProtocol("SER-9", server, user, password, force);
  };
  for (const bool force : {false, true}) {
    BOOST_TEST_CONTEXT((force ? "a forced fetch over a kept endpoint" : "the first fetch")) {
      FailEachAllocation(
          tessaron_test::FailingAllocations::Source{"libcurl"},
          [&] {
            Discovery::detail::ResetFileProtocolForTesting();
            if (force) endpoint(false);
            not_resolved = false;
            protocol.clear();
          },
          ReturnedOrRanOut([&] { endpoint(force); }),
          [&](bool ok, bool) {
            if (not_resolved) {
              Discovery::detail::ResetFileProtocolForTesting();
            } else if (ok) {
              BOOST_TEST(protocol == "ftp");
            }
            endpoint(false);
            BOOST_TEST(protocol == "ftp");
            BOOST_TEST(server == "host");
          });
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Destructors allocate nothing: a tree is taken apart with every
// allocation failing, without ending the destructor or the process.

BOOST_AUTO_TEST_SUITE(DestructorsAllocateNothing)

// Query trees 3000 levels deep whose nodes have three children each, the
// middle one going on, in lists with no room for more and with some. Nodes
// that something else holds stay whole with it.
BOOST_AUTO_TEST_CASE(QueryTrees) {
  using DBQuery::ExprNode;
  for (const std::size_t room : {0, 4}) {
    BOOST_TEST_CONTEXT("lists with room for " << room) {
      ExprNode::Ptr root = ExprNode::create();
      ExprNode::Ptr kept;
      std::weak_ptr<ExprNode> deepest;
      ExprNode* node = root.get();
      for (int level = 0; level < 3000; ++level) {
        node->children.reserve(3 + room);
        for (int i = 0; i < 3; ++i) node->children.push_back(ExprNode::create());
        if (level == 1500) kept = node->children[0];
        deepest = node->children[1];
        node = node->children[1].get();
      }
      kept->children = {ExprNode::create(), ExprNode::create()};
      BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { root.reset(); }));
      BOOST_TEST(deepest.expired());
      BOOST_TEST(kept.use_count() == 1);
      BOOST_TEST(kept->children.size() == 2u);
    }
  }
}

// Filter trees 3000 levels deep: every node has three operands and a single
// one, and the tree goes on through the middle operand and the single one
// in turn.
BOOST_AUTO_TEST_CASE(FilterTrees) {
  for (const std::size_t room : {0, 4}) {
    BOOST_TEST_CONTEXT("lists with room for " << room) {
      std::optional<API::FilterDto> root(std::in_place);
      API::FilterDto* node = &*root;
      for (int level = 0; level < 3000; ++level) {
        node->children.reserve(3 + room);
        node->children.resize(3);
        node->child = std::make_unique<API::FilterDto>();
        node = level % 2 == 0 ? &node->children[1] : node->child.get();
      }
      BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { root.reset(); }));
    }
  }
}

// A browser request cleans its session's cache folder as it goes, with no
// memory left too: "Visited Links" and the folder are removed.
BOOST_FIXTURE_TEST_CASE(BrowserSessionCacheFolder, tessaron_test::BrowserFixture) {
  const std::wstring cache = platform::FromNativePathW(dir.File("cache"));
  std::optional<Wrenlib::Browser::GeneralInput> input(std::in_place, L"", 0, L"", cache, work,
                                                      false);
  const std::string session = platform::ToNativePath(cache + L"\\" + input->sessionID);
  std::filesystem::create_directories(session);
  WriteFileBytes(session + "/Visited Links", "x");
  BOOST_TEST(tessaron_test::DestroyedWithoutMemory([&] { input.reset(); }));
  BOOST_TEST(!std::filesystem::exists(session));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Copy assignments: a copy that runs out of memory leaves the target
// whole as it was; a value assigned to itself stays as it was.

BOOST_AUTO_TEST_SUITE(OutOfMemory)

namespace {

// Assigns `source` to a target that `made` gives, with each allocation
// failing in turn: the target then equals the source or, where the copy
// ran out of memory, all of what it was. `same` compares two values.
template <class T, class Made, class Same>
void CheckCopyAssignment(const Made& made, const T& source, const Same& same) {
  const T before = made();
  std::optional<T> target;
  tessaron_test::FailEachAllocationLettingOut(
      [&] { target.emplace(made()); }, [&] { *target = source; },
      [&](bool threw) { BOOST_TEST(same(*target, threw ? before : source)); });
  T self = made();
  const T& alias = self;
  self = alias;
  BOOST_TEST(same(self, before));
}

// A property value as a narrow text: its type and payload.
std::string Shown(const DBQuery::PropertyValue& value) {
  switch (value.type) {
    case DBQuery::ValueType::Int:
      return "int " + std::to_string(value.intValue);
    case DBQuery::ValueType::Double:
      return "double " + std::to_string(value.doubleValue);
    case DBQuery::ValueType::String:
      return "text " + std::string(value.stringValue.begin(), value.stringValue.end());
    default:
      return "none";
  }
}

// Machines of 2 and 4 GiB, too little for the memory check.
bool TwoGiB(platform::MEMORYSTATUSEX* status) {
  status->ullTotalPhys = uint64_t{2} << 30;
  return true;
}
bool FourGiB(platform::MEMORYSTATUSEX* status) {
  status->ullTotalPhys = uint64_t{4} << 30;
  return true;
}

// A memory entry as the check makes it on a machine of `memory`, with its
// texts and time stamp replaced.
Wrenlib::Diagnostics::NotEnoughRAM MemoryEntry(bool (*memory)(platform::MEMORYSTATUSEX*),
                                               const wchar_t* message, const char* key,
                                               int64_t time_stamp) {
  namespace Diag = Wrenlib::Diagnostics;
  Diag::internal::Probes probes;
  probes.memoryStatus = memory;
  const Diag::internal::Probes previous = Diag::internal::SetProbes(probes);
  const std::unique_ptr<Diag::NotEnoughRAM> made(Diag::NotEnoughRAM::generateError());
  Diag::internal::SetProbes(previous);
  BOOST_TEST_REQUIRE(made.get() != nullptr);
  made->message = message;
  made->key = key;
  made->timeStamp = time_stamp;
  return *made;
}

}  // namespace

BOOST_AUTO_TEST_CASE(CopyAssignments) {
  BOOST_TEST_CONTEXT("stream") {
    // The bytes are shared: the assignment allocates nothing.
    const auto read_to = [](std::uint64_t cursor, const std::string& text) {
      Wrenlib::TML::Stream stream(text);
      stream.ReadInt(cursor);
      return stream;
    };
    const Wrenlib::TML::Stream source = read_to(6, "{n:40}" + std::string(40, 'n'));
    CheckCopyAssignment([&] { return read_to(46, "{o:40}" + std::string(40, 'o') + "{o:1}x"); },
                        source,
                        [](const Wrenlib::TML::Stream& a, const Wrenlib::TML::Stream& b) {
                          return a.GetText() == b.GetText() && a.GetCursor() == b.GetCursor();
                        });
    Wrenlib::TML::Stream target;
    {
      const tessaron_test::FailingAllocations none(tessaron_test::FailingAllocations::kAfter, 0);
      target = source;
    }
    BOOST_TEST(!tessaron_test::FailingAllocations::Failed());
  }

  const std::wstring old_text(40, L'o');
  const std::wstring new_text(50, L'n');
  const struct {
    const char* name;
    DBQuery::PropertyValue target;
    DBQuery::PropertyValue source;
  } kValues[] = {
      {"text over text", old_text, new_text},
      {"text over a number", int32_t{7}, new_text},
      {"number over text", old_text, 2.5},
      {"text over none", DBQuery::PropertyValue(), new_text},
  };
  for (const auto& row : kValues) {
    BOOST_TEST_CONTEXT("property value, " << row.name) {
      CheckCopyAssignment([&] { return row.target; }, row.source,
                          [](const DBQuery::PropertyValue& a, const DBQuery::PropertyValue& b) {
                            return Shown(a) == Shown(b);
                          });
    }
  }

  BOOST_TEST_CONTEXT("memory entry") {
    namespace Diag = Wrenlib::Diagnostics;
    const Diag::NotEnoughRAM source =
        MemoryEntry(&FourGiB, L"a newer finding, longer than the older one",
                    "A_NEWER_KEY_LONGER_THAN_THE_OLDER", 2);
    CheckCopyAssignment(
        [] { return MemoryEntry(&TwoGiB, L"an older finding", "AN_OLDER_KEY_TEXT", 1); }, source,
        [](const Diag::NotEnoughRAM& a, const Diag::NotEnoughRAM& b) {
          return a.message == b.message && a.key == b.key && a.timeStamp == b.timeStamp &&
                 a.priority == b.priority && a.memoryStatus() != nullptr &&
                 b.memoryStatus() != nullptr &&
                 a.memoryStatus()->ullTotalPhys == b.memoryStatus()->ullTotalPhys;
        });
  }

  BOOST_TEST_CONTEXT("drive entry, through the assignment the compiler makes") {
    namespace Diag = Wrenlib::Diagnostics;
    const auto drive = [](const wchar_t* message, const char* key, double free) {
      Diag::NotEnoughDrive entry;
      entry.message = message;
      entry.key = key;
      entry.freeSpaceGB = free;
      return entry;
    };
    CheckCopyAssignment([&] { return drive(L"an older finding", "AN_OLDER_KEY_TEXT", 1); },
                        drive(L"a newer finding, longer than the older one",
                              "A_NEWER_KEY_LONGER_THAN_THE_OLDER", 2),
                        [](const Diag::NotEnoughDrive& a, const Diag::NotEnoughDrive& b) {
                          return a.message == b.message && a.key == b.key &&
                                 a.freeSpaceGB == b.freeSpaceGB;
                        });
  }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Operations that other operations of the libraries run below them:
// running out of memory anywhere inside an operation reaches that
// operation's own boundary, through the operations it calls too, so that
// no inner operation's failure result (an empty text, a file that did not
// load, false) is written, sent, decided on or kept as an answer. Each row
// gives its whole result or lets std::bad_alloc out (or, for an operation
// that never fails to its caller, gives its failure), and a call with
// memory afterwards gives the whole result.

BOOST_AUTO_TEST_SUITE(FailuresBelowReachTheOperation)

namespace {

using GuardedOperations::FailEachOperation;
using GuardedOperations::Is;
using GuardedOperations::Operation;
using InnerFailuresAreNoAnswers::ReturnedOrRanOut;
using InnerFailuresAreNoAnswers::WatchHostDownloads;

// A fresh registry store and drive D: in memory-backed storage, with the
// common data folder D:\data and the per-user folder D:\user.
struct FoldersOnD {
  tessaron_test::TempRegistry registry{tessaron_test::MemoryBackedParent()};
  tessaron_test::ScratchDir drive{tessaron_test::MemoryBackedParent()};

  FoldersOnD() {
    platform::ResetPathMapper();
    platform::SetDriveRoot(L'D', drive.path());
    tessaron_test::UseFolderValues(
        "Software\\Velorin\\OuterTest\\",
        {{"COMMONAPPDATADIR", "D:\\data"}, {"USERAPPDATADIR", "D:\\user"}});
    GuardedOperations::OpenRegistryStores();
  }
  ~FoldersOnD() {
    tessaron_test::ForgetFolderValues();
    platform::ResetPathMapper();
  }
};

}  // namespace

// The statistics files hold the extension of every file operation (a
// conversion that ran out is no empty extension), and their saves let no
// write error out in place of running out of memory (a folder or a save
// that ran out is no file that cannot be written); removing the folder
// never fails to the caller.
BOOST_FIXTURE_TEST_CASE(UsageStatisticsFiles, FoldersOnD) {
  using namespace Telemetrics;
  const int64_t start = 1767600000;
  TelemetricRecords records;
  records.sessions = {SessionDataRecord(start, start + 3600, "SessionA", 0, NO_CRASH, 42, {})};
  records.userData = {
      UserDataRecord("user", "platform", "App - 26.1.0 - 237", L"licence", true, "SessionA", "SN")};
  records.fileOperations = {FileOperationDataRecord(1, L"model.an extension beyond the buffer", 10,
                                                    true, start + 60, start + 120, FileComplexity(),
                                                    "SessionA")};
  const std::string statistics = drive.File("user/Support/DailyStatistics");
  const std::string crash = drive.File("crash/crash_output.crh");
  std::vector<ProcessedFileOperationDataRecord> processed;
  std::string path;
  const auto holds = [](const std::string& file, const std::string& text) {
    return ReadFileBytes(file).find(text) != std::string::npos;
  };
  FailEachOperation(
      {{"process_file_operation_data",
        ReturnedOrRanOut([&] { processed = process_file_operation_data(records.fileOperations); }),
        [&] {
          return processed.size() == 1u &&
                 processed[0].extension == ".an extension beyond the buffer";
        }},
       {"save_daily_statistics_json",
        ReturnedOrRanOut([&] { path = save_daily_statistics_json(records, "2026.01.05"); }),
        [&] {
          return path == "D:\\user\\Support\\DailyStatistics\\daily_statistics_20260105.json" &&
                 holds(statistics + "/daily_statistics_20260105.json",
                       "\".an extension beyond the buffer\"");
        }},
       {"save_json_for_crash",
        ReturnedOrRanOut([&] { path = save_json_for_crash("D:\\crash", records); }),
        [&] { return path == "D:\\crash\\crash_output.crh" && holds(crash, "SessionA"); }},
       {"save_detailed_json",
        ReturnedOrRanOut([&] { path = save_detailed_json("D:\\crash", records); }),
        [&] {
          return path == "D:\\crash\\detailed_output.json" &&
                 holds(drive.File("crash/detailed_output.json"), "SessionA");
        }},
       {"delete_daily_statistics_files",
        [] {
          delete_daily_statistics_files();
          return true;
        },
        [&] { return !boost::filesystem::exists(statistics); }, nullptr, true, true}},
      [&](const Operation& operation) {
        processed.clear();
        path.clear();
        boost::filesystem::remove_all(drive.File("crash"));
        boost::filesystem::create_directories(drive.File("crash"));
        boost::filesystem::remove_all(statistics);
        if (Is(operation, "delete_daily_statistics_files")) {
          boost::filesystem::create_directories(statistics);
          WriteFileBytes(statistics + "/daily_statistics_20260105.json", "{}");
        }
      });
}

// The IFC type of a UTF-8 name is the listed one or none: a name that could
// not be converted is no name missing from the map, and a type that could
// not be converted no empty one.
BOOST_AUTO_TEST_CASE(IfcTypeOfAUtf8Name) {
  std::string type;
  bool found = false;
  FailEachOperation({{"FindInConvertedMapUTF8", ReturnedOrRanOut([&] {
                        found = Revit::DB::FindInConvertedMapUTF8("HVAC_SPECIFIC_HEAT", type);
                      }),
                      [&] { return found && type == "IfcSpecificHeatCapacityMeasure"; }}},
                    [&](const Operation&) {
                      type = "old";
                      found = false;
                    });
}

// The tools read what they were given or let running out of memory out: an
// entry's time that could not be written is no empty one, and a settings
// file that could not be read no missing one, which the Python handler
// would keep for the rest of the process.
BOOST_FIXTURE_TEST_CASE(ToolsReadWhatTheyAreGiven, FoldersOnD) {
  Wrenlib::Diagnostics::NotEnoughDrive entry;
  entry.message = L"Free space at drive c : 3GB, a finding beyond the short buffer";
  entry.timeStamp = 1767600000;
  const std::wstring log_text =
      TypesDll::Convert::TimeToWString(entry.timeStamp) + L" " + entry.message;
  std::wstring text;

  boost::filesystem::create_directories(drive.File("data/Support/TSPython"));
  WriteFileBytes(drive.File("data/Support/TSPython/tsPyCfg.xml"),
                 tessaron_test::Utf16Bytes(
                     L"<PyGeneral><pyVersion>3.12</pyVersion>"
                     L"<pyInstallerURL>https://example.test/python-installer.exe</pyInstallerURL>"
                     L"<pyEXE>D:\\a python interpreter.exe</pyEXE></PyGeneral>"
                     L"<PipeServer><pipeBufferSize>512</pipeBufferSize></PipeServer>"));
  std::optional<Wrenlib::Python::Handler> handler;
  bool read = false;

  FailEachOperation(
      {{"getLogText", ReturnedOrRanOut([&] { text = entry.getLogText(); }),
        [&] { return text == log_text; }},
       {"Python::Handler::Init", ReturnedOrRanOut([&] { read = handler->Init(); }),
        [&] {
          return read && handler->pyEXE == L"D:\\a python interpreter.exe" &&
                 handler->pipeBufferSize == 512;
        }}},
      [&](const Operation&) {
        text.clear();
        handler.emplace();
        read = false;
      },
      [&](const Operation& operation) {
        // A settings file that could not be read is read again.
        if (Is(operation, "Python::Handler::Init")) BOOST_TEST(handler->Init());
      });
}

namespace {

// A form of the web services, as the library's own forms are made.
class PlainForm final : public Wrenlib::Net::WebFormDataBase {
 public:
  bool waitForResponse(std::string& text) override {
    return WebFormDataBase::waitForResponse(text);
  }
  std::string getFormName() override { return "PlainForm"; }
};

}  // namespace

// A web form sends and reads the texts it was given: a cipher text that
// could not be made is no empty request or answer value, and a clipboard
// look that could not be made no answer missing from the clipboard.
BOOST_FIXTURE_TEST_CASE(WebFormsSendAndReadTheirTexts, tessaron_test::LogCapture) {
  namespace Net = Wrenlib::Net;
  GuardedOperations::OpenRegistryStores();
  const std::string plain = "pwd=SER-9&build=12&a request beyond the short buffer";
  PlainForm form;
  std::optional<Net::WebForm> web;
  std::string got;
  bool answered = false;
  {
    // Without a download callback the answer check looks at the clipboard
    // only; with `stop` set it looks once.
    const tessaron_test::HostCallbacks no_host(false, false);
    tessaron_test::MemoryClipboard clipboard;
    form.session = "ABCDEFGHIJKLMNOPQRSTUV";
    clipboard.Leave("copied " + Wrenlib::Crypt::Base64::encode(form.session) +
                    " <WebFormResult>result_ok=an answer beyond the short buffer</p>");
    FailEachOperation({{"checkResponse", ReturnedOrRanOut([&] { answered = form.checkResponse(); }),
                        [&] {
                          return answered &&
                                 form.response == "result_ok=an answer beyond the short buffer";
                        }}},
                      [&](const Operation&) {
                        form.stop = true;
                        form.response.clear();
                        answered = false;
                      });
  }

  tessaron_test::FileProtocolSurroundings net{
      "Software\\Velorin\\MemoryTest\\", {"http://one.test/sw.php?"}, "SER-9", 12};
  net.service.Answer("{PR:3}ftp{SV:4}host");
  GuardedOperations::OpenRegistryStores();
  // The fake service enciphers its answer through the library, which gives
  // it an empty text where the fake's own allocations fail: such runs are
  // the host's failures, told apart.
  bool host_failed = false;
  WatchHostDownloads(host_failed);
  Wrenlib::CRM::FileProtocol::QueryResponse response;
  std::vector<std::pair<std::string, std::string>> lines;
  Net::BrowserType way = Net::eDownload;
  FailEachOperation(
      {{"setData", ReturnedOrRanOut([&] { web->setData(plain); }),
        [&] { return web->getData() == plain && web->getDataForExternalBrowser() == plain; }},
       {"setDataForExternalBrowser",
        ReturnedOrRanOut([&] { web->setDataForExternalBrowser(plain); }),
        [&] { return web->getDataForExternalBrowser() == plain; }},
       {"getData", ReturnedOrRanOut([&] { got = web->getData(); }), [&] { return got == plain; }},
       {"getDataForExternalBrowser",
        ReturnedOrRanOut([&] { got = web->getDataForExternalBrowser(); }),
        [&] { return got == plain; }},
       // The form's answer value is read whole, or the form fails.
       {"CRM::FileProtocol::Launch", ReturnedOrRanOut([&] {
          answered =
              Wrenlib::CRM::FileProtocol::Launch({"SER-9", 12}, response, lines, way, nullptr);
        }),
        [&] {
          return host_failed || !answered ||
                 (response.protocol == "ftp" && response.server == "host");
        }}},
      [&](const Operation& operation) {
        web.emplace(form);
        if (Is(operation, "getData") || Is(operation, "getDataForExternalBrowser")) {
          web->setData(plain);
        }
        got.clear();
        answered = false;
        response.clear();
        host_failed = false;
      });
}

namespace {

struct DictionaryDownloads : tessaron_test::CacheFolderFixtureOn<tessaron_test::BridgeCallFixture> {
  tessaron_test::FakeGeneralBridge bridge;
  static std::int64_t Now() { return 1700000000; }

  DictionaryDownloads() { bSDD::internal::SetDownloadClock(&Now); }
  ~DictionaryDownloads() { bSDD::internal::SetDownloadClock(nullptr); }

  static std::optional<std::int64_t> LastUpdate() {
    return TypesDll::Registry::ReadValueOptional<std::int64_t>(platform::HKEY_CURRENT_USER, kRoot,
                                                               "bSDD_lastUpdate");
  }
};

}  // namespace

// The downloads give the service's reply or let running out of memory out:
// a bridge call that ran out is no failed download, and a refresh of the
// dictionary list whose dictionary times could not be updated (the stale
// class lists of a changed dictionary left in the cache) is not recorded
// as done, which would keep them for a day.
BOOST_FIXTURE_TEST_CASE(DictionaryDownloadsGiveTheReply, DictionaryDownloads) {
  namespace Slot = tessaron_test::GeneralSlot;
  GuardedOperations::OpenRegistryStores();
  const std::wstring dict = L"https://id.example.org/uri/org/a dictionary/1.0";
  const std::wstring description =
      L"\"code\":\"c\",\"uri\":\"" + dict +
      L"\",\"name\":\"n\",\"version\":\"1\",\"organizationCodeOwner\":\"o\","
      L"\"organizationNameOwner\":\"O\",\"defaultLanguageCode\":\"en\","
      L"\"isLatestVersion\":true,\"isVerified\":false";
  const std::wstring updated = L"2026-03-02T00:00:00Z";
  bridge.Answer(Slot::kGetDictionary,
                {platform::S_OK, L"{\"totalCount\":1,\"count\":1,\"dictionaries\":[{" +
                                     description + L",\"lastUpdatedUtc\":\"" + updated + L"\"}]}"});
  bridge.Answer(Slot::kGetDictionaryClasses,
                {platform::S_OK, L"{" + description +
                                     L",\"classesTotalCount\":2,\"classesCount\":2,\"classes\":"
                                     L"[{\"uri\":\"first class\"},{\"uri\":\"second class\"}]}"});
  bridge.Answer(Slot::kSearchText, {platform::S_OK,
                                    L"{\"totalCount\":1,\"offset\":0,\"count\":1,\"classes\":[{"
                                    L"\"dictionaryUri\":\"" +
                                        dict + L"\",\"name\":\"Door\",\"uri\":\"door class\"}]}"});
  const std::string class_entry =
      NativeCache(TypesDll::Convert::UTF16ToUTF8(bSDD::cacheFileStem(
                      bSDD::makeCacheKey(bSDD::kClassListKind, dict, bSDD::Filter()))) +
                  ".json");
  bSDD::DictionaryResponseContract_v1 dictionaries;
  bSDD::DictionaryClassesResponseContract_v1_Classes classes;
  bSDD::TextSearchResponseContract_v1 found;
  bool result = false;
  FailEachOperation(
      {{"downloadDictionaries",
        ReturnedOrRanOut([&] { result = bSDD::downloadDictionaries(L"", {}, dictionaries); }),
        [&] { return result && dictionaries.dictionaries.size() == 1u; }},
       {"downloadClassList",
        ReturnedOrRanOut([&] { result = bSDD::downloadClassList(dict, {}, classes); }),
        [&] { return result && classes.classes.size() == 2u; }},
       {"searchText", ReturnedOrRanOut([&] { result = bSDD::searchText(L"a door", dict, found); }),
        [&] { return result && found.classes.size() == 1u; }}},
      [&](const Operation& operation) {
        bSDD::internal::ResetReplyCache();
        boost::filesystem::remove_all(NativeCache());
        if (Is(operation, "downloadDictionaries")) {
          // A stale class list of the dictionary, and its older time.
          boost::filesystem::create_directories(NativeCache());
          WriteFileBytes(class_entry, "{}");
          WriteFileBytes(NativeCache("times.dat"),
                         TypesDll::Convert::UTF16ToUTF8(dict) + "\n2025-01-01T00:00:00Z");
        }
        TypesDll::Registry::DeleteValue(platform::HKEY_CURRENT_USER, kRoot, "bSDD_lastUpdate");
        dictionaries = bSDD::DictionaryResponseContract_v1();
        classes = bSDD::DictionaryClassesResponseContract_v1_Classes();
        found = bSDD::TextSearchResponseContract_v1();
        result = false;
      },
      [&](const Operation& operation) {
        // A refresh recorded is one whose times and invalidations are whole.
        if (Is(operation, "downloadDictionaries") && LastUpdate() == Now()) {
          BOOST_TEST(!boost::filesystem::exists(class_entry));
          const auto times = bSDD::internal::DictionaryTimes();
          BOOST_TEST((times.count(dict) == 1u && times.at(dict) == updated));
        }
      });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Readers with no failure result of their own: running out of memory
// in a conversion or a file read below them reaches their caller, never a
// zero point or "no file" read as the value.

BOOST_AUTO_TEST_SUITE(ReadersPassRunningOutOfMemory)

BOOST_AUTO_TEST_CASE(OpenerRecord) {
  // Values whose texts are longer than a short text holds, so that reading
  // them allocates.
  TypesDll::Openers::OpenerElement written;
  tessaron_test::FillOpener(written);
  written.initialize({123.457, -98.7654, 0.5}, {100.125, -0.5, 0.0}, 123456789.125, false,
                     TypesDll::Openers::OpenerElement::Type(12), 90.5, 3, true);
  // A stream keeps its reading place, so each run reads a fresh one.
  const std::string text = written.toStream().GetText();
  std::optional<Wrenlib::TML::Stream> stream;
  TypesDll::Openers::OpenerElement read;
  bool ok = false;
  tessaron_test::FailEachAllocationLettingOut(
      [&] {
        read = TypesDll::Openers::OpenerElement();
        stream.emplace(text);
      },
      [&] { ok = read.fromStream(*stream); },
      [&](bool threw) {
        if (threw) return;
        BOOST_TEST(ok);
        BOOST_TEST(tessaron_test::SamePoint(read.startPoint, written.startPoint));
        BOOST_TEST(read.lValue == written.lValue);
      });
}

BOOST_AUTO_TEST_CASE(CommandHistoryFile) {
  using TypesDll::Recorder::CommandHistory;
  const tessaron_test::ScratchTree tree;
  CommandHistory written;
  written.m_text = "a note longer than a short text holds";
  auto command = std::shared_ptr<CommandHistory::Command>(
      new CommandHistory::Command(), [](CommandHistory::Command* record) {
        record->CommandHistory::Command::~Command();
        ::operator delete(record);
      });
  command->m_arguments = {"an argument longer than a short text"};
  written.m_records = {command};
  const std::wstring path = tree.Path("history.txt");
  BOOST_TEST_REQUIRE(written.save(path));
  CommandHistory read;
  bool ok = false;
  tessaron_test::FailEachAllocationLettingOut([&] { read.m_records.clear(); },
                                              [&] { ok = read.load(path); },
                                              [&](bool threw) {
                                                if (threw) return;
                                                BOOST_TEST(ok);
                                                BOOST_TEST(read.m_text == written.m_text);
                                                BOOST_TEST(read.m_records.size() == 1u);
                                              });
  // Its JSON form: the whole text or running out of memory, never a text
  // cut short (or a write error) where a string stream could not grow.
  const std::string list = written.getList();
  std::string shown;
  tessaron_test::FailEachAllocationLettingOut([&] { shown.clear(); },
                                              [&] { shown = written.getList(); },
                                              [&](bool threw) {
                                                if (!threw) BOOST_TEST(shown == list);
                                              });
}

BOOST_AUTO_TEST_SUITE_END()

// ---- Settings read from the settings store while SQLite's own allocations
// fail in turn: a read SQLite could not make fails the operation, and is
// never kept as the value the user chose.

BOOST_AUTO_TEST_SUITE(SettingsStoreBelowItsCalls)

// The crash handling and the command loader with SQLite's own allocations
// failing in turn: a session name or key path SQLite could not copy fails
// the read, which is never taken for an entry or value that is not there.
// The other instance that runs keeps its entry in "Running sessions", and
// the loader gives every command with its source and start, or none.
BOOST_FIXTURE_TEST_CASE(RecordingReadsWhereSqliteRunsOut,
                        InnerFailuresAreNoAnswers::OtherInstances) {
  using namespace Telemetrics;
  using GuardedOperations::Operation;
  std::vector<CommandDataRecord> commands;
  add_session_start();
  add_command(TOOLBAR, "Wall", 5);
  GuardedOperations::FailEachOperation(
      {{"handle_undetected_crashes",
        InnerFailuresAreNoAnswers::ReturnedOrRanOut([] { handle_undetected_crashes(); })},
       {"load_command_data",
        [&] {
          commands = load_command_data();
          return !commands.empty();
        },
        [&] {
          return commands.size() == 1 && commands[0].name == "Wall" &&
                 commands[0].source == TOOLBAR && commands[0].startTime == tessaron_test::FakeNow();
        },
        [&] { return commands.empty(); }}},
      [&](const Operation&) { PutListed(); },
      [&](const Operation&) {
        BOOST_TEST(Listed(running) == alive.pid());
        BOOST_TEST(Listed(session) == ::getpid());
      },
      tessaron_test::FailingAllocations::Source{"libsqlite3"});
}

// The user refused the statistics upload: no run reads the refusal as the
// default (on), and none keeps that for the process.
BOOST_FIXTURE_TEST_CASE(StatisticsRefusedByTheUser, tessaron_test::UploadFixture) {
  Telemetrics::set_statistics_upload_user_enabled(false);
  Telemetrics::internal::reset_upload_settings();
  BOOST_REQUIRE(!Telemetrics::get_statistics_upload_user_enabled());
  bool enabled = true;
  FailEachAllocation(
      tessaron_test::FailingAllocations::Source{"libsqlite3"},
      [] { Telemetrics::internal::reset_upload_settings(); },
      InnerFailuresAreNoAnswers::ReturnedOrRanOut(
          [&] { enabled = Telemetrics::get_statistics_upload_user_enabled(); }),
      [&](bool ok, bool) {
        if (ok) BOOST_TEST(!enabled);
        BOOST_TEST(!Telemetrics::get_statistics_upload_enabled());
      });
}

BOOST_AUTO_TEST_SUITE_END()
