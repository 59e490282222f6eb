// The reply cache: keys, file stems, entry files, the times file and the
// invalidation of one dictionary's files, over a scratch per-user folder.
#include "Wrenlib/bSDD/internal/ReplyCache.h"

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CacheFolderFixture.h"
#include "Types/Base/Convert.h"
#include "support/NoFreeDescriptor.h"
#include "support/Scratch.h"

namespace {

using bSDD::cacheFileStem;
using bSDD::loadCachedReply;
using bSDD::makeCacheKey;
using bSDD::saveCachedReply;
using tessaron_test::CacheFolderFixture;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;
using Times = std::map<std::wstring, std::wstring>;
using Files = std::set<std::string>;

// Each stem is its URI with the ':' and '/' units removed, as cacheFileStem does in
// file_stems_and_paths; the expected file names of the tests below are built from these stems.
const std::wstring kDict = L"https://id.example.org/uri/org/dict/1.0";
const std::string kDictStem = "httpsid.example.orguriorgdict1.0";
const std::wstring kOther = L"https://id.example.org/uri/org/other/2.0";
const std::string kOtherStem = "httpsid.example.orguriorgother2.0";

// Only the paging of the filter is set, and an offset or limit given as nullopt stays absent, so
// makeCacheKey leaves it out of the key.
bSDD::Filter Paged(std::optional<int32_t> offset, std::optional<int32_t> limit) {
  bSDD::Filter filter;
  filter.offset = offset;
  filter.limit = limit;
  return filter;
}

// One dictionary per entry of `order`, in that order, each with its time looked up in `times`; a
// URI repeated in `order` gives a repeated dictionary, and a URI missing from `times` makes at()
// throw.
bSDD::DictionaryResponseContract_v1 DictionaryList(const Times& times,
                                                   const std::vector<std::wstring>& order) {
  bSDD::DictionaryResponseContract_v1 reply;
  for (const std::wstring& uri : order) {
    bSDD::DictionaryContract_v1 dictionary;
    dictionary.uri = uri;
    dictionary.lastUpdatedUtc = times.at(uri);
    reply.dictionaries.push_back(dictionary);
  }
  return reply;
}

// ---------------------------------------------------------------------------
// Keys and stems

BOOST_AUTO_TEST_CASE(cache_keys) {
  struct Case {
    const wchar_t* kind;
    std::wstring request;
    std::optional<int32_t> offset;
    std::optional<int32_t> limit;
    std::wstring key;
  };
  // A key is the kind, "_", the request, then "_offset" and "_limit" for each value present, in
  // signed decimal. An empty request still leaves its separator ("dir_", "dir__1000_1000"), and
  // offset 50 with no limit gives the same key as no offset with limit 50. The extreme case checks
  // INT32_MIN and INT32_MAX in full.
  const Case cases[] = {
      {bSDD::kDictionaryListKind, L"", std::nullopt, std::nullopt, L"dir_"},
      {bSDD::kDictionaryListKind, L"", 1000, 1000, L"dir__1000_1000"},
      {bSDD::kClassListKind, kDict, std::nullopt, 50, L"class_" + kDict + L"_50"},
      {bSDD::kClassListKind, kDict, 50, std::nullopt, L"class_" + kDict + L"_50"},
      {bSDD::kDictionaryPropertiesKind, L"u", 0, -5, L"dprop_u_0_-5"},
      {bSDD::kClassPropertiesKind, L"u", -2147483647 - 1, 2147483647,
       L"clprop_u_-2147483648_2147483647"},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(c.key)) {
      // Each case's failure is labelled with its expected key, converted to UTF-8 for the report.
      BOOST_TEST(makeCacheKey(c.kind, c.request, Paged(c.offset, c.limit)) == c.key);
    }
  }
  // Search texts and language codes do not take part.
  bSDD::Filter filter = Paged(1, 2);
  // These are set on a filter with the same paging, so only these two fields differ from Paged(1,
  // 2).
  filter.search_texts = {L"wall", L"door"};
  filter.language_codes = {L"de-DE"};
  BOOST_TEST(makeCacheKey(L"class", L"u", filter) == makeCacheKey(L"class", L"u", Paged(1, 2)));
}

