// The bridge to the dialog object of the .NET dialog assembly: the
// initialisation of the assembly's resources, a calculator, colour and Gantt
// dialog with its animation, a collision panel, cloud sign-in, upload and
// download, translated resource texts, a wait dialog that closes when a
// registry value is set, a progress dialog, and a wide-to-narrow conversion.
//
// Each call creates its own object on the calling thread, which must have
// initialised COM, releases it before returning and never throws. A failing
// call, an object without the interface and a caught exception give false,
// 0 or the empty text; a COM error (class not registered, COM not
// initialised, a failed allocation) is logged as "A _com_error exception
// caught in TypesDll::DotNetDialogs::" + the name + "()". Narrow texts go to
// the object through the ANSI code page, wide texts as copies, bools as 1 or
// 0.
//
// Waiting: the calls marked "waits" first block the calling thread until
// InitResourcesForWPFLibrary has returned once in the process, on any
// thread (polling every 100 ms, a warning logged past 10 s).
#ifndef TYPES_DOTNET_DIALOGBRIDGE_H_
#define TYPES_DOTNET_DIALOGBRIDGE_H_

#include <cstdint>
#include <string>

#include "Types/Platform/Com.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace DotNetDialogs {

// Initialises the assembly's resources with `text`; the waiting calls go on
// once it has returned, whatever its outcome. True when the object succeeds
// and reports ok. Logs "TypesDll::DotNetDialogs::InitResourcesForWPFLibrary()
// - __uuidof(DialogCaller) not found!" for an object without the interface,
// "...InitResourcesForWPFLibrary() failed! " + the object's error text for a
// failing call, "...InitResourcesForWPFLibrary() result OK, but there are
// some error(s): " + that text when a successful call reports errors, and
// "...InitResourcesForWPFLibrary() - std::exception: " + the text of a
// standard exception. Does not wait.
TYPES_API bool InitResourcesForWPFLibrary(const std::string& text);

// Dialogs answering a text: the object's text when it succeeds, else empty.
// All wait.
TYPES_API std::wstring CallCalculatorDlg(const std::wstring& text, double value1, int number1,
                                         int number2, double value2, double value3,
                                         std::int64_t window);
TYPES_API std::wstring GanttDialog(std::int64_t window, const std::wstring& a,
                                   const std::wstring& b, const std::wstring& c);
TYPES_API std::wstring CollisionPanel(std::int64_t window, const std::wstring& a,
                                      const std::wstring& b);
TYPES_API std::wstring GetGanttDialogData(bool flag);
TYPES_API std::wstring GanttDialogSetAnimationDate(const std::wstring& date);
TYPES_API std::wstring StopGanttDialogAnimation();
// The object receives `number`, two zeros, `text`, the index of `language`
// ("Hungarian" 1, "German" 2, "Italian" 3, "Korean" 4, "Polish" 5, "French"
// 6, "Spanish" 7, "Czech" 8, exact and case-sensitive; anything else 0), the
// host's registry root as wide text, and `window`.
TYPES_API std::wstring ColorDialog(const std::wstring& text, const std::string& language,
                                   int number, std::int64_t window);

// Cloud storage. All wait; Cloud_IsUploadDialogOpened gives up (false) when
// the resources are not ready after 10 s. Cloud_CloseUploadDialog ignores
// the object's answer.
TYPES_API std::wstring Cloud_SignIn(int number, const std::string& a);
TYPES_API bool Cloud_SignOut(const std::string& a);
TYPES_API bool Cloud_UploadToCloud(int number, const std::string& a, const std::string& b,
                                   const std::string& c, const std::string& d, bool flag);
TYPES_API bool Cloud_IsUploadDialogOpened();
TYPES_API void Cloud_CloseUploadDialog();
TYPES_API bool Cloud_isLogged(int number, const std::string& a);
TYPES_API std::wstring Cloud_BrowseAndDownload(int number, const std::string& a,
                                               const std::string& b);

// Resource texts; both wait.
TYPES_API std::wstring GetResourceString(const std::wstring& key, int number);
TYPES_API std::wstring TranslateResourceString(const std::wstring& first,
                                               const std::wstring& second);

// True when the object reports the version 2026 and the dialog assembly's
// version self test then passes; the self test's message is logged only,
// and `message` is never written. Does not wait.
TYPES_API bool isWPFInitialized(std::string& message);

// Shows a wait dialog that the object closes once the registry value
// `valueName` of `registryPath` ("HKEY_CURRENT_USER\" + key) is set. 1 when
// the object succeeds and reports its flag, else 0. Waits. Its COM error text
// ends without "()".
TYPES_API int WaitDialogTillRegistrySet(const std::string& registryPath,
                                        const std::string& valueName, const std::wstring& message,
                                        const std::wstring& title);

// The progress dialog. Show and hide act only on the main thread
// (Thread::InitMainThreadID) and wait; a successful show keeps the dialog's
// window value and marks it visible, a successful hide marks it hidden and
// keeps the window value. Hide does nothing while no dialog is shown. The
// getters read the state from any thread and do not wait.
TYPES_API void ShowProgressDialog(std::int64_t window, const std::wstring& a, const std::wstring& b,
                                  const std::wstring& c);
TYPES_API void HideProgressDialog();
TYPES_API std::int64_t GetProgressDialogHWnd();
TYPES_API bool IsProgressDialogVisible();

// Takes `text` over: gives its text (null: empty) and frees it.
TYPES_API std::wstring ConvertBSTRToWstring(platform::BSTR text);

}  // namespace DotNetDialogs

namespace DotNetConvert {

// The object's narrow form of `text`: the bytes of the array it gives, up to
// the first zero byte; empty when the call fails or the array is empty. The
// array is freed. Does not wait. Its COM error names
// "TypesDll::DotNetConvert::UnicodeToMBCS()".
TYPES_API std::string UnicodeToMBCS(const std::wstring& text);
// Always the empty text.
TYPES_API std::wstring MBCSToUnicode(const std::wstring& text);

}  // namespace DotNetConvert
}  // namespace TypesDll

#endif  // TYPES_DOTNET_DIALOGBRIDGE_H_
