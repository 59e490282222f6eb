#include "Wrenlib/Stream/Stream.h"

#include <charconv>
#include <limits>

#include "Types/Base/File.h"

namespace Wrenlib {
namespace TML {

namespace {

// What the standard decimal string-to-integer conversion reads from
// [begin, end): white space (" \t\n\v\f\r"), an optional sign, decimal
// digits up to the first other character. False when no digit follows or the
// number lies outside [min, max]. Never reads outside the range.
template <class C>
bool ParseDecimal(const C* begin, const C* end, std::int64_t min, std::int64_t max,
                  std::int64_t& value) {
  const C* p = begin;
  while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end || *p < '0' || *p > '9') return false;
  // Leading zeros add nothing; more than 19 further digits are at least
  // 10^19, beyond every limit, and up to 19 digits fit in an unsigned 64-bit
  // number, so the digits are summed without a check per digit.
  while (p != end && *p == '0') ++p;
  const C* const digits = p;
  while (p != end && *p >= '0' && *p <= '9' && p - digits < 20) ++p;
  if (p - digits == 20) return false;
  // The magnitude may reach 2^63 for the most negative number.
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(-(min + 1)) + 1u : static_cast<std::uint64_t>(max);
  std::uint64_t magnitude = 0;
  for (const C* d = digits; d != p; ++d) {
    magnitude = magnitude * 10u + static_cast<std::uint64_t>(*d - '0');
  }
  if (magnitude > limit) return false;
  value =
      negative ? static_cast<std::int64_t>(0u - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// A header's length text as ParseDecimal reads it in [0, 2^31 - 1]. Writers
// put plain digits there, and up to nine digits always fit, so that case is
// summed in one pass; every other text takes the general rules.
template <class C>
bool ParseLength(const C* begin, const C* end, std::int64_t& value) {
  if (begin != end && end - begin <= 9) {
    std::int64_t sum = 0;
    const C* p = begin;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) sum = sum * 10 + (*p - '0');
    if (p == end) {
      value = sum;
      return true;
    }
  }
  return ParseDecimal(begin, end, 0, std::numeric_limits<std::int32_t>::max(), value);
}

}  // namespace

// ---- block

template <class S, class C>
stream_base<S, C>::block::block(const stream_base* owner, std::uint64_t end_offset,
                                std::int32_t key_index)
    : stream(owner), end(end_offset), index(key_index) {}

template <class S, class C>
stream_base<S, C>::block::block(block&& other) noexcept
    : stream(other.stream), end(other.end), index(other.index), restore(other.restore) {
  other.restore = false;
}

template <class S, class C>
bool stream_base<S, C>::block::ReadBool() const {
  const std::basic_string_view<C> value = ReadView();
  return (value.size() == 1 && value[0] == '1') ||
         (value.size() == 4 && value[0] == 't' && value[1] == 'r' && value[2] == 'u' &&
          value[3] == 'e');
}

template <class S, class C>
S stream_base<S, C>::block::ReadString() const {
  const std::basic_string_view<C> value = ReadView();
  return S(value.data(), value.size());
}

template <class S, class C>
std::unique_ptr<stream_base<S, C>> stream_base<S, C>::block::ReadSubStream() const {
  std::unique_ptr<stream_base> sub(stream->CreateEmpty());
  const std::basic_string_view<C> value = ReadView();
  if (!value.empty()) {
    // A window of the owner's buffer: the value is not copied.
    sub->buffer_ = stream->buffer_;
    sub->begin_ = static_cast<std::uint64_t>(value.data() - stream->buffer_->data());
    sub->size_ = value.size();
  }
  return sub;
}

// ---- stream_base

template <class S, class C>
stream_base<S, C>::~stream_base() = default;

template <class S, class C>
stream_base<S, C>::stream_base(S text) {
  Assign(std::move(text));
}

template <class S, class C>
const S& stream_base<S, C>::GetText() const {
  static const S empty;
  if (!buffer_) return empty;
  if (begin_ != 0 || size_ != buffer_->size()) {
    // A window: give the stream its own copy, which later reads also use.
    auto own = std::make_shared<S>(Data(), static_cast<std::size_t>(size_));
    previous_ = std::move(buffer_);
    buffer_ = std::move(own);
    begin_ = 0;
  }
  return *buffer_;
}

template <class S, class C>
S& stream_base<S, C>::Own() {
  if (!buffer_) {
    buffer_ = std::make_shared<S>();
  } else if (buffer_.use_count() != 1 || begin_ != 0 || size_ != buffer_->size()) {
    buffer_ = std::make_shared<S>(Data(), static_cast<std::size_t>(size_));
    begin_ = 0;
  }
  previous_.reset();
  return *buffer_;
}

template <class S, class C>
void stream_base<S, C>::Assign(S text) {
  size_ = text.size();
  buffer_ = std::make_shared<S>(std::move(text));
  previous_.reset();
  begin_ = 0;
  cursor_ = 0;
}

// From the cursor C:
// 1. No "{" at or after C: the cursor goes to the end of the text and the
//    block is the end-of-stream block (end = text length, index -1).
// 2. The cursor goes to that "{" (P).
// 3. No "}" at or after P: the end-of-stream block of step 1.
// 4. With Q that "}": no ":" between P and Q makes the header a tag without
//    value, skipped: cursor and end at Q + 1, index -1.
// 5. Else the key runs from P + 1 to that ":" (S) and the length text from
//    S + 1 to Q, read as an int; no number, a negative one or one beyond the
//    32-bit range makes the header a tag (step 4).
// 6. The cursor goes to Q + 1; the block ends at Q + 1 + length with the
//    key's index (-1 when the table does not know it).
// A length beyond the end of the text is accepted; readers take only the
// bytes present, and the next Find reports the end.
template <class S, class C>
typename stream_base<S, C>::block stream_base<S, C>::Find(const keywords& table,
                                                          bool /*restore*/) const {
  const C* const data = Data();
  const std::uint64_t size = size_;
  const std::uint64_t from = cursor_;
  const auto end_of_stream = [&] {
    cursor_ = size;
    return block(this, size, -1);
  };
  if (from >= size) return end_of_stream();
  const C open_char = GetOpenChar();
  std::size_t open = static_cast<std::size_t>(from);
  // Records usually follow each other directly.
  if (data[open] != open_char) {
    open = View().find(open_char, open);
    if (open == std::basic_string_view<C>::npos) return end_of_stream();
  }
  cursor_ = open;
  // One pass over the header finds its "}" and the first ":" before it; a
  // ":" after the "}" does not count, so a run of tags stays linear.
  const C close_char = GetCloseChar();
  const C separator = GetSeparatorChar();
  const C* colon = nullptr;
  const C* p = data + open + 1;
  const C* const text_end = data + size;
  for (; p != text_end && *p != close_char; ++p) {
    if (*p == separator && colon == nullptr) colon = p;
  }
  if (p == text_end) return end_of_stream();
  const std::size_t close = static_cast<std::size_t>(p - data);
  std::int64_t length = 0;
  if (colon == nullptr || !ParseLength(colon + 1, data + close, length)) {
    // No separator, or a length that is no number, negative or beyond 32
    // bits ("-0" reads as 0, a valid length): a tag without value.
    cursor_ = close + 1;
    return block(this, close + 1, -1);
  }
  const std::size_t key_begin = open + 1;
  const std::int32_t index =
      table.GetIndex(data + key_begin, static_cast<std::size_t>(colon - data) - key_begin);
  cursor_ = close + 1;
  return block(this, close + 1 + static_cast<std::uint64_t>(length), index);
}

template <class S, class C>
std::int64_t stream_base<S, C>::ReadDecimal(std::uint64_t end, std::int64_t min,
                                            std::int64_t max) const {
  const std::uint64_t size = size_;
  const std::uint64_t stop = end < size ? end : size;
  const std::uint64_t start = cursor_ < stop ? cursor_ : stop;
  cursor_ = end;
  std::int64_t value = 0;
  const C* const data = Data();
  return ParseDecimal(data + start, data + stop, min, max, value) ? value : 0;
}

template <class S, class C>
std::int32_t stream_base<S, C>::ReadInt(std::uint64_t end) const {
  return static_cast<std::int32_t>(ReadDecimal(end, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

template <class S, class C>
std::int64_t stream_base<S, C>::ReadInt64(std::uint64_t end) const {
  return ReadDecimal(end, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
}

template <class S, class C>
template <class Wanted>
bool stream_base<S, C>::ReadBlocks(const keywords& table, const read_function& fn, Wanted wanted,
                                   bool every) const {
  for (;;) {
    const block found = Find(table, true);
    if (found.index == -1 && AtEnd()) return true;
    if (!wanted(found.index)) continue;  // skipped by the block
    // The function reads the value in place, in a sub-stream held while it
    // runs.
    const std::shared_ptr<const stream_base> sub(found.ReadSubStream());
    const bool result = fn(*sub);
    cursor_ = found.end;
    if (!every || !result) return result;
  }
}

template <class S, class C>
bool stream_base<S, C>::ReadBlock(const keywords& table, read_function fn,
                                  std::int32_t index) const {
  return ReadBlocks(
      table, fn, [index](std::int32_t found) { return found != -1 && found == index; }, false);
}

template <class S, class C>
bool stream_base<S, C>::ReadArrayBlock(const keywords& table, read_function fn,
                                       std::int32_t index) const {
  return ReadBlocks(
      table, fn, [index](std::int32_t found) { return found != -1 && found == index; }, true);
}

template <class S, class C>
bool stream_base<S, C>::ReadBlockWithCompatibility(const keywords& table, read_function fn,
                                                   const std::set<int>& indices) const {
  return ReadBlocks(
      table, fn,
      [&indices](std::int32_t found) { return found != -1 && indices.count(found) != 0; }, false);
}

template class stream_base<std::string, char>;

// ---- Stream

Stream::~Stream() = default;

char Stream::GetOpenChar() const { return '{'; }
char Stream::GetCloseChar() const { return '}'; }
char Stream::GetSeparatorChar() const { return ':'; }
char Stream::GetSlashChar() const { return '/'; }
stream_base<std::string, char>* Stream::CreateEmpty() const { return new Stream(); }
std::string Stream::GetSeparator() const { return std::string(1, GetSeparatorChar()); }

void Stream::WriteRecord(const std::string& key, std::string_view value) {
  char digits[24];
  const auto length = std::to_chars(digits, digits + sizeof digits, value.size()).ptr;
  std::string& text = Own();
  text.reserve(text.size() + key.size() + static_cast<std::size_t>(length - digits) + 3 +
               value.size());
  text += GetOpenChar();
  text += key;
  text += GetSeparatorChar();
  text.append(digits, length);
  text += GetCloseChar();
  text.append(value.data(), value.size());
  size_ = text.size();
}

void Stream::Write(const std::string& key, const std::string& value) {
  if (!value.empty()) WriteRecord(key, value);
}

namespace {

template <class Path>
bool SaveText(const Path& path, const std::string& text) {
  TypesDll::File::create_directories(TypesDll::File::get_file_path(path));
  return TypesDll::File::save_to_file(path, text, true);
}

}  // namespace

bool Stream::toFile(const std::string& path) const { return SaveText(path, GetText()); }
bool Stream::toFile(const std::wstring& path) const { return SaveText(path, GetText()); }

bool Stream::fromFile(const std::string& path) {
  std::string loaded;
  if (!TypesDll::File::load_file(path, loaded)) return false;
  Assign(std::move(loaded));
  return true;
}

bool Stream::fromFile(const std::wstring& path) {
  std::string loaded;
  if (!TypesDll::File::load_file(path, loaded)) return false;
  Assign(std::move(loaded));
  return true;
}

}  // namespace TML
}  // namespace Wrenlib
