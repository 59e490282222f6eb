// The property tree's JSON reader over wide text, with a depth guard (internal
// to Wrenlib). The reader descends one level of recursion per array or
// object, so outside text is measured before it is parsed and refused when it
// nests too deep.
#ifndef WRENLIB_INTERNAL_JSONNESTING_H_
#define WRENLIB_INTERNAL_JSONNESTING_H_

#include <boost/property_tree/ptree.hpp>
#include <string>

namespace Wrenlib {
namespace internal {

// The line (counted from 1) on which arrays and objects of `text` first nest
// deeper than `max_depth`, counted as the reader counts them (brackets inside
// strings do not count); 0 when they never do.
unsigned long JsonNestedTooDeepAt(const std::wstring& text, int max_depth);

// Parses `text`, UTF-16 units, into a wide tree: every JSON value is held as
// its text ("true", "12", "null", a string without its quotes); an object's
// members are children named after them, an array's elements are children
// with empty names. Texts in the tree are UTF-16 units too: an escaped
// surrogate pair stays two units. A leading byte-order mark is skipped.
//
// Throws boost::property_tree::json_parser_error when the text is not JSON,
// and also ("nesting too deep") when arrays and objects nest deeper than
// `max_depth`; the nesting is checked before the reader sees the text.
boost::property_tree::wptree ParseWideJson(const std::wstring& text, int max_depth);

}  // namespace internal
}  // namespace Wrenlib

#endif  // WRENLIB_INTERNAL_JSONNESTING_H_
