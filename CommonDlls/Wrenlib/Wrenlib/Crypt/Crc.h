// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320) with a parallel
// 32-bit byte sum, over C texts, memory, C streams and files.
//
// Running values: a computation keeps an unsigned 32-bit running CRC that
// starts at 0xFFFFFFFF and is complemented when the computation finishes,
// and a byte sum that starts at 0 and wraps modulo 2^32. The caller holds
// both and passes them by reference, so a computation may be split over
// several calls; between pieces the running CRC is NOT complemented.
//
// Results: the file functions return Windows system error codes (0 success,
// 2 file not found, 3 path not found, 5 access denied, ...), except where a
// C stream cannot be opened: then the C library's error number is returned.
// A read that fails part way (an error, not the end of the file) returns the
// system error code of that failure; the outputs then hold the partial
// values and must not be used. A path that cannot be handled for want of
// memory gives 8 (not enough memory), the outputs then as the failure left
// them. Nothing throws or logs; every handle and mapping opened is closed on
// every path.
//
// Paths are Windows-form text (narrow: UTF-8 or the ANSI code page; wide:
// UTF-16), mapped to the native file system by the platform's path mapper.
//
// Threads: no state beyond the constant table; any thread may call.
#ifndef WRENLIB_CRYPT_CRC_H_
#define WRENLIB_CRYPT_CRC_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {

class WRENLIB_API CRC {
 public:
  // How one memory piece stands in a longer computation. "Start" sets the
  // running CRC to 0xFFFFFFFF and the sum to 0; "finish" complements the CRC.
  enum Type {
    Single = 0,  // start and finish
    First = 1,   // start, don't finish
    Middle = 2,  // neither
    Last = 3,    // finish, don't start
  };

  // The standard table: entry i is i shifted right eight times, each time
  // XOR 0xEDB88320 when the bit shifted out was 1.
  static const uint32_t s_arrdwCrc32Table[256];

  // CRC-32 of the bytes before the terminating zero (null: none). Always 0.
  static int StringCrc32(const char* text, uint32_t& crc);

  // Not supported: returns 50 and leaves `crc` untouched.
  static int FileCrc32Streams(const char* path, uint32_t& crc);

  // CRC-32 of the file, read in 4096-byte blocks. A file that cannot be
  // opened gives the system error code and crc 0 (a folder: 5).
  static int FileCrc32Win32(const char* path, uint32_t& crc);
  // The same through read-only mappings of at most 10 MiB at a time. An
  // empty file gives 0 and crc 0 without mapping; a size that cannot be read
  // gives 24; a view that cannot be mapped gives the system error code.
  static int FileCrc32Filemap(const char* path, uint32_t& crc);
  // Same behaviour and results as FileCrc32Win32.
  static int FileCrc32Assembly(const char* path, uint32_t& crc);

  // CRC-32, byte sum and size of the file. Narrow: a missing file gives 2
  // with crc 0xFFFFFFFF, sum 0 and size 0; the size is the file's size at the
  // start. Wide: the size is found by seeking to the end (failure: 2). A C
  // stream that cannot be opened gives the C library's error number (a
  // folder: EACCES). The file is read as StreamCrc32AndCheckSumAssembly
  // reads it.
  static int FileCrc32AndCheckSumAssembly(const char* path, uint32_t& crc, uint32_t& sum,
                                          uint64_t& size);
  static int FileCrc32AndCheckSumAssembly(const wchar_t* path, uint32_t& crc, uint32_t& sum,
                                          uint64_t& size);

  // CRC-32 and byte sum of the next `size` bytes of `stream`, read in blocks
  // of min(remaining, 4096) bytes. A block that comes back short ends the
  // computation and is left out of both values, so a stream that ends early
  // contributes only its complete blocks. Always 0 (a null stream reads as
  // empty).
  static int StreamCrc32AndCheckSumAssembly(FILE* stream, uint64_t size, uint32_t& crc,
                                            uint32_t& sum);

  // One piece of a computation over memory. No data or length 0 returns 23
  // and touches nothing; otherwise 0.
  static int MemCrc32AndCheckSumAssembly(const void* data, uint32_t length, uint32_t& crc,
                                         uint32_t& sum, Type type);

  // Continues both running values over the bytes, without start or finish.
  // No data or length 0 sets both to 0.
  static void CalculateCrc32AndCheckSum(const void* data, uint32_t length, uint32_t& crc,
                                        uint32_t& sum);

 protected:
  // One update step of the running CRC.
  static void CalcCrc32(uint8_t byte, uint32_t& crc);
  // The size of the open file descriptor `handle`: true and the size, or
  // false and 0 when the system reports an error.
  static bool GetFileSizeQW(int handle, int64_t& size);
};

}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_CRC_H_
