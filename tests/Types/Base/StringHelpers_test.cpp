/*
 * Checks the narrow and wide string helpers of TypesDll::String against tables of input and
 * expected output, mostly running each row on a std::string and on its widened copy. Manipulate's
 * flags and their fixed step order, zero trimming of float texts in strings and raw buffers, plain
 * and marker-driven Replace, trimming, copying, removal and lowering, random text, case-free
 * compare and find, and ForEachToken are each covered by their own case. W lets the wide checks
 * reuse the narrow rows.
 */
#include "Types/Base/StringHelpers.h"

#include <boost/test/unit_test.hpp>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/ForEachToken.h"

namespace TS = TypesDll::String;

namespace {

// findNoCase reports a miss as the largest uint64_t, as the rows below expect.
constexpr uint64_t kNotFound = std::numeric_limits<uint64_t>::max();

// Copies each char into one wchar_t; the rows are ASCII, so the wide text matches the narrow one
// unit for unit.
std::wstring W(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

BOOST_AUTO_TEST_SUITE(StringHelpers)

BOOST_AUTO_TEST_CASE(ManipulateAppliesFlagsInOrder) {
  struct Row {
    std::string in;
    uint64_t flags;
    std::string out;
  };
  // Flag effects as the rows show: 0x08 ends with ':' in place of a final '.', 0x20 brackets
  // unless already bracketed, 0x10 adds a leading blank, 0x02 capitalises the first letter, 0x04
  // drops one trailing mark, 0x80 adds '!' and 0x40 a trailing blank unless present. 0x01 and
  // 0x100 leave "x" unchanged.
  const Row rows[] = {
      {"Name", 0x08, "Name:"},
      {"Name.", 0x08, "Name:"},
      {"Name:", 0x08, "Name:"},
      {"Hello", 0x20, "(Hello)"},
      {"(Hello)", 0x20, "(Hello)"},
      {"", 0x20, "()"},
      {"", 0x20 | 0x10, "() "},
      {"Hello", 0x10, " Hello"},
      {"Hello", 0x10 | 0x20, " (Hello)"},
      {"hello", 0x02, "Hello"},
      {"Wait...", 0x04, "Wait.."},
      {"Hi?", 0x04, "Hi"},
      {"Hi", 0x80, "Hi!"},
      {"Hi!", 0x80, "Hi!"},
      {"Hi", 0x40, "Hi "},
      {"Hi ", 0x40, "Hi "},
      // Step order: strip the mark, bracket, colon, '!', trailing blank,
      // leading blank.
      {"ok.", 0x08 | 0x20 | 0x80 | 0x40 | 0x10 | 0x02, " (Ok):! "},
      // Only the decoration steps are skipped for an empty text.
      {"", 0x08 | 0x80 | 0x40 | 0x04 | 0x02, ""},
      {"", 0x10, " "},
      // A text that becomes empty after the mark is removed still counts as
      // non-empty for the later steps.
      {".", 0x08, ":"},
      {"x", 0x01 | 0x100, "x"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text '" << row.in << "' flags " << row.flags) {
      std::string narrow = row.in;
      TS::Manipulate(narrow, row.flags);
      BOOST_TEST(narrow == row.out);
      std::wstring wide = W(row.in);
      TS::Manipulate(wide, row.flags);
      // The extra parentheses make the check a plain bool, so Boost.Test does not try to print the
      // wide strings.
      BOOST_TEST((wide == W(row.out)));
    }
  }
}

BOOST_AUTO_TEST_CASE(ManipulateKeepsEncodingOfNarrowText) {
  std::string utf8 = "Caf\xC3\xA9";
  // The '!' goes after the multi-byte sequence, which stays intact.
  TS::Manipulate(utf8, 0x80);
  BOOST_TEST(utf8 == "Caf\xC3\xA9!");
  // ANSI bytes are decorated byte by byte, and stay ANSI.
  std::string ansi = "caf\xE9";
  TS::Manipulate(ansi, 0x02 | 0x20);
  BOOST_TEST(ansi == "(Caf\xE9)");
  // A wide unit above 255 is never changed by capitalisation.
  std::wstring wide = {wchar_t(0x03B1), L'b'};
  TS::Manipulate(wide, 0x02);
  BOOST_TEST((wide == std::wstring{wchar_t(0x03B1), L'b'}));
}

BOOST_AUTO_TEST_CASE(RemoveZerosFromFloatStringAllForms) {
  // Only a fraction after '.' loses trailing zeros, and a '.' left bare goes too ("2.000000" to
  // "2"). A ',' alone is no decimal mark ("12,50" stays), and "1.0e10" keeps its exponent's zero.
  const std::pair<std::string, std::string> rows[] = {
      {"1.500000", "1.5"}, {"2.000000", "2"},   {"100", "100"},   {"1.0e10", "1.0e10"},
      {"0.0", "0"},        {"12,50", "12,50"},  {"", ""},         {"-0.000000", "-0"},
      {"1.5,00", "1.5"},   {"1e5.10", "1e5.1"}, {"3.25", "3.25"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text '" << row.first << "'") {
      std::string s = row.first;
      TS::RemoveZerosFromFloatString(s);
      BOOST_TEST(s == row.second);
      std::wstring w = W(row.first);
      TS::RemoveZerosFromFloatString(w);
      BOOST_TEST((w == W(row.second)));
      std::vector<char> c(row.first.begin(), row.first.end());
      // The buffer form needs the terminating zero; it shortens the text in place, so the result
      // is read up to the first zero.
      c.push_back(0);
      TS::RemoveZerosFromFloatString(c.data());
      BOOST_TEST(std::string(c.data()) == row.second);
      std::wstring wc = W(row.first);
      // Edits the wstring's own buffer, so the result is read through c_str, which stops at the
      // new terminator.
      TS::RemoveZerosFromFloatString(&wc[0]);
      BOOST_TEST((std::wstring(wc.c_str()) == W(row.second)));
    }
  }
  // A null buffer is accepted; the check is only that the call returns.
  TS::RemoveZerosFromFloatString(static_cast<char*>(nullptr));
}

BOOST_AUTO_TEST_CASE(ReplacePlainDoesNotRescanReplacement) {
  std::string s = "aaa";
  // The inserted "aa" is not searched again, so each of the three 'a' doubles once: six in all. An
  // empty search text changes nothing.
  TS::Replace(s, "a", "aa");
  BOOST_TEST(s == "aaaaaa");
  s = "abc";
  TS::Replace(s, "", "x");
  BOOST_TEST(s == "abc");
  std::wstring w = L"a-b-c";
  TS::Replace(w, L"-", L"");
  BOOST_TEST((w == L"abc"));
}

BOOST_AUTO_TEST_CASE(ReplaceWithMarkers) {
  std::vector<std::string> seen;
  // Records every name it is asked for so the tests can check the pieces and how many calls were
  // made; unknown names give "?".
  auto lookup = [&seen](const std::string& name) {
    seen.push_back(name);
    return name == "X" ? std::string("1") : name == "Y" ? std::string("2") : std::string("?");
  };
  BOOST_TEST(TS::Replace("a$(X)b$(Y)c", "$(", ")", lookup) == "a1b2c");
  // An open marker with no close after it is copied as it stands, with no call.
  BOOST_TEST(TS::Replace("ab$(cd", "$(", ")", lookup) == "ab$(cd");
  seen.clear();
  BOOST_TEST(TS::Replace("ab$()c", "$(", ")", lookup) == "ab?c");
  BOOST_TEST(seen == std::vector<std::string>{""});
  // A close marker only counts after its open marker.
  BOOST_TEST(TS::Replace(")$(X)", "$(", ")", lookup) == ")1");
  // Empty open marker: pieces run from the current position to each close.
  BOOST_TEST(TS::Replace("X)Y)z", "", ")", lookup) == "12z");
  // Empty close marker: the function sees an empty piece after each open.
  seen.clear();
  // The piece after "$(" is empty and gives "?", and the rest, "b", is copied as it stands.
  BOOST_TEST(TS::Replace("a$(b", "$(", "", lookup) == "a?b");
  BOOST_TEST(TS::Replace("abc", "", "", lookup) == "abc");
  // No pair: the empty function is never called.
  std::function<std::string(const std::string&)> empty;
  BOOST_TEST(TS::Replace("plain", "$(", ")", empty) == "plain");
  // Calling an empty std::function throws std::bad_function_call, so the function is only called
  // once a marker pair is found.
  BOOST_CHECK_THROW(TS::Replace("a$(X)", "$(", ")", empty), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(ReplaceYearEveryMarker) {
  std::string s = "Version $(PROGRAM_VERSION)";
  TS::ReplaceYear(s);
  BOOST_TEST(s == "Version 2026");
  std::wstring w = L"$(PROGRAM_VERSION)/$(PROGRAM_VERSION)";
  TS::ReplaceYear(w);
  BOOST_TEST((w == L"2026/2026"));
}

BOOST_AUTO_TEST_CASE(TrimForms) {
  // The narrow rows show only trailing blanks removed, with the leading tab and blank kept, while
  // the wide row loses blanks at both ends.
  BOOST_TEST(TS::trim("\t a b  ") == "\t a b");
  BOOST_TEST(TS::trim("   ") == "");
  BOOST_TEST((TS::trim(std::wstring(L"  x ")) == L"x"));
  char buffer[] = " \t text \t ";
  TS::strtrim(buffer, buffer);  // same buffer: the text moves to the front
  BOOST_TEST(std::string(buffer) == "text");
  char out[8] = "garbage";
  // A null source still writes an empty text into the destination.
  TS::strtrim(out, nullptr);
  BOOST_TEST(std::string(out) == "");
  wchar_t wide[] = L"\t\t w ";
  TS::wstrtrim(wide, wide);
  BOOST_TEST((std::wstring(wide) == L"w"));
}

BOOST_AUTO_TEST_CASE(StrsaveStrNewCopies) {
  BOOST_TEST(TS::strsaveStrNew(static_cast<const char*>(nullptr)) == nullptr);
  // The copy is owned by the caller; unique_ptr<char[]> releases it with delete[].
  std::unique_ptr<char[]> copy(TS::strsaveStrNew("abc"));
  BOOST_TEST(std::string(copy.get()) == "abc");
  std::unique_ptr<wchar_t[]> wcopy(TS::strsaveStrNew(L""));
  BOOST_TEST(wcopy[0] == L'\0');
  BOOST_TEST(TS::Empty[0] == '\0');
  BOOST_TEST(TS::EmptyW[0] == L'\0');
}

BOOST_AUTO_TEST_CASE(RemoveAndLowerAndHtmlSpaces) {
  std::string s = "a-b_c-\xE9-";
  TS::Remove(s, {'-', '_', '\xE9'});
  BOOST_TEST(s == "abc\xE9");  // members from 0x80 remove nothing narrow
  std::wstring w = L"a-b\u00e9";
  TS::Remove(w, {L'-', wchar_t(0xE9)});
  BOOST_TEST((w == L"ab"));
  BOOST_TEST(TS::to_lower("ABC\xC9z") == "abc\xC9z");
  BOOST_TEST((TS::to_lower(std::wstring(L"ABc")) == L"abc"));
  // The literal is split so that 'b' is not read as part of the \xA0 escape.
  std::string html =
      "a\xA0"
      "b";
  TS::replace_html_spaces(html);
  BOOST_TEST(html == "a b");
  std::wstring whtml = L"a\u00a0b";
  TS::replace_html_spaces(whtml);
  BOOST_TEST((whtml == L"a b"));
}

BOOST_AUTO_TEST_CASE(GenerateRandomAlphabets) {
  const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string all = alnum + "`~!@#$%^&*()-=[]{};:'\"<>,./?|\" ";
  // 62 letters and digits plus 31 further characters; '"' appears twice, so the distinct set has
  // 92 members.
  BOOST_TEST(all.size() == 93u);
  std::string text = TS::generate_random(16, true);
  BOOST_TEST(text.size() == 16u);
  BOOST_TEST(text.find_first_not_of(alnum) == std::string::npos);
  // Many draws use every character of the alphabet and nothing else (a
  // character missing from 5000 draws has odds below 1e-20).
  auto distinct = [](const std::string& s) { return std::set<char>(s.begin(), s.end()); };
  text = TS::generate_random(5000, false);
  BOOST_TEST(text.size() == 5000u);
  BOOST_TEST((distinct(text) == distinct(all)));
  BOOST_TEST((distinct(TS::generate_random(5000, true)) == distinct(alnum)));
  BOOST_TEST(TS::generate_random(0, false).empty());
  // A negative count ends in std::length_error rather than an empty text.
  BOOST_CHECK_THROW(TS::generate_random(-1, true), std::length_error);
}

BOOST_AUTO_TEST_CASE(CaseFreeCompareAndSearch) {
  BOOST_TEST(TS::isEqualNoCase(std::string("HeLLo"), std::string("hello")));
  BOOST_TEST(!TS::isEqualNoCase(std::string("hello"), std::string("hell")));
  BOOST_TEST(TS::isEqualNoCase(std::wstring(L"ABC"), std::wstring(L"abc")));
  struct Row {
    std::string text, find;
    uint64_t at;
  };
  const Row rows[] = {
      {"HelloWorld", "WORLD", 5}, {"abc", "", 0},          {"ab", "abc", kNotFound},
      {"abcabc", "CA", 2},        {"abc", "x", kNotFound}, {"", "", 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("'" << row.text << "' / '" << row.find << "'") {
      BOOST_TEST(TS::findNoCase(row.text, row.find) == row.at);
      BOOST_TEST(TS::findNoCase(W(row.text), W(row.find)) == row.at);
    }
  }
}

BOOST_AUTO_TEST_CASE(IsEqualNarrowAgainstWide) {
  const std::wstring e_acute(1, wchar_t(0xE9));
  BOOST_TEST(TS::isEqual("\xC3\xA9", e_acute));  // UTF-8
  BOOST_TEST(TS::isEqual("\xE9", e_acute));      // ANSI 1252
  BOOST_TEST(TS::isEqual("abc", L"abc"));
  BOOST_TEST(!TS::isEqual("abc", L"abd"));
  BOOST_TEST(!TS::isEqual("?", std::wstring(1, wchar_t(0x3A9))));  // not the ANSI form
  BOOST_TEST(TS::isEqual("", L""));
}

BOOST_AUTO_TEST_CASE(LastCharAndCount) {
  BOOST_TEST(TS::isLastChar(std::string("ab"), 'b'));
  // An empty string has no last character, not even '\0'.
  BOOST_TEST(!TS::isLastChar(std::string(""), '\0'));
  BOOST_TEST(TS::isLastChar(std::wstring(L"ab"), L'b'));
  // Every occurrence counts, adjacent ones included: "a,b,,c" has 3.
  BOOST_TEST(TS::count(std::string("a,b,,c"), ',') == 3u);
  BOOST_TEST(TS::count(std::wstring(L"xx"), L'x') == 2u);
  BOOST_TEST(TS::count(std::string(""), 'x') == 0u);
}

BOOST_AUTO_TEST_CASE(ForEachTokenPieces) {
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"a,b", {"a", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"", {}},
      {"abc", {"abc"}},
      {std::string("a,b\0,c", 6), {"a", "b"}},  // the scan stops at a zero byte
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text '" << row.first << "'") {
      std::vector<std::string> pieces;
      TS::ForEachToken(
          ',', [&pieces](const char* piece) { pieces.emplace_back(piece); }, row.first);
      BOOST_TEST(pieces == row.second);
    }
  }
  std::function<void(const char*)> empty;
  // With an empty text the empty function is never called, so nothing throws.
  TS::ForEachToken(',', empty, "");
  BOOST_CHECK_THROW(TS::ForEachToken(',', empty, "a"), std::bad_function_call);
  void (*no_function)(const char*) = nullptr;
  // A null function pointer is reported with the same exception as an empty std::function.
  BOOST_CHECK_THROW(TS::ForEachToken(',', no_function, "a"), std::bad_function_call);
}

BOOST_AUTO_TEST_SUITE_END()
