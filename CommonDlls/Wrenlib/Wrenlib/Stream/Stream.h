// The keyword-tagged text stream in which every element record is stored and
// exchanged. A stream is plain bytes in one narrow string plus a read cursor.
// A record is, byte for byte:
//
//   "{" key ":" length "}" value
//
// where key is a keyword of a domain's table (no ":" and no "}"), length the
// decimal byte count of the value and value exactly that many bytes, never
// escaped (it may hold "{", "}", ":", binary bytes or a whole nested stream).
// Records follow each other directly; a reader skips any bytes before the
// next "{". There is no header, version or checksum.
//
// Storage: the bytes lie in one shared, reference-counted buffer. A copied
// stream and every sub-stream that a block reads (ReadStream, the block
// readers) share their parent's buffer and see only their window of it, so
// reading nested records copies no bytes at any depth. A stream copies its
// bytes into a buffer of its own only when it is written to while the buffer
// is shared, or when GetText must hand out a sub-stream's window as a string.
// Copies may go to other threads: a writer that finds itself the last holder
// of bytes it once shared takes them over only after the other holders' last
// reads of them.
//
// Writers append records. Readers walk the records from the cursor with Find,
// which looks each key up in the domain's keyword table, and decode the
// values they know; unknown keys, malformed headers and values a reader left
// partly unread are skipped when the block that Find returned is destroyed.
//
// Failure: no operation throws on any input text. Malformed headers are
// skipped, malformed numbers read as 0, a "{" without a "}" after it ends the
// stream, and a value cut short by the end of the text reads as the bytes
// present. toFile and fromFile give false when memory runs out; every other
// operation lets memory exhaustion propagate, the readers too: a value that
// cannot be copied is never read as an empty one.
//
// Threads: a stream belongs to one thread at a time. Find and the readers are
// const but move the cursor, so two threads must not read one stream object
// at once; one that no thread reads or changes may be copied on several
// threads at once. The keyword tables are shared and safe from any thread.
#ifndef WRENLIB_STREAM_STREAM_H_
#define WRENLIB_STREAM_STREAM_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "Types/Elements/KeywordTable.h"
#include "Types/Elements/StreamForward.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace TML {

// Over a string type S and its character type C; the system uses only the
// narrow instance stream_base<std::string, char>, built once in Wrenlib.
template <class S, class C>
class WRENLIB_API stream_base {
 public:
  using keywords = keywords_base<S, C>;

  // A record header found by Find. While it lives, the reader decodes the
  // value from the stream's cursor up to `end`; when it is destroyed with
  // `restore` set and the record was unknown (index -1) or its value was not
  // read to its end, the cursor is put at `end`. Move-only: a moved-from
  // block restores nothing.
  class WRENLIB_API block {
   public:
    block(const stream_base* owner, std::uint64_t end_offset, std::int32_t key_index);
    block(block&& other) noexcept;
    block& operator=(block&&) = delete;
    block(const block&) = delete;
    block& operator=(const block&) = delete;
    ~block() {
      if (restore && (index == -1 || stream->cursor_ != end)) stream->cursor_ = end;
    }

    // "1" and "true" are true; every other value, the empty one included, is
    // false. Moves the cursor to `end`.
    bool ReadBool() const;
    // A new stream from the owner's CreateEmpty holding the value bytes
    // (never past the end of the text), shared with the owner, not copied;
    // the cursor moves to `end`. The caller owns the result, which stays
    // valid after the owner is changed or destroyed. T names the concrete class the caller reads it
    // as (Stream); the result is null only when the owner makes another class.
    template <class T = stream_base>
    std::unique_ptr<T> ReadStream() const {
      std::unique_ptr<stream_base> sub = ReadSubStream();
      // The owner's class is nearly always T itself; the exact type check
      // is cheaper than the cast through the class tree.
      T* typed =
          typeid(*sub) == typeid(T) ? static_cast<T*>(sub.get()) : dynamic_cast<T*>(sub.get());
      if (typed != nullptr) sub.release();
      return std::unique_ptr<T>(typed);
    }
    // A copy of the value bytes (a text value); the cursor moves to `end`.
    S ReadString() const;
    // The value bytes where they stand in the owner's text, for readers that
    // compare or convert them without a copy; valid while the owner's text
    // is unchanged. The cursor moves to `end`.
    std::basic_string_view<C> ReadView() const {
      const std::uint64_t size = stream->size_;
      const std::uint64_t stop = end < size ? end : size;
      const std::uint64_t start = stream->cursor_ < stop ? stream->cursor_ : stop;
      stream->cursor_ = end;
      return std::basic_string_view<C>(stream->Data() + start, stop - start);
    }

