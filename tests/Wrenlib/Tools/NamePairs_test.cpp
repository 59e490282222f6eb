/*
 * Tests NamePairW, which holds an eng and a nat name in wide and narrow form with a hash of each,
 * and the saveList/readList pair that stores an array of such records in a binary list file. The
 * helpers build the expected file bytes by hand. A file is a 64-bit record count followed by
 * records, and each record holds two length-prefixed UTF-16LE texts, two length-prefixed narrow
 * texts, two 32-bit hashes and a one-byte flag. Read wraps readList so each test owns the returned
 * array and can check whether the outputs were left alone on failure.
 */
#include "Wrenlib/Tools/NamePairs.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "Wrenlib/Crypt/Hash.h"
#include "Wrenlib/Tools/internal/NamePairs.h"
#include "support/ScratchTree.h"

namespace {

using Files = tessaron_test::ScratchTree;
using Wrenlib::Translat::NamePairW;

// Little-endian pieces of a list file.
std::string U32(std::uint32_t value) {
  // Emits the least significant byte first, so U32(0x6B662) gives the bytes 62 B6 06 00.
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}
// The low word comes before the high word, which matches the 64-bit record count; U64(2) is 02
// followed by seven zero bytes.
std::string U64(std::uint64_t value) { return U32(value & 0xFFFFFFFFu) + U32(value >> 32); }
std::string Wide(const std::u16string& text) {
  std::string bytes = U32(static_cast<std::uint32_t>(text.size()));
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
// The count is in bytes and no terminator follows the text.
std::string Narrow(const std::string& text) {
  return U32(static_cast<std::uint32_t>(text.size())) + text;
}

// A null buffer becomes "<null>", so tests can tell a never-set text from one set to empty.
std::wstring W(const std::shared_ptr<wchar_t[]>& text) {
  return text ? std::wstring(text.get()) : std::wstring(L"<null>");
}
std::string N(const std::shared_ptr<char[]>& text) {
  return text ? std::string(text.get()) : std::string("<null>");
}

// readList's results, the array owned.
struct ReadResult {
  bool ok = false;
  std::unique_ptr<NamePairW[]> list;
  bool listNull = true;
  int count = -7;
};

ReadResult Read(const std::string& path) {
  ReadResult result;
  NamePairW* list = nullptr;
  result.ok = Wrenlib::Translat::readList(path, list, result.count);
  // The null check must happen before ownership moves into result.list.
  result.listNull = list == nullptr;
  result.list.reset(list);
  return result;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(NamePairs)

BOOST_AUTO_TEST_CASE(SettingNames) {
  // A default pair has null text buffers and zero hashes.
  NamePairW pair;
  BOOST_TEST(W(pair.m_engW) == L"<null>");
  BOOST_TEST(pair.m_engHash == 0);

  // SetEng trims spaces and tabs at both ends, while SetNat keeps them; each setter fills both the
  // wide and the narrow copy.
  pair.SetEng(L" \tDoor \t");
  pair.SetNat(L" \tDoor \t");
  BOOST_TEST(W(pair.m_engW) == L"Door");
  BOOST_TEST(N(pair.m_eng) == "Door");
  BOOST_TEST(pair.m_engHash == 0x6B662);  // the ELF hash of "door"
  BOOST_TEST(W(pair.m_natW) == L" \tDoor \t");
  BOOST_TEST(N(pair.m_nat) == " \tDoor \t");
  // The nat hash covers the kept whitespace, so it cannot equal the hash of the trimmed "door".
  BOOST_TEST(pair.m_natHash != pair.m_engHash);

  // The narrow overloads read valid UTF-8 as UTF-8.
  NamePairW narrow;
  narrow.SetEng("  DOOR\t");
  narrow.SetNat("T\xC3\xBCr ");  // UTF-8
  BOOST_TEST(W(narrow.m_engW) == L"DOOR");
  BOOST_TEST(narrow.m_engHash == pair.m_engHash);  // case does not count
  BOOST_TEST(W(narrow.m_natW) == L"T\u00FCr ");
  BOOST_TEST(N(narrow.m_nat) == "T\xC3\xBCr ");
  // The nat hash matches calc_lower over the wide text, trailing space included.
  BOOST_TEST(narrow.m_natHash == Wrenlib::Crypt::Hash::calc_lower(L"t\u00FCr "));

  NamePairW ansi;
  ansi.SetNat(L"T\u00FCr");
  // The wide text has no UTF-8 narrow form here, so the narrow copy holds one byte per character.
  BOOST_TEST(N(ansi.m_nat) == "T\xFCr");  // the ANSI code page
  ansi.SetEng("T\xFCr");                  // not UTF-8: read as ANSI
  BOOST_TEST(W(ansi.m_engW) == L"T\u00FCr");
}

BOOST_AUTO_TEST_CASE(HashRunsOverUtf16Units) {
  NamePairW pair;
  // The hash runs over UTF-16 units, so the emoji becomes a surrogate pair even where wchar_t is
  // 32 bits wide.
  pair.SetEng("\xF0\x9F\x98\x80");  // U+1F600 in UTF-8
  BOOST_TEST(W(pair.m_engW) == (std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
  BOOST_TEST(pair.m_engHash == 0xE61D0);
}

BOOST_AUTO_TEST_CASE(NullAndClear) {
  NamePairW pair;
  // A null input gives an empty text, not a null buffer, and leaves the hash at zero.
  pair.SetEng(static_cast<const wchar_t*>(nullptr));
  pair.SetNat(static_cast<const char*>(nullptr));
  BOOST_TEST(W(pair.m_engW) == L"");
  BOOST_TEST(N(pair.m_nat) == "");
  BOOST_TEST(pair.m_engHash == 0);

  pair.SetEng(L"x");
  pair.m_flag = 5;
  // clear nulls the texts and zeroes the hashes but keeps m_flag.
  pair.clear();
  BOOST_TEST(W(pair.m_engW) == L"<null>");
  BOOST_TEST(N(pair.m_eng) == "<null>");
  BOOST_TEST(pair.m_engHash == 0);
  BOOST_TEST(pair.m_flag == 5);
}

BOOST_AUTO_TEST_CASE(FileLayout) {
  Files files;
  NamePairW pairs[2];
  pairs[0].m_flag = 0xA5;  // never set: four empty texts
  pairs[1].SetEng(L"Door");
  pairs[1].SetNat(L"T\u00FCr");
  pairs[1].m_flag = 1;
  BOOST_TEST(Wrenlib::Translat::saveList(files.NarrowPath("list.bin"), pairs, 2));
  // An unset record is four zero lengths (16 bytes) and two zero hashes (8 bytes), then the flag
  // byte, because null texts are written as empty.
  const std::string unset = std::string(24, '\0') + "\xA5";
  BOOST_TEST(unset.size() == 25u);
  // The narrow nat text is the one-byte ANSI form, and the nat hash is taken from the pair rather
  // than recomputed.
  const std::string set = Wide(u"Door") + Wide(u"T\u00FCr") + Narrow("Door") + Narrow("T\xFCr") +
                          U32(0x6B662) + U32(pairs[1].m_natHash) + "\x01";
  BOOST_TEST(files.Read("list.bin") == U64(2) + unset + set);

  // A null array with a count of zero is accepted, and the file holds only the zero count.
  BOOST_TEST(Wrenlib::Translat::saveList(files.NarrowPath("empty.bin"), nullptr, 0));
  BOOST_TEST(files.Read("empty.bin") == std::string(8, '\0'));
  ReadResult empty = Read(files.NarrowPath("empty.bin"));
  BOOST_TEST(empty.ok);
  BOOST_TEST(empty.count == 0);
  // Reading zero records succeeds, yet no array is handed back.
  BOOST_TEST(empty.listNull);
}

BOOST_AUTO_TEST_CASE(RoundTripKeepsEverything) {
  Files files;
  NamePairW pairs[3];
  pairs[0].SetEng(L"Wall");
  pairs[0].SetNat("Wand ");
  pairs[0].m_flag = 0xFF;
  pairs[1].m_flag = 2;  // unset
  pairs[2].SetEng("\xF0\x9F\x98\x80 x");
  pairs[2].SetNat(L"\u00C9tage");
  pairs[2].m_natHash = -123;  // stored as it stands, not recomputed
  BOOST_TEST(Wrenlib::Translat::saveList(files.NarrowPath("list.bin"), pairs, 3));

  ReadResult read = Read(files.NarrowPath("list.bin"));
  BOOST_REQUIRE(read.ok);
  BOOST_REQUIRE(read.count == 3);
  BOOST_REQUIRE(!read.listNull);
  for (int i = 0; i < 3; ++i) {
    BOOST_TEST_CONTEXT("pair " << i) {
      const NamePairW& before = pairs[i];
      const NamePairW& after = read.list[i];
      // The unset pair had null texts, which come back as empty strings.
      const std::wstring unsetW = i == 1 ? L"" : W(before.m_engW);
      BOOST_TEST(W(after.m_engW) == unsetW);
      BOOST_TEST(W(after.m_natW) == (i == 1 ? L"" : W(before.m_natW)));
      BOOST_TEST(N(after.m_eng) == (i == 1 ? "" : N(before.m_eng)));
      BOOST_TEST(N(after.m_nat) == (i == 1 ? "" : N(before.m_nat)));
      // The hashes are compared as stored, including the -123 written into pair 2.
      BOOST_TEST(after.m_engHash == before.m_engHash);
      BOOST_TEST(after.m_natHash == before.m_natHash);
      BOOST_TEST(after.m_flag == before.m_flag);
    }
  }
}

BOOST_AUTO_TEST_CASE(DamagedFilesGiveNoList) {
  // This record has hashes 1 and 2 and flag 3.
  const std::string record = Wide(u"Door") + Wide(u"T\u00FCr") + Narrow("Door") + Narrow("T\xFCr") +
                             U32(1) + U32(2) + "\x03";
  const std::string whole = U64(1) + record;
  struct Row {
    const char* name;
    std::string bytes;
  };
  // Each row must fail without touching the outputs. In the last two rows, substr(4) drops the
  // first text's count so 0xFFFFFFFF takes its place. substr(26) skips 12 bytes of Wide Door, 10
  // of Wide Tür and the 4-byte narrow count, so 1000 replaces that count.
  const Row rows[] = {
      {"empty file", ""},
      {"count cut", whole.substr(0, 7)},
      {"record cut", whole.substr(0, whole.size() - 1)},
      {"count promises more records", U64(2) + record},
      {"count beyond the file", U64(std::uint64_t{1} << 40) + record},
      {"count of all ones", U64(~std::uint64_t{0}) + record},
      {"text count beyond the bytes left", U64(1) + U32(0xFFFFFFFFu) + record.substr(4)},
      {"narrow count beyond the bytes left",
       U64(1) + Wide(u"Door") + Wide(u"T\u00FCr") + U32(1000) + record.substr(26)},
  };
  Files files;
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      files.Write("bad.bin", row.bytes);
      ReadResult read = Read(files.NarrowPath("bad.bin"));
      BOOST_TEST(!read.ok);
      BOOST_TEST(read.listNull);
      BOOST_TEST(read.count == -7);
    }
  }
  // Bytes after the last record are ignored.
  files.Write("good.bin", whole + "trailing");
  ReadResult good = Read(files.NarrowPath("good.bin"));
  BOOST_TEST(good.ok);
  BOOST_TEST(good.count == 1);
  BOOST_TEST(W(good.list[0].m_natW) == L"T\u00FCr");

  // A file that does not exist fails the same way, with count untouched.
  ReadResult missing = Read(files.NarrowPath("missing.bin"));
  BOOST_TEST(!missing.ok);
  BOOST_TEST(missing.count == -7);
}

BOOST_AUTO_TEST_CASE(SavingRefusesBadArgumentsAndReplacesWhole) {
  Files files;
  NamePairW pair;
  pair.SetEng(L"Door");
  files.Write("list.bin", std::string(100, 'x'));
  // Bad arguments are refused before the file is opened: list.bin keeps its 100 bytes and new.bin
  // is not created.
  BOOST_TEST(!Wrenlib::Translat::saveList(files.NarrowPath("list.bin"), &pair, -1));
  BOOST_TEST(!Wrenlib::Translat::saveList(files.NarrowPath("list.bin"), nullptr, 1));
  BOOST_TEST(!Wrenlib::Translat::saveList(files.NarrowPath("new.bin"), &pair, -1));
  BOOST_TEST(files.Read("list.bin") == std::string(100, 'x'));
  BOOST_TEST(!files.Exists("new.bin"));
  // A folder that does not exist makes the save fail.
  BOOST_TEST(!Wrenlib::Translat::saveList(files.NarrowPath("no/such/folder.bin"), &pair, 1));

  // A shorter list replaces a longer file whole; the narrow path is UTF-8.
  BOOST_TEST(Wrenlib::Translat::saveList(files.NarrowPath("\xC3\xBC.bin"), &pair, 1));
  // This makes the old file three bytes longer than the new list, so an untruncated save would
  // leave "old" at the end.
  files.Write("list.bin", files.Read("\xC3\xBC.bin") + "old");
  BOOST_TEST(Wrenlib::Translat::saveList(files.NarrowPath("list.bin"), &pair, 1));
  BOOST_TEST(files.Read("list.bin") == files.Read("\xC3\xBC.bin"));
  ReadResult read = Read(files.NarrowPath("\xC3\xBC.bin"));
  BOOST_TEST(read.ok);
  BOOST_TEST(read.count == 1);
}

BOOST_AUTO_TEST_SUITE_END()
