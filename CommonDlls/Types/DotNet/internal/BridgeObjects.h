// What every .NET bridge call shares: the COM objects of the assemblies with
// their class and interface identifiers, the creation of one object per call,
// owners that release interface pointers and BSTRs on every path, the
// conversion of arguments and results, the failure rule with the log text of
// a caught COM error, and the readiness flag of the .NET resources with its
// wait.
//
// Internal to Types. Bridge functions never initialise COM: the calling
// thread must have done so. Nothing here is cached; each call owns what it
// creates.
#ifndef TYPES_DOTNET_INTERNAL_BRIDGEOBJECTS_H_
#define TYPES_DOTNET_INTERNAL_BRIDGEOBJECTS_H_

#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/Com.h"

namespace TypesDll {
namespace DotNet {

// A class identifier and the identifier of the interface the system uses.
struct BridgeObject {
  platform::CLSID clsid;
  platform::IID iid;
};

constexpr BridgeObject kGeneralBridge{
    platform::GuidFromRegistryText("{5957C336-D617-482A-9422-0F60B67CD43A}"),
    platform::GuidFromRegistryText("{B15DFA3B-024E-4B16-BBAA-2C02CCDEDB26}")};
constexpr BridgeObject kDialogCaller{
    platform::GuidFromRegistryText("{0EA252BB-4EF3-41AA-808E-F1706E0194C8}"),
    platform::GuidFromRegistryText("{46E2F5C5-2EB2-4B57-8BDA-95E250C87BB7}")};
constexpr BridgeObject kDialogsSelfTest{
    platform::GuidFromRegistryText("{9E230C82-AEE7-4B61-8A89-BC1405CA2748}"),
    platform::GuidFromRegistryText("{697F86E5-42C1-4E83-8237-1877B1EDC438}")};
constexpr BridgeObject kFTPUploader{
    platform::GuidFromRegistryText("{902958BF-8125-4A68-87CC-7BD8B73AA741}"),
    platform::GuidFromRegistryText("{5A84DE29-0040-3DCA-BE54-0A51CFB1102B}")};
constexpr BridgeObject kDotNet2SelfTest{
    platform::GuidFromRegistryText("{08FCE353-CE54-41EA-9982-80C13ED83DBB}"),
    platform::GuidFromRegistryText("{28E86589-6E41-3806-A06D-18057A927F6D}")};

// The interfaces, their methods in slot order from slot 7. Methods of an
// assembly that the system never calls are kept under placeholder names so
// the called ones keep their slots.

// FTPUploader: slot 8 adds one file to the upload list, slot 11 uploads the
// list and writes the assembly's result code.
class IFTPUploader : public platform::IDispatch {
 public:
  virtual platform::HRESULT NotCalled7() = 0;
  virtual platform::HRESULT AddFile(platform::BSTR path) = 0;
  virtual platform::HRESULT NotCalled9() = 0;
  virtual platform::HRESULT NotCalled10() = 0;
  virtual platform::HRESULT UploadFiles(platform::BSTR remote, platform::BSTR account,
                                        platform::BSTR password, platform::BSTR protocol,
                                        platform::VARIANT_BOOL flag1, platform::VARIANT_BOOL flag2,
                                        platform::LONG* result) = 0;

 protected:
  ~IFTPUploader() = default;
};

// DotNet2SelfTest and DialogsSelfTest: slot 7 gives the assembly's version
// text.
class IVersionSelfTest : public platform::IDispatch {
 public:
  virtual platform::HRESULT GetVersion(platform::BSTR* version) = 0;

 protected:
  ~IVersionSelfTest() = default;
};

// GeneralBridge: translation, the vectorising job and the read requests of
// the data dictionary. Each call that answers gives its reply text and an ok
// flag after its arguments; integers are 32-bit.
class IGeneralBridge : public platform::IDispatch {
 public:
  using BSTR = platform::BSTR;
  using VARIANT_BOOL = platform::VARIANT_BOOL;
  using HRESULT = platform::HRESULT;

