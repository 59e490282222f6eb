#include "Wrenlib/bSDD/internal/ReplyDocument.h"

#include <algorithm>
#include <boost/property_tree/json_parser/error.hpp>
#include <string_view>
#include <type_traits>

#include "Types/Base/Convert.h"
#include "Types/Platform/CodePage.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/internal/JsonReader.h"

namespace bSDD {
namespace {

// Texts of the literals, as the property tree holds them.
constexpr const wchar_t* kLiterals[] = {L"true", L"false", L"null"};
constexpr uint32_t kLiteralSizes[] = {4, 5, 4};

// The units of UTF-8 bytes are what platform::Utf8ToUtf16 makes of them,
// which it decodes a piece at a time here: a piece ends before a byte that
// is no continuation byte, where no sequence, well-formed or not, goes on.
std::size_t DecodedUnits(const char* first, const char* last) {
  constexpr std::ptrdiff_t kPiece = 64 * 1024;
  std::size_t units = 0;
  while (first != last) {
    const char* end = last - first > kPiece ? first + kPiece : last;
    while (end != last && (static_cast<unsigned char>(*end) & 0xC0) == 0x80) ++end;
    units += platform::Utf8ToUtf16(first, static_cast<std::size_t>(end - first)).size();
    first = end;
  }
  return units;
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the ANSI code page, which may change while the process runs,
// decodes every ASCII byte to itself, as UTF-8 does.
bool AnsiKeepsAscii() {
  char ascii[0x80];
  for (int i = 0; i < 0x80; ++i) ascii[i] = static_cast<char>(i);
  const std::wstring decoded = platform::AnsiToUtf16(ascii, sizeof ascii);
  if (decoded.size() != sizeof ascii) return false;
  for (int i = 0; i < 0x80; ++i) {
    if (decoded[static_cast<std::size_t>(i)] != static_cast<wchar_t>(i)) return false;
  }
  return true;
}

}  // namespace

// Turns the reader's pieces into nodes: each value becomes a node linked
// after its previous sibling; a string is a span of the reply unless an
// escape made it differ from the reply, then a span of the buffer.
template <typename Unit>
class ReplyDocument::Builder {
 public:
  // A string of the reply longer than `max_span` units of it is copied to
  // the buffer: a span's size has 30 bits, and in UTF-8 a string may take
  // up to three times as many bytes as the reply may hold units.
  Builder(ReplyDocument& document, const Unit* base, std::size_t max_span)
      : document_(document), base_(base), max_span_(max_span) {}

  void BeginObject() { BeginList(true); }
  void BeginArray() { BeginList(false); }
  void EndObject() { open_.pop_back(); }
  void EndArray() { open_.pop_back(); }

  void BeginString(bool key) {
    key_ = key;
    string_ = Span();
    pieces_ = 0;
  }

  void StringUnits(const Unit* first, const Unit* last) {
    if (pieces_++ == 0 && FitsSpan(static_cast<std::size_t>(last - first))) {
      string_.offset = static_cast<uint32_t>(first - base_);
      string_.size = static_cast<uint32_t>(last - first);
      return;
    }
    MoveToBuffer();
    AppendDecoded(first, last);
  }

  void EscapedUnit(unsigned unit) {
    ++pieces_;
    MoveToBuffer();
    document_.buffer_.push_back(static_cast<wchar_t>(unit));
  }

  void EndString() {
    if (string_.where == kBuffer) {
      string_.size = static_cast<uint32_t>(document_.buffer_.size() - string_.offset);
    }
    if (key_) {
      name_ = string_;
    } else {
      AddValue(string_);
    }
  }

  void Number(const Unit* first, const Unit* last) {
    Span span;
    span.offset = static_cast<uint32_t>(first - base_);
    span.size = static_cast<uint32_t>(last - first);
    AddValue(span);
  }

  void Literal(const char* text) {
    Span span;
    span.where = kLiteral;
    span.offset = text[0] == 't' ? 0 : text[0] == 'f' ? 1 : 2;
    span.size = kLiteralSizes[span.offset];
    AddValue(span);
  }

 private:
  struct Open {
    uint32_t node;
    uint32_t last_child;
    bool object;
  };

  // A string of the wide reply always fits: the reply holds no more units.
  bool FitsSpan(std::size_t size) const {
    if constexpr (std::is_same_v<Unit, char>) return size <= max_span_;
    return true;
  }

  void AppendDecoded(const Unit* first, const Unit* last) {
    if constexpr (std::is_same_v<Unit, char>) {
      // A run ends at an ASCII unit, so it never cuts a sequence.
      document_.buffer_ += platform::Utf8ToUtf16(first, static_cast<std::size_t>(last - first));
    } else {
      document_.buffer_.append(first, last);
    }
  }

  // The string so far goes to the buffer, where the rest is appended.
  void MoveToBuffer() {
    if (string_.where == kBuffer) return;
    const uint32_t offset = static_cast<uint32_t>(document_.buffer_.size());
    AppendDecoded(base_ + string_.offset, base_ + string_.offset + string_.size);
    string_.offset = offset;
    string_.where = kBuffer;
  }

  uint32_t AddValue(Span value) {
    const uint32_t index = static_cast<uint32_t>(document_.nodes_.size());
    NodeData node;
    node.value = value;
    if (!open_.empty()) {
      Open& parent = open_.back();
      if (parent.object) node.name = name_;
      if (parent.last_child == kNone) {
        document_.nodes_[parent.node].first_child = index;
      } else {
        document_.nodes_[parent.last_child].next_sibling = index;
      }
      parent.last_child = index;
    }
    document_.nodes_.push_back(node);
    return index;
  }

