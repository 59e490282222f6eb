/*
 * Recording fakes of the two bridge objects, plus a fixed-answer version object and a COM test
 * fixture. A fake registers a class provider whose factory makes objects that share one State with
 * the fake. Each object method turns its in arguments and its out presets into text and hands them
 * to State::Take. Take records the call under the mutex and runs the slot's programmed answer, or
 * the default one. The method then writes the out values when writeOuts is set and returns the
 * answer's HRESULT. Tests program slots with Answer or AnswerWith and read the record with Calls,
 * Slots and ObjectsMade.
 */
#include "support/FakeBridges.h"

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/internal/ComObject.h"

namespace tessaron_test {

using platform::BSTR;
using platform::HRESULT;
using platform::VARIANT_BOOL;

// Markers written into the recorded texts; tests compare args and presets against these constants
// rather than against literals.
const wchar_t* const kNullText = L"<null>";
const wchar_t* const kArrayText = L"<array>";

// Shared by the fake and every object it made through shared_ptr, so an object still alive after
// the fake is gone keeps a valid record. The mutex guards every field.
struct FakeBridge::State {
  mutable std::mutex mutex;
  // Keyed by slot; programming a slot again replaces its earlier answer.
  std::map<int, std::function<BridgeAnswer(const BridgeCall&)>> answers;
  std::vector<BridgeCall> calls;
  // When not S_OK, the provider returns this instead of making an object; made counts only
  // successful creations.
  HRESULT creation = platform::S_OK;
  bool lackInterface = false;
  int made = 0;

  // Records the call and gives the slot's answer; throws the answer's
  // exception when it has one.
  BridgeAnswer Take(BridgeCall call) {
    // The answer function is copied under the lock and run after it is released, so an answer that
    // blocks does not stop other threads from recording. A slot reprogrammed meanwhile does not
    // change a call already under way.
    std::function<BridgeAnswer(const BridgeCall&)> answer;
    {
      std::lock_guard<std::mutex> lock(mutex);
      calls.push_back(call);
      const auto found = answers.find(call.slot);
      if (found != answers.end()) answer = found->second;
    }
    // An unprogrammed slot answers the default BridgeAnswer. The call is recorded before any
    // throw, so a throwing slot still appears in Calls.
    BridgeAnswer result = answer ? answer(call) : BridgeAnswer();
    if (!result.throwText.empty()) throw std::runtime_error(result.throwText);
    return result;
  }
};

namespace {

// An identifier no bridge answers to: the object of LackInterface.
constexpr platform::IID kOtherInterface =
    platform::GuidFromRegistryText("{6A1D4E2B-0C55-4F7E-9D3A-21B0C9E8F417}");

// A null BSTR is recorded as kNullText. Otherwise SysStringLen sets the length, so an embedded
// null is kept: a BSTR holding a, NUL, b gives a three-character text.
std::wstring Text(BSTR text) {
  return text == nullptr ? std::wstring(kNullText)
                         : std::wstring(text, platform::SysStringLen(text));
}
// Integers and VARIANT_BOOL flags in decimal, so VARIANT_TRUE (-1) records as "-1" and a bridge's
// 1 as "1".
std::wstring Number(std::int64_t value) { return std::to_wstring(value); }
// %.17g keeps enough digits to tell any two doubles apart: 0.1 records as "0.10000000000000001".
// Each char is widened on its own, which holds for the ASCII that snprintf writes here.
std::wstring Real(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return std::wstring(buffer, buffer + std::strlen(buffer));
}
// Renders what the caller put in an out parameter before the call; every overload dereferences
// `out`, so it must not be null.
std::wstring Preset(const BSTR* out) { return Text(*out); }
std::wstring Preset(const VARIANT_BOOL* out) { return Number(*out); }
std::wstring Preset(const std::int64_t* out) { return Number(*out); }
// Only whether the array pointer is null is recorded, never its contents.
std::wstring Preset(platform::SAFEARRAY* const* out) {
  return *out == nullptr ? std::wstring(kNullText) : std::wstring(kArrayText);
}

// A nullopt text leaves the out untouched, so the caller's preset stays. Otherwise a new BSTR of
// the text's exact length is stored, and the caller takes ownership.
void PutText(const BridgeAnswer& answer, BSTR* out) {
  if (!answer.text) return;
  *out = platform::SysAllocStringLen(answer.text->data(),
                                     static_cast<platform::UINT>(answer.text->size()));
}

// The common part of both objects: the shared state and the recording.
template <class Interface>
class Recording : public platform::ComObject<Interface> {
 protected:
  // Every object a fake makes gets the same State, so one program and one record serve all of its
  // objects and threads.
  Recording(std::shared_ptr<FakeBridge::State> state, const platform::IID& iid)
      : platform::ComObject<Interface>(iid), state_(std::move(state)) {}

