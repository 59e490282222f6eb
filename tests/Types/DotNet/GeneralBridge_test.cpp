// The general bridge against the recording fake object: each call's slot,
// argument order and out values, the result rules (translation and
// vectoriser write only on success, data-dictionary reads write whenever the
// object succeeded), the failure rule with its log texts, and the .NET
// runtime look-up in a temporary registry.
#include "Types/DotNet/GeneralBridge.h"

#include <boost/test/unit_test.hpp>
#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/ComObject.h"
#include "support/FakeBridges.h"
#include "support/TempRegistry.h"

using namespace TypesDll::DotNetGeneral;
using namespace tessaron_test;
using platform::HRESULT;

namespace {

// What one call gave: its result and its out values afterwards.
struct Outcome {
  bool result = false;
  std::wstring out;       // the reply or translation (narrow replies widened)
  bool finished = false;  // IsVectorizeFinished only
};

// One export of the bridge, called with fixed arguments; `out` and
// `finished` are the caller's values before the call.
struct Export {
  const char* name;
  int slot;
  std::function<Outcome(const std::wstring& out, bool finished)> call;
  std::vector<std::wstring> args;     // as the slot receives them
  std::vector<std::wstring> presets;  // the outs as the bridge presets them
};

// Latin-1 both ways, as the default ANSI code page maps these texts.
std::wstring Widen(const std::string& text) {
  std::wstring result;
  for (char c : text) result += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return result;
}
std::string Narrow(const std::wstring& text) {
  std::string result;
  for (wchar_t c : text) result += static_cast<char>(c);
  return result;
}

// The service key passed to DeepLTranslate. The failure test searches the main log for its
// narrowed form, and it must never appear there.
const std::wstring kKey = L"service-key-7f3a";

std::vector<Export> Exports() {
  // Presets shared by every export that has a reply and an ok flag: the fake records the reply out
  // as kNullText and the ok flag as "0" before the slot runs.
  const std::vector<std::wstring> replyAndOk{kNullText, L"0"};
  return {
      {"DeepLTranslate",
       GeneralSlot::kDeepLTranslate,
       [](const std::wstring& out, bool) {
         // The caller's value is copied into o.out so the export writes into it. A call that must
         // not write then leaves the preset ("kept" or "before") visible to the test.
         Outcome o{false, out};
         // The boolean true reaches the slot as the text L"1", as the expected args show; false
         // becomes L"0" in the dictionary calls.
         o.result = DeepLTranslate(L"Haus", L"EN-GB", true, kKey, o.out);
         return o;
       },
       {L"Haus", L"EN-GB", L"1", kKey},
       replyAndOk},
      {"VectorizerAI_API_StartVectorize",
       GeneralSlot::kStartVectorize,
       [](const std::wstring& out, bool) {
         // StartVectorize takes a narrow std::string reply. The preset is narrowed before the call
         // and the result widened afterwards, so every export is compared as a wide string.
         std::string reply = Narrow(out);
         Outcome o;
         o.result = VectorizerAI_API_StartVectorize(L"a", L"b", L"c", reply);
         o.out = Widen(reply);
         return o;
       },
       {L"a", L"b", L"c"},
       replyAndOk},
      {"VectorizerAI_API_IsVectorizeFinished",
       GeneralSlot::kIsVectorizeFinished,
       [](const std::wstring& out, bool finished) {
         Outcome o{false, out, finished};
         o.result = VectorizerAI_API_IsVectorizeFinished("job-\xE9", o.finished, o.out);
         return o;
       },
       {L"job-\u00E9"},
       {L"0", kNullText, L"0"}},
      {"VectorizerAI_API_StopVectorize",
       GeneralSlot::kStopVectorize,
       [](const std::wstring& out, bool) {
         // Stop has no out parameter, so the caller's value is returned untouched. The first test
         // therefore skips its reply check.
         return Outcome{VectorizerAI_API_StopVectorize(), out};
       },
       {},
       {}},
      {"bSDD_API_GetDictionary",
       GeneralSlot::kGetDictionary,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         // Integers reach the slot as decimal text: -1 becomes L"-1" and 25 becomes L"25".
         o.result = bSDD_API_GetDictionary(L"https://d/uri", false, -1, 25, o.out);
         return o;
       },
       {L"https://d/uri", L"0", L"-1", L"25"},
       replyAndOk},
      {"bSDD_API_GetDictionaryProperties",
       GeneralSlot::kGetDictionaryProperties,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result = bSDD_API_GetDictionaryProperties(L"u", L"s", 3, -1, L"de-DE", o.out);
         return o;
       },
       {L"u", L"s", L"3", L"-1", L"de-DE"},
       replyAndOk},
      {"bSDD_API_GetDictionaryClasses",
       GeneralSlot::kGetDictionaryClasses,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result =
             bSDD_API_GetDictionaryClasses(L"u", true, L"t1", L"s", L"t2", 0, 100, L"en", o.out);
         return o;
       },
       {L"u", L"1", L"t1", L"s", L"t2", L"0", L"100", L"en"},
       replyAndOk},
      {"bSDD_API_GetClass",
       GeneralSlot::kGetClass,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result = bSDD_API_GetClass(L"c", true, false, true, L"fr", o.out);
         return o;
       },
       {L"c", L"1", L"0", L"1", L"fr"},
       replyAndOk},
      {"bSDD_API_GetClassProperties",
       GeneralSlot::kGetClassProperties,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result = bSDD_API_GetClassProperties(L"c", L"t1", L"t2", L"s", -1, 7, L"nl", o.out);
         return o;
       },
       {L"c", L"t1", L"t2", L"s", L"-1", L"7", L"nl"},
       replyAndOk},
      {"bSDD_API_GetProperty",
       GeneralSlot::kGetProperty,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result = bSDD_API_GetProperty(L"p", L"it", o.out);
         return o;
       },
       {L"p", L"it"},
       replyAndOk},
      {"bSDD_API_GetPropertyValue",
       GeneralSlot::kGetPropertyValue,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         // An empty argument reaches the slot as an empty string, as recorded in args.
         o.result = bSDD_API_GetPropertyValue(L"v", L"", o.out);
         return o;
       },
       {L"v", L""},
       replyAndOk},
      {"bSDD_API_SearchText",
       GeneralSlot::kSearchText,
       [](const std::wstring& out, bool) {
         Outcome o{false, out};
         o.result = bSDD_API_SearchText(L"wall", L"", L"d", o.out);
         return o;
       },
       {L"wall", L"", L"d"},
       replyAndOk},
  };
}

