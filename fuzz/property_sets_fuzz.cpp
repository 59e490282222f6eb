// The property-set text form. The input bytes are read as UTF-16LE units (an
// odd last byte is dropped), so any unit sequence can occur.
// Invariants:
//  - reading any text ends, with the number of sets held as its result;
//  - walking the text tag by tag never moves backwards or past the end;
//  - what the writers write reads back to the same text, set for set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Types/Elements/PropertySets.h"
#include "Wrenlib/Stream/PropertyTags.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using TypesDll::Property::Constants;
  using TypesDll::Property::Sets;
  std::wstring text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  }

  size_t position = 0;
  for (;;) {
    const size_t before = position;
    Constants::FindKeyWord(text, position);
    Check(position <= text.size());
    if (position == before) break;
    Check(position > before);
  }

  Sets sets;
  const size_t count = sets.FromString(text);
  Check(count == sets.sets.size());
  Check(sets.initialised);

  const std::wstring written = sets.ToString();
  Sets again;
  const size_t reread = again.FromString(written);
  Check(reread == count - sets.sets.count(L""));
  Check(again.ToString() == written);
  return 0;
}