    const stream_base* stream;
    std::uint64_t end;    // offset just past the value
    std::int32_t index;   // keyword index; -1: unknown key, tag or end of stream
    bool restore = true;  // put the cursor at `end` on destruction

   private:
    friend class stream_base;
    std::unique_ptr<stream_base> ReadSubStream() const;
  };

  // Reads a sub-stream; its result tells whether reading went on.
  using read_function = std::function<bool(const stream_base&)>;

  // The record syntax's characters and the stream's own class.
  virtual C GetOpenChar() const = 0;
  virtual C GetCloseChar() const = 0;
  virtual C GetSeparatorChar() const = 0;
  virtual C GetSlashChar() const = 0;
  // A new empty stream of the concrete class, on the heap; the caller owns
  // it.
  virtual stream_base* CreateEmpty() const = 0;
  virtual S GetSeparator() const = 0;
  // Sub-streams are owned and deleted through this class.
  virtual ~stream_base();

  // The next record from the cursor (see the .cpp for the exact rules). The
  // returned block always restores, whatever `restore` says.
  block Find(const keywords& table, bool restore) const;

  // The value bytes from the cursor to `end` (never past the text) as a
  // decimal int: leading white space and a sign accepted, reading stops at
  // the first non-digit; no number or a number out of range gives 0. The
  // cursor moves to `end`.
  std::int32_t ReadInt(std::uint64_t end) const;
  // The same for a 64-bit int.
  std::int64_t ReadInt64(std::uint64_t end) const;

  // The cursor has reached (or passed) the end of the text.
  bool AtEnd() const { return cursor_ >= size_; }

  // The stream's bytes as a string. A sub-stream's window is copied into a
  // buffer of its own on the first call; views read before stay valid.
  const S& GetText() const;
  std::uint64_t GetCursor() const { return cursor_; }

