// Linux implementation of the code-page conversions: a table for
// Windows-1252, tables built from iconv for every other page whose iconv
// converter works byte by byte or pair by pair (single-byte pages and
// double-byte pages such as 932), converters kept for the process for the
// rest, and a UTF-8 codec of our own (glibc's iconv stops at the first bad
// byte instead of replacing it).
//
// The tables give exactly what iconv gives with the replacement rules below:
// they are filled by asking iconv about every byte, every byte pair after a
// lead byte and every BMP character, and a page keeps them only when iconv
// converts a text holding every byte pair, and every BMP character, exactly
// as the tables do. Other pages (stateful ones, ones that compose
// characters, ones with longer sequences) convert through iconv itself.
#include "Types/Platform/CodePage.h"

#include <iconv.h>

#include "Types/Platform/internal/CodePage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// 512-bit vectors for the UTF-8 encoder, used when the processor has them
// (chosen at run time; the build itself targets the base instruction set).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TYPES_WIDE_VECTORS 1
// g++ 12 flags the headers' own "undefined" vector sources as uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
#define TYPES_WIDE_VECTORS 0
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

// Output goes through a small buffer on the stack and is appended to the
// result block by block: no zero-filled result of the largest possible size.
constexpr std::size_t kBlock = 1024;

// Windows-1252 bytes 0x80..0x9F. The five bytes Windows leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 controls of the same value, so every
// byte round-trips.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Highest unit that Windows-1252 holds (U+2122, the trade mark sign).
constexpr char32_t kCp1252MaxUnit = 0x2122;

// Entries of a single-byte encoding table: no byte for the unit, and a
// surrogate (which needs a look at its neighbour).
constexpr int16_t kNoByte = -1;
constexpr int16_t kSurrogate = -2;

struct Cp1252Tables {
  wchar_t to_unit[256];
  // The byte of each unit up to kCp1252MaxUnit, kNoByte for none; one entry
  // more, kSurrogate, stands for every unit above (see EncodeSingleBytes).
  int16_t to_byte[kCp1252MaxUnit + 2];
};

const Cp1252Tables& Cp1252() {
  static const Cp1252Tables* tables = [] {
    auto* t = new Cp1252Tables();
    std::fill(std::begin(t->to_byte), std::end(t->to_byte), kNoByte);
    t->to_byte[kCp1252MaxUnit + 1] = kSurrogate;
    for (int b = 0; b < 256; ++b) {
      const wchar_t unit = (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : b;
      t->to_unit[b] = unit;
      t->to_byte[unit] = static_cast<int16_t>(b);
    }
    return t;
  }();
  return *tables;
}

std::string IconvName(int code_page) { return "CP" + std::to_string(code_page); }

// Runs iconv over `in`, calling `on_bad` to write a replacement and skip
// input whenever the converter refuses a sequence.
template <typename OnBad>
void IconvAll(iconv_t cd, const char* in, std::size_t in_size, std::string& out, OnBad on_bad) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a reused converter starts afresh
  char* in_ptr = const_cast<char*>(in);
  std::size_t in_left = in_size;
  std::size_t done = out.size();
  out.resize(done + in_size * 4 + 16);
  while (in_left > 0) {
    char* out_ptr = &out[done];
    std::size_t out_left = out.size() - done;
    std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    done = out.size() - out_left;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // EILSEQ or EINVAL (truncated at the end): replace and move on.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (out.size() - done < 8) out.resize(out.size() * 2);
      std::size_t skip = on_bad(out, done);
      if (skip > in_left) skip = in_left;
      in_ptr += skip;
      in_left -= skip;
    }
  }
  // Flush any shift state.
  char* out_ptr = &out[done];
  std::size_t out_left = out.size() - done;
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  done = out.size() - out_left;
  out.resize(done);
}

std::wstring IconvToUtf16(iconv_t cd, const char* text, std::size_t size) {
  std::string bytes;
  IconvAll(cd, text, size, bytes, [](std::string& out, std::size_t& done) {
    out[done++] = static_cast<char>(0xFD);
    out[done++] = static_cast<char>(0xFF);
    return std::size_t{1};
  });
  std::wstring result(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return result;
}

// The UTF-16 unit at text[i]. wchar_t is wider than a unit here, so a value
// beyond 0xFFFF (or a negative one) can reach us; it is no unit at all and is
// kept as it is, so that the callers replace it rather than read a different
// character from its low bits.
char32_t UnitAt(const wchar_t* text, std::size_t i) { return static_cast<char32_t>(text[i]); }

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// A lone surrogate or a value that is no UTF-16 unit.
bool IsBadUnit(char32_t unit) { return (unit >= 0xD800 && unit <= 0xDFFF) || unit > 0xFFFF; }
bool IsSurrogate(char32_t unit) { return (unit & 0xF800) == 0xD800; }

// Marks a lone surrogate or a value that is no unit for replacement.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code point starting at text[*i]; a pair of surrogates is joined and
// *i moves past its first unit.
char32_t CodePointAt(const wchar_t* text, std::size_t size, std::size_t* i) {
  const char32_t unit = UnitAt(text, *i);
  if (IsHighSurrogate(unit) && *i + 1 < size && IsLowSurrogate(UnitAt(text, *i + 1))) {
    ++*i;
    return 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(text, *i) - 0xDC00);
  }
  return IsBadUnit(unit) ? kNoCodePoint : unit;
}