// Linear search by export name. An unknown name throws std::logic_error, so a mistyped row name
// fails the test case instead of testing the wrong export.
const Export& Find(const std::vector<Export>& exports, const std::string& name) {
  for (const Export& e : exports) {
    if (name == e.name) return e;
  }
  // Reached only when no export carries the name.
  throw std::logic_error("no export " + name);
}

}  // namespace

// Each export gets a fresh fake, so ObjectsMade and Calls count only that export's single call.
// The answer must come back in o.out for every export except Stop.
BOOST_FIXTURE_TEST_CASE(EveryCallReachesItsSlotWithItsArgumentsInOrder, BridgeCallFixture) {
  for (const Export& e : Exports()) {
    BOOST_TEST_CONTEXT(e.name) {
      FakeGeneralBridge bridge;
      // The answer fields are status, reply text, ok flag and finished flag. The rows below show
      // the fourth field driving the poll's finished out.
      bridge.Answer(e.slot, {platform::S_OK, L"{\"ok\":1}", 1, 1});
      const Outcome o = e.call(L"before", false);
      BOOST_TEST(o.result);
      BOOST_TEST(bridge.ObjectsMade() == 1);
      const std::vector<BridgeCall> calls = bridge.Calls();
      BOOST_TEST_REQUIRE(calls.size() == 1u);
      BOOST_TEST(calls[0].slot == e.slot);
      // Arguments are compared per element and in order, so a swapped pair of arguments fails even
      // when the set is the same.
      BOOST_TEST(calls[0].args == e.args, boost::test_tools::per_element());
      BOOST_TEST(calls[0].presets == e.presets, boost::test_tools::per_element());
      if (e.slot != GeneralSlot::kStopVectorize) BOOST_TEST(o.out == L"{\"ok\":1}");
    }
  }
  // Successful calls log nothing at all.
  BOOST_TEST(LoggedMessages().empty());
}

