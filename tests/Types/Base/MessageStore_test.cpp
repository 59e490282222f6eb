// The diagnostic message store: message texts, filters and themes, the
// bound of 10000, the store file (48 hours, damage, atomic saves) and the
// lock order against the text log.
#include "Types/Base/MessageStore.h"

#include <sys/stat.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/FileID.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/MessageStore.h"
#include "Types/Platform/internal/System.h"
#include "support/CallsRefused.h"
#include "support/FakeHost.h"
#include "support/LogCapture.h"
#include "support/NoFreeDescriptor.h"

using tessaron_test::FakeHost;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;
using TypesDll::VELFileID;
using TypesDll::Log::eThemeCrash;
using TypesDll::Log::eThemeFileIO;
using TypesDll::Log::eThemeThreads;
using TypesDll::Log::LocationID;
using TypesDll::Log::VELMessage;
using TypesDll::Log::VELMessageFilterIO;

namespace {

const char kSite[] = "0A1B2C3D-0000-4000-8000-00000000000A";
constexpr std::int64_t kMaxAge = 48 * 3600;

// The store's clock during a test; it starts at kStart.
constexpr std::int64_t kStart = 1700000000;
std::atomic<std::int64_t> g_now{kStart};
std::int64_t TestClock() { return g_now; }

// The store's filters and file come from the fake host: every hook records
// its call; the path hook names D:\store.bin. The store's clock is the
// test's, standing at kStart.
struct StoreFixture : tessaron_test::LogCapture {
  StoreFixture() {
    g_now = kStart;
    TypesDll::Log::detail::SetMessageStoreClock(&TestClock);
    InstallHooks();
  }
  ~StoreFixture() {
    FakeHost::Get().Reset();
    TypesDll::Log::detail::SetMessageStoreClock(nullptr);
  }

  // The store and the text log afresh, as the fixture starts them.
  void Restart() {
    Reset();
    TypesDll::Log::setLocalFile(L"D:\\main.log");
    InstallHooks();
  }

  void InstallHooks() {
    FakeHost::Get().Reset();
    VELMessageFilterIO::_fnLoadBinLogFilePath = [] {
      FakeHost::Get().Record("path");
      return std::string("D:\\store.bin");
    };
    VELMessageFilterIO::_fnSavePriorityFilter = [](std::int32_t value) {
      FakeHost::Get().Record("savePriority " + std::to_string(value));
    };
    VELMessageFilterIO::_fnSaveThemeFilter = [](std::int32_t value) {
      FakeHost::Get().Record("saveTheme " + std::to_string(value));
    };
  }

  void Filters(std::int32_t priority, std::int32_t theme) {
    VELMessageFilterIO::_fnLoadPriorityFilter = [priority] { return priority; };
    VELMessageFilterIO::_fnLoadThemeFilter = [theme] { return theme; };
  }

  std::list<std::string> Exported() {
    std::list<std::string> list{"stale"};
    TypesDll::Log::ExportLogs(list);
    return list;
  }

  // The records of the saved store file, all of them: read as at kStart,
  // when none of the test's messages is old.
  std::deque<VELMessage> SavedRecords() {
    std::deque<VELMessage> records;
    VELFileID saved;
    BOOST_REQUIRE(saved.Open(dir.File("store.bin").c_str(), VELFileID::eRead));
    BOOST_TEST(TypesDll::Log::detail::LoadStoreFile(saved, kStart, records));
    return records;
  }