#if TYPES_WIDE_VECTORS
// True when the processor has the 512-bit vector instructions that
// the encoders below use (byte compression among them).
bool HasWideVectors() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2");
  }();
  return has;
}

#define TYPES_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2")))
#define TYPES_WIDE_INLINE TYPES_WIDE_TARGET inline __attribute__((always_inline))

// How many of the 16 units, from the first on, are BMP characters and no
// surrogates.
TYPES_WIDE_INLINE unsigned LeadingBmpLanes(__m512i units) {
  const __mmask16 beyond = _mm512_cmpgt_epu32_mask(units, _mm512_set1_epi32(0xFFFF));
  const __mmask16 surrogate = _mm512_cmpeq_epi32_mask(
      _mm512_and_si512(units, _mm512_set1_epi32(0xF800)), _mm512_set1_epi32(0xD800));
  return static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(beyond | surrogate) | 0x10000u));
}

// Writes the low bytes of each lane of `words` one after another to `out`
// (64 bytes written); `counts` holds how many bytes of a lane to keep (0 to
// 4) in every byte of that lane. Returns the number of bytes kept.
TYPES_WIDE_INLINE std::size_t StoreLaneBytes(__m512i words, __m512i counts, char* out) {
  const __mmask64 keep = _mm512_cmplt_epu8_mask(_mm512_set1_epi32(0x03020100), counts);
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, words));
  return static_cast<std::size_t>(__builtin_popcountll(keep));
}
#endif

std::string IconvFromUtf16(iconv_t cd, const wchar_t* text, std::size_t size) {
  std::string in;
  in.reserve(size * 4);
  for (std::size_t i = 0; i < size; ++i) {
    const char32_t point = CodePointAt(text, size, &i);
    for (int b = 0; b < 4; ++b) in.push_back(static_cast<char>(point >> (8 * b)));
  }
  std::string out;
  IconvAll(cd, in.data(), in.size(), out, [](std::string& o, std::size_t& done) {
    o[done++] = kDefaultChar;
    return std::size_t{4};
  });
  return out;
}

iconv_t OpenToUtf16(int code_page) { return iconv_open("UTF-16LE", IconvName(code_page).c_str()); }
iconv_t OpenFromUtf16(int code_page) {
  return iconv_open(IconvName(code_page).c_str(), "UTF-32LE");
}
bool IsOpen(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// One converter, closed when it goes away.
class Converter {
 public:
  explicit Converter(iconv_t cd) : cd_(cd) {}
  ~Converter() {
    if (IsOpen(cd_)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }
  bool ok() const { return IsOpen(cd_); }

 private:
  iconv_t cd_;
};

// Converters for pages that convert through iconv, opened on first use and
// kept for the process, so a conversion does not pay for opening one: a
// conversion borrows one (a converter serves one conversion at a time) and
// gives it back, under a lock of their own. A conversion that finds none
// kept opens one; one given back to full slots is closed. Nothing is kept
// per thread: a thread's first conversion registers nothing with the C
// library, whose registration of a thread's clean-up ends the process when
// memory runs out. Never destroyed, so that a conversion while the process
// ends finds it whole.
class ConverterPool {
 public:
  // A converter of `code_page` (into UTF-16 with `to_utf16`, else out of
  // it): a kept one, or one opened now; not open when none can be opened.
  // An opening that runs out of memory raises std::bad_alloc.
  iconv_t Take(int code_page, bool to_utf16) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (Slot& slot : slots_) {
        if (IsOpen(slot.cd) && slot.code_page == code_page && slot.to_utf16 == to_utf16) {
          const iconv_t cd = slot.cd;
          slot.cd = kClosed;
          return cd;
        }
      }
    }
    const iconv_t cd = to_utf16 ? OpenToUtf16(code_page) : OpenFromUtf16(code_page);
    if (!IsOpen(cd) && errno == ENOMEM) throw std::bad_alloc();
    return cd;
  }
  // Keeps `cd`, taken for `code_page` and `to_utf16`, for a later
  // conversion, or closes it.
  void GiveBack(int code_page, bool to_utf16, iconv_t cd) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (Slot& slot : slots_) {
        if (!IsOpen(slot.cd)) {
          slot = Slot{code_page, to_utf16, cd};
          return;
        }
      }
    }
    iconv_close(cd);
  }

 private:
  static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
  struct Slot {
    int code_page = 0;
    bool to_utf16 = false;
    iconv_t cd = kClosed;
  };
  std::mutex lock_;
  Slot slots_[8];
};

ConverterPool& Converters() {
  static ConverterPool* const pool = new ConverterPool;
  return *pool;
}

