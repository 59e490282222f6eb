// The UTF-8 correction file on arbitrary bytes: the rebuild never crashes,
// its state follows the activation rule, every sample is no longer than the
// file, and conversions keep working with whatever it listed.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Utf8Correction.h"
#include "Types/Platform/PathMapper.h"

namespace {

std::string& Scratch() {
  static std::string folder;
  return folder;
}

void RemoveScratch() {
  boost::system::error_code ec;
  boost::filesystem::remove_all(Scratch(), ec);
}

// A scratch drive D: whose data folder holds the support folder, and a
// registry store of its own unless the caller chose one; removed at exit.
bool SetUp() {
  char folder[] = "/tmp/utf8-correction-fuzz-XXXXXX";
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
  return TypesDll::File::create_directories(std::string("D:\\data\\Support"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  if (!ready) std::abort();
  using namespace TypesDll::Convert;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!TypesDll::File::save_to_file(std::string("D:\\data\\Support\\utf8.fz"), bytes, true)) {
    std::abort();
  }
  InitializeUtf8Correction("fz");
  Utf8CorrectionState& state = Utf8Correction();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    const bool expected = !state.excluded_chars_ansi.empty() &&
                          state.excluded_chars_ansi.size() == state.excluded_chars.size();
    if (state.active.load() != expected) std::abort();
    if (state.excluded_chars_ansi.size() > state.excluded_chars.size()) std::abort();
    for (const std::string& sample : state.excluded_samples) {
      if (sample.size() > size) std::abort();
    }
  }
  // Conversions of the file's own text under the state it produced.
  const std::string text = bytes.c_str();
  const std::wstring wide = UTF8ToUTF16(text);
  if (!text.empty() && wide.empty()) std::abort();
  (void)IsUTF8(text.c_str());
  return 0;
}
