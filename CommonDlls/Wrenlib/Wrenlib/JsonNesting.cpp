#include "Wrenlib/internal/JsonNesting.h"

#include <boost/property_tree/json_parser.hpp>
#include <cstddef>

namespace Wrenlib {
namespace internal {
namespace {

namespace json = boost::property_tree::json_parser;

// The reader's wide encoding hands a code point above U+FFFF to the tree as
// one wchar_t when wchar_t has 32 bits. Wide text in this library is UTF-16
// whatever the width of wchar_t, so such a code point, which only an escaped
// surrogate pair can produce, is split back into its two units.
class Utf16Encoding : public json::detail::wide_wide_encoding {
 public:
  template <typename TranscodedFn>
  void feed_codepoint(unsigned codepoint, TranscodedFn transcoded_fn) const {
    if (codepoint < 0x10000) {
      transcoded_fn(static_cast<wchar_t>(codepoint));
      return;
    }
    codepoint -= 0x10000;
    transcoded_fn(static_cast<wchar_t>(0xD800 | (codepoint >> 10)));
    transcoded_fn(static_cast<wchar_t>(0xDC00 | (codepoint & 0x3FF)));
  }
};

}  // namespace

unsigned long JsonNestedTooDeepAt(const std::wstring& text, int max_depth) {
  // Strings are skipped exactly as the reader reads them, so wherever the
  // reader has accepted the text so far, the depth counted here equals the
  // reader's.
  int depth = 0;
  bool in_string = false;
  unsigned long line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\n') ++line;
    if (in_string) {
      if (c == L'\\') {
        ++i;  // the escaped unit cannot end the string
      } else if (c == L'"') {
        in_string = false;
      }
    } else if (c == L'"') {
      in_string = true;
    } else if (c == L'[' || c == L'{') {
      if (++depth > max_depth) return line;
    } else if ((c == L']' || c == L'}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

boost::property_tree::wptree ParseWideJson(const std::wstring& text, int max_depth) {
  if (const unsigned long line = JsonNestedTooDeepAt(text, max_depth)) {
    throw json::json_parser_error("nesting too deep", std::string(), line);
  }
  json::detail::standard_callbacks<boost::property_tree::wptree> callbacks;
  Utf16Encoding encoding;
  json::detail::read_json_internal(text.begin(), text.end(), encoding, callbacks, std::string());
  boost::property_tree::wptree tree;
  tree.swap(callbacks.output());
  return tree;
}

}  // namespace internal
}  // namespace Wrenlib
