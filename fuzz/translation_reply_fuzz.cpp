// The translation service's answer comes from an outside web service.
// Arbitrary text goes through the answer reader: only the reader's parse
// error may escape; without a translation the out text stays as it was, and
// a translation holds UTF-16 units only. Input that starts with FF FE is
// taken as UTF-16LE units (so lone surrogates and any other unit reach the
// reader); any other input is decoded as the library decodes narrow text.
#include <boost/property_tree/json_parser/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WideInput.h"
#include "Wrenlib/Tools/Translator.h"
#include "Wrenlib/Tools/internal/Translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring mark = L"\x01unchanged";
  std::wstring translation = mark;
  bool found = false;
  try {
    found = Wrenlib::AI::internal::ReadTranslation(DecodeWideInput(data, size), translation);
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    if (translation != mark) std::abort();
    return 0;
  }
  if (!found && translation != mark) std::abort();
  for (wchar_t c : translation) {
    if (static_cast<uint32_t>(c) > 0xFFFF) std::abort();
  }
  return 0;
}
