#include "Types/Platform/internal/GuidGenerator.h"

#include <atomic>

#include "Types/Platform/internal/System.h"

namespace platform {
namespace {

std::atomic<GuidGeneratorForTesting>& TestGenerator() {
  static std::atomic<GuidGeneratorForTesting> generator{nullptr};
  return generator;
}

}  // namespace

bool CreateGuid(uint8_t (&bytes)[16]) {
  if (GuidGeneratorForTesting fake = TestGenerator().load(std::memory_order_acquire)) {
    return fake(bytes);
  }
  if (!FillRandom(bytes, sizeof bytes)) return false;  // FillRandom zeroed it.
  // Byte 7 is the high byte of the little-endian third field, whose top
  // nibble is the version; byte 8 carries the variant.
  bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  return true;
}

void SetGuidGeneratorForTesting(GuidGeneratorForTesting generator) {
  TestGenerator().store(generator, std::memory_order_release);
}

}  // namespace platform
