// Arbitrary bytes as a PE image whose file version is read. Invariants:
// nothing crashes or reads outside the bytes, and the answer does not depend
// on bytes past the image: the same bytes with garbage appended give the
// same version (or none).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Types/Platform/internal/FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::uint64_t version = 0;
  bool found = platform::ParseFileVersion(data, size, &version);
  std::vector<uint8_t> longer(data, data + size);
  longer.resize(size + 64, 0xA5);
  std::uint64_t again = 0;
  bool found_again = platform::ParseFileVersion(longer.data(), longer.size(), &again);
  if (found && (!found_again || again != version)) std::abort();
  return 0;
}