// Every row starts with out = "kept" and finished = true, so a row expecting those values proves
// the export did not write them.
BOOST_FIXTURE_TEST_CASE(ResultsAndOutsFollowEachCallsRule, BridgeCallFixture) {
  struct Row {
    const char* name;
    const char* function;
    BridgeAnswer answer;
    bool result;
    std::wstring out;  // from "kept" preset
    bool finished;     // from a preset of true (the poll only)
  };
  // An ok flag of 2 still counts as success, and text that is not JSON is returned unchanged, so
  // the bridge passes the reply through without parsing it.
  const BridgeAnswer garbageOk{platform::S_OK, L"\u00FF\u0001not json", 2};
  const Row rows[] = {
      // Translation: written only on S_OK with ok.
      {"translation ok", "DeepLTranslate", {platform::S_OK, L"Hello", 1}, true, L"Hello", true},
      {"translation VARIANT_TRUE",
       "DeepLTranslate",
       {platform::S_OK, L"Hi", -1},
       true,
       L"Hi",
       true},
      {"translation ok false",
       "DeepLTranslate",
       {platform::S_OK, L"Hello", 0},
       false,
       L"kept",
       true},
      {"translation S_FALSE",
       "DeepLTranslate",
       {platform::S_FALSE, L"Hello", 1},
       false,
       L"kept",
       true},
      {"translation E_FAIL",
       "DeepLTranslate",
       {platform::E_FAIL, L"Hello", 1},
       false,
       L"kept",
       true},
      {"translation null text is empty",
       "DeepLTranslate",
       {platform::S_OK, std::nullopt, 1},
       true,
       L"",
       true},
      // Vectoriser start: narrowed by the ANSI code page.
      {"start ok",
       "VectorizerAI_API_StartVectorize",
       {platform::S_OK, L"caf\u00E9", 1},
       true,
       L"caf\u00E9",
       true},
      {"start ok false",
       "VectorizerAI_API_StartVectorize",
       {platform::S_OK, L"x", 0},
       false,
       L"kept",
       true},
      // Poll: finished and text only on success, the text only when given.
      {"poll finished",
       "VectorizerAI_API_IsVectorizeFinished",
       {platform::S_OK, L"t", 1, 1},
       true,
       L"t",
       true},
      {"poll running, no text",
       "VectorizerAI_API_IsVectorizeFinished",
       {platform::S_OK, std::nullopt, 1, 0},
       true,
       L"kept",
       false},
      {"poll ok false",
       "VectorizerAI_API_IsVectorizeFinished",
       {platform::S_OK, L"t", 0, 0},
       false,
       L"kept",
       true},
      {"poll S_FALSE",
       "VectorizerAI_API_IsVectorizeFinished",
       {platform::S_FALSE, L"t", 1, 0},
       false,
       L"kept",
       true},
      // Stop: the status alone.
      {"stop S_OK", "VectorizerAI_API_StopVectorize", {platform::S_OK}, true, L"kept", true},
      {"stop S_FALSE", "VectorizerAI_API_StopVectorize", {platform::S_FALSE}, false, L"kept", true},
      // Data dictionary: the reply even with ok false; none without S_OK.
      {"class ok", "bSDD_API_GetClass", {platform::S_OK, L"{}", 1}, true, L"{}", true},
      {"class ok false still writes",
       "bSDD_API_GetClass",
       {platform::S_OK, L"{\"e\":1}", 0},
       false,
       L"{\"e\":1}",
       true},
      {"class null reply",
       "bSDD_API_GetClass",
       {platform::S_OK, std::nullopt, 1},
       true,
       L"kept",
       true},
      {"class S_FALSE", "bSDD_API_GetClass", {platform::S_FALSE, L"{}", 1}, false, L"kept", true},
      {"class garbage passes through", "bSDD_API_GetClass", garbageOk, true,
       L"\u00FF\u0001not json", true},
      {"search E_FAIL", "bSDD_API_SearchText", {platform::E_FAIL, L"{}", 1}, false, L"kept", true},
      {"dictionary ok false",
       "bSDD_API_GetDictionary",
       {platform::S_OK, L"[]", 0},
       false,
       L"[]",
       true},
  };
  const std::vector<Export> exports = Exports();
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      const Export& e = Find(exports, row.function);
      FakeGeneralBridge bridge;
      bridge.Answer(e.slot, row.answer);
      // Presetting finished to true makes a written false visible. Only the "poll running" row
      // expects false.
      const Outcome o = e.call(L"kept", true);
      BOOST_TEST(o.result == row.result);
      BOOST_TEST(o.out == row.out);
      // Only the poll has a finished out; the other exports leave o.finished as the preset.
      if (e.slot == GeneralSlot::kIsVectorizeFinished) BOOST_TEST(o.finished == row.finished);
      // Exactly one slot call per row, whatever the status, so a failing call is not retried.
      BOOST_TEST(bridge.Calls().size() == 1u);
    }
  }
  BOOST_TEST(LoggedMessages().empty());  // no call but GetDictionary logs a failing status
}

