#include "Wrenlib/Net/BrowserResult.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/stream_translator.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstddef>
#include <cstring>
#include <locale>
#include <sstream>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Wrenlib/Net/BrowserInput.h"

namespace Wrenlib {
namespace Browser {
namespace {

namespace pt = boost::property_tree;

// The value at `key` converted by the property tree's stream rules under
// the classic locale, so a host's global locale never changes how numbers
// read. A bool reads as 0 or 1, else as "true" or "false". Throws
// ptree_bad_path for a missing key and ptree_bad_data for a value that does
// not convert as a whole.
template <typename T>
T Get(const pt::ptree& tree, const char* key) {
  const std::string& text = tree.get_child(key).data();
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  pt::customize_stream<char, std::char_traits<char>, T>::extract(in, value);
  if (in.fail() || in.bad() || in.get() != std::char_traits<char>::eof()) {
    throw pt::ptree_bad_data("conversion of data to type failed", text);
  }
  return value;
}

std::string GetText(const pt::ptree& tree, const char* key) { return tree.get<std::string>(key); }

std::wstring GetWide(const pt::ptree& tree, const char* key) {
  return TypesDll::Convert::UTF8ToUTF16(GetText(tree, key));
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Position after the first `end` at or behind `at`; npos when none follows.
std::size_t After(const std::string& text, std::size_t at, const char* end) {
  const std::size_t found = text.find(end, at);
  return found == std::string::npos ? found : found + std::char_traits<char>::length(end);
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Throws the parser's own error when elements nest deeper than
// kMaxResultDepth. The markup is skipped exactly as the parser skips it
// (declarations, processing instructions, comments, CDATA, DOCTYPE with its
// bracketed subset, quoted attribute values), so on every text the parser
// accepts as far as it reads, the depth counted here is the depth it
// reaches; the parser stops at the first zero byte, and so does the count.
void CheckNesting(const std::string& all) {
  const std::string text = all.substr(0, all.find('\0'));
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (StartsWith(text, i, "<?")) {
      i = After(text, i + 2, "?>");
    } else if (StartsWith(text, i, "<!--")) {
      i = After(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = After(text, i + 9, "]]>");
    } else if (StartsWith(text, i, "<!DOCTYPE") && i + 9 < text.size() && IsXmlBlank(text[i + 9])) {
      i += 9;
      int brackets = 0;
      while (i < text.size() && (brackets > 0 || text[i] != '>')) {
        if (text[i] == '[') ++brackets;
        if (text[i] == ']' && brackets > 0) --brackets;
        ++i;
      }
      if (i < text.size()) ++i;
    } else if (StartsWith(text, i, "<!")) {
      i = After(text, i + 2, ">");
    } else if (StartsWith(text, i, "</")) {
      if (depth > 0) --depth;
      i = After(text, i + 2, ">");
    } else {
      // A start tag, read as the parser reads it: names may hold quotes, so
      // only a quote after "=" opens a value, which may hold '>' and '/'.
      const std::size_t name = ++i;
      while (i < text.size() && !IsXmlBlank(text[i]) && std::strchr("/>?", text[i]) == nullptr) ++i;
      if (i == name) return;  // the parser fails here
      for (;;) {
        while (i < text.size() && IsXmlBlank(text[i])) ++i;
        const std::size_t attribute = i;
        while (i < text.size() && !IsXmlBlank(text[i]) && std::strchr("/<>=?!", text[i]) == nullptr)
          ++i;
        if (i == attribute) break;
        while (i < text.size() && IsXmlBlank(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') return;
        ++i;
        while (i < text.size() && IsXmlBlank(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return;
        i = text.find(text[i], i + 1);
        if (i == std::string::npos) return;
        ++i;
      }
      if (StartsWith(text, i, "/>")) {
        i += 2;
      } else if (i < text.size() && text[i] == '>') {
        ++i;
        if (++depth > internal::kMaxResultDepth) {
          throw pt::xml_parser_error("elements nested too deep", std::string(), 0);
        }
      } else {
        return;  // the parser fails here
      }
    }
    if (i == std::string::npos) return;
  }
}

}  // namespace

namespace internal {

bool ReadResultText(const std::string& text, BrowserResultBase& result) {
  try {
    CheckNesting(text);
    std::istringstream stream(text);
    pt::ptree tree;
    pt::read_xml(stream, tree);
    result.processResult(tree);
    return true;
  } catch (const pt::ptree_error&) {
    return false;
  }
}

}  // namespace internal

BrowserResultBase::~BrowserResultBase() = default;

bool BrowserResultBase::processResult(const BrowserInput& request) {
  request.setFocusToCaller();
  const std::wstring result_file = request.getResultFileName();
  std::string text;
  if (!TypesDll::File::load_file(result_file, text)) return false;
  TypesDll::File::delete_file(result_file);
  TypesDll::File::delete_file(request.getInputFileName());
  return internal::ReadResultText(text, *this);
}

void WarehouseResult::processResult(const pt::ptree& tree) {
  downloaded = GetWide(tree, "tsWarehouseResult.downloaded");
  source = GetText(tree, "tsWarehouseResult.source");
  url = GetText(tree, "tsWarehouseResult.url");
  multipleDownload = Get<bool>(tree, "tsWarehouseResult.multipleDownload");
  recentUrl = GetWide(tree, "tsWarehouseResult.recentUrl");
  exists = TypesDll::File::is_exists(downloaded);
}

void GoogleMapsResult::processResult(const pt::ptree& tree) {
  isSelected = Get<bool>(tree, "googleFormsResult.isSelected");
  longitude = Get<double>(tree, "googleFormsResult.longitude");
  latitude = Get<double>(tree, "googleFormsResult.latitude");
  zoom = Get<int32_t>(tree, "googleFormsResult.zoom");
  maptype = GetText(tree, "googleFormsResult.maptype");
  path = GetText(tree, "googleFormsResult.path");
  trLatitude = Get<double>(tree, "googleFormsResult.trLatitude");
  trLongitude = Get<double>(tree, "googleFormsResult.trLongitude");
  blLatitude = Get<double>(tree, "googleFormsResult.blLatitude");
  blLongitude = Get<double>(tree, "googleFormsResult.blLongitude");
}

void WebformResult::processResult(const pt::ptree& tree) {
  url = GetText(tree, "webformResult.url");
  closedByUser = Get<bool>(tree, "webformResult.closedByUser");
}

void TessaronWarehouseResult::processResult(const pt::ptree& tree) {
  downloaded = GetWide(tree, "tessaronWarehouseResult.downloaded");
  recentUrl = GetWide(tree, "tessaronWarehouseResult.recentUrl");
  exists = TypesDll::File::is_exists(downloaded);
}

void ShowroomResult::processResult(const pt::ptree& tree) {
  downloaded = GetWide(tree, "showroomResult.downloaded");
  url = GetText(tree, "showroomResult.url");
  exists = TypesDll::File::is_exists(downloaded);
}

void ProjectStartResult::processResult(const pt::ptree& tree) {
  action = GetText(tree, "projectstartResult.action");
  guid = GetText(tree, "projectstartResult.guid");
}

void GeneralResult::processResult(const pt::ptree& tree) {
  selectedButton = Get<int32_t>(tree, "generalResult.selectedButton");
}

void AIRenderResult::processResult(const pt::ptree&) {}

}  // namespace Browser
}  // namespace Wrenlib
