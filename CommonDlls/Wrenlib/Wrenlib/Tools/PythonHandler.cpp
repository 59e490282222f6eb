#include "Wrenlib/Tools/PythonHandler.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <locale>
#include <mutex>
#include <sstream>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Base/internal/TextStreams.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"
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

// Loads the settings file as wide text: false when it cannot be loaded.
using LoadSettings = bool (*)(const std::wstring& path, std::wstring* text);

bool LoadSettingsFile(const std::wstring& path, std::wstring* text) {
  return TypesDll::File::load_file(path, *text);
}

// The same for Init, which keeps what it reads: a load that fails for a
// reason that passes (no descriptor free, an I/O error) raises NoAnswer.
bool LoadSettingsFileAnswered(const std::wstring& path, std::wstring* text) {
  return TypesDll::internal::LoadTextAnswered(platform::ToNativePath(path), *text, 0);
}

// Handler::ReadConfig with the settings file loaded by `load`.
bool ReadConfigLoadedBy(Handler& handler, LoadSettings load) {
  // A file that could not be loaded for want of memory is no missing one.
  const TypesDll::internal::PassesOutOfMemory passes;
  handler.flags &= ~Handler::kSettingsRead;
  std::wstring text;
  if (!load(handler.configPath, &text)) return false;
  // The reader would stop at a zero unit and take the rest as missing.
  if (text.find(L'\0') != std::wstring::npos) {
    throw pt::xml_parser_error("zero character in text",
                               TypesDll::Convert::UTF16ToUTF8(handler.configPath), 0);
  }
  Wrenlib::internal::CheckXmlNesting(text, internal::kMaxConfigDepth);
  TypesDll::internal::WideInTextStream stream(text);
  pt::wptree tree;
  pt::read_xml(stream, tree);

  if (!ReadText(tree, L"PyGeneral.pyVersion", &handler.pyVersion) ||
      !ReadText(tree, L"PyGeneral.pyInstallerURL", &handler.pyInstallerURL) ||
      !ReadText(tree, L"PyGeneral.pyEXE", &handler.pyEXE)) {
    return false;
  }
  const auto size = tree.get_child_optional(L"PipeServer.pipeBufferSize");
  int32_t value = 0;
  if (!size || !ReadInt(size->data(), &value)) return false;
  handler.pipeBufferSize = value;
  handler.flags |= Handler::kSettingsRead;
  return true;
}

}  // namespace

namespace internal {

bool ReadRegistryMarker() {
  const std::string key = std::string("SOFTWARE\\") + TypesDll::internal::kCompanyName +
                          "\\Tessaron.QZ" + TypesDll::internal::kProductYearText;
  return TypesDll::Registry::internal::ReadValueAnswered<bool>(
             platform::HKEY_LOCAL_MACHINE, key, "TSAIInstalled",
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
  // What Init finds is kept for the process: where the common folder, the
  // marker or the settings file gets no answer (a busy store, no descriptor
  // free, an I/O error), the call gives false and leaves the instance
  // uninitialised, so that the next call reads them again.
  return TypesDll::internal::OrWithoutAnswer(false, [this] {
    const std::wstring path =
        TypesDll::internal::KnownFolderW(TypesDll::COMMONSUPPORTDIR, internal::kConfigFile);
    if (path.empty() || !TypesDll::File::is_exists(path)) {
      flags |= kInitialised | kInitFailed;
      return false;
    }
    flags &= ~kRegistryMarker;
    if (internal::ReadRegistryMarker()) flags |= kRegistryMarker;
    configPath = path;
    // A parse error leaves through here, uninitialised.
    const bool read = ReadConfigLoadedBy(*this, LoadSettingsFileAnswered);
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
  });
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

bool Handler::ReadConfig() { return ReadConfigLoadedBy(*this, LoadSettingsFile); }

}  // namespace Python
}  // namespace Wrenlib
