// The tree of texts that the telemetry JSON files are written from, and
// its writer. A node holds a text value or a list of named or unnamed
// children; every value is a JSON string.
//
// Written form: a node without children is its value as a JSON string (so
// an empty array or object is ""); a node whose children all have empty
// names is an array; any other node (and the root, always) is an object
// with its children in order, names repeated as they stand. Each level is
// indented by 4 blanks, each member and element on a line of its own,
// lines ended by CR LF, the text ended by a line end. A character of a
// name or value from U+0020 to U+00FF other than '"', '/' and '\' is one
// byte of its value; backspace, form feed, line feed, carriage return and
// tab are "\b", "\f", "\n", "\r", "\t"; '"', '/' and '\' are preceded by a
// backslash; every other UTF-16 unit is "\u" and four upper-case hex
// digits.
//
// The trees are built by the telemetry's own builders, a few levels deep.
//
// Threads: a tree is a plain value; one thread at a time per tree.
#ifndef WRENLIB_TELEMETRY_INTERNAL_JSONTREE_H_
#define WRENLIB_TELEMETRY_INTERNAL_JSONTREE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Telemetrics {

class JsonTree {
 public:
  struct Child;

  JsonTree() = default;
  explicit JsonTree(std::wstring value) : value_(std::move(value)) {}

  // Sets the value at a dotted path: each part before a "." names an
  // object, the first child of that name being reused and a missing one
  // added; the last part's first child of that name gets the value, or a
  // new child is added. Texts go in as they are (wide) or converted from
  // UTF-8 (narrow); numbers in decimal, doubles with 17 significant digits
  // in the general format, truth values as "true" and "false".
  void put_wide(const std::string& path, std::wstring value);
  void put_text(const std::string& path, const std::string& value);
  void put_number(const std::string& path, int64_t value);
  void put_double(const std::string& path, double value);
  void put_bool(const std::string& path, bool value);

  // Adds `child` as a new last child at a dotted path (the parts before
  // the last as for put_*); returns the added child.
  JsonTree& add_child(const std::string& path, JsonTree child);
  // Appends an unnamed child (an array element); returns it.
  JsonTree& push_back(JsonTree child);
  // Appends a child named `name` as it stands (no dotted path, bytes of the
  // name as written); returns it.
  JsonTree& add_member(std::string name, JsonTree child);

  // Room for `count` children without moving them again.
  void reserve(std::size_t count) { children_.reserve(count); }

  bool empty() const { return children_.empty(); }
  const std::wstring& value() const { return value_; }
  const std::vector<Child>& children() const { return children_; }

  // The JSON text of the tree as the bytes of the file.
  std::string write() const;

 private:
  // The node at the parts of `path` before its last "." (made as needed),
  // and the last part.
  std::pair<JsonTree*, std::string> parent_of(const std::string& path);
  JsonTree& put_node(const std::string& path);
  void write_node(std::string& out, int indent) const;
  void write_object(std::string& out, int indent) const;

  std::wstring value_;
  std::vector<Child> children_;
};

struct JsonTree::Child {
  std::string name;
  JsonTree tree;
};

// Appends the units [first, last) as the files write them between the
// quotes of a string: bytes as the units 0-255, wide text as UTF-16 units.
void append_escaped(std::string& out, const char* first, const char* last);
void append_escaped(std::string& out, const wchar_t* first, const wchar_t* last);

// The double as the files write it: general format, 17 significant digits
// (15 stays "15", one third is "0.33333333333333331").
std::string double_text(double value);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_JSONTREE_H_
