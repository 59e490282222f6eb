// Narrow/wide text conversion: UTF-8 detection, lead-byte classification,
// the correction state's first-sequence exclusions and the code-page choices.
#include "Types/Base/Convert.h"

#include <boost/test/unit_test.hpp>
#include <cstring>
#include <string>
#include <vector>

#include "Types/Base/internal/Utf8Correction.h"
#include "Types/Platform/CodePage.h"

using namespace TypesDll::Convert;

namespace {

// Fills the correction state for one test and empties it again afterwards.
struct CorrectionGuard {
  explicit CorrectionGuard(std::vector<std::string> ansi_chars,
                           std::vector<std::string> samples = {}) {
    Utf8CorrectionState& s = Utf8Correction();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.excluded_chars_ansi.insert(ansi_chars.begin(), ansi_chars.end());
    s.excluded_samples.insert(samples.begin(), samples.end());
    s.active = true;
  }
  ~CorrectionGuard() {
    Utf8CorrectionState& s = Utf8Correction();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.excluded_chars.clear();
    s.excluded_chars_ansi.clear();
    s.excluded_samples.clear();
    s.active = false;
  }
};

}  // namespace

BOOST_AUTO_TEST_CASE(GetCharLengthClassifiesLeadBytes) {
  const struct {
    unsigned char byte;
    int length;
  } rows[] = {{'A', 1},  {0x00, 1}, {0x7F, 1}, {0xC3, 2}, {0xC0, 2}, {0xE2, 3}, {0xF0, 4},
              {0xF8, 5}, {0xFC, 6}, {0x80, 0}, {0xBF, 0}, {0xFE, 0}, {0xFF, 0}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("byte 0x" << std::hex << int(row.byte)) {
      BOOST_TEST(TSUTF8::GetCharLength(static_cast<char>(row.byte)) == row.length);
    }
  }
}

BOOST_AUTO_TEST_CASE(IsUtf8Table) {
  const struct {
    const char* name;
    const char* text;
    bool utf8;
  } rows[] = {
      {"empty", "", false},
      {"7-bit", "plain ascii text", false},
      {"e-acute", "\xC3\xA9", true},
      {"e-acute inside text", "caf\xC3\xA9 au lait", true},
      {"lone ANSI E9", "\xE9", false},
      {"E9 before a",
       "\xE9"
       "a",
       false},
      {"continuation after valid", "\xC3\xA9\x80", false},
      {"lone continuation",
       "a\x80"
       "b",
       false},
      {"cut by end", "ab\xE2\x82", false},
      {"FE", "\xFE", false},
      {"FF", "a\xFF", false},
      {"overlong C0 80 counts", "\xC0\x80", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"five-byte form counts", "\xF8\x88\x80\x80\x80", true},
      {"encoded surrogate counts", "\xED\xA0\x80", true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) { BOOST_TEST(IsUTF8(row.text) == row.utf8); }
  }
  BOOST_TEST(!IsUTF8(nullptr));
}

BOOST_AUTO_TEST_CASE(GetNextUtf8CharFindsFirstLead) {
  uint64_t length = 99;
  BOOST_TEST(GetNextUTF8Char("abc", length) == nullptr);
  BOOST_TEST(length == 0u);

  const char* text = "a\xC3\xA9";
  BOOST_TEST(GetNextUTF8Char(text, length) == text + 1);
  BOOST_TEST(length == 2u);

  length = 99;
  BOOST_TEST(GetNextUTF8Char("a\x80\xC3\xA9", length) == nullptr);
  BOOST_TEST(length == 0u);

  // The following bytes are not checked.
  const char* cut =
      "\xE2"
      "x";
  BOOST_TEST(GetNextUTF8Char(cut, length) == cut);
  BOOST_TEST(length == 3u);

  BOOST_TEST(GetNextUTF8Char(nullptr, length) == nullptr);
  BOOST_TEST(length == 0u);
}

BOOST_AUTO_TEST_CASE(CutInvalidUtf8Chars) {
  char cut_at_end[] = "abc\xC3";
  CutInvalidUTF8Chars(cut_at_end);
  BOOST_TEST(std::string(cut_at_end) == "abc");

  char stray[] =
      "a\x80"
      "b\xC3";
  CutInvalidUTF8Chars(stray);
  BOOST_TEST(std::string(stray) ==
             "a\x80"
             "b\xC3");

  char cut_inside[] = "x\xE2\x82y";
  CutInvalidUTF8Chars(cut_inside);
  BOOST_TEST(std::string(cut_inside) == "x");

  char valid[] = "caf\xC3\xA9";
  CutInvalidUTF8Chars(valid);
  BOOST_TEST(std::string(valid) == "caf\xC3\xA9");
  CutInvalidUTF8Chars(nullptr);
}

