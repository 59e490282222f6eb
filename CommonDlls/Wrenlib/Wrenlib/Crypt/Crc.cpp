#include "Wrenlib/Crypt/Crc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/NoWaitOpen.h"

namespace Wrenlib {
namespace Crypt {
namespace {

using platform::Descriptor;
using TypesDll::internal::OrOnException;

// Windows system error codes the file functions return.
constexpr int kErrorSuccess = 0;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorNoData = 23;  // ERROR_NO_DATA as the memory variant reports it
constexpr int kErrorBadLength = 24;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorHandleEof = 38;
constexpr int kErrorNotSupported = 50;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorCantResolveFilename = 1921;
constexpr int kErrorGenFailure = 31;

constexpr size_t kBlockSize = 4096;
constexpr uint64_t kViewSize = 0xA00000;  // 10 MiB, a multiple of every page size

// The Windows code of an errno value from opening, sizing, reading or
// mapping a file. `native` (the opened path) tells a missing file from a
// missing folder, as Windows does.
int SystemCode(int error, const std::string& native = std::string()) {
  switch (error) {
    case 0:
      return kErrorGenFailure;
    case ENOENT: {
      if (native.empty()) return kErrorFileNotFound;
      std::string::size_type slash = native.find_last_of('/');
      if (slash == std::string::npos) return kErrorFileNotFound;
      std::string folder = slash == 0 ? std::string("/") : native.substr(0, slash);
      struct stat info {};
      return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kErrorFileNotFound
                                                                         : kErrorPathNotFound;
    }
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    case EIO:
      return kErrorIoDevice;
    case ELOOP:
      return kErrorCantResolveFilename;
    case ENODEV:
    case ENXIO:  // a named pipe, a socket or a device, which is no file
    case EOPNOTSUPP:
      return kErrorNotSupported;
    default:
      return kErrorGenFailure;
  }
}

using Stream = std::unique_ptr<FILE, int (*)(FILE*)>;

// Opens an existing file for reading as Windows opens one for a sequential
// scan: a folder cannot be opened as a file (access denied). Only a regular
// file is opened, and without waiting: a named pipe, a socket or a device
// found under the name (say by a folder walk) is refused at once. Returns 0
// and the descriptor, or the Windows code.
int OpenForReading(const std::string& native, int& fd) {
  fd = -1;
  if (native.empty()) return kErrorPathNotFound;  // no drive or share maps it
  int opened = platform::OpenForReadingNoWait(native);
  if (opened < 0) return SystemCode(errno, native);
  ::posix_fadvise(opened, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd = opened;
  return kErrorSuccess;
}

// Opens a C stream in mode "rb" on the mapped path, a regular file only and
// without waiting, as OpenForReading; 0 or the C library's error number. A
// folder gives EACCES, as the Windows C library reports it. `size` (when
// given) receives the file's size as the open found it.
int OpenStream(const std::string& native, FILE*& stream, uint64_t* size = nullptr) {
  stream = nullptr;
  if (native.empty()) return ENOENT;
  struct stat info {};
  int fd = platform::OpenForReadingNoWait(native, platform::ReadableKind::kRegularFile, &info);
  if (fd < 0) {
    if (errno == EISDIR) return EACCES;
    return errno != 0 ? errno : EINVAL;
  }
  FILE* opened = ::fdopen(fd, "rb");
  if (opened == nullptr) {
    int error = errno != 0 ? errno : ENOMEM;
    ::close(fd);
    return error;
  }
  stream = opened;
  if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
  return 0;
}

#if defined(__x86_64__)
// One 128-bit lane folded forward over the next 16 bytes.
__attribute__((target("sse4.1,pclmul"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// CRC-32 and byte sum in one pass by carry-less multiplication: four 128-bit
// lanes fold 64 bytes per step, then fold into one lane, reduce to 64 and 32
// bits (Barrett). Constants are powers of x modulo the reflected polynomial.
// `size` is at least 64 and a multiple of 16; `crc` is the uncomplemented
// running value and so is the result.
__attribute__((target("sse4.1,pclmul"))) uint32_t FoldCrcAndSum(const unsigned char* data,
                                                                size_t size, uint32_t crc,
                                                                uint32_t& sum) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i zero = _mm_setzero_si128();
  const __m128i* in = reinterpret_cast<const __m128i*>(data);

  __m128i x1 = _mm_loadu_si128(in);
  __m128i x2 = _mm_loadu_si128(in + 1);
  __m128i x3 = _mm_loadu_si128(in + 2);
  __m128i x4 = _mm_loadu_si128(in + 3);
  __m128i sums = _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(x1, zero), _mm_sad_epu8(x2, zero)),
                               _mm_add_epi64(_mm_sad_epu8(x3, zero), _mm_sad_epu8(x4, zero)));
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
  in += 4;
  size -= 64;

  for (; size >= 64; in += 4, size -= 64) {
    __m128i y1 = _mm_loadu_si128(in);
    __m128i y2 = _mm_loadu_si128(in + 1);
    __m128i y3 = _mm_loadu_si128(in + 2);
    __m128i y4 = _mm_loadu_si128(in + 3);
    sums = _mm_add_epi64(
        sums, _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(y1, zero), _mm_sad_epu8(y2, zero)),
                            _mm_add_epi64(_mm_sad_epu8(y3, zero), _mm_sad_epu8(y4, zero))));
    x1 = Fold(x1, k1k2, y1);
    x2 = Fold(x2, k1k2, y2);
    x3 = Fold(x3, k1k2, y3);
    x4 = Fold(x4, k1k2, y4);
  }

  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; ++in, size -= 16) {
    __m128i y = _mm_loadu_si128(in);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(y, zero));
    x1 = Fold(x1, k3k4, y);
  }

