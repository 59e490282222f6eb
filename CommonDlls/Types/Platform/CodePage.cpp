// Linux implementation of the code-page conversions: a table for
// Windows-1252, iconv for every other ANSI page, and a UTF-8 codec of our own
// (glibc's iconv stops at the first bad byte instead of replacing it).
#include "Types/Platform/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

std::atomic<int> g_ansi_code_page{kDefaultAnsiCodePage};

// Windows-1252 bytes 0x80..0x9F. The five bytes Windows leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 controls of the same value, so every
// byte round-trips.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t Cp1252ToUnit(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

int UnitToCp1252(char32_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<int>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == unit) return 0x80 + i;
  }
  return -1;
}

std::string IconvName(int code_page) { return "CP" + std::to_string(code_page); }

// Runs iconv over `in`, calling `on_bad` to write a replacement and skip
// input whenever the converter refuses a sequence.
template <typename OnBad>
void IconvAll(iconv_t cd, const char* in, std::size_t in_size, std::string& out, OnBad on_bad) {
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

std::wstring IconvToUtf16(int code_page, const char* text, std::size_t size) {
  iconv_t cd = iconv_open("UTF-16LE", IconvName(code_page).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::wstring();
  std::string bytes;
  IconvAll(cd, text, size, bytes, [](std::string& out, std::size_t& done) {
    out[done++] = static_cast<char>(0xFD);
    out[done++] = static_cast<char>(0xFF);
    return std::size_t{1};
  });
  iconv_close(cd);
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

// Splits UTF-16 into code points; a lone surrogate or a value that is no unit
// becomes 0xFFFFFFFF so the encoder replaces it.
std::vector<char32_t> CodePoints(const wchar_t* text, std::size_t size) {
  std::vector<char32_t> points;
  points.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    char32_t unit = UnitAt(text, i);
    if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(UnitAt(text, i + 1))) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (UnitAt(text, i + 1) - 0xDC00));
      ++i;
      continue;
    }
    points.push_back(IsBadUnit(unit) ? 0xFFFFFFFF : unit);
  }
  return points;
}

std::string IconvFromUtf16(int code_page, const wchar_t* text, std::size_t size) {
  iconv_t cd = iconv_open(IconvName(code_page).c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::vector<char32_t> points = CodePoints(text, size);
  std::string in(points.size() * 4, '\0');
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int b = 0; b < 4; ++b) in[4 * i + b] = static_cast<char>(points[i] >> (8 * b));
  }
  std::string out;
  IconvAll(cd, in.data(), in.size(), out, [](std::string& o, std::size_t& done) {
    o[done++] = kDefaultChar;
    return std::size_t{4};
  });
  iconv_close(cd);
  return out;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

int AnsiCodePage() { return g_ansi_code_page.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(int code_page) {
  if (code_page != kDefaultAnsiCodePage) {
    iconv_t cd = iconv_open("UTF-16LE", IconvName(code_page).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
  }
  g_ansi_code_page.store(code_page, std::memory_order_relaxed);
  return true;
}

std::wstring AnsiToUtf16(const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::wstring();
  int code_page = AnsiCodePage();
  if (code_page != kDefaultAnsiCodePage) return IconvToUtf16(code_page, text, size);
  std::wstring result(size, L'\0');
  for (std::size_t i = 0; i < size; ++i) {
    result[i] = Cp1252ToUnit(static_cast<unsigned char>(text[i]));
  }
  return result;
}

std::string Utf16ToAnsi(const wchar_t* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::string();
  int code_page = AnsiCodePage();
  if (code_page != kDefaultAnsiCodePage) return IconvFromUtf16(code_page, text, size);
  std::string result;
  result.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    char32_t unit = UnitAt(text, i);
    if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(UnitAt(text, i + 1))) {
      ++i;  // A character outside the BMP: one default character for the pair.
      result.push_back(kDefaultChar);
      continue;
    }
    int byte = UnitToCp1252(unit);
    result.push_back(byte < 0 ? kDefaultChar : static_cast<char>(byte));
  }
  return result;
}

std::wstring Utf8ToUtf16(const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::wstring();
  // UTF-16 never needs more units than UTF-8 has bytes: allocate once.
  std::wstring result(size, L'\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < size) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      result[out++] = lead;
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
      result[out++] = kReplacement;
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
      result[out++] = kReplacement;
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result[out++] = static_cast<wchar_t>(0xD800 + (cp >> 10));
      result[out++] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      result[out++] = static_cast<wchar_t>(cp);
    }
    i = j;
  }
  result.resize(out);
  return result;
}

std::string Utf16ToUtf8(const wchar_t* text, std::size_t size) {
  if (text == nullptr || size == 0) return std::string();
  // At most three bytes per UTF-16 unit (a pair gives four for two units).
  std::string result(size * 3, '\0');
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char32_t cp = UnitAt(text, i);
    if (cp < 0x80) {
      result[out++] = static_cast<char>(cp);
      continue;
    }
    if (IsHighSurrogate(cp) && i + 1 < size && IsLowSurrogate(UnitAt(text, i + 1))) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (UnitAt(text, i + 1) - 0xDC00);
      ++i;
    } else if (IsBadUnit(cp)) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      result[out++] = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      result[out++] = static_cast<char>(0xE0 | (cp >> 12));
      result[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      result[out++] = static_cast<char>(0xF0 | (cp >> 18));
      result[out++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      result[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    result[out++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  result.resize(out);
  return result;
}

}  // namespace platform