BOOST_AUTO_TEST_CASE(file_stems_and_paths) {
  struct Case {
    std::wstring key;
    std::wstring stem;
  };
  // The stem drops ':', '/', '\\', '*', '?', '"', '<', '>', '|' and units below 0x20 (zero, tab,
  // line feed, carriage return). It keeps the space, 0x7f, non-ASCII units and dots. A key made
  // only of dropped units gives an empty stem. The fourth key is given a length of 10 so that its
  // zero unit is kept.
  const Case cases[] = {
      {L"dir_", L"dir_"},
      {L"class_https://a.org/x:y_10_-1", L"class_httpsa.orgxy_10_-1"},
      {L"k_a\\b*c?d\"e<f>g|h", L"k_abcdefgh"},
      {std::wstring(L"k_\0\x01\x1f\t\n\r x", 10), L"k_ x"},
      {L"k_\x7f\x00e9\x4e2d.", L"k_\x7f\x00e9\x4e2d."},
      {L"/:\\", L""},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(c.key)) {
      BOOST_TEST(cacheFileStem(c.key) == c.stem);
    }
  }
  // The folder and the stem are joined by a single backslash, whether or not the folder already
  // ends in one, and ".json" is appended.
  BOOST_TEST(bSDD::cacheFilePath(L"dir__1000_1000", L"D:\\c") == L"D:\\c\\dir__1000_1000.json");
  BOOST_TEST(bSDD::cacheFilePath(L"class_a:/b", L"D:\\c\\") == L"D:\\c\\class_ab.json");
}

// ---------------------------------------------------------------------------
// Entry files

BOOST_FIXTURE_TEST_CASE(saved_reply_is_utf8_file_and_answers_later_processes, CacheFolderFixture) {
  const std::wstring key = makeCacheKey(L"dir", L"", Paged(1000, 1000));
  const std::wstring reply =
      L"{\"name\":\"Stra\x00DF"
      L"e \x4e2d\"}";
  // The reply is written to the cache folder as UTF-8 under its stem, and the same text is held in
  // memory.
  saveCachedReply(key, reply);
  BOOST_TEST(CacheFiles() == Files{"dir__1000_1000.json"});
  BOOST_TEST(ReadFileBytes(NativeCache("dir__1000_1000.json")) ==
             "{\"name\":\"Stra\xC3\x9F"
             "e \xE4\xB8\xAD\"}");

  std::wstring out;
  BOOST_TEST(loadCachedReply(key, out));
  BOOST_TEST(out == reply);

  // A new process reads the file, at every request: the text is not kept.
  bSDD::internal::ResetReplyCache();
  out.clear();
  BOOST_TEST(loadCachedReply(key, out));
  BOOST_TEST(out == reply);
  WriteFileBytes(NativeCache("dir__1000_1000.json"), "{\"changed\":1}");
  BOOST_TEST(loadCachedReply(key, out));
  BOOST_TEST(out == L"{\"changed\":1}");

  // A miss leaves the text as it was.
  out = L"untouched";
  // A key with no entry in memory or on disk returns false.
  BOOST_TEST(!loadCachedReply(L"dir__0_1", out));
  BOOST_TEST(out == L"untouched");

  // The bytes of the file can be had as they stand, for the reader to take
  // in place; their text is the one above.
  bSDD::CachedReply cached;
  // A file entry gives its raw bytes with from_file set, and Text() decodes them. After a save in
  // this process, memory answers instead, with from_file false.
  WriteFileBytes(NativeCache("dir__1000_1000.json"), "{\"n\":\"\xC3\x9F\"}");
  BOOST_TEST(loadCachedReply(key, cached));
  BOOST_TEST(cached.from_file);
  BOOST_TEST(cached.file_bytes == "{\"n\":\"\xC3\x9F\"}");
  BOOST_TEST(cached.Text() == L"{\"n\":\"\x00DF\"}");
  saveCachedReply(key, L"held");
  BOOST_TEST(loadCachedReply(key, cached));
  BOOST_TEST(!cached.from_file);
  BOOST_TEST(cached.Text() == L"held");
}

BOOST_FIXTURE_TEST_CASE(memory_keeps_first_text_while_file_is_rewritten, CacheFolderFixture) {
  // The second save of the key rewrites the file, but memory keeps the first text, and memory
  // answers before the file.
  saveCachedReply(L"class_u", L"first");
  saveCachedReply(L"class_u", L"second");
  std::wstring out;
  BOOST_TEST(loadCachedReply(L"class_u", out));
  BOOST_TEST(out == L"first");
  BOOST_TEST(ReadFileBytes(NativeCache("class_u.json")) == "second");
}

