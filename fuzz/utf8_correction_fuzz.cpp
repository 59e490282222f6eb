// The UTF-8 correction file on arbitrary bytes: the rebuild never crashes,
// its state follows the activation rule, every sample is no longer than the
// file, and conversions keep working with whatever it listed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScratchSupportFolder.h"
#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Utf8Correction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready =
      fuzz_support::SetUpSupportFolder("/tmp/utf8-correction-fuzz-XXXXXX", L"");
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
