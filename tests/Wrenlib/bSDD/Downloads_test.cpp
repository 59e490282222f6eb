// The data-dictionary downloads over the recording fake of the general .NET
// bridge, a scratch reply cache and an injected clock.
#include "Wrenlib/bSDD/Downloads.h"

#include <algorithm>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CacheFolderFixture.h"
#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Wrenlib/bSDD/internal/Downloads.h"
#include "Wrenlib/bSDD/internal/ReplyCache.h"
#include "support/FakeBridges.h"
#include "support/TempRegistry.h"

namespace {

namespace Registry = TypesDll::Registry;
namespace Slot = tessaron_test::GeneralSlot;
using tessaron_test::BridgeAnswer;
using tessaron_test::BridgeCall;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;
using Texts = std::vector<std::wstring>;

// Starting value of the injected clock. Each fixture resets `g_now` to it, and the refresh tests
// compare the recorded times with it plus whole seconds.
constexpr int64_t kStart = 1700000000;
// A global, so that `FakeNow` can stay a plain function with no captures. Tests move it forward to
// stand for elapsed seconds.
int64_t g_now = kStart;
// A free function so it can be handed to `SetDownloadClock` as a function pointer. It returns
// whatever `g_now` holds at the moment of the call.
int64_t FakeNow() { return g_now; }

const std::wstring kDict = L"https://id.example.org/uri/org/dict/1.0";
// The cache file stem the tests expect for `kDict`: the URI with its ':' and '/' characters
// dropped. Class lists are stored as "class_" + stem + ".json", and later pages add
// "_<offset>_<limit>".
const std::string kDictStem = "httpsid.example.orguriorgdict1.0";

// The members every dictionary description must have.
std::wstring Description(const std::wstring& uri) {
  // Returns members without braces, so that both `Dictionary` and `ClassList` can embed them next
  // to their own members.
  return L"\"code\":\"c\",\"uri\":\"" + uri +
         L"\",\"name\":\"n\",\"version\":\"1\",\"organizationCodeOwner\":\"o\","
         L"\"organizationNameOwner\":\"O\",\"defaultLanguageCode\":\"en\","
         L"\"isLatestVersion\":true,\"isVerified\":false";
}

std::wstring Dictionary(const std::wstring& uri, const std::wstring& updated) {
  // Only `lastUpdatedUtc` varies between the dictionaries of the refresh tests, because
  // `times.dat` records that value per URI.
  return L"{" + Description(uri) + L",\"lastUpdatedUtc\":\"" + updated + L"\"}";
}

// A dictionary list of the given dictionaries; "count" is their number.
std::wstring DictionaryList(const Texts& dictionaries, int total) {
  std::wstring items;
  for (const std::wstring& d : dictionaries) items += (items.empty() ? L"" : L",") + d;
  // `total` may exceed the number of items. For example, a total of 2 with one dictionary makes
  // the download ask for a further page.
  return L"{\"totalCount\":" + std::to_wstring(total) + L",\"count\":" +
         std::to_wstring(dictionaries.size()) + L",\"dictionaries\":[" + items + L"]}";
}

// A class list of classes c<first> to c<first + count - 1>.
std::wstring ClassList(int first, int count, int total) {
  std::wstring items;
  // `ClassList(1000, 3, 2500)` yields c1000, c1001 and c1002, with `classesCount` 3 and
  // `classesTotalCount` 2500.
  for (int i = first; i < first + count; ++i) {
    // A comma goes only before the second and later items.
    items += (items.empty() ? L"{\"uri\":\"c" : L",{\"uri\":\"c") + std::to_wstring(i) + L"\"}";
  }
  // The reply always describes `kDict`, whatever URI was asked.
  // `pages_are_asked_for_the_uri_given` relies on this.
  return L"{" + Description(kDict) + L",\"classesTotalCount\":" + std::to_wstring(total) +
         L",\"classesCount\":" + std::to_wstring(count) + L",\"classes\":[" + items + L"]}";
}

// The call's arguments are wide texts. `at` and `stoi` throw on a missing or non-numeric argument,
// so a wrongly shaped call fails the test.
int IntArg(const BridgeCall& call, std::size_t index) { return std::stoi(call.args.at(index)); }

// The class list of `total` classes, paged as the call asks (unset offset and
// limit: the first `first_page` classes).
std::function<BridgeAnswer(const BridgeCall&)> PagedClasses(int first_page, int total) {
  // The lambda captures by value so that it outlives this call.
  return [=](const BridgeCall& call) {
    // An unset offset arrives as -1 and is treated as 0.
    const int offset = std::max(IntArg(call, 5), 0);
    // With `PagedClasses(1000, 2500)`, a call with (-1, -1) gets c0 to c999, and a call with
    // (2000, 1000) gets min(1000, 500) = 500 classes.
    const int limit = IntArg(call, 6) < 0 ? first_page : IntArg(call, 6);
    // `max(0, ...)` keeps the count from going negative when the offset passes the total, so such
    // a page is simply empty.
    return BridgeAnswer(platform::S_OK,
                        ClassList(offset, std::max(0, std::min(limit, total - offset)), total));
  };
}

// Stacks the cache-folder fixture on the bridge-call fixture. `kRoot`, `NativeCache`, `CacheFiles`
// and `LoggedMessages` are inherited from those bases.
struct DownloadFixture : tessaron_test::CacheFolderFixtureOn<tessaron_test::BridgeCallFixture> {
  // The recording fake. Answers are set per slot, and `Calls()` returns every call made since the
  // last `ClearCalls()`.
  tessaron_test::FakeGeneralBridge bridge;

