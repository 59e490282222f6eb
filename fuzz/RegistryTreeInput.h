// The input of fuzz targets that build a registry tree: bytes, byte runs
// and short names read one after the other, with zeros once the input is
// used up.
#ifndef FUZZ_REGISTRYTREEINPUT_H_
#define FUZZ_REGISTRYTREEINPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Up to 7 units of arbitrary text (never a zero unit, which would end it
  // as a C text); the high bit of a byte picks a unit beyond Latin-1.
  std::wstring Name() {
    const int length = Byte() % 8;
    std::wstring name;
    for (int i = 0; i < length; ++i) {
      const uint8_t byte = Byte();
      const wchar_t unit = (byte & 0x80) ? static_cast<wchar_t>(0x4E00 + byte) : byte;
      name.push_back(unit == 0 ? L'0' : unit);
    }
    return name;
  }
  std::string Bytes(size_t count) {
    std::string bytes;
    while (count-- > 0 && !done()) bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A fixed name when the shape's bit is clear, else one from the input.
template <std::size_t N>
std::wstring Pick(Input& in, uint8_t shape, int bit, const wchar_t* const (&names)[N]) {
  if (shape & (1u << bit)) return in.Name();
  return names[in.Byte() % N];
}

}  // namespace fuzz_support

#endif  // FUZZ_REGISTRYTREEINPUT_H_
