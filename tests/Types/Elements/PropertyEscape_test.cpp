// Escaping of texts for the stored property form and its inverse.
#include <boost/test/unit_test.hpp>
#include <random>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Elements/PropertyInfo.h"

using TypesDll::Property::Info;

namespace {

// Units written out as hex, so surrogates and control units show in a
// failure message.
std::string Units(const std::wstring& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (wchar_t unit : text) {
    const unsigned u = static_cast<unsigned>(unit);
    if (u >= 0x20 && u < 0x7F) {
      out.push_back(static_cast<char>(u));
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
    }
  }
  return out;
}

// The unescaping rule taken one unit at a time, as plainly as it can be
// written; the library's version must agree with it.
std::wstring ModelFromStore(const std::wstring& text, size_t& position) {
  std::wstring out;
  if (text.empty() || position >= text.size()) return out;
  size_t pos = position;
  while (pos < text.size() && text[pos] != L'{') {
    if (text[pos] != L'&') {
      out.push_back(text[pos++]);
      continue;
    }
    const wchar_t selector = pos + 1 < text.size() ? text[pos + 1] : L'\0';
    if (selector == L'a') out.push_back(L'&');
    if (selector == L'b') out.push_back(L'{');
    if (selector == L'e') out.push_back(L'}');
    if (selector == L'g') out.push_back(L'>');
    if (selector == L'l') out.push_back(L'<');
    if (selector == L'q') out.push_back(L'"');
    ++pos;
    while (pos < text.size() && text[pos] != L';') ++pos;
    if (pos < text.size()) ++pos;
  }
  position = pos;
  return out;
}

// Random texts over an alphabet that favours the escaped characters, entity
// letters and semicolons, with any BMP unit, surrogate pairs and stray
// surrogates mixed in.
std::wstring RandomText(std::mt19937& random, size_t max_length) {
  static const wchar_t kFavoured[] = L"&;{}\"<>abeglqxn#- ";
  std::uniform_int_distribution<size_t> length_of(0, max_length);
  std::uniform_int_distribution<int> choice(0, 9);
  std::uniform_int_distribution<unsigned> bmp(1, 0xFFFF);
  std::uniform_int_distribution<unsigned> supplementary(0x10000, 0x10FFFF);
  std::uniform_int_distribution<size_t> favoured(0, sizeof(kFavoured) / sizeof(wchar_t) - 2);
  std::wstring text;
  const size_t length = length_of(random);
  while (text.size() < length) {
    const int c = choice(random);
    if (c < 5) {
      text.push_back(kFavoured[favoured(random)]);
    } else if (c < 8) {
      unsigned unit = bmp(random);
      if (unit >= 0xD800 && unit <= 0xDFFF) unit -= 0x1000;  // kept for pairs below
      text.push_back(static_cast<wchar_t>(unit));
    } else if (c < 9) {
      const unsigned cp = supplementary(random) - 0x10000;
      text.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      text.push_back(static_cast<wchar_t>(0xD800 + bmp(random) % 0x800));  // lone surrogate
    }
  }
  return text;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(PropertyEscape)

BOOST_AUTO_TEST_CASE(EscapingReplacesTheSixCharacters) {
  const std::pair<std::wstring, std::wstring> rows[] = {
      {L"a{b}&\"<>", L"a&beg;b&end;&amp;&quot;&lt;&gt;"},
      {L"", L""},
      {L"plain text 5.000000", L"plain text 5.000000"},
      {L"&amp;", L"&amp;amp;"},
      {L"{{}}", L"&beg;&beg;&end;&end;"},
      {std::wstring(L"\xD83D\xDE00;'#", 5), std::wstring(L"\xD83D\xDE00;'#", 5)},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(Units(row.first)) {
      BOOST_TEST(Units(Info::ConvertToStore(row.first)) == Units(row.second));
    }
  }
}

BOOST_AUTO_TEST_CASE(UnescapingDecodesUpToTheNextTag) {
  struct Row {
    std::wstring text;
    size_t start;
    std::wstring decoded;
    size_t end;
  };
  const Row rows[] = {
      {L"a&beg;b&end;&amp;&quot;&lt;&gt;", 0, L"a{b}&\"<>", 31},
      {L"x&amp;y{n}", 0, L"x&y", 7},
      {L"&xyz;a", 0, L"a", 6},
      {L"a&b", 0, L"a{", 3},    // no ';': the rest is consumed
      {L"&apos;", 0, L"&", 6},  // unknown entities are read by their first letter
      {L"&;x", 0, L"x", 3},     // '&' straight before ';' gives nothing
      {L"a&", 0, L"a", 2},
      {L"q}>\"", 0, L"q}>\"", 4},  // raw characters other than '{' are copied
      {L"{n}abc", 0, L"", 0},      // stops at once on a tag
      {L"{n}abc", 3, L"abc", 6},
      {L"{n}W&amp;H{v}2{/p}", 3, L"W&H", 10},
      {L"a&b{n}c;d", 0, L"a{d", 9},  // an entity runs through its ';', tag or not
      {L"abc", 3, L"", 3},           // at the end: nothing, position unchanged
      {L"abc", 7, L"", 7},           // past the end: the same
      {L"", 0, L"", 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Units(row.text) << " from " << row.start) {
      size_t position = row.start;
      BOOST_TEST(Units(Info::ConvertFromStore(row.text, position)) == Units(row.decoded));
      BOOST_TEST(position == row.end);
    }
  }
}

BOOST_AUTO_TEST_CASE(RandomTextsRoundTripAndSplitAtTags) {
  std::mt19937 random(0x5eed);
  for (int i = 0; i < 20000; ++i) {
    const std::wstring first = RandomText(random, 40);
    const std::wstring second = RandomText(random, 40);
    BOOST_TEST_CONTEXT("case " << i << ": " << Units(first) << " / " << Units(second)) {
      const std::wstring escaped = Info::ConvertToStore(first);
      BOOST_TEST(escaped.find_first_of(L"{}") == std::wstring::npos);

      size_t position = 0;
      BOOST_TEST(Units(Info::ConvertFromStore(escaped, position)) == Units(first));
      BOOST_TEST(position == escaped.size());

      // Two escaped texts between tags come back one by one.
      const std::wstring stored =
          L"{n}" + escaped + L"{d}" + Info::ConvertToStore(second) + L"{/p}";
      position = 3;
      BOOST_TEST(Units(Info::ConvertFromStore(stored, position)) == Units(first));
      BOOST_TEST(stored.compare(position, 3, L"{d}") == 0);
      position += 3;
      BOOST_TEST(Units(Info::ConvertFromStore(stored, position)) == Units(second));
      BOOST_TEST(stored.compare(position, 4, L"{/p}") == 0);
    }
  }
}

BOOST_AUTO_TEST_CASE(ArbitraryStoredTextsDecodeAsTheUnitRuleSays) {
  // Malformed stored texts (cut entities, stray '&' and ';', tags anywhere)
  // from every start position, against the one-unit-at-a-time rule.
  std::mt19937 random(1214);
  for (int i = 0; i < 5000; ++i) {
    const std::wstring text = RandomText(random, 30);
    for (size_t start = 0; start <= text.size() + 1; ++start) {
      BOOST_TEST_CONTEXT(Units(text) << " from " << start) {
        size_t position = start;
        size_t model_position = start;
        const std::wstring decoded = Info::ConvertFromStore(text, position);
        BOOST_TEST(Units(decoded) == Units(ModelFromStore(text, model_position)));
        BOOST_TEST(position == model_position);
      }
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
