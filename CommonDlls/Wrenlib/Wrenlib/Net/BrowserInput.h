// Requests to the external browser program "TSBrowser.WPF". A request object
// writes the XML request file "<session>_in.xml" into its working folder,
// starts the program (found through the App Paths folder of the host) with
// the command line "type hwnd "request" "result" session", optionally talks
// to it over the named pipe "\\.\pipe\TSBrowserWPF_<session>" while it runs,
// waits for it, and hands the XML result file "<session>_result.xml" to a
// result object (BrowserResult.h).
//
// Pipe messages: the browser sends one message at a time (read once, at most
// 8191 bytes, up to its first zero byte). Exactly "multiple" means that a
// result is ready and the browser goes on: the caller processes it and calls
// continueBrowserExecution, which answers "CONTINUE\n" and its zero byte.
// Any other message, an empty one included, is the last.
//
// Waits: every wait (for the connection, a message, the process) blocks the
// calling thread, and ends when the browser process ends. A browser still
// running when its object goes is reaped later in the background; the
// object never blocks on it.
//
// Failures: nothing logs or throws; a missing program, an unwritable request,
// a pipe that cannot be made, a program that cannot start, a non-zero exit
// code, a missing result file or memory that runs out give false (or an
// empty text, or no result object). Only the constructors, which have no
// result to give, let an allocation failure out.
//
// Threads: an object belongs to one thread at a time; objects share nothing.
#ifndef WRENLIB_NET_BROWSERINPUT_H_
#define WRENLIB_NET_BROWSERINPUT_H_

#include <boost/property_tree/ptree.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "Types/Platform/Pipe.h"
#include "Types/Platform/Process.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Browser {

class BrowserResultBase;
class WarehouseResult;
class ShowroomResult;

// The page kinds, written as "type" and passed first on the command line.
enum BrowserType : int32_t {
  WebformType = 2,
  TessaronWarehouseType = 3,
  Trimble3DWarehouseType = 4,
  ShowroomType = 5,
  GeneralType = 7,
  AIRenderType = 15,
};

// Where the 3D Warehouse start page is kept: this value under the host's
// registry root (TypesDll::Registry::getRegistryRoot) + "Browser", in
// HKEY_CURRENT_USER. kTrimble3DWarehouseDefaultStartPage while it is unset.
WRENLIB_API extern const char kStartPageRegistryKey[];              // "Browser"
WRENLIB_API extern const char kTrimble3DWarehouseStartPageValue[];  // "Trimble3DWarehouseStartPage"
WRENLIB_API extern const wchar_t kTrimble3DWarehouseDefaultStartPage[];

class WRENLIB_API BrowserInput {
 public:
  // Fills the members: a new session, width and height -1, the application
  // frame shown, the instance's registry path.
  BrowserInput(const std::wstring& title, BrowserType type, int64_t hwnd,
               const std::wstring& cacheFolder, const std::wstring& workingFolder,
               const std::wstring& url, bool dark);
  BrowserInput(const BrowserInput&) = delete;
  BrowserInput& operator=(const BrowserInput&) = delete;

  // getExeDirW(nullptr) followed by "TSBrowser.WPF\TSBrowser.WPF.exe".
  static std::wstring getExecutablePath();
  // `text` between double quotes, each '"' and '\' inside preceded by '\'.
  static std::wstring getWithQuotes(const std::wstring& text);

  // workingFolder, "\" unless it ends with one, sessionID, "_in.xml"; empty
  // when workingFolder is empty or no existing folder, or sessionID is empty.
  std::wstring getInputFileName() const;
  // workingFolder, "\" unless it ends with one, sessionID, "_result.xml".
  std::wstring getResultFileName() const;
  // Gives the focus to the caller's window; windows have no focus here.
  void setFocusToCaller() const;

  // Writes the request file (replaced atomically) and gives its path; empty
  // when there is no request path or the file cannot be written.
  std::wstring generateInputFile();
  // Writes the request file and gives the command line; empty when no
  // request file was written.
  std::wstring getParamString();

  // Runs the browser and gives whether it succeeded: exit code 0 and a
  // result file; after a "multiple" message, whether the result file exists
  // (the browser goes on).
  bool executeBrowser();
  // executeBrowser; when that succeeded, lets `result` process the result
  // and gives true whatever the processing gives.
  bool callBrowser(BrowserResultBase& result);
  // Continues a browser that sent "multiple": answers "CONTINUE\n" and its
  // zero byte, reads the next message (the last one: the pipe closes and
  // the process is awaited, stopping on a non-zero exit code) and, after a
  // good write, lets `result` process the result. Nothing without a pipe.
  void continueBrowserExecution(BrowserResultBase& result);

  std::wstring title;
  BrowserType type;
  int64_t hwnd;
  std::wstring cacheFolder;
  std::wstring workingFolder;
  std::wstring url;
  bool dark;
  std::wstring sessionID;
  bool navToolBar = false;
  int32_t windowWidth = -1;
  int32_t windowHeight = -1;
  bool showApplicationFrame = true;
  // The process's application user model id; processes have none here.
  std::wstring appUserModelID;
  std::wstring hwndRegPath;
  // The pipe while one is open (null otherwise).
  std::unique_ptr<platform::PipeServer> pipeHandle;
  // The browser kept after a "multiple" message.
  platform::ChildProcess processInfo;