  virtual HRESULT DeepLTranslate(BSTR text, BSTR targetLanguage, VARIANT_BOOL flag, BSTR serviceKey,
                                 BSTR* translation, VARIANT_BOOL* ok) = 0;  // 7
  virtual HRESULT StartVectorize(BSTR first, BSTR second, BSTR third, BSTR* reply,
                                 VARIANT_BOOL* ok) = 0;  // 8
  virtual HRESULT IsVectorizeFinished(BSTR text, VARIANT_BOOL* finished, BSTR* reply,
                                      VARIANT_BOOL* ok) = 0;  // 9
  virtual HRESULT StopVectorize() = 0;                        // 10
  virtual HRESULT GetDictionary(BSTR uri, VARIANT_BOOL includeTestDictionaries, int offset,
                                int limit, BSTR* reply, VARIANT_BOOL* ok) = 0;  // 11
  virtual HRESULT GetDictionaryProperties(BSTR uri, BSTR searchText, int offset, int limit,
                                          BSTR languageCode, BSTR* reply,
                                          VARIANT_BOOL* ok) = 0;  // 12
  virtual HRESULT GetDictionaryClasses(BSTR uri, VARIANT_BOOL flag, BSTR text1, BSTR searchText,
                                       BSTR text2, int offset, int limit, BSTR languageCode,
                                       BSTR* reply, VARIANT_BOOL* ok) = 0;  // 13
  virtual HRESULT GetClass(BSTR uri, VARIANT_BOOL flag1, VARIANT_BOOL flag2, VARIANT_BOOL flag3,
                           BSTR languageCode, BSTR* reply, VARIANT_BOOL* ok) = 0;  // 14
  virtual HRESULT GetClassProperties(BSTR uri, BSTR text1, BSTR text2, BSTR searchText, int offset,
                                     int limit, BSTR languageCode, BSTR* reply,
                                     VARIANT_BOOL* ok) = 0;  // 15
  virtual HRESULT GetProperty(BSTR uri, BSTR languageCode, BSTR* reply,
                              VARIANT_BOOL* ok) = 0;  // 16
  virtual HRESULT GetPropertyValue(BSTR uri, BSTR languageCode, BSTR* reply,
                                   VARIANT_BOOL* ok) = 0;  // 17
  virtual HRESULT SearchText(BSTR searchText, BSTR text, BSTR dictionaryUri, BSTR* reply,
                             VARIANT_BOOL* ok) = 0;  // 18

 protected:
  ~IGeneralBridge() = default;
};

// DialogCaller: the dialogs, cloud calls, resource texts, wait and progress
// dialogs of the dialog assembly, and its wide-to-narrow conversion. Window
// and host values are 64-bit, other integers 32-bit.
class IDialogCaller : public platform::IDispatch {
 public:
  using BSTR = platform::BSTR;
  using VARIANT_BOOL = platform::VARIANT_BOOL;
  using HRESULT = platform::HRESULT;

  virtual HRESULT CallCalculatorDlg(BSTR text, double value1, int number1, int number2,
                                    double value2, double value3, std::int64_t window,
                                    BSTR* result) = 0;  // 7
  virtual HRESULT GanttDialog(BSTR a, std::int64_t window, BSTR b, BSTR c,
                              BSTR* result) = 0;                                          // 8
  virtual HRESULT CollisionPanel(BSTR a, std::int64_t window, BSTR b, BSTR* result) = 0;  // 9
  virtual HRESULT GetGanttDialogData(VARIANT_BOOL flag, BSTR* result) = 0;                // 10
  virtual HRESULT GanttDialogSetAnimationDate(BSTR date, BSTR* result) = 0;               // 11
  virtual HRESULT StopGanttDialogAnimation(BSTR* result) = 0;                             // 12
  virtual HRESULT ColorDialog(int number, int zero1, int zero2, BSTR text, int languageIndex,
                              BSTR registryRoot, std::int64_t window, BSTR* result) = 0;  // 13
  virtual HRESULT Cloud_SignIn(int number, BSTR a, BSTR* result) = 0;                     // 14
  virtual HRESULT Cloud_SignOut(BSTR a, VARIANT_BOOL* result) = 0;                        // 15
  virtual HRESULT Cloud_UploadToCloud(int number, BSTR c, BSTR a, BSTR d, BSTR b, VARIANT_BOOL flag,
                                      VARIANT_BOOL* result) = 0;                          // 16
  virtual HRESULT Cloud_IsUploadDialogOpened(VARIANT_BOOL* result) = 0;                   // 17
  virtual HRESULT Cloud_CloseUploadDialog() = 0;                                          // 18
  virtual HRESULT Cloud_isLogged(int number, BSTR a, VARIANT_BOOL* result) = 0;           // 19
  virtual HRESULT Cloud_BrowseAndDownload(int number, BSTR a, BSTR b, BSTR* result) = 0;  // 20
  virtual HRESULT InitResourcesForWPFLibrary(BSTR text, BSTR* errors,
                                             VARIANT_BOOL* ok) = 0;                    // 21
  virtual HRESULT GetResourceString(BSTR key, int number, BSTR* result) = 0;           // 22
  virtual HRESULT TranslateResourceString(BSTR first, BSTR second, BSTR* result) = 0;  // 23
  virtual HRESULT isWPFInitialized(std::int64_t* version) = 0;                         // 24
  virtual HRESULT WaitDialogTillRegistrySet(BSTR registryPath, BSTR valueName, BSTR message,
                                            BSTR title, VARIANT_BOOL* result) = 0;  // 25
  virtual HRESULT ShowProgressDialog(BSTR a, std::int64_t window, BSTR b, BSTR c,
                                     std::int64_t* dialogWindow) = 0;         // 26
  virtual HRESULT HideProgressDialog() = 0;                                   // 27
  virtual HRESULT UnicodeToMBCS(BSTR text, platform::SAFEARRAY** bytes) = 0;  // 28

 protected:
  ~IDialogCaller() = default;
};

// Owns one reference of an interface pointer; releases it when it goes.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // The place QueryInterface fills; the pointer must be empty.
  void** Out() { return reinterpret_cast<void**>(&pointer_); }
  // Gives up the pointer without releasing it.
  Interface* Detach() { return std::exchange(pointer_, nullptr); }

