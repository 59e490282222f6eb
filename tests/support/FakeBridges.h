// Recording fakes of the two .NET bridge objects, GeneralBridge and
// DialogCaller, for tests of the bridge calls and of the code above them
// (data-dictionary client, translator, vectoriser, wait dialogs).
//
// Usage (the test's thread must have called platform::CoInitialize):
//
//   tessaron_test::FakeGeneralBridge bridge;  // registered while it lives
//   bridge.Answer(tessaron_test::GeneralSlot::kGetDictionary,
//                 {platform::S_OK, L"{\"dictionaries\":[]}", 1});
//   std::wstring reply;
//   TypesDll::DotNetGeneral::bSDD_API_GetDictionary(L"", true, -1, -1, reply);
//   bridge.Calls()[0].slot == 11;  bridge.Calls()[0].args == {L"", L"1", L"-1", L"-1"}
//
// Every object the class makes shares the fake's program and record, so one
// fake serves any number of calls and threads. A slot not programmed answers
// the default BridgeAnswer: S_OK, no text (a null BSTR), ok 1.
//
// Creation can be made to fail: FailCreation(REGDB_E_CLASSNOTREG) is a
// missing assembly (the call logs its COM error), LackInterface() an object
// without the bridge interface (the call fails silently). Without any fake
// the class is not registered at all.
//
// Thread safety: the record and the program are locked; answers run on the
// calling thread without the lock, so an AnswerWith function may block (e.g.
// until a registry value is set) while other threads call the fake.
#ifndef TESTS_SUPPORT_FAKEBRIDGES_H_
#define TESTS_SUPPORT_FAKEBRIDGES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/Com.h"
#include "support/LogCapture.h"

namespace tessaron_test {

// The slots of GeneralBridge.
namespace GeneralSlot {
constexpr int kDeepLTranslate = 7;
constexpr int kStartVectorize = 8;
constexpr int kIsVectorizeFinished = 9;
constexpr int kStopVectorize = 10;
constexpr int kGetDictionary = 11;
constexpr int kGetDictionaryProperties = 12;
constexpr int kGetDictionaryClasses = 13;
constexpr int kGetClass = 14;
constexpr int kGetClassProperties = 15;
constexpr int kGetProperty = 16;
constexpr int kGetPropertyValue = 17;
constexpr int kSearchText = 18;
}  // namespace GeneralSlot

// The slots of DialogCaller.
namespace DialogSlot {
constexpr int kCallCalculatorDlg = 7;
constexpr int kGanttDialog = 8;
constexpr int kCollisionPanel = 9;
constexpr int kGetGanttDialogData = 10;
constexpr int kGanttDialogSetAnimationDate = 11;
constexpr int kStopGanttDialogAnimation = 12;
constexpr int kColorDialog = 13;
constexpr int kCloudSignIn = 14;
constexpr int kCloudSignOut = 15;
constexpr int kCloudUploadToCloud = 16;
constexpr int kCloudIsUploadDialogOpened = 17;
constexpr int kCloudCloseUploadDialog = 18;
constexpr int kCloudIsLogged = 19;
constexpr int kCloudBrowseAndDownload = 20;
constexpr int kInitResourcesForWPFLibrary = 21;
constexpr int kGetResourceString = 22;
constexpr int kTranslateResourceString = 23;
constexpr int kIsWPFInitialized = 24;
constexpr int kWaitDialogTillRegistrySet = 25;
constexpr int kShowProgressDialog = 26;
constexpr int kHideProgressDialog = 27;
constexpr int kUnicodeToMBCS = 28;
}  // namespace DialogSlot

// How a null BSTR (argument or out preset) and a non-null out array preset
// are recorded.
extern const wchar_t* const kNullText;   // L"<null>"
extern const wchar_t* const kArrayText;  // L"<array>"

// One call an object received.
struct BridgeCall {
  int slot = 0;
  // The in arguments in slot order: texts as given (kNullText for null),
  // integers and flags (VARIANT_BOOL as its number, 1 or 0 from the bridge)
  // in decimal, doubles as "%.17g".
  std::vector<std::wstring> args;
  // The out values as the caller preset them, in slot order: BSTR as its
  // text (kNullText: null, as the bridge passes them), flags and 64-bit
  // values in decimal, an array kNullText or kArrayText.
  std::vector<std::wstring> presets;
};

// What a slot answers. The out values are written (unless writeOuts is
// false) before the status is returned:
//  - every out BSTR (reply, translation, error text, dialog result) gets
//    `text`; nullopt leaves it null;
//  - the VARIANT_BOOL ok or result flag gets `ok` (any 16-bit value, so
//    -1 or garbage can be tried); IsVectorizeFinished's finished flag gets
//    `finished`;
//  - a 64-bit out (isWPFInitialized's value, the progress window) gets
//    `number`;
//  - UnicodeToMBCS's byte array gets `bytes` (nullopt: null array).
// A non-empty `throwText` makes the slot throw std::runtime_error with it
// after recording the call, writing nothing.
struct BridgeAnswer {
  // {hr, text, ok, finished}: BridgeAnswer{S_OK, L"{}", 0} answers a reply
  // with ok false.
  BridgeAnswer(platform::HRESULT hr = platform::S_OK, std::optional<std::wstring> text = {},
               platform::VARIANT_BOOL ok = 1, platform::VARIANT_BOOL finished = 0)
      : hr(hr), text(std::move(text)), ok(ok), finished(finished) {}
  // A 64-bit out value.
  static BridgeAnswer Number(std::int64_t number, platform::HRESULT hr = platform::S_OK) {
    BridgeAnswer answer(hr);
    answer.number = number;
    return answer;
  }
  // A byte array out value.
  static BridgeAnswer Bytes(std::string bytes, platform::HRESULT hr = platform::S_OK) {
    BridgeAnswer answer(hr);
    answer.bytes = std::move(bytes);
    return answer;
  }
  // A slot that throws std::runtime_error(text).
  static BridgeAnswer Throw(std::string text) {
    BridgeAnswer answer;
    answer.throwText = std::move(text);
    return answer;
  }