  DownloadFixture() {
    // `g_now` is global, so it must be reset here or an earlier test's clock would leak in.
    g_now = kStart;
    bSDD::internal::SetDownloadClock(&FakeNow);
  }
  // Hands `nullptr` back so the fake clock is not left installed after the fixture.
  ~DownloadFixture() { bSDD::internal::SetDownloadClock(nullptr); }

  // Reads the 64-bit `bSDD_lastUpdate` value. The result is empty when no refresh has been
  // recorded.
  static std::optional<int64_t> LastUpdate() {
    return Registry::ReadValueOptional<int64_t>(platform::HKEY_CURRENT_USER, kRoot,
                                                "bSDD_lastUpdate");
  }
  static void SetLastUpdate(int64_t time) {
    // Lets a test plant a refresh time that the download will compare with the clock.
    Registry::WriteValue<int64_t>(platform::HKEY_CURRENT_USER, kRoot, "bSDD_lastUpdate", time,
                                  Registry::getRegSamModifier());
  }
  bool Logged(const std::string& message) const {
    // A message counts only if it matches a whole logged message exactly.
    const std::vector<std::string> messages = LoggedMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
  // The (offset, limit) arguments of every call so far, at their positions.
  std::vector<std::pair<int, int>> CalledPages(std::size_t offset_at) const {
    std::vector<std::pair<int, int>> pages;
    for (const BridgeCall& call : bridge.Calls()) {
      // Dictionary calls carry offset and limit at positions 2 and 3; class-list calls carry them
      // at 5 and 6. The caller passes the first position.
      pages.emplace_back(IntArg(call, offset_at), IntArg(call, offset_at + 1));
    }
    return pages;
  }
  bool ListDictionaries(bSDD::DictionaryResponseContract_v1& reply,
                        const bSDD::DictionaryFilter& filter = {}) {
    // An empty URI asks for every dictionary. This is the request cached as "dir_" and refreshed
    // daily.
    return bSDD::downloadDictionaries(L"", filter, reply);
  }
};

using Pages = std::vector<std::pair<int, int>>;

// ---------------------------------------------------------------------------
// What each download asks of the bridge

BOOST_FIXTURE_TEST_CASE(bridge_arguments, DownloadFixture) {
  // Every slot from `kGetDictionary` to `kSearchText` answers "{}", so each download below makes
  // exactly one call. This relies on the slot constants being consecutive integers.
  for (int slot = Slot::kGetDictionary; slot <= Slot::kSearchText; ++slot) {
    bridge.Answer(slot, {platform::S_OK, L"{}"});
  }
  bSDD::Filter filter;
  filter.search_texts = {L"wall", L"door"};
  filter.language_codes = {L"fr", L"de"};
  filter.offset = 5;
  filter.limit = 7;
  bSDD::DictionaryFilter dictionary_filter;
  // Copies only the base `Filter` members into the dictionary filter, leaving its own members
  // unset.
  static_cast<bSDD::Filter&>(dictionary_filter) = filter;
  const std::wstring u = kDict;
  struct Case {
    const char* name;
    std::function<void()> run;
    int slot;
    Texts args;
  };
  // The expected arguments show paging passed as text with "-1" when unset. Of the search texts
  // and language codes, only the last of each ("door", "de") appears.
  const Case cases[] = {
      {"dictionary page",
       [&] {
         bSDD::DictionaryResponseContract_v1 r;
         // The second argument is the test-dictionary flag, which
         // `test_dictionaries_follow_low_bits_of_setting` checks.
         bSDD::downloadDictionaries(u, dictionary_filter, r);
       },
       Slot::kGetDictionary,
       {u, L"0", L"5", L"7"}},
      {"all dictionaries",
       [&] {
         bSDD::DictionaryResponseContract_v1 r;
         bSDD::downloadDictionaries(L"", {}, r);
       },
       Slot::kGetDictionary,
       {L"", L"0", L"-1", L"-1"}},
      {"class list",
       [&] {
         bSDD::DictionaryClassesResponseContract_v1_Classes r;
         // The class list differs from `downloadClass` in its second argument ("1" against "0")
         // and carries the filter's texts and paging.
         bSDD::downloadClassList(u, filter, r);
       },
       Slot::kGetDictionaryClasses,
       {u, L"1", L"", L"door", L"", L"5", L"7", L"de"}},
      {"dictionary properties",
       [&] {
         bSDD::DictionaryPropertiesResponseContract_v1 r;
         bSDD::downloadDictionaryProperties(u, filter, r);
       },
       Slot::kGetDictionaryProperties,
       {u, L"door", L"5", L"7", L"de"}},
      {"class properties",
       [&] {
         bSDD::ClassPropertiesContract_v1 r;
         bSDD::downloadClassProperties(u, filter, r);
       },
       Slot::kGetClassProperties,
       {u, L"", L"", L"door", L"5", L"7", L"de"}},
      {"class",
       [&] {
         bSDD::ClassContract_v1 r;
         // `downloadClass` uses the class-list slot, with empty texts, unset paging and no
         // language.
         bSDD::downloadClass(u, r);
       },
       Slot::kGetDictionaryClasses,
       {u, L"0", L"", L"", L"", L"-1", L"-1", L""}},
      {"property value",
       [&] {
         bSDD::PropertyValueContract_v4 r;
         bSDD::downloadPropertyValue(u, filter, r);
       },
       Slot::kGetPropertyValue,
       {u, L"de"}},
      {"search without dictionary",
       [&] {
         bSDD::TextSearchResponseContract_v1 r;
         // With no dictionary URI, the third argument is an empty text.
         bSDD::searchText(L"door", L"", r);
       },
       Slot::kSearchText,
       {L"door", L"", L""}},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) {
      // Clearing first makes each case see only its own call.
      bridge.ClearCalls();
      c.run();
      const std::vector<BridgeCall> calls = bridge.Calls();
      // `REQUIRE` stops the case before `calls[0]` is read if no call was made.
      BOOST_REQUIRE(calls.size() == 1u);
      BOOST_TEST(calls[0].slot == c.slot);
      BOOST_TEST(calls[0].args == c.args, boost::test_tools::per_element());
    }
  }
}

BOOST_FIXTURE_TEST_CASE(test_dictionaries_follow_low_bits_of_setting, DownloadFixture) {
  bridge.Answer(Slot::kGetDictionary, {platform::S_OK, L"{}"});
  struct Case {
    std::optional<int64_t> qword;
    std::optional<int32_t> dword;
    const wchar_t* flag;
  };
  // The flag is "1" only when the value's low 32 bits are non-zero. 1<<32 gives "0", (1<<32)|2
  // gives "1", and an absent value gives "0".
  const Case cases[] = {
      {std::nullopt, std::nullopt, L"0"},
      {std::nullopt, 1, L"1"},
      {std::nullopt, 0, L"0"},
      {int64_t{1} << 32, std::nullopt, L"0"},
      {(int64_t{1} << 32) | 2, std::nullopt, L"1"},
  };
  // Each case uses a new offset so its request misses the reply cache and reaches the bridge.
  int page = 0;
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT("flag " << page) {
      if (c.qword) {
        // Later cases overwrite the value that earlier ones left. The case with neither value runs
        // first, while the setting is still absent.
        Registry::WriteValue<int64_t>(platform::HKEY_CURRENT_USER, kRoot,
                                      "bSDD_useTestDictionaries", *c.qword, 0);
      }
      if (c.dword) {
        Registry::WriteValue<int32_t>(platform::HKEY_CURRENT_USER, kRoot,
                                      "bSDD_useTestDictionaries", *c.dword, 0);
      }
      bridge.ClearCalls();
      bSDD::DictionaryFilter filter;
      filter.offset = page++;  // a fresh cache key each time
      bSDD::DictionaryResponseContract_v1 reply;
      bSDD::downloadDictionaries(L"", filter, reply);
      BOOST_REQUIRE(bridge.Calls().size() == 1u);
      // `args[1]` carries the flag, as in the "dictionary page" case of `bridge_arguments`.
      BOOST_TEST(bridge.Calls()[0].args[1] == c.flag);
    }
  }
}