BOOST_AUTO_TEST_CASE(CorrectionExcludesOnlyTheFirstSequence) {
  // "\xC3\xA9" is valid UTF-8, but in a double-byte ANSI page it could be
  // one character: listed, it marks a text that starts with it as ANSI.
  CorrectionGuard guard({"\xC3\xA9"});
  BOOST_TEST(!IsUTF8("\xC3\xA9 text"));
  BOOST_TEST(!IsUTF8("abc\xC3\xA9"));            // first multi-byte sequence, after 7-bit text
  BOOST_TEST(IsUTF8("\xC3\xBC then \xC3\xA9"));  // listed one comes later
  // Conversion follows the detection.
  BOOST_TEST((UTF8ToUTF16("\xC3\xA9") == std::wstring{0x00C3, 0x00A9}));
}

BOOST_AUTO_TEST_CASE(CorrectionSamplesAndInactiveState) {
  {
    CorrectionGuard guard({}, {"\xE2\x82\xAC"});
    BOOST_TEST(!IsUTF8("\xE2\x82\xAC 5"));
    BOOST_TEST(IsUTF8("\xC3\xA9\xE2\x82\xAC"));
  }
  // Off again: no exclusions, even with the same sets filled while inactive.
  Utf8CorrectionState& s = Utf8Correction();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.excluded_chars_ansi.insert("\xC3\xA9");
  }
  BOOST_TEST(IsUTF8("\xC3\xA9"));
  std::lock_guard<std::mutex> lock(s.mutex);
  s.excluded_chars_ansi.clear();
}

BOOST_AUTO_TEST_CASE(NarrowToWide) {
  BOOST_TEST(UTF8ToUTF16(static_cast<const char*>(nullptr)).empty());
  BOOST_TEST(UTF8ToUTF16(std::string()).empty());
  BOOST_TEST(UTF8ToUTF16("\xC3\xA9") == std::wstring(1, 0x00E9));
  BOOST_TEST(UTF8ToUTF16("\xE9") == std::wstring(1, 0x00E9));  // Windows-1252 E9
  BOOST_TEST(UTF8ToUTF16("\x80") == std::wstring(1, 0x20AC));  // Windows-1252 euro
  BOOST_TEST(ASCIIToUTF16("abc") == L"abc");
  // An embedded zero ends the string form.
  BOOST_TEST(UTF8ToUTF16(std::string("ab\0cd", 5)) == L"ab");
  // Outside the BMP: a surrogate pair.
  BOOST_TEST((UTF8ToUTF16("\xF0\x9F\x98\x80") == std::wstring{0xD83D, 0xDE00}));
  // Structurally well formed, but rejected by the decoder: U+FFFD.
  BOOST_TEST((UTF8ToUTF16("\xC0\x80") == std::wstring{0xFFFD, 0xFFFD}));
  BOOST_TEST((UTF8ToUTF16("a\xED\xA0\x80") == std::wstring{L'a', 0xFFFD, 0xFFFD, 0xFFFD}));
  BOOST_TEST((UTF8ToUTF16("\xF8\x88\x80\x80\x80").find(wchar_t(0xFFFD)) == 0u));
  // MultiByteToUTF16 never takes UTF-8.
  BOOST_TEST((MultiByteToUTF16("\xC3\xA9") == std::wstring{0x00C3, 0x00A9}));
  BOOST_TEST(MultiByteToUTF16(nullptr).empty());

  std::awstring a = UTF8ToaUTF16("caf\xC3\xA9");
  std::wstring w = a;
  BOOST_TEST((w == std::wstring{L'c', L'a', L'f', 0xE9}));
  BOOST_TEST(ASCIIToaUTF16("x").str() == L"x");
}

