/*
 * Implements the exported dialog calls. Each call goes through WithDialogCaller, which may first
 * wait for the .NET resources and then creates a fresh dialog object. It runs a lambda that turns
 * the arguments into Bstr values, calls one interface method and maps the HRESULT and out value
 * through TextOnSuccess or FlagOnSuccess. GuardBridgeCall turns any thrown error into the call's
 * failure value. InitResourcesForWPFLibrary does not wait and marks the resources ready on every
 * return path. Two atomics hold the progress dialog's state; only a main-thread show or hide
 * writes them.
 */
#include "Types/DotNet/DialogBridge.h"

#include <atomic>
#include <cstring>

#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/Thread.h"
#include "Types/DotNet/SelfTests.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/DotNet/internal/DialogBridge.h"

namespace TypesDll {
namespace DotNetDialogs {
namespace {

using namespace DotNet;
using platform::HRESULT;
using platform::S_OK;
using platform::VARIANT_BOOL;

// The progress dialog: shown or hidden, and the window value of the last
// successful show. Only the main thread writes them; any thread reads them,
// so both are atomic.
std::atomic<bool> progressDialogVisible{false};
// 0 until the first successful show; a hide leaves it as it was.
std::atomic<std::int64_t> progressDialogHWnd{0};

// How a call waits for the .NET resources before creating its object.
enum class Wait { kNo, kYes, kWithTimeOut };

// Prefixed to each Site name in the logged error, e.g. "TypesDll::DotNetDialogs::GanttDialog".
constexpr const char* kQualified = "TypesDll::DotNetDialogs::";

// Where a caught COM error is logged from: the function's name, and whether
// "()" follows it.
struct Site {
  const char* name;
  // Only WaitDialogTillRegistrySet passes false here.
  bool parentheses = true;
};

// Waits as `wait` says, then runs `call` with a fresh dialog object and gives
// its result; `failure` for an object without the interface, a COM error
// (logged for `site`) and a standard exception (dropped, the wait's time-out
// included).
template <class Result, class Call>
Result WithDialogCaller(Site site, Wait wait, Result failure, Call call) {
  // Whatever the wait or the call throws is caught here and turned into `failure`, so a wait that
  // times out also gives `failure`.
  return GuardBridgeCall(
      ComErrorSite{kQualified, site.name, site.parentheses}, failure, [&]() -> Result {
        // kNo skips the wait entirely; kWithTimeOut passes kResourceWaitTimeOutMs as the limit,
        // and kYes passes 0.
        if (wait != Wait::kNo) {
          WaitForDotNetResources(wait == Wait::kWithTimeOut ? kResourceWaitTimeOutMs : 0);
        }
        // The object lives only for this lambda; the ComPtr releases it before the guard returns.
        ComPtr<IDialogCaller> caller = CreateBridgeObject<IDialogCaller>(kDialogCaller);
        // An empty pointer means the object lacks the interface; no error is logged then.
        if (!caller) return failure;
        return call(*caller.get());
      });
}

// The rule of the calls answering a text: the text on S_OK (null: empty).
std::wstring TextOnSuccess(HRESULT hr, const Bstr& text) {
  // Only S_OK counts; any other code, a success code among them, gives the empty text.
  return hr == S_OK ? text.Wide() : std::wstring();
}

// The rule of the calls answering a flag: S_OK and the flag set.
bool FlagOnSuccess(HRESULT hr, VARIANT_BOOL flag) { return hr == S_OK && flag != 0; }

// The colour dialog's index of a language name, exact and case-sensitive.
int LanguageIndex(const std::string& language) {
  // The position in this list plus one is the index, so "Hungarian" is 1 and "Czech" is 8.
  static const char* const kLanguages[] = {"Hungarian", "German", "Italian", "Korean",
                                           "Polish",    "French", "Spanish", "Czech"};
  // The limit 8 is the array's length. For example "German" matches at i = 1 and gives 2, while
  // "german" matches nothing and gives 0.
  for (int i = 0; i < 8; ++i) {
    if (language == kLanguages[i]) return i + 1;
  }
  return 0;
}

// The version the dialog object reports when its assembly is ready.
constexpr std::int64_t kReadyVersion = 2026;

}  // namespace

// The marker is declared before the guard, so its destructor runs after GuardBridgeCall has
// returned, even when a handler below has run.
bool InitResourcesForWPFLibrary(const std::string& text) {
  // The waiting calls go on once this returns, on every path.
  struct MarkReadyOnReturn {
    ~MarkReadyOnReturn() { markDotNetResourcesReady(); }
  } markReady;
  static constexpr ComErrorSite kSite{kQualified, "InitResourcesForWPFLibrary"};
  // This form of the guard takes its own handlers, so the standard-exception text is logged here
  // as well.
  return GuardBridgeCall(
      false,
      [&] {
        ComPtr<IDialogCaller> caller = CreateBridgeObject<IDialogCaller>(kDialogCaller);
        if (!caller) {
          LogError(
              "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() - __uuidof(DialogCaller) not "
              "found!");
          return false;
        }
        const Bstr textArg = AnsiBstr(text);
        Bstr errors;
        VARIANT_BOOL ok = 0;
        // `errors` may be filled even when the call fails; it is logged in both cases.
        const HRESULT hr = caller->InitResourcesForWPFLibrary(textArg.get(), errors.Out(), &ok);
        if (hr != S_OK) {
          LogError(L"TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() failed! " +
                   errors.Wide());
          return false;
        }
        // A null text and a zero-length text both count as no errors.
        if (errors.get() != nullptr && platform::SysStringLen(errors.get()) > 0) {
          LogError(
              L"TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() result OK, but there are "
              L"some error(s): " +
              errors.Wide());
        }
        // A successful call that reports ok as 0 returns false and logs nothing unless there were
        // errors.
        return ok != 0;
      },
      [](const platform::ComError&) { LogComError(kSite); },
      [](const std::exception& error) {
        LogError(std::string(
                     "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary() - std::exception: ") +
                 error.what());
      });
}

std::wstring CallCalculatorDlg(const std::wstring& text, double value1, int number1, int number2,
                               double value2, double value3, std::int64_t window) {
  return WithDialogCaller(
      {"CallCalculatorDlg"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr textArg = WideBstr(text);
        Bstr result;
        const HRESULT hr = caller.CallCalculatorDlg(textArg.get(), value1, number1, number2, value2,
                                                    value3, window, result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring GanttDialog(std::int64_t window, const std::wstring& a, const std::wstring& b,
                         const std::wstring& c) {
  return WithDialogCaller({"GanttDialog"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
    const Bstr aArg = WideBstr(a);
    const Bstr bArg = WideBstr(b);
    const Bstr cArg = WideBstr(c);
    Bstr result;
    // The window goes to the object second, after `a`, not in the parameters' order.
    const HRESULT hr = caller.GanttDialog(aArg.get(), window, bArg.get(), cArg.get(), result.Out());
    return TextOnSuccess(hr, result);
  });
}

std::wstring CollisionPanel(std::int64_t window, const std::wstring& a, const std::wstring& b) {
  return WithDialogCaller(
      {"CollisionPanel"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr aArg = WideBstr(a);
        const Bstr bArg = WideBstr(b);
        Bstr result;
        // As with GanttDialog, the window sits between the two texts.
        const HRESULT hr = caller.CollisionPanel(aArg.get(), window, bArg.get(), result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring GetGanttDialogData(bool flag) {
  return WithDialogCaller(
      {"GetGanttDialogData"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        Bstr result;
        const HRESULT hr = caller.GetGanttDialogData(ToVariantBool(flag), result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring GanttDialogSetAnimationDate(const std::wstring& date) {
  return WithDialogCaller(
      {"GanttDialogSetAnimationDate"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr dateArg = WideBstr(date);
        Bstr result;
        const HRESULT hr = caller.GanttDialogSetAnimationDate(dateArg.get(), result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring StopGanttDialogAnimation() {
  return WithDialogCaller({"StopGanttDialogAnimation"}, Wait::kYes, std::wstring(),
                          [&](IDialogCaller& caller) {
                            Bstr result;
                            const HRESULT hr = caller.StopGanttDialogAnimation(result.Out());
                            return TextOnSuccess(hr, result);
                          });
}

std::wstring ColorDialog(const std::wstring& text, const std::string& language, int number,
                         std::int64_t window) {
  return WithDialogCaller({"ColorDialog"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
    const Bstr textArg = WideBstr(text);
    // The registry root is read afresh at each call.
    const Bstr rootArg = WideBstr(Registry::getRegistryRootW());
    Bstr result;
    // The object gets `number`, two zeros, the text, the language index, the root and the window,
    // in that order.
    const HRESULT hr = caller.ColorDialog(number, 0, 0, textArg.get(), LanguageIndex(language),
                                          rootArg.get(), window, result.Out());
    return TextOnSuccess(hr, result);
  });
}

std::wstring Cloud_SignIn(int number, const std::string& a) {
  return WithDialogCaller({"Cloud_SignIn"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
    const Bstr aArg = AnsiBstr(a);
    Bstr result;
    const HRESULT hr = caller.Cloud_SignIn(number, aArg.get(), result.Out());
    return TextOnSuccess(hr, result);
  });
}

bool Cloud_SignOut(const std::string& a) {
  return WithDialogCaller({"Cloud_SignOut"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    const Bstr aArg = AnsiBstr(a);
    VARIANT_BOOL result = 0;
    const HRESULT hr = caller.Cloud_SignOut(aArg.get(), &result);
    return FlagOnSuccess(hr, result);
  });
}

bool Cloud_UploadToCloud(int number, const std::string& a, const std::string& b,
                         const std::string& c, const std::string& d, bool flag) {
  return WithDialogCaller({"Cloud_UploadToCloud"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    const Bstr aArg = AnsiBstr(a);
    const Bstr bArg = AnsiBstr(b);
    const Bstr cArg = AnsiBstr(c);
    const Bstr dArg = AnsiBstr(d);
    VARIANT_BOOL result = 0;
    // The texts reach the object as c, a, d, b, not in the parameters' order.
    const HRESULT hr = caller.Cloud_UploadToCloud(number, cArg.get(), aArg.get(), dArg.get(),
                                                  bArg.get(), ToVariantBool(flag), &result);
    return FlagOnSuccess(hr, result);
  });
}

bool Cloud_IsUploadDialogOpened() {
  // The only call with a bounded wait: when the resources are not ready in time, the wait throws
  // and the guard gives false.
  return WithDialogCaller({"Cloud_IsUploadDialogOpened"}, Wait::kWithTimeOut, false,
                          [&](IDialogCaller& caller) {
                            VARIANT_BOOL result = 0;
                            const HRESULT hr = caller.Cloud_IsUploadDialogOpened(&result);
                            return FlagOnSuccess(hr, result);
                          });
}

void Cloud_CloseUploadDialog() {
  // The object's answer and the template's result are both discarded; `true` only gives the lambda
  // the bool type that `failure` has.
  WithDialogCaller({"Cloud_CloseUploadDialog"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    caller.Cloud_CloseUploadDialog();
    return true;
  });
}

bool Cloud_isLogged(int number, const std::string& a) {
  return WithDialogCaller({"Cloud_isLogged"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    const Bstr aArg = AnsiBstr(a);
    VARIANT_BOOL result = 0;
    const HRESULT hr = caller.Cloud_isLogged(number, aArg.get(), &result);
    return FlagOnSuccess(hr, result);
  });
}

std::wstring Cloud_BrowseAndDownload(int number, const std::string& a, const std::string& b) {
  return WithDialogCaller(
      {"Cloud_BrowseAndDownload"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr aArg = AnsiBstr(a);
        const Bstr bArg = AnsiBstr(b);
        Bstr result;
        const HRESULT hr =
            caller.Cloud_BrowseAndDownload(number, aArg.get(), bArg.get(), result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring GetResourceString(const std::wstring& key, int number) {
  return WithDialogCaller(
      {"GetResourceString"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr keyArg = WideBstr(key);
        Bstr result;
        const HRESULT hr = caller.GetResourceString(keyArg.get(), number, result.Out());
        return TextOnSuccess(hr, result);
      });
}

std::wstring TranslateResourceString(const std::wstring& first, const std::wstring& second) {
  return WithDialogCaller(
      {"TranslateResourceString"}, Wait::kYes, std::wstring(), [&](IDialogCaller& caller) {
        const Bstr firstArg = WideBstr(first);
        const Bstr secondArg = WideBstr(second);
        Bstr result;
        const HRESULT hr =
            caller.TranslateResourceString(firstArg.get(), secondArg.get(), result.Out());
        return TextOnSuccess(hr, result);
      });
}

bool isWPFInitialized(std::string& /*message*/) {
  const bool ready =
      WithDialogCaller({"isWPFInitialized"}, Wait::kNo, false, [&](IDialogCaller& caller) {
        std::int64_t version = 0;
        return caller.isWPFInitialized(&version) == S_OK && version == kReadyVersion;
      });
  if (!ready) return false;
  // The dialog object is released by now; the self test makes its own and
  // logs what it finds.
  std::string selfTestMessage;
  // The self test's message is dropped here and the caller's `message` stays as it was.
  return DotNetGeneral::SelfTestTSDOTNETDialogsDll(selfTestMessage);
}

int WaitDialogTillRegistrySet(const std::string& registryPath, const std::string& valueName,
                              const std::wstring& message, const std::wstring& title) {
  return WithDialogCaller(
      {"WaitDialogTillRegistrySet", false}, Wait::kYes, 0, [&](IDialogCaller& caller) {
        const Bstr pathArg = AnsiBstr(registryPath);
        const Bstr nameArg = AnsiBstr(valueName);
        const Bstr messageArg = WideBstr(message);
        const Bstr titleArg = WideBstr(title);
        VARIANT_BOOL result = 0;
        const HRESULT hr = caller.WaitDialogTillRegistrySet(
            pathArg.get(), nameArg.get(), messageArg.get(), titleArg.get(), &result);
        // Maps the flag to 1 or 0; every failure also gives 0.
        return FlagOnSuccess(hr, result) ? 1 : 0;
      });
}

void ShowProgressDialog(std::int64_t window, const std::wstring& a, const std::wstring& b,
                        const std::wstring& c) {
  // Off the main thread nothing happens: no wait and no object.
  if (!Thread::IsInMainThread()) return;
  WithDialogCaller({"ShowProgressDialog"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    const Bstr aArg = WideBstr(a);
    const Bstr bArg = WideBstr(b);
    const Bstr cArg = WideBstr(c);
    std::int64_t dialogWindow = 0;
    if (caller.ShowProgressDialog(aArg.get(), window, bArg.get(), cArg.get(), &dialogWindow) !=
        S_OK) {
      // A failing show leaves the state unchanged.
      return false;
    }
    // The window is stored before the visible flag; with these sequentially consistent stores, a
    // reader that sees the flag true also sees this show's window.
    progressDialogHWnd = dialogWindow;
    progressDialogVisible = true;
    return true;
  });
}

void HideProgressDialog() {
  // While no dialog is marked visible, nothing waits and no object is created.
  if (!Thread::IsInMainThread() || !progressDialogVisible) return;
  WithDialogCaller({"HideProgressDialog"}, Wait::kYes, false, [&](IDialogCaller& caller) {
    if (caller.HideProgressDialog() != S_OK) return false;
    // Only the visible flag changes; GetProgressDialogHWnd keeps giving the last shown window.
    progressDialogVisible = false;
    return true;
  });
}

std::int64_t GetProgressDialogHWnd() { return progressDialogHWnd; }

bool IsProgressDialogVisible() { return progressDialogVisible; }

std::wstring ConvertBSTRToWstring(platform::BSTR text) {
  // The owner takes `text` before anything can throw, so its destructor frees it on every path.
  Bstr owner;
  *owner.Out() = text;  // freed when the owner goes, on every path
  return GuardBridgeCall(ComErrorSite{kQualified, "ConvertBSTRToWstring", false}, std::wstring(),
                         [&owner] { return owner.Wide(); });
}

namespace detail {
void ResetProgressDialogState() {
  // Both atomics go back to their starting values, as before any show.
  progressDialogVisible = false;
  progressDialogHWnd = 0;
}
}  // namespace detail

}  // namespace DotNetDialogs

namespace DotNetConvert {
namespace {

// Owns one array; destroys it when it goes.
struct ArrayOwner {
  // Null until the call fills it; the destructor frees whatever array is there on every return
  // path.
  platform::SAFEARRAY* array = nullptr;
  ~ArrayOwner() {
    if (array != nullptr) platform::SafeArrayDestroy(array);
  }
};

}  // namespace

std::string UnicodeToMBCS(const std::wstring& text) {
  using namespace DotNet;
  // Does not wait for the resources, unlike most of the dialog calls.
  return GuardBridgeCall(
      ComErrorSite{"TypesDll::DotNetConvert::", "UnicodeToMBCS"}, std::string(), [&] {
        ComPtr<IDialogCaller> caller = CreateBridgeObject<IDialogCaller>(kDialogCaller);
        if (!caller) return std::string();
        const Bstr textArg = WideBstr(text);
        ArrayOwner bytes;
        const platform::HRESULT hr = caller->UnicodeToMBCS(textArg.get(), &bytes.array);
        // A missing array, or one with no dimension, gives empty before `rgsabound` is read.
        if (hr != platform::S_OK || bytes.array == nullptr || bytes.array->cDims < 1) {
          return std::string();
        }
        // The element count of the first dimension is taken as the byte count.
        const platform::ULONG count = bytes.array->rgsabound[0].cElements;
        if (count == 0 || bytes.array->pvData == nullptr) return std::string();
        const char* data = static_cast<const char*>(bytes.array->pvData);
        // The text ends at the first zero byte, or with the array.
        const void* zero = std::memchr(data, 0, count);
        return std::string(data, zero == nullptr ? count : static_cast<const char*>(zero) - data);
      });
}

// The argument is ignored.
std::wstring MBCSToUnicode(const std::wstring& /*text*/) { return std::wstring(); }

}  // namespace DotNetConvert
}  // namespace TypesDll
