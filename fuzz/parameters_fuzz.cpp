// The binary form of a parameter list read from arbitrary bytes.
// Invariants: nothing crashes, and no more entries are made than the bytes
// could hold; a list that loads, saved again, gives exactly the bytes it was
// read from; and a single parameter read from the same bytes reads the same
// first record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Types/Base/MemBuffer.h"
#include "Types/Elements/Parameters.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Every byte of the buffer from its read position on.
std::string Drain(const TypesDll::MEMBuffer& buffer) {
  std::string bytes;
  for (char c = 0; buffer.get(c);) bytes += c;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TypesDll::MEMBuffer input;
  input.setBuffer(data, size);
  TypesDll::Parameters::Entities list;
  const bool loaded = list.load(input);
  Require(list.size() <= size / 23);
  const std::size_t used = size - input.remaining();
  if (loaded) {
    TypesDll::MEMBuffer output;
    Require(list.save(output));
    const std::string written = Drain(output);
    Require(written.size() == used);
    Require(std::memcmp(written.data(), data, used) == 0);
  }

  if (size > 8 && list.size() > 0) {
    TypesDll::MEMBuffer single;
    single.setBuffer(data + 8, size - 8);
    TypesDll::Parameters::Entity entity;
    const bool ok = entity.load(single);
    if (ok) {
      const TypesDll::Parameters::Entity& first = list[0];
      Require(entity.name == first.name && entity.group == first.group &&
              entity.valueType == first.valueType && entity.visible == first.visible);
    }
  }
  return 0;
}
