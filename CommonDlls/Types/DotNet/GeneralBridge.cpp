/*
 * Wraps each method of the general bridge object in an exported function that creates the object,
 * converts the arguments to BSTRs, makes one call and turns the status, ok flag and reply into a
 * bool and an out value. WithBridge supplies the creation and the shared failure rule.
 * DictionaryRead adds the reply-and-ok handling, through DictionaryReply, that the data-dictionary
 * reads share. GetDictionary repeats those steps by hand so that it can log a failing status and
 * standard exceptions. detectDotnetCore shares only the guard and reads the registry instead of
 * calling an object.
 */
#include "Types/DotNet/GeneralBridge.h"

#include <cstring>

#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/DotNet/internal/BridgeObjects.h"

namespace TypesDll {
namespace DotNetGeneral {
namespace {

using namespace DotNet;
using platform::BSTR;
using platform::S_OK;
using platform::VARIANT_BOOL;

// This is the scope half of every ComErrorSite here; the function name given beside it completes
// the logged text.
constexpr const char* kQualified = "TypesDll::DotNetGeneral::";

// Runs `call` with a fresh general bridge object and gives its result;
// false for an object without the interface, a COM error (logged under
// `name`) and a standard exception (dropped).
template <class Call>
bool WithBridge(const char* name, Call call) {
  return GuardBridgeCall(ComErrorSite{kQualified, name}, false, [&] {
    ComPtr<IGeneralBridge> bridge = CreateBridgeObject<IGeneralBridge>(kGeneralBridge);
    // The && short-circuits: an object without the interface yields false before `call` runs. The
    // ComPtr releases the object only after `call` has returned.
    return bridge && call(*bridge.get());
  });
}

// The result rule of the data-dictionary reads: on S_OK the reply is written
// whenever the object gave one and the result is the object's ok flag.
bool DictionaryReply(platform::HRESULT hr, const Bstr& text, platform::VARIANT_BOOL ok,
                     std::wstring& reply) {
  if (hr != S_OK) return false;
  // A reply is written even when ok is 0. A null BSTR leaves the caller's string untouched rather
  // than clearing it.
  if (text.get() != nullptr) reply = text.Wide();
  return ok != 0;
}

// One data-dictionary read: `call` passes its arguments (BSTR copies that
// live until the call has returned) and the places of the reply and the ok
// flag to its slot.
template <class Call>
bool DictionaryRead(const char* name, std::wstring& reply, Call call) {
  return WithBridge(name, [&](IGeneralBridge& bridge) {
    // `result` starts null and is freed by its Bstr on every path, including an exception thrown
    // from `call`.
    Bstr result;
    // This starts at 0, so an object that never writes the flag reads as not ok.
    VARIANT_BOOL ok = 0;
    const platform::HRESULT hr = call(bridge, result.Out(), &ok);
    return DictionaryReply(hr, result, ok, reply);
  });
}

}  // namespace

bool DeepLTranslate(const std::wstring& text, const std::wstring& targetLanguage, bool flag,
                    const std::wstring& serviceKey, std::wstring& translation) {
  return WithBridge("DeepLTranslat", [&](IGeneralBridge& bridge) {
    const Bstr textArg = WideBstr(text);
    const Bstr languageArg = WideBstr(targetLanguage);
    const Bstr keyArg = WideBstr(serviceKey);
    Bstr result;
    platform::VARIANT_BOOL ok = 0;
    const platform::HRESULT hr = bridge.DeepLTranslate(
        textArg.get(), languageArg.get(), ToVariantBool(flag), keyArg.get(), result.Out(), &ok);
    // Unlike the dictionary reads, the translation is written only when the status is S_OK and ok
    // is set. A null result then gives an empty translation.
    if (hr != S_OK || ok == 0) return false;
    translation = result.Wide();
    return true;
  });
}

bool VectorizerAI_API_StartVectorize(const std::wstring& first, const std::wstring& second,
                                     const std::wstring& third, std::string& reply) {
  return WithBridge("VectorizerAI_API_StartVectorize", [&](IGeneralBridge& bridge) {
    const Bstr firstArg = WideBstr(first);
    const Bstr secondArg = WideBstr(second);
    const Bstr thirdArg = WideBstr(third);
    Bstr result;
    platform::VARIANT_BOOL ok = 0;
    const platform::HRESULT hr =
        bridge.StartVectorize(firstArg.get(), secondArg.get(), thirdArg.get(), result.Out(), &ok);
    if (hr != S_OK || ok == 0) return false;
    // This is the only reply narrowed to a std::string; the other calls keep the object's text
    // wide.
    reply = result.Ansi();
    return true;
  });
}

bool VectorizerAI_API_IsVectorizeFinished(const std::string& text, bool& finished,
                                          std::wstring& reply) {
  return WithBridge("VectorizerAI_API_IsVectorizeFinished", [&](IGeneralBridge& bridge) {
    const Bstr textArg = AnsiBstr(text);
    platform::VARIANT_BOOL done = 0;
    Bstr result;
    platform::VARIANT_BOOL ok = 0;
    const platform::HRESULT hr =
        bridge.IsVectorizeFinished(textArg.get(), &done, result.Out(), &ok);
    if (hr != S_OK || ok == 0) return false;
    // The text is made before either out value is written: a reply that
    // cannot be had leaves both as the caller gave them.
    const bool answered = result.get() != nullptr;
    std::wstring text = answered ? result.Wide() : std::wstring();
    // `finished` is set whenever the call succeeded with ok. When no text came, `reply` keeps the
    // caller's value.
    finished = done != 0;
    if (answered) reply.swap(text);
    return true;
  });
}

bool VectorizerAI_API_StopVectorize() {
  // The method has no ok flag or reply, so the status alone decides. The lambda captures nothing.
  return WithBridge("VectorizerAI_API_StopVectorize",
                    [](IGeneralBridge& bridge) { return bridge.StopVectorize() == S_OK; });
}

// The one call that also logs a failing result and a standard exception.
bool bSDD_API_GetDictionary(const std::wstring& uri, bool includeTestDictionaries, int offset,
                            int limit, std::wstring& reply) {
  // This is static so that the capture-less COM handler can name it. Its text matches what
  // WithBridge would log for this name.
  static constexpr ComErrorSite kSite{kQualified, "bSDD_API_GetDictionary"};
  // This uses the four-argument guard directly instead of WithBridge, because it needs its own
  // handler that logs standard exceptions.
  return GuardBridgeCall(
      false,
      [&] {
        ComPtr<IGeneralBridge> bridge = CreateBridgeObject<IGeneralBridge>(kGeneralBridge);
        if (!bridge) return false;
        const Bstr uriArg = WideBstr(uri);
        Bstr result;
        platform::VARIANT_BOOL ok = 0;
        const platform::HRESULT hr = bridge->GetDictionary(
            uriArg.get(), ToVariantBool(includeTestDictionaries), offset, limit, result.Out(), &ok);
        // `hr` is printed through std::to_string as a signed number; for example, E_FAIL
        // (0x80004005) appears as -2147467259.
        if (hr != S_OK) {
          LogError(
              "TypesDll::DotNetGeneral::bSDD_API_GetDictionary(): bSDD_API_GetDictionary call "
              "failed: " +
              std::to_string(hr));
          return false;
        }
        // `hr` is S_OK here, so only the reply and the ok flag decide the result.
        return DictionaryReply(hr, result, ok, reply);
      },
      [](const platform::ComError&) { LogComError(kSite); },
      [](const std::exception&) {
        LogError("An exception caught in TypesDll::DotNetGeneral::bSDD_API_GetDictionary()");
      });
}

bool bSDD_API_GetDictionaryProperties(const std::wstring& uri, const std::wstring& searchText,
                                      int offset, int limit, const std::wstring& languageCode,
                                      std::wstring& reply) {
  // The WideBstr temporaries built in the argument list live until the end of the full expression.
  // Each BSTR therefore stays valid for the whole call and is freed right after it.
  return DictionaryRead("bSDD_API_GetDictionaryProperties", reply,
                        [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
                          return bridge.GetDictionaryProperties(
                              WideBstr(uri).get(), WideBstr(searchText).get(), offset, limit,
                              WideBstr(languageCode).get(), result, ok);
                        });
}

bool bSDD_API_GetDictionaryClasses(const std::wstring& uri, bool flag, const std::wstring& text1,
                                   const std::wstring& searchText, const std::wstring& text2,
                                   int offset, int limit, const std::wstring& languageCode,
                                   std::wstring& reply) {
  // The argument order must match slot 13 of IGeneralBridge exactly. The bool goes as 1 or 0, and
  // offset and limit pass unchanged.
  return DictionaryRead("bSDD_API_GetDictionaryClasses", reply,
                        [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
                          return bridge.GetDictionaryClasses(
                              WideBstr(uri).get(), ToVariantBool(flag), WideBstr(text1).get(),
                              WideBstr(searchText).get(), WideBstr(text2).get(), offset, limit,
                              WideBstr(languageCode).get(), result, ok);
                        });
}

bool bSDD_API_GetClass(const std::wstring& uri, bool flag1, bool flag2, bool flag3,
                       const std::wstring& languageCode, std::wstring& reply) {
  return DictionaryRead(
      "bSDD_API_GetClass", reply, [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
        // The three flags keep their positions; swapping two of them here would silently change
        // the request.
        return bridge.GetClass(WideBstr(uri).get(), ToVariantBool(flag1), ToVariantBool(flag2),
                               ToVariantBool(flag3), WideBstr(languageCode).get(), result, ok);
      });
}

bool bSDD_API_GetClassProperties(const std::wstring& uri, const std::wstring& text1,
                                 const std::wstring& text2, const std::wstring& searchText,
                                 int offset, int limit, const std::wstring& languageCode,
                                 std::wstring& reply) {
  return DictionaryRead("bSDD_API_GetClassProperties", reply,
                        [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
                          // The three texts before searchText go in the given order: uri, text1,
                          // text2.
                          return bridge.GetClassProperties(
                              WideBstr(uri).get(), WideBstr(text1).get(), WideBstr(text2).get(),
                              WideBstr(searchText).get(), offset, limit,
                              WideBstr(languageCode).get(), result, ok);
                        });
}

bool bSDD_API_GetProperty(const std::wstring& uri, const std::wstring& languageCode,
                          std::wstring& reply) {
  return DictionaryRead(
      "bSDD_API_GetProperty", reply, [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
        // This read and the two below take only text arguments besides the reply and the ok flag.
        return bridge.GetProperty(WideBstr(uri).get(), WideBstr(languageCode).get(), result, ok);
      });
}

bool bSDD_API_GetPropertyValue(const std::wstring& uri, const std::wstring& languageCode,
                               std::wstring& reply) {
  return DictionaryRead("bSDD_API_GetPropertyValue", reply,
                        [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
                          return bridge.GetPropertyValue(WideBstr(uri).get(),
                                                         WideBstr(languageCode).get(), result, ok);
                        });
}

bool bSDD_API_SearchText(const std::wstring& searchText, const std::wstring& text,
                         const std::wstring& dictionaryUri, std::wstring& reply) {
  return DictionaryRead("bSDD_API_SearchText", reply,
                        [&](IGeneralBridge& bridge, BSTR* result, VARIANT_BOOL* ok) {
                          // The dictionary URI comes last here, unlike the uri-first reads above.
                          return bridge.SearchText(WideBstr(searchText).get(), WideBstr(text).get(),
                                                   WideBstr(dictionaryUri).get(), result, ok);
                        });
}

bool detectDotnetCore(const char* version, int gate, Type family) {
  return GuardBridgeCall(ComErrorSite{kQualified, "detectDotnetCore"}, false, [&] {
    // The key path is fixed to the x64 entry under WOW6432Node. Family 0 selects the core runtime
    // key, and any other value selects the desktop key.
    const std::string path =
        std::string("SOFTWARE\\WOW6432Node\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\") +
        (family != 0 ? "Microsoft.WindowsDesktop.App" : "Microsoft.NETCore.App");
    // A null version becomes the empty prefix, whose length 0 makes strncmp match every value
    // name.
    const char* prefix = version == nullptr ? "" : version;
    const std::size_t prefixLength = std::strlen(prefix);
    bool found = false;
    Registry::Enumerate(platform::HKEY_LOCAL_MACHINE, path.c_str(), Registry::Enumerator::eValue, 0,
                        [&](const char* name) {
                          // Once a match is found, the callback ignores every remaining name.
                          if (found) return;
                          // Only the first prefixLength bytes are compared, so version "8.0"
                          // matches "8.0.11" and "8.0" but not "18.0.1". Because `gate` is tested
                          // for every name, a gate of 1 or more rejects them all.
                          if (std::strncmp(name, prefix, prefixLength) == 0 && gate < 1) {
                            found = true;
                          }
                        });
    // An exception from the enumeration reaches the guard instead, which gives false: a COM error
    // is logged and a standard exception is dropped.
    return found;
  });
}

}  // namespace DotNetGeneral
}  // namespace TypesDll