  // Adds class-specific children to the request tree; nothing here.
  virtual void writeClassData(std::ostream& stream, boost::property_tree::ptree& tree);
  // The request file's root element: "browserData".
  virtual std::string getRootKey() const;
  // Whether the browser gets a named pipe: false here.
  virtual bool needsPipe() const;
  // False in every class; nothing calls it.
  virtual bool queryFlag() const;
  // One exchange on the pipe while the browser runs; true when the browser
  // may be awaited. True here.
  virtual bool handlePipe(platform::PipeServer& pipe);

  // Deletes "Visited Links" in the session's cache folder and then that
  // folder when it is empty (nothing without a cache folder); a browser still
  // running is reaped when it ends, its pipe closed. The folder is the one
  // of cacheFolder and sessionID as they were when the object was made or,
  // later, when executeBrowser last started the browser; nothing here
  // allocates. Declared after the five operations above, which take the
  // first five slots of the table.
  virtual ~BrowserInput();

 protected:
  // Reads one message: false when it is exactly "multiple".
  bool readPipeMessage(platform::PipeServer& pipe);

 private:
  // Whether the browser has not yet ended, for the waits.
  bool browserRunning() const;
  // Closes the pipe (after disconnecting it) and forgets it.
  void closePipe();
  // Waits for the kept browser; true when its exit code is 0.
  bool awaitBrowser();
  // Takes the native names of the session's cache folder and of its
  // "Visited Links" from cacheFolder and sessionID (none without either),
  // so that the destructor removes them without allocating.
  void keepSessionNames();

  std::string sessionFolderNative_;
  std::string visitedLinksNative_;
};

class WRENLIB_API WebformInput : public BrowserInput {
 public:
  WebformInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
               const std::wstring& cacheFolder, const std::wstring& workingFolder, bool dark);
};

class WRENLIB_API TessaronWarehouseInput : public BrowserInput {
 public:
  TessaronWarehouseInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                         const std::wstring& cacheFolder, const std::wstring& workingFolder,
                         bool dark);
};

class WRENLIB_API Trimble3DWarehouseInput : public BrowserInput {
 public:
  // An empty `url` is replaced by the start page.
  Trimble3DWarehouseInput(const std::wstring& title, const std::wstring& url, int64_t hwnd,
                          const std::wstring& cacheFolder, const std::wstring& workingFolder,
                          bool dark, const std::wstring& multipleDownloadString);
  using BrowserInput::continueBrowserExecution;
  // A new result that continueBrowserExecution (above) has filled; left
  // empty when no pipe is open.
  std::unique_ptr<WarehouseResult> continueBrowserExecution();

  // The start page: the registry setting, else the default; empty when
  // memory runs out.
  static std::wstring getStartPage();

  std::wstring multipleDownloadString;

  void writeClassData(std::ostream& stream, boost::property_tree::ptree& tree) override;
  std::string getRootKey() const override;
  bool needsPipe() const override;
  bool handlePipe(platform::PipeServer& pipe) override;
};

class WRENLIB_API ShowroomInput : public BrowserInput {
 public:
  ShowroomInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                const std::wstring& cacheFolder, const std::wstring& workingFolder, bool dark);
  using BrowserInput::continueBrowserExecution;
  // A new result that continueBrowserExecution (above) has filled; left
  // empty when no pipe is open.
  std::unique_ptr<ShowroomResult> continueBrowserExecution();

  bool needsPipe() const override;
  bool handlePipe(platform::PipeServer& pipe) override;
};

class WRENLIB_API GeneralInput : public BrowserInput {
 public:
  GeneralInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
               const std::wstring& cacheFolder, const std::wstring& workingFolder, bool dark);
};

class WRENLIB_API AIRenderInput : public BrowserInput {
 public:
  AIRenderInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                const std::wstring& cacheFolder, const std::wstring& workingFolder, bool dark);
};

class WRENLIB_API GoogleMapsBrowserInput : public BrowserInput {
 public:
  // Also writes "inputGoogleMaps.txt" in the user's temporary folder (as a
  // text file with CR LF line ends): `first`, `second` (fixed, 15 decimals),
  // `number` and `count` separated by blanks, then `text`, then one
  // "name;value" line per entry of `values`. A file
  // that cannot be written is skipped; a symbolic link there is replaced,
  // never followed.
  GoogleMapsBrowserInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                         const std::wstring& cacheFolder, const std::wstring& workingFolder,
                         bool dark, BrowserType type,
                         const std::map<std::string, std::string>& values, double first,
                         double second, int number, const std::string& text, unsigned int count);

  // The side file's name in the temporary folder.
  static const char kSideFileName[];  // "inputGoogleMaps.txt"
};

}  // namespace Browser
}  // namespace Wrenlib

#endif  // WRENLIB_NET_BROWSERINPUT_H_