BOOST_FIXTURE_TEST_CASE(keys_differing_by_separators_share_file_not_memory, CacheFolderFixture) {
  // Both keys have the stem "class_abc", so they share one file, where the last write wins. Memory
  // still tells the two keys apart.
  saveCachedReply(L"class_a/b:c", L"one");
  saveCachedReply(L"class_abc", L"two");
  BOOST_TEST(CacheFiles() == Files{"class_abc.json"});
  BOOST_TEST(ReadFileBytes(NativeCache("class_abc.json")) == "two");
  std::wstring out;
  BOOST_TEST(loadCachedReply(L"class_a/b:c", out));
  BOOST_TEST(out == L"one");
  BOOST_TEST(loadCachedReply(L"class_abc", out));
  BOOST_TEST(out == L"two");
}

BOOST_FIXTURE_TEST_CASE(entries_without_a_fitting_file_stay_in_memory, CacheFolderFixture) {
  struct Case {
    const char* what;
    std::wstring key;
    std::wstring reply;
  };
  // 250 units of stem and ".json" exceed the 255 bytes of a file name once a
  // unit takes two bytes.
  const Case cases[] = {
      {"long name", L"class_" + std::wstring(250, L'x'), L"{}"},
      {"long UTF-8 name", L"class_" + std::wstring(125, L'\x00e9'), L"{}"},
      {"zero unit in reply", L"class_z", std::wstring(L"{\0}", 3)},
  };
  // Every case is saved and loaded. The zero unit comes back as the third of the reply's three
  // units, although the reply gets no file.
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.what) {
      saveCachedReply(c.key, c.reply);
      std::wstring out;
      BOOST_TEST(loadCachedReply(c.key, out));
      BOOST_TEST(out == c.reply);
    }
  }
  // None of the three entries made a file: two names are too long, and one reply holds a zero
  // unit.
  BOOST_TEST(CacheFiles().empty());
  // 249 bytes of stem still make a file.
  saveCachedReply(L"class_" + std::wstring(244, L'y'), L"{}");
  // The name is 6 + 244 units of stem plus 5 of ".json", 255 bytes in all, and it still gets a
  // file.
  BOOST_TEST(CacheFiles().size() == 1u);
}

struct NoUserFolder : CacheFolderFixture {
  // Passing false makes the fixture set no per-user folder. The test later sets one by hand.
  NoUserFolder() : CacheFolderFixture(false) {}
};

BOOST_FIXTURE_TEST_CASE(without_user_folder_replies_stay_in_memory, NoUserFolder) {
  // Whether a root cache folder existed is recorded first, so the check below does not depend on
  // the machine.
  const bool root_had_cache = boost::filesystem::exists("/bSDD_cache");
  saveCachedReply(L"class_u", L"{}");
  // Invalidation and the times update still run without a folder. The times table is filled in
  // memory, but no file is written anywhere.
  bSDD::invalidateDictionaryCache(L"u");
  bSDD::updateDictionaryTimes(DictionaryList({{L"u", L"t"}}, {L"u"}));
  std::wstring out;
  BOOST_TEST(loadCachedReply(L"class_u", out));
  BOOST_TEST(out == L"{}");
  BOOST_TEST(DriveFiles().empty());
  BOOST_TEST(boost::filesystem::exists("/bSDD_cache") == root_had_cache);
  BOOST_TEST((bSDD::internal::DictionaryTimes() == Times{{L"u", L"t"}}));

  // The folder is asked for again at the next use, and found once set.
  TypesDll::internal::ResetFolderTable();
  SetFolderValue("USERAPPDATADIR", "D:\\user");
  saveCachedReply(L"class_v", L"{}");
  BOOST_TEST(CacheFiles() == Files{"class_v.json"});
}

// ---------------------------------------------------------------------------
// The times file

BOOST_AUTO_TEST_CASE(times_text_is_read_in_pairs) {
  struct Case {
    std::string bytes;
    Times table;
  };
  // Lines are taken in pairs, URI then time, and a trailing odd line is dropped. A final line feed
  // is optional. Carriage returns stay in the text, a later pair for the same URI replaces the
  // earlier one, and two empty lines form an empty pair. Bytes are decoded as UTF-8.
  const Case cases[] = {
      {"", {}},
      {"a", {}},
      {"a\nb\nc", {{L"a", L"b"}}},
      {"a\nb\n", {{L"a", L"b"}}},
      {"a\r\nb\r\n", {{L"a\r", L"b\r"}}},
      {"a\nb\na\nc", {{L"a", L"c"}}},
      {"\n\nx\ny", {{L"", L""}, {L"x", L"y"}}},
      {"u\xC3\xA9\n\xE4\xB8\xAD", {{L"u\x00e9", L"\x4e2d"}}},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.bytes) {
      Times table;
      bSDD::internal::ReadTimesText(c.bytes, table);
      BOOST_TEST((table == c.table));
    }
  }
}