  // 128 bits to 64, then Barrett reduction to 32.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), poly, 0x00);
  x1 = _mm_xor_si128(x1, x2);

  sum += static_cast<uint32_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<uint32_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasFold() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

// Continues the uncomplemented running CRC over `size` bytes through zlib,
// whose crc32 takes and gives the finished (complemented) form.
inline uint32_t ZlibCrc(uint32_t running, const unsigned char* data, size_t size) {
  return ~static_cast<uint32_t>(crc32_z(~running & 0xFFFFFFFFul, data, size));
}

// Adds every byte of the range to `sum`, wrapping modulo 2^32, eight bytes
// at a time in four 16-bit lanes of one word, folded every 128 words before
// a lane can overflow.
uint32_t AddBytes(uint32_t sum, const unsigned char* data, size_t size) {
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
  constexpr size_t kWordsPerFold = 128;
  while (size >= 8) {
    size_t words = std::min(size / 8, kWordsPerFold);
    uint64_t lanes = 0;
    for (size_t i = 0; i < words; ++i) {
      uint64_t word;
      std::memcpy(&word, data + 8 * i, 8);
      lanes += (word & kEven) + ((word >> 8) & kEven);
    }
    sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) +
                                 ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
    data += 8 * words;
    size -= 8 * words;
  }
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

// Continues both running values. Processors with carry-less multiplication
// take the bulk in one fused pass; the tail, and every range elsewhere, goes
// through zlib and the word-wise sum, in slices that stay in the cache
// between the two passes.
void Update(const unsigned char* data, size_t size, uint32_t& crc, uint32_t& sum) {
#if defined(__x86_64__)
  if (size >= 64 && HasFold()) {
    size_t bulk = size & ~size_t{15};
    crc = FoldCrcAndSum(data, bulk, crc, sum);
    data += bulk;
    size -= bulk;
  }
#endif
  constexpr size_t kSlice = 16384;
  while (size > 0) {
    size_t slice = std::min(size, kSlice);
    crc = ZlibCrc(crc, data, slice);
    sum = AddBytes(sum, data, slice);
    data += slice;
    size -= slice;
  }
}

// The running CRC alone.
inline uint32_t UpdateCrc(uint32_t running, const unsigned char* data, size_t size) {
  uint32_t unused_sum = 0;
  Update(data, size, running, unused_sum);
  return running;
}

// The Win32 and Assembly variants: 4096-byte reads until the end.
int ReadFileCrc(const char* path, uint32_t& crc) {
  crc = 0xFFFFFFFFu;
  int fd;
  int code = OpenForReading(platform::ToNativePath(std::string(path != nullptr ? path : "")), fd);
  if (code == kErrorSuccess) {
    Descriptor file(fd);
    unsigned char block[kBlockSize];
    for (;;) {
      ssize_t got = ::read(file.get(), block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        code = SystemCode(errno);
        break;
      }
      if (got == 0) break;
      crc = UpdateCrc(crc, block, static_cast<size_t>(got));
    }
  }
  crc = ~crc;
  return code;
}

// The run-time stream variants after opening: CRC and sum of `size` bytes;
// a read error of the stream turns into the system's code, and so does an
// end of the file before `size` bytes (it shrank after it was measured, or
// it is a file whose measured size is not what it holds): numbers of part
// of a file must not pass for the whole file's.
int StreamFileCrc(FILE* stream, uint64_t size, uint32_t& crc, uint32_t& sum) {
  errno = 0;
  CRC::StreamCrc32AndCheckSumAssembly(stream, size, crc, sum);
  if (std::ferror(stream)) return SystemCode(errno);
  if (std::feof(stream)) return kErrorHandleEof;
  return kErrorSuccess;
}

}  // namespace