  // A store file holding `messages` under `version` with the count `count`.
  std::string StoreBytes(const std::vector<VELMessage>& messages, std::int32_t version = 1,
                         std::int64_t count = -1) {
    std::vector<std::uint8_t> bytes;
    VELFileID out;
    out.Create(nullptr, nullptr, true, &bytes);
    const std::uint64_t stated = count < 0 ? messages.size() : static_cast<std::uint64_t>(count);
    out.Write(&version, sizeof version);
    out.Write(&stated, sizeof stated);
    for (const VELMessage& message : messages) BOOST_REQUIRE(message.Save(out));
    out.Close();
    return std::string(bytes.begin(), bytes.end());
  }
};

// A message `ageSeconds` old by the store's clock.
VELMessage Aged(const char* value, std::int64_t ageSeconds,
                TypesDll::Log::eTheme theme = eThemeFileIO) {
  VELMessage message(theme, kSite, 0, value);
  message.time = g_now - ageSeconds;
  return message;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A store file that is there but gives no answer while `body` runs, one way
// for each step that can fail for a reason that passes: its opening, or its
// reading.
struct NoAnswerWay {
  const char* name;
  std::function<void(const std::function<void()>& body)> during;
};

const NoAnswerWay kNoAnswerWays[] = {
    {"no descriptor free",
     [](const std::function<void()>& body) {
       const tessaron_test::NoFreeDescriptor none;
       body();
     }},
    // Reads fail with an I/O error, as on a network folder, while writes
    // still go through.
    {"an I/O error while reading",
     [](const std::function<void()>& body) {
       BOOST_REQUIRE(tessaron_test::RunWithReadsFailing(body));
     }},
};

}  // namespace

BOOST_AUTO_TEST_SUITE(MessageTexts)

BOOST_AUTO_TEST_CASE(LocationIdForms) {
  BOOST_TEST(static_cast<std::string>(LocationID(std::string("ABC"))) == "ABC");
  BOOST_TEST(static_cast<std::string>(LocationID(42)) == "42");
  BOOST_TEST(static_cast<std::string>(LocationID("")) == "No ID");
  BOOST_TEST(static_cast<std::string>(LocationID(static_cast<const char*>(nullptr))) == "No ID");
  BOOST_TEST(static_cast<std::string>(LocationID("file.cpp", 12, "Run")) ==
             "file.cpp in line: 12: Run");
  BOOST_TEST(static_cast<std::string>(LocationID("file.cpp", 12, nullptr)) ==
             "file.cpp in line: 12");
  BOOST_TEST(static_cast<std::string>(LocationID("f", -3, nullptr)) == "f in line: -3");
}

BOOST_AUTO_TEST_CASE(MessageLineForm) {
  const std::string head = std::to_string(platform::CurrentProcessId()) + " : " +
                           std::to_string(platform::CurrentThreadId()) +
                           " \\t\\w{3} \\w{3} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}  ";
  struct Row {
    VELMessage message;
    std::string tail;
  };
  const Row rows[] = {
      {VELMessage(eThemeFileIO, kSite, 0, static_cast<const char*>(nullptr)),
       "64-" + std::string(kSite) + "-0"},
      {VELMessage(eThemeThreads, "S", -2, std::string("a\r\nb")), "256-S--2: a  b"},
      {VELMessage(eThemeCrash, "S", 2, std::wstring(L"\u00fc")), "1024-S-2: \xC3\xBC"},
      {VELMessage(eThemeCrash, "S", 2, std::string("\xE9")), "1024-S-2: \xC3\xA9"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.tail) {
      BOOST_TEST(boost::regex_match(row.message.text, boost::regex(head + "(.*)")));
      BOOST_TEST(EndsWith(row.message.text, "  " + row.tail));
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MessageFilters)

BOOST_FIXTURE_TEST_CASE(WithoutHooksOnlyCrashesAreStored, StoreFixture) {
  VELMessageFilterIO::_fnLoadBinLogFilePath = nullptr;
  LogErrorForVelorin(eThemeThreads, kSite, 0, "waits");
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 0u);
  BOOST_TEST(MainLog().empty());
  LogErrorForVelorin(eThemeCrash, kSite, 0, "boom");
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 1u);
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 1u);
  BOOST_TEST(EndsWith(lines[0], "1024-" + std::string(kSite) + "-0: boom"));
  // The copy is raw: the message's own prefix only, once.
  BOOST_TEST(lines[0].find(" : ") == lines[0].rfind(" : "));
  BOOST_TEST(Exported() == std::list<std::string>{"Crash: " + lines[0]});
}