// Runs `convert` with a converter of `code_page` (see ConverterPool), or
// gives `none` when none can be opened.
template <typename Result, typename Convert>
Result WithConverter(int code_page, bool to_utf16, Result none, Convert convert) {
  ConverterPool& pool = Converters();
  const iconv_t cd = pool.Take(code_page, to_utf16);
  if (!IsOpen(cd)) return none;
  // Given back on every way out: each conversion starts it afresh.
  const struct Back {
    ConverterPool& pool;
    int code_page;
    bool to_utf16;
    iconv_t cd;
    ~Back() { pool.GiveBack(code_page, to_utf16, cd); }
  } back{pool, code_page, to_utf16, cd};
  return convert(cd);
}

// The conversions of a page without tables through a pooled converter; an
// empty text when none can be opened. Kept out of line, off the tables'
// way.
[[gnu::noinline]] std::wstring PooledToUtf16(int code_page, const char* text, std::size_t size) {
  return WithConverter(code_page, true, std::wstring(),
                       [&](iconv_t cd) { return IconvToUtf16(cd, text, size); });
}
[[gnu::noinline]] std::string PooledFromUtf16(int code_page, const wchar_t* text,
                                              std::size_t size) {
  return WithConverter(code_page, false, std::string(),
                       [&](iconv_t cd) { return IconvFromUtf16(cd, text, size); });
}

// ---- tables of a page other than 1252 ------------------------------------------

// What a byte starts: a character of its own, the first of two bytes, or
// nothing the page decodes.
enum ByteKind : uint8_t { kSingle, kLead, kInvalid };

// Entry of a pair that the page does not decode.
constexpr int32_t kNoPair = -1;
// Flag of an `encoded` entry for a character the page lacks.
constexpr uint32_t kLacked = 1u << 24;
constexpr uint32_t kLackedEntry = kLacked | 1u << 16 | static_cast<unsigned char>('?');
// The tag characters, which iconv drops.
constexpr char32_t kFirstTag = 0xE0000;
constexpr char32_t kLastTag = 0xE007F;

struct PageTables {
  int code_page = 0;

  bool decode = false;        // false: decode through iconv
  bool single_byte = false;   // no lead bytes: `to_unit` decodes every byte
  wchar_t to_unit[256] = {};  // `single`, U+FFFD for an invalid byte
  ByteKind kind[256] = {};
  char16_t single[256] = {};
  uint8_t lead_slot[256] = {};  // the 256-entry block of `pairs` of a lead byte
  std::vector<int32_t> pairs;   // unit of lead + trail, or kNoPair
  // The decoding loop's form of `kind`, `single` and `lead_slot` in one
  // look-up: per byte its unit (U+FFFD for an invalid byte), or for a lead
  // byte the complement of its slot.
  int32_t first[256] = {};

  bool encode = false;  // false: encode through iconv
  // Per BMP unit: its bytes in the order written in bits 0-15, how many
  // (1 or 2) in bits 16-23, and kLacked for a character the page lacks,
  // which holds the default character instead.
  std::vector<uint32_t> encoded;
  // A page whose characters are all one byte: the byte of each BMP unit,
  // kNoByte where it has none, kSurrogate for the surrogates and, in one
  // entry more, for every unit above the BMP.
  std::vector<int16_t> to_byte;
};

// Decodes a single-byte page through its table of 256 units.
std::wstring DecodeSingleBytes(const wchar_t* to_unit, const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::wstring result;
  result.reserve(size);
  wchar_t buffer[kBlock];
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = std::min(kBlock, size - i);
    for (std::size_t k = 0; k < n; ++k) buffer[k] = to_unit[bytes[i + k]];
    result.append(buffer, n);
    i += n;
  }
  return result;
}

// Decodes with the tables, replacing as iconv is driven above: a byte that
// starts nothing, and a lead byte whose pair the page refuses (or that ends
// the text), become U+FFFD and only that byte is skipped.
std::wstring TableToUtf16(const PageTables& t, const char* text, std::size_t size) {
  if (t.single_byte) return DecodeSingleBytes(t.to_unit, text, size);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const int32_t* const first = t.first;
  const int32_t* const pairs = t.pairs.data();
  std::wstring result;
  result.reserve(size);
  wchar_t buffer[kBlock];
  // Every byte but the last has a byte after it to pair with; a lead byte
  // that ends the text is decoded alone below.
  const std::size_t body = size == 0 ? 0 : size - 1;
  std::size_t i = 0;
  while (i < body) {
    std::size_t n = 0;
    for (; n < kBlock && i < body; ++n) {
      const int32_t single = first[bytes[i]];
      if (single >= 0) {
        buffer[n] = static_cast<wchar_t>(single);
        ++i;
        continue;
      }
      // A branch, not an add of a looked-up length: predicted, it keeps the
      // next look-up from waiting for this one.
      const int32_t unit = pairs[static_cast<uint32_t>(~single) * 256u + bytes[i + 1]];
      if (unit == kNoPair) {
        buffer[n] = kReplacement;
        ++i;
      } else {
        buffer[n] = static_cast<wchar_t>(unit);
        i += 2;
      }
    }
    result.append(buffer, n);
  }
  if (i < size) {
    const int32_t single = first[bytes[i]];
    result.push_back(single >= 0 ? static_cast<wchar_t>(single) : kReplacement);
  }
  return result;
}

