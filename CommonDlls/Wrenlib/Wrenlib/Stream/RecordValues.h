// Writers and readers of the value encodings that the element records share
// (int, 64-bit int, bool, accurate double): one place for the exact bytes of
// each, so every record writes and reads a number the same way; and the
// common reading loop of a record.
#ifndef WRENLIB_STREAM_RECORDVALUES_H_
#define WRENLIB_STREAM_RECORDVALUES_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "Types/Base/NumberText.h"
#include "Types/Elements/KeywordTable.h"
#include "Wrenlib/Stream/Stream.h"

namespace Wrenlib {
namespace TML {
namespace values {

// {key:n} with the signed decimal text of `value`; written in every case.
inline void WriteInt(Stream& stream, const std::string& key, std::int64_t value) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  stream.WriteRecord(key, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// "1" or "0"; written in every case.
inline void WriteBool(Stream& stream, const std::string& key, bool value) {
  stream.WriteRecord(key, value ? std::string_view("1", 1) : std::string_view("0", 1));
}

// The unsigned decimal text of the double's 64 bits; written in every case.
inline void WriteDouble(Stream& stream, const std::string& key, double value) {
  stream.WriteRecord(key, TypesDll::Convert::DoubleToAccurateString(value));
}

// The block's value as an accurate double (bit for bit); a value that holds
// no number reads as 0.
inline double ReadDouble(const Stream::block& found) {
  return TypesDll::Convert::AccurateStringToDouble(found.ReadString());
}

// The reading loop of every record: calls `read` with each record found from
// the cursor up to the end of the stream (unknown keys with index -1; what
// `read` leaves unread is skipped when the block goes), then returns true.
template <class Read>
bool ReadRecords(const Stream& stream, const KeywordsA& table, Read&& read) {
  for (;;) {
    const Stream::block found = stream.Find(table, true);
    if (found.index == -1 && stream.AtEnd()) return true;
    read(found);
  }
}

}  // namespace values
}  // namespace TML
}  // namespace Wrenlib

#endif  // WRENLIB_STREAM_RECORDVALUES_H_
