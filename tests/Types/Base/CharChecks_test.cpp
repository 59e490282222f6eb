/*
 * Tests the character-class checks. RegularOnly accepts only the 93 regular characters, and a
 * narrow zero byte passes it. NationalAndRegularOnly also accepts the national letters that the
 * host returns through the _fnfromDlgW hook. NationalHost installs that hook and counts its calls,
 * which shows that each checker asks once for its narrow predicate and once for its wide one, even
 * from concurrent threads. Narrow text is judged as code page 1252 or UTF-8.
 */
#include "Types/Base/internal/CharChecks.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/HostTexts.h"

namespace TS = TypesDll::String;
namespace Hooks = TypesDll::String::StaticFunctions;

namespace {

std::atomic<int> g_calls{0};
std::atomic<int> g_last_id{0};
// Starts at 99, not 0, so the check that the flags are 0 proves the hook really wrote them.
std::atomic<uint64_t> g_last_flags{99};
// Read by the hook on every call; tests may change it while a host is installed.
std::wstring g_national;

std::wstring NationalText(int id, uint64_t flags) {
  ++g_calls;
  g_last_id = id;
  g_last_flags = flags;
  return g_national;
}

// Installs a host whose national text is `national`, counting its calls.
struct NationalHost {
  // Resets the counter so each test counts only its own host calls.
  explicit NationalHost(std::wstring national) {
    g_national = std::move(national);
    g_calls = 0;
    Hooks::_fnfromDlgW = NationalText;
  }
  // Clearing the hook means later tests, and the exported predicates, run with no host.
  ~NationalHost() { Hooks::_fnfromDlgW = nullptr; }
};

const std::wstring kAacuteEacute = {wchar_t(0xE1), wchar_t(0xE9)};
const std::wstring kCafe = {L'c', L'a', L'f', wchar_t(0xE9)};
const std::wstring kNaive = {L'n', L'a', wchar_t(0xEF), L'v', L'e'};
const std::string kCafeAnsi = "caf\xE9";
const std::string kCafeUtf8 = "caf\xC3\xA9";

}  // namespace

BOOST_AUTO_TEST_SUITE(CharChecks)

BOOST_AUTO_TEST_CASE(RegularCharacters) {
  BOOST_TEST(std::string(TS::kRegularCharacters).size() == 93u);
  TS::CharacterClassChecks checks;
  struct Row {
    std::string text;
    bool regular;
  };
  const Row rows[] = {
      {"", true},
      {"Wall_1 (x)", true},
      {"`!@#$%^&*()-=[]{};:'\"<>,./?|", true},
      {"a+b", false},
      {"a\\b", false},
      {"a~b", false},
      {"a\tb", false},
      {kCafeUtf8, false},
      {kCafeAnsi, false},
      {std::string("a\0b", 3), true},   // a zero byte passes the narrow check
      {std::string("a\0+", 3), false},  // but what follows it is still judged
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text '" << row.text << "'") {
      BOOST_TEST(checks.RegularOnly(row.text) == row.regular);
      BOOST_TEST(checks.RegularOnly(row.text) == row.regular);  // cached
      if (row.text.find('\0') == std::string::npos) {
        std::wstring wide(row.text.begin(), row.text.end());
        // Byte-wise widening would not give é for these two rows, so the wide case uses the wide
        // spelling of café.
        if (row.text == kCafeUtf8 || row.text == kCafeAnsi) wide = kCafe;
        BOOST_TEST(checks.RegularOnly(wide) == row.regular);
      }
    }
  }
  // Unlike a narrow zero byte, a wide zero unit fails the regular check.
  BOOST_TEST(!checks.RegularOnly(std::wstring(1, L'\0')));
}

