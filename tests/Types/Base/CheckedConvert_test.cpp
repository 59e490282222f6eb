/*
 * Table-driven checks of TryToUTF16 and TryToASCII, which convert a text and report through an
 * optional bool whether it passed without loss. An anonymous static object installs a host text
 * hook that returns two national letters. ANSI bytes for those letters are therefore accepted,
 * while other non-UTF-8 high bytes are refused. Each row runs its conversion twice, once with a
 * flag and once with nullptr, and expects the same text both times. A refused text always yields
 * an empty string.
 */
#include "Types/Base/CheckedConvert.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/HostTexts.h"

namespace TC = TypesDll::Convert;

namespace {

// The host's national letters are á and é. TryToUTF16 uses the process-wide
// national check, which asks the host once; the hook is set before the
// first test of this program runs.
std::wstring NationalText(int, uint64_t) { return {wchar_t(0xE1), wchar_t(0xE9)}; }

struct InstallHost {
  InstallHost() { TypesDll::String::StaticFunctions::_fnfromDlgW = NationalText; }
};
// Its constructor runs during static initialization of this file, which is how the hook is in
// place before Boost.Test starts any case.
InstallHost g_install_host;

}  // namespace

BOOST_AUTO_TEST_SUITE(CheckedConvert)

BOOST_AUTO_TEST_CASE(TryToUTF16AcceptsUtf8AndKnownLetters) {
  struct Row {
    const char* name;
    std::string text;
    bool ok;
    std::wstring wide;
  };
  const Row rows[] = {
      {"regular", "abc", true, L"abc"},
      {"empty", "", true, L""},
      {"utf-8 outside the national letters",
       "na\xC3\xAFve",
       true,
       {L'n', L'a', wchar_t(0xEF), L'v', L'e'}},
      {"ansi national letter", "caf\xE9", true, {L'c', L'a', L'f', wchar_t(0xE9)}},
      {"plus sign", "a+b", false, L""},
      {"ansi letter outside the national letters", "na\xEFve", false, L""},
      {"zero byte", std::string("ab\0c", 4), false, L""},
      {"utf-8 then a zero byte", std::string("\xC3\xA9\0z", 4), false, L""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // The flag starts opposite to the expected value, so a call that never writes it fails the
      // check below.
      bool ok = !row.ok;
      BOOST_TEST((TC::TryToUTF16(row.text, &ok) == row.wide));
      BOOST_TEST(ok == row.ok);
      // A null flag pointer is allowed, and the text must match the flagged call's result,
      // including the empty result on refusal.
      BOOST_TEST((TC::TryToUTF16(row.text, nullptr) == row.wide));
    }
  }
}

BOOST_AUTO_TEST_CASE(TryToASCIIRefusesLossyTexts) {
  struct Row {
    const char* name;
    std::wstring text;
    bool ok;
    std::string ansi;
  };
  const Row rows[] = {
      {"ascii", L"abc", true, "abc"},
      {"empty", L"", true, ""},
      {"ansi letter", {L'c', L'a', L'f', wchar_t(0xE9)}, true, "caf\xE9"},
      {"missing from the code page", {L'a', wchar_t(0x3A9)}, false, ""},
      // The ANSI bytes C3 A9 read back as UTF-8 é.
      {"ansi bytes that form utf-8", {wchar_t(0xC3), wchar_t(0xA9)}, false, ""},
      {"zero unit", std::wstring(L"a\0b", 3), false, ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // Same trick as above: a conversion that leaves the flag untouched shows up as a mismatch.
      bool ok = !row.ok;
      BOOST_TEST(TC::TryToASCII(row.text, &ok) == row.ansi);
      BOOST_TEST(ok == row.ok);
      BOOST_TEST(TC::TryToASCII(row.text, nullptr) == row.ansi);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