// Only GetDictionary writes a line for a non-S_OK status, and it writes one even for S_FALSE,
// which is not a failure code. The status is logged as a signed decimal, so E_FAIL appears as
// -2147467259.
BOOST_FIXTURE_TEST_CASE(OnlyGetDictionaryLogsAFailingStatus, BridgeCallFixture) {
  const std::vector<Export> exports = Exports();
  const Export& dictionary = Find(exports, "bSDD_API_GetDictionary");
  const std::string line =
      "TypesDll::DotNetGeneral::bSDD_API_GetDictionary(): bSDD_API_GetDictionary call failed: ";
  struct Row {
    HRESULT hr;
    const char* number;
  };
  for (const Row& row : {Row{platform::E_FAIL, "-2147467259"}, Row{platform::S_FALSE, "1"},
                         Row{platform::E_INVALIDARG, "-2147024809"}}) {
    BOOST_TEST_CONTEXT(row.number) {
      FakeGeneralBridge bridge;
      // The answer carries a reply and ok = 1, yet the out must stay "kept", because without S_OK
      // the dictionary reply is not written.
      bridge.Answer(dictionary.slot, {row.hr, L"{\"x\":1}", 1});
      const Outcome o = dictionary.call(L"kept", false);
      BOOST_TEST(!o.result);
      BOOST_TEST(o.out == L"kept");
    }
  }
  // All three rows share one capture, so the lines must appear in call order, one per row.
  BOOST_TEST(LoggedMessages() ==
                 (std::vector<std::string>{line + "-2147467259", line + "1", line + "-2147024809"}),
             boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(FailuresGiveFalseAndLogOnlyComErrors, BridgeCallFixture) {
  // Each fault breaks a different stage: creating the object (two statuses), querying its
  // interface, the slot call itself, and allocating argument strings.
  enum Fault { kNotRegistered, kProviderFails, kNoInterface, kSlotThrows, kNoMemory };
  struct Row {
    const char* name;
    Fault fault;
  };
  const Row rows[] = {
      {"class not registered", kNotRegistered},       {"provider fails", kProviderFails},
      {"object without the interface", kNoInterface}, {"slot throws", kSlotThrows},
      {"argument allocation fails", kNoMemory},
  };
  for (const Export& e : Exports()) {
    const std::string name = e.name;
    const std::string comError = "A _com_error exception caught in TypesDll::DotNetGeneral::" +
                                 (name == "DeepLTranslate" ? "DeepLTranslat" : name) + "()";
    for (const Row& row : rows) {
      BOOST_TEST_CONTEXT(name << ", " << row.name) {
        // With no text to allocate, only the object's creation can fail.
        if (row.fault == kNoMemory && e.args.empty()) continue;
        // The capture accumulates across rows, so only the messages added after this index belong
        // to the current row.
        const std::size_t before = LoggedMessages().size();
        Outcome o;
        {
          FakeGeneralBridge bridge;
          if (row.fault == kNotRegistered) bridge.FailCreation(platform::REGDB_E_CLASSNOTREG);
          if (row.fault == kProviderFails) bridge.FailCreation(platform::E_ACCESSDENIED);
          if (row.fault == kNoInterface) bridge.LackInterface();
          bridge.Answer(e.slot, row.fault == kSlotThrows
                                    ? BridgeAnswer::Throw("broken")
                                    : BridgeAnswer{platform::S_OK, L"reply", 1, 1});
          // With a count of 0 the first argument allocation fails. Resetting to -1 inside the
          // block, before the bridge is destroyed, lets later rows and the fake's teardown
          // allocate normally.
          if (row.fault == kNoMemory) platform::FailBstrAllocationsAfterForTesting(0);
          o = e.call(L"kept", false);
          platform::FailBstrAllocationsAfterForTesting(-1);
        }
        BOOST_TEST(!o.result);
        BOOST_TEST(o.out == L"kept");
        // finished was preset to false and must stay false after any failure.
        BOOST_TEST(!o.finished);
        const std::vector<std::string> all = LoggedMessages();
        const std::vector<std::string> logged(all.begin() + static_cast<std::ptrdiff_t>(before),
                                              all.end());
        std::vector<std::string> expected;
        // Creation failures and allocation failures are logged as a _com_error. A missing
        // interface logs nothing, and a throwing slot logs only for GetDictionary, with the
        // generic exception text.
        if (row.fault == kNotRegistered || row.fault == kProviderFails || row.fault == kNoMemory) {
          expected.push_back(comError);
        }
        if (row.fault == kSlotThrows && name == "bSDD_API_GetDictionary") {
          expected.push_back(
              "An exception caught in TypesDll::DotNetGeneral::bSDD_API_GetDictionary()");
        }
        BOOST_TEST(logged == expected, boost::test_tools::per_element());
      }
    }
  }
  // The translation's service key goes to the object only.
  BOOST_TEST(MainLog().find(Narrow(kKey)) == std::string::npos);
}

// LogCapture is used here rather than BridgeCallFixture, so the thread has no COM apartment when
// the call runs.
BOOST_FIXTURE_TEST_CASE(CallsOnAThreadWithoutComLogTheirComError, LogCapture) {
  // No CoInitialize: creation fails with CO_E_NOTINITIALIZED.
  FakeGeneralBridge bridge;
  std::wstring reply = L"kept";
  BOOST_TEST(!bSDD_API_GetPropertyValue(L"v", L"en", reply));
  BOOST_TEST(reply == L"kept");
  // Creation fails before any slot is reached, so the fake records no call.
  BOOST_TEST(bridge.Calls().empty());
  BOOST_TEST(MainLog().find("A _com_error exception caught in "
                            "TypesDll::DotNetGeneral::bSDD_API_GetPropertyValue()") !=
             std::string::npos);
}

namespace {

// Runtime versions are stored as value names under these keys. The rows below look them up by
// prefix.
const char* const kDesktopKey =
    "SOFTWARE\\WOW6432Node\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\"
    "Microsoft.WindowsDesktop.App";
const char* const kCoreKey =
    "SOFTWARE\\WOW6432Node\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\"
    "Microsoft.NETCore.App";

// The value's data is always the DWORD 1. The rows vary only the value names, which carry the
// versions.
void SetValue(platform::HKEY root, const char* key, const char* name) {
  const platform::DWORD one = 1;
  BOOST_TEST_REQUIRE(platform::RegSetKeyValueA(root, key, name, platform::REG_DWORD,
                                               reinterpret_cast<const std::uint8_t*>(&one),
                                               sizeof one) == platform::ERROR_SUCCESS);
}

// Creates the key with no values and closes its handle at once, so the key exists but is empty.
void CreateKey(const char* key) {
  platform::HKEY made = nullptr;
  BOOST_TEST_REQUIRE(platform::RegCreateKeyExA(platform::HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0,
                                               nullptr, &made, nullptr) == platform::ERROR_SUCCESS);
  platform::RegCloseKey(made);
}

}  // namespace

// The machine root holds the desktop values 6.0.36 and 8.0.11 and the core value 9.0.0. The user
// root holds 7.0.20, so "7" finds nothing.
BOOST_AUTO_TEST_CASE(RuntimeIsFoundByAValueNamePrefixUnderTheMachineRoot) {
  TempRegistry registry;
  SetValue(platform::HKEY_LOCAL_MACHINE, kDesktopKey, "6.0.36");
  SetValue(platform::HKEY_LOCAL_MACHINE, kDesktopKey, "8.0.11");
  SetValue(platform::HKEY_LOCAL_MACHINE, kCoreKey, "9.0.0");
  // The same names under the current user do not count.
  SetValue(platform::HKEY_CURRENT_USER, kDesktopKey, "7.0.20");
  struct Row {
    const char* version;
    int gate;
    Type family;
    bool found;
  };
  // Gates of -1, 0 and INT_MIN find "8"; gates of 1 and INT_MAX do not. "8.0.1" is a prefix of
  // 8.0.11 and is found. "8.0.110" is longer than the name and "8.0.2" differs, so neither is
  // found. The family value 5 still finds "6.0", which exists only under the desktop key.
  const Row rows[] = {
      {"8", -1, eWindowsDesktop, true},
      {"8", 1, eWindowsDesktop, false},
      {"8", 0, eWindowsDesktop, true},
      {"8", INT_MIN, eWindowsDesktop, true},
      {"8", INT_MAX, eWindowsDesktop, false},
      {"", 0, eWindowsDesktop, true},
      {"", 1, eWindowsDesktop, false},
      {"8.0.1", -1, eWindowsDesktop, true},
      {"8.0.11", -1, eWindowsDesktop, true},
      {"8.0.110", -1, eWindowsDesktop, false},
      {"8.0.2", -1, eWindowsDesktop, false},
      {"7", -1, eWindowsDesktop, false},
      {"6.0", -1, static_cast<Type>(5), true},
      {"8", -1, eNetCore, false},
      {"9", -1, eNetCore, true},
      {"", -1, eNetCore, true},
      {nullptr, -1, eNetCore, true},
  };
  for (const Row& row : rows) {
    // A null version is printed as "(null)" because streaming a null char pointer is undefined.
    BOOST_TEST_CONTEXT((row.version ? row.version : "(null)")
                       << " gate " << row.gate << " family " << row.family) {
      // An empty or null version matches any value name, so it is found whenever the family's key
      // holds a value.
      BOOST_TEST(detectDotnetCore(row.version, row.gate, row.family) == row.found);
    }
  }
}

// With no key, or a key holding no values, even an empty prefix finds nothing.
BOOST_AUTO_TEST_CASE(MissingOrEmptyRuntimeKeyFindsNothing) {
  TempRegistry registry;
  BOOST_TEST(!detectDotnetCore("", -1, eWindowsDesktop));  // no key
  CreateKey(kDesktopKey);
  BOOST_TEST(!detectDotnetCore("", -1, eWindowsDesktop));  // a key without values
}
