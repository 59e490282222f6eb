// Arbitrary bytes as a compressed buffer. Invariants: nothing crashes, and
// memory stays bounded (no buffer beyond what the stream can expand to);
// what expands compresses and expands back to the same bytes; and the input
// itself, compressed, expands back to the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CompressModuleCheck.h"
#include "Wrenlib/Net/Compress.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

namespace Zlib = Wrenlib::Compress::Zlib;

// Compresses and expands `data`; the bytes must come back.
void RoundTrip(const unsigned char* data, uint32_t size) {
  unsigned char* compressed = nullptr;
  const uint32_t length = Zlib::Compress(data, size, compressed);
  Require(length > 4);
  unsigned char* expanded = nullptr;
  Require(Zlib::Decompress(compressed, length, expanded) == size);
  Require(std::memcmp(expanded, data, size) == 0);
  delete[] compressed;
  delete[] expanded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseBuiltCompressModule();
  if (size > 1 << 16) return 0;
  const uint32_t length = static_cast<uint32_t>(size);
  unsigned char* out = nullptr;
  const uint32_t expanded = Zlib::Decompress(data, length, out);
  if (expanded > 0) {
    Require(out != nullptr);
    Require(expanded <= uint64_t{1032} * (length - 4));
    RoundTrip(out, expanded);
    delete[] out;
  } else {
    Require(out == nullptr);
  }
  if (size > 0) RoundTrip(data, length);
  return 0;
}
