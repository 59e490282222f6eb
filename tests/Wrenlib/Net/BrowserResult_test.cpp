/*
 * Tests how browser result classes read an XML result text whose root is named after the class.
 * Keys are read in order, each filling a member; a missing or malformed key makes the read false
 * but keeps the members already filled. Numbers parse the same under any global locale, and
 * malformed or overly deep markup is refused. ReadResultText is driven with hand-built texts,
 * while RequestFiles ties a GeneralInput to a scratch folder so processResult can be checked
 * against the request and result files. ResultSlots checks where processResult sits in the virtual
 * table.
 */
#include "Wrenlib/Net/BrowserResult.h"

#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <filesystem>
#include <locale>
#include <string>
#include <type_traits>

#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Net/BrowserInput.h"
#include "Wrenlib/Net/internal/BrowserResult.h"
#include "support/GlobalLocale.h"
#include "support/Scratch.h"
#include "support/VirtualSlot.h"

namespace {

using namespace Wrenlib::Browser;
using internal::ReadResultText;
using tessaron_test::ScratchDir;
using tessaron_test::WriteFileBytes;

// Builds "<name>value</name>" without escaping, so the value must already be valid XML text;
// Element("url", "u") gives "<url>u</url>".
std::string Element(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

// Every key but zoom is fixed; the caller's zoom element goes between latitude and maptype, so
// passing "" leaves a key missing mid-sequence. "3e-2" and " -4 " check exponent notation and
// surrounding spaces.
std::string Maps(const std::string& zoom) {
  return "<googleFormsResult>" + Element("isSelected", "true") + Element("longitude", "19.25") +
         Element("latitude", "-47.5") + zoom + Element("maptype", "roadmap") +
         Element("path", "p\xc3\xa9") + Element("trLatitude", "1") + Element("trLongitude", "2") +
         Element("blLatitude", "3e-2") + Element("blLongitude", " -4 ") + "</googleFormsResult>";
}

// A request whose working folder is a scratch folder, and its files.
struct RequestFiles {
  // Declared first because members initialize in declaration order and request needs dir.path().
  ScratchDir dir;
  // The request's working folder is the scratch folder in its Windows path form.
  GeneralInput request{L"", 0, L"", L"", platform::FromNativePathW(dir.path()), false};
  // The result and input paths the request names, converted back to native form so the test can
  // write and probe them with POSIX calls.
  std::string result = platform::ToNativePath(request.getResultFileName());
  std::string input = platform::ToNativePath(request.getInputFileName());

  // F_OK asks only whether the path exists, not whether it can be read.
  bool Exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }
};

// Reaches the protected key reading, to find its slot.
struct ResultSlots : BrowserResultBase {
  using Read = void (BrowserResultBase::*)(const boost::property_tree::ptree&);
  // Deriving gives access to the protected member; the cast to Read selects the processResult
  // overload that takes a property tree.
  static std::ptrdiff_t ProcessResultEntry() {
    return tessaron_test::VirtualTableEntry(static_cast<Read>(&ResultSlots::processResult));
  }
};

}  // namespace

// The key reading is the first slot of a result's table; the destructor
// comes after it.
BOOST_AUTO_TEST_CASE(ProcessResultIsTheFirstSlot) {
  BOOST_TEST(ResultSlots::ProcessResultEntry() == 0);
  // Checked at compile time: deleting a result through a BrowserResultBase pointer runs the
  // derived destructor.
  static_assert(std::has_virtual_destructor<BrowserResultBase>::value, "destroyed whole");
}

// exists follows whether the downloaded path names something present. The scratch folder does, and
// appending "\\missing" names a child that does not.
BOOST_AUTO_TEST_CASE(WarehouseKeysAndExists) {
  ScratchDir dir;
  const std::string present = platform::FromNativePath(dir.path());
  for (bool exists : {true, false}) {
    BOOST_TEST_CONTEXT("exists " << exists) {
      WarehouseResult result;
      const std::string downloaded = exists ? present : present + "\\missing";
      BOOST_TEST(ReadResultText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tsWarehouseResult>" +
                                    Element("downloaded", downloaded) +
                                    Element("source", "s\xc3\xa9") + Element("url", "u") +
                                    Element("multipleDownload", "false") +
                                    Element("recentUrl", "r\xc3\xa9") + "</tsWarehouseResult>",
                                result));
      BOOST_TEST(result.exists == exists);
      BOOST_TEST(result.source == "s\xc3\xa9");    // narrow: the file's UTF-8 as it is
      BOOST_TEST(result.recentUrl == L"r\u00e9");  // wide: converted
      BOOST_TEST(result.url == "u");
      BOOST_TEST(!result.multipleDownload);
    }
  }
}

