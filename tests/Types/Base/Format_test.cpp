/*
 * Checks TS::any, which holds one value of a tagged kind and writes it as narrow or wide text. It
 * also checks TS::format, which fills numbered "{n}" placeholders in a pattern with its arguments.
 * Arguments are applied in order 0, 1, 2 and so on, each replacing only the first matching
 * placeholder. Text an argument inserts is searched by later arguments, and a final pass removes
 * any numeric placeholder still left, without rescanning. formatArguments and
 * formatArgumentsStepwise are the workers under format and must give the same results.
 */
#include "Types/Base/Format.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "Types/Base/internal/Format.h"

namespace TS = TypesDll::String;

namespace {

std::wstring W(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

BOOST_AUTO_TEST_SUITE(Format)

BOOST_AUTO_TEST_CASE(EveryKindAsNarrowAndWideText) {
  struct Row {
    const char* name;
    TS::any value;
    std::string text;
  };
  // Doubles are written in fixed notation with six decimals and trailing zeros trimmed: 0.1234567
  // rounds to "0.123457", 1e-7 rounds to "0", and 2.0 loses its point entirely.
  const Row rows[] = {
      {"int", TS::any(-5), "-5"},
      {"int zero", TS::any(0), "0"},
      {"float", TS::any(1.5f), "1.5"},
      {"float whole", TS::any(2.0f), "2"},
      {"double", TS::any(1.5), "1.5"},
      {"double six decimals", TS::any(0.1234567), "0.123457"},
      {"double tiny", TS::any(1e-7), "0"},
      {"double negative zero", TS::any(-0.0), "-0"},
      {"double hundred", TS::any(100.0), "100"},
      {"double 1e20", TS::any(1e20), "100000000000000000000"},
      {"double nan", TS::any(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {"int64", TS::any(int64_t{-9000000000}), "-9000000000"},
      {"uint64 max", TS::any(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {"narrow", TS::any(std::string("abc")), "abc"},
      {"wide", TS::any(std::wstring(L"abc")), "abc"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST(row.value.toString() == row.text);
      BOOST_TEST((row.value.toWString() == W(row.text)));
      BOOST_TEST(TS::format(std::string("<{0}>"), row.value) == "<" + row.text + ">");
      BOOST_TEST((TS::format(std::wstring(L"<{0}>"), row.value) == W("<" + row.text + ">")));
    }
  }
  // The fixed form of the largest double: 309 digits, no decimals left.
  std::string largest = TS::any(std::numeric_limits<double>::max()).toString();
  // The largest double is about 1.8e308, so its integer part has 309 digits and the fixed form
  // keeps no fractional digits.
  BOOST_TEST(largest.size() == 309u);
  BOOST_TEST(largest.rfind("17976931348623157", 0) == 0u);
  BOOST_TEST(TS::any(-std::numeric_limits<double>::infinity()).toString() == "-inf");

  TS::any unknown(1);
  // Forcing a kind that matches none of the known ones makes toString return empty text, and the
  // placeholder is then filled with nothing.
  unknown.kind = 42;
  BOOST_TEST(unknown.toString().empty());
  BOOST_TEST((TS::format(std::wstring(L"[{0}]"), unknown) == L"[]"));
}

// One character, U+00E9, travels all three ways. As a wide character it becomes the UTF-8 bytes C3
// A9. As the lone byte E9, which is not valid UTF-8, it is read as a single-byte character.
BOOST_AUTO_TEST_CASE(TextKindsCrossEncodings) {
  // A wide argument in a narrow pattern arrives as UTF-8.
  BOOST_TEST(TS::format(std::string("x{0}"), std::wstring(1, wchar_t(0xE9))) == "x\xC3\xA9");
  // Narrow ANSI bytes in a wide pattern arrive as their characters.
  std::wstring expected = L"x";
  expected += wchar_t(0xE9);
  BOOST_TEST((TS::format(std::wstring(L"x{0}"), std::string("\xE9")) == expected));
  // Narrow UTF-8 is detected as such.
  BOOST_TEST((TS::format(std::wstring(L"x{0}"), std::string("\xC3\xA9")) == expected));
}

BOOST_AUTO_TEST_CASE(CopiesKeepKindAndValue) {
  TS::any a(std::string("text"));
  TS::any b(a);
  BOOST_TEST(b.kind == TS::any::kText);
  BOOST_TEST(b.text == "text");
  TS::any c(7);
  c = b;
  BOOST_TEST(c.toString() == "text");
  // Assigning a double also replaces the text member, so no old text lingers under the new kind.
  b = TS::any(2.5);
  BOOST_TEST(b.text.empty());
  BOOST_TEST(b.toString() == "2.5");
  // Assigned itself, an argument keeps all it holds, also a member that its
  // kind does not name (a copy would leave that member empty).
  TS::any d(3);
  d.text = "kept";
  const TS::any& same = d;
  d = same;
  BOOST_TEST(d.kind == TS::any::kInt);
  BOOST_TEST(d.toString() == "3");
  BOOST_TEST(d.text == "kept");
}

// Only A and B exist, so "{2}" and larger numbers have no argument and are removed, and "{00}" is
// not taken as "{0}". In "{{5}1}", removing "{5}" leaves "{1}" unfilled, because removal comes
// after all arguments and does not rescan.
BOOST_AUTO_TEST_CASE(PlaceholderRules) {
  struct Row {
    const char* name;
    std::string pattern;
    std::string result;
  };
  // Arguments are "A" and "B" (two arguments).
  const Row rows[] = {
      {"first occurrence only", "{0}-{0}", "A-"},
      {"order follows numbers", "{1} then {0}", "B then A"},
      {"missing argument removed", "x{2}y", "xy"},
      {"leading zero removed", "[{00}]", "[]"},
      {"not placeholders stay", "{} {a} { 1} {1a} {", "{} {a} { 1} {1a} {"},
      {"large number removed", "a{99999999999999999999}b", "ab"},
      {"one pass only", "{{0}1}", "{A1}"},
      {"removal does not rescan", "{{5}1}", "{1}"},
      {"no placeholders", "plain", "plain"},
      {"empty pattern", "", ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST(TS::format(row.pattern, std::string("A"), std::string("B")) == row.result);
      BOOST_TEST(
          (TS::format(W(row.pattern), std::wstring(L"A"), std::wstring(L"B")) == W(row.result)));
    }
  }
}

// With one argument, the "{0}" that argument 0 inserts is not filled again, and the removal pass
// deletes it. With two, argument 0 inserts "{1}", which argument 1 fills before the original
// "{1}".
BOOST_AUTO_TEST_CASE(InsertedTextTakesPartInLaterSearches) {
  // With one argument the inserted placeholder is removed afterwards.
  BOOST_TEST(TS::format(std::string("a{0}b"), std::string("{0}")) == "ab");
  // A later argument fills a placeholder brought in by an earlier one.
  BOOST_TEST(TS::format(std::string("{0} and {1}"), std::string("{1}"), std::string("X")) ==
             "X and ");
}

// Trace of "{{0}{1}}" with "1" and "2": argument 0 gives "{1{1}}", and argument 1 fills the first
// "{1}" it finds, the inner one, giving "{12}". The removal pass then deletes that.
BOOST_AUTO_TEST_CASE(DigitsCloseUpWithTheTextAround) {
  struct Row {
    std::string pattern;
    std::string a0, a1;
    std::string result;
  };
  const Row rows[] = {
      {"{{0}}", "1", "X", "X"},      // "{1}" appears and takes the second argument
      {"{1{0}}", "2", "X", ""},      // "{12}" appears and is removed
      {"{{0}{1}}", "1", "2", ""},    // "{1{1}}", then "{12}"
      {"{{0}}", "", "Y", "{}"},      // an empty argument closes "{" and "}" up
      {"{0}{1}", "5", "6", "56"},    // neighbours that cannot close up
      {"x{0}", "a}b", "c", "xa}b"},  // a brace in an argument
      {"{0}1}", "{", "X", "X"},      // "{1}" made of an argument and the text
      {"9{0}", "1", "2", "91"},      // a digit before, but no "{"
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.pattern << " with " << row.a0 << ", " << row.a1) {
      const TS::any a0(row.a0), a1(row.a1);
      const TS::any* list[] = {&a0, &a1};
      // The one-pass and stepwise workers must agree on every row; only the one-pass worker is
      // also run on wide text.
      std::string one_pass = row.pattern;
      TS::formatArguments(one_pass, 2, list);
      std::string stepwise = row.pattern;
      TS::formatArgumentsStepwise(stepwise, 2, list);
      BOOST_TEST(one_pass == row.result);
      BOOST_TEST(stepwise == row.result);
      std::wstring wide = W(row.pattern);
      TS::formatArguments(wide, 2, list);
      BOOST_TEST((wide == W(row.result)));
    }
  }
}

// Placeholder numbers are read in full, so "{10}" takes argument 10 rather than being read as "{1"
// followed by "0}".
BOOST_AUTO_TEST_CASE(TenIsNotOne) {
  const std::wstring pattern = L"{10}|{1}";
  std::wstring args[11];
  for (int i = 0; i < 11; ++i) args[i] = L"a" + std::to_wstring(i);
  std::wstring result = TS::format(pattern, args[0], args[1], args[2], args[3], args[4], args[5],
                                   args[6], args[7], args[8], args[9], args[10]);
  BOOST_TEST((result == L"a10|a1"));
}

// Each arity of the overload set is called with the twelve-placeholder pattern. Placeholders
// beyond the argument count are removed, so the result lists exactly the arguments given. The
// narrow pattern is checked up to five arguments.
BOOST_AUTO_TEST_CASE(EveryOverloadFillsItsArguments) {
  const std::wstring all = L"{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}";
  BOOST_TEST((TS::format(all, 0) == L"0"));
  BOOST_TEST((TS::format(all, 0, 1) == L"01"));
  BOOST_TEST((TS::format(all, 0, 1, 2) == L"012"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3) == L"0123"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4) == L"01234"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5) == L"012345"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6) == L"0123456"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6, 7) == L"01234567"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6, 7, 8) == L"012345678"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9) == L"0123456789"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10) == L"012345678910"));
  BOOST_TEST((TS::format(all, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) == L"01234567891011"));
  const std::string narrow = "{0}{1}{2}{3}{4}{5}";
  BOOST_TEST(TS::format(narrow, 0) == "0");
  BOOST_TEST(TS::format(narrow, 0, 1) == "01");
  BOOST_TEST(TS::format(narrow, 0, 1, 2) == "012");
  BOOST_TEST(TS::format(narrow, 0, 1, 2, 3) == "0123");
  BOOST_TEST(TS::format(narrow, 0, 1, 2, 3, 4) == "01234");
}

BOOST_AUTO_TEST_CASE(WorkerWithoutArgumentsOnlyRemoves) {
  std::string text = "a{0}b{x}";
  // With a count of zero and no list, the worker only runs the removal pass: "{0}" goes, and "{x}"
  // stays because it is not numeric.
  TS::formatArguments(text, 0, nullptr);
  BOOST_TEST(text == "ab{x}");
}

BOOST_AUTO_TEST_SUITE_END()