// ---------------------------------------------------------------------------
// Failures

BOOST_FIXTURE_TEST_CASE(bridge_failure_logs_reply_and_leaves_record, DownloadFixture) {
  for (int slot = Slot::kGetDictionary; slot <= Slot::kSearchText; ++slot) {
    // `S_OK` with a third member of 0 still counts as a failed call. The reply text "no é" then
    // appears after the logged failure.
    bridge.Answer(slot, {platform::S_OK, L"no \x00e9", 0});
  }
  bSDD::Filter filter;
  struct Case {
    const char* failure;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"downloadDictionaries() download failed!",
       [&] {
         bSDD::DictionaryResponseContract_v1 r;
         r.totalCount = 9;
         // The lambda returns true on success or on a changed record, so `!run()` checks both that
         // the call failed and that the record was left alone.
         return bSDD::downloadDictionaries(L"", {}, r) || r.totalCount != 9;
       }},
      {"downloadClassList() download failed!",
       [&] {
         bSDD::DictionaryClassesResponseContract_v1_Classes r;
         r.code = L"kept";
         return bSDD::downloadClassList(kDict, filter, r) || r.code != L"kept";
       }},
      {"downloadDictionaryProperties() download failed!",
       [&] {
         bSDD::DictionaryPropertiesResponseContract_v1 r;
         return bSDD::downloadDictionaryProperties(kDict, filter, r) || !r.uri.empty();
       }},
      {"downloadClassProperties() download failed!",
       [&] {
         bSDD::ClassPropertiesContract_v1 r;
         return bSDD::downloadClassProperties(kDict, filter, r) || !r.classUri.empty();
       }},
      {"downloadClass() download failed!",
       [&] {
         bSDD::ClassContract_v1 r;
         return bSDD::downloadClass(kDict, r) || !r.uri.empty();
       }},
      {"downloadPropertyValue() download failed!",
       [&] {
         bSDD::PropertyValueContract_v4 r;
         return bSDD::downloadPropertyValue(kDict, filter, r) || !r.value.empty();
       }},
      {"searchText() download failed!",
       [&] {
         bSDD::TextSearchResponseContract_v1 r;
         return bSDD::searchText(L"x", kDict, r) || r.count != 0;
       }},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.failure) {
      BOOST_TEST(!c.run());
      // The wide reply text is logged converted to UTF-8, after the function's own failure text.
      BOOST_TEST(Logged(std::string(c.failure) + ": no \xC3\xA9"));
    }
  }
  // Nothing failed was cached, and no refresh was recorded.
  BOOST_TEST(CacheFiles().empty());
  // A failed dictionary download records no refresh time.
  BOOST_TEST(!LastUpdate().has_value());

  // Without the bridge's assembly the reply text is empty.
  bridge.FailCreation(platform::REGDB_E_CLASSNOTREG);
  bSDD::ClassContract_v1 one_class;
  // Once creation of the bridge fails, the logged message ends at ": " with no reply text.
  BOOST_TEST(!bSDD::downloadClass(kDict, one_class));
  BOOST_TEST(Logged("downloadClass() download failed!: "));
}

