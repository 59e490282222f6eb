// Storage escaping of property texts. The input bytes are read as UTF-16LE
// units (an odd last byte is dropped), so any unit sequence can occur,
// including lone surrogates.
// Invariants:
//  - escaping leaves no raw brace, and unescaping the escaped text from 0
//    gives the input back with the position at the end;
//  - the unescaper, walked over the raw (possibly malformed) input tag by tag,
//    always stops on a '{' or at the end, never moves backwards and never
//    gives more units than it consumed; a start at or past the end gives
//    nothing and leaves the position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Elements/PropertyInfo.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using TypesDll::Property::Info;
  std::wstring text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  }

  const std::wstring escaped = Info::ConvertToStore(text);
  Check(escaped.find_first_of(L"{}") == std::wstring::npos);
  size_t position = 0;
  Check(Info::ConvertFromStore(escaped, position) == text);
  Check(position == escaped.size());

  position = 0;
  while (position < text.size()) {
    const size_t start = position;
    const std::wstring decoded = Info::ConvertFromStore(text, position);
    Check(position >= start && position <= text.size());
    Check(decoded.size() <= position - start);
    if (position < text.size()) {
      Check(text[position] == L'{');
      ++position;  // step over the tag's brace, as a reader of tags would
    }
  }

  for (size_t past : {text.size(), text.size() + 1, static_cast<size_t>(-1)}) {
    position = past;
    Check(Info::ConvertFromStore(text, position).empty() && position == past);
  }
  return 0;
}
