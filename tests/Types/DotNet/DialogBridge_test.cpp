// The dialog bridge against the recording fake object: every call's slot,
// argument order, outs, result rule and wait as one table, the failure rule
// with its log texts, the readiness wait, the resource initialisation's
// messages, the version check, the progress dialog's state, and the
// conversions.
#include "Types/DotNet/DialogBridge.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Base/Thread.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/DotNet/internal/DialogBridge.h"
#include "Types/Platform/internal/ComObject.h"
#include "support/FakeBridges.h"

using namespace TypesDll::DotNetDialogs;
using namespace tessaron_test;
using platform::HRESULT;

namespace {

// COM and a captured log (BridgeCallFixture), this thread as the main
// thread, the resources ready, the progress dialog hidden, a registry root
// with a byte that is not UTF-8, and the self test of the dialog assembly
// passing. Everything is put back afterwards.
struct DialogFixture : BridgeCallFixture {
  // Saved so the destructor can put the registry root back.
  std::string previousRoot = TypesDll::Registry::getRegistryRoot();
  // Registered for the fixture's life so that isWPFInitialized's self test finds a matching
  // version.
  FakeVersionSelfTest selfTest{TypesDll::DotNet::kDialogsSelfTest, L"RV2026"};

  DialogFixture() {
    // Marks this thread as the main thread. The progress dialog calls do nothing on any other
    // thread.
    TypesDll::Thread::InitMainThreadID();
    detail::ResetProgressDialogState();
    // Ready from the start, so the waiting exports go straight to their slot unless a test resets
    // this.
    TypesDll::DotNet::markDotNetResourcesReady();
    // ColorDialog passes the root on, and the Exports table expects the byte E9 to arrive as
    // U+00E9.
    TypesDll::Registry::setRegistryRoot("Software\\Velorin Caf\xE9\\");
  }
  ~DialogFixture() {
    // Restores the real clock in case a WaitFixture replaced it.
    TypesDll::Thread::detail::SetWaitClock({});
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
    detail::ResetProgressDialogState();
    TypesDll::Thread::detail::ResetMainThreadID();
    TypesDll::Registry::setRegistryRoot(previousRoot);
  }
};

std::wstring Flag(bool value) { return value ? L"true" : L"false"; }

// The progress dialog's state as text.
std::wstring ProgressState() {
  // The visibility followed by the stored window number, for example "shown 2026" after a
  // successful show with the table's answer.
  return (IsProgressDialogVisible() ? L"shown " : L"hidden ") +
         std::to_wstring(GetProgressDialogHWnd());
}

// Shows the progress dialog through a fake of its own answering window 5
// (the fake of the test is back afterwards), ready or not.
void ShowWithWindowFive() {
  // Readiness is forced on for the show so it does not wait. It is reset afterwards if it was off,
  // so the hide that follows still waits, as the WaitingCalls test expects.
  const bool wasReady = TypesDll::DotNet::dotNetResourcesReady;
  TypesDll::DotNet::markDotNetResourcesReady();
  {
    // While this fake lives it answers instead of the test's fake. Its show call therefore never
    // appears in the test's Calls(), and the hide row expects only its own slot.
    FakeDialogCaller shower;
    shower.Answer(DialogSlot::kShowProgressDialog, BridgeAnswer::Number(5));
    ShowProgressDialog(1, L"", L"", L"");
  }
  if (!wasReady) TypesDll::DotNet::detail::ResetDotNetResourcesReady();
}

// One export: how it is called, what its slot receives, and what it gives
// for the table's answer (success) and for a failing one.
struct Export {
  const char* logName;  // as its COM error names it
  int slot;             // 0: no object
  // Whether the call waits for the resources to be ready. The WaitingCalls test checks this
  // through the sleep count and the extra initialisation slot.
  bool waits;
  std::function<std::wstring()> call;
  // The slot's arguments as text, in the order the slot receives them. For example,
  // GanttDialog(99, "a", "b", "c") arrives as a, 99, b, c.
  std::vector<std::wstring> args;
  // The values the call puts in its out parameters before the slot runs: kNull for a null text and
  // "0" for a flag.
  std::vector<std::wstring> presets;
  // The result under TableAnswer(S_OK).
  std::wstring success;
  // The result under a failing status, with the same outs written. A difference from success
  // therefore shows the outs are ignored.
  std::wstring failure;
};

const std::wstring kNull = kNullText;

std::vector<Export> Exports() {
  // Matches the fixture's registry root, with the byte E9 widened to U+00E9.
  const std::wstring root = L"Software\\Velorin Caf\u00E9\\";
  return {
      {"CallCalculatorDlg()",
       DialogSlot::kCallCalculatorDlg,
       true,
       [] { return CallCalculatorDlg(L"calc", 1.5, 2, -3, -0.25, 1024, 0x1122334455667788); },
       {L"calc", L"1.5", L"2", L"-3", L"-0.25", L"1024", L"1234605616436508552"},
       {kNull},
       L"T",
       L""},
      {"GanttDialog()",
       DialogSlot::kGanttDialog,
       true,
       [] { return GanttDialog(99, L"a", L"b", L"c"); },
       {L"a", L"99", L"b", L"c"},
       {kNull},
       L"T",
       L""},
      {"CollisionPanel()",
       DialogSlot::kCollisionPanel,
       true,
       [] { return CollisionPanel(-7, L"a", L"b"); },
       {L"a", L"-7", L"b"},
       {kNull},
       L"T",
       L""},
      {"GetGanttDialogData()",
       DialogSlot::kGetGanttDialogData,
       true,
       [] { return GetGanttDialogData(true); },
       {L"1"},
       {kNull},
       L"T",
       L""},
      {"GanttDialogSetAnimationDate()",
       DialogSlot::kGanttDialogSetAnimationDate,
       true,
       [] { return GanttDialogSetAnimationDate(L"2026-12-14"); },
       {L"2026-12-14"},
       {kNull},
       L"T",
       L""},
      {"StopGanttDialogAnimation()",
       DialogSlot::kStopGanttDialogAnimation,
       true,
       [] { return StopGanttDialogAnimation(); },
       {},
       {kNull},
       L"T",
       L""},
      {"ColorDialog()",
       DialogSlot::kColorDialog,
       true,
       [] { return ColorDialog(L"pick", "German", 4, 6); },
       {L"4", L"0", L"0", L"pick", L"2", root, L"6"},
       {kNull},
       L"T",
       L""},
      {"Cloud_SignIn()",
       DialogSlot::kCloudSignIn,
       true,
       [] { return Cloud_SignIn(3, "caf\xE9"); },
       {L"3", L"caf\u00E9"},
       {kNull},
       L"T",
       L""},
      {"Cloud_SignOut()",
       DialogSlot::kCloudSignOut,
       true,
       [] { return Flag(Cloud_SignOut("me")); },
       {L"me"},
       {L"0"},
       L"true",
       L"false"},
      {"Cloud_UploadToCloud()",
       DialogSlot::kCloudUploadToCloud,
       true,
       [] { return Flag(Cloud_UploadToCloud(9, "a", "b", "c", "d", true)); },
       {L"9", L"c", L"a", L"d", L"b", L"1"},
       {L"0"},
       L"true",
       L"false"},
      {"Cloud_IsUploadDialogOpened()",
       DialogSlot::kCloudIsUploadDialogOpened,
       true,
       [] { return Flag(Cloud_IsUploadDialogOpened()); },
       {},
       {L"0"},
       L"true",
       L"false"},
      {"Cloud_CloseUploadDialog()",
       DialogSlot::kCloudCloseUploadDialog,
       true,
       [] {
         // The call returns nothing, so the row uses "-" for both outcomes and has no outs to
         // preset.
         Cloud_CloseUploadDialog();
         return std::wstring(L"-");
       },
       {},
       {},
       L"-",
       L"-"},
      {"Cloud_isLogged()",
       DialogSlot::kCloudIsLogged,
       true,
       [] { return Flag(Cloud_isLogged(2, "u")); },
       {L"2", L"u"},
       {L"0"},
       L"true",
       L"false"},
      {"Cloud_BrowseAndDownload()",
       DialogSlot::kCloudBrowseAndDownload,
       true,
       [] { return Cloud_BrowseAndDownload(1, "a", "b"); },
       {L"1", L"a", L"b"},
       {kNull},
       L"T",
       L""},
      {"InitResourcesForWPFLibrary()",
       DialogSlot::kInitResourcesForWPFLibrary,
       false,
       [] { return Flag(InitResourcesForWPFLibrary("res\xE9")); },
       {L"res\u00E9"},
       {kNull, L"0"},
       L"true",
       L"false"},
      {"GetResourceString()",
       DialogSlot::kGetResourceString,
       true,
       [] { return GetResourceString(L"key", 12); },
       {L"key", L"12"},
       {kNull},
       L"T",
       L""},
      {"TranslateResourceString()",
       DialogSlot::kTranslateResourceString,
       true,
       [] { return TranslateResourceString(L"x", L"y"); },
       {L"x", L"y"},
       {kNull},
       L"T",
       L""},
      {"isWPFInitialized()",
       DialogSlot::kIsWPFInitialized,
       false,
       [] {
         std::string message = "given";
         const bool result = isWPFInitialized(message);
         // isWPFInitialized never writes its message argument, whatever the slot answers.
         BOOST_TEST(message == "given");  // never written
         return Flag(result);
       },
       {},
       {L"0"},
       L"true",
       L"false"},
      {"WaitDialogTillRegistrySet",
       DialogSlot::kWaitDialogTillRegistrySet,
       true,
       [] {
         // The registry wait's boolean is printed as 1 or 0.
         return std::to_wstring(WaitDialogTillRegistrySet("HKEY_CURRENT_USER\\Software\\V", "val",
                                                          L"Please wait", L"Title"));
       },
       {L"HKEY_CURRENT_USER\\Software\\V", L"val", L"Please wait", L"Title"},
       {L"0"},
       L"1",
       L"0"},
      {"ShowProgressDialog()",
       DialogSlot::kShowProgressDialog,
       true,
       [] {
         // Success stores the table's number 2026 as the window. A failure leaves the reset state
         // "hidden 0".
         ShowProgressDialog(8, L"a", L"b", L"c");
         return ProgressState();
       },
       {L"a", L"8", L"b", L"c"},
       {L"0"},
       L"shown 2026",
       L"hidden 0"},
      {"HideProgressDialog()",
       DialogSlot::kHideProgressDialog,
       true,
       [] {
         // Hiding needs a shown dialog first; window 5 shows that a hide keeps the stored window
         // in either outcome.
         ShowWithWindowFive();
         HideProgressDialog();
         return ProgressState();
       },
       {},
       {},
       L"hidden 5",
       L"shown 5"},
      {"GetProgressDialogHWnd",
       0,
       false,
       [] { return std::to_wstring(GetProgressDialogHWnd()); },
       {},
       {},
       L"0",
       L"0"},
      {"IsProgressDialogVisible",
       0,
       false,
       [] { return Flag(IsProgressDialogVisible()); },
       {},
       {},
       L"false",
       L"false"},
      {"ConvertBSTRToWstring",
       0,
       false,
       [] { return ConvertBSTRToWstring(platform::SysAllocString(L"conv")); },
       {},
       {},
       L"conv",
       L"conv"},
      {"TypesDll::DotNetConvert::UnicodeToMBCS()",
       DialogSlot::kUnicodeToMBCS,
       false,
       [] {
         // The returned bytes are widened one by one so they fit the wide table. The table's bytes
         // "mb" come back unchanged.
         const std::string text = TypesDll::DotNetConvert::UnicodeToMBCS(L"w\u00E9");
         return std::wstring(text.begin(), text.end());
       },
       {L"w\u00E9"},
       {kNull},
       L"mb",
       L""},
      {"MBCSToUnicode",
       0,
       false,
       [] { return TypesDll::DotNetConvert::MBCSToUnicode(L"abc"); },
       {},
       {},
       L"",
       L""},
  };
}

// One answer for every slot: text "T", flag 1, number 2026, bytes "mb".
void AnswerAll(FakeBridge& fake, BridgeAnswer answer) {
  // Every slot number from kCallCalculatorDlg through kUnicodeToMBCS gets the same answer, so each
  // export finds its slot answered.
  for (int slot = DialogSlot::kCallCalculatorDlg; slot <= DialogSlot::kUnicodeToMBCS; ++slot) {
    fake.Answer(slot, answer);
  }
}

BridgeAnswer TableAnswer(HRESULT hr) {
  // The same outs are written whatever the status. With S_FALSE or E_FAIL this shows the exports
  // discard outs unless the status is S_OK.
  BridgeAnswer answer{hr, L"T", 1};
  answer.number = 2026;
  answer.bytes = "mb";
  return answer;
}

// The COM error text of `e`.
std::string ComError(const Export& e) {
  const std::string name = e.logName;
  // Names already beginning with "TypesDll::" are kept whole; others get the dialogs prefix. For
  // example, "ColorDialog()" becomes "A _com_error exception caught in
  // TypesDll::DotNetDialogs::ColorDialog()".
  return "A _com_error exception caught in " +
         (name.rfind("TypesDll::", 0) == 0 ? name : "TypesDll::DotNetDialogs::" + name);
}

// Whether `e` passes a text (a BSTR that can fail to be made).
bool AllocatesText(const Export& e) {
  return std::any_of(e.args.begin(), e.args.end(), [](const std::wstring& arg) {
    // An empty argument, or one with a character outside digits, '-' and '.', counts as text.
    // "1.5" and "-3" do not, so GetGanttDialogData with {"1"} is skipped for the allocation fault.
    return arg.empty() || arg.find_first_not_of(L"-0123456789.") != std::wstring::npos;
  });
}

// The messages logged since `before` of `all`.
std::vector<std::string> Since(const std::vector<std::string>& all, std::size_t before) {
  // `before` must not exceed the size of `all`.
  return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

}  // namespace

// With S_OK everywhere, each export gives its success result. Exports without a slot make no
// object. Every other export makes one object and makes exactly one call with the listed arguments
// and presets.
BOOST_FIXTURE_TEST_CASE(EveryCallReachesItsSlotWithItsArgumentsAndOuts, DialogFixture) {
  for (const Export& e : Exports()) {
    BOOST_TEST_CONTEXT(e.logName) {
      detail::ResetProgressDialogState();
      FakeDialogCaller caller;
      AnswerAll(caller, TableAnswer(platform::S_OK));
      BOOST_TEST(e.call() == e.success);
      const std::vector<BridgeCall> calls = caller.Calls();
      if (e.slot == 0) {
        BOOST_TEST(calls.empty());
        BOOST_TEST(caller.ObjectsMade() == 0);
        continue;
      }
      // Required, so calls[0] is never read from an empty vector.
      BOOST_TEST_REQUIRE(calls.size() == 1u);
      BOOST_TEST(calls[0].slot == e.slot);
      BOOST_TEST(calls[0].args == e.args, boost::test_tools::per_element());
      BOOST_TEST(calls[0].presets == e.presets, boost::test_tools::per_element());
      BOOST_TEST(caller.ObjectsMade() == 1);
    }
  }
  // The table's text is the initialisation's error text too.
  BOOST_TEST(LoggedMessages() ==
                 (std::vector<std::string>{"TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() "
                                           "result OK, but there are some error(s): T"}),
             boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(AFailingStatusGivesTheFailureResult, DialogFixture) {
  // S_FALSE counts as failure just as E_FAIL does. The slot is still reached once, and only the
  // resource initialisation logs its error text.
  for (const HRESULT hr : {platform::S_FALSE, platform::E_FAIL}) {
    for (const Export& e : Exports()) {
      if (e.slot == 0) continue;
      BOOST_TEST_CONTEXT(e.logName << " answering " << hr) {
        detail::ResetProgressDialogState();
        const std::size_t before = LoggedMessages().size();
        FakeDialogCaller caller;
        AnswerAll(caller, TableAnswer(hr));
        BOOST_TEST(e.call() == e.failure);
        BOOST_TEST(caller.Slots() == std::vector<int>{e.slot});
        std::vector<std::string> expected;
        if (e.slot == DialogSlot::kInitResourcesForWPFLibrary) {
          expected.push_back("TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() failed! T");
        }
        BOOST_TEST(Since(LoggedMessages(), before) == expected, boost::test_tools::per_element());
      }
    }
  }
}

// With S_OK, a null or empty text gives an empty result, and any nonzero flag counts as true, such
// as 2 and VARIANT_TRUE. The registry wait maps its flag to 1 or 0. None of these rows logs, not
// even the resource initialisation with a null error text and a false flag.
BOOST_FIXTURE_TEST_CASE(SuccessWithoutATextOrWithoutTheFlag, DialogFixture) {
  struct Row {
    const char* name;
    std::function<std::wstring()> call;
    BridgeAnswer answer;
    std::wstring result;
  };
  const Row rows[] = {
      {"sign-in with a null text",
       [] { return Cloud_SignIn(1, "a"); },
       {platform::S_OK, std::nullopt},
       L""},
      {"download with a null text",
       [] { return Cloud_BrowseAndDownload(1, "a", "b"); },
       {platform::S_OK, std::nullopt},
       L""},
      {"resource text with an empty text",
       [] { return GetResourceString(L"k", 0); },
       {platform::S_OK, L""},
       L""},
      {"sign-out flag 0",
       [] { return Flag(Cloud_SignOut("a")); },
       {platform::S_OK, L"", 0},
       L"false"},
      {"upload flag VARIANT_TRUE",
       [] { return Flag(Cloud_UploadToCloud(0, "", "", "", "", false)); },
       {platform::S_OK, L"", -1},
       L"true"},
      {"logged flag 2",
       [] { return Flag(Cloud_isLogged(0, "")); },
       {platform::S_OK, L"", 2},
       L"true"},
      {"registry wait flag 0",
       [] { return std::to_wstring(WaitDialogTillRegistrySet("p", "v", L"m", L"t")); },
       {platform::S_OK, L"", 0},
       L"0"},
      {"registry wait flag VARIANT_TRUE",
       [] { return std::to_wstring(WaitDialogTillRegistrySet("p", "v", L"m", L"t")); },
       {platform::S_OK, L"", -1},
       L"1"},
      {"resources ok false",
       [] { return Flag(InitResourcesForWPFLibrary("")); },
       {platform::S_OK, std::nullopt, 0},
       L"false"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      FakeDialogCaller caller;
      AnswerAll(caller, row.answer);
      BOOST_TEST(row.call() == row.result);
      BOOST_TEST(caller.Calls().size() == 1u);
    }
  }
  BOOST_TEST(LoggedMessages() == std::vector<std::string>{}, boost::test_tools::per_element());
}

// Each export gives its failure result for every fault. Only the unregistered class and the failed
// allocation are logged as COM errors. Only the resource initialisation reports a missing
// interface or a thrown std::exception. Every other export fails silently.
BOOST_FIXTURE_TEST_CASE(CreationFailuresAndExceptionsGiveTheFailureResult, DialogFixture) {
  enum Fault { kNotRegistered, kNoInterface, kSlotThrows, kNoMemory };
  struct Row {
    const char* name;
    Fault fault;
  };
  const Row faults[] = {{"class not registered", kNotRegistered},
                        {"object without the interface", kNoInterface},
                        {"slot throws", kSlotThrows},
                        {"argument allocation fails", kNoMemory}};
  for (const Export& e : Exports()) {
    if (e.slot == 0) continue;
    for (const Row& fault : faults) {
      // Calls without texts to allocate cannot fail that way.
      if (fault.fault == kNoMemory && !AllocatesText(e)) continue;
      BOOST_TEST_CONTEXT(e.logName << ", " << fault.name) {
        detail::ResetProgressDialogState();
        const std::size_t before = LoggedMessages().size();
        std::wstring result;
        {
          FakeDialogCaller caller;
          AnswerAll(caller, fault.fault == kSlotThrows ? BridgeAnswer::Throw("broken")
                                                       : TableAnswer(platform::S_OK));
          if (fault.fault == kNotRegistered) caller.FailCreation(platform::REGDB_E_CLASSNOTREG);
          if (fault.fault == kNoInterface) caller.LackInterface();
          // Zero allows no allocation, so the first BSTR argument fails before any slot is
          // reached.
          if (fault.fault == kNoMemory) platform::FailBstrAllocationsAfterForTesting(0);
          result = e.call();
          // Switched off while the fake still lives, so teardown never meets the injected failure.
          platform::FailBstrAllocationsAfterForTesting(-1);
        }
        BOOST_TEST(result == e.failure);
        const bool init = e.slot == DialogSlot::kInitResourcesForWPFLibrary;
        std::vector<std::string> expected;
        if (fault.fault == kNotRegistered || fault.fault == kNoMemory) {
          expected.push_back(ComError(e));
        } else if (init && fault.fault == kNoInterface) {
          expected.push_back(
              "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() - __uuidof(DialogCaller) not "
              "found!");
        } else if (init && fault.fault == kSlotThrows) {
          expected.push_back(
              "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() - std::exception: broken");
        }
        BOOST_TEST(Since(LoggedMessages(), before) == expected, boost::test_tools::per_element());
      }
    }
  }
}

namespace {

// The waits on a fake clock whose sleep moves its time on; at the third
// sleep another thread initialises the resources.
struct WaitFixture : DialogFixture {
  TypesDll::Thread::WaitForAtomicBool::TimePoint now{};
  int sleeps = 0;
  bool initialiseAtThirdSleep = true;

  WaitFixture() {
    // Not ready, so every waiting call polls the fake clock.
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
    TypesDll::Thread::detail::SetWaitClock({[this] { return now; },
                                            [this](std::uint32_t ms) {
                                              ++sleeps;
                                              now += std::chrono::milliseconds(ms);
                                              // At the third sleep, another thread runs the
                                              // resource initialisation, which marks readiness.
                                              // The next poll of the waiting call then goes on.
                                              if (sleeps == 3 && initialiseAtThirdSleep) {
                                                std::thread(InitialiseOnThisThread).join();
                                              }
                                            }});
  }
  // The thread has its own COM initialisation. Its call reaches the same fake, which is why
  // kInitResourcesForWPFLibrary leads the recorded slots.
  static void InitialiseOnThisThread() {
    platform::CoInitialize(nullptr);
    InitResourcesForWPFLibrary("resources");
    platform::CoUninitialize();
  }
  std::int64_t ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(WaitingCallsGoOnOnlyOnceTheResourcesAreInitialised, WaitFixture) {
  for (const Export& e : Exports()) {
    BOOST_TEST_CONTEXT(e.logName) {
      TypesDll::DotNet::detail::ResetDotNetResourcesReady();
      detail::ResetProgressDialogState();
      // Reset per row, so each waiting row is released at its own third sleep.
      sleeps = 0;
      FakeDialogCaller caller;
      AnswerAll(caller, TableAnswer(platform::S_OK));
      // Waiting calls record the initialisation slot before their own and slept three times. Calls
      // that do not wait never sleep and record only their own slot, or nothing when they have
      // none.
      BOOST_TEST(e.call() == e.success);
      std::vector<int> slots;
      if (e.waits) slots.push_back(DialogSlot::kInitResourcesForWPFLibrary);
      if (e.slot != 0) slots.push_back(e.slot);
      BOOST_TEST(caller.Slots() == slots, boost::test_tools::per_element());
      BOOST_TEST(sleeps == (e.waits ? 3 : 0));
    }
  }
}

BOOST_FIXTURE_TEST_CASE(OnlyTheUploadDialogQueryGivesUpWaiting, WaitFixture) {
  initialiseAtThirdSleep = false;
  FakeDialogCaller caller;
  // Nothing ever initialises the resources. This query gives up, returns false and never creates
  // the dialog object.
  BOOST_TEST(!Cloud_IsUploadDialogOpened());
  BOOST_TEST(ElapsedMs() == 10100);  // the first look past 10000 ms
  BOOST_TEST(caller.ObjectsMade() == 0);
  BOOST_TEST(LoggedMessages() == std::vector<std::string>{},
             boost::test_tools::per_element());  // the time-out is dropped silently
}

// The worker waits on the real clock inside GetResourceString. The main thread's initialisation
// releases it, so its slot is recorded after the initialisation's.
BOOST_FIXTURE_TEST_CASE(ACallBlockedOnAWorkerGoesOnWhenTheMainThreadInitialises, DialogFixture) {
  TypesDll::DotNet::detail::ResetDotNetResourcesReady();
  FakeDialogCaller caller;
  caller.Answer(DialogSlot::kGetResourceString, {platform::S_OK, L"text"});
  std::wstring result;
  std::thread worker([&] {
    platform::CoInitialize(nullptr);
    // Written on the worker and read only after join.
    result = GetResourceString(L"key", 1);
    platform::CoUninitialize();
  });
  // The worker polls until this call has returned, wherever it stands.
  BOOST_TEST(InitResourcesForWPFLibrary("res"));
  worker.join();
  BOOST_TEST(result == L"text");
  BOOST_TEST(caller.Slots() == (std::vector<int>{DialogSlot::kInitResourcesForWPFLibrary,
                                                 DialogSlot::kGetResourceString}),
             boost::test_tools::per_element());
}

// Every outcome marks the resources ready, including failures. After S_OK, a non-empty error text
// is logged whatever the flag. A failing status logs "failed! " followed by the text, or by
// nothing when the text is null. The result is true only for S_OK with a nonzero flag.
BOOST_FIXTURE_TEST_CASE(ResourceInitialisationMarksReadinessAndLogsItsTexts, DialogFixture) {
  struct Row {
    const char* name;
    BridgeAnswer answer;
    bool result;
    std::vector<std::string> logged;
  };
  const std::string head = "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() ";
  const Row rows[] = {
      {"ok", {platform::S_OK, std::nullopt, 1}, true, {}},
      {"ok with errors",
       {platform::S_OK, L"missing x; missing y", 1},
       true,
       {head + "result OK, but there are some error(s): missing x; missing y"}},
      {"not ok with errors",
       {platform::S_OK, L"e", 0},
       false,
       {head + "result OK, but there are some error(s): e"}},
      {"ok false, no errors", {platform::S_OK, L"", 0}, false, {}},
      {"failed with a text",
       {platform::E_FAIL, L"no resources", 1},
       false,
       {head + "failed! no resources"}},
      {"failed without a text", {platform::S_FALSE, std::nullopt, 1}, false, {head + "failed! "}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      TypesDll::DotNet::detail::ResetDotNetResourcesReady();
      const std::size_t before = LoggedMessages().size();
      FakeDialogCaller caller;
      caller.Answer(DialogSlot::kInitResourcesForWPFLibrary, row.answer);
      BOOST_TEST(InitResourcesForWPFLibrary("r") == row.result);
      BOOST_TEST(TypesDll::DotNet::dotNetResourcesReady.load());
      BOOST_TEST(Since(LoggedMessages(), before) == row.logged, boost::test_tools::per_element());
    }
  }
  // The paths that never reach the slot mark readiness as well.
  for (int fault = 0; fault < 3; ++fault) {
    BOOST_TEST_CONTEXT("fault " << fault) {
      TypesDll::DotNet::detail::ResetDotNetResourcesReady();
      FakeDialogCaller caller;
      if (fault == 0) caller.FailCreation(platform::REGDB_E_CLASSNOTREG);
      if (fault == 1) caller.LackInterface();
      if (fault == 2)
        caller.Answer(DialogSlot::kInitResourcesForWPFLibrary, BridgeAnswer::Throw("x"));
      BOOST_TEST(!InitResourcesForWPFLibrary("r"));
      BOOST_TEST(TypesDll::DotNet::dotNetResourcesReady.load());
    }
  }
}

// With S_OK and the number 2026, isWPFInitialized runs the dialogs self test once, and the result
// follows the version match. Any other number, a failing status or unwritten outs give false with
// no self test. Only a version mismatch logs, and the message argument is never touched.
BOOST_FIXTURE_TEST_CASE(VersionCheckRunsTheSelfTestOnlyFor2026, DialogFixture) {
  struct Row {
    const char* name;
    BridgeAnswer answer;
    const wchar_t* selfTestVersion;
    bool result;
    int selfTests;
    std::vector<std::string> logged;
  };
  const Row rows[] = {
      {"2025", BridgeAnswer::Number(2025), L"RV2026", false, 0, {}},
      {"2026 and a matching assembly", BridgeAnswer::Number(2026), L"RV2026", true, 1, {}},
      {"2026 and another build",
       BridgeAnswer::Number(2026),
       L"RV2025",
       false,
       1,
       {"Missmatch TSDOTNETDialogsDll: RV2026 vs RV2025!"}},
      {"2026 with S_FALSE", BridgeAnswer::Number(2026, platform::S_FALSE), L"RV2026", false, 0, {}},
      {"nothing written",
       [] {
         BridgeAnswer answer = BridgeAnswer::Number(2026);
         // The status is S_OK, but the number out keeps its preset 0, which is not 2026.
         answer.writeOuts = false;
         return answer;
       }(),
       L"RV2026",
       false,
       0,
       {}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      const std::size_t before = LoggedMessages().size();
      // Answers for the dialogs self test while it lives, so made() counts the self tests this row
      // runs.
      FakeVersionSelfTest selfTestHere(TypesDll::DotNet::kDialogsSelfTest, row.selfTestVersion);
      FakeDialogCaller caller;
      caller.Answer(DialogSlot::kIsWPFInitialized, row.answer);
      std::string message = "kept";
      BOOST_TEST(isWPFInitialized(message) == row.result);
      BOOST_TEST(message == "kept");
      BOOST_TEST(selfTestHere.made() == row.selfTests);
      BOOST_TEST(Since(LoggedMessages(), before) == row.logged, boost::test_tools::per_element());
    }
  }
}

// The eight names map to 1 through 8 only by exact, case-sensitive match. Case, spacing and other
// variants all give 0, which arrives as the fifth argument.
BOOST_FIXTURE_TEST_CASE(ColorDialogPassesTheLanguageIndex, DialogFixture) {
  struct Row {
    const char* language;
    int index;
  };
  const Row rows[] = {
      {"Hungarian", 1}, {"German", 2},  {"Italian", 3}, {"Korean", 4},  {"Polish", 5},
      {"French", 6},    {"Spanish", 7}, {"Czech", 8},   {"german", 0},  {"GERMAN", 0},
      {"English", 0},   {"", 0},        {"German ", 0}, {" German", 0}, {"Germany", 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT('"' << row.language << '"') {
      FakeDialogCaller caller;
      ColorDialog(L"", row.language, 0, 0);
      const std::vector<BridgeCall> calls = caller.Calls();
      BOOST_TEST_REQUIRE(calls.size() == 1u);
      BOOST_TEST(calls[0].args.at(4) == std::to_wstring(row.index));
    }
  }
}

// The state changes only on the main thread and only after S_OK. A show stores the returned window
// number. A hide keeps the window and only clears visibility. Hiding when hidden, or calling from
// a worker, makes no object.
BOOST_FIXTURE_TEST_CASE(ProgressDialogMovesOnlyOnTheMainThreadAndOnSuccess, DialogFixture) {
  FakeDialogCaller caller;
  // Runs the call on a new thread with its own COM and waits for it.
  const auto onWorker = [](void (*call)()) {
    std::thread([call] {
      platform::CoInitialize(nullptr);
      call();
      platform::CoUninitialize();
    }).join();
  };

  // From a worker thread: nothing, not even an object.
  caller.Answer(DialogSlot::kShowProgressDialog, BridgeAnswer::Number(4242));
  onWorker([] { ShowProgressDialog(1, L"a", L"b", L"c"); });
  BOOST_TEST(ProgressState() == L"hidden 0");
  BOOST_TEST(caller.ObjectsMade() == 0);

  // Hidden: hiding makes no object.
  HideProgressDialog();
  BOOST_TEST(caller.ObjectsMade() == 0);

  // Shown on the main thread; a failed show changes nothing.
  ShowProgressDialog(1, L"a", L"b", L"c");
  BOOST_TEST(ProgressState() == L"shown 4242");
  // S_FALSE with window 7 leaves window 4242 shown.
  caller.Answer(DialogSlot::kShowProgressDialog, BridgeAnswer::Number(7, platform::S_FALSE));
  ShowProgressDialog(1, L"a", L"b", L"c");
  BOOST_TEST(ProgressState() == L"shown 4242");

  // A worker cannot hide it, nor can a failed hide; a successful hide keeps
  // the window value.
  onWorker([] { HideProgressDialog(); });
  BOOST_TEST(ProgressState() == L"shown 4242");
  caller.Answer(DialogSlot::kHideProgressDialog, {platform::E_FAIL});
  HideProgressDialog();
  BOOST_TEST(ProgressState() == L"shown 4242");
  caller.Answer(DialogSlot::kHideProgressDialog, {platform::S_OK});
  HideProgressDialog();
  BOOST_TEST(ProgressState() == L"hidden 4242");
  HideProgressDialog();  // hidden again: no object
  // The worker calls and the hides made while hidden never reached the fake, so only these four
  // slots remain.
  BOOST_TEST(
      caller.Slots() ==
          (std::vector<int>{DialogSlot::kShowProgressDialog, DialogSlot::kShowProgressDialog,
                            DialogSlot::kHideProgressDialog, DialogSlot::kHideProgressDialog}),
      boost::test_tools::per_element());

  // Without a main thread at all, nothing moves.
  TypesDll::Thread::detail::ResetMainThreadID();
  // Without a main thread, even a successful answer leaves the state as it was.
  caller.Answer(DialogSlot::kShowProgressDialog, BridgeAnswer::Number(1));
  ShowProgressDialog(1, L"a", L"b", L"c");
  BOOST_TEST(ProgressState() == L"hidden 4242");
  BOOST_TEST(LoggedMessages() == std::vector<std::string>{}, boost::test_tools::per_element());
}

// UnicodeToMBCS returns the answered bytes up to the first zero byte, including code-page bytes
// such as E9 unchanged. A failing status or no array gives an empty result. MBCSToUnicode returns
// an empty text without making an object.
BOOST_FIXTURE_TEST_CASE(ConversionsToNarrowAndBack, DialogFixture) {
  struct Row {
    const char* name;
    BridgeAnswer answer;
    std::string result;
  };
  const Row rows[] = {
      {"bytes", BridgeAnswer::Bytes("abc"), "abc"},
      {"cut at the first zero byte", BridgeAnswer::Bytes(std::string("ab\0cd", 5)), "ab"},
      {"a zero byte first", BridgeAnswer::Bytes(std::string("\0x", 2)), ""},
      {"bytes of the code page kept", BridgeAnswer::Bytes("caf\xE9"), "caf\xE9"},
      {"empty array", BridgeAnswer::Bytes(""), ""},
      {"no array", BridgeAnswer(platform::S_OK), ""},
      // The array of a failing call is freed too.
      {"failing call with an array", BridgeAnswer::Bytes("abc", platform::S_FALSE), ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      FakeDialogCaller caller;
      caller.Answer(DialogSlot::kUnicodeToMBCS, row.answer);
      BOOST_TEST(TypesDll::DotNetConvert::UnicodeToMBCS(L"text") == row.result);
      BOOST_TEST(caller.Calls().size() == 1u);
    }
  }

  FakeDialogCaller caller;
  BOOST_TEST(TypesDll::DotNetConvert::MBCSToUnicode(L"abc").empty());
  BOOST_TEST(TypesDll::DotNetConvert::MBCSToUnicode(L"").empty());
  BOOST_TEST(caller.ObjectsMade() == 0);

  // The BSTR is taken over (and freed), zero units and all.
  const wchar_t units[] = {L'x', 0, L'y'};
  // Three units including the zero come back whole, and the BSTR is freed by the call.
  BOOST_TEST(ConvertBSTRToWstring(platform::SysAllocStringLen(units, 3)) == std::wstring(units, 3));
  BOOST_TEST(ConvertBSTRToWstring(nullptr).empty());
  BOOST_TEST(LoggedMessages() == std::vector<std::string>{}, boost::test_tools::per_element());
}