// A parsed reply is cached even when its read returns false, and a reply that fails to parse keeps
// throwing from the cache.
BOOST_FIXTURE_TEST_CASE(bad_replies_are_cached_and_keep_failing, DownloadFixture) {
  // A reply read with a false result is cached and returned in the record.
  bridge.Answer(Slot::kGetDictionaryClasses, {platform::S_OK, L"{\"code\":\"only\"}"});
  bSDD::DictionaryClassesResponseContract_v1_Classes classes;
  // The read result is false, yet the record still takes the members the reply had.
  BOOST_TEST(!bSDD::downloadClassList(kDict, {}, classes));
  BOOST_TEST(classes.code == L"only");
  // Only the class list is stored; the stem follows `kDictStem`.
  BOOST_TEST(CacheFiles() == (std::set<std::string>{"class_" + kDictStem + ".json"}));

  // A reply that is not JSON raises, and keeps raising from the cache.
  bridge.Answer(Slot::kGetClassProperties, {platform::S_OK, L"<html>"});
  bSDD::ClassPropertiesContract_v1 properties;
  BOOST_CHECK_THROW(bSDD::downloadClassProperties(kDict, {}, properties),
                    boost::property_tree::json_parser::json_parser_error);
  bridge.ClearCalls();
  BOOST_CHECK_THROW(bSDD::downloadClassProperties(kDict, {}, properties),
                    boost::property_tree::json_parser::json_parser_error);
  // No bridge call: the cached non-JSON text is what raised the second time.
  BOOST_TEST(bridge.Calls().empty());

  // Downloads without cache raise too, and cache nothing.
  bridge.Answer(Slot::kSearchText, {platform::S_OK, L"[1,"});
  bSDD::TextSearchResponseContract_v1 found;
  BOOST_CHECK_THROW(bSDD::searchText(L"x", L"", found),
                    boost::property_tree::json_parser::json_parser_error);
  // `searchText` adds no file, so only the class list and class properties are stored.
  BOOST_TEST(CacheFiles().size() == 2u);
}

