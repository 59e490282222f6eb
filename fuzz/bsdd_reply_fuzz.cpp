// Data-dictionary replies come from an outside web service. Arbitrary text
// goes through the reply parser and every top-level reply record: nothing but
// the property tree's own errors may escape (a parse error, or a member that
// does not convert), and the parsed tree holds UTF-16 units only, whatever
// the escapes say. The compact document the downloads read accepts exactly
// the texts the tree's reader accepts and holds the same tree: the same
// names and texts in the same order, also when it reads the input's bytes
// as a cache file. Input that starts with FF FE is taken as UTF-16LE units
// (so lone surrogates and any other unit reach the parser); any other input
// is decoded as the library decodes narrow text.
//
// What the host's interface makes of the replies is checked too: class
// properties become property sets without losing a property or an allowed
// value, and without allowed-value lists beyond their bound; a class list
// fills a dictionary node of the class tree (as deep as the reply nests)
// whose look-ups by URI only ever answer a node of that URI; and a
// dictionary URI cut from the input is a prefix of it.
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "WideInput.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/ClassTree.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ClassPropertySets.h"
#include "Wrenlib/bSDD/internal/ClassTree.h"
#include "Wrenlib/bSDD/internal/ReplyDocument.h"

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

// The document holds the tree: names, texts and children in order, and the
// same child for a name looked up; walked without recursion.
bool SameTree(const bSDD::ReplyTree& root, const bSDD::ReplyDocument::Node& document_root) {
  std::vector<std::pair<const bSDD::ReplyTree*, bSDD::ReplyDocument::Node>> pending = {
      {&root, document_root}};
  while (!pending.empty()) {
    const bSDD::ReplyTree* tree = pending.back().first;
    const bSDD::ReplyDocument::Node node = pending.back().second;
    pending.pop_back();
    if (tree->data() != node.text()) return false;
    auto child = tree->begin();
    bool same = true;
    node.for_each_child([&](const bSDD::ReplyDocument::Node& document_child) {
      if (!same || child == tree->end() || child->first != document_child.name()) {
        same = false;
        return;
      }
      // A member looked up by its name is the tree's first of that name.
      bSDD::ReplyDocument::Node found = node;
      const auto tree_found = tree->find(child->first);
      if (!node.find(child->first, found) || found.text() != tree_found->second.data() ||
          found.size() != tree_found->second.size()) {
        same = false;
        return;
      }
      pending.emplace_back(&child->second, document_child);
      ++child;
    });
    if (!same || child != tree->end()) return false;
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

template <typename Record>
bool ReadOnce(const bSDD::ReplyTree& tree, Record& record) {
  try {
    record.read(tree);
  } catch (const boost::property_tree::ptree_bad_data&) {
    return false;
  }
  return true;
}

// Every property lands in a set, and every allowed value in its list.
void CheckPropertySets(const bSDD::ReplyTree& tree) {
  bSDD::ClassPropertiesContract_v1 reply;
  if (!ReadOnce(tree, reply)) return;
  const std::optional<TypesDll::Property::Sets> sets =
      bSDD::Interface::classPropertySets(reply.classProperties);
  Check(sets.has_value(), "the sets are made");
  std::size_t held = 0;
  for (const auto& set : sets->sets) held += set.second.properties.size();
  Check(held == reply.classProperties.size(), "every class property lands in a set");
  for (const bSDD::ClassProperty& property : reply.classProperties) {
    const std::vector<std::wstring> values =
        bSDD::Interface::sortedAllowedValues(property.allowedValues);
    const std::size_t items = property.allowedValues.size();
    // The furthest placement stays below items + gap; values that collide
    // are appended after it.
    Check(values.size() >= items && values.size() <= 2 * items + bSDD::Interface::kSortNumberGap,
          "allowed values stay within their bound");
    std::map<std::wstring, long> count;
    for (const std::wstring& value : values) ++count[value];
    for (const auto& item : property.allowedValues) {
      Check(--count[item.value] >= 0, "no allowed value is lost");
    }
  }
}

// The class tree of a class list: look-ups answer nodes of the URI asked
// for; copying, marking and freeing the tree survive its depth.
void CheckClassTree(const bSDD::ReplyTree& tree) {
  bSDD::DictionaryClassesResponseContract_v1_Classes reply;
  if (!ReadOnce(tree, reply)) return;
  bSDD::Interface::Class dictionary;
  bSDD::Interface::fillDictionaryNode(reply, dictionary);
  std::vector<const bSDD::ClassListItemContract_v1_Classes*> pending;
  for (const auto& item : reply.classes) pending.push_back(&item);
  while (!pending.empty()) {
    const bSDD::ClassListItemContract_v1_Classes* item = pending.back();
    pending.pop_back();
    const bSDD::Interface::Class* found = dictionary.find_uri(item->uri);
    Check(found == nullptr || found->uri == item->uri, "find_uri answers a node of the URI");
    for (const auto& child : item->children) pending.push_back(&child);
  }
  bSDD::Interface::Class copy = dictionary;
  copy.set_visible(false);
  if (!reply.classes.empty()) copy.set_visible(reply.classes.back().uri);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring input = DecodeWideInput(data, size);
  const std::wstring dictionary_uri = bSDD::Interface::dictionaryUriOf(input);
  Check(input.compare(0, dictionary_uri.size(), dictionary_uri) == 0,
        "a dictionary URI is a prefix of the class URI");

  bSDD::ReplyTree tree;
  bool parsed = true;
  try {
    tree = bSDD::ParseReply(input);
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    parsed = false;
  }
  try {
    const bSDD::ReplyDocument document(input);
    Check(parsed, "the document accepts what the tree's reader accepts");
    Check(SameTree(tree, document.root()), "the document holds the parsed tree");
  } catch (const boost::property_tree::json_parser::json_parser_error&) {
    Check(!parsed, "the document refuses what the tree's reader refuses");
  }
  // The same bytes as a cache file, read in place: up to a zero byte, as the
  // wide text is decoded.
  if (!(size >= 2 && data[0] == 0xFF && data[1] == 0xFE)) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
      const bSDD::ReplyDocument document(bytes);
      Check(parsed, "cache file bytes are accepted as their text is");
      Check(SameTree(tree, document.root()), "cache file bytes hold the tree of their text");
    } catch (const boost::property_tree::json_parser::json_parser_error&) {
      Check(!parsed, "cache file bytes are refused as their text is");
    }
  }
  if (!parsed) return 0;
  Check(TreeHoldsUtf16Only(tree), "the parsed tree holds UTF-16 units only");
  ReadInto<bSDD::DictionaryResponseContract_v1>(tree);
  ReadInto<bSDD::DictionaryClassesResponseContract_v1_Classes>(tree);
  ReadInto<bSDD::DictionaryPropertiesResponseContract_v1>(tree);
  ReadInto<bSDD::ClassContract_v1>(tree);
  ReadInto<bSDD::ClassPropertiesContract_v1>(tree);
  ReadInto<bSDD::PropertyValueContract_v4>(tree);
  ReadInto<bSDD::TextSearchResponseContract_v1>(tree);
  CheckPropertySets(tree);
  CheckClassTree(tree);
  return 0;
}