BOOST_AUTO_TEST_CASE(NationalLettersFromTheHost) {
  NationalHost host(kAacuteEacute);
  TS::CharacterClassChecks checks;
  BOOST_TEST(checks.NationalAndRegularOnly(std::wstring()));
  BOOST_TEST(checks.NationalAndRegularOnly(kCafe));
  BOOST_TEST(!checks.NationalAndRegularOnly(kNaive));
  // All three wide checks above asked the host only once, with id 12324 and flags 0; the narrow
  // predicate has not asked yet.
  BOOST_TEST(g_calls.load() == 1);
  BOOST_TEST(g_last_id.load() == 12324);
  BOOST_TEST(g_last_flags.load() == 0u);
  BOOST_TEST(checks.NationalAndRegularOnly(kCafeAnsi));
  BOOST_TEST(checks.NationalAndRegularOnly(kCafeUtf8));
  BOOST_TEST(!checks.NationalAndRegularOnly(std::string("na\xEFve")));
  BOOST_TEST(!checks.NationalAndRegularOnly(std::string("a+b")));
  // Unlike the regular check, a zero byte fails the national narrow check.
  BOOST_TEST(!checks.NationalAndRegularOnly(std::string("caf\0", 4)));
  BOOST_TEST(checks.NationalAndRegularOnly(std::string()));
  // Each predicate asked the host once; a later national text is not taken.
  BOOST_TEST(g_calls.load() == 2);
  g_national = std::wstring(1, wchar_t(0xEF));
  BOOST_TEST(!checks.NationalAndRegularOnly(kNaive));
  BOOST_TEST(checks.NationalAndRegularOnly(kCafe));
  BOOST_TEST(g_calls.load() == 2);
}

BOOST_AUTO_TEST_CASE(RefusedNationalTexts) {
  {
    // Omega is not in code page 1252: the text does not survive the round
    // trip, so only regular characters pass.
    NationalHost host(kAacuteEacute + wchar_t(0x3A9));
    TS::CharacterClassChecks checks;
    BOOST_TEST(!checks.NationalAndRegularOnly(kCafe));
    BOOST_TEST(!checks.NationalAndRegularOnly(kCafeAnsi));
    BOOST_TEST(checks.NationalAndRegularOnly(std::wstring(L"cafe")));
  }
  {
    // A text holding the word "national" is a placeholder for the narrow
    // check only.
    NationalHost host(L"national " + kAacuteEacute);
    TS::CharacterClassChecks checks;
    BOOST_TEST(!checks.NationalAndRegularOnly(kCafeAnsi));
    BOOST_TEST(checks.NationalAndRegularOnly(kCafe));
  }
  {
    NationalHost host(L"");
    TS::CharacterClassChecks checks;
    // An empty national text leaves é refused while regular characters still pass.
    BOOST_TEST(!checks.NationalAndRegularOnly(kCafe));
    BOOST_TEST(checks.NationalAndRegularOnly(std::string("Wall_1")));
  }
}

BOOST_AUTO_TEST_CASE(ConcurrentFirstCallsAskTheHostOncePerPredicate) {
  NationalHost host(kAacuteEacute);
  TS::CharacterClassChecks checks;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&checks, &wrong, t] {
      for (int i = 0; i < 200; ++i) {
        // The suffixes make 20 distinct texts per thread, so the threads race on new inputs rather
        // than only repeating one cached text.
        std::string narrow = kCafeAnsi + std::to_string((i + t) % 20);
        std::wstring wide = kCafe + std::to_wstring(i % 20);
        if (!checks.NationalAndRegularOnly(narrow)) ++wrong;
        if (!checks.NationalAndRegularOnly(wide)) ++wrong;
        // The é byte of the narrow text is never a regular character, so RegularOnly must refuse
        // it.
        if (checks.RegularOnly(narrow)) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  BOOST_TEST(wrong.load() == 0);
  // Eight threads making their first calls together still gave exactly one host call per
  // predicate, narrow and wide.
  BOOST_TEST(g_calls.load() == 2);
}

// No NationalHost is alive here, so the process-wide checker sees a null hook.
BOOST_AUTO_TEST_CASE(ExportedPredicatesUseTheProcessWideState) {
  BOOST_TEST(TS::isContainsRegularCharactersOnly(std::string("Wall_1 (x)")));
  BOOST_TEST(!TS::isContainsRegularCharactersOnly(std::wstring(L"a+b")));
  // No host: the national predicates know only the regular characters.
  BOOST_TEST(TS::isContainsNationalAndRegularCharactersOnly(std::string("abc")));
  BOOST_TEST(!TS::isContainsNationalAndRegularCharactersOnly(kCafe));
}

BOOST_AUTO_TEST_SUITE_END()
