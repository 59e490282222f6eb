// The Python settings file on arbitrary bytes: Init never crashes, a text
// that is not XML raises only the XML reader's error, the state bits follow
// the answer, and settings that were read survive a rewrite and a new read.
#include <boost/property_tree/xml_parser.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScratchSupportFolder.h"
#include "Types/Base/File.h"
#include "Wrenlib/Tools/PythonHandler.h"

namespace {

using Wrenlib::Python::Handler;

const wchar_t kConfig[] = L"D:\\data\\Support\\TSPython\\tsPyCfg.xml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready =
      fuzz_support::SetUpSupportFolder("/tmp/python-settings-fuzz-XXXXXX", L"TSPython");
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
