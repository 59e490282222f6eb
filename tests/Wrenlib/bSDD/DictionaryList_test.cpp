// The dictionary list of the host's interface over the fake bridge: the
// table filled once by the first call's filter, look-ups by URI, the host's
// filter and the URI test.
#include "Wrenlib/bSDD/DictionaryList.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/test/unit_test.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ClassTree.h"

namespace {

namespace Slot = tessaron_test::GeneralSlot;
using bSDD::DictionaryFilter;
using bSDD::Interface::Dictionary;
using tessaron_test::BridgeAnswer;
using tessaron_test::FailedCall;
using Texts = std::vector<std::wstring>;

const std::wstring kBase = L"https://id.example.org/uri/org/";
const std::wstring kAlpha = kBase + L"alpha/1.0";
const std::wstring kAlphaOld = kBase + L"alpha/0.9";
const std::wstring kBeta = kBase + L"beta/1.0";
const std::wstring kGamma = kBase + L"gamma/3.0";
const std::wstring kDelta = kBase + L"delta/1.0";

// One dictionary; `flags` are further members such as "isLatestVersion".
std::wstring Dict(const std::wstring& uri, const std::wstring& name, const std::wstring& flags) {
  return L"{\"code\":\"c\",\"uri\":\"" + uri + L"\",\"name\":\"" + name + L"\",\"version\":\"v-" +
         name + L"\",\"organizationCodeOwner\":\"o\"," + L"\"organizationNameOwner\":\"Org " +
         name + L"\",\"defaultLanguageCode\":\"EN\"," +
         L"\"lastUpdatedUtc\":\"2026-01-02T03:04:05\"" + flags + L"}";
}

// Every test of the filters: the latest and an older version of "Alpha",
// "Beta" without any of the three tested members, a retired "Gamma", a
// "Delta" whose status is in capitals, and a second dictionary under
// Alpha's URI.
std::wstring Reply(const Texts& items) {
  std::wstring list;
  for (const std::wstring& item : items) list += (list.empty() ? L"" : L",") + item;
  return L"{\"totalCount\":" + std::to_wstring(items.size()) + L",\"offset\":0,\"count\":" +
         std::to_wstring(items.size()) + L",\"dictionaries\":[" + list + L"]}";
}

std::wstring DictionaryList() {
  return Reply({
      Dict(kAlpha, L"Alpha",
           L",\"isLatestVersion\":true,\"isVerified\":false,\"status\":\"Active\""),
      Dict(kAlphaOld, L"Alpha",
           L",\"isLatestVersion\":false,\"isVerified\":false,\"status\":\"Preview\""),
      Dict(kBeta, L"Beta", L""),
      Dict(kGamma, L"Gamma",
           L",\"isLatestVersion\":true,\"isVerified\":true,\"status\":\"Retired\""),
      Dict(kAlpha, L"Alpha copy", L",\"isLatestVersion\":true,\"status\":\"Active\""),
      Dict(kDelta, L"Delta",
           L",\"isLatestVersion\":true,\"isVerified\":true,\"status\":\"RELEASED\""),
  });
}

// The host's map as "name=uri" texts, in map order.
Texts Entries(const std::map<std::wstring, std::wstring>& names) {
  Texts entries;
  for (const auto& entry : names) entries.push_back(entry.first + L"=" + entry.second);
  return entries;
}

struct DictionaryListFixture : tessaron_test::InterfaceFixture {
  DictionaryListFixture() {
    bridge.Answer(Slot::kGetDictionary, {platform::S_OK, DictionaryList()});
  }

  Texts List(const DictionaryFilter& filter) {
    std::map<std::wstring, std::wstring> names;
    BOOST_TEST(bSDD::Interface::getListOfDictionaries(filter, names));
    return Entries(names);
  }
};

BOOST_AUTO_TEST_CASE(global_filter_is_latest_versions_with_lower_case_statuses) {
  const DictionaryFilter filter = bSDD::Interface::get_global_dictionary_filter();
  BOOST_TEST((filter.latest_version == std::optional<bool>(true)));
  BOOST_TEST(!filter.verified.has_value());
  BOOST_TEST((filter.statuses == std::set<std::wstring>{L"active", L"preview", L"released"}));
  BOOST_TEST(filter.search_texts.empty());
  BOOST_TEST(filter.language_codes.empty());
  BOOST_TEST(!filter.offset.has_value());
  BOOST_TEST(!filter.limit.has_value());
}

BOOST_FIXTURE_TEST_CASE(filter_chooses_dictionaries_of_the_table, DictionaryListFixture) {
  DictionaryFilter latest_false;
  latest_false.latest_version = false;
  DictionaryFilter verified;
  verified.verified = true;
  DictionaryFilter capital_status;
  capital_status.statuses = {L"Active"};
  struct Case {
    const char* name;
    DictionaryFilter filter;
    Texts expected;
  };
  const Case cases[] = {
      // Of the two named "Alpha" the one whose URI sorts first; the second
      // dictionary under Alpha's URI never replaces the first.
      {"default",
       {},
       {L"Alpha=" + kAlphaOld, L"Beta=" + kBeta, L"Delta=" + kDelta, L"Gamma=" + kGamma}},
      {"global",
       bSDD::Interface::get_global_dictionary_filter(),
       {L"Alpha=" + kAlpha, L"Beta=" + kBeta, L"Delta=" + kDelta}},
      {"not latest", latest_false, {L"Alpha=" + kAlphaOld, L"Beta=" + kBeta}},
      // Alpha fails, so the second dictionary under its URI takes its place.
      {"verified",
       verified,
       {L"Alpha copy=" + kAlpha, L"Beta=" + kBeta, L"Delta=" + kDelta, L"Gamma=" + kGamma}},
      // Statuses compare lower-cased: only the dictionary without one passes.
      {"capital status", capital_status, {L"Beta=" + kBeta}},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) {
      bSDD::release_database();
      BOOST_TEST(List(c.filter) == c.expected, boost::test_tools::per_element());
    }
  }
}

