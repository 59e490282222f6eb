// Fuzz input as wide text: input that starts with FF FE is taken as UTF-16LE
// units (so zero units, lone surrogates and any other unit reach the code
// under test; an odd last byte is dropped); any other input is decoded as
// the library decodes narrow text.
#ifndef FUZZ_WIDEINPUT_H_
#define FUZZ_WIDEINPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/Base/Convert.h"

inline std::wstring WideInput(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::wstring units;
    for (size_t i = 2; i + 1 < size; i += 2) {
      units.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }
    return units;
  }
  return TypesDll::Convert::UTF8ToUTF16(std::string(reinterpret_cast<const char*>(data), size));
}

#endif  // FUZZ_WIDEINPUT_H_