// zoom is absent, so the read fails. isSelected, longitude and latitude, read before zoom, keep
// their values; maptype, after zoom, stays empty.
BOOST_AUTO_TEST_CASE(MissingKeyKeepsWhatWasRead) {
  GoogleMapsResult result;
  BOOST_TEST(!ReadResultText(Maps(""), result));
  BOOST_TEST(result.isSelected);
  BOOST_TEST(result.longitude == 19.25);
  BOOST_TEST(result.latitude == -47.5);
  BOOST_TEST(result.maptype.empty());

  GoogleMapsResult full;
  // With zoom present every key reads: "3e-2" gives 0.03 and " -4 " gives -4.0.
  BOOST_TEST(ReadResultText(Maps(Element("zoom", "12")), full));
  BOOST_TEST(full.zoom == 12);
  BOOST_TEST(full.path == "p\xc3\xa9");
  BOOST_TEST(full.blLatitude == 0.03);
  BOOST_TEST(full.blLongitude == -4.0);
}

BOOST_AUTO_TEST_CASE(NumbersIgnoreTheGlobalLocale) {
  // Under a locale whose decimal separator is a comma, "19.25" must still read whole as 19.25.
  tessaron_test::ScopedGlobalLocale comma(tessaron_test::CommaDecimalLocale());
  GoogleMapsResult result;
  BOOST_TEST(ReadResultText(Maps(Element("zoom", "1")), result));
  BOOST_TEST(result.longitude == 19.25);
}