 protected:
  stream_base() = default;
  explicit stream_base(S text);
  // A copy shares the bytes; both streams are marked as having handed them
  // out (see Own).
  stream_base(const stream_base& other)
      : buffer_(other.buffer_),
        previous_(other.previous_),
        begin_(other.begin_),
        size_(other.size_),
        cursor_(other.cursor_),
        handed_out_(true) {
    other.handed_out_.store(true, std::memory_order_relaxed);
  }
  stream_base(stream_base&& other) noexcept
      : buffer_(std::move(other.buffer_)),
        previous_(std::move(other.previous_)),
        begin_(other.begin_),
        size_(other.size_),
        cursor_(other.cursor_),
        handed_out_(other.handed_out_.load(std::memory_order_relaxed)) {
    other.begin_ = 0;
    other.size_ = 0;
    other.cursor_ = 0;
    other.handed_out_.store(false, std::memory_order_relaxed);
  }
  // Assignment is the concrete class's: a copy made apart and swapped in.
  stream_base& operator=(const stream_base&) = delete;
  stream_base& operator=(stream_base&&) = delete;
  // Exchanges bytes, window, cursor and hand-out mark with `other`.
  void swap(stream_base& other) noexcept {
    buffer_.swap(other.buffer_);
    previous_.swap(other.previous_);
    std::swap(begin_, other.begin_);
    std::swap(size_, other.size_);
    std::swap(cursor_, other.cursor_);
    const bool handed_out = handed_out_.load(std::memory_order_relaxed);
    handed_out_.store(other.handed_out_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.handed_out_.store(handed_out, std::memory_order_relaxed);
  }

  // The first of the stream's bytes (null when it has none).
  const C* Data() const { return buffer_ ? buffer_->data() + begin_ : nullptr; }
  std::basic_string_view<C> View() const { return std::basic_string_view<C>(Data(), size_); }
  // The stream's bytes in a buffer it alone holds, for appending to; copies
  // them first when the buffer is shared or holds more than the window. A
  // buffer it handed out and now holds alone is written in place only once
  // the other holders' uses of it, on whatever thread, are ordered before.
  S& Own();
  // Replaces the bytes and puts the cursor at 0.
  void Assign(S text);

  // For the first record with index `index` from the cursor: calls `fn` with
  // a sub-stream of its value and returns its result, the cursor after that
  // record. Records of other indices are skipped. True when none follows.
  bool ReadBlock(const keywords& table, read_function fn, std::int32_t index) const;
  // The same for every record with index `index` up to the end, in stream
  // order; false as soon as a call returns false, else true.
  bool ReadArrayBlock(const keywords& table, read_function fn, std::int32_t index) const;
  // ReadBlock for the first record whose index is one of `indices` (a key
  // that changed, read under its older and newer name).
  bool ReadBlockWithCompatibility(const keywords& table, read_function fn,
                                  const std::set<int>& indices) const;

  // The bytes are [begin_, begin_ + size_) of *buffer_; null when empty.
  mutable std::shared_ptr<S> buffer_;
  // The shared buffer a sub-stream read before GetText gave it its own,
  // kept so that views read from it stay valid.
  mutable std::shared_ptr<S> previous_;
  mutable std::uint64_t begin_ = 0;
  std::uint64_t size_ = 0;
  mutable std::uint64_t cursor_ = 0;
  // The buffer went to another stream (a copy or a sub-stream) since this
  // stream last made it its own. Atomic because copying a stream sets it on
  // the source, and one stream may be copied on several threads at once;
  // relaxed, since any change of the stream itself is ordered after those
  // copies by whatever lets it change.
  mutable std::atomic<bool> handed_out_{false};

 private:
  // The value bytes from the cursor to `end` as a decimal in [min, max], 0
  // when there is none; the cursor moves to `end`.
  std::int64_t ReadDecimal(std::uint64_t end, std::int64_t min, std::int64_t max) const;
  // The shared loop of the three block readers: calls `fn` for records whose
  // index `wanted` accepts; stops after the first call unless `every`.
  template <class Wanted>
  bool ReadBlocks(const keywords& table, const read_function& fn, Wanted wanted, bool every) const;
};

extern template class stream_base<std::string, char>;

// The one concrete stream: "{", "}", ":" and "/". A value type, built empty or
// from a text (cursor 0), copied and moved with its text and cursor.
class WRENLIB_API Stream : public stream_base<std::string, char> {
 public:
  Stream() = default;
  explicit Stream(std::string text) : stream_base(std::move(text)) {}
  Stream(const Stream&) = default;
  Stream(Stream&&) noexcept = default;
  // The other's text and cursor; the bytes are shared, not copied, so
  // nothing is allocated. Assigning a stream to itself changes nothing.
  Stream& operator=(const Stream& other);
  Stream& operator=(Stream&& other) noexcept;
  // Exchanges text and cursor with `other`.
  void swap(Stream& other) noexcept;
  ~Stream() override;

  char GetOpenChar() const override;
  char GetCloseChar() const override;
  char GetSeparatorChar() const override;
  char GetSlashChar() const override;
  stream_base* CreateEmpty() const override;
  std::string GetSeparator() const override;

  // Appends the record {key:length}value; an empty value appends nothing.
  // The key and the value may be bytes of this stream itself (GetText, a
  // view read from it): they are written as they were before the call.
  void Write(const std::string& key, const std::string& value);
  // Appends the record even when the value is empty ({key:0}), for records
  // that are written in every case; the arguments as for Write.
  void WriteRecord(const std::string& key, std::string_view value);

  // Writes the whole text as the file's new content, creating the path's
  // folders first; the file is replaced atomically. False for an empty path
  // or when the file cannot be written completely (memory running out
  // included).
  bool toFile(const std::string& path) const;
  bool toFile(const std::wstring& path) const;
  // Replaces the text with the file's bytes and puts the cursor at 0. On
  // failure the stream is left as it was and the result is false.
  bool fromFile(const std::string& path);
  bool fromFile(const std::wstring& path);
};

}  // namespace TML
}  // namespace Wrenlib

#endif  // WRENLIB_STREAM_STREAM_H_