BOOST_AUTO_TEST_CASE(WideToNarrow) {
  BOOST_TEST(UTF16ToUTF8(static_cast<const wchar_t*>(nullptr)).empty());
  BOOST_TEST(UTF16ToUTF8(std::wstring(1, 0xE9)) == "\xC3\xA9");
  BOOST_TEST(UTF16ToUTF8(std::wstring{0xD83D, 0xDE00}) == "\xF0\x9F\x98\x80");
  // Lone surrogates become U+FFFD.
  BOOST_TEST(UTF16ToUTF8(std::wstring{L'a', 0xD83D}) == "a\xEF\xBF\xBD");
  BOOST_TEST(UTF16ToUTF8(std::wstring{0xDE00, L'b'}) ==
             "\xEF\xBF\xBD"
             "b");
  // A whole code point in one wchar_t is no UTF-16 unit: replaced, never cut
  // to its low 16 bits (U+1F600 would otherwise turn into U+F600).
  const std::wstring not_units{L'a', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(-1)};
  BOOST_TEST(UTF16ToUTF8(not_units) == "a\xEF\xBF\xBD\xEF\xBF\xBD");
  BOOST_TEST(UTF16ToASCII(not_units) == "a??");
  BOOST_TEST(UTF16ToUTF8(std::wstring{0xD83D, static_cast<wchar_t>(0x1DE00)}) ==
             "\xEF\xBF\xBD\xEF\xBF\xBD");
  BOOST_TEST(UTF16ToUTF8(std::awstring(L"ok")) == "ok");
  // The string forms pass the C text on, so an embedded zero ends it.
  const std::wstring embedded_zero{L'a', L'b', 0, L'c'};
  BOOST_TEST(UTF16ToUTF8(embedded_zero) == "ab");
  BOOST_TEST(UTF16ToUTF8(std::awstring(embedded_zero)) == "ab");
  BOOST_TEST(UTF16ToASCII(embedded_zero) == "ab");
  BOOST_TEST(ASCIIToUTF8(std::string("a\xE9\0b", 4)) == "a\xC3\xA9");

  BOOST_TEST(UTF16ToASCII(std::wstring(1, 0xE9)) == "\xE9");
  BOOST_TEST(UTF16ToASCII(std::wstring(1, 0x20AC)) == "\x80");
  // Characters Windows-1252 lacks become its default character.
  BOOST_TEST(UTF16ToASCII(std::wstring{L'a', 0x0416, L'b'}) == "a?b");
  BOOST_TEST(UTF16ToASCII(std::wstring{0xD83D, 0xDE00}) == "?");
  BOOST_TEST(UTF16ToMultiByte(L"xyz") == "xyz");
  BOOST_TEST(UTF16ToASCII(static_cast<const wchar_t*>(nullptr)).empty());
}

BOOST_AUTO_TEST_CASE(AsciiToUtf8) {
  BOOST_TEST(ASCIIToUTF8("caf\xC3\xA9") == "caf\xC3\xA9");
  BOOST_TEST(ASCIIToUTF8("caf\xE9") == "caf\xC3\xA9");
  BOOST_TEST(ASCIIToUTF8("plain") == "plain");
  BOOST_TEST(ASCIIToUTF8(static_cast<const char*>(nullptr)).empty());
  BOOST_TEST(ASCIIToUTF8(std::string()).empty());
}

BOOST_AUTO_TEST_CASE(Windows1252IsLosslessForAllBytes) {
  for (int b = 1; b < 256; ++b) {
    char text[2] = {static_cast<char>(b), 0};
    std::wstring wide = MultiByteToUTF16(text);
    BOOST_TEST_CONTEXT("byte " << b) {
      BOOST_TEST(wide.size() == 1u);
      BOOST_TEST(UTF16ToASCII(wide) == std::string(text));
    }
  }
}

BOOST_AUTO_TEST_CASE(OtherCodePagesThroughIconv) {
  struct Restore {
    ~Restore() { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }
  } restore;
  BOOST_TEST(!platform::SetAnsiCodePage(99999));
  BOOST_TEST(platform::AnsiCodePage() == 1252);

  BOOST_REQUIRE(platform::SetAnsiCodePage(1250));
  // 0x8A is S with caron in Windows-1250.
  BOOST_TEST(MultiByteToUTF16("\x8A") == std::wstring(1, 0x0160));
  BOOST_TEST(UTF16ToASCII(std::wstring(1, 0x0159)) == "\xF8");   // r with caron
  BOOST_TEST(UTF16ToASCII(std::wstring{0x0416, L'x'}) == "?x");  // Cyrillic: lacking
  BOOST_TEST(UTF16ToASCII(std::wstring{static_cast<wchar_t>(0x10160), L'x'}) == "?x");

  BOOST_REQUIRE(platform::SetAnsiCodePage(932));
  // Shift-JIS: two bytes, one character (HIRAGANA A = 82 A0).
  BOOST_TEST(MultiByteToUTF16("\x82\xA0") == std::wstring(1, 0x3042));
  BOOST_TEST(UTF16ToASCII(std::wstring(1, 0x3042)) == "\x82\xA0");
  // A lead byte cut by the end of the text decodes to a replacement.
  BOOST_TEST(MultiByteToUTF16("a\x82") == (std::wstring{L'a', 0xFFFD}));
}