BOOST_FIXTURE_TEST_CASE(ThemeAndPriorityFilters, StoreFixture) {
  struct Row {
    std::int32_t themeFilter;
    std::int32_t priorityFilter;
    TypesDll::Log::eTheme theme;
    std::int32_t code;
    bool stored;
    bool copied;
    const char* tail;
  };
  const Row rows[] = {
      {0xFFFF, 1, eThemeFileIO, 2, false, false, "-2"},
      {0xFFFF, 1, eThemeFileIO, 1, true, true, "-1"},
      {0xFFFF, 1, eThemeFileIO, 0x82, false, true, "-2"},
      {0xFFFF, 2, eThemeThreads, 258, true, true, "-2"},
      {64, 5, eThemeThreads, 0, false, false, "-0"},
      {64, 5, eThemeFileIO, 0, true, true, "-0"},
      {64 | 256, 5, eThemeThreads, 0, true, true, "-0"},
      {0, 5, eThemeFileIO, 0, false, false, "-0"},
      {0, -5, eThemeCrash, 0, true, true, "-0"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("filter " << row.themeFilter << "/" << row.priorityFilter << " theme "
                                 << row.theme << " code " << row.code) {
      Restart();
      WriteFileBytes(dir.File("main.log"), "");
      Filters(row.priorityFilter, row.themeFilter);
      LogErrorForVelorin(row.theme, kSite, row.code, std::string());
      BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == (row.stored ? 1u : 0u));
      const auto lines = MainLines();
      BOOST_TEST(lines.size() == (row.copied ? 1u : 0u));
      if (!lines.empty()) BOOST_TEST(EndsWith(lines[0], row.tail));
    }
  }
}

BOOST_FIXTURE_TEST_CASE(ValueKinds, StoreFixture) {
  Filters(10, 0xFFFF);
  LogErrorForVelorin(eThemeFileIO, "S", 0, std::int32_t{-7});
  LogErrorForVelorin(eThemeFileIO, "S", 0, true);
  LogErrorForVelorin(eThemeFileIO, "S", 0, std::int64_t{1} << 40);
  LogErrorForVelorin(eThemeFileIO, "S", 0, std::wstring(L"w"));
  const auto list = Exported();
  const std::vector<std::string> got(list.begin(), list.end());
  BOOST_REQUIRE_EQUAL(got.size(), 4u);
  BOOST_TEST(EndsWith(got[0], "-S-0: w"));  // newest first
  BOOST_TEST(EndsWith(got[1], "-S-0: 1099511627776"));
  BOOST_TEST(EndsWith(got[2], "-S-0: true"));
  BOOST_TEST(EndsWith(got[3], "-S-0: -7"));
}

BOOST_FIXTURE_TEST_CASE(TenOldestGoAtTheBound, StoreFixture) {
  VELMessageFilterIO::_fnLoadBinLogFilePath = nullptr;
  TypesDll::Log::setLocalFile(L"D:\\missing\\main.log");  // copies need no file here
  for (int i = 0; i < 10000; ++i) LogErrorForVelorin(eThemeCrash, "S", 0, std::int32_t{i});
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 10000u);
  LogErrorForVelorin(eThemeCrash, "S", 0, "newest");
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 9991u);
  const auto list = Exported();
  BOOST_TEST(EndsWith(list.front(), ": newest"));
  BOOST_TEST(EndsWith(list.back(), ": 10"));
}

BOOST_FIXTURE_TEST_CASE(SetLogFilterLoadsOnceAndTellsTheHost, StoreFixture) {
  Filters(3, 64);
  LogErrorForVelorin(eThemeThreads, "S", 0, "rejected");
  TypesDll::Log::setLogFilter(7, 0xFFFF);
  LogErrorForVelorin(eThemeThreads, "S", 7, "admitted");
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 1u);
  BOOST_TEST(FakeHost::Get().Calls() ==
             std::vector<std::string>({"path", "savePriority 7", "saveTheme 65535"}));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MessageStoreFile)