const uint32_t CRC::s_arrdwCrc32Table[256] = {
    0x00000000u, 0x77073096u, 0xEE0E612Cu, 0x990951BAu, 0x076DC419u, 0x706AF48Fu, 0xE963A535u,
    0x9E6495A3u, 0x0EDB8832u, 0x79DCB8A4u, 0xE0D5E91Eu, 0x97D2D988u, 0x09B64C2Bu, 0x7EB17CBDu,
    0xE7B82D07u, 0x90BF1D91u, 0x1DB71064u, 0x6AB020F2u, 0xF3B97148u, 0x84BE41DEu, 0x1ADAD47Du,
    0x6DDDE4EBu, 0xF4D4B551u, 0x83D385C7u, 0x136C9856u, 0x646BA8C0u, 0xFD62F97Au, 0x8A65C9ECu,
    0x14015C4Fu, 0x63066CD9u, 0xFA0F3D63u, 0x8D080DF5u, 0x3B6E20C8u, 0x4C69105Eu, 0xD56041E4u,
    0xA2677172u, 0x3C03E4D1u, 0x4B04D447u, 0xD20D85FDu, 0xA50AB56Bu, 0x35B5A8FAu, 0x42B2986Cu,
    0xDBBBC9D6u, 0xACBCF940u, 0x32D86CE3u, 0x45DF5C75u, 0xDCD60DCFu, 0xABD13D59u, 0x26D930ACu,
    0x51DE003Au, 0xC8D75180u, 0xBFD06116u, 0x21B4F4B5u, 0x56B3C423u, 0xCFBA9599u, 0xB8BDA50Fu,
    0x2802B89Eu, 0x5F058808u, 0xC60CD9B2u, 0xB10BE924u, 0x2F6F7C87u, 0x58684C11u, 0xC1611DABu,
    0xB6662D3Du, 0x76DC4190u, 0x01DB7106u, 0x98D220BCu, 0xEFD5102Au, 0x71B18589u, 0x06B6B51Fu,
    0x9FBFE4A5u, 0xE8B8D433u, 0x7807C9A2u, 0x0F00F934u, 0x9609A88Eu, 0xE10E9818u, 0x7F6A0DBBu,
    0x086D3D2Du, 0x91646C97u, 0xE6635C01u, 0x6B6B51F4u, 0x1C6C6162u, 0x856530D8u, 0xF262004Eu,
    0x6C0695EDu, 0x1B01A57Bu, 0x8208F4C1u, 0xF50FC457u, 0x65B0D9C6u, 0x12B7E950u, 0x8BBEB8EAu,
    0xFCB9887Cu, 0x62DD1DDFu, 0x15DA2D49u, 0x8CD37CF3u, 0xFBD44C65u, 0x4DB26158u, 0x3AB551CEu,
    0xA3BC0074u, 0xD4BB30E2u, 0x4ADFA541u, 0x3DD895D7u, 0xA4D1C46Du, 0xD3D6F4FBu, 0x4369E96Au,
    0x346ED9FCu, 0xAD678846u, 0xDA60B8D0u, 0x44042D73u, 0x33031DE5u, 0xAA0A4C5Fu, 0xDD0D7CC9u,
    0x5005713Cu, 0x270241AAu, 0xBE0B1010u, 0xC90C2086u, 0x5768B525u, 0x206F85B3u, 0xB966D409u,
    0xCE61E49Fu, 0x5EDEF90Eu, 0x29D9C998u, 0xB0D09822u, 0xC7D7A8B4u, 0x59B33D17u, 0x2EB40D81u,
    0xB7BD5C3Bu, 0xC0BA6CADu, 0xEDB88320u, 0x9ABFB3B6u, 0x03B6E20Cu, 0x74B1D29Au, 0xEAD54739u,
    0x9DD277AFu, 0x04DB2615u, 0x73DC1683u, 0xE3630B12u, 0x94643B84u, 0x0D6D6A3Eu, 0x7A6A5AA8u,
    0xE40ECF0Bu, 0x9309FF9Du, 0x0A00AE27u, 0x7D079EB1u, 0xF00F9344u, 0x8708A3D2u, 0x1E01F268u,
    0x6906C2FEu, 0xF762575Du, 0x806567CBu, 0x196C3671u, 0x6E6B06E7u, 0xFED41B76u, 0x89D32BE0u,
    0x10DA7A5Au, 0x67DD4ACCu, 0xF9B9DF6Fu, 0x8EBEEFF9u, 0x17B7BE43u, 0x60B08ED5u, 0xD6D6A3E8u,
    0xA1D1937Eu, 0x38D8C2C4u, 0x4FDFF252u, 0xD1BB67F1u, 0xA6BC5767u, 0x3FB506DDu, 0x48B2364Bu,
    0xD80D2BDAu, 0xAF0A1B4Cu, 0x36034AF6u, 0x41047A60u, 0xDF60EFC3u, 0xA867DF55u, 0x316E8EEFu,
    0x4669BE79u, 0xCB61B38Cu, 0xBC66831Au, 0x256FD2A0u, 0x5268E236u, 0xCC0C7795u, 0xBB0B4703u,
    0x220216B9u, 0x5505262Fu, 0xC5BA3BBEu, 0xB2BD0B28u, 0x2BB45A92u, 0x5CB36A04u, 0xC2D7FFA7u,
    0xB5D0CF31u, 0x2CD99E8Bu, 0x5BDEAE1Du, 0x9B64C2B0u, 0xEC63F226u, 0x756AA39Cu, 0x026D930Au,
    0x9C0906A9u, 0xEB0E363Fu, 0x72076785u, 0x05005713u, 0x95BF4A82u, 0xE2B87A14u, 0x7BB12BAEu,
    0x0CB61B38u, 0x92D28E9Bu, 0xE5D5BE0Du, 0x7CDCEFB7u, 0x0BDBDF21u, 0x86D3D2D4u, 0xF1D4E242u,
    0x68DDB3F8u, 0x1FDA836Eu, 0x81BE16CDu, 0xF6B9265Bu, 0x6FB077E1u, 0x18B74777u, 0x88085AE6u,
    0xFF0F6A70u, 0x66063BCAu, 0x11010B5Cu, 0x8F659EFFu, 0xF862AE69u, 0x616BFFD3u, 0x166CCF45u,
    0xA00AE278u, 0xD70DD2EEu, 0x4E048354u, 0x3903B3C2u, 0xA7672661u, 0xD06016F7u, 0x4969474Du,
    0x3E6E77DBu, 0xAED16A4Au, 0xD9D65ADCu, 0x40DF0B66u, 0x37D83BF0u, 0xA9BCAE53u, 0xDEBB9EC5u,
    0x47B2CF7Fu, 0x30B5FFE9u, 0xBDBDF21Cu, 0xCABAC28Au, 0x53B39330u, 0x24B4A3A6u, 0xBAD03605u,
    0xCDD70693u, 0x54DE5729u, 0x23D967BFu, 0xB3667A2Eu, 0xC4614AB8u, 0x5D681B02u, 0x2A6F2B94u,
    0xB40BBE37u, 0xC30C8EA1u, 0x5A05DF1Bu, 0x2D02EF8Du,
};

