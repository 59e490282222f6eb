/*
 * Reads an XML document from a string into a tree of Element values and writes such a tree back as
 * text. Parse hands a copy with normalised line ends to a Parser whose single cursor, pos_, only
 * moves forward through the prolog, the root element and what follows it; any malformed construct
 * makes the whole parse false. ReadContent keeps the open elements in a vector instead of
 * recursing, and moves each finished element into its parent. Write puts out a declaration, then
 * WriteElement recurses over the tree with one tab per level, escaping text and attribute values.
 */
#include "Types/Elements/internal/XmlDocument.h"

#include <cstring>

namespace TypesDll {
namespace Xml {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// std::strchr also finds a NUL byte, as the terminator of its own string, so a NUL always ends a
// name.
bool EndsName(char c) { return IsSpace(c) || std::strchr("/>=<\"'&", c) != nullptr || c == 0; }

// "\r\n" and a lone "\r" become "\n", as an XML processor must do first.
std::string NormaliseLineEnds(const std::string& text) {
  // One pass, with "\r\n" consumed as a pair: "a\r\r\nb" becomes "a\n\nb".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The byte count is picked by range: 0xE9 is below 0x800, so it becomes 0xC3 (0xC0 | 3) and 0xA9
// (0x80 | 0x29); callers pass no surrogate half and nothing above 0x10FFFF.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Parser {
 public:
  explicit Parser(const std::string& document) : s_(NormaliseLineEnds(document)) {}

  // `root` is assigned as soon as the root element closes, so it may already hold that element
  // when text after the root makes the result false.
  bool Run(Element& root) {
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    if (!SkipMisc(true)) return false;
    if (AtEnd() || s_[pos_] != '<') return false;
    if (!ReadContent(root)) return false;
    return SkipMisc(false) && AtEnd();
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  bool At(const char* literal) const {
    return s_.compare(pos_, std::strlen(literal), literal) == 0;
  }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(s_[pos_])) ++pos_;
  }
  // Moves past the next `terminator`; false when there is none.
  bool SkipPast(const char* terminator) {
    std::size_t end = s_.find(terminator, pos_);
    if (end == std::string::npos) return false;
    pos_ = end + std::strlen(terminator);
    return true;
  }

  // White space, comments and processing instructions around the root
  // element; before it (`prolog`) also one document type declaration.
  bool SkipMisc(bool prolog) {
    bool doctype_seen = false;
    for (;;) {
      SkipSpace();
      if (At("<?")) {
        if (!SkipPast("?>")) return false;
      } else if (At("<!--")) {
        // Stepping past "<!--" first means "<!-->" is not taken as a whole comment, because the
        // search must then find a later "-->".
        pos_ += 4;
        if (!SkipPast("-->")) return false;
      } else if (prolog && !doctype_seen && At("<!DOCTYPE")) {
        if (!SkipDoctype()) return false;
        doctype_seen = true;
      } else {
        return true;
      }
    }
  }

  // Passes over the declaration and its internal subset without reading
  // either: quoted texts, comments and processing instructions inside may
  // hold any of the characters that end it.
  bool SkipDoctype() {
    pos_ += 9;
    bool in_subset = false;
    while (!AtEnd()) {
      const char c = s_[pos_];
      // Quoted literals are skipped whole, inside or outside the subset, so a '>' or ']' inside
      // one ends nothing.
      if (c == '"' || c == '\'') {
        std::size_t end = s_.find(c, pos_ + 1);
        if (end == std::string::npos) return false;
        pos_ = end + 1;
      } else if (in_subset && At("<!--")) {
        pos_ += 4;
        if (!SkipPast("-->")) return false;
      } else if (in_subset && At("<?")) {
        if (!SkipPast("?>")) return false;
      } else if (c == '[' && !in_subset) {
        in_subset = true;
        ++pos_;
      } else if (c == ']' && in_subset) {
        in_subset = false;
        ++pos_;
      } else if (c == '>' && !in_subset) {
        ++pos_;
        return true;
      } else {
        ++pos_;
      }
    }
    return false;
  }