  // Packs slot, arguments and presets into a BridgeCall; propagates the std::runtime_error of a
  // throwing answer.
  BridgeAnswer Take(int slot, std::vector<std::wstring> args, std::vector<std::wstring> presets) {
    BridgeCall call;
    call.slot = slot;
    call.args = std::move(args);
    call.presets = std::move(presets);
    return state_->Take(std::move(call));
  }

 private:
  std::shared_ptr<FakeBridge::State> state_;
};

// Each method records its in arguments in parameter order under its GeneralSlot number.
class GeneralObject final : public Recording<TypesDll::DotNet::IGeneralBridge> {
 public:
  GeneralObject(std::shared_ptr<FakeBridge::State> state, const platform::IID& iid)
      : Recording(std::move(state), iid) {}

  HRESULT DeepLTranslate(BSTR text, BSTR targetLanguage, VARIANT_BOOL flag, BSTR serviceKey,
                         BSTR* translation, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kDeepLTranslate,
                 {Text(text), Text(targetLanguage), Number(flag), Text(serviceKey)}, translation,
                 ok);
  }
  HRESULT StartVectorize(BSTR first, BSTR second, BSTR third, BSTR* reply,
                         VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kStartVectorize, {Text(first), Text(second), Text(third)}, reply, ok);
  }
  // Three outs; presets are recorded in the order finished, reply, ok, and the outs are written
  // only when writeOuts is set.
  HRESULT IsVectorizeFinished(BSTR text, VARIANT_BOOL* finished, BSTR* reply,
                              VARIANT_BOOL* ok) override {
    const BridgeAnswer answer = Take(GeneralSlot::kIsVectorizeFinished, {Text(text)},
                                     {Preset(finished), Preset(reply), Preset(ok)});
    if (answer.writeOuts) {
      *finished = answer.finished;
      PutText(answer, reply);
      *ok = answer.ok;
    }
    return answer.hr;
  }
  // No outs: only the HRESULT of the answer is used, though a throwText still throws.
  HRESULT StopVectorize() override { return Take(GeneralSlot::kStopVectorize, {}, {}).hr; }
  HRESULT GetDictionary(BSTR uri, VARIANT_BOOL includeTestDictionaries, int offset, int limit,
                        BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetDictionary,
                 {Text(uri), Number(includeTestDictionaries), Number(offset), Number(limit)}, reply,
                 ok);
  }
  HRESULT GetDictionaryProperties(BSTR uri, BSTR searchText, int offset, int limit,
                                  BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetDictionaryProperties,
                 {Text(uri), Text(searchText), Number(offset), Number(limit), Text(languageCode)},
                 reply, ok);
  }
  HRESULT GetDictionaryClasses(BSTR uri, VARIANT_BOOL flag, BSTR text1, BSTR searchText, BSTR text2,
                               int offset, int limit, BSTR languageCode, BSTR* reply,
                               VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetDictionaryClasses,
                 {Text(uri), Number(flag), Text(text1), Text(searchText), Text(text2),
                  Number(offset), Number(limit), Text(languageCode)},
                 reply, ok);
  }
  HRESULT GetClass(BSTR uri, VARIANT_BOOL flag1, VARIANT_BOOL flag2, VARIANT_BOOL flag3,
                   BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetClass,
                 {Text(uri), Number(flag1), Number(flag2), Number(flag3), Text(languageCode)},
                 reply, ok);
  }
  HRESULT GetClassProperties(BSTR uri, BSTR text1, BSTR text2, BSTR searchText, int offset,
                             int limit, BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetClassProperties,
                 {Text(uri), Text(text1), Text(text2), Text(searchText), Number(offset),
                  Number(limit), Text(languageCode)},
                 reply, ok);
  }
  HRESULT GetProperty(BSTR uri, BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetProperty, {Text(uri), Text(languageCode)}, reply, ok);
  }
  HRESULT GetPropertyValue(BSTR uri, BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kGetPropertyValue, {Text(uri), Text(languageCode)}, reply, ok);
  }
  HRESULT SearchText(BSTR searchText, BSTR text, BSTR dictionaryUri, BSTR* reply,
                     VARIANT_BOOL* ok) override {
    return Reply(GeneralSlot::kSearchText, {Text(searchText), Text(text), Text(dictionaryUri)},
                 reply, ok);
  }

 private:
  // The calls that answer a text and an ok flag.
  HRESULT Reply(int slot, std::vector<std::wstring> args, BSTR* reply, VARIANT_BOOL* ok) {
    // The presets are taken before any out is written, so they show the caller's values. With
    // writeOuts false, both outs stay as the caller set them.
    const BridgeAnswer answer = Take(slot, std::move(args), {Preset(reply), Preset(ok)});
    if (answer.writeOuts) {
      PutText(answer, reply);
      *ok = answer.ok;
    }
    return answer.hr;
  }
};

