#include "Wrenlib/Stream/Stream.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/internal/LiesIn.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Stream/internal/RecordHeaders.h"
#include "Wrenlib/internal/SoleOwner.h"

namespace Wrenlib {
namespace TML {

using TypesDll::internal::OrOnException;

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
[[gnu::always_inline]] inline bool ParseLength(const C* begin, const C* end, std::int64_t& value) {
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

// One header as Find and NextRecordHeader read it; offsets into the text.
struct Header {
  enum Kind { kEnd, kTag, kRecord };
  Kind kind = kEnd;
  std::size_t open = 0;       // the "{"
  std::size_t separator = 0;  // the ":" after the key (records)
  std::size_t close = 0;      // the "}" (tags and records)
  std::int64_t length = 0;    // the value's length (records)
};

// The header at or after `from` in the `size` bytes at `data`:
// 1. No "{" at or after `from`: the end.
// 2. Else P is that "{". No "}" at or after P: the end.
// 3. With Q that "}": no ":" between P and Q makes the header a tag without
//    value, skipped whole.
// 4. Else the key runs from P + 1 to that ":" (S) and the length text from
//    S + 1 to Q, read as an int; no number, a negative one or one beyond the
//    32-bit range makes the header a tag (step 3).
// 5. Else a record whose value starts at Q + 1.
// Inlined, with ParseLength, into its two callers: Find runs once for every
// record read.
template <class C>
[[gnu::always_inline]] inline Header ParseHeader(const C* data, std::uint64_t size,
                                                 std::uint64_t from, C open_char, C close_char,
                                                 C separator) {
  Header header;
  if (from >= size) return header;
  std::size_t open = static_cast<std::size_t>(from);
  // Records usually follow each other directly.
  if (data[open] != open_char) {
    open = std::basic_string_view<C>(data, static_cast<std::size_t>(size)).find(open_char, open);
    if (open == std::basic_string_view<C>::npos) return header;
  }
  header.open = open;
  // One pass over the header finds its "}" and the first ":" before it; a
  // ":" after the "}" does not count, so a run of tags stays linear.
  const C* colon = nullptr;
  const C* p = data + open + 1;
  const C* const text_end = data + size;
  for (; p != text_end && *p != close_char; ++p) {
    if (*p == separator && colon == nullptr) colon = p;
  }
  if (p == text_end) return header;
  header.close = static_cast<std::size_t>(p - data);
  // No separator, or a length that is no number, negative or beyond 32 bits
  // ("-0" reads as 0, a valid length): a tag without value.
  if (colon == nullptr || !ParseLength(colon + 1, p, header.length)) {
    header.kind = Header::kTag;
    return header;
  }
  header.kind = Header::kRecord;
  header.separator = static_cast<std::size_t>(colon - data);
  return header;
}

}  // namespace

bool NextRecordHeader(std::string_view text, std::uint64_t from, RecordHeader& header) {
  const Header parsed = ParseHeader(text.data(), text.size(), from, '{', '}', ':');
  if (parsed.kind == Header::kEnd) return false;
  header.open = parsed.open;
  header.value = parsed.close + 1;
  header.is_record = parsed.kind == Header::kRecord;
  if (header.is_record) {
    header.key = text.substr(parsed.open + 1, parsed.separator - parsed.open - 1);
    header.end = header.value + static_cast<std::uint64_t>(parsed.length);
  } else {
    header.key = std::string_view();
    header.end = header.value;
  }
  return true;
}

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
    sub->handed_out_.store(true, std::memory_order_relaxed);
    stream->handed_out_.store(true, std::memory_order_relaxed);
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
    handed_out_.store(false, std::memory_order_relaxed);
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
  } else if (handed_out_.load(std::memory_order_relaxed)) {
    // The copies and sub-streams that shared the buffer are gone, maybe on
    // other threads: their last reads must come before the writes here.
    internal::AcquireSoleOwnership(buffer_);
  }
  handed_out_.store(false, std::memory_order_relaxed);
  previous_.reset();
  return *buffer_;
}

template <class S, class C>
void stream_base<S, C>::Assign(S text) {
  // The new buffer first: when it cannot be had, the stream stays as it was.
  auto buffer = std::make_shared<S>(std::move(text));
  size_ = buffer->size();
  buffer_ = std::move(buffer);
  previous_.reset();
  begin_ = 0;
  cursor_ = 0;
  handed_out_.store(false, std::memory_order_relaxed);
}

