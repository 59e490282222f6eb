/*
 * Tests the Wrenlib clipboard functions against a MemoryClipboard that stands in for the system
 * clipboard while it is in scope. The narrow Copy and Paste work in the 1252 code page and the
 * wide CopyW and PasteW in UTF-16, while the stored text is UTF-8, so the narrow and wide forms
 * read the same text. The text ends at the first zero. The paste functions change their argument
 * only when there is text, and PasteIfFind only when the marker appears. A clipboard that refuses
 * makes both copies return false.
 */
#include "Wrenlib/Net/Clipboard.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Platform/internal/Clipboard.h"
#include "support/MemoryClipboard.h"

namespace {

using tessaron_test::MemoryClipboard;

// A surrogate pair (U+1F600) as two UTF-16 units.
const std::wstring kSmiley = {wchar_t(0xD83D), wchar_t(0xDE00)};

}  // namespace

BOOST_AUTO_TEST_CASE(NarrowAndWideAreViewsOfOneText) {
  // Each test builds its own MemoryClipboard, so none inherits text from another.
  MemoryClipboard clipboard;
  BOOST_TEST(Wrenlib::Clipboard::Copy("abc"));
  std::string narrow;
  BOOST_TEST(Wrenlib::Clipboard::Paste(narrow));
  BOOST_TEST(narrow == "abc");

  // The narrow text is in the ANSI code page (1252): é and € are one byte.
  BOOST_TEST(Wrenlib::Clipboard::Copy("caf\xE9 \x80"));
  // Each one-byte code-page character becomes its UTF-8 sequence: é two bytes, € three.
  BOOST_TEST(clipboard.text == "caf\xC3\xA9 \xE2\x82\xAC");
  std::wstring wide;
  BOOST_TEST(Wrenlib::Clipboard::PasteW(wide));
  BOOST_TEST((wide == L"caf\u00E9 \u20AC"));

  const std::wstring text = L"\u4E2D x " + kSmiley;
  BOOST_TEST(Wrenlib::Clipboard::CopyW(text));
  // The surrogate pair becomes one four-byte UTF-8 sequence, not two separate encodings.
  BOOST_TEST(clipboard.text == "\xE4\xB8\xAD x \xF0\x9F\x98\x80");
  BOOST_TEST(Wrenlib::Clipboard::PasteW(wide));
  BOOST_TEST((wide == text));
  // Characters the code page lacks read as "?" in the narrow view.
  BOOST_TEST(Wrenlib::Clipboard::Paste(narrow));
  // One "?" per character: the two UTF-16 units of the pair give a single "?".
  BOOST_TEST(narrow == "? x ?");
}

BOOST_AUTO_TEST_CASE(AZeroEndsTheText) {
  MemoryClipboard clipboard;
  // The length is passed explicitly so the zero byte reaches Copy; only "ab", before it, is
  // stored.
  BOOST_TEST(Wrenlib::Clipboard::Copy(std::string("ab\0cd", 5)));
  BOOST_TEST(clipboard.text == "ab");
  BOOST_TEST(Wrenlib::Clipboard::CopyW(std::wstring(L"xy\0z", 4)));
  BOOST_TEST(clipboard.text == "xy");

  // A stored zero also ends the text on paste, in both views.
  clipboard.text = std::string("pq\0r", 4);
  std::string narrow;
  std::wstring wide;
  BOOST_TEST(Wrenlib::Clipboard::Paste(narrow));
  BOOST_TEST(narrow == "pq");
  BOOST_TEST(Wrenlib::Clipboard::PasteW(wide));
  BOOST_TEST((wide == L"pq"));
}

BOOST_AUTO_TEST_CASE(PasteWithoutTextLeavesItsArgument) {
  // A fresh memory clipboard holds no text, so every paste fails.
  MemoryClipboard clipboard;
  std::string narrow = "unchanged";
  std::wstring wide = L"unchanged";
  BOOST_TEST(!Wrenlib::Clipboard::Paste(narrow));
  BOOST_TEST(!Wrenlib::Clipboard::PasteW(wide));
  BOOST_TEST(!Wrenlib::Clipboard::PasteIfFind("", narrow));
  BOOST_TEST(narrow == "unchanged");
  BOOST_TEST((wide == L"unchanged"));

  // An empty text is a text.
  BOOST_TEST(Wrenlib::Clipboard::Copy(""));
  BOOST_TEST(Wrenlib::Clipboard::Paste(narrow));
  BOOST_TEST(narrow == "");
  BOOST_TEST(Wrenlib::Clipboard::PasteW(wide));
  BOOST_TEST((wide == L""));

  // Clearing leaves no text.
  Wrenlib::Clipboard::ClearClipboard(nullptr);
  narrow = "unchanged";
  BOOST_TEST(!Wrenlib::Clipboard::Paste(narrow));
  BOOST_TEST(narrow == "unchanged");
}

BOOST_AUTO_TEST_CASE(PasteIfFindNeedsTheMarker) {
  struct Row {
    const char* marker;
    const char* clipboard;
    bool found;
  };
  // An empty marker is always found, even in an empty text; a marker must appear whole ("S" lacks
  // "S1"); when found, out gets the whole clipboard text, not just the marker.
  const Row rows[] = {
      {"S1", "xS1y", true},   {"S1", "xy", false}, {"S1", "S", false}, {"S1", "S1", true},
      {"", "anything", true}, {"", "", true},      {"S1", "", false},
  };
  MemoryClipboard clipboard;
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("marker '" << row.marker << "' in '" << row.clipboard << "'") {
      // Set for each row so that an empty clipboard text still counts as a text.
      clipboard.has_text = true;
      clipboard.text = row.clipboard;
      std::string out = "unchanged";
      BOOST_TEST(Wrenlib::Clipboard::PasteIfFind(row.marker, out) == row.found);
      BOOST_TEST(out == (row.found ? row.clipboard : "unchanged"));
    }
  }
}

BOOST_AUTO_TEST_CASE(CopyReportsAClipboardThatRefuses) {
  MemoryClipboard clipboard;
  // refuse makes the memory clipboard reject writes; both copies then fail and no text is left.
  clipboard.refuse = true;
  BOOST_TEST(!Wrenlib::Clipboard::Copy("abc"));
  BOOST_TEST(!Wrenlib::Clipboard::CopyW(L"abc"));
  BOOST_TEST(!clipboard.has_text);
}