BOOST_FIXTURE_TEST_CASE(first_filter_decides_until_release, DictionaryListFixture) {
  // getDictionary first: the table holds every dictionary, so the host's
  // filter later lists the older version too.
  Dictionary alpha;
  BOOST_REQUIRE(bSDD::Interface::getDictionary(kAlpha, alpha));
  BOOST_TEST(alpha.uri == kAlpha);
  BOOST_TEST(alpha.name == L"Alpha");
  BOOST_TEST(alpha.organization_name == L"Org Alpha");
  BOOST_TEST(alpha.last_updated == L"2026-01-02T03:04:05");
  BOOST_TEST(alpha.version == L"v-Alpha");
  const Texts everything = {L"Alpha=" + kAlphaOld, L"Beta=" + kBeta, L"Delta=" + kDelta,
                            L"Gamma=" + kGamma};
  BOOST_TEST(List(bSDD::Interface::get_global_dictionary_filter()) == everything,
             boost::test_tools::per_element());
  BOOST_TEST(CallsOf(Slot::kGetDictionary) == 1);
  BOOST_TEST(bridge.Calls()[0].args[0] == L"");

  bSDD::release_database();
  BOOST_TEST(List(bSDD::Interface::get_global_dictionary_filter()).size() == 3u);
}

BOOST_FIXTURE_TEST_CASE(get_dictionary_misses_leave_the_record, DictionaryListFixture) {
  Dictionary record;
  record.name = L"kept";
  BOOST_TEST(!bSDD::Interface::getDictionary(kBase + L"none/1.0", record));
  BOOST_TEST(record.name == L"kept");
  BOOST_TEST(CallsOf(Slot::kGetDictionary) == 1);

  // A filled table is not downloaded again for a URI it lacks.
  BOOST_TEST(!bSDD::Interface::getDictionary(kBase + L"other/1.0", record));
  BOOST_TEST(record.name == L"kept");
  BOOST_TEST(bSDD::Interface::getDictionary(kDelta, record));
  BOOST_TEST(record.name == L"Delta");
  BOOST_TEST(CallsOf(Slot::kGetDictionary) == 1);
}

BOOST_FIXTURE_TEST_CASE(failed_download_gives_false_and_empty_map, DictionaryListFixture) {
  bridge.Answer(Slot::kGetDictionary, FailedCall());
  std::map<std::wstring, std::wstring> names = {{L"old", L"entry"}};
  BOOST_TEST(!bSDD::Interface::getListOfDictionaries({}, names));
  BOOST_TEST(names.empty());
  Dictionary record;
  record.uri = L"kept";
  BOOST_TEST(!bSDD::Interface::getDictionary(kAlpha, record));
  BOOST_TEST(record.uri == L"kept");
}

BOOST_FIXTURE_TEST_CASE(reader_errors_pass_through_unlocked, DictionaryListFixture) {
  bridge.Answer(Slot::kGetDictionary, {platform::S_OK, L"{\"count\":\"many\"}"});
  std::map<std::wstring, std::wstring> names;
  BOOST_CHECK_THROW(bSDD::Interface::getListOfDictionaries({}, names),
                    boost::property_tree::ptree_bad_data);
  // The bad reply is cached, but the lock is free again.
  BOOST_CHECK_THROW(bSDD::Interface::getListOfDictionaries({}, names),
                    boost::property_tree::ptree_bad_data);
}

// A filter that lets nothing through leaves the table empty, so the next
// call downloads again; the download starts from an empty record and does
// not count the earlier dictionaries twice.
BOOST_FIXTURE_TEST_CASE(download_after_empty_table_reads_a_fresh_record, DictionaryListFixture) {
  bridge.Answer(Slot::kGetDictionary,
                {platform::S_OK,
                 Reply({Dict(kAlpha, L"Alpha", L",\"isLatestVersion\":true,\"status\":\"Active\""),
                        Dict(kGamma, L"Gamma", L",\"status\":\"Retired\"")})});
  DictionaryFilter nothing;
  nothing.statuses = {L"withdrawn"};
  std::map<std::wstring, std::wstring> names;
  BOOST_TEST(bSDD::Interface::getListOfDictionaries(nothing, names));
  BOOST_TEST(names.empty());
  BOOST_TEST(List(bSDD::Interface::get_global_dictionary_filter()) == Texts{L"Alpha=" + kAlpha},
             boost::test_tools::per_element());

  // Released, the shared reply forgets its dictionaries the same way.
  bSDD::release_database();
  BOOST_TEST(List({}).size() == 2u);
  BOOST_TEST(CallsOf(Slot::kGetDictionary) == 1);
}

BOOST_AUTO_TEST_CASE(uri_test_finds_https_anywhere) {
  struct Case {
    const wchar_t* text;
    bool expected;
  };
  const Case cases[] = {
      {L"https://id.example.org/uri/org/walls/1.0", true},
      {L"HTTPS://ID.EXAMPLE.ORG", true},
      {L"see https://x", true},
      {L"https://", true},
      {L"http://id.example.org/uri/org/walls/1.0", false},
      {L"https:/", false},
      {L"", false},
      {L"walls", false},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(c.text)) {
      BOOST_TEST(bSDD::Interface::is_bSDD_Uri(c.text) == c.expected);
    }
  }
}

}  // namespace