// Encodes the unit at text[*i] that the table gave `byte` < 0 for, or the
// pair starting there, and moves *i past it: what the page lacks becomes the
// default character (one for a pair of surrogates), tag characters vanish
// when `drop_tags` says so. The new end of the output.
std::size_t EncodeLackedByte(int16_t byte, bool drop_tags, const wchar_t* text, std::size_t size,
                             std::size_t* i, char* buffer, std::size_t n) {
  if (byte == kSurrogate) {
    const char32_t point = CodePointAt(text, size, i);
    if (drop_tags && point >= kFirstTag && point <= kLastTag) {
      ++*i;
      return n;
    }
  }
  ++*i;
  buffer[n] = kDefaultChar;
  return n + 1;
}

// Encodes a single-byte page through its table of the units up to
// `max_unit` and the entry after it, which stands for every unit above; what
// the page lacks becomes the default character (one for a pair of
// surrogates), tag characters vanish when `drop_tags` says so.
std::string EncodeSingleBytes(const int16_t* to_byte, char32_t max_unit, bool drop_tags,
                              const wchar_t* text, std::size_t size) {
  std::string result;
  result.reserve(size);
  char buffer[kBlock + 1];
  const char32_t above = max_unit + 1;
  std::size_t i = 0;
  while (i < size) {
    std::size_t n = 0;
    for (const std::size_t end = std::min(size, i + kBlock); i < end;) {
      // Sixteen units at a time without a branch; when one of them has no
      // byte of its own, the sixteen go one by one.
      if (i + 16 <= end) {
        int lacked = 0;
        for (std::size_t k = 0; k < 16; ++k) {
          const int16_t byte = to_byte[std::min(UnitAt(text, i + k), above)];
          buffer[n + k] = static_cast<char>(byte);
          lacked |= byte;
        }
        if (lacked >= 0) {
          n += 16;
          i += 16;
          continue;
        }
      }
      for (const std::size_t stop = std::min(end, i + 16); i < stop;) {
        const int16_t byte = to_byte[std::min(UnitAt(text, i), above)];
        if (byte >= 0) {
          buffer[n++] = static_cast<char>(byte);
          ++i;
        } else {
          n = EncodeLackedByte(byte, drop_tags, text, size, &i, buffer, n);
        }
      }
    }
    result.append(buffer, n);
  }
  return result;
}

// Room for a block of double-byte output: two bytes per unit (and one
// more unit when the block ends inside a pair), and for one 64-byte store.
constexpr std::size_t kPageBlockBytes = 2 * kBlock + 64;

// Encodes the unit at text[*i] that is a surrogate or no unit, or the pair
// starting there, and moves *i past it: a tag character vanishes, anything
// else becomes the default character. The new end of the output.
std::size_t EncodeBeyondBmp(const wchar_t* text, std::size_t size, std::size_t* i, char* buffer,
                            std::size_t n) {
  const char32_t point = CodePointAt(text, size, i);
  ++*i;
  if (point < kFirstTag || point > kLastTag) buffer[n++] = kDefaultChar;
  return n;
}

// Encodes the unit at text[*i] through the table, or hands it on.
inline std::size_t EncodeStep(const uint32_t* encoded, const wchar_t* text, std::size_t size,
                              std::size_t* i, char* buffer, std::size_t n) {
  const char32_t unit = UnitAt(text, *i);
  if (unit > 0xFFFF || IsSurrogate(unit)) return EncodeBeyondBmp(text, size, i, buffer, n);
  ++*i;
  const uint32_t entry = encoded[unit];
  buffer[n] = static_cast<char>(entry);
  // A branch, not an add of the looked-up count: predicted, it keeps the
  // next store from waiting for this look-up.
  if ((entry & 0xFF0000) == 2u << 16) {
    buffer[n + 1] = static_cast<char>(entry >> 8);
    return n + 2;
  }
  return n + 1;
}

#if TYPES_WIDE_VECTORS
// TableFromUtf16 for a double-byte page with up to 16 BMP characters
// looked up and written at once.
TYPES_WIDE_TARGET std::string TableFromUtf16Wide(const uint32_t* encoded, const wchar_t* text,
                                                 std::size_t size) {
  std::string result;
  char buffer[kPageBlockBytes];
  for (std::size_t i = 0; i < size;) {
    std::size_t n = 0;
    for (const std::size_t end = std::min(size, i + kBlock); i < end;) {
      if (i + 16 <= end) {
        const __m512i units = _mm512_loadu_si512(text + i);
        const unsigned count = LeadingBmpLanes(units);
        if (count != 0) {
          // Only the lanes before the first surrogate or non-unit are looked up.
          const __mmask16 lanes = static_cast<__mmask16>((1u << count) - 1);
          const __m512i entries =
              _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, units, encoded, 4);
          // Each lane's byte count (0 past `count`) in every byte of it.
          const __m512i counts = _mm512_mullo_epi32(
              _mm512_and_si512(_mm512_srli_epi32(entries, 16), _mm512_set1_epi32(0xFF)),
              _mm512_set1_epi32(0x01010101));
          n += StoreLaneBytes(entries, counts, buffer + n);
          i += count;
          continue;
        }
      }
      n = EncodeStep(encoded, text, size, &i, buffer, n);
    }
    if (result.empty()) {
      // A text of one block is made at its size in one allocation.
      if (i >= size) return std::string(buffer, n);
      result.reserve(size);
    }
    result.append(buffer, n);
  }
  return result;
}
#endif

