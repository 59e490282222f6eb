// Data-dictionary replies come from an outside web service. Arbitrary text
// goes through the reply parser and every top-level reply record: nothing but
// the property tree's own errors may escape (a parse error, or a member that
// does not convert), and the parsed tree holds UTF-16 units only, whatever
// the escapes say. Input that starts with FF FE is taken as UTF-16LE units
// (so lone surrogates and any other unit reach the parser); any other input
// is decoded as the library decodes narrow text.
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "WideInput.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"

namespace {

bool AllUtf16Units(const std::wstring& text) {
  for (wchar_t c : text) {
    if (static_cast<uint32_t>(c) > 0xFFFF) return false;
  }
  return true;
}

// Every name and text of the tree, walked without recursion.
bool TreeHoldsUtf16Only(const bSDD::ReplyTree& root) {
  std::vector<const bSDD::ReplyTree*> pending = {&root};
  while (!pending.empty()) {
    const bSDD::ReplyTree* node = pending.back();
    pending.pop_back();
    if (!AllUtf16Units(node->data())) return false;
    for (const auto& child : *node) {
      if (!AllUtf16Units(child.first)) return false;
      pending.push_back(&child.second);
    }
  }
  return true;
}

template <typename Record>
void ReadInto(const bSDD::ReplyTree& tree) {
  Record record;
  try {
    record.read(tree);
    record.read(tree);  // a second read appends to what the first one read
  } catch (const boost::property_tree::ptree_bad_data&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bSDD::ReplyTree tree;
  try {
    tree = bSDD::ParseReply(WideInput(data, size));
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    return 0;
  }
  if (!TreeHoldsUtf16Only(tree)) std::abort();
  ReadInto<bSDD::DictionaryResponseContract_v1>(tree);
  ReadInto<bSDD::DictionaryClassesResponseContract_v1_Classes>(tree);
  ReadInto<bSDD::DictionaryPropertiesResponseContract_v1>(tree);
  ReadInto<bSDD::ClassContract_v1>(tree);
  ReadInto<bSDD::ClassPropertiesContract_v1>(tree);
  ReadInto<bSDD::PropertyValueContract_v4>(tree);
  ReadInto<bSDD::TextSearchResponseContract_v1>(tree);
  return 0;
}
