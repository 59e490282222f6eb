/*
 * Creates and runs bridge COM objects, moves texts between std strings and BSTR owners, formats
 * the logged text of a caught COM error, and keeps the process-wide flag that releases callers
 * waiting for the .NET resources. markDotNetResourcesReady raises that flag,
 * WaitForDotNetResources polls it, and the detail reset lowers it again. Bstr construction throws
 * a COM error on failure rather than handing back a null text.
 */
#include "Types/DotNet/internal/BridgeObjects.h"

#include <cstring>

#include "Types/Base/TextLog.h"
#include "Types/Base/Thread.h"
#include "Types/Platform/CodePage.h"

namespace TypesDll {
namespace DotNet {

// Starts false; set by markDotNetResourcesReady, read by the waits, and cleared only by the detail
// reset.
std::atomic<bool> dotNetResourcesReady{false};

platform::HRESULT CreateObject(const BridgeObject& object, void** result) {
  *result = nullptr;
  ComPtr<platform::IUnknown> unknown;
  platform::HRESULT hr = platform::CoCreateInstance(object.clsid, nullptr, platform::CLSCTX_ALL,
                                                    platform::IID_IUnknown, unknown.Out());
  if (platform::FAILED(hr)) {
    unknown.Detach();  // a failing creation hands over no reference
    return hr;
  }
  // The object is put into its running state before the interface is asked for; on failure
  // `unknown` still releases the reference it holds.
  hr = platform::OleRun(unknown.get());
  if (platform::FAILED(hr)) return hr;
  hr = unknown->QueryInterface(object.iid, result);
  // A failed query leaves `*result` null, whatever the object wrote there.
  if (platform::FAILED(hr)) *result = nullptr;
  return hr;
}

std::wstring Bstr::Wide() const {
  // The length comes from SysStringLen, so embedded zero characters are kept; a null text gives
  // the empty string.
  return text_ == nullptr ? std::wstring() : std::wstring(text_, platform::SysStringLen(text_));
}

std::string Bstr::Ansi() const {
  return text_ == nullptr ? std::string()
                          : platform::Utf16ToAnsi(text_, platform::SysStringLen(text_));
}

Bstr WideBstr(const std::wstring& text) {
  Bstr result;
  // A text longer than a UINT can count throws instead of being cut short; for example 2^32
  // characters would otherwise wrap to 0.
  if (text.size() > 0xFFFFFFFFu) platform::ThrowComError(platform::E_OUTOFMEMORY);
  result.text_ = platform::SysAllocStringLen(text.data(), static_cast<platform::UINT>(text.size()));
  // A null allocation throws, so every Bstr this returns holds an allocated string, even for an
  // empty text.
  if (result.text_ == nullptr) platform::ThrowComError(platform::E_OUTOFMEMORY);
  return result;
}

Bstr AnsiBstr(const char* text, std::size_t size) {
  // A null pointer gives a null Bstr, which differs from the allocated empty string an empty text
  // gets.
  if (text == nullptr) return Bstr();
  return WideBstr(platform::AnsiToUtf16(text, size));
}

Bstr AnsiBstr(const std::string& text) { return AnsiBstr(text.data(), text.size()); }

Bstr AnsiBstr(const char* text) { return AnsiBstr(text, text == nullptr ? 0 : std::strlen(text)); }

std::string ComErrorMessage(const std::string& qualifiedName) {
  return "A _com_error exception caught in " + qualifiedName + "()";
}

void LogComError(const ComErrorSite& site) {
  const std::string name = std::string(site.scope) + site.name;
  // For scope "TypesDll::DotNetDialogs::" and name "X", this logs "A _com_error exception caught
  // in TypesDll::DotNetDialogs::X()", or the same text without "()" when `parentheses` is false.
  LogError(site.parentheses ? ComErrorMessage(name) : "A _com_error exception caught in " + name);
}

// Calling it again is harmless; the flag only ever goes to true here.
void markDotNetResourcesReady() { dotNetResourcesReady.exchange(true); }

void WaitForDotNetResources(std::int64_t timeOutMs) {
  Thread::WaitForAtomicBool wait;
  wait.name = ".NET resource init";
  wait.pollIntervalMs = 100;
  wait.flag = &dotNetResourcesReady;
  wait.warnAfterMs = 10000;
  // The caller's time-out is handed on as the limit after which the wait throws.
  wait.throwAfterMs = timeOutMs;
  wait.Start();
  wait.Report(true);
}

namespace detail {
// Waiting calls block again until the next mark.
void ResetDotNetResourcesReady() { dotNetResourcesReady = false; }
}  // namespace detail

}  // namespace DotNet
}  // namespace TypesDll
