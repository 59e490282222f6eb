#include "Wrenlib/Tools/PythonHandler.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <locale>
#include <mutex>
#include <sstream>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Types/Base/internal/TextStreams.h"
#include "Wrenlib/Tools/System.h"
#include "Wrenlib/Tools/internal/PythonHandler.h"
#include "Wrenlib/internal/XmlNesting.h"

namespace Wrenlib {
namespace Python {
namespace {

namespace pt = boost::property_tree;

// The interpreter where this platform's packages put it.
constexpr wchar_t kDefaultInterpreter[] = L"/usr/bin/python3";
constexpr wchar_t kDefaultInstallerUrl[] =
    L"https://www.python.org/ftp/python/3.11.5/python-3.11.5-amd64.exe";
constexpr int32_t kDefaultPipeBufferSize = 16384;

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

// The text of `key`; false when the tree has no such element.
bool ReadText(const pt::wptree& tree, const wchar_t* key, std::wstring* value) {
  const auto found = tree.get_optional<std::wstring>(key);
  if (!found) return false;
  *value = *found;
  return true;
}

// `text` as a whole decimal int, read as the property tree reads one (blanks
// around it allowed) but always under the classic locale.
bool ReadInt(const std::wstring& text, int32_t* value) {
  TypesDll::internal::WideInTextStream in(text);
  in.imbue(std::locale::classic());
  in >> *value;
  if (!in.eof()) in >> std::ws;
  return !in.fail() && !in.bad() && in.get() == std::char_traits<wchar_t>::eof();
}

}  // namespace

namespace internal {

bool ReadRegistryMarker() {
  const std::string key = std::string("SOFTWARE\\") + TypesDll::internal::kCompanyName +
                          "\\Tessaron.QZ" + TypesDll::internal::kProductYearText;
  return TypesDll::Registry::ReadValueOptional<bool>(platform::HKEY_LOCAL_MACHINE, key,
                                                     "TSAIInstalled",
                                                     TypesDll::Registry::getRegSamModifier())
      .value_or(false);
}

}  // namespace internal

Handler& Handler::GetInstance() {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  static Handler* instance = new Handler();  // lives until the process ends
  return *instance;
}

Handler::Handler()
    : pyVersion(L"3.11"),
      pyInstallerURL(kDefaultInstallerUrl),
      pyEXE(kDefaultInterpreter),
      pipeBufferSize(kDefaultPipeBufferSize) {}

bool Handler::Init() {
  // A folder, file or setting that could not be had for want of memory is
  // no missing one: running out passes to the caller and leaves the
  // instance uninitialised, so that a later call reads the settings again.
  const TypesDll::internal::PassesOutOfMemory passes;
  std::lock_guard<std::mutex> lock(HandlerMutex());
  if ((flags & kInitialised) != 0) return (flags & kInitFailed) == 0;
  const std::wstring path =
      TypesDll::File::folderW(TypesDll::COMMONSUPPORTDIR, internal::kConfigFile);
  if (path.empty() || !TypesDll::File::is_exists(path)) {
    flags |= kInitialised | kInitFailed;
    return false;
  }
  flags &= ~kRegistryMarker;
  if (internal::ReadRegistryMarker()) flags |= kRegistryMarker;
  configPath = path;
  const bool read = ReadConfig();  // a parse error leaves through here, uninitialised
  if (TypesDll::File::is_exists(pyEXE) && !TypesDll::File::is_directory(pyEXE)) {
    flags |= kInterpreterPresent;
  } else {
    flags &= ~kInterpreterPresent;
  }
  if (read) {
    flags &= ~kInitFailed;
  } else {
    flags |= kInitFailed;
  }
  flags |= kInitialised;
  return read;
}

bool Handler::Installed() const {
  constexpr uint32_t kAll = kRegistryMarker | kSettingsRead | kInterpreterPresent;
  return (flags & kAll) == kAll;
}

bool Handler::RunPython(const std::wstring& argument) const {
  // The program's place on a command line ends at the next quote.
  if (pyEXE.find(L'"') != std::wstring::npos) return false;
  return System::CreateProc(L"\"" + pyEXE + L"\" " + argument, false);
}

void Handler::WriteSampleConfig() const {
  // Reports nothing: a sample that cannot be made or written is left out.
  TypesDll::internal::OrOnException([this] {
    if (configPath.empty()) return;
    pt::wptree tree;
    tree.put(L"PyGeneral.tsPyPkgVersion", std::wstring(L"x.x"));
    tree.put(L"PyGeneral.pyVersion", pyVersion);
    tree.put(L"PyGeneral.pyInstallerURL", pyInstallerURL);
    tree.put(L"PyGeneral.pyEXE", pyEXE);
    tree.put(L"PipeServer.pipeBufferSize", std::to_wstring(pipeBufferSize));
    TypesDll::internal::WideOutTextStream out;
    pt::write_xml(out, tree, pt::xml_writer_make_settings<std::wstring>(L' ', 3, L"utf-8"));
    if (!out) return;
    TypesDll::File::save_to_file(configPath, out.str(), true);
  });
}

bool Handler::ReadConfig() {
  // A file that could not be loaded for want of memory is no missing one.
  const TypesDll::internal::PassesOutOfMemory passes;
  flags &= ~kSettingsRead;
  std::wstring text;
  if (!TypesDll::File::load_file(configPath, text)) return false;
  // The reader would stop at a zero unit and take the rest as missing.
  if (text.find(L'\0') != std::wstring::npos) {
    throw pt::xml_parser_error("zero character in text", TypesDll::Convert::UTF16ToUTF8(configPath),
                               0);
  }
  Wrenlib::internal::CheckXmlNesting(text, internal::kMaxConfigDepth);
  TypesDll::internal::WideInTextStream stream(text);
  pt::wptree tree;
  pt::read_xml(stream, tree);

  if (!ReadText(tree, L"PyGeneral.pyVersion", &pyVersion) ||
      !ReadText(tree, L"PyGeneral.pyInstallerURL", &pyInstallerURL) ||
      !ReadText(tree, L"PyGeneral.pyEXE", &pyEXE)) {
    return false;
  }
  const auto size = tree.get_child_optional(L"PipeServer.pipeBufferSize");
  int32_t value = 0;
  if (!size || !ReadInt(size->data(), &value)) return false;
  pipeBufferSize = value;
  flags |= kSettingsRead;
  return true;
}

}  // namespace Python
}  // namespace Wrenlib
