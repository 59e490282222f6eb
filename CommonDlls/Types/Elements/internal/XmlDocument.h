// A small XML reader and writer for the data files of the element types
// (internal to Types).
//
// The reader builds a tree of elements from a whole document held in memory.
// It takes the bytes as they stand (UTF-8 in practice; the declared encoding
// is not looked at), normalises line ends to "\n", and resolves only the
// five predefined entities and character references. A document type
// declaration is skipped and never read: no entity it declares, internal or
// external, is resolved, and a reference to one is an error. Nesting deeper
// than kMaxDepth is refused, so the tree, whose destruction recurses, stays
// shallow.
//
// The writer gives one element per line, each nesting level indented by one
// tab, an element with only text on one line with its text, and an element
// without text or children as "<name .../>".
//
// No shared state; any thread.
#ifndef TYPES_ELEMENTS_INTERNAL_XMLDOCUMENT_H_
#define TYPES_ELEMENTS_INTERNAL_XMLDOCUMENT_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace TypesDll {
namespace Xml {

constexpr std::size_t kMaxDepth = 256;

struct Element {
  std::string name;
  // In document order; names are unique within an element.
  std::vector<std::pair<std::string, std::string>> attributes;
  // The character data directly inside the element (between its children
  // too), references resolved, CDATA sections included.
  std::string text;
  std::vector<Element> children;

  // The value of attribute `key`; null when the element has none.
  const std::string* attribute(const std::string& key) const;
  // The first child named `key`; null when there is none.
  const Element* child(const std::string& key) const;
};

// Parses a whole document into `root` (its root element). False, with
// `root` unspecified, when the text is not a well-formed document as this
// reader takes it.
bool Parse(const std::string& document, Element& root);

// The document: the declaration <?xml version="1.0" encoding="utf-8"?> and
// the root element, each line ended by `line_end`. An element's text is
// written only when it has no children. Names are written as they are.
std::string Write(const Element& root, const char* line_end);

}  // namespace Xml
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_INTERNAL_XMLDOCUMENT_H_
