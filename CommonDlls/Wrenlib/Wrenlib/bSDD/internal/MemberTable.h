// How the reply records read themselves from a parsed reply: each record
// lists its members in a table of names, readers and required flags, and one
// loop reads them in table order. The same tables read both forms of a
// parsed reply, the property tree (ReplyTree.h, the records' `read`) and the
// compact document (ReplyDocument.h, the downloads' `readReply`), so the two
// give the same records. Internal to the reply records.
//
// Reading rules: a member is looked up as a direct child of the record's node
// by its exact name (the first child of that name); an absent member leaves
// its field as it was (nothing is emptied first); a present member is read
// according to its field's type:
//   std::wstring, optional text  the member's text (an optional is then set,
//                                also to an empty text)
//   bool, int32_t, double        the member's text converted in the classic
//                                locale ("true"/"false" for bool; "1"/"0" are
//                                accepted too); a text that does not convert
//                                throws boost::property_tree::ptree_bad_data
//   std::set<std::wstring>       the text of each child inserted
//   std::vector<Record>          each child read into a fresh Record (its
//                                result ignored) and appended
//   Record                       read from the member's node (result ignored)
#ifndef WRENLIB_BSDD_INTERNAL_MEMBERTABLE_H_
#define WRENLIB_BSDD_INTERNAL_MEMBERTABLE_H_

#include <array>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/stream_translator.hpp>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Types/Base/internal/TextStreams.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ReplyDocument.h"
#include "Wrenlib/bSDD/internal/ReplyReading.h"

namespace bSDD {
namespace member_table {

// The two forms of a parsed reply.
inline const std::wstring& TextOf(const ReplyTree& node) { return node.data(); }
inline std::wstring TextOf(const ReplyDocument::Node& node) { return node.text(); }

// Calls `fn` with the first child of `node` named `name`; false when there is
// none.
template <typename Fn>
bool WithMember(const ReplyTree& node, const std::wstring& name, Fn fn) {
  const auto found = node.find(name);
  if (found == node.not_found()) return false;
  fn(found->second);
  return true;
}
template <typename Fn>
bool WithMember(const ReplyDocument::Node& node, const std::wstring& name, Fn fn) {
  ReplyDocument::Node found = node;
  if (!node.find(name, found)) return false;
  fn(found);
  return true;
}

template <typename Fn>
void ForEachChild(const ReplyTree& node, Fn fn) {
  for (const auto& child : node) fn(child.second);
}
template <typename Fn>
void ForEachChild(const ReplyDocument::Node& node, Fn fn) {
  node.for_each_child(fn);
}

template <typename Record>
void ReadRecord(Record& record, const ReplyTree& node) {
  record.read(node);
}
template <typename Record>
void ReadRecord(Record& record, const ReplyDocument::Node& node) {
  readReply(record, node);
}

// The plain forms of `text` whose value needs no stream: an optional minus
// and one to ten digits within range, and "true", "false", "1" and "0".
// False for anything else, which the stream decides.
inline bool ConvertPlain(const std::wstring& text, int32_t& value) {
  const std::size_t digits = text.size() - (!text.empty() && text[0] == L'-');
  if (digits == 0 || digits > 10) return false;
  int64_t magnitude = 0;
  for (std::size_t i = text.size() - digits; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    magnitude = magnitude * 10 + (text[i] - L'0');
  }
  const int64_t signed_value = digits < text.size() ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}
inline bool ConvertPlain(const std::wstring& text, bool& value) {
  if (text == L"true" || text == L"1") {
    value = true;
  } else if (text == L"false" || text == L"0") {
    value = false;
  } else {
    return false;
  }
  return true;
}
inline bool ConvertPlain(const std::wstring&, double&) { return false; }

// The property tree's own text conversion (its stream translator, bools
// through its boolalpha fallback), in the classic locale; the same error as
// basic_ptree::get_value when the text does not convert as a whole. Done here
// rather than through get_value, whose optional result trips a false
// uninitialised-value warning of the compiler. The plain forms above give
// what the stream gives, without one.
template <typename Value>
Value Convert(const std::wstring& text) {
  Value value{};
  if (ConvertPlain(text, value)) return value;
  using Traits = std::char_traits<wchar_t>;
  TypesDll::internal::WideInTextStream stream(text);
  stream.imbue(std::locale::classic());
  boost::property_tree::customize_stream<wchar_t, Traits, Value>::extract(stream, value);
  if (stream.fail() || stream.bad() || stream.get() != Traits::eof()) {
    throw boost::property_tree::ptree_bad_data(
        std::string("conversion of data to type \"") + typeid(Value).name() + "\" failed", text);
  }
  return value;
}

template <typename Node>
void Assign(std::wstring& field, const Node& node) {
  field = TextOf(node);
}
template <typename Node>
void Assign(std::optional<std::wstring>& field, const Node& node) {
  field = TextOf(node);
}
template <typename Node>
void Assign(int32_t& field, const Node& node) {
  field = Convert<int32_t>(TextOf(node));
}
template <typename Value, typename Node>
void Assign(std::optional<Value>& field, const Node& node) {
  field = Convert<Value>(TextOf(node));
}
template <typename Node>
void Assign(std::set<std::wstring>& field, const Node& node) {
  ForEachChild(node, [&field](const Node& child) { field.insert(TextOf(child)); });
}
template <typename Record, typename Node>
void Assign(std::vector<Record>& field, const Node& node) {
  field.reserve(field.size() + node.size());
  ForEachChild(node, [&field](const Node& child) {
    Record item;
    ReadRecord(item, child);
    field.push_back(std::move(item));
  });
}
template <typename Record, typename Node>
auto Assign(Record& field, const Node& node)
    -> decltype(field.read(std::declval<const ReplyTree&>()), void()) {
  ReadRecord(field, node);
}

// One member of a record: its JSON name, how it is read from a `Node` into
// the record and whether its absence makes the record's reader return false.
template <typename Record, typename Node>
struct Member {
  const wchar_t* name;
  void (*read)(Record& record, const Node& node);
  bool required;
};

constexpr bool kRequired = true;

template <auto field>
struct FieldTraits;
template <typename Record, typename Value, Value Record::*field>
struct FieldTraits<field> {
  using RecordType = Record;
  template <typename Node>
  static void Read(Record& record, const Node& node) {
    Assign(record.*field, node);
  }
};

// The member `name` read into `field` by the rules above.
template <auto field, typename Node>
constexpr Member<typename FieldTraits<field>::RecordType, Node> Field(const wchar_t* name,
                                                                      bool required = false) {
  return {name, &FieldTraits<field>::template Read<Node>, required};
}

// Reads every member of `members` that `node` holds; false when a required
// one is absent. Conversion errors propagate.
template <typename Record, typename Node, std::size_t N>
bool ReadMembers(Record& record, const Node& node,
                 const std::array<Member<Record, Node>, N>& members) {
  bool complete = true;
  std::wstring name;  // one buffer for every look-up: the tree finds by std::wstring only
  for (const Member<Record, Node>& member : members) {
    name.assign(member.name);
    if (!WithMember(node, name, [&](const Node& found) { member.read(record, found); })) {
      complete = complete && !member.required;
    }
  }
  return complete;
}

// The count check: true when `node` has no member `count_name`, else when
// `count` (read from it) equals the number of items the list holds.
template <typename Node>
bool CountMatches(const Node& node, const wchar_t* count_name, int32_t count, std::size_t held) {
  if (!WithMember(node, count_name, [](const Node&) {})) return true;
  return count >= 0 && static_cast<std::size_t>(count) == held;
}

}  // namespace member_table
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_MEMBERTABLE_H_
