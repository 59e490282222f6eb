// The data dictionary answers every request with one JSON text. ParseReply
// turns such a text into the wide property tree from which the reply records
// (DictionaryRecords.h, ClassRecords.h) read themselves. The downloads read
// the same tree in its compact form (ReplyDocument.h).
#ifndef WRENLIB_BSDD_REPLYTREE_H_
#define WRENLIB_BSDD_REPLYTREE_H_

#include <boost/property_tree/ptree.hpp>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace bSDD {

// A parsed reply: every JSON value is held as its text ("true", "12",
// "null", a string without its quotes); an object's members are children
// named after them, an array's elements are children with empty names.
using ReplyTree = boost::property_tree::wptree;

// The deepest nesting of arrays and objects a reply may have. The reader and
// the records recurse once per level, so the limit bounds their stack use.
constexpr int kMaxReplyDepth = 256;

// Parses `text`, a reply as UTF-16 units, with the property-tree JSON reader.
// Texts in the tree are UTF-16 units too: an escaped surrogate pair
// ("\ud83d\ude00") stays two units. A leading byte-order mark is skipped.
//
// Throws boost::property_tree::json_parser_error when the text is not JSON,
// and also when arrays and objects nest deeper than kMaxReplyDepth; the
// nesting is checked before the reader sees the text.
WRENLIB_API ReplyTree ParseReply(const std::wstring& text);

}  // namespace bSDD

#endif  // WRENLIB_BSDD_REPLYTREE_H_