BOOST_AUTO_TEST_CASE(BoolsAndNumbers) {
  struct Row {
    const char* value;
    bool ok;
    bool closed;
  };
  // Only "true", "false", "1" and "0" are accepted, with surrounding whitespace allowed (" 1\n")
  // but case kept ("TRUE" fails). On failure closedByUser stays false while url, read before it,
  // stays "x".
  const Row rows[] = {
      {"true", true, true}, {"false", true, false}, {"1", true, true},     {"0", true, false},
      {" 1\n", true, true}, {"TRUE", false, false}, {"yes", false, false}, {"2", false, false},
      {"", false, false},   {"1x", false, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("closedByUser '" << row.value << "'") {
      WebformResult result;
      BOOST_TEST(ReadResultText("<webformResult><url>x</url><closedByUser>" +
                                    std::string(row.value) + "</closedByUser></webformResult>",
                                result) == row.ok);
      BOOST_TEST(result.closedByUser == row.closed);
      BOOST_TEST(result.url == "x");
    }
  }
  // Refused: empty, non-numeric, fractional, one past the largest 32-bit int, and hexadecimal
  // text; a negative decimal is accepted below.
  const char* const buttons[] = {"", "x", "1.5", "2147483648", "0x10"};
  for (const char* value : buttons) {
    BOOST_TEST_CONTEXT("selectedButton '" << value << "'") {
      GeneralResult result;
      BOOST_TEST(!ReadResultText(
          "<generalResult>" + Element("selectedButton", value) + "</generalResult>", result));
    }
  }
  GeneralResult negative;
  BOOST_TEST(ReadResultText("<generalResult><selectedButton>-3</selectedButton></generalResult>",
                            negative));
  BOOST_TEST(negative.selectedButton == -3);
}

BOOST_AUTO_TEST_CASE(OtherClasses) {
  TessaronWarehouseResult warehouse;
  // An empty downloaded element still reads, and gives exists false.
  BOOST_TEST(
      ReadResultText("<tessaronWarehouseResult><downloaded/><recentUrl>r</recentUrl>"
                     "</tessaronWarehouseResult>",
                     warehouse));
  BOOST_TEST(warehouse.recentUrl == L"r");
  BOOST_TEST(!warehouse.exists);

  ShowroomResult showroom;
  // The parser decodes the &amp; entity, so url holds a plain "&".
  BOOST_TEST(
      ReadResultText("<showroomResult><downloaded>d</downloaded><url>&amp;</url>"
                     "</showroomResult>",
                     showroom));
  BOOST_TEST(showroom.url == "&");
  BOOST_TEST(showroom.downloaded == L"d");

  ProjectStartResult start;
  BOOST_TEST(
      ReadResultText("<projectstartResult><action>open</action><guid>g</guid>"
                     "</projectstartResult>",
                     start));
  BOOST_TEST(start.action == "open");
  BOOST_TEST(start.guid == "g");

  // The root names the class: another root is a missing key.
  ProjectStartResult wrongRoot;
  BOOST_TEST(!ReadResultText("<webformResult><action>open</action></webformResult>", wrongRoot));

  AIRenderResult render;
  // AIRenderResult accepts any root and content, yet an unclosed element still fails as malformed.
  BOOST_TEST(ReadResultText("<anything><at>all</at></anything>", render));
  BOOST_TEST(!ReadResultText("<anything>", render));
}

BOOST_AUTO_TEST_CASE(MalformedAndDeepTexts) {
  // 100000 '<' characters before a single name; refused like the 100000 unclosed <a> elements in
  // nested.
  const std::string deep(std::string(100000, '<') + "a>");
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  // Names may hold quotes; only a quote after "=" opens a value.
  std::string quoted;
  for (int i = 0; i < 100000; ++i) quoted += "<a\"b>";
  std::string shallow;
  // Exactly kMaxResultDepth levels are accepted; one more level, below, is refused, so the limit
  // is inclusive.
  for (int i = 0; i < internal::kMaxResultDepth; ++i) shallow += "<a>";
  for (int i = 0; i < internal::kMaxResultDepth; ++i) shallow += "</a>";
  // Markup the depth count must skip as the parser does: these nest only
  // two deep.
  const std::string skipped =
      "<r><!-- <a><a><a> --><![CDATA[<a><a>]]><?pi <a> ?>"
      "<e x='<a>' y=\"/>\"/><e/></r>";
  AIRenderResult render;
  BOOST_TEST(!ReadResultText("not xml", render));
  BOOST_TEST(!ReadResultText("<a><b></a>", render));
  BOOST_TEST(!ReadResultText("<a x=1/>", render));
  // The length 8 is passed so the string keeps its embedded zero byte.
  BOOST_TEST(!ReadResultText(std::string("<a>\0</a>", 8), render));
  BOOST_TEST(!ReadResultText(deep, render));
  BOOST_TEST(!ReadResultText(nested, render));
  BOOST_TEST(!ReadResultText(quoted, render));
  // A quote in the first name with its partner in the last: a depth count that took a quote as
  // opening a value would skip all of nested between them.
  BOOST_TEST(!ReadResultText("<a\">" + nested + "<c\">", render));
  BOOST_TEST(ReadResultText(shallow, render));
  BOOST_TEST(!ReadResultText("<a>" + shallow + "</a>", render));
  // Comments, CDATA, processing instructions and attribute values holding "<a>" or "/>" add no
  // depth; only r and e count.
  BOOST_TEST(ReadResultText(skipped, render));
}

BOOST_AUTO_TEST_CASE(FilesOfTheRequest) {
  {
    // No result file: false, the request file stays.
    RequestFiles files;
    // generateInputFile writes the request file; a non-empty return is required before the result
    // is checked.
    BOOST_REQUIRE(!files.request.generateInputFile().empty());
    GeneralResult result;
    BOOST_TEST(!result.processResult(files.request));
    BOOST_TEST(files.Exists(files.input));
  }
  {
    // A malformed result: false, both files gone.
    RequestFiles files;
    BOOST_REQUIRE(!files.request.generateInputFile().empty());
    WriteFileBytes(files.result, "<generalResult><selectedButton>");
    GeneralResult result;
    BOOST_TEST(!result.processResult(files.request));
    BOOST_TEST(!files.Exists(files.input));
    BOOST_TEST(!files.Exists(files.result));
  }
  {
    // A well-formed result: true, selectedButton set to 4, and both files removed.
    RequestFiles files;
    BOOST_REQUIRE(!files.request.generateInputFile().empty());
    WriteFileBytes(files.result,
                   "<generalResult><selectedButton>4</selectedButton></generalResult>");
    GeneralResult result;
    BOOST_TEST(result.processResult(files.request));
    BOOST_TEST(result.selectedButton == 4);
    BOOST_TEST(!files.Exists(files.input));
    BOOST_TEST(!files.Exists(files.result));
  }
}
