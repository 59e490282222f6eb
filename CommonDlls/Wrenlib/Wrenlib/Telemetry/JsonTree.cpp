/*
 * Builds and prints a small JSON tree in which each node is either a leaf holding a wide-text
 * value or an ordered list of children whose names may be empty. The put_* calls find or create
 * the node named by a dotted path through parent_of and put_node and store the value as text, so
 * numbers and booleans print as quoted strings too; add_child, push_back and add_member only
 * append. write prints the root as an object, and write_node chooses per node between a quoted
 * leaf, an array and an object.
 */
#include "Wrenlib/Telemetry/internal/JsonTree.h"

#include <charconv>

#include "Types/Base/internal/Conversions.h"

namespace Telemetrics {
namespace {

const char kLineEnd[] = "\r\n";
constexpr int kIndent = 4;

void AppendIndent(std::string& out, int level) {
  out.append(static_cast<std::size_t>(level) * kIndent, ' ');
}

// A unit written as the byte of its value.
bool IsPlain(uint32_t c) { return c >= 0x20 && c <= 0xFF && c != '"' && c != '/' && c != '\\'; }

// One UTF-16 unit (or narrow byte) of a name or value.
void AppendEscaped(std::string& out, uint32_t c) {
  // A unit up to 0xFF is written as that single byte, so wide text comes out as Latin-1: the wide
  // unit 0xE9 gives the byte 0xE9, not UTF-8.
  if (IsPlain(c)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  switch (c) {
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '"':
    case '/':
    case '\\':
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      return;
    default:
      break;
  }
  static const char kHex[] = "0123456789ABCDEF";
  // A wchar_t above 0xFFFF is no UTF-16 unit; it is clamped as the unit
  // 0xFFFF rather than cut to other digits.
  const uint32_t unit = c > 0xFFFF ? 0xFFFF : c;
  const char escape[] = {'\\',
                         'u',
                         kHex[(unit >> 12) & 0xF],
                         kHex[(unit >> 8) & 0xF],
                         kHex[(unit >> 4) & 0xF],
                         kHex[unit & 0xF]};
  out.append(escape, sizeof escape);
}

template <typename Unit>
uint32_t UnitOf(Unit c) {
  if constexpr (sizeof(Unit) == 1) {
    return static_cast<unsigned char>(c);
  } else {
    return static_cast<uint32_t>(c);
  }
}

template <typename Unit>
void AppendEscapedUnits(std::string& out, const Unit* first, const Unit* last) {
  // Most texts are plain throughout: each plain span is stored in one go,
  // and a unit that needs an escape goes through AppendEscaped.
  while (first != last) {
    const Unit* plain = first;
    while (first != last && IsPlain(UnitOf(*first))) ++first;
    if constexpr (sizeof(Unit) == 1) {
      out.append(plain, first);
    } else if (plain != first) {
      const std::size_t start = out.size();
      out.resize(start + static_cast<std::size_t>(first - plain));
      char* to = &out[start];
      for (; plain != first; ++plain) *to++ = static_cast<char>(*plain);
    }
    // The unit that ended the plain span needs an escape; the post-increment steps past it before
    // the next span starts.
    if (first != last) AppendEscaped(out, UnitOf(*first++));
  }
}

template <typename Text>
void AppendString(std::string& out, const Text& text) {
  out.push_back('"');
  append_escaped(out, text.data(), text.data() + text.size());
  out.push_back('"');
}

}  // namespace

void append_escaped(std::string& out, const char* first, const char* last) {
  AppendEscapedUnits(out, first, last);
}

void append_escaped(std::string& out, const wchar_t* first, const wchar_t* last) {
  AppendEscapedUnits(out, first, last);
}

// Seventeen significant digits in general format read back as the same double: 0.1 gives
// 0.10000000000000001, and 1e300 stays in exponent form; 64 bytes hold any such text.
std::string double_text(double value) {
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return std::string(text, result.ptr);
}

// Resolves every segment before the last dot, using the first child of that name at each level or
// appending one: on "note.complexity.faces" it finds or makes note and complexity and returns
// complexity with "faces". A path without dots gives this node and the whole path.
std::pair<JsonTree*, std::string> JsonTree::parent_of(const std::string& path) {
  JsonTree* node = this;
  std::size_t start = 0;
  for (std::size_t dot = path.find('.'); dot != std::string::npos;
       start = dot + 1, dot = path.find('.', start)) {
    const std::string part = path.substr(start, dot - start);
    JsonTree* next = nullptr;
    for (Child& child : node->children_) {
      if (child.name == part) {
        next = &child.tree;
        break;
      }
    }
    if (next == nullptr) {
      node->children_.push_back(Child{part, JsonTree()});
      next = &node->children_.back().tree;
    }
    node = next;
  }
  return {node, path.substr(start)};
}

// Reuses the first child already holding the last name, so putting one path twice overwrites the
// value instead of adding a second member.
JsonTree& JsonTree::put_node(const std::string& path) {
  auto [parent, name] = parent_of(path);
  for (Child& child : parent->children_) {
    if (child.name == name) return child.tree;
  }
  parent->children_.push_back(Child{std::move(name), JsonTree()});
  return parent->children_.back().tree;
}

void JsonTree::put_wide(const std::string& path, std::wstring value) {
  put_node(path).value_ = std::move(value);
}

void JsonTree::put_text(const std::string& path, const std::string& value) {
  put_node(path).value_ = TypesDll::Convert::internal::DecodeNarrow(value.c_str());
}

void JsonTree::put_number(const std::string& path, int64_t value) {
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  put_node(path).value_.assign(text, result.ptr);
}

void JsonTree::put_double(const std::string& path, double value) {
  const std::string text = double_text(value);
  put_node(path).value_.assign(text.begin(), text.end());
}

void JsonTree::put_bool(const std::string& path, bool value) {
  put_node(path).value_ = value ? L"true" : L"false";
}

// Always appends, even when the name is already there, so two calls with one path give two members
// of that name; the segments before the last dot are still resolved.
JsonTree& JsonTree::add_child(const std::string& path, JsonTree child) {
  auto [parent, name] = parent_of(path);
  parent->children_.push_back(Child{std::move(name), std::move(child)});
  return parent->children_.back().tree;
}

// An unnamed child; a node whose children are all unnamed prints as an array.
JsonTree& JsonTree::push_back(JsonTree child) {
  children_.push_back(Child{std::string(), std::move(child)});
  return children_.back().tree;
}

JsonTree& JsonTree::add_member(std::string name, JsonTree child) {
  children_.push_back(Child{std::move(name), std::move(child)});
  return children_.back().tree;
}

std::string JsonTree::write() const {
  std::string out;
  write_object(out, 0);
  out += kLineEnd;
  return out;
}

void JsonTree::write_node(std::string& out, int indent) const {
  // A node without children prints its value as a quoted string, so a list that got no elements
  // prints as "" rather than [].
  if (children_.empty()) {
    AppendString(out, value_);
    return;
  }
  // One named child is enough to print the node as an object; its unnamed children then get empty
  // keys.
  bool array = true;
  for (const Child& child : children_) {
    if (!child.name.empty()) {
      array = false;
      break;
    }
  }
  if (!array) {
    write_object(out, indent);
    return;
  }
  out += '[';
  out += kLineEnd;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    AppendIndent(out, indent + 1);
    children_[i].tree.write_node(out, indent + 1);
    if (i + 1 < children_.size()) out += ',';
    out += kLineEnd;
  }
  AppendIndent(out, indent);
  out += ']';
}

void JsonTree::write_object(std::string& out, int indent) const {
  out += '{';
  out += kLineEnd;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    AppendIndent(out, indent + 1);
    AppendString(out, children_[i].name);
    out += ": ";
    children_[i].tree.write_node(out, indent + 1);
    if (i + 1 < children_.size()) out += ',';
    out += kLineEnd;
  }
  AppendIndent(out, indent);
  out += '}';
}

}  // namespace Telemetrics
