// The file version of a Windows executable or library (PE image), read from
// the file's own bytes in place of the Windows version-resource functions:
// the fixed file information (signature 0xFEEF04BD) at the start of the
// first version resource (type 16) of the image's resource section. Other
// files have no version.
//
// The parser trusts nothing in the file: every offset, count and size is
// checked against the bytes there are before it is used; only the headers and
// the resource entries on the way are read, never the whole file.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_FILEVERSION_H_
#define TYPES_PLATFORM_INTERNAL_FILEVERSION_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The 64-bit file version: the fixed file information's most significant
// 32-bit half in the high bits, the least significant half in the low bits.
// False when the bytes are no PE image, have no version resource, or its
// fixed file information is empty or does not carry the signature.
bool ParseFileVersion(const void* bytes, std::size_t size, std::uint64_t* version);

// The same for the native file `native_path`; false also when it cannot be
// read.
bool ReadFileVersion(const std::string& native_path, std::uint64_t* version);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_FILEVERSION_H_