// Each method records its arguments under its DialogSlot number; doubles go through Real and
// 64-bit window handles through Number.
class DialogObject final : public Recording<TypesDll::DotNet::IDialogCaller> {
 public:
  DialogObject(std::shared_ptr<FakeBridge::State> state, const platform::IID& iid)
      : Recording(std::move(state), iid) {}

  // Seven in arguments, one BSTR out; the answer's ok field is unused here.
  HRESULT CallCalculatorDlg(BSTR text, double value1, int number1, int number2, double value2,
                            double value3, std::int64_t window, BSTR* result) override {
    return TextOut(DialogSlot::kCallCalculatorDlg,
                   {Text(text), Real(value1), Number(number1), Number(number2), Real(value2),
                    Real(value3), Number(window)},
                   result);
  }
  HRESULT GanttDialog(BSTR a, std::int64_t window, BSTR b, BSTR c, BSTR* result) override {
    return TextOut(DialogSlot::kGanttDialog, {Text(a), Number(window), Text(b), Text(c)}, result);
  }
  HRESULT CollisionPanel(BSTR a, std::int64_t window, BSTR b, BSTR* result) override {
    return TextOut(DialogSlot::kCollisionPanel, {Text(a), Number(window), Text(b)}, result);
  }
  HRESULT GetGanttDialogData(VARIANT_BOOL flag, BSTR* result) override {
    return TextOut(DialogSlot::kGetGanttDialogData, {Number(flag)}, result);
  }
  HRESULT GanttDialogSetAnimationDate(BSTR date, BSTR* result) override {
    return TextOut(DialogSlot::kGanttDialogSetAnimationDate, {Text(date)}, result);
  }
  HRESULT StopGanttDialogAnimation(BSTR* result) override {
    return TextOut(DialogSlot::kStopGanttDialogAnimation, {}, result);
  }
  HRESULT ColorDialog(int number, int zero1, int zero2, BSTR text, int languageIndex,
                      BSTR registryRoot, std::int64_t window, BSTR* result) override {
    return TextOut(DialogSlot::kColorDialog,
                   {Number(number), Number(zero1), Number(zero2), Text(text), Number(languageIndex),
                    Text(registryRoot), Number(window)},
                   result);
  }
  HRESULT Cloud_SignIn(int number, BSTR a, BSTR* result) override {
    return TextOut(DialogSlot::kCloudSignIn, {Number(number), Text(a)}, result);
  }
  HRESULT Cloud_SignOut(BSTR a, VARIANT_BOOL* result) override {
    return FlagOut(DialogSlot::kCloudSignOut, {Text(a)}, result);
  }
  HRESULT Cloud_UploadToCloud(int number, BSTR c, BSTR a, BSTR d, BSTR b, VARIANT_BOOL flag,
                              VARIANT_BOOL* result) override {
    return FlagOut(DialogSlot::kCloudUploadToCloud,
                   {Number(number), Text(c), Text(a), Text(d), Text(b), Number(flag)}, result);
  }
  HRESULT Cloud_IsUploadDialogOpened(VARIANT_BOOL* result) override {
    return FlagOut(DialogSlot::kCloudIsUploadDialogOpened, {}, result);
  }
  HRESULT Cloud_CloseUploadDialog() override {
    return Take(DialogSlot::kCloudCloseUploadDialog, {}, {}).hr;
  }
  HRESULT Cloud_isLogged(int number, BSTR a, VARIANT_BOOL* result) override {
    return FlagOut(DialogSlot::kCloudIsLogged, {Number(number), Text(a)}, result);
  }
  HRESULT Cloud_BrowseAndDownload(int number, BSTR a, BSTR b, BSTR* result) override {
    return TextOut(DialogSlot::kCloudBrowseAndDownload, {Number(number), Text(a), Text(b)}, result);
  }
  // Two outs: the error text gets the answer's text, and the flag gets ok.
  HRESULT InitResourcesForWPFLibrary(BSTR text, BSTR* errors, VARIANT_BOOL* ok) override {
    const BridgeAnswer answer =
        Take(DialogSlot::kInitResourcesForWPFLibrary, {Text(text)}, {Preset(errors), Preset(ok)});
    if (answer.writeOuts) {
      PutText(answer, errors);
      *ok = answer.ok;
    }
    return answer.hr;
  }
  HRESULT GetResourceString(BSTR key, int number, BSTR* result) override {
    return TextOut(DialogSlot::kGetResourceString, {Text(key), Number(number)}, result);
  }
  HRESULT TranslateResourceString(BSTR first, BSTR second, BSTR* result) override {
    return TextOut(DialogSlot::kTranslateResourceString, {Text(first), Text(second)}, result);
  }
  HRESULT isWPFInitialized(std::int64_t* version) override {
    return NumberOut(DialogSlot::kIsWPFInitialized, {}, version);
  }
  HRESULT WaitDialogTillRegistrySet(BSTR registryPath, BSTR valueName, BSTR message, BSTR title,
                                    VARIANT_BOOL* result) override {
    return FlagOut(DialogSlot::kWaitDialogTillRegistrySet,
                   {Text(registryPath), Text(valueName), Text(message), Text(title)}, result);
  }
  HRESULT ShowProgressDialog(BSTR a, std::int64_t window, BSTR b, BSTR c,
                             std::int64_t* dialogWindow) override {
    return NumberOut(DialogSlot::kShowProgressDialog, {Text(a), Number(window), Text(b), Text(c)},
                     dialogWindow);
  }
  HRESULT HideProgressDialog() override { return Take(DialogSlot::kHideProgressDialog, {}, {}).hr; }
  // The array is written only when writeOuts is set and bytes has a value; nullopt leaves the
  // caller's preset. Bytes("") yields a zero-length array, not a null one, because the copy is
  // skipped for empty data. If SafeArrayCreateVector returns null, null is stored.
  HRESULT UnicodeToMBCS(BSTR text, platform::SAFEARRAY** bytes) override {
    const BridgeAnswer answer = Take(DialogSlot::kUnicodeToMBCS, {Text(text)}, {Preset(bytes)});
    if (answer.writeOuts && answer.bytes) {
      const std::string& data = *answer.bytes;
      platform::SAFEARRAY* array = platform::SafeArrayCreateVector(
          platform::VT_UI1, 0, static_cast<platform::ULONG>(data.size()));
      if (array != nullptr && !data.empty()) std::memcpy(array->pvData, data.data(), data.size());
      *bytes = array;
    }
    return answer.hr;
  }

