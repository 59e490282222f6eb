// The depth guard of the property tree's XML reader (internal to Wrenlib).
// The reader descends one level of recursion per element, so outside text
// is measured before it is parsed and refused when it nests too deep.
#ifndef WRENLIB_INTERNAL_XMLNESTING_H_
#define WRENLIB_INTERNAL_XMLNESTING_H_

#include <boost/property_tree/detail/xml_parser_error.hpp>
#include <cstddef>
#include <string>

namespace Wrenlib {
namespace internal {

// Throws the reader's own error when elements of `all` nest deeper than
// `max_depth`. The markup is skipped exactly as the reader skips it
// (declarations, processing instructions, comments, CDATA, DOCTYPE with its
// bracketed subset, quoted attribute values), so on every text the reader
// accepts as far as it reads, the depth counted here is the depth it
// reaches; the reader stops at the first zero unit, and so does the count.
// `Ch` is char (bytes) or wchar_t (UTF-16 units).
template <typename Ch>
void CheckXmlNesting(const std::basic_string<Ch>& all, int max_depth) {
  using Text = std::basic_string<Ch>;
  const Text text = all.substr(0, all.find(Ch(0)));
  const auto starts_with = [&text](std::size_t at, const char* prefix) {
    for (std::size_t k = 0; prefix[k] != 0; ++k) {
      if (at + k >= text.size() || text[at + k] != static_cast<Ch>(prefix[k])) return false;
    }
    return true;
  };
  // Position after the first `end` at or behind `at`; npos when none follows.
  const auto after = [&text](std::size_t at, const char* end) {
    Text needle;
    for (std::size_t k = 0; end[k] != 0; ++k) needle += static_cast<Ch>(end[k]);
    const std::size_t found = text.find(needle, at);
    return found == Text::npos ? found : found + needle.size();
  };
  const auto blank = [](Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\n') || c == Ch('\r');
  };
  const auto one_of = [](Ch c, const char* set) {
    for (std::size_t k = 0; set[k] != 0; ++k) {
      if (c == static_cast<Ch>(set[k])) return true;
    }
    return false;
  };

  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != Ch('<')) {
      ++i;
      continue;
    }
    if (starts_with(i, "<?")) {
      i = after(i + 2, "?>");
    } else if (starts_with(i, "<!--")) {
      i = after(i + 4, "-->");
    } else if (starts_with(i, "<![CDATA[")) {
      i = after(i + 9, "]]>");
    } else if (starts_with(i, "<!DOCTYPE") && i + 9 < text.size() && blank(text[i + 9])) {
      i += 9;
      int brackets = 0;
      while (i < text.size() && (brackets > 0 || text[i] != Ch('>'))) {
        if (text[i] == Ch('[')) ++brackets;
        if (text[i] == Ch(']') && brackets > 0) --brackets;
        ++i;
      }
      if (i < text.size()) ++i;
    } else if (starts_with(i, "<!")) {
      i = after(i + 2, ">");
    } else if (starts_with(i, "</")) {
      if (depth > 0) --depth;
      i = after(i + 2, ">");
    } else {
      // A start tag, read as the reader reads it: names may hold quotes, so
      // only a quote after "=" opens a value, which may hold '>' and '/'.
      const std::size_t name = ++i;
      while (i < text.size() && !blank(text[i]) && !one_of(text[i], "/>?")) ++i;
      if (i == name) return;  // the reader fails here
      for (;;) {
        while (i < text.size() && blank(text[i])) ++i;
        const std::size_t attribute = i;
        while (i < text.size() && !blank(text[i]) && !one_of(text[i], "/<>=?!")) ++i;
        if (i == attribute) break;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != Ch('=')) return;
        ++i;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || (text[i] != Ch('"') && text[i] != Ch('\''))) return;
        i = text.find(text[i], i + 1);
        if (i == Text::npos) return;
        ++i;
      }
      if (starts_with(i, "/>")) {
        i += 2;
      } else if (i < text.size() && text[i] == Ch('>')) {
        ++i;
        if (++depth > max_depth) {
          throw boost::property_tree::xml_parser::xml_parser_error("elements nested too deep",
                                                                   std::string(), 0);
        }
      } else {
        return;  // the reader fails here
      }
    }
    if (i == Text::npos) return;
  }
}

}  // namespace internal
}  // namespace Wrenlib

#endif  // WRENLIB_INTERNAL_XMLNESTING_H_