void CRC::CalcCrc32(uint8_t byte, uint32_t& crc) {
  crc = (crc >> 8) ^ s_arrdwCrc32Table[(crc ^ byte) & 0xFFu];
}

bool CRC::GetFileSizeQW(int handle, int64_t& size) {
  struct stat info {};
  if (handle < 0 || ::fstat(handle, &info) != 0) {
    size = 0;
    return false;
  }
  size = static_cast<int64_t>(info.st_size);
  return true;
}

int CRC::StringCrc32(const char* text, uint32_t& crc) {
  uint32_t running = 0xFFFFFFFFu;
  if (text != nullptr) {
    running = UpdateCrc(running, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
  }
  crc = ~running;
  return 0;
}

int CRC::FileCrc32Streams(const char*, uint32_t&) { return kErrorNotSupported; }

// The file functions give the system's code for a lack of memory (mapping a
// path, telling a missing file from a missing folder) rather than let an
// exception out.

int CRC::FileCrc32Win32(const char* path, uint32_t& crc) {
  return OrOnException(kErrorNotEnoughMemory, [&] { return ReadFileCrc(path, crc); });
}

int CRC::FileCrc32Assembly(const char* path, uint32_t& crc) { return FileCrc32Win32(path, crc); }

int CRC::FileCrc32Filemap(const char* path, uint32_t& crc) {
  return OrOnException(kErrorNotEnoughMemory, [&] {
    crc = 0xFFFFFFFFu;
    int fd;
    int code = OpenForReading(platform::ToNativePath(std::string(path != nullptr ? path : "")), fd);
    if (code != kErrorSuccess) {
      crc = ~crc;
      return code;
    }
    Descriptor file(fd);
    int64_t size = 0;
    if (!GetFileSizeQW(file.get(), size)) {
      crc = ~crc;
      return kErrorBadLength;
    }
    for (uint64_t offset = 0; offset < static_cast<uint64_t>(size); offset += kViewSize) {
      size_t view = static_cast<size_t>(std::min<uint64_t>(kViewSize, size - offset));
      void* bytes =
          ::mmap(nullptr, view, PROT_READ, MAP_SHARED, file.get(), static_cast<off_t>(offset));
      if (bytes == MAP_FAILED) {
        code = SystemCode(errno);
        break;
      }
      ::madvise(bytes, view, MADV_SEQUENTIAL);
      crc = UpdateCrc(crc, static_cast<const unsigned char*>(bytes), view);
      ::munmap(bytes, view);
    }
    crc = ~crc;
    return code;
  });
}

int CRC::FileCrc32AndCheckSumAssembly(const char* path, uint32_t& crc, uint32_t& sum,
                                      uint64_t& size) {
  return OrOnException(kErrorNotEnoughMemory, [&] {
    crc = 0xFFFFFFFFu;
    sum = 0;
    size = 0;
    std::string windows_path(path != nullptr ? path : "");
    // The forms that let running out of memory through: the exported ones
    // would report a missing file, or a size of 0 and so the sums of no
    // bytes as a success.
    if (!TypesDll::path_rules::Exists(windows_path)) return kErrorFileNotFound;
    const std::string native = platform::ToNativePath(windows_path);
    size = static_cast<uint64_t>(TypesDll::internal::Size(native));
    FILE* opened;
    int code = OpenStream(native, opened);
    if (code != 0) return code;
    Stream stream(opened, &std::fclose);
    return StreamFileCrc(stream.get(), size, crc, sum);
  });
}

int CRC::FileCrc32AndCheckSumAssembly(const wchar_t* path, uint32_t& crc, uint32_t& sum,
                                      uint64_t& size) {
  return OrOnException(kErrorNotEnoughMemory, [&] {
    crc = 0xFFFFFFFFu;
    sum = 0;
    size = 0;
    FILE* opened;
    uint64_t measured = 0;
    int code = OpenStream(platform::ToNativePath(std::wstring(path != nullptr ? path : L"")),
                          opened, &measured);
    if (code != 0) return code;
    Stream stream(opened, &std::fclose);
    // The size of the open regular file is where a seek to its end would
    // land; the stream stays at its start.
    size = measured;
    return StreamFileCrc(stream.get(), size, crc, sum);
  });
}

int CRC::StreamCrc32AndCheckSumAssembly(FILE* stream, uint64_t size, uint32_t& crc, uint32_t& sum) {
  // Nothing here throws; the guard holds the thread's cancellation off
  // while the caller's stream is read.
  return OrOnException(kErrorNotEnoughMemory, [&] {
    crc = 0xFFFFFFFFu;
    sum = 0;
    unsigned char block[kBlockSize];
    uint64_t remaining = stream != nullptr ? size : 0;
    while (remaining > 0) {
      size_t asked = static_cast<size_t>(std::min<uint64_t>(remaining, kBlockSize));
      if (std::fread(block, 1, asked, stream) < asked) break;
      Update(block, asked, crc, sum);
      remaining -= asked;
    }
    crc = ~crc;
    return 0;
  });
}

int CRC::MemCrc32AndCheckSumAssembly(const void* data, uint32_t length, uint32_t& crc,
                                     uint32_t& sum, Type type) {
  if (data == nullptr || length == 0) return kErrorNoData;
  if (type == Single || type == First) {
    crc = 0xFFFFFFFFu;
    sum = 0;
  }
  Update(static_cast<const unsigned char*>(data), length, crc, sum);
  if (type == Single || type == Last) crc = ~crc;
  return 0;
}

void CRC::CalculateCrc32AndCheckSum(const void* data, uint32_t length, uint32_t& crc,
                                    uint32_t& sum) {
  if (data == nullptr || length == 0) {
    crc = 0;
    sum = 0;
    return;
  }
  Update(static_cast<const unsigned char*>(data), length, crc, sum);
}

}  // namespace Crypt
}  // namespace Wrenlib
