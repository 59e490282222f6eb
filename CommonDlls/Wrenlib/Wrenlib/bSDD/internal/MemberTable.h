// How the reply records read themselves from a ReplyTree node: each record
// lists its members in a table of names, readers and required flags, and one
// loop reads them in table order. Internal to the reply records.
//
// Reading rules: a member is looked up as a direct child of the record's node
// by its exact name; an absent member leaves its field as it was (nothing is
// emptied first); a present member is read according to its field's type:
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

#include "Wrenlib/bSDD/ReplyTree.h"

namespace bSDD {
namespace member_table {

// The property tree's own text conversion (its stream translator, bools
// through its boolalpha fallback), in the classic locale; the same error as
// basic_ptree::get_value when the text does not convert as a whole. Done here
// rather than through get_value, whose optional result trips a false
// uninitialised-value warning of the compiler.
template <typename Value>
Value Convert(const ReplyTree& node) {
  using Traits = std::char_traits<wchar_t>;
  std::wistringstream stream(node.data());
  stream.imbue(std::locale::classic());
  Value value{};
  boost::property_tree::customize_stream<wchar_t, Traits, Value>::extract(stream, value);
  if (stream.fail() || stream.bad() || stream.get() != Traits::eof()) {
    throw boost::property_tree::ptree_bad_data(
        std::string("conversion of data to type \"") + typeid(Value).name() + "\" failed",
        node.data());
  }
  return value;
}

inline void Assign(std::wstring& field, const ReplyTree& node) { field = node.data(); }
inline void Assign(std::optional<std::wstring>& field, const ReplyTree& node) {
  field = node.data();
}
inline void Assign(int32_t& field, const ReplyTree& node) { field = Convert<int32_t>(node); }
template <typename Value>
void Assign(std::optional<Value>& field, const ReplyTree& node) {
  field = Convert<Value>(node);
}
inline void Assign(std::set<std::wstring>& field, const ReplyTree& node) {
  for (const auto& child : node) field.insert(child.second.data());
}
template <typename Record>
void Assign(std::vector<Record>& field, const ReplyTree& node) {
  for (const auto& child : node) {
    Record item;
    item.read(child.second);
    field.push_back(std::move(item));
  }
}
template <typename Record>
auto Assign(Record& field, const ReplyTree& node) -> decltype(field.read(node), void()) {
  field.read(node);
}

// One member of a record: its JSON name, how it is read into the record and
// whether its absence makes the record's reader return false.
template <typename Record>
struct Member {
  const wchar_t* name;
  void (*read)(Record& record, const ReplyTree& node);
  bool required;
};

constexpr bool kRequired = true;

template <auto field>
struct FieldTraits;
template <typename Record, typename Value, Value Record::*field>
struct FieldTraits<field> {
  using RecordType = Record;
  static void Read(Record& record, const ReplyTree& node) { Assign(record.*field, node); }
};

// The member `name` read into `field` by the rules above.
template <auto field>
constexpr Member<typename FieldTraits<field>::RecordType> Field(const wchar_t* name,
                                                                bool required = false) {
  return {name, &FieldTraits<field>::Read, required};
}

// Reads every member of `members` that `node` holds; false when a required
// one is absent. Conversion errors propagate.
template <typename Record, std::size_t N>
bool ReadMembers(Record& record, const ReplyTree& node,
                 const std::array<Member<Record>, N>& members) {
  bool complete = true;
  std::wstring name;  // one buffer for every look-up: the tree finds by std::wstring only
  for (const Member<Record>& member : members) {
    name.assign(member.name);
    const auto found = node.find(name);
    if (found == node.not_found()) {
      complete = complete && !member.required;
    } else {
      member.read(record, found->second);
    }
  }
  return complete;
}

// The count check: true when `node` has no member `count_name`, else when
// `count` (read from it) equals the number of items the list holds.
inline bool CountMatches(const ReplyTree& node, const wchar_t* count_name, int32_t count,
                         std::size_t held) {
  if (node.find(count_name) == node.not_found()) return true;
  return count >= 0 && static_cast<std::size_t>(count) == held;
}

}  // namespace member_table
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_MEMBERTABLE_H_
