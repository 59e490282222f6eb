/*
 * Tests the IdParser functions that turn "#define" lines with a given prefix into an ordered list
 * of names and ids, write them as "name;id" CSV lookup files, and load such files into global
 * lookup tables kept separately for dialogs (IDD) and menus (PMNU). The header tests go from text
 * through ParseDefines to the written files, and the table tests write CSV files into a
 * ScratchTree and query the loaded tables both ways. Loading a kind replaces that kind's tables,
 * so each test loads what it queries. Unknown ids come back as their decimal text and unknown
 * names as -1.
 */
#include "Wrenlib/Tools/IdParser.h"

#include <boost/test/unit_test.hpp>
#include <stdexcept>
#include <string>

#include "Types/Base/internal/NoAnswer.h"
#include "Wrenlib/Tools/internal/IdParser.h"
#include "support/NoFreeDescriptor.h"
#include "support/ScratchTree.h"

namespace {

using IdParser::IdEntries;
using Files = tessaron_test::ScratchTree;

// Entries as "name=id" lines, for comparing and printing.
std::string Show(const IdEntries& entries) {
  std::string text;
  // One "name=id" line per entry, in list order, so the order of entries is compared too.
  for (const auto& entry : entries) text += entry.first + "=" + std::to_string(entry.second) + "\n";
  return text;
}

std::string Parse(const std::string& text, const std::string& prefix = "IDD_") {
  // The "stale" seed never appears in the expected text, which shows that ParseDefines replaces
  // the list instead of appending to it.
  IdEntries entries{{"stale", 1}};
  IdParser::ParseDefines(text, prefix, entries);
  return Show(entries);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(IdParserHeaders)

BOOST_AUTO_TEST_CASE(WhichLinesGiveEntries) {
  struct Row {
    const char* name;
    std::string line;
    IdEntries expected;
  };
  // Accepted: an unsigned decimal number, optionally in parentheses, with blanks, tabs or
  // parentheses as separators, a comment after a blank, and a trailing CR. Rejected: hex, a sign,
  // a suffix, a glued comment, any difference in case, and a directive that is split or glued.
  // Leading zeros are read as decimal, e.g. 0042 gives 42.
  const Row rows[] = {
      {"plain", "#define IDD_ABOUT 100", {{"IDD_ABOUT", 100}}},
      {"tabs and blanks", "  \t#define\tIDD_A \t 7  ", {{"IDD_A", 7}}},
      {"number in parentheses", "#define IDD_A (205)", {{"IDD_A", 205}}},
      {"parentheses as separators", "#define(IDD_A)(9)", {{"IDD_A", 9}}},
      {"comment after a blank", "#define IDD_A 12 // the about box", {{"IDD_A", 12}}},
      {"leading zeros", "#define IDD_A 0042", {{"IDD_A", 42}}},
      {"prefix alone", "#define IDD_ 3", {{"IDD_", 3}}},
      {"largest int", "#define IDD_A 2147483647", {{"IDD_A", 2147483647}}},
      {"CR LF line end", "#define IDD_A 5\r", {{"IDD_A", 5}}},
      {"name bytes kept", "#define IDD_\xC3\xA4x;y 8", {{"IDD_\xC3\xA4x;y", 8}}},
      {"other prefix", "#define PMNU_MAIN 100", {}},
      {"prefix case", "#define idd_A 1", {}},
      {"directive case", "#DEFINE IDD_A 1", {}},
      {"directive with blank", "# define IDD_A 1", {}},
      {"directive glued", "#defineIDD_A 1", {}},
      {"hexadecimal", "#define IDD_A 0x10", {}},
      {"negative", "#define IDD_A -1", {}},
      {"suffix", "#define IDD_A 100L", {}},
      {"glued comment", "#define IDD_A 100//x", {}},
      {"missing number", "#define IDD_A", {}},
      {"empty parentheses", "#define IDD_A ()", {}},
      {"expression", "#define IDD_A (IDD_B+1)", {}},
      {"not a define", "IDD_A 100", {}},
      {"empty", "", {}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) { BOOST_TEST(Parse(row.line) == Show(row.expected)); }
  }
}

BOOST_AUTO_TEST_CASE(LinesKeepTheirOrderAndRepeats) {
  const std::string header =
      "// menus and dialogs\n"
      "#define IDD_B 2\r\n"
      "#define PMNU_FILE 300\n"
      "#define IDD_A 1\n"
      "#define IDD_B 3\n"
      "#define IDD_C 1";  // no line end at the end
  // Repeats and file order are kept, a CRLF ending is accepted, and the last line is parsed
  // without a newline. Only lines with the given prefix count.
  BOOST_TEST(Parse(header) == "IDD_B=2\nIDD_A=1\nIDD_B=3\nIDD_C=1\n");
  BOOST_TEST(Parse(header, "PMNU_") == "PMNU_FILE=300\n");
}

BOOST_AUTO_TEST_CASE(NumberBeyondIntRangeThrowsTheStandardText) {
  // 2147483648 is one above INT_MAX. Even with a valid first line, the whole parse throws the
  // out_of_range that std::stoi raises.
  for (const char* number : {"2147483648", "99999999999999999999"}) {
    BOOST_TEST_CONTEXT(number) {
      try {
        Parse(std::string("#define IDD_A 1\n#define IDD_B ") + number + "\n");
        BOOST_FAIL("no exception");
      } catch (const std::out_of_range& error) {
        BOOST_TEST(error.what() == std::string("stoi argument out of range"));
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(LookupFilesFromHeaders) {
  Files files;
  files.Write("resource.h",
              "#define IDD_ABOUT 100\n"
              "#define PMNU_MAIN (7) // main menu\r\n"
              "#define IDD_ABOUT 101\n"
              "#define IDD_OPTIONS 0x20\n"
              "#define PMNU_EDIT 8\n");
  IdParser::create_id_lookup_file_idd(files.NarrowPath("resource.h"), files.NarrowPath("idds.csv"));
  IdParser::create_id_lookup_file_pmnu(files.NarrowPath("resource.h"),
                                       files.NarrowPath("pmnu.csv"));
  // Duplicates stay, the hex line is dropped, the parentheses and comment are removed, and every
  // line ends in CR LF.
  BOOST_TEST(files.Read("idds.csv") == "IDD_ABOUT;100\r\nIDD_ABOUT;101\r\n");
  BOOST_TEST(files.Read("pmnu.csv") == "PMNU_MAIN;7\r\nPMNU_EDIT;8\r\n");
}

BOOST_AUTO_TEST_CASE(HeaderWithoutEntriesGivesAnEmptyFile) {
  Files files;
  files.Write("plain.h", "#define OTHER 1\n");
  files.Write("old.csv", "IDD_OLD;1\r\n");
  // A header without matching lines empties an existing CSV. A missing header still creates an
  // empty one.
  IdParser::create_id_lookup_file_idd(files.NarrowPath("plain.h"), files.NarrowPath("old.csv"));
  IdParser::create_id_lookup_file_idd(files.NarrowPath("missing.h"), files.NarrowPath("new.csv"));
  BOOST_TEST(files.Read("old.csv") == "");
  BOOST_TEST(files.Exists("new.csv"));
  BOOST_TEST(files.Read("new.csv") == "");
}

BOOST_AUTO_TEST_CASE(NumberOutOfRangeWritesNoFile) {
  Files files;
  files.Write("big.h", "#define PMNU_A 1\n#define PMNU_B 4294967296\n");
  files.Write("kept.csv", "PMNU_OLD;1\r\n");
  // The exception comes before any file is opened, so no new file appears and an existing one
  // keeps its contents.
  BOOST_CHECK_THROW(
      IdParser::create_id_lookup_file_pmnu(files.NarrowPath("big.h"), files.NarrowPath("pmnu.csv")),
      std::out_of_range);
  BOOST_CHECK_THROW(
      IdParser::create_id_lookup_file_pmnu(files.NarrowPath("big.h"), files.NarrowPath("kept.csv")),
      std::out_of_range);
  BOOST_TEST(!files.Exists("pmnu.csv"));
  BOOST_TEST(files.Read("kept.csv") == "PMNU_OLD;1\r\n");
}

BOOST_AUTO_TEST_CASE(UnicodeFileNamesFollowTheNarrowPathRule) {
  Files files;
  files.Write("r\xC3\xA9s.h", "#define IDD_A 1\n");
  // Non-ASCII names are accepted on both the read and the write side when given through
  // NarrowPath.
  IdParser::create_id_lookup_file_idd(files.NarrowPath("r\xC3\xA9s.h"),
                                      files.NarrowPath("\xC3\xBC.csv"));
  BOOST_TEST(files.Read("\xC3\xBC.csv") == "IDD_A;1\r\n");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(IdParserTables)

BOOST_AUTO_TEST_CASE(LoadingAndLookingUp) {
  Files files;
  // Loading is lenient, unlike parsing headers. A leading blank before the number is accepted,
  // "12abc" reads as 12, and lines that are bad, empty or too large are skipped without throwing.
  // A line without ';' uses the same text as both the name and the number.
  files.Write("idds.csv",
              "IDD_ABOUT;100\r\n"
              "IDD_ABOUT;101\r\n"  // the name keeps its first id
              "IDD_OTHER;100\r\n"  // the id keeps its first name
              "IDD_SIGNED; -5\r\n"
              "IDD_TAIL;12abc\r\n"
              "IDD_BAD;abc\r\n"           // skipped
              "\r\n"                      // skipped
              "IDD_HUGE;99999999999\r\n"  // skipped
              "77\r\n"                    // no ';': number and name
              "IDD_LAST;9\n");
  IdParser::load_id_lookup_idd(files.NarrowPath("idds.csv"));

  struct Row {
    int id;
    std::string name;
  };
  // Ids 5 and -3 are absent, so their decimal text comes back.
  const Row byId[] = {{100, "IDD_ABOUT"}, {101, "IDD_ABOUT"}, {-5, "IDD_SIGNED"}, {12, "IDD_TAIL"},
                      {77, "77"},         {9, "IDD_LAST"},    {5, "5"},           {-3, "-3"}};
  for (const Row& row : byId) {
    BOOST_TEST_CONTEXT("id " << row.id) {
      BOOST_TEST(IdParser::get_name_for_id_idd(row.id) == row.name);
    }
  }
  // "77\r" is not found, which shows that the CR was stripped from the loaded line; name lookups
  // are case-sensitive.
  const Row byName[] = {{100, "IDD_ABOUT"}, {100, "IDD_OTHER"}, {-5, "IDD_SIGNED"},
                        {77, "77"},         {-1, "77\r"},       {-1, "IDD_BAD"},
                        {-1, "idd_about"},  {-1, ""},           {9, "IDD_LAST"}};
  for (const Row& row : byName) {
    BOOST_TEST_CONTEXT("name \"" << row.name << "\"") {
      BOOST_TEST(IdParser::get_id_for_name_idd(row.name) == row.id);
    }
  }
}

BOOST_AUTO_TEST_CASE(KindsAreSeparateAndALoadReplacesItsKind) {
  Files files;
  files.Write("a.csv", "IDD_A;1\r\n");
  files.Write("b.csv", "PMNU_B;2\r\n");
  IdParser::load_id_lookup_idd(files.NarrowPath("a.csv"));
  IdParser::load_id_lookup_pmnu(files.NarrowPath("b.csv"));
  BOOST_TEST(IdParser::get_id_for_name_idd("IDD_A") == 1);
  // A dialog table never answers for a menu name.
  BOOST_TEST(IdParser::get_id_for_name_idd("PMNU_B") == -1);
  BOOST_TEST(IdParser::get_name_for_id_pmnu(2) == "PMNU_B");
  BOOST_TEST(IdParser::get_name_for_id_pmnu(1) == "1");

  // Loading the menu file as dialogs replaces the whole dialog table, so IDD_A is gone.
  IdParser::load_id_lookup_idd(files.NarrowPath("b.csv"));
  BOOST_TEST(IdParser::get_id_for_name_idd("IDD_A") == -1);
  BOOST_TEST(IdParser::get_id_for_name_idd("PMNU_B") == 2);

  // A missing file empties only the menu tables; the dialog lookup loaded above still answers.
  IdParser::load_id_lookup_pmnu(files.NarrowPath("missing.csv"));
  BOOST_TEST(IdParser::get_id_for_name_pmnu("PMNU_B") == -1);
  BOOST_TEST(IdParser::get_name_for_id_pmnu(2) == "2");
  BOOST_TEST(IdParser::get_id_for_name_idd("PMNU_B") == 2);
}

BOOST_AUTO_TEST_CASE(HeaderToTablesRoundTrip) {
  Files files;
  // After the round trip, the first occurrence wins both ways: IDD_B maps to 2, id 2 maps to IDD_B
  // rather than IDD_C, and id 3 also maps to IDD_B.
  files.Write("resource.h", "#define IDD_B 2\n#define IDD_A 1\n#define IDD_B 3\n#define IDD_C 2\n");
  IdParser::create_id_lookup_file_idd(files.NarrowPath("resource.h"), files.NarrowPath("idds.csv"));
  IdParser::load_id_lookup_idd(files.NarrowPath("idds.csv"));
  BOOST_TEST(IdParser::get_id_for_name_idd("IDD_B") == 2);
  BOOST_TEST(IdParser::get_id_for_name_idd("IDD_C") == 2);
  BOOST_TEST(IdParser::get_name_for_id_idd(2) == "IDD_B");
  BOOST_TEST(IdParser::get_name_for_id_idd(3) == "IDD_B");
  BOOST_TEST(IdParser::get_name_for_id_idd(1) == "IDD_A");
}

// The load for keeping replaces a kind's tables only once the file
// answered: a file that is not there empties them, one that cannot be read
// now (no descriptor free) raises NoAnswer with the tables as they were.
BOOST_AUTO_TEST_CASE(ALoadForKeepingReplacesTheTablesOnAnAnswerOnly) {
  Files files;
  files.Write("idds.csv", "IDD_ABOUT;100\r\n");
  IdParser::LoadDialogTablesAnswered(files.NarrowPath("idds.csv"));
  BOOST_TEST(IdParser::get_name_for_id_idd(100) == "IDD_ABOUT");
  {
    // While this object is in scope no file descriptor can be opened, so the file gives no answer.
    const tessaron_test::NoFreeDescriptor none;
    BOOST_CHECK_THROW(IdParser::LoadDialogTablesAnswered(files.NarrowPath("idds.csv")),
                      TypesDll::internal::NoAnswer);
  }
  // The failed load left the earlier table in place.
  BOOST_TEST(IdParser::get_name_for_id_idd(100) == "IDD_ABOUT");
  IdParser::LoadDialogTablesAnswered(files.NarrowPath("missing.csv"));
  BOOST_TEST(IdParser::get_name_for_id_idd(100) == "100");
}

BOOST_AUTO_TEST_SUITE_END()