// From the cursor, the header that ParseHeader finds:
// - none (the end of the text, or a "{" without a "}" after it): the cursor
//   goes to the end of the text and the block is the end-of-stream block
//   (end = text length, index -1);
// - a tag: skipped, cursor and end just past its "}", index -1;
// - a record: the cursor goes to its value, the block ends at the value's
//   start + length, with the key's index (-1 when the table does not know
//   it).
// A length beyond the end of the text is accepted; readers take only the
// bytes present, and the next Find reports the end.
template <class S, class C>
typename stream_base<S, C>::block stream_base<S, C>::Find(const keywords& table,
                                                          bool /*restore*/) const {
  const Header header =
      ParseHeader(Data(), size_, cursor_, GetOpenChar(), GetCloseChar(), GetSeparatorChar());
  switch (header.kind) {
    case Header::kEnd:
      cursor_ = size_;
      return block(this, size_, -1);
    case Header::kTag:
      cursor_ = header.close + 1;
      return block(this, header.close + 1, -1);
    case Header::kRecord:
      break;
  }
  // A table filled for the first time may throw; the cursor then stands at
  // the header's "{".
  cursor_ = header.open;
  const std::int32_t index =
      table.GetIndex(Data() + header.open + 1, header.separator - header.open - 1);
  cursor_ = header.close + 1;
  return block(this, header.close + 1 + static_cast<std::uint64_t>(header.length), index);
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

Stream& Stream::operator=(const Stream& other) {
  // Copied apart before it is swapped in; the old bytes go with the local.
  if (this == &other) return *this;
  Stream copy(other);
  swap(copy);
  return *this;
}

Stream& Stream::operator=(Stream&& other) noexcept {
  Stream taken(std::move(other));
  swap(taken);
  return *this;
}

void Stream::swap(Stream& other) noexcept { stream_base::swap(other); }

Stream::~Stream() = default;

char Stream::GetOpenChar() const { return '{'; }
char Stream::GetCloseChar() const { return '}'; }
char Stream::GetSeparatorChar() const { return ':'; }
char Stream::GetSlashChar() const { return '/'; }
stream_base<std::string, char>* Stream::CreateEmpty() const { return new Stream(); }
std::string Stream::GetSeparator() const { return std::string(1, GetSeparatorChar()); }

namespace {

// Whether `bytes` begin within the characters of `text`, its end included
// (a null `text` holds none): bytes read from a text always do.
bool BeginIn(std::string_view bytes, const std::string* text) {
  return text != nullptr && TypesDll::internal::LiesIn(bytes.data(), text->data(), text->size());
}

// WriteRecord with copies of its arguments; kept out of line, so that the
// common case carries none of its cost.
[[gnu::noinline]] void WriteCopies(Stream& stream, const std::string& key, std::string_view value) {
  const std::string key_copy(key);
  const std::string value_copy(value);
  stream.WriteRecord(key_copy, value_copy);
}

}  // namespace

void Stream::WriteRecord(const std::string& key, std::string_view value) {
  // The key or the value may be this stream's own bytes (its text, a view
  // read from it, also from the buffer a view was read from before GetText):
  // reserving room and letting go of the previous buffer may move or free
  // them, so they are copied first.
  if (&key == buffer_.get() || &key == previous_.get() || BeginIn(value, buffer_.get()) ||
      BeginIn(value, previous_.get())) {
    WriteCopies(*this, key, value);
    return;
  }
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

// The bodies of toFile and fromFile, which report every failure through
// their result, running out of memory too (for a sub-stream's own copy of
// its text, for the text read).
template <class Path>
bool SaveText(const Path& path, const Stream& stream) {
  return OrOnException(false, [&] {
    TypesDll::File::create_directories(TypesDll::File::get_file_path(path));
    return TypesDll::File::save_to_file(path, stream.GetText(), true);
  });
}

// `take` gets the text read; the stream is left as it was when it fails.
template <class Path, class Take>
bool LoadText(const Path& path, Take take) {
  return OrOnException(false, [&] {
    std::string loaded;
    if (!TypesDll::File::load_file(path, loaded)) return false;
    take(std::move(loaded));
    return true;
  });
}

}  // namespace

bool Stream::toFile(const std::string& path) const { return SaveText(path, *this); }
bool Stream::toFile(const std::wstring& path) const { return SaveText(path, *this); }

bool Stream::fromFile(const std::string& path) {
  return LoadText(path, [this](std::string text) { Assign(std::move(text)); });
}

bool Stream::fromFile(const std::wstring& path) {
  return LoadText(path, [this](std::string text) { Assign(std::move(text)); });
}

}  // namespace TML
}  // namespace Wrenlib