BOOST_FIXTURE_TEST_CASE(SaveKeeps48HoursAndLoadsThemBack, StoreFixture) {
  const std::vector<VELMessage> three = {Aged("new", 10), Aged("old", 49 * 3600),
                                         Aged("mid", 3600, eThemeCrash)};
  WriteFileBytes(dir.File("store.bin"), StoreBytes(three));
  Filters(0, 0xFFFF);
  TypesDll::Log::setLogFilter(0, 0xFFFF);  // runs the first-use load
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 2u);
  BOOST_TEST(Exported() == std::list<std::string>({three[0].text, "Crash: " + three[2].text}));

  BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
  BOOST_TEST(ReadFileBytes(dir.File("store.bin")) == StoreBytes({three[0], three[2]}));
  BOOST_TEST(MainLog().empty());  // a whole file reports nothing
}

BOOST_FIXTURE_TEST_CASE(MessagesOlderThan48HoursStayInMemory, StoreFixture) {
  Filters(0, 0xFFFF);
  LogErrorForVelorin(eThemeFileIO, "S", 0, "early");
  g_now = kStart + kMaxAge + 1;
  LogErrorForVelorin(eThemeFileIO, "S", 0, "late");
  // Saving and exporting leave out what has grown too old...
  const std::list<std::string> late = Exported();
  BOOST_REQUIRE_EQUAL(late.size(), 1u);
  BOOST_TEST(EndsWith(late.front(), ": late"));
  BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
  const std::deque<VELMessage> records = SavedRecords();
  BOOST_REQUIRE_EQUAL(records.size(), 1u);
  BOOST_TEST(records[0].text == late.front());
  // ... but the store keeps it: with the clock set back it is young again.
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 2u);
  g_now = kStart;
  BOOST_TEST(Exported().size() == 2u);
}

// Saving and exporting keep a message up to and including 48 hours of age;
// loading keeps it only below 48 hours.
BOOST_FIXTURE_TEST_CASE(AgeFiltersAtTheirBoundary, StoreFixture) {
  struct Row {
    std::int64_t age;
    bool savedAndExported;
    bool loaded;
  };
  const Row rows[] = {
      {-1, true, true},  // from a clock that was ahead
      {0, true, true},
      {kMaxAge - 1, true, true},    // just inside for loading
      {kMaxAge, true, false},       // just outside for loading, inside for saving
      {kMaxAge + 1, false, false},  // just outside for saving
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("age " << row.age) {
      Restart();
      Filters(0, 0xFFFF);
      boost::filesystem::remove(dir.File("store.bin"));
      g_now = kStart;
      LogErrorForVelorin(eThemeFileIO, "S", 0, "aging");
      g_now = kStart + row.age;
      BOOST_TEST(Exported().size() == (row.savedAndExported ? 1u : 0u));
      BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
      BOOST_TEST(SavedRecords().size() == (row.savedAndExported ? 1u : 0u));

      // The same message read from a store file at that age.
      WriteFileBytes(dir.File("store.bin"), StoreBytes({Aged("aging", row.age)}));
      Restart();
      Filters(0, 0xFFFF);
      TypesDll::Log::setLogFilter(0, 0xFFFF);  // runs the first-use load
      BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == (row.loaded ? 1u : 0u));
    }
  }
}

BOOST_FIXTURE_TEST_CASE(ThemeFilterZeroDeletesTheFileAndKeepsCrashes, StoreFixture) {
  WriteFileBytes(dir.File("store.bin"),
                 StoreBytes({Aged("plain", 5), Aged("crash", 5, eThemeCrash)}));
  Filters(0, 0);
  LogErrorForVelorin(eThemeFileIO, "S", 0, "dropped");
  BOOST_TEST(Exported().size() == 1u);
  BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
  BOOST_TEST(!boost::filesystem::exists(dir.File("store.bin")));
}

BOOST_FIXTURE_TEST_CASE(FailedSaveKeepsTheOldFile, StoreFixture) {
  Filters(0, 0xFFFF);
  LogErrorForVelorin(eThemeFileIO, "S", 0, "one");
  WriteFileBytes(dir.File("store.bin"), "old bytes");
  ::chmod(dir.File("store.bin").c_str(), 0444);
  BOOST_TEST(!TypesDll::Log::SaveVelorinLogs());
  BOOST_TEST(ReadFileBytes(dir.File("store.bin")) == "old bytes");
  VELMessageFilterIO::_fnLoadBinLogFilePath = nullptr;
  BOOST_TEST(!TypesDll::Log::SaveVelorinLogs());  // no path, no file
}