// ---------------------------------------------------------------------------
// Cache and pages

// An entry file is read from its bytes: UTF-8 as it stands, anything else in
// the ANSI code page, as a reply held in memory would be read; a zero byte
// ends them, as it ends the text the wide loader gives.
BOOST_FIXTURE_TEST_CASE(entry_files_are_read_as_the_replies_they_hold, DownloadFixture) {
  // The same name `downloadClassList` uses for `kDict` with an empty filter, so the file answers
  // the request.
  const std::string file = "class_" + kDictStem + ".json";
  const std::string head = "{\"code\":\"c\",\"classesCount\":1,\"classes\":[{\"uri\":\"";
  struct Row {
    const char* what;
    std::string bytes;
    std::wstring uri;
  };
  // The files are written before any download, so the folder must exist first.
  boost::filesystem::create_directories(NativeCache());
  // Each row pairs raw bytes with the URI they must read as. The last row is not UTF-8 and goes
  // through the ANSI code page, which its name takes to be Windows-1252.
  const Row rows[] = {
      {"UTF-8",
       head + "Gr\xC3\xB6\xC3\x9F"
              "e\\u00e9\"}]}",
       L"Gr\x00F6\x00DF"
       L"e\x00E9"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + head + "\xE2\x82\xAC\"}]}", L"\x20AC"},
      {"ASCII", head + "plain\"}]}", L"plain"},
      {"Windows-1252", head + "caf\xE9 \x80\"}]}", L"caf\x00E9 \x20AC"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      WriteFileBytes(NativeCache(file), row.bytes);
      bSDD::DictionaryClassesResponseContract_v1_Classes classes;
      bSDD::downloadClassList(kDict, {}, classes);
      // No bridge call: each row is answered from the file just written.
      BOOST_TEST(bridge.Calls().empty());
      BOOST_REQUIRE(classes.classes.size() == 1u);
      BOOST_TEST(classes.classes[0].uri == row.uri);
    }
  }
  // Everything after the zero byte is ignored, so "garbage" never reaches the JSON reader.
  WriteFileBytes(NativeCache(file), head + "x\"}]}" + std::string(1, '\0') + "garbage");
  bSDD::DictionaryClassesResponseContract_v1_Classes classes;
  bSDD::downloadClassList(kDict, {}, classes);
  BOOST_REQUIRE(classes.classes.size() == 1u);
  BOOST_TEST(classes.classes[0].uri == L"x");
  // The zero byte cuts the text inside the string, leaving the JSON unterminated, so reading
  // raises.
  WriteFileBytes(NativeCache(file), head + "x" + std::string(1, '\0') + "\"}]}");
  BOOST_CHECK_THROW(bSDD::downloadClassList(kDict, {}, classes),
                    boost::property_tree::json_parser::json_parser_error);
}

// A URI that the caller's record holds: reading the first page replaces it
// with the one the reply names, and every page is still asked for the URI
// given.
BOOST_FIXTURE_TEST_CASE(pages_are_asked_for_the_uri_given, DownloadFixture) {
  // 1000 classes on the first page out of 2500, so three calls: 1000 + 1000 + 500.
  bridge.AnswerWith(Slot::kGetDictionaryClasses, PagedClasses(1000, 2500));
  const std::wstring given = L"https://example.test/uri/a dictionary the reply names otherwise";
  bSDD::DictionaryClassesResponseContract_v1_Classes classes;
  classes.uri = given;
  // The argument refers to the record's own member, which the first page overwrites with `kDict`.
  // The loop below checks that all three calls still carried `given`.
  BOOST_TEST(bSDD::downloadClassList(classes.uri, {}, classes));
  BOOST_TEST(classes.uri == kDict);
  BOOST_TEST(classes.classes.size() == 2500u);
  BOOST_REQUIRE(bridge.Calls().size() == 3u);
  for (const BridgeCall& call : bridge.Calls()) BOOST_TEST(call.args.at(0) == given);
}