// Encodes with the tables; what the page lacks becomes the default character,
// tag characters vanish.
std::string TableFromUtf16(const PageTables& t, const wchar_t* text, std::size_t size) {
  if (!t.to_byte.empty()) return EncodeSingleBytes(t.to_byte.data(), 0xFFFF, true, text, size);
#if TYPES_WIDE_VECTORS
  if (HasWideVectors()) return TableFromUtf16Wide(t.encoded.data(), text, size);
#endif
  const uint32_t* const encoded = t.encoded.data();
  std::string result;
  char buffer[kPageBlockBytes];
  for (std::size_t i = 0; i < size;) {
    std::size_t n = 0;
    for (const std::size_t end = std::min(size, i + kBlock); i < end;) {
      n = EncodeStep(encoded, text, size, &i, buffer, n);
    }
    if (result.empty()) {
      // A text of one block is made at its size in one allocation.
      if (i >= size) return std::string(buffer, n);
      result.reserve(size);
    }
    result.append(buffer, n);
  }
  return result;
}

// The result of converting `in` alone: 0 and the output (after a flush) when
// iconv converts all of it, else the errno it stops with.
int ConvertAlone(iconv_t cd, const char* in, std::size_t in_size, char* out,
                 std::size_t* out_size) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(in);
  std::size_t in_left = in_size;
  char* out_ptr = out;
  std::size_t out_left = *out_size;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return errno;
  }
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return errno;
  }
  *out_size = static_cast<std::size_t>(out_ptr - out);
  return 0;
}

// One UTF-16LE unit of `out` when it holds exactly one, else -1.
int32_t OneUnit(const char* out, std::size_t size) {
  if (size != 2) return -1;
  return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8;
}

// Every pair of bytes once (a de Bruijn sequence of order 2): the text the
// decoding tables are checked on.
std::string AllBytePairs() {
  std::string text;
  text.reserve(65537);
  // Lexicographically least de Bruijn sequence (Lyndon words over 256 bytes).
  std::vector<int> a(3, 0);
  const auto db = [&](auto&& self, int t, int p) -> void {
    if (t > 2) {
      if (2 % p == 0) {
        for (int j = 1; j <= p; ++j) text.push_back(static_cast<char>(a[j]));
      }
      return;
    }
    a[t] = a[t - p];
    self(self, t + 1, p);
    for (int j = a[t - p] + 1; j < 256; ++j) {
      a[t] = j;
      self(self, t + 1, t);
    }
  };
  db(db, 1, 1);
  text.push_back(text.front());  // wrap around: the last pair
  return text;
}

bool BuildDecoder(int code_page, PageTables* t) {
  Converter cd(OpenToUtf16(code_page));
  if (!cd.ok()) return false;
  char out[64];
  int leads = 0;
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    std::size_t out_size = sizeof out;
    const int error = ConvertAlone(cd.get(), &in, 1, out, &out_size);
    if (error == 0) {
      const int32_t unit = OneUnit(out, out_size);
      if (unit < 0) return false;  // a byte giving no or several units
      t->kind[b] = kSingle;
      t->single[b] = static_cast<char16_t>(unit);
    } else if (error == EILSEQ) {
      t->kind[b] = kInvalid;
    } else if (error == EINVAL) {
      t->kind[b] = kLead;
      t->lead_slot[b] = static_cast<uint8_t>(leads++);
    } else {
      return false;
    }
  }
  t->single_byte = leads == 0;
  for (int b = 0; b < 256; ++b) t->to_unit[b] = t->kind[b] == kSingle ? t->single[b] : kReplacement;
  t->pairs.assign(static_cast<std::size_t>(leads) * 256, kNoPair);
  for (int b = 0; b < 256; ++b) {
    if (t->kind[b] != kLead) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const char in[2] = {static_cast<char>(b), static_cast<char>(trail)};
      std::size_t out_size = sizeof out;
      const int error = ConvertAlone(cd.get(), in, 2, out, &out_size);
      if (error == 0) {
        const int32_t unit = OneUnit(out, out_size);
        if (unit < 0) return false;
        t->pairs[t->lead_slot[b] * 256u + static_cast<unsigned>(trail)] = unit;
      } else if (error != EILSEQ) {
        return false;  // longer sequences
      }
    }
  }
  for (int b = 0; b < 256; ++b) {
    t->first[b] = t->kind[b] == kLead ? ~static_cast<int32_t>(t->lead_slot[b]) : t->to_unit[b];
  }
  const std::string sample = AllBytePairs();
  return TableToUtf16(*t, sample.data(), sample.size()) ==
         IconvToUtf16(cd.get(), sample.data(), sample.size());
}