// A handle with no file open has nothing to read: it loads as an empty
// file does, as a damaged one, and raises nothing.
BOOST_FIXTURE_TEST_CASE(AHandleWithoutAFileLoadsNothing, StoreFixture) {
  VELFileID none;
  std::deque<VELMessage> records;
  bool whole = true;
  BOOST_CHECK_NO_THROW(whole = TypesDll::Log::detail::LoadStoreFile(none, kStart, records));
  BOOST_TEST(!whole);
  BOOST_TEST(records.empty());
}

// Damaged store files load what is whole, never crash, and report the
// damage once in the text log after the store's lock is released.
BOOST_FIXTURE_TEST_CASE(DamagedFilesLoadWhatIsWhole, StoreFixture) {
  const std::vector<VELMessage> two = {Aged("first", 1), Aged("second", 2)};
  const std::string whole = StoreBytes(two);
  const std::size_t firstEnd = 12 + 24 + two[0].text.size();
  std::string hugeLength = whole;
  hugeLength[12 + 15 + 7] = '\x7F';  // the first record's text length
  std::string badMark = whole;
  badMark[firstEnd] = 'x';
  struct Row {
    const char* name;
    std::string bytes;
    std::size_t loaded;
    bool reported;
  };
  const std::vector<Row> rows = {
      {"whole", whole, 2, false},
      {"cut in the second record", whole.substr(0, whole.size() - 3), 1, true},
      {"cut in the header", whole.substr(0, 7), 0, true},
      {"empty", "", 0, true},
      {"version 2", StoreBytes(two, 2), 0, true},
      {"count beyond the records", StoreBytes(two, 1, 5), 2, true},
      {"huge text length", hugeLength, 0, true},
      {"second record without its mark", badMark, 1, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Restart();
      WriteFileBytes(dir.File("main.log"), "");
      WriteFileBytes(dir.File("store.bin"), row.bytes);
      Filters(0, 0xFFFF);
      TypesDll::Log::setLogFilter(0, 0xFFFF);
      BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == row.loaded);
      const std::string log = MainLog();
      BOOST_TEST((log.find("store file is damaged") != std::string::npos) == row.reported);
    }
  }
}

// A first use whose store file gives no answer keeps nothing of it and
// does not count as loaded: the next use loads it, behind the messages
// stored meanwhile, and a save keeps both. The filter hooks are asked once:
// filters set meanwhile hold after the later load.
BOOST_FIXTURE_TEST_CASE(FirstUseWithoutAnswerLoadsLater, StoreFixture) {
  const std::vector<VELMessage> earlier = {Aged("earlier one", 10), Aged("earlier two", 20)};
  for (const NoAnswerWay& way : kNoAnswerWays) {
    BOOST_TEST_CONTEXT(way.name) {
      Restart();
      WriteFileBytes(dir.File("main.log"), "");
      WriteFileBytes(dir.File("store.bin"), StoreBytes(earlier));
      int filterAsks = 0;
      VELMessageFilterIO::_fnLoadPriorityFilter = [&filterAsks] { return ++filterAsks, 0; };
      VELMessageFilterIO::_fnLoadThemeFilter = [] { return 0xFFFF; };
      way.during([] {
        LogErrorForVelorin(eThemeFileIO, "S", 0, "meanwhile");
        TypesDll::Log::setLogFilter(0, eThemeFileIO);
      });
      BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 1u);
      LogErrorForVelorin(eThemeThreads, "S", 0, "rejected by the filter set meanwhile");
      BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 3u);
      BOOST_TEST(filterAsks == 1);
      BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
      const std::deque<VELMessage> saved = SavedRecords();
      BOOST_TEST(saved.size() == 3u);
      if (saved.size() == 3u) {
        BOOST_TEST(EndsWith(saved[0].text, ": meanwhile"));
        BOOST_TEST(saved[1].text == earlier[0].text);
        BOOST_TEST(saved[2].text == earlier[1].text);
      }
      BOOST_TEST(MainLog().find("is damaged") == std::string::npos);
    }
  }
}