// The files of kDict are its class list, its paged dictionary properties, and the class properties
// of a request that begins with kDict. The sub-folder file and the ".txt" file carry kDict's stem
// too, so they show which files invalidation reaches.
struct CachedDictionaries : CacheFolderFixture {
  // Entry files of both dictionaries, paged and not, and one in a sub-folder.
  CachedDictionaries() {
    saveCachedReply(makeCacheKey(L"class", kDict, {}), L"c");
    saveCachedReply(makeCacheKey(L"dprop", kDict, Paged(0, 10)), L"p");
    saveCachedReply(makeCacheKey(L"clprop", kDict + L"/class/wall", {}), L"w");
    saveCachedReply(makeCacheKey(L"class", kOther, {}), L"o");
    saveCachedReply(L"dir_", L"d");
    boost::filesystem::create_directories(NativeCache("old"));
    WriteFileBytes(NativeCache("old/class_" + kDictStem + ".json"), "x");
    WriteFileBytes(NativeCache("class_" + kDictStem + ".txt"), "x");
  }
  // Writes times.dat in the cache folder; the overload without arguments reads it back.
  void TimesFile(const std::string& bytes) const {
    WriteFileBytes(NativeCache("times.dat"), bytes);
  }
  std::string TimesFile() const { return ReadFileBytes(NativeCache("times.dat")); }
  const Files all_{"class_" + kDictStem + ".json",
                   "dprop_" + kDictStem + "_0_10.json",
                   "clprop_" + kDictStem + "classwall.json",
                   "class_" + kOtherStem + ".json",
                   "dir_.json",
                   "old/class_" + kDictStem + ".json",
                   "class_" + kDictStem + ".txt"};
};

BOOST_FIXTURE_TEST_CASE(changed_dictionary_loses_its_files_only, CachedDictionaries) {
  BOOST_TEST(CacheFiles() == all_);
  // kDict changes from 2024-01-01 to 2025-05-05 while kOther keeps its time. The added URI has no
  // earlier time.
  TimesFile(
      "https://id.example.org/uri/org/dict/1.0\n2024-01-01\n"
      "https://id.example.org/uri/org/other/2.0\n2024-02-02");
  const std::wstring added = L"https://id.example.org/new";
  bSDD::updateDictionaryTimes(
      DictionaryList({{kOther, L"2024-02-02"}, {kDict, L"2025-05-05"}, {added, L"2025-01-01"}},
                     {kOther, kDict, added}));

  // Every ".json" file carrying kDict's stem is gone, the one in "old" included. The ".txt" file,
  // kOther's file and the list file stay, and times.dat is added.
  BOOST_TEST(CacheFiles() == (Files{"class_" + kOtherStem + ".json", "dir_.json",
                                    "class_" + kDictStem + ".txt", "times.dat"}));
  // The file is rewritten in the reply's order, pairs joined by line feeds, with no final one.
  BOOST_TEST(TimesFile() ==
             "https://id.example.org/uri/org/other/2.0\n2024-02-02\n"
             "https://id.example.org/uri/org/dict/1.0\n2025-05-05\n"
             "https://id.example.org/new\n2025-01-01");
  // Replies held in memory still answer.
  std::wstring out;
  BOOST_TEST(loadCachedReply(makeCacheKey(L"class", kDict, {}), out));
  BOOST_TEST(out == L"c");
}

BOOST_FIXTURE_TEST_CASE(times_file_holds_the_last_reply_only, CachedDictionaries) {
  // No times file: nothing is invalidated, whatever the times.
  bSDD::updateDictionaryTimes(DictionaryList({{kDict, L"t1"}, {kOther, L"t1"}}, {kDict, kOther}));
  BOOST_TEST(CacheFiles().size() == all_.size() + 1);
  // The table keeps what is gone from the reply; the file lists the reply
  // only, a repeated URI twice.
  bSDD::updateDictionaryTimes(DictionaryList({{kOther, L"t1"}}, {kOther, kOther}));
  // The file keeps the repeat of kOther, while the table, a map, keeps one entry per URI and still
  // holds kDict.
  BOOST_TEST(TimesFile() ==
             "https://id.example.org/uri/org/other/2.0\nt1\n"
             "https://id.example.org/uri/org/other/2.0\nt1");
  BOOST_TEST((bSDD::internal::DictionaryTimes() == Times{{kDict, L"t1"}, {kOther, L"t1"}}));
  BOOST_TEST(CacheFiles().size() == all_.size() + 1);
  // Once read, the table is not read again from the file.
  TimesFile("https://id.example.org/uri/org/other/2.0\nt0");
  bSDD::updateDictionaryTimes(DictionaryList({{kOther, L"t1"}}, {kOther}));
  BOOST_TEST(CacheFiles().size() == all_.size() + 1);
}