BOOST_FIXTURE_TEST_CASE(list_is_fetched_in_pages_of_the_first_count, DownloadFixture) {
  bridge.AnswerWith(Slot::kGetDictionaryClasses, PagedClasses(1000, 2500));
  bSDD::DictionaryClassesResponseContract_v1_Classes classes;
  BOOST_TEST(bSDD::downloadClassList(kDict, {}, classes));
  // The first call leaves paging unset. Later pages use the first page's count, 1000, as both step
  // and limit; the last one asks for 1000 although only 500 remain.
  BOOST_TEST((CalledPages(5) == Pages{{-1, -1}, {1000, 1000}, {2000, 1000}}));
  BOOST_REQUIRE(classes.classes.size() == 2500u);
  BOOST_TEST(classes.classes[0].uri == L"c0");
  BOOST_TEST(classes.classes[1000].uri == L"c1000");
  BOOST_TEST(classes.classes[2499].uri == L"c2499");
  // After merging, `classesCount` holds all 2500 classes, not the first page's 1000.
  BOOST_TEST(classes.classesCount == 2500);
  BOOST_TEST(classes.classesTotalCount == 2500);
  const std::string stem = "class_" + kDictStem;
  // One file per page: the first under the bare stem, later ones with "_<offset>_<limit>".
  BOOST_TEST(CacheFiles() == (std::set<std::string>{stem + ".json", stem + "_1000_1000.json",
                                                    stem + "_2000_1000.json"}));

  // Every page is answered from the cache next time, in this process and the
  // next.
  for (int process = 0; process < 2; ++process) {
    bridge.ClearCalls();
    bSDD::DictionaryClassesResponseContract_v1_Classes again;
    BOOST_TEST(bSDD::downloadClassList(kDict, {}, again));
    BOOST_TEST(again.classes.size() == 2500u);
    BOOST_TEST(bridge.Calls().empty());
    // Dropping the in-memory cache makes the second pass read the files, as a new process would.
    bSDD::internal::ResetReplyCache();
  }

  // A filter with an offset or a limit asks for one page.
  bSDD::Filter one_page;
  // A limit alone leaves the offset unset ("-1"), and no further pages are asked for.
  one_page.limit = 1000;
  bridge.ClearCalls();
  bSDD::DictionaryClassesResponseContract_v1_Classes page;
  BOOST_TEST(bSDD::downloadClassList(kDict, one_page, page));
  BOOST_TEST((CalledPages(5) == Pages{{-1, 1000}}));
  BOOST_TEST(page.classes.size() == 1000u);
}

BOOST_FIXTURE_TEST_CASE(paging_stops_with_false_on_a_page_that_fails_or_adds_nothing,
                        DownloadFixture) {
  // Two of five classes on the first page, so the next page is asked at offset 2 with limit 2.
  const std::wstring first = ClassList(0, 2, 5);
  struct Case {
    const char* name;
    std::function<BridgeAnswer(int offset)> page;  // the answer at an offset above 0
    std::wstring first_reply;
    Pages pages;
    std::size_t classes;
    std::string page_failure;  // logged by the page itself
  };
  const Case cases[] = {
      {"failing page", [](int) { return BridgeAnswer(platform::S_OK, L"late", 0); }, first,
       Pages{{-1, -1}, {2, 2}}, 2u, "downloadClassList() download failed!: late"},
      {"failing last page",
       [](int offset) {
         // Offset 2 adds c2 and c3, then offset 4 fails with no text, leaving 4 classes and a log
         // line ending in ": ".
         return offset < 4 ? BridgeAnswer(platform::S_OK, ClassList(offset, 2, 5))
                           : BridgeAnswer(platform::E_FAIL);
       },
       first, Pages{{-1, -1}, {2, 2}, {4, 2}}, 4u, "downloadClassList() download failed!: "},
      {"empty page",
       [](int offset) { return BridgeAnswer(platform::S_OK, ClassList(offset, 0, 5)); }, first,
       Pages{{-1, -1}, {2, 2}}, 2u, ""},
      {"first count 0", [](int) { return BridgeAnswer(platform::S_OK, ClassList(0, 2, 5)); },
       ClassList(0, 0, 5), Pages{{-1, -1}}, 0u, ""},
  };
  // A distinct URI per case keeps the cache of an earlier case from answering.
  int list = 0;
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) {
      // Clears captured messages so `Logged` only sees this case's lines.
      tessaron_test::LogCapture::Reset();
      TypesDll::Log::setLocalFile(L"D:\\main.log");
      bridge.ClearCalls();
      bridge.AnswerWith(Slot::kGetDictionaryClasses, [&c](const BridgeCall& call) {
        const int offset = IntArg(call, 5);
        // `offset <= 0` covers the first call, whose offset is the unset -1.
        return offset <= 0 ? BridgeAnswer(platform::S_OK, c.first_reply) : c.page(offset);
      });
      const std::wstring uri = kDict + L"/" + std::to_wstring(list++);
      bSDD::DictionaryClassesResponseContract_v1_Classes classes;
      // In every case the list as a whole is false: a page failed, added nothing, or the first
      // page was empty.
      BOOST_TEST(!bSDD::downloadClassList(uri, {}, classes));
      BOOST_TEST(CalledPages(5) == c.pages);
      BOOST_TEST(classes.classes.size() == c.classes);
      if (!c.page_failure.empty()) BOOST_TEST(Logged(c.page_failure));
      // The whole list's failure is logged with the first reply's text, besides any failure of a
      // page.
      BOOST_TEST(Logged("downloadClassList() download failed!: " +
                        TypesDll::Convert::UTF16ToUTF8(c.first_reply)));
    }
  }
}