  bool ReadName(std::string& name) {
    const std::size_t start = pos_;
    while (!AtEnd() && !EndsName(s_[pos_])) ++pos_;
    // An empty name fails, and so does a name starting with '-', '.', a digit, '!' or '?'; the
    // last two make a stray "<!" or "<?" form fail when it is read as a tag.
    if (pos_ == start || std::strchr("-.0123456789!?", s_[start]) != nullptr) return false;
    name.assign(s_, start, pos_ - start);
    return true;
  }

  // A reference at "&": the five predefined entities and character
  // references. Anything else, entities of a document type included, is an
  // error.
  bool ReadReference(std::string& out) {
    const std::size_t semicolon = s_.find(';', pos_);
    // At most eleven characters may lie between '&' and ';', which is enough for "#x10FFFF"; a
    // longer reference, such as one padded with leading zeros, fails.
    if (semicolon == std::string::npos || semicolon - pos_ > 12) return false;
    const std::string name = s_.substr(pos_ + 1, semicolon - pos_ - 1);
    // pos_ moves past ';' before the name is checked; every caller gives up on false, so the
    // position after a failure is never used.
    pos_ = semicolon + 1;
    static const char* const kNames[][2] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& entity : kNames) {
      if (name == entity[0]) {
        out += entity[1];
        return true;
      }
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::size_t first = hex ? 2 : 1;
    if (first >= name.size()) return false;
    uint32_t code = 0;
    for (std::size_t i = first; i < name.size(); ++i) {
      const char c = name[i];
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      code = code * (hex ? 16 : 10) + digit;
      // The check after every digit keeps code at or below 0x10FFFF before the next multiply, so
      // it stays within 32 bits; "&#x41;" gives 4 * 16 + 1 = 65.
      if (code > 0x10FFFF) return false;
    }
    // Zero and surrogate halves are refused, so AppendUtf8 only sees code points it can encode on
    // their own.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    AppendUtf8(code, out);
    return true;
  }