// A times file that gives no answer (no descriptor free to open it) is no
// missing one: the update is left undone, and the next update reads the
// file and deletes the files of the dictionary that changed.
BOOST_FIXTURE_TEST_CASE(times_file_without_an_answer, CachedDictionaries) {
  TimesFile("https://id.example.org/uri/org/dict/1.0\n2024-01-01");
  const auto reply = DictionaryList({{kDict, L"2025-05-05"}}, {kDict});
  {
    const tessaron_test::NoFreeDescriptor none;
    bSDD::updateDictionaryTimes(reply);
  }
  // The unanswered read leaves the table empty, rather than counting the file as missing and
  // filling the table from the reply.
  BOOST_TEST(bSDD::internal::DictionaryTimes().empty());
  bSDD::updateDictionaryTimes(reply);
  // This time the file is read, and 2024-01-01 against 2025-05-05 deletes kDict's class file.
  BOOST_TEST(CacheFiles().count("class_" + kDictStem + ".json") == 0u);
  BOOST_TEST(TimesFile() == "https://id.example.org/uri/org/dict/1.0\n2025-05-05");
}

BOOST_FIXTURE_TEST_CASE(uris_that_would_break_the_files, CachedDictionaries) {
  // This file holds the pairs ("://", "a") and ("line", "b").
  TimesFile("://\na\nline\nb");
  // A URI without a stem deletes nothing (its pattern "_" would hit nearly
  // every file); one with a line feed is held but not written.
  const std::wstring broken = L"line\nfeed";
  bSDD::updateDictionaryTimes(
      DictionaryList({{L"://", L"b"}, {broken, L"t"}, {kDict, L"t"}}, {L"://", broken, kDict}));
  // "://" changes from "a" to "b" but has an empty stem, and kDict has no earlier time, so no file
  // is deleted; the +1 is times.dat.
  BOOST_TEST(CacheFiles().size() == all_.size() + 1);
  // The URI with a line feed is left out of the file, which would otherwise gain stray lines, but
  // it stays in the table alongside "line" from the file.
  BOOST_TEST(TimesFile() == "://\nb\nhttps://id.example.org/uri/org/dict/1.0\nt");
  BOOST_TEST(bSDD::internal::DictionaryTimes().count(broken) == 1u);
  BOOST_TEST(bSDD::internal::DictionaryTimes().count(L"line") == 1u);

  // An empty URI deletes nothing. Invalidating kOther removes only its one class file.
  bSDD::invalidateDictionaryCache(L"");
  BOOST_TEST(CacheFiles().size() == all_.size() + 1);
  bSDD::invalidateDictionaryCache(kOther);
  BOOST_TEST(CacheFiles().count("class_" + kOtherStem + ".json") == 0u);
  BOOST_TEST(CacheFiles().size() == all_.size());
}

// Two host threads downloading at once share the tables and the files.
BOOST_FIXTURE_TEST_CASE(threads_share_the_cache, CacheFolderFixture) {
  auto work = [](int thread) {
    for (int i = 0; i < 50; ++i) {
      // URIs u0 to u4 repeat every five rounds, and the offset carries the thread number, so the
      // two threads save to distinct keys.
      const std::wstring uri = L"u" + std::to_wstring(i % 5);
      saveCachedReply(makeCacheKey(L"class", uri, Paged(thread, i)), L"{}");
      bSDD::updateDictionaryTimes(DictionaryList({{uri, std::to_wstring(i)}}, {uri}));
      std::wstring out;
      loadCachedReply(makeCacheKey(L"class", uri, Paged(thread, i)), out);
    }
  };
  std::thread first(work, 1);
  std::thread second(work, 2);
  first.join();
  second.join();
  // Five URIs in all, whatever the interleaving. Thread 2's entry at i = 45 is for u0, and it is
  // still found.
  BOOST_TEST(bSDD::internal::DictionaryTimes().size() == 5u);
  std::wstring out;
  BOOST_TEST(loadCachedReply(makeCacheKey(L"class", L"u0", Paged(2, 45)), out));
}

}  // namespace