// ---------------------------------------------------------------------------
// The daily refresh of the dictionary list

BOOST_FIXTURE_TEST_CASE(dictionary_list_is_refreshed_after_a_day, DownloadFixture) {
  const std::wstring old_list = DictionaryList({Dictionary(kDict, L"t1")}, 1);
  // The two lists differ only in the dictionary's `lastUpdatedUtc`, t1 against t2.
  const std::wstring new_list = DictionaryList({Dictionary(kDict, L"t2")}, 1);
  bridge.Answer(Slot::kGetDictionary, {platform::S_OK, new_list});
  // A cached list, dictionary times and a cached class list of the dictionary
  // from an earlier process.
  bSDD::saveCachedReply(L"dir_", old_list);
  // A class list of `kDict` from an earlier process, which the refresh must discard because the
  // dictionary changed.
  bSDD::saveCachedReply(L"class_" + kDict, L"{}");
  // `times.dat` holds lines of URI and last-update time, one after the other.
  WriteFileBytes(NativeCache("times.dat"), "https://id.example.org/uri/org/dict/1.0\nt1");
  // Resetting makes the files, not memory, serve the next reads.
  bSDD::internal::ResetReplyCache();

  // No recorded refresh: the bridge is asked although the list is cached; the
  // refresh invalidates the changed dictionary, then records the time.
  bSDD::DictionaryResponseContract_v1 reply;
  // With no recorded refresh the bridge is asked even though "dir_" is cached.
  BOOST_TEST(ListDictionaries(reply));
  BOOST_TEST(bridge.Calls().size() == 1u);
  BOOST_REQUIRE(reply.dictionaries.size() == 1u);
  BOOST_TEST(reply.dictionaries[0].lastUpdatedUtc == L"t2");
  // The refresh time comes from the injected clock, so it equals `kStart`.
  BOOST_TEST(LastUpdate().value_or(-1) == kStart);
  const tessaron_test::RawValue raw = tessaron_test::ReadRaw(
      platform::HKEY_CURRENT_USER, TypesDll::Convert::UTF8ToUTF16(kRoot), L"bSDD_lastUpdate");
  // Stored as a `REG_QWORD` of 8 bytes.
  BOOST_TEST(raw.type == platform::REG_QWORD);
  BOOST_TEST(raw.bytes.size() == 8u);
  BOOST_TEST(ReadFileBytes(NativeCache("times.dat")) ==
             "https://id.example.org/uri/org/dict/1.0\nt2");
  // The class file of the changed dictionary is gone; only the list and the times remain.
  BOOST_TEST(CacheFiles() == (std::set<std::string>{"dir_.json", "times.dat"}));

  struct Step {
    int64_t now;
    bool asks;
  };
  // Exactly a day later the cached list still answers; a second later it
  // is fetched again, and that time recorded.
  const Step steps[] = {{kStart + 86400, false}, {kStart + 86401, true}, {kStart + 86402, false}};
  for (const Step& step : steps) {
    BOOST_TEST_CONTEXT(step.now - kStart) {
      g_now = step.now;
      bridge.ClearCalls();
      bSDD::DictionaryResponseContract_v1 again;
      BOOST_TEST(ListDictionaries(again));
      BOOST_TEST(bridge.Calls().size() == (step.asks ? 1u : 0u));
    }
  }
  // The last recorded refresh is the one at 86401.
  BOOST_TEST(LastUpdate().value_or(-1) == kStart + 86401);
}

