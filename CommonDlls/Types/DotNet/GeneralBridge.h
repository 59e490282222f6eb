// The bridge to the general .NET object: machine translation, a vectorising
// job (start, poll, stop) and the read requests of the buildingSMART Data
// Dictionary, whose replies are the .NET side's texts passed through
// unchanged (the data-dictionary client reads them as JSON). Beside them, the
// registry look-up for an installed .NET runtime.
//
// Each bridge call creates its own object on the calling thread, which must
// have initialised COM, releases it before returning, never waits for the
// .NET resources and never throws. Every failure gives false; an out value
// that a call does not write keeps what the caller put in it. A COM error
// (class not registered, COM not initialised on the thread, a failed
// allocation) is logged as "A _com_error exception caught in
// TypesDll::DotNetGeneral::" + the name + "()"; an object without the
// interface gives false silently. Wide texts go to the object as copies,
// bools as 1 or 0, ints unchanged (the data-dictionary client passes -1 for
// "not set").
#ifndef TYPES_DOTNET_GENERALBRIDGE_H_
#define TYPES_DOTNET_GENERALBRIDGE_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace DotNetGeneral {

// The runtime family detectDotnetCore looks for: 0 the core runtime, any
// other value the desktop runtime.
enum Type : int {
  eNetCore = 0,
  eWindowsDesktop = 1,
};

// Translates `text` into `targetLanguage` through the translation service.
// True only when the object succeeds and reports ok; `translation` is
// written only then. The service key goes to the object only and is never
// logged. Its COM error text is "A _com_error exception caught in
// TypesDll::DotNetGeneral::DeepLTranslat()".
TYPES_API bool DeepLTranslate(const std::wstring& text, const std::wstring& targetLanguage,
                              bool flag, const std::wstring& serviceKey, std::wstring& translation);

// Starts a vectorising job. True only when the object succeeds and reports
// ok; `reply` is written only then, narrowed by the ANSI code page.
TYPES_API bool VectorizerAI_API_StartVectorize(const std::wstring& first,
                                               const std::wstring& second,
                                               const std::wstring& third, std::string& reply);
// Asks whether the job named by `text` (narrow, through the ANSI code page)
// has finished. True only when the object succeeds and reports ok; then
// `finished` is set and `reply` written when the object gave a text.
TYPES_API bool VectorizerAI_API_IsVectorizeFinished(const std::string& text, bool& finished,
                                                    std::wstring& reply);
// Stops the job; true when the object succeeds.
TYPES_API bool VectorizerAI_API_StopVectorize();

// The data-dictionary requests. When the object succeeds, `reply` is written
// whenever it gave a text, even with ok false, and the result is the
// object's ok flag; otherwise false. GetDictionary alone logs a failing call:
// "TypesDll::DotNetGeneral::bSDD_API_GetDictionary(): bSDD_API_GetDictionary
// call failed: " + the status code as a signed decimal, and a standard
// exception as "An exception caught in
// TypesDll::DotNetGeneral::bSDD_API_GetDictionary()".
TYPES_API bool bSDD_API_GetDictionary(const std::wstring& uri, bool includeTestDictionaries,
                                      int offset, int limit, std::wstring& reply);
TYPES_API bool bSDD_API_GetDictionaryProperties(const std::wstring& uri,
                                                const std::wstring& searchText, int offset,
                                                int limit, const std::wstring& languageCode,
                                                std::wstring& reply);
TYPES_API bool bSDD_API_GetDictionaryClasses(const std::wstring& uri, bool flag,
                                             const std::wstring& text1,
                                             const std::wstring& searchText,
                                             const std::wstring& text2, int offset, int limit,
                                             const std::wstring& languageCode, std::wstring& reply);
TYPES_API bool bSDD_API_GetClass(const std::wstring& uri, bool flag1, bool flag2, bool flag3,
                                 const std::wstring& languageCode, std::wstring& reply);
TYPES_API bool bSDD_API_GetClassProperties(const std::wstring& uri, const std::wstring& text1,
                                           const std::wstring& text2,
                                           const std::wstring& searchText, int offset, int limit,
                                           const std::wstring& languageCode, std::wstring& reply);
TYPES_API bool bSDD_API_GetProperty(const std::wstring& uri, const std::wstring& languageCode,
                                    std::wstring& reply);
TYPES_API bool bSDD_API_GetPropertyValue(const std::wstring& uri, const std::wstring& languageCode,
                                         std::wstring& reply);
TYPES_API bool bSDD_API_SearchText(const std::wstring& searchText, const std::wstring& text,
                                   const std::wstring& dictionaryUri, std::wstring& reply);

// True when a value name under HKEY_LOCAL_MACHINE
// "SOFTWARE\WOW6432Node\dotnet\Setup\InstalledVersions\x64\sharedfx\" +
// "Microsoft.WindowsDesktop.App" (family not 0) or "Microsoft.NETCore.App"
// begins with `version` (byte for byte; the empty text begins every name)
// while `gate` is below 1. False when none does, with a gate of 1 or more,
// or when the key cannot be opened. Uses no COM object. A null `version`
// counts as the empty text.
TYPES_API bool detectDotnetCore(const char* version, int gate, Type family);

}  // namespace DotNetGeneral
}  // namespace TypesDll

#endif  // TYPES_DOTNET_GENERALBRIDGE_H_