  platform::HRESULT hr;
  std::optional<std::wstring> text;
  platform::VARIANT_BOOL ok;
  platform::VARIANT_BOOL finished;
  std::int64_t number = 0;
  std::optional<std::string> bytes;
  std::string throwText;
  bool writeOuts = true;
};

// The shared part of both fakes; registered as the provider of its class
// for its lifetime (the class it replaced comes back afterwards).
class FakeBridge {
 public:
  ~FakeBridge();
  FakeBridge(const FakeBridge&) = delete;
  FakeBridge& operator=(const FakeBridge&) = delete;

  // Every later call of `slot` answers `answer`.
  void Answer(int slot, BridgeAnswer answer);
  // Every later call of `slot` answers what `answer` gives for the call
  // (called on the calling thread, without the fake's lock).
  void AnswerWith(int slot, std::function<BridgeAnswer(const BridgeCall&)> answer);
  // Creation answers `hr` (S_OK again: objects are made). REGDB_E_CLASSNOTREG
  // is a missing assembly.
  void FailCreation(platform::HRESULT hr);
  // Objects lack the bridge interface (QueryInterface: E_NOINTERFACE).
  void LackInterface(bool lack = true);

  // Every call so far, in order (across all objects and threads).
  std::vector<BridgeCall> Calls() const;
  // The slots of Calls().
  std::vector<int> Slots() const;
  // The objects made so far (successful creations by the provider).
  int ObjectsMade() const;
  // Forgets the calls and the count of objects; the program stays.
  void ClearCalls();

  struct State;

 protected:
  using Make = platform::IUnknown* (*)(const std::shared_ptr<State>& state,
                                       const platform::IID& iid);
  FakeBridge(const TypesDll::DotNet::BridgeObject& object, Make make);

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<platform::ScopedClassProvider> provider_;
};

// GeneralBridge ({5957C336-...}); slots in GeneralSlot.
class FakeGeneralBridge : public FakeBridge {
 public:
  FakeGeneralBridge();
};

// DialogCaller ({0EA252BB-...}); slots in DialogSlot. Waiting dialog calls
// still wait for the .NET resources: call
// TypesDll::DotNetDialogs::InitResourcesForWPFLibrary once first (or
// TypesDll::DotNet::markDotNetResourcesReady, and
// TypesDll::DotNet::detail::ResetDotNetResourcesReady afterwards).
class FakeDialogCaller : public FakeBridge {
 public:
  FakeDialogCaller();

  // Slot 25 (WaitDialogTillRegistrySet) as the real wait dialog behaves: it
  // stays open, reading the registry store every 10 ms, until the value it
  // names ("HKEY_CURRENT_USER\" + key, value name) reads true, then answers
  // S_OK with its flag 1. A path under another root, or a value still unset
  // after a minute, answers the flag 0, so a broken test ends.
  void CloseWaitDialogWhenValueSet();
};

// The version self-test object of a .NET assembly (kDotNet2SelfTest or
// kDialogsSelfTest), registered while it lives: each object made reports
// `version` as its version text.
class FakeVersionSelfTest {
 public:
  FakeVersionSelfTest(const TypesDll::DotNet::BridgeObject& object, std::wstring version);
  FakeVersionSelfTest(const FakeVersionSelfTest&) = delete;
  FakeVersionSelfTest& operator=(const FakeVersionSelfTest&) = delete;

  // The objects made so far.
  int made() const { return *made_; }

 private:
  std::shared_ptr<int> made_ = std::make_shared<int>(0);
  platform::ScopedClassProvider provider_;
};

// A test of bridge calls: COM initialised on the test's thread, the text log
// captured (LogCapture), and at the end a check that every object made
// through ComObject was released.
struct BridgeCallFixture : LogCapture {
  BridgeCallFixture();
  ~BridgeCallFixture();
  // The main log's messages without their line prefix, oldest first.
  std::vector<std::string> LoggedMessages() const;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAKEBRIDGES_H_