BOOST_FIXTURE_TEST_CASE(future_refresh_time_leaves_only_cache_misses, DownloadFixture) {
  bridge.Answer(Slot::kGetDictionary,
                {platform::S_OK, DictionaryList({Dictionary(kDict, L"t")}, 1)});
  // A refresh time in the future never looks a day old, so the cached list keeps answering.
  SetLastUpdate(kStart + 1000000);
  bSDD::saveCachedReply(L"dir_", DictionaryList({}, 0));
  bSDD::DictionaryResponseContract_v1 cached;
  BOOST_TEST(ListDictionaries(cached));
  BOOST_TEST(bridge.Calls().empty());
  BOOST_TEST(LastUpdate().value_or(-1) == kStart + 1000000);

  // A miss brings a list, and records its refresh.
  bSDD::DictionaryFilter page;
  // Offset 0 differs from an unset offset, so this request misses the cache and reaches the
  // bridge.
  page.offset = 0;
  bSDD::DictionaryResponseContract_v1 fetched;
  BOOST_TEST(ListDictionaries(fetched, page));
  BOOST_TEST(bridge.Calls().size() == 1u);
  // The fetch records the clock's time, replacing the later planted value.
  BOOST_TEST(LastUpdate().value_or(-1) == kStart);
}

BOOST_FIXTURE_TEST_CASE(refresh_is_recorded_only_after_a_true_first_read, DownloadFixture) {
  const std::wstring other = L"https://id.example.org/other";
  struct Case {
    const char* name;
    BridgeAnswer first;
    std::optional<BridgeAnswer> page;
    bool recorded;
    const char* times;
  };
  // The later-page cases report a total of 2 with one dictionary, so a second page is asked at
  // offset 1. The refresh time and the first page's times are kept even if that page fails or
  // raises.
  const Case cases[] = {
      {"bridge failure", {platform::E_FAIL}, std::nullopt, false, nullptr},
      {"false read",
       {platform::S_OK, L"{\"count\":3,\"dictionaries\":[]}"},
       std::nullopt,
       false,
       nullptr},
      {"failing later page",
       {platform::S_OK, DictionaryList({Dictionary(kDict, L"t1")}, 2)},
       BridgeAnswer(platform::S_OK, L"", 0),
       true,
       "https://id.example.org/uri/org/dict/1.0\nt1"},
      {"raising later page",
       {platform::S_OK, DictionaryList({Dictionary(kDict, L"t1")}, 2)},
       BridgeAnswer(platform::S_OK, L"{"),
       true,
       "https://id.example.org/uri/org/dict/1.0\nt1"},
      {"two pages",
       {platform::S_OK, DictionaryList({Dictionary(kDict, L"t1")}, 2)},
       BridgeAnswer(platform::S_OK, DictionaryList({Dictionary(other, L"t2")}, 2)),
       true,
       "https://id.example.org/uri/org/dict/1.0\nt1\nhttps://id.example.org/other\nt2"},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) {
      bSDD::internal::ResetReplyCache();
      // Clears the recorded time, `times.dat`, the cached list and the memory cache, so each case
      // starts from no refresh.
      Registry::DeleteValue(platform::HKEY_CURRENT_USER, kRoot, "bSDD_lastUpdate", 0);
      std::remove(NativeCache("times.dat").c_str());
      std::remove(NativeCache("dir_.json").c_str());
      bridge.AnswerWith(Slot::kGetDictionary, [&c](const BridgeCall& call) {
        // Position 2 is the offset. `<= 0` matches the first call's unset -1, and cases without a
        // page answer every call with `first`.
        return IntArg(call, 2) <= 0 || !c.page ? c.first : *c.page;
      });
      bSDD::DictionaryResponseContract_v1 reply;
      bool result = false;
      // The "raising later page" case throws, and the exception is swallowed so its recorded state
      // can still be checked.
      try {
        result = ListDictionaries(reply);
      } catch (const boost::property_tree::json_parser::json_parser_error&) {
      }
      // Only "two pages" reads every page, so only it returns true.
      BOOST_TEST(result == (std::string(c.name) == "two pages"));
      BOOST_TEST(LastUpdate().has_value() == c.recorded);
      // A null `times` means `times.dat` is expected to hold nothing.
      BOOST_TEST(ReadFileBytes(NativeCache("times.dat")) == (c.times ? c.times : ""));
    }
  }
}

}  // namespace
