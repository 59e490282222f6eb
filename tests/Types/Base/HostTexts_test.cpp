/*
 * Tests the host-text lookups in TS. With no hooks set, every lookup gives an empty string. Once
 * HostHooks sets the four stub functions, the narrow, wide and UTF-8 lookups return what the stubs
 * build, and g_last records the id and flags each stub received. The self-test is run three ways:
 * with no host, with the full stubs and with PlainDlgW. Each run's failure messages are compared
 * with an expected list. The hooks are process-wide, so each case clears whatever it sets.
 */
#include "Types/Base/HostTexts.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/StringSelfTest.h"

namespace TS = TypesDll::String;
namespace Hooks = TypesDll::String::StaticFunctions;

namespace {

struct Recorded {
  int id = -1;
  // The defaults differ from every id and flags value the tests pass, so a stale record fails the
  // checks.
  uint64_t flags = 99;
};
Recorded g_last;

std::string Msg(int id) { return "msg" + std::to_string(id); }
std::wstring MsgW(int id) {
  g_last.id = id;
  // U+00E9 is not ASCII, so fromMsgUTF8 must encode it as the two bytes C3 A9.
  return std::wstring(1, wchar_t(0xE9)) + std::to_wstring(id);
}
std::string Dlg(int id, uint64_t flags) {
  g_last = {id, flags};
  return "dlg";
}
// A host that decorates its dialog text with the flags, as the host does.
std::wstring DlgW(int id, uint64_t flags) {
  g_last = {id, flags};
  // Only id 12579 gives the plain word; any other id gives the single non-ASCII character.
  std::wstring text = id == 12579 ? L"Layer" : std::wstring(1, wchar_t(0xE9));
  TS::Manipulate(text, flags);
  return text;
}
// A host that ignores the flags.
std::wstring PlainDlgW(int, uint64_t) { return L"Layer"; }

// Sets the hooks for one test and clears them afterwards.
struct HostHooks {
  HostHooks() {
    Hooks::_fnfromMsg = Msg;
    Hooks::_fnfromMsgW = MsgW;
    Hooks::_fnfromDlg = Dlg;
    Hooks::_fnfromDlgW = DlgW;
  }
  // Emptying every hook returns later cases to the no-host state.
  ~HostHooks() {
    Hooks::_fnfromMsg = nullptr;
    Hooks::_fnfromMsgW = nullptr;
    Hooks::_fnfromDlg = nullptr;
    Hooks::_fnfromDlgW = nullptr;
  }
};

// Keeps only the messages of failed checks, in their order, for comparison with an expected list.
std::vector<std::string> Failures(const std::vector<TS::SelfTest::Check>& checks) {
  std::vector<std::string> failed;
  for (const auto& check : checks) {
    if (!check.passed) failed.push_back(check.message);
  }
  return failed;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(HostTexts)

BOOST_AUTO_TEST_CASE(UnsetHooksGiveEmptyTexts) {
  BOOST_TEST(TS::fromMsg(1).empty());
  BOOST_TEST(TS::fromMsgW(1).empty());
  BOOST_TEST(TS::fromDlg(1, 0x08).empty());
  BOOST_TEST(TS::fromDlgW(1, 0x08).empty());
  BOOST_TEST(TS::fromMsgUTF8(1).empty());
  BOOST_TEST(TS::fromDlgUTF8(1).empty());
}

BOOST_AUTO_TEST_CASE(SetHooksAnswerNarrowWideAndUtf8) {
  HostHooks hooks;
  BOOST_TEST(TS::fromMsg(7) == "msg7");
  BOOST_TEST((TS::fromMsgW(7) == std::wstring(1, wchar_t(0xE9)) + L"7"));
  BOOST_TEST(TS::fromMsgUTF8(8) ==
             "\xC3\xA9"
             "8");
  BOOST_TEST(g_last.id == 8);
  BOOST_TEST(TS::fromDlg(3, 0x28) == "dlg");
  BOOST_TEST(g_last.flags == 0x28u);  // flags pass unchanged
  // With flags 0x20, Manipulate wraps the text in parentheses.
  BOOST_TEST((TS::fromDlgW(4, 0x20) == L"(\u00e9)"));
  BOOST_TEST(g_last.flags == 0x20u);
  BOOST_TEST(TS::fromDlgUTF8(5) == "\xC3\xA9");
  BOOST_TEST(g_last.id == 5);
  // fromDlgUTF8 takes only an id, so the hook receives flags 0.
  BOOST_TEST(g_last.flags == 0u);  // always plain
}

BOOST_AUTO_TEST_CASE(SelfTestChecks) {
  std::vector<TS::SelfTest::Check> hello = TS::SelfTest::HelloWorld();
  BOOST_TEST(hello.size() == 1u);
  BOOST_TEST(hello[0].passed);
  BOOST_TEST(hello[0].message == "HelloWorld is working");

  // Without the host every check on a first or last character fails.
  std::vector<std::string> expected = {"Resource load failed!", "The first char is not a space",
                                       "The first char is not (", "The last char is not )"};
  BOOST_TEST(Failures(TS::SelfTest::ResourceLoader()) == expected,
             boost::test_tools::per_element());
  {
    HostHooks hooks;
    BOOST_TEST(Failures(TS::SelfTest::ResourceLoader()).empty());
  }
  // This host answers but ignores the flags, so the checks on decorated characters fail, and so do
  // the colon and ! checks.
  Hooks::_fnfromDlgW = PlainDlgW;
  expected = {"The last char is not a colon", "The first char is not a space",
              "The first char is not (", "The last char is not )", "The last char is not a !"};
  BOOST_TEST(Failures(TS::SelfTest::ResourceLoader()) == expected,
             boost::test_tools::per_element());
  // No HostHooks destructor runs here, so this hook is cleared by hand.
  Hooks::_fnfromDlgW = nullptr;
}

BOOST_AUTO_TEST_SUITE_END()
