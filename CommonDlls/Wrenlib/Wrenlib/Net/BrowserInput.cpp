#include "Wrenlib/Net/BrowserInput.h"

#include <sys/wait.h>

#include <algorithm>
#include <boost/property_tree/xml_parser.hpp>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/TextStreams.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Net/BrowserResult.h"

namespace Wrenlib {
namespace Browser {

const char kStartPageRegistryKey[] = "Browser";
const char kTrimble3DWarehouseStartPageValue[] = "Trimble3DWarehouseStartPage";
const wchar_t kTrimble3DWarehouseDefaultStartPage[] = L"https://3dwarehouse.trimble.com/";
const char GoogleMapsBrowserInput::kSideFileName[] = "inputGoogleMaps.txt";

namespace {

namespace pt = boost::property_tree;
using TypesDll::File;
using TypesDll::internal::OrOnException;

constexpr int32_t kRegistryYear = 2026;
constexpr std::size_t kMaxPipeMessage = 8191;
constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\TSBrowserWPF_";
// The answer to "multiple", sent with its terminating zero byte (10 bytes).
constexpr char kContinue[] = "CONTINUE\n";

std::wstring InFolder(std::wstring folder, const std::wstring& name) {
  TypesDll::path_rules::AddSlash(folder);
  return folder + name;
}

// getWithQuotes and getResultFileName without their guards, for the
// command line, which must not take the empty text they give where memory
// runs out for a name.
std::wstring Quoted(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') quoted.push_back(L'\\');
    quoted.push_back(c);
  }
  quoted.push_back(L'"');
  return quoted;
}

std::wstring ResultFile(const BrowserInput& input) {
  return InFolder(input.workingFolder, input.sessionID + L"_result.xml");
}

// getStartPage without its guard, for the constructor, which must not take
// the empty text it gives where memory runs out for the page.
std::wstring StartPage() {
  const std::wstring root = TypesDll::Registry::getRegistryRootW();
  if (root.empty()) return kTrimble3DWarehouseDefaultStartPage;
  using TypesDll::Convert::internal::DecodeNarrow;
  return TypesDll::Registry::ReadStringW(
      platform::HKEY_CURRENT_USER, root + DecodeNarrow(kStartPageRegistryKey),
      DecodeNarrow(kTrimble3DWarehouseStartPageValue), kTrimble3DWarehouseDefaultStartPage, 0);
}

void AddChild(pt::ptree& node, const char* key, const std::string& value) {
  node.push_back(pt::ptree::value_type(key, pt::ptree(value)));
}

void AddChild(pt::ptree& node, const char* key, const std::wstring& value) {
  AddChild(node, key, TypesDll::Convert::internal::EncodeUtf8(value.c_str()));
}

void AddChild(pt::ptree& node, const char* key, bool value) {
  AddChild(node, key, std::string(value ? "true" : "false"));
}

// Windows writes a text-mode file with CR LF for every line feed.
std::string TextMode(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace

BrowserInput::BrowserInput(const std::wstring& title, BrowserType type, int64_t hwnd,
                           const std::wstring& cacheFolder, const std::wstring& workingFolder,
                           const std::wstring& url, bool dark)
    : title(title),
      type(type),
      hwnd(hwnd),
      cacheFolder(cacheFolder),
      workingFolder(workingFolder),
      url(url),
      dark(dark),
      sessionID(TypesDll::VELGUID::generate().ToCompactWString()),
      hwndRegPath(TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAMEW(kRegistryYear) +
                  TypesDll::Registry::getInstanceKeyW()) {
  keepSessionNames();
}

// Every operation below gives its failure result (false, an empty text)
// for any exception on the way, memory running out included: nothing of
// the exchange with the browser throws.

BrowserInput::~BrowserInput() {
  // Neither step allocates. Without names there is nothing to remove.
  if (!sessionFolderNative_.empty()) {
    platform::DeleteFileNative(visitedLinksNative_);
    platform::RemoveEmptyFolder(sessionFolderNative_);
  }
  // The pipe closes and a browser still running is reaped in the
  // background as the members go.
}

void BrowserInput::keepSessionNames() {
  std::string folder;
  std::string links;
  // Without a cache folder the session folder would be a relative path in
  // whatever the current folder is: nothing is deleted then.
  if (!cacheFolder.empty() && !sessionID.empty()) {
    const std::wstring session = InFolder(cacheFolder, sessionID);
    folder = platform::ToNativePath(session);
    links = platform::ToNativePath(InFolder(session, L"Visited Links"));
  }
  sessionFolderNative_.swap(folder);
  visitedLinksNative_.swap(links);
}

std::wstring BrowserInput::getExecutablePath() {
  return OrOnException(std::wstring(), [] {
    const std::wstring folder = File::getExeDirW(nullptr);
    // Without a registered folder the name alone would be looked up from
    // the current folder: no path then.
    if (folder.empty()) return std::wstring();
    return folder + L"TSBrowser.WPF\\TSBrowser.WPF.exe";
  });
}

std::wstring BrowserInput::getWithQuotes(const std::wstring& text) {
  return OrOnException(std::wstring(), [&] { return Quoted(text); });
}

std::wstring BrowserInput::getInputFileName() const {
  return OrOnException(std::wstring(), [this] {
    if (workingFolder.empty() || sessionID.empty() || !File::is_directory(workingFolder))
      return std::wstring();
    return InFolder(workingFolder, sessionID + L"_in.xml");
  });
}

std::wstring BrowserInput::getResultFileName() const {
  return OrOnException(std::wstring(), [this] { return ResultFile(*this); });
}

void BrowserInput::setFocusToCaller() const {
  // Windows of the host have no keyboard focus to give here.
}

std::wstring BrowserInput::generateInputFile() {
  return OrOnException(std::wstring(), [this] {
    const std::wstring path = getInputFileName();
    if (path.empty()) return std::wstring();
    pt::ptree tree;
    pt::ptree& root = tree.push_back(pt::ptree::value_type(getRootKey(), pt::ptree()))->second;
    AddChild(root, "title", title);
    AddChild(root, "type", std::to_string(static_cast<int32_t>(type)));
    AddChild(root, "hwnd", std::to_string(hwnd));
    AddChild(root, "cacheFolder", cacheFolder);
    AddChild(root, "workingFolder", workingFolder);
    AddChild(root, "url", url);
    AddChild(root, "dark", dark);
    AddChild(root, "sessionID", sessionID);
    AddChild(root, "navToolBar", navToolBar);
    AddChild(root, "windowWidth", std::to_string(windowWidth));
    AddChild(root, "windowHeight", std::to_string(windowHeight));
    AddChild(root, "showApplicationFrame", showApplicationFrame);
    AddChild(root, "appUserModelID", appUserModelID);
    AddChild(root, "_hwndRegPath", hwndRegPath);
    TypesDll::internal::OutTextStream stream;
    writeClassData(stream, root);
    pt::write_xml(stream, tree, pt::xml_writer_make_settings<std::string>(' ', 3, "utf-8"));
    if (!stream || !File::save_to_file(path, stream.str(), true)) return std::wstring();
    return path;
  });
}

std::wstring BrowserInput::getParamString() {
  return OrOnException(std::wstring(), [this] {
    const std::wstring input = generateInputFile();
    if (input.empty()) return std::wstring();
    return std::to_wstring(static_cast<int32_t>(type)) + L" " + std::to_wstring(hwnd) + L" " +
           Quoted(input) + L" " + Quoted(ResultFile(*this)) + L" " + sessionID;
  });
}

bool BrowserInput::browserRunning() const { return !processInfo.HasEnded(); }

void BrowserInput::closePipe() {
  if (pipeHandle) pipeHandle->Close();
  pipeHandle.reset();
}

bool BrowserInput::awaitBrowser() {
  int status = 0;
  if (!processInfo.Wait(&status)) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool BrowserInput::executeBrowser() {
  return OrOnException(false, [this] {
    const std::wstring executable = getExecutablePath();
    if (executable.empty() || !File::is_exists(executable)) return false;
    const std::wstring parameters = getParamString();
    if (parameters.empty()) return false;

    // An earlier run's pipe closes and its browser is reaped in the background.
    closePipe();
    processInfo.Release();
    // The browser is told of the session's cache folder now.
    keepSessionNames();
    if (needsPipe()) {
      auto pipe = std::make_unique<platform::PipeServer>();
      if (!pipe->Create(kPipePrefix + sessionID)) return false;
      pipeHandle = std::move(pipe);
    }
    if (!processInfo.Start(executable, parameters)) {
      closePipe();
      return false;
    }
    if (pipeHandle) {
      // The wait ends when the browser connects or ends without connecting.
      if (pipeHandle->WaitForClient([this] { return browserRunning(); }) ==
          platform::PipeServer::Wait::kConnected) {
        if (!handlePipe(*pipeHandle)) {
          // "multiple": the browser goes on, pipe and process are kept.
          return File::is_exists(getResultFileName());
        }
      }
      closePipe();
    }
    return awaitBrowser() && File::is_exists(getResultFileName());
  });
}

// Both steps report failure without an exception: no guard of its own.
bool BrowserInput::callBrowser(BrowserResultBase& result) {
  if (!executeBrowser()) return false;
  result.processResult(*this);
  return true;
}

void BrowserInput::continueBrowserExecution(BrowserResultBase& result) {
  OrOnException([&] {
    if (!pipeHandle) return;
    const bool written = pipeHandle->Write(kContinue, sizeof kContinue);
    if (handlePipe(*pipeHandle)) {
      closePipe();
      if (!awaitBrowser()) return;
    }
    if (written) result.processResult(*this);
  });
}

bool BrowserInput::readPipeMessage(platform::PipeServer& pipe) {
  std::string message;
  pipe.Read(&message, kMaxPipeMessage, [this] { return browserRunning(); });
  message.resize(std::min(message.find('\0'), message.size()));
  return message != "multiple";
}

void BrowserInput::writeClassData(std::ostream&, pt::ptree&) {}
std::string BrowserInput::getRootKey() const { return "browserData"; }
bool BrowserInput::needsPipe() const { return false; }
bool BrowserInput::queryFlag() const { return false; }
bool BrowserInput::handlePipe(platform::PipeServer&) { return true; }

WebformInput::WebformInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                           const std::wstring& cacheFolder, const std::wstring& workingFolder,
                           bool dark)
    : BrowserInput(title, WebformType, hwnd, cacheFolder, workingFolder, url, dark) {
  navToolBar = true;
}

TessaronWarehouseInput::TessaronWarehouseInput(const std::wstring& title, int64_t hwnd,
                                               const std::wstring& url,
                                               const std::wstring& cacheFolder,
                                               const std::wstring& workingFolder, bool dark)
    : BrowserInput(title, TessaronWarehouseType, hwnd, cacheFolder, workingFolder, url, dark) {}

Trimble3DWarehouseInput::Trimble3DWarehouseInput(const std::wstring& title, const std::wstring& url,
                                                 int64_t hwnd, const std::wstring& cacheFolder,
                                                 const std::wstring& workingFolder, bool dark,
                                                 const std::wstring& multipleDownloadString)
    : BrowserInput(title, Trimble3DWarehouseType, hwnd, cacheFolder, workingFolder,
                   url.empty() ? StartPage() : url, dark),
      multipleDownloadString(multipleDownloadString) {
  navToolBar = true;
}

std::wstring Trimble3DWarehouseInput::getStartPage() {
  return OrOnException(std::wstring(), StartPage);
}

std::unique_ptr<WarehouseResult> Trimble3DWarehouseInput::continueBrowserExecution() {
  // Null when the result object cannot be made.
  return OrOnException(std::unique_ptr<WarehouseResult>(), [this] {
    auto result = std::make_unique<WarehouseResult>();
    BrowserInput::continueBrowserExecution(*result);
    return result;
  });
}

void Trimble3DWarehouseInput::writeClassData(std::ostream&, pt::ptree& tree) {
  AddChild(tree, "multipleDownloadString", multipleDownloadString);
}
std::string Trimble3DWarehouseInput::getRootKey() const { return "tsWarehouseBrowserData"; }
bool Trimble3DWarehouseInput::needsPipe() const { return true; }
bool Trimble3DWarehouseInput::handlePipe(platform::PipeServer& pipe) {
  return readPipeMessage(pipe);
}

ShowroomInput::ShowroomInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                             const std::wstring& cacheFolder, const std::wstring& workingFolder,
                             bool dark)
    : BrowserInput(title, ShowroomType, hwnd, cacheFolder, workingFolder, url, dark) {}

std::unique_ptr<ShowroomResult> ShowroomInput::continueBrowserExecution() {
  // Null when the result object cannot be made.
  return OrOnException(std::unique_ptr<ShowroomResult>(), [this] {
    auto result = std::make_unique<ShowroomResult>();
    BrowserInput::continueBrowserExecution(*result);
    return result;
  });
}

bool ShowroomInput::needsPipe() const { return true; }
bool ShowroomInput::handlePipe(platform::PipeServer& pipe) { return readPipeMessage(pipe); }

GeneralInput::GeneralInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                           const std::wstring& cacheFolder, const std::wstring& workingFolder,
                           bool dark)
    : BrowserInput(title, GeneralType, hwnd, cacheFolder, workingFolder, url, dark) {}

AIRenderInput::AIRenderInput(const std::wstring& title, int64_t hwnd, const std::wstring& url,
                             const std::wstring& cacheFolder, const std::wstring& workingFolder,
                             bool dark)
    : BrowserInput(title, AIRenderType, hwnd, cacheFolder, workingFolder, url, dark) {}

GoogleMapsBrowserInput::GoogleMapsBrowserInput(
    const std::wstring& title, int64_t hwnd, const std::wstring& url,
    const std::wstring& cacheFolder, const std::wstring& workingFolder, bool dark, BrowserType type,
    const std::map<std::string, std::string>& values, double first, double second, int number,
    const std::string& text, unsigned int count)
    : BrowserInput(title, type, hwnd, cacheFolder, workingFolder, url, dark) {
  navToolBar = true;
  // A side file that cannot be written, for want of memory too, is skipped.
  OrOnException([&] {
    const std::string folder = File::getLocalTempDir();
    if (folder.empty()) return;
    TypesDll::internal::OutTextStream side;
    side.imbue(std::locale::classic());
    side << std::fixed << std::setprecision(15) << first << ' ' << second << ' ' << number << ' '
         << count << '\n'
         << text << '\n';
    for (const auto& entry : values) side << entry.first << ';' << entry.second << '\n';
    // The folder is shared with other users' processes: a link planted under
    // the name is replaced, never written through.
    platform::ReplaceFileNoFollow(platform::ToNativePath(folder + kSideFileName),
                                  TextMode(side.str()));
  });
}

}  // namespace Browser
}  // namespace Wrenlib
