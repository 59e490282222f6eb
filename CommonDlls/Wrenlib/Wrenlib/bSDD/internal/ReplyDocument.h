// A parsed reply held compactly, from which the downloads read their records
// (ReplyReading.h): the same tree ParseReply gives (ReplyTree.h), with the
// same names, texts and order, but each node a few words in one array and
// each text a span of the reply itself, or of a side buffer for the strings
// that held escapes. A reply read this way costs 24 bytes per value beside
// its text, where the property tree costs hundreds of bytes per value and a
// wide copy of the text; the bytes of a cache file are read as they stand.
//
// Internal to the data-dictionary client.
//
// Lifetime: a document refers to the text or bytes it was parsed from,
// which must outlive it and stay unchanged. Nodes are views into their
// document.
//
// Threads: a document is read-only once built; any thread may read it.
#ifndef WRENLIB_BSDD_INTERNAL_REPLYDOCUMENT_H_
#define WRENLIB_BSDD_INTERNAL_REPLYDOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bSDD {

class ReplyDocument {
 public:
  class Node;

  // The most UTF-16 units a reply may hold: 2^30 - 1.
  static constexpr std::size_t kMaxUnits = (std::size_t{1} << 30) - 1;

  // Parses `text`, a reply as UTF-16 units, by the rules of ParseReply: the
  // same texts are accepted, a leading byte-order mark is skipped, and
  // arrays and objects may nest kMaxReplyDepth deep. Throws
  // boost::property_tree::json_parser_error when the text is not JSON, nests
  // deeper, or holds more than `max_units` units (at most kMaxUnits; tests
  // lower it to reach the limit with small replies).
  explicit ReplyDocument(const std::wstring& text, std::size_t max_units = kMaxUnits);

  // Parses `bytes`, an entry file of the reply cache, as the reply that
  // TypesDll::Convert::UTF8ToUTF16 makes of them (UTF-8 when IsUTF8 takes
  // them as such, else the ANSI code page; a zero byte ends them). UTF-8 is
  // read in place. Throws as above; the limit counts the UTF-16 units the
  // bytes decode to, so a reply holds as much as in its wide form, although
  // a character may take up to three bytes for one unit.
  explicit ReplyDocument(const std::string& bytes, std::size_t max_units = kMaxUnits);

  ReplyDocument(const ReplyDocument&) = delete;
  ReplyDocument& operator=(const ReplyDocument&) = delete;

  // The top value.
  Node root() const;

 private:
  template <typename Unit>
  class Builder;
  // `skipped`: the units of a byte-order mark skipped before `first`, which
  // count as the reply's.
  template <typename Unit>
  void Parse(const Unit* first, const Unit* last, std::size_t max_units, std::size_t skipped = 0);

  // A text: `size` units at `offset` of the reply, of the side buffer, or of
  // the literal table, as `where` says.
  struct Span {
    uint32_t offset = 0;
    uint32_t size : 30;
    uint32_t where : 2;
    Span() : size(0), where(0) {}
  };
  enum Where : uint32_t { kReply = 0, kBuffer = 1, kLiteral = 2 };

  static constexpr uint32_t kNone = 0xFFFFFFFF;

  struct NodeData {
    Span name;   // empty for the top value and array elements
    Span value;  // empty for arrays and objects
    uint32_t first_child = kNone;
    uint32_t next_sibling = kNone;
  };

  std::wstring Text(Span span) const;
  bool TextEquals(Span span, const std::wstring& text) const;

  // The reply: UTF-16 units, or UTF-8 bytes.
  const wchar_t* wide_ = nullptr;
  const char* utf8_ = nullptr;
  std::wstring converted_;  // bytes in the ANSI code page, decoded
  std::wstring buffer_;     // strings that held escapes, decoded
  std::vector<NodeData> nodes_;
};

// One value of a document: its text and its children in order, each child
// with its name (a member's name, empty for an array element).
class ReplyDocument::Node {
 public:
  // The value's text: a string without its quotes, a number, "true",
  // "false" or "null" as written; empty for an array or object.
  std::wstring text() const;

  // The first child named `name` (compared unit by unit) into `found`;
  // false, `found` unchanged, when there is none.
  bool find(const std::wstring& name, Node& found) const;

  // The number of children.
  std::size_t size() const;

  // Calls `fn(child)` for each child in order.
  template <typename Fn>
  void for_each_child(Fn fn) const {
    for (uint32_t i = document_->nodes_[index_].first_child; i != kNone;
         i = document_->nodes_[i].next_sibling) {
      fn(Node(document_, i));
    }
  }

  // The child's name within its parent.
  std::wstring name() const;

 private:
  friend class ReplyDocument;
  Node(const ReplyDocument* document, uint32_t index) : document_(document), index_(index) {}

  const ReplyDocument* document_;
  uint32_t index_;
};

}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_REPLYDOCUMENT_H_
