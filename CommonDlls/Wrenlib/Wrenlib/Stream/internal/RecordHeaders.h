// The record headers of a stream text, walked without a keyword table, for
// code that looks only at the keys of a text's own records and never inside
// their values (the class choice of an element-list entry). The headers are
// parsed by the same code as stream_base::Find, so a walk meets exactly the
// records, tags and skipped bytes that a reader of the text meets.
#ifndef WRENLIB_STREAM_INTERNAL_RECORDHEADERS_H_
#define WRENLIB_STREAM_INTERNAL_RECORDHEADERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Wrenlib {
namespace TML {

// One header of a Stream text ("{", key, ":", length, "}").
struct RecordHeader {
  std::size_t open = 0;   // offset of the header's "{"
  std::size_t value = 0;  // offset just past its "}", where the value starts
  // Offset just past the value, where the walk goes on; it may lie past
  // the end of the text when the value is cut short. For a tag, `value`.
  std::uint64_t end = 0;
  // A record with a key and a length. False for a tag: a header without
  // ":" or with a length that is no number, negative or beyond 32 bits.
  bool is_record = false;
  std::string_view key;  // a record's key, a view into the text
};

// The header at or after offset `from` of `text`, skipping the bytes before
// its "{". False at the end of the walk: `from` at or past the end of the
// text, no "{" from there, or a "{" with no "}" after it.
bool NextRecordHeader(std::string_view text, std::uint64_t from, RecordHeader& header);

}  // namespace TML
}  // namespace Wrenlib

#endif  // WRENLIB_STREAM_INTERNAL_RECORDHEADERS_H_