 private:
  // Single BSTR out; ok, finished and number are ignored.
  HRESULT TextOut(int slot, std::vector<std::wstring> args, BSTR* result) {
    const BridgeAnswer answer = Take(slot, std::move(args), {Preset(result)});
    if (answer.writeOuts) PutText(answer, result);
    return answer.hr;
  }
  // The result flag is programmed through the answer's ok field: BridgeAnswer(S_OK, std::nullopt,
  // 0) makes it 0.
  HRESULT FlagOut(int slot, std::vector<std::wstring> args, VARIANT_BOOL* result) {
    const BridgeAnswer answer = Take(slot, std::move(args), {Preset(result)});
    if (answer.writeOuts) *result = answer.ok;
    return answer.hr;
  }
  // The 64-bit out is programmed through number, as BridgeAnswer::Number builds it.
  HRESULT NumberOut(int slot, std::vector<std::wstring> args, std::int64_t* result) {
    const BridgeAnswer answer = Take(slot, std::move(args), {Preset(result)});
    if (answer.writeOuts) *result = answer.number;
    return answer.hr;
  }
};

// A version self-test object reporting a fixed text.
class VersionObject final : public platform::ComObject<TypesDll::DotNet::IVersionSelfTest> {
 public:
  VersionObject(const platform::IID& iid, std::wstring version)
      : ComObject(iid), version_(std::move(version)) {}
  // Records nothing and ignores any program; each call returns a fresh BSTR of the fixed text.
  HRESULT GetVersion(BSTR* version) override {
    *version =
        platform::SysAllocStringLen(version_.data(), static_cast<platform::UINT>(version_.size()));
    return platform::S_OK;
  }

