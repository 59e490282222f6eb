// New GUIDs from the system's cryptographic random source, the platform
// layer's stand-in for the system GUID generator.
//
// Thread safety: every function may be called from any thread.
#ifndef TYPES_PLATFORM_INTERNAL_GUIDGENERATOR_H_
#define TYPES_PLATFORM_INTERNAL_GUIDGENERATOR_H_

#include <cstdint>

#include "Types/TypesExport.h"

namespace platform {

// Fills `bytes` with a new random GUID in the Windows memory layout (a 32-bit
// and two 16-bit little-endian fields, then 8 single bytes), marked as a
// random GUID: version 4 in the high nibble of the third field (byte 7) and
// the standard variant (binary 10) in the top bits of byte 8.
// Returns false when the random source cannot be read; `bytes` is then all
// zero.
bool CreateGuid(uint8_t (&bytes)[16]);

// A replacement generator for tests, e.g. one that fails. It is called in
// place of the random source with the caller's buffer and its result is
// returned unchanged. Null restores the random source.
using GuidGeneratorForTesting = bool (*)(uint8_t (&bytes)[16]);
void SetGuidGeneratorForTesting(GuidGeneratorForTesting generator);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_GUIDGENERATOR_H_
