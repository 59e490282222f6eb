// The Python settings file on arbitrary bytes: Init never crashes, a text
// that is not XML raises only the XML reader's error, the state bits follow
// the answer, and settings that were read survive a rewrite and a new read.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Base/File.h"
#include "Types/Base/FolderTable.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Tools/PythonHandler.h"

namespace {

using Wrenlib::Python::Handler;

std::string& Scratch() {
  static std::string folder;
  return folder;
}

void RemoveScratch() {
  boost::system::error_code ec;
  boost::filesystem::remove_all(Scratch(), ec);
}

const wchar_t kConfig[] = L"D:\\data\\Support\\TSPython\\tsPyCfg.xml";

// A scratch drive D: whose data folder holds the support folder, and a
// registry store of its own unless the caller chose one; removed at exit.
bool SetUp() {
  char folder[] = "/tmp/python-settings-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return false;
  const std::string root = folder;
  Scratch() = root;
  std::atexit(RemoveScratch);
  if (std::getenv("TESSARON_REGISTRY_DIR") == nullptr) {
    ::setenv("TESSARON_REGISTRY_DIR", (root + "/registry").c_str(), 1);
  }
  platform::SetDriveRoot(L'D', root);
  const char kRoot[] = "Software\\Velorin\\Fuzz\\";
  TypesDll::Registry::setRegistryRoot(kRoot);
  TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                  std::string(kRoot) + "Environment Params", "COMMONAPPDATADIR",
                                  "D:\\data", 0);
  return TypesDll::File::create_directories(std::wstring(L"D:\\data\\Support\\TSPython"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  if (!ready) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!TypesDll::File::save_to_file(std::wstring(kConfig), bytes.data(), bytes.size(), true)) {
    std::abort();
  }
  Handler handler;
  bool read = false;
  try {
    read = handler.Init();
  } catch (const boost::property_tree::xml_parser_error&) {
    if ((handler.flags & Handler::kInitialised) != 0) std::abort();
    return 0;
  }
  const uint32_t expected =
      Handler::kInitialised | (read ? Handler::kSettingsRead : Handler::kInitFailed);
  if ((handler.flags & (Handler::kInitialised | Handler::kSettingsRead | Handler::kInitFailed)) !=
      expected) {
    std::abort();
  }
  if (!read) return 0;

  // Write, read again: the same settings.
  handler.WriteSampleConfig();
  Handler again;
  try {
    if (!again.Init()) std::abort();
  } catch (const boost::property_tree::xml_parser_error&) {
    std::abort();
  }
  if (again.pyVersion != handler.pyVersion || again.pyInstallerURL != handler.pyInstallerURL ||
      again.pyEXE != handler.pyEXE || again.pipeBufferSize != handler.pipeBufferSize) {
    std::abort();
  }
  return 0;
}