 private:
  std::wstring version_;
};

// Fits each object type to the Make function pointer so the base constructor can make either kind.
template <class Object>
platform::IUnknown* MakeObject(const std::shared_ptr<FakeBridge::State>& state,
                               const platform::IID& iid) {
  return new Object(state, iid);
}

}  // namespace

// The lambda captures its own copies of the State pointer, the iid and make, so the provider's
// factory does not refer to the FakeBridge object itself.
FakeBridge::FakeBridge(const TypesDll::DotNet::BridgeObject& object, Make make)
    : state_(std::make_shared<State>()) {
  const platform::IID iid = object.iid;
  std::shared_ptr<State> state = state_;
  provider_ = std::make_unique<platform::ScopedClassProvider>(
      object.clsid, [state, iid, make](platform::IUnknown** made) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // A programmed failure returns before made is incremented. LackInterface makes the object
        // with kOtherInterface, so it answers to that id instead of the bridge's.
        if (state->creation != platform::S_OK) return state->creation;
        ++state->made;
        *made = make(state, state->lackInterface ? kOtherInterface : iid);
        return platform::S_OK;
      });
}

FakeBridge::~FakeBridge() = default;

// Wraps the fixed answer in a function that returns a copy of it for every call.
void FakeBridge::Answer(int slot, BridgeAnswer answer) {
  AnswerWith(slot, [answer](const BridgeCall&) { return answer; });
}

void FakeBridge::AnswerWith(int slot, std::function<BridgeAnswer(const BridgeCall&)> answer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers[slot] = std::move(answer);
}

void FakeBridge::FailCreation(platform::HRESULT hr) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->creation = hr;
}