bool BuildEncoder(int code_page, PageTables* t) {
  Converter cd(OpenFromUtf16(code_page));
  if (!cd.ok()) return false;
  t->encoded.assign(0x10000, kLackedEntry);
  char out[64];
  // The check text below: every character the page has and one in every 256
  // that it lacks (iconv takes microseconds to recover from each of those).
  std::wstring sample;
  for (char32_t point = 0; point <= 0xFFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;  // never reaches iconv
    if (point % 256 == 0) sample.push_back(static_cast<wchar_t>(point));
    const char in[4] = {static_cast<char>(point), static_cast<char>(point >> 8), 0, 0};
    std::size_t out_size = sizeof out;
    const int error = ConvertAlone(cd.get(), in, 4, out, &out_size);
    if (error == EILSEQ) continue;
    if (error != 0 || out_size < 1 || out_size > 2) return false;
    if (point % 256 != 0) sample.push_back(static_cast<wchar_t>(point));
    t->encoded[point] =
        static_cast<uint32_t>(out_size) << 16 | static_cast<unsigned char>(out[0]) |
        (out_size == 2 ? static_cast<uint32_t>(static_cast<unsigned char>(out[1])) << 8 : 0u);
  }
  // Characters beyond the BMP: iconv drops the tag characters (U+E0000 to
  // U+E007F) and, on the pages that tables serve, lacks the others; check
  // the tags one by one and the others one in every 64.
  for (char32_t point = 0x10000; point <= 0x10FFFF; ++point) {
    const bool tag = point >= kFirstTag && point <= kLastTag;
    if (!tag && point % 64 != 0) continue;
    const char in[4] = {static_cast<char>(point), static_cast<char>(point >> 8),
                        static_cast<char>(point >> 16), 0};
    std::size_t out_size = sizeof out;
    const int error = ConvertAlone(cd.get(), in, 4, out, &out_size);
    if (tag ? (error != 0 || out_size != 0) : error != EILSEQ) return false;
  }
  // Lone surrogates, pairs (a tag among them) and values that are no unit.
  const wchar_t tail[] = {0xD800, L'a',   0xDC00, 0xD83D, 0xDE00,
                          0xDB40, 0xDC41, 0xDBFF, 0xDFFF, static_cast<wchar_t>(0x110000),
                          0xD800};
  sample.append(tail, sizeof tail / sizeof tail[0]);
  if (std::all_of(t->encoded.begin(), t->encoded.end(),
                  [](uint32_t entry) { return (entry & kLacked) != 0 || (entry >> 16) == 1; })) {
    t->to_byte.assign(0x10001, kNoByte);
    for (char32_t point = 0; point <= 0xFFFF; ++point) {
      const uint32_t entry = t->encoded[point];
      if ((entry & kLacked) == 0) t->to_byte[point] = static_cast<int16_t>(entry & 0xFF);
    }
    std::fill(t->to_byte.begin() + 0xD800, t->to_byte.begin() + 0xE000, kSurrogate);
    t->to_byte[0x10000] = kSurrogate;
  }
  return TableFromUtf16(*t, sample.data(), sample.size()) ==
         IconvFromUtf16(cd.get(), sample.data(), sample.size());
}

// Tables of every page set so far, built once per page and kept for the
// life of the process, so a conversion that read a page's tables may use them
// while another thread sets another page.
const PageTables* TablesOf(int code_page) {
  static std::mutex* mutex = new std::mutex();
  static auto* built = new std::map<int, std::unique_ptr<const PageTables>>();
  std::lock_guard<std::mutex> lock(*mutex);
  auto found = built->find(code_page);
  if (found != built->end()) return found->second.get();
  {
    Converter probe(OpenToUtf16(code_page));
    if (!probe.ok()) return nullptr;
  }
  auto tables = std::make_unique<PageTables>();
  tables->code_page = code_page;
  tables->decode = BuildDecoder(code_page, tables.get());
  if (!tables->decode) tables->pairs.clear();
  tables->encode = BuildEncoder(code_page, tables.get());
  if (!tables->encode) {
    tables->encoded.clear();
    tables->to_byte.clear();
  }
  const PageTables* result = tables.get();
  built->emplace(code_page, std::move(tables));
  return result;
}

// The tables of the ANSI page, or null while it is 1252. The page number and
// its tables change together.
std::atomic<const PageTables*> g_tables{nullptr};

std::atomic<int> g_ansi_code_page{kDefaultAnsiCodePage};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes the UTF-8 form of `size` units needs at most: one per unit, one
// more from U+0080 and another from U+0800 on (a pair of surrogates counts
// six for its four bytes; a bad unit three, as its replacement takes).
std::size_t Utf8Bound(const wchar_t* text, std::size_t size) {
  std::size_t extra = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i flip = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
  const __m128i above_7f = _mm_set1_epi32(std::numeric_limits<int32_t>::min() + 0x7F);
  const __m128i above_7ff = _mm_set1_epi32(std::numeric_limits<int32_t>::min() + 0x7FF);
  while (i + 4 <= size) {
    // Lanes count at most 2 per step: flush well before they could wrap.
    const std::size_t end = std::min(size - (size - i) % 4, i + (std::size_t{1} << 28));
    __m128i count = _mm_setzero_si128();
    for (; i < end; i += 4) {
      const __m128i units =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), flip);
      count = _mm_sub_epi32(count, _mm_cmpgt_epi32(units, above_7f));
      count = _mm_sub_epi32(count, _mm_cmpgt_epi32(units, above_7ff));
    }
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), count);
    extra += std::size_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  }