 private:
  Interface* pointer_ = nullptr;
};

// The creation steps of every bridge call: CoCreateInstance (no outer
// object, CLSCTX_ALL, IUnknown), then OleRun, then QueryInterface for the
// object's interface, each only when the one before succeeded; the IUnknown
// is released in any case. Gives the first failing code (S_OK on success,
// *object then holding one reference; null otherwise).
platform::HRESULT CreateObject(const BridgeObject& object, void** result);
// CreateObject with the bridge's failure rule: E_NOINTERFACE gives an empty
// pointer silently; every other failure throws platform::ComError with its
// code.
template <class Interface>
ComPtr<Interface> CreateBridgeObject(const BridgeObject& object) {
  ComPtr<Interface> result;
  const platform::HRESULT hr = CreateObject(object, result.Out());
  if (platform::FAILED(hr) && hr != platform::E_NOINTERFACE) platform::ThrowComError(hr);
  return result;
}

// Owns one BSTR; frees it when it goes.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ~Bstr() { platform::SysFreeString(text_); }

  platform::BSTR get() const { return text_; }
  // The place an out parameter fills; the string must be empty.
  platform::BSTR* Out() { return &text_; }
  // The text (null: empty) as wide text, or through the ANSI code page.
  std::wstring Wide() const;
  std::string Ansi() const;

 private:
  friend Bstr WideBstr(const std::wstring& text);
  friend Bstr AnsiBstr(const char* text, std::size_t size);
  platform::BSTR text_ = nullptr;
};

// Arguments: a copy of wide text; narrow text through the ANSI code page
// (every byte, zero bytes too; a null text gives the null BSTR, the empty
// text). A failed allocation throws platform::ComError(E_OUTOFMEMORY).
Bstr WideBstr(const std::wstring& text);
Bstr AnsiBstr(const char* text, std::size_t size);
Bstr AnsiBstr(const std::string& text);
Bstr AnsiBstr(const char* text);

// A flag as the bridge passes it: 1 or 0, not VARIANT_TRUE.
constexpr platform::VARIANT_BOOL ToVariantBool(bool value) { return value ? 1 : 0; }

// "A _com_error exception caught in " + qualified name + "()".
std::string ComErrorMessage(const std::string& qualifiedName);

// Where a bridge function logs a caught COM error from: "A _com_error
// exception caught in " + scope + name, and "()" unless the function's text
// goes without.
struct ComErrorSite {
  const char* scope;
  const char* name;
  bool parentheses = true;
};
// Logs that text through LogError.
void LogComError(const ComErrorSite& site);

// The failure rule of every bridge function, in one place: runs `body` and
// gives its result; a COM error is handed to `onComError` and a standard
// exception to `onException`, and the function gives `failure`. Nothing
// leaves it: an exception raised while a handler reports (memory lacking for
// the message among them) gives `failure` as well. Which exceptions end the
// call here is the guard's to say (OrOnExceptionReporting): called inside
// another guarded operation, running out of memory goes on, unreported, to
// that operation's guard.
template <class Result, class Body, class OnComError, class OnException>
Result GuardBridgeCall(Result failure, Body&& body, OnComError&& onComError,
                       OnException&& onException) {
  const auto report = [&] {
    try {
      throw;
    } catch (const platform::ComError& error) {
      onComError(error);
    } catch (const std::exception& error) {
      onException(error);
    }
  };
  return ::TypesDll::internal::OrOnExceptionReporting(std::move(failure), std::forward<Body>(body),
                                                      report);
}

// The rule as most bridge functions have it: a COM error logged with the
// text of `site`, a standard exception dropped without a message.
template <class Result, class Body>
Result GuardBridgeCall(const ComErrorSite& site, Result failure, Body&& body) {
  return GuardBridgeCall(
      std::move(failure), std::forward<Body>(body),
      [&site](const platform::ComError&) { LogComError(site); }, [](const std::exception&) {});
}

// The readiness of the .NET resources: false at load, set to true once the
// resource initialisation of the dialog assembly has returned, never set back.
extern std::atomic<bool> dotNetResourcesReady;
// Sets the flag by an atomic exchange; any thread.
void markDotNetResourcesReady();

// The time-out of the one dialog call that gives up waiting.
constexpr std::int64_t kResourceWaitTimeOutMs = 10000;
// Blocks the calling thread until the flag is true: polls every 100 ms as
// ".NET resource init", warns once past 10000 ms, and with `timeOutMs` above
// 0 throws std::runtime_error("Time out") once the wait is longer; then
// reports the wait's length. Holds no lock.
void WaitForDotNetResources(std::int64_t timeOutMs);

namespace detail {
// Sets the flag back to false, as at load. For tests.
void ResetDotNetResourcesReady();
}  // namespace detail

}  // namespace DotNet
}  // namespace TypesDll

#endif  // TYPES_DOTNET_INTERNAL_BRIDGEOBJECTS_H_