void FakeBridge::LackInterface(bool lack) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->lackInterface = lack;
}

std::vector<BridgeCall> FakeBridge::Calls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->calls;
}

// Maps a locked snapshot from Calls, so the lock is not held while building the list.
std::vector<int> FakeBridge::Slots() const {
  std::vector<int> slots;
  for (const BridgeCall& call : Calls()) slots.push_back(call.slot);
  return slots;
}

int FakeBridge::ObjectsMade() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->made;
}

// Resets the object count as well as the record; the answers and the creation settings stay.
void FakeBridge::ClearCalls() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->calls.clear();
  state_->made = 0;
}

FakeGeneralBridge::FakeGeneralBridge()
    : FakeBridge(TypesDll::DotNet::kGeneralBridge, &MakeObject<GeneralObject>) {}

FakeDialogCaller::FakeDialogCaller()
    : FakeBridge(TypesDll::DotNet::kDialogCaller, &MakeObject<DialogObject>) {}

void FakeDialogCaller::CloseWaitDialogWhenValueSet() {
  // args[0] is the registry path and args[1] the value name. Fewer than two args, or a path not
  // starting with the exact, case-sensitive root, answers flag 0 at once.
  // "HKEY_CURRENT_USER\\Software\\X" gives key "Software\\X".
  AnswerWith(DialogSlot::kWaitDialogTillRegistrySet, [](const BridgeCall& call) {
    const std::wstring root = L"HKEY_CURRENT_USER\\";
    if (call.args.size() < 2 || call.args[0].compare(0, root.size(), root) != 0) {
      return BridgeAnswer(platform::S_OK, std::nullopt, 0);
    }
    // The bridge widened the narrow texts by the ANSI code page.
    const std::string key = TypesDll::Convert::UTF16ToMultiByte(call.args[0].c_str() + root.size());
    const std::string name = TypesDll::Convert::UTF16ToMultiByte(call.args[1].c_str());
    // Polls every 10 ms for up to one minute. Because ReadValue defaults to false, a missing value
    // keeps the loop waiting. It runs on the caller's thread without the fake's lock, as
    // State::Take arranges.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!TypesDll::Registry::ReadValue<bool>(key, name, false,
                                                TypesDll::Registry::getRegSamModifier())) {
      if (std::chrono::steady_clock::now() > limit) {
        return BridgeAnswer(platform::S_OK, std::nullopt, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return BridgeAnswer(platform::S_OK, std::nullopt, 1);
  });
}

// made_ is declared before provider_, so it is already set when the lambda copies the pointer. The
// factory and made() share one counter.
FakeVersionSelfTest::FakeVersionSelfTest(const TypesDll::DotNet::BridgeObject& object,
                                         std::wstring version)
    : provider_(object.clsid, [made = made_, iid = object.iid,
                               version = std::move(version)](platform::IUnknown** created) {
        ++*made;
        *created = new VersionObject(iid, version);
        return platform::S_OK;
      }) {}

// COM is initialised for each test on its thread; the destructor checks that every ComObject was
// released before uninitialising.
BridgeCallFixture::BridgeCallFixture() { platform::CoInitialize(nullptr); }

BridgeCallFixture::~BridgeCallFixture() {
  BOOST_TEST(platform::LiveComObjects() == 0);
  platform::CoUninitialize();
}

// The prefix is the text up to the tab, then 1 + 24 + 1 characters: for "1234\t…", the tab is at 4
// and the message starts at 30. A line without a tab, or one too short, is kept whole.
std::vector<std::string> BridgeCallFixture::LoggedMessages() const {
  std::vector<std::string> messages;
  for (const std::string& line : MainLines()) {
    // The prefix is the process id, a tab, the 24-character time and a blank.
    const std::size_t tab = line.find('\t');
    messages.push_back(tab == std::string::npos || line.size() < tab + 26 ? line
                                                                          : line.substr(tab + 26));
  }
  return messages;
}

}  // namespace tessaron_test