#endif
  for (; i < size; ++i) {
    const char32_t unit = UnitAt(text, i);
    extra += (unit >= 0x80) + (unit >= 0x800);
  }
  return size + extra;
}

}  // namespace

int AnsiCodePage() { return g_ansi_code_page.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(int code_page) {
  const PageTables* tables = nullptr;
  if (code_page != kDefaultAnsiCodePage) {
    tables = TablesOf(code_page);
    if (tables == nullptr) return false;
  }
  g_tables.store(tables, std::memory_order_release);
  g_ansi_code_page.store(code_page, std::memory_order_relaxed);
  return true;
}

std::wstring AnsiToUtf16(const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::wstring();
  if (const PageTables* t = g_tables.load(std::memory_order_acquire)) {
    if (t->decode) return TableToUtf16(*t, text, size);
    return PooledToUtf16(t->code_page, text, size);
  }
  return DecodeSingleBytes(Cp1252().to_unit, text, size);
}

std::string Utf16ToAnsi(const wchar_t* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::string();
  if (const PageTables* t = g_tables.load(std::memory_order_acquire)) {
    if (t->encode) return TableFromUtf16(*t, text, size);
    return PooledFromUtf16(t->code_page, text, size);
  }
  return EncodeSingleBytes(Cp1252().to_byte, kCp1252MaxUnit, false, text, size);
}

std::wstring Utf8ToUtf16(const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::wstring();
  std::wstring result;
  result.reserve(size);  // UTF-16 never needs more units than UTF-8 has bytes
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  wchar_t buffer[kBlock + 8];
  std::size_t i = 0;
  while (i < size) {
    std::size_t out = 0;
    // A sequence started inside the block may end up to three bytes after it.
    const std::size_t block_end = std::min(size, i + kBlock);
    while (i < block_end) {
      // Eight ASCII bytes at a time.
      while (i + 8 <= block_end) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
        for (int k = 0; k < 8; ++k) buffer[out + k] = bytes[i + k];
        out += 8;
        i += 8;
      }
      if (i >= block_end) break;
      unsigned char lead = bytes[i];
      if (lead < 0x80) {
        buffer[out++] = lead;
        ++i;
        continue;
      }
      // Well-formed sequences as the Unicode standard's table 3-7 gives them;
      // anything else is replaced piece by piece (maximal ill-formed subparts).
      std::size_t need;
      unsigned char low = 0x80, high = 0xBF;
      char32_t cp;
      if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
      } else {
        buffer[out++] = kReplacement;
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      bool ok = true;
      for (std::size_t k = 0; k < need; ++k, ++j) {
        if (j >= size) {
          ok = false;
          break;
        }
        unsigned char c = bytes[j];
        if (k == 0 ? (c < low || c > high) : !IsContinuation(c)) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
      if (!ok) {
        buffer[out++] = kReplacement;
        i = j;
        continue;
      }
      if (cp >= 0x10000) {
        cp -= 0x10000;
        buffer[out++] = static_cast<wchar_t>(0xD800 + (cp >> 10));
        buffer[out++] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
      } else {
        buffer[out++] = static_cast<wchar_t>(cp);
      }
      i = j;
    }
    result.append(buffer, out);
  }
  return result;
}

namespace {

// Encodes the unit at text[*i], or the pair of surrogates starting there,
// into buffer[out...] and moves *i past it; the new end of the output.
inline std::size_t Utf8Step(const wchar_t* text, std::size_t size, std::size_t* i, char* buffer,
                            std::size_t out) {
  char32_t cp = UnitAt(text, (*i)++);
  if (cp < 0x80) {
    buffer[out++] = static_cast<char>(cp);
    return out;
  }
  if (IsHighSurrogate(cp) && *i < size && IsLowSurrogate(UnitAt(text, *i))) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (UnitAt(text, *i) - 0xDC00);
    ++*i;
  } else if (IsBadUnit(cp)) {
    cp = kReplacement;
  }
  if (cp < 0x800) {
    buffer[out++] = static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    buffer[out++] = static_cast<char>(0xE0 | (cp >> 12));
    buffer[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    buffer[out++] = static_cast<char>(0xF0 | (cp >> 18));
    buffer[out++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buffer[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  buffer[out++] = static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

// Room for a block of UTF-8: at most three bytes per UTF-16 unit (a pair
// gives four for two units, and the block may end inside a pair), and for
// one 64-byte store of the vector encoder.
constexpr std::size_t kUtf8BlockBytes = 3 * kBlock + 64;

// Appends the UTF-8 form of text[0..size) to `result`, a block at a time.
void AppendUtf8(const wchar_t* text, std::size_t size, std::string& result) {
  char buffer[kUtf8BlockBytes];
  for (std::size_t i = 0; i < size;) {
    std::size_t out = 0;
    for (const std::size_t end = std::min(size, i + kBlock); i < end;) {
      out = Utf8Step(text, size, &i, buffer, out);
    }
    result.append(buffer, out);
  }
}

#if TYPES_WIDE_VECTORS
// Encodes the leading units of text[0..16) that are BMP characters and no
// surrogates, at most 16, as UTF-8 into `out`, which must have room for 64
// bytes (all 64 are written). Returns how many units it encoded (0 when the
// first one is a surrogate or no unit) and sets *written to the bytes kept.
TYPES_WIDE_INLINE std::size_t Utf8Bmp16(const wchar_t* text, char* out, std::size_t* written) {
  static_assert(sizeof(wchar_t) == 4, "sixteen units in 64 bytes");
  const __m512i units = _mm512_loadu_si512(text);
  const unsigned count = LeadingBmpLanes(units);
  if (count == 0) return 0;
  // Each unit's bytes in the low bytes of its lane: the one, two and three
  // byte forms, chosen per lane.
  const __m512i low6 = _mm512_set1_epi32(0x3F);
  const __m512i two =
      _mm512_or_si512(_mm512_or_si512(_mm512_set1_epi32(0x80C0), _mm512_srli_epi32(units, 6)),
                      _mm512_slli_epi32(_mm512_and_si512(units, low6), 8));
  const __m512i three = _mm512_or_si512(
      _mm512_or_si512(_mm512_set1_epi32(0x8080E0), _mm512_srli_epi32(units, 12)),
      _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(units, 6), low6), 8),
                      _mm512_slli_epi32(_mm512_and_si512(units, low6), 16)));
  const __mmask16 from_80 = _mm512_cmpge_epu32_mask(units, _mm512_set1_epi32(0x80));
  const __mmask16 from_800 = _mm512_cmpge_epu32_mask(units, _mm512_set1_epi32(0x800));
  __m512i words = _mm512_mask_mov_epi32(units, from_80, two);
  words = _mm512_mask_mov_epi32(words, from_800, three);
  // The length of each lane (none past `count`) in every byte of it.
  const __m512i ones = _mm512_set1_epi32(0x01010101);
  const __m512i lengths =
      _mm512_add_epi32(ones, _mm512_add_epi32(_mm512_maskz_mov_epi32(from_80, ones),
                                              _mm512_maskz_mov_epi32(from_800, ones)));
  const __mmask16 lanes = static_cast<__mmask16>((1u << count) - 1);
  *written = StoreLaneBytes(words, _mm512_maskz_mov_epi32(lanes, lengths), out);
  return count;
}
// The bytes the UTF-8 form of `size` units needs at most, as Utf8Bound
// counts them.
TYPES_WIDE_TARGET std::size_t Utf8BoundWide(const wchar_t* text, std::size_t size) {
  std::size_t extra = 0;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m512i units = _mm512_loadu_si512(text + i);
    extra += static_cast<std::size_t>(
        __builtin_popcount(_mm512_cmpge_epu32_mask(units, _mm512_set1_epi32(0x80))) +
        __builtin_popcount(_mm512_cmpge_epu32_mask(units, _mm512_set1_epi32(0x800))));
  }
  return Utf8Bound(text + i, size - i) + i + extra;
}

// AppendUtf8 with runs of up to 16 BMP characters encoded at once.
TYPES_WIDE_TARGET void AppendUtf8Wide(const wchar_t* text, std::size_t size, std::string& result) {
  char buffer[kUtf8BlockBytes];
  for (std::size_t i = 0; i < size;) {
    std::size_t out = 0;
    for (const std::size_t end = std::min(size, i + kBlock); i < end;) {
      if (i + 16 <= end) {
        std::size_t written = 0;
        const std::size_t done = Utf8Bmp16(text + i, buffer + out, &written);
        if (done != 0) {
          out += written;
          i += done;
          continue;
        }
      }
      out = Utf8Step(text, size, &i, buffer, out);
    }
    result.append(buffer, out);
  }
}
#endif

}  // namespace

std::string Utf16ToUtf8(const wchar_t* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::string();
  std::string result;
#if TYPES_WIDE_VECTORS
  if (HasWideVectors()) {
    result.reserve(Utf8BoundWide(text, size));
    AppendUtf8Wide(text, size, result);
    return result;
  }
#endif
  result.reserve(Utf8Bound(text, size));
  AppendUtf8(text, size, result);
  return result;
}

std::wstring AnsiToUtf16ThroughIconv(int code_page, const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::wstring();
  Converter cd(OpenToUtf16(code_page));
  return cd.ok() ? IconvToUtf16(cd.get(), text, size) : std::wstring();
}

std::string Utf16ToAnsiThroughIconv(int code_page, const wchar_t* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::string();
  Converter cd(OpenFromUtf16(code_page));
  return cd.ok() ? IconvFromUtf16(cd.get(), text, size) : std::string();
}

}  // namespace platform