// A save by a store whose file gave no answer at its first use loads it
// first; while that load still gets no answer, the file stays as it is and
// the save fails. Once the file answers, the save keeps its messages behind
// the one stored meanwhile.
BOOST_FIXTURE_TEST_CASE(SaveWithoutAnswerKeepsTheFile, StoreFixture) {
  const VELMessage earlier = Aged("earlier", 10);
  const std::string bytes = StoreBytes({earlier});
  for (const NoAnswerWay& way : kNoAnswerWays) {
    BOOST_TEST_CONTEXT(way.name) {
      Restart();
      WriteFileBytes(dir.File("main.log"), "");
      WriteFileBytes(dir.File("store.bin"), bytes);
      Filters(0, 0xFFFF);
      bool saved = true;
      way.during([&saved] {
        LogErrorForVelorin(eThemeFileIO, "S", 0, "meanwhile");
        saved = TypesDll::Log::SaveVelorinLogs();
      });
      BOOST_TEST(!saved);
      BOOST_TEST(ReadFileBytes(dir.File("store.bin")) == bytes);
      BOOST_TEST(TypesDll::Log::SaveVelorinLogs());
      const std::deque<VELMessage> records = SavedRecords();
      BOOST_TEST(records.size() == 2u);
      if (records.size() == 2u) {
        BOOST_TEST(EndsWith(records[0].text, ": meanwhile"));
        BOOST_TEST(records[1].text == earlier.text);
      }
    }
  }
}

// The messages stored before a later load stay first; the file's follow as
// far as the bound of 10000 leaves room.
BOOST_FIXTURE_TEST_CASE(LaterLoadKeepsTheBound, StoreFixture) {
  std::vector<VELMessage> file(9999, Aged("from the file", 5));
  file.back() = Aged("oldest of the file", 6);
  WriteFileBytes(dir.File("store.bin"), StoreBytes(file));
  Filters(0, 0xFFFF);
  {
    const tessaron_test::NoFreeDescriptor none;
    LogErrorForVelorin(eThemeFileIO, "S", 0, "stored first");
    LogErrorForVelorin(eThemeFileIO, "S", 0, "stored second");
  }
  TypesDll::Log::setLogFilter(0, 0xFFFF);  // loads the file
  const std::list<std::string> stored = Exported();
  BOOST_REQUIRE_EQUAL(stored.size(), 10000u);
  BOOST_TEST(EndsWith(stored.front(), ": stored second"));
  BOOST_TEST(EndsWith(*std::next(stored.begin()), ": stored first"));
  BOOST_TEST(EndsWith(stored.back(), ": from the file"));
}

BOOST_FIXTURE_TEST_CASE(AtMost10000RecordsLoad, StoreFixture) {
  std::vector<VELMessage> many(20000, Aged("x", 1));
  WriteFileBytes(dir.File("store.bin"), StoreBytes(many));
  Filters(0, 0xFFFF);
  TypesDll::Log::setLogFilter(0, 0xFFFF);
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 10000u);
  BOOST_TEST(MainLog().empty());
}

BOOST_FIXTURE_TEST_CASE(ThreadsReportAtOnce, StoreFixture) {
  Filters(0, 0xFFFF);
  // A hook that logs under the store's lock: the text log's lock nests
  // inside it without deadlock.
  VELMessageFilterIO::_fnLoadBinLogFilePath = [] {
    LogError(std::string("path asked"));
    return std::string("D:\\store.bin");
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) LogErrorForVelorin(eThemeFileIO, "S", 0, std::int32_t{i});
    });
  }
  for (auto& thread : threads) thread.join();
  BOOST_TEST(TypesDll::Log::detail::StoredMessageCount() == 600u);
  BOOST_TEST(MainLines().size() == 601u);
}

BOOST_AUTO_TEST_SUITE_END()
