// Wrenlib::Compress::Zlib: memory buffers compressed with zlib, and zip
// archives checked with minizip.
//
// Both libraries are reached through the compression module, the shared
// library "libTessaronCompress.so" in the folder "tessaron" beside the
// library holding this code (lib/tessaron/ of an installation). It is loaded
// by that absolute path alone, never by a name the search path resolves.
// It is loaded on the first operation and kept until this library unloads;
// one that cannot be loaded is tried again by the next operation. A missing
// module or entry point looks like a failing operation.
//
// Compressed buffer: the uncompressed length as an unsigned 32-bit
// little-endian number, then the zlib stream (RFC 1950) at zlib's default
// level.
//
// Out buffers are allocated with array new; the caller frees them with
// array delete. Nothing throws or logs.
//
// Threads: any thread may call; the module is loaded under its own lock,
// and the calls into it run without it.
#ifndef WRENLIB_NET_COMPRESS_H_
#define WRENLIB_NET_COMPRESS_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Compress {
namespace Zlib {

// Compresses `length` bytes at `data` into a new buffer in `out` and returns
// its length, header included. 0 when `data` is null, `length` is 0 or the
// module lacks "compress" or "compressBound" (`out` untouched), and when
// compression fails or the buffer cannot be allocated (`out` null).
WRENLIB_API uint32_t Compress(const unsigned char* data, uint32_t length, unsigned char*& out);

// Expands a compressed buffer of `length` bytes into a new buffer in `out`
// and returns the uncompressed length. 0 with `out` untouched when `buffer`
// is null, `length` is below 4 or the module lacks "uncompress". 0 with
// `out` null when the stream does not expand to exactly the recorded
// length, when that length is 0 or more than zlib can expand the stream to
// (1032 bytes for each byte of stream), or when the buffer cannot be
// allocated.
WRENLIB_API uint32_t Decompress(const unsigned char* buffer, uint32_t length, unsigned char*& out);

// True when the zip archive at `path` (a Windows-form path) reads back
// without error: every entry expands to its recorded size (the one in its
// zip64 field where the header holds 0xFFFFFFFF) and CRC. An
// archive without entries is valid; a file that is missing or no archive
// is not. The file is first opened and locked exclusively (an advisory lock
// here), trying again for up to `wait` whole seconds while another holds
// it; the lock is released at once and the test goes on either way, so a
// wait of 0 tries once. The archive is read through that open file alone,
// which is closed when the test ends, whatever the result; false where
// memory runs out, minizip's own included.
WRENLIB_API bool TestZipFile(const std::string& path, uint64_t wait);

}  // namespace Zlib
}  // namespace Compress
}  // namespace Wrenlib

#endif  // WRENLIB_NET_COMPRESS_H_