  void BeginList(bool object) { open_.push_back(Open{AddValue(Span()), kNone, object}); }

  ReplyDocument& document_;
  const Unit* const base_;
  const std::size_t max_span_;
  std::vector<Open> open_;
  bool key_ = false;
  Span string_;
  int pieces_ = 0;
  Span name_;  // of the member whose value comes next
};

// Spans count units in 30 bits; offsets into UTF-8 bytes, up to three per
// unit, in 32.
static_assert(ReplyDocument::kMaxUnits < (std::size_t{1} << 30), "spans hold 30-bit sizes");
static_assert(ReplyDocument::kMaxUnits * 3 <= 0xFFFFFFFF, "spans hold 32-bit offsets");

template <typename Unit>
void ReplyDocument::Parse(const Unit* first, const Unit* last, std::size_t max_units,
                          std::size_t skipped) {
  max_units = std::min(max_units, kMaxUnits);
  std::size_t units = static_cast<std::size_t>(last - first);
  // UTF-8 bytes decode to at most as many units: they are counted only
  // where there are more of them than the reply may hold units.
  if constexpr (std::is_same_v<Unit, char>) {
    if (units + skipped > max_units) units = DecodedUnits(first, last);
  }
  if (units + skipped > max_units) {
    throw boost::property_tree::json_parser::json_parser_error("reply too large", std::string(), 0);
  }
  // Replies hold a value in about every 16 units; room for that many spares
  // most of the copies of a growing array.
  nodes_.reserve(units / 16 + 1);
  Builder<Unit> builder(*this, first, max_units);
  Wrenlib::internal::ReadJson(first, last, kMaxReplyDepth, builder);
}

ReplyDocument::ReplyDocument(const std::wstring& text, std::size_t max_units) : wide_(text.data()) {
  Parse(text.data(), text.data() + text.size(), max_units);
}

ReplyDocument::ReplyDocument(const std::string& bytes, std::size_t max_units) {
  // UTF8ToUTF16 reads the bytes as a C text: they end at a zero byte.
  const std::size_t found = bytes.find('\0');
  const std::size_t size = found == std::string::npos ? bytes.size() : found;
  const std::string_view text(bytes.data(), size);
  // Its decision between UTF-8 and the ANSI code page. ASCII, which it
  // decodes in the ANSI code page, is read in place too where that page
  // keeps it as it is.
  if (!TypesDll::Convert::IsUTF8(bytes.c_str()) && !(IsAscii(text) && AnsiKeepsAscii())) {
    converted_ = platform::AnsiToUtf16(text.data(), text.size());
    wide_ = converted_.data();
    Parse(converted_.data(), converted_.data() + converted_.size(), max_units);
    return;
  }
  // Decoded, the mark is the unit U+FEFF the wide reader skips.
  const std::size_t skip = text.compare(0, 3, kUtf8Bom) == 0 ? 3 : 0;
  utf8_ = text.data() + skip;
  Parse(utf8_, text.data() + text.size(), max_units, skip != 0 ? 1 : 0);
}

ReplyDocument::Node ReplyDocument::root() const { return Node(this, 0); }

std::wstring ReplyDocument::Text(Span span) const {
  switch (span.where) {
    case kReply:
      if (utf8_ != nullptr) return platform::Utf8ToUtf16(utf8_ + span.offset, span.size);
      return std::wstring(wide_ + span.offset, span.size);
    case kBuffer:
      return buffer_.substr(span.offset, span.size);
    default:
      return kLiterals[span.offset];
  }
}

bool ReplyDocument::TextEquals(Span span, const std::wstring& text) const {
  using Traits = std::wstring::traits_type;
  switch (span.where) {
    case kReply:
      if (utf8_ == nullptr) {
        return span.size == text.size() &&
               Traits::compare(wide_ + span.offset, text.data(), span.size) == 0;
      }
      {
        // ASCII bytes are their own units; a text with other bytes is
        // decoded first.
        const char* bytes = utf8_ + span.offset;
        for (std::size_t i = 0; i < span.size; ++i) {
          const auto byte = static_cast<unsigned char>(bytes[i]);
          if (byte >= 0x80) return Text(span) == text;
          if (i >= text.size() || static_cast<wchar_t>(byte) != text[i]) return false;
        }
        return span.size == text.size();
      }
    case kBuffer:
      return span.size == text.size() &&
             Traits::compare(buffer_.data() + span.offset, text.data(), span.size) == 0;
    default:
      return text == kLiterals[span.offset];
  }
}

std::wstring ReplyDocument::Node::text() const {
  return document_->Text(document_->nodes_[index_].value);
}

std::wstring ReplyDocument::Node::name() const {
  return document_->Text(document_->nodes_[index_].name);
}

std::size_t ReplyDocument::Node::size() const {
  std::size_t count = 0;
  for_each_child([&count](const Node&) { ++count; });
  return count;
}

bool ReplyDocument::Node::find(const std::wstring& name, Node& found) const {
  for (uint32_t i = document_->nodes_[index_].first_child; i != kNone;
       i = document_->nodes_[i].next_sibling) {
    if (document_->TextEquals(document_->nodes_[i].name, name)) {
      found = Node(document_, i);
      return true;
    }
  }
  return false;
}

}  // namespace bSDD
