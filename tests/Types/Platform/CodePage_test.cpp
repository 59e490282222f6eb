// Code pages other than 1252 convert through tables built when the page is
// set (or a converter kept per thread): on every page they must give exactly
// what iconv itself gives, replacements included.
#include "Types/Platform/CodePage.h"

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/internal/CodePage.h"

namespace {

struct PageGuard {
  ~PageGuard() { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }
};

// Bytes with many high bytes, lead bytes cut by the end and zeros.
std::string RandomBytes(std::mt19937& rng) {
  std::string text(rng() % 48, '\0');
  for (char& c : text) c = static_cast<char>(rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
  return text;
}

// Units from Latin, Greek, Cyrillic, CJK and everywhere, with pairs, lone
// surrogates and values that are no unit.
std::wstring RandomUnits(std::mt19937& rng) {
  static const char32_t kRanges[][2] = {{0, 0x7F},           {0x80, 0x17F},     {0x370, 0x4FF},
                                        {0x2000, 0x22FF},    {0x3000, 0x30FF},  {0x4E00, 0x9FFF},
                                        {0xAC00, 0xD7A3},    {0xD800, 0xDFFF},  {0xE000, 0xFFFF},
                                        {0x10000, 0x10FFFF}, {0xE0000, 0xE007F}};
  std::wstring text;
  for (std::size_t n = rng() % 32; n > 0; --n) {
    const auto& range = kRanges[rng() % (sizeof kRanges / sizeof kRanges[0])];
    const char32_t point = range[0] + rng() % (range[1] - range[0] + 1);
    if (point >= 0x10000 && rng() % 2 == 0) {
      text.push_back(static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<wchar_t>(point));
    }
  }
  return text;
}

// Single-byte pages, one that composes characters (1258), double-byte pages
// and stateful ones: each goes the way its converter allows.
const int kPages[] = {1250, 1251, 1253, 1255, 1256, 1258, 874, 437, 932, 936, 949, 950, 1361, 930};

}  // namespace

BOOST_AUTO_TEST_CASE(EveryPageConvertsAsIconvDoes) {
  PageGuard guard;
  std::mt19937 rng(20261214);
  for (int page : kPages) {
    BOOST_TEST_CONTEXT("page " << page) {
      BOOST_REQUIRE(platform::SetAnsiCodePage(page));
      for (int round = 0; round < 800; ++round) {
        const std::string bytes = RandomBytes(rng);
        const std::wstring units = RandomUnits(rng);
        BOOST_TEST_CONTEXT("round " << round) {
          BOOST_TEST((platform::AnsiToUtf16(bytes.data(), bytes.size()) ==
                      platform::AnsiToUtf16ThroughIconv(page, bytes.data(), bytes.size())));
          BOOST_TEST((platform::Utf16ToAnsi(units.data(), units.size()) ==
                      platform::Utf16ToAnsiThroughIconv(page, units.data(), units.size())));
        }
      }
      // Every character of the page goes there and back.
      std::wstring all;
      for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        all += platform::AnsiToUtf16ThroughIconv(page, &byte, 1);
      }
      BOOST_TEST((platform::Utf16ToAnsi(all.data(), all.size()) ==
                  platform::Utf16ToAnsiThroughIconv(page, all.data(), all.size())));
    }
  }
}

BOOST_AUTO_TEST_CASE(LongTextsCrossTheInnerBlocks) {
  PageGuard guard;
  BOOST_REQUIRE(platform::SetAnsiCodePage(932));
  // HIRAGANA A (82 A0) repeated with one ASCII byte in front, so pairs
  // straddle every block boundary, and a lead byte cut by the end.
  std::string bytes = "a";
  for (int i = 0; i < 3000; ++i) bytes += "\x82\xA0";
  bytes += "\x82";
  const std::wstring wide = platform::AnsiToUtf16(bytes.data(), bytes.size());
  BOOST_TEST((wide == platform::AnsiToUtf16ThroughIconv(932, bytes.data(), bytes.size())));
  BOOST_TEST(wide.size() == 3002u);
  BOOST_TEST((platform::Utf16ToAnsi(wide.data(), wide.size()) ==
              platform::Utf16ToAnsiThroughIconv(932, wide.data(), wide.size())));
}

BOOST_AUTO_TEST_CASE(ThreadsConvertWhilePagesChange) {
  PageGuard guard;
  const std::string bytes = "\x82\xA0\x8A\xE9 plain";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&bytes] {
      for (int i = 0; i < 2000; ++i) {
        const std::wstring wide = platform::AnsiToUtf16(bytes.data(), bytes.size());
        const std::string back = platform::Utf16ToAnsi(wide.data(), wide.size());
        if (wide.empty() || back.empty()) std::abort();
      }
    });
  }
  for (int i = 0; i < 50; ++i)
    platform::SetAnsiCodePage(kPages[i % (sizeof kPages / sizeof kPages[0])]);
  for (std::thread& thread : threads) thread.join();
}

// Long texts are encoded many units at a time where the processor allows;
// a character must come out the same at every place of a text, next to
// anything, and across the inner blocks. Each text is a run of pieces; its
// encoding must be the encodings of its pieces, each encoded alone.
BOOST_AUTO_TEST_CASE(EveryPlaceOfATextEncodesAlike) {
  PageGuard guard;
  BOOST_REQUIRE(platform::SetAnsiCodePage(932));
  const std::wstring filler[] = {L"x", L"\u00E9", L"\u3042", L"\uFF71", L"\u65E5", L"7"};
  const std::wstring pieces[] = {
      L"a",
      L"\u07FF",
      L"\u0800",
      L"\uFFFF",
      L"\uFF61",
      std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)},  // a pair
      std::wstring{wchar_t(0xDB40), wchar_t(0xDC41)},  // a tag character
      std::wstring{wchar_t(0xD800)},                   // lone high surrogate
      std::wstring{wchar_t(0xDFFF)},                   // lone low surrogate
      std::wstring{wchar_t(0x110000)},                 // no unit
      std::wstring{wchar_t(-1)},                       // no unit
  };
  std::vector<std::size_t> places;
  for (std::size_t place = 0; place < 40; ++place) places.push_back(place);
  for (std::size_t place = 1000; place < 1030; ++place) places.push_back(place);
  for (const std::wstring& piece : pieces) {
    for (std::size_t place : places) {
      BOOST_TEST_CONTEXT("unit " << static_cast<long>(piece[0]) << " at " << place) {
        std::wstring text;
        std::string utf8, ansi;
        for (std::size_t i = 0; i < 1100; ++i) {
          const std::wstring& next = i == place ? piece : filler[i % 6];
          text += next;
          utf8 += platform::Utf16ToUtf8(next.data(), next.size());
          ansi += platform::Utf16ToAnsi(next.data(), next.size());
        }
        BOOST_TEST((platform::Utf16ToUtf8(text.data(), text.size()) == utf8));
        BOOST_TEST((platform::Utf16ToAnsi(text.data(), text.size()) == ansi));
      }
    }
  }
}