  // A start tag at "<": the name and the attributes.
  bool ReadStartTag(Element& element, bool& empty) {
    ++pos_;
    if (!ReadName(element.name)) return false;
    for (;;) {
      // `before` is the position after the name or after the previous closing quote; with no blank
      // there, as in <a b="1"c="2">, the next attribute fails.
      const std::size_t before = pos_;
      SkipSpace();
      if (AtEnd()) return false;
      if (s_[pos_] == '>' || At("/>")) {
        empty = s_[pos_] == '/';
        pos_ += empty ? 2 : 1;
        return true;
      }
      if (pos_ == before) return false;  // attributes are separated by blanks
      std::string key;
      if (!ReadName(key)) return false;
      SkipSpace();
      if (AtEnd() || s_[pos_] != '=') return false;
      ++pos_;
      SkipSpace();
      if (AtEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
      const char quote = s_[pos_++];
      std::string value;
      for (;;) {
        if (AtEnd()) return false;
        const char c = s_[pos_];
        if (c == quote) break;
        if (c == '<') return false;
        if (c == '&') {
          // References are appended without the blank replacement below, so "&#10;" keeps a real
          // line end in the value; Escape relies on this when it writes line ends in attributes.
          if (!ReadReference(value)) return false;
          continue;
        }
        // Attribute-value normalisation: each white-space character is a
        // blank (the line ends are already "\n").
        value += IsSpace(c) ? ' ' : c;
        ++pos_;
      }
      ++pos_;
      // A second attribute with the same name fails the document; the check is a linear search of
      // the attributes read so far.
      if (element.attribute(key) != nullptr) return false;
      element.attributes.emplace_back(std::move(key), std::move(value));
    }
  }

  // The root element and everything inside it, on an explicit stack of the
  // open elements.
  bool ReadContent(Element& root) {
    std::vector<Element> open(1);
    bool empty = false;
    if (!ReadStartTag(open.back(), empty)) return false;
    if (empty) {
      root = std::move(open.back());
      return true;
    }
    for (;;) {
      if (AtEnd()) return false;
      // Taken afresh on every turn, because push_back and pop_back on `open` may move or destroy
      // the element it refers to.
      Element& current = open.back();
      const char c = s_[pos_];
      if (c == '&') {
        if (!ReadReference(current.text)) return false;
      } else if (c != '<') {
        // Character data runs up to the next '<' or '&'; when it runs to the end of input, the
        // next turn fails because the root is still open.
        std::size_t next = s_.find_first_of("<&", pos_);
        if (next == std::string::npos) next = s_.size();
        current.text.append(s_, pos_, next - pos_);
        pos_ = next;
      } else if (At("</")) {
        pos_ += 2;
        std::string name;
        if (!ReadName(name) || name != current.name) return false;
        SkipSpace();
        if (AtEnd() || s_[pos_] != '>') return false;
        ++pos_;
        // Moved out before pop_back, which destroys the element `current` refers to.
        Element done = std::move(current);
        open.pop_back();
        if (open.empty()) {
          root = std::move(done);
          return true;
        }
        open.back().children.push_back(std::move(done));
      } else if (At("<!--")) {
        pos_ += 4;
        if (!SkipPast("-->")) return false;
      } else if (At("<![CDATA[")) {
        pos_ += 9;
        const std::size_t end = s_.find("]]>", pos_);
        if (end == std::string::npos) return false;
        // CDATA text is added as written, without reading references, up to the first "]]>".
        current.text.append(s_, pos_, end - pos_);
        pos_ = end + 3;
      } else if (At("<?")) {
        if (!SkipPast("?>")) return false;
      } else {
        // The open stack bounds the nesting: a start tag is refused once kMaxDepth elements are
        // open, whether it is empty or not, and deep input never deepens the call stack.
        if (open.size() >= kMaxDepth) return false;
        Element child;
        if (!ReadStartTag(child, empty)) return false;
        if (empty) {
          current.children.push_back(std::move(child));
        } else {
          open.push_back(std::move(child));
        }
      }
    }
  }

  const std::string s_;
  std::size_t pos_ = 0;
};

// Attribute values are always written between double quotes, so '"' needs a reference only inside
// them, and an apostrophe never needs one.
void Escape(const std::string& text, bool attribute, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      // Kept as references where a reader would change them: every line end
      // becomes "\n", and white space in an attribute becomes a blank.
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        out += c;
    }
  }
}

void WriteElement(const Element& element, std::size_t depth, const char* line_end,
                  std::string& out) {
  out.append(depth, '\t');
  out += '<';
  out += element.name;
  for (const auto& attribute : element.attributes) {
    out += ' ';
    out += attribute.first;
    out += "=\"";
    Escape(attribute.second, true, out);
    out += '"';
  }
  // A leaf is written as "<name/>" when its text is empty, and with its escaped text otherwise.
  if (element.children.empty()) {
    if (element.text.empty()) {
      out += "/>";
    } else {
      out += '>';
      Escape(element.text, false, out);
      out += "</";
      out += element.name;
      out += '>';
    }
    out += line_end;
    return;
  }
  // An element with children gets each child on its own line, and its own text is not written;
  // reading the output back makes the line ends and tabs between the children part of the parent's
  // text.
  out += '>';
  out += line_end;
  for (const Element& child : element.children) WriteElement(child, depth + 1, line_end, out);
  out.append(depth, '\t');
  out += "</";
  out += element.name;
  out += '>';
  out += line_end;
}

}  // namespace

const std::string* Element::attribute(const std::string& key) const {
  for (const auto& entry : attributes) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

const Element* Element::child(const std::string& key) const {
  for (const Element& entry : children) {
    if (entry.name == key) return &entry;
  }
  return nullptr;
}

bool Parse(const std::string& document, Element& root) { return Parser(document).Run(root); }

std::string Write(const Element& root, const char* line_end) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  out += line_end;
  WriteElement(root, 0, line_end, out);
  return out;
}

}  // namespace Xml
}  // namespace TypesDll
