#include "Wrenlib/Net/BrowserResult.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/stream_translator.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstddef>
#include <locale>
#include <sstream>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/TextStreams.h"
#include "Wrenlib/Net/BrowserInput.h"
#include "Wrenlib/Net/internal/BrowserResult.h"
#include "Wrenlib/internal/XmlNesting.h"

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
  TypesDll::internal::InTextStream in(text);
  in.imbue(std::locale::classic());
  T value{};
  pt::customize_stream<char, std::char_traits<char>, T>::extract(in, value);
  if (in.fail() || in.bad() || in.get() != std::char_traits<char>::eof()) {
    throw pt::ptree_bad_data("conversion of data to type failed", text);
  }
  return value;
}

std::string GetText(const pt::ptree& tree, const char* key) { return tree.get<std::string>(key); }

// Decoded by the conversion that lets running out of memory through: a
// text that could not be had is no empty member of a result read whole.
std::wstring GetWide(const pt::ptree& tree, const char* key) {
  return TypesDll::Convert::internal::DecodeNarrow(GetText(tree, key).c_str());
}

// Whether `path` exists, by the rule that lets running out of memory
// through: a look-up that could not be made is no missing file.
bool Exists(const std::wstring& path) { return TypesDll::path_rules::Exists(path); }

}  // namespace

namespace internal {

bool ReadResultText(const std::string& text, BrowserResultBase& result) {
  return TypesDll::internal::OrOnException(false, [&] {
    Wrenlib::internal::CheckXmlNesting(text, kMaxResultDepth);
    TypesDll::internal::InTextStream stream(text);
    pt::ptree tree;
    pt::read_xml(stream, tree);
    ResultAccess::ProcessTree(result, tree);
    return true;
  });
}

}  // namespace internal

BrowserResultBase::~BrowserResultBase() = default;

bool BrowserResultBase::processResult(const BrowserInput& request) {
  // A result that cannot be read, a malformed one or one too large for the
  // memory left, is no result: false. Every step gives its failure result
  // rather than throw.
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
  exists = Exists(downloaded);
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
  exists = Exists(downloaded);
}

void ShowroomResult::processResult(const pt::ptree& tree) {
  downloaded = GetWide(tree, "showroomResult.downloaded");
  url = GetText(tree, "showroomResult.url");
  exists = Exists(downloaded);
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
