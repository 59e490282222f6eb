// Writers and readers of the value encodings that the element records share
// (int, 64-bit int, bool, accurate double and point, compact GUID, nested
// record): one place for the exact bytes of each, so every record writes and
// reads a value the same way; and the common reading loop of a record.
#ifndef WRENLIB_STREAM_INTERNAL_RECORDVALUES_H_
#define WRENLIB_STREAM_INTERNAL_RECORDVALUES_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/PointText.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ValueTexts.h"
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
// The texts of values are those that let running out of memory through: a
// record never holds an empty text in place of a value.
inline void WriteDouble(Stream& stream, const std::string& key, double value) {
  stream.WriteRecord(key, TypesDll::Convert::internal::AccurateDoubleText(value));
}

// The block's value as an accurate double (bit for bit); a value that holds
// no number reads as 0.
inline double ReadDouble(const Stream::block& found) {
  return TypesDll::Convert::AccurateStringToDouble(found.ReadString());
}

// The 22-character compact form of `id`; nothing for the empty identifier.
inline void WriteGuid(Stream& stream, const std::string& key, const TypesDll::VELGUID& id) {
  stream.Write(key, id.ToCompactString());
}

// Reading an identifier gives the empty identifier (or false) when memory
// runs out; a record's reader passes running out of memory on instead, so
// that a record never takes that for the identifier it holds.

// The block's value assigned to an identifier: the compact and the
// hexadecimal forms are read, anything else gives the empty identifier.
inline TypesDll::VELGUID ReadGuid(const Stream::block& found) {
  const TypesDll::internal::PassesOutOfMemoryInMemory passes;
  TypesDll::VELGUID id;
  id = found.ReadString();
  return id;
}

// The block's value read into `id` by VELGUID::FromCompactString: only a
// text of the compact form's length is taken.
inline void ReadCompactGuid(const Stream::block& found, TypesDll::VELGUID& id) {
  const TypesDll::internal::PassesOutOfMemoryInMemory passes;
  id.FromCompactString(found.ReadString());
}

// The unsigned decimal texts of the 64 bits of x, y and z, separated by
// blanks; written in every case.
inline void WritePoint(Stream& stream, const std::string& key, const TypesDll::Point_base& point) {
  stream.WriteRecord(key, TypesDll::Convert::internal::AccuratePointText(point));
}

// The block's value as an accurate point (bit for bit), also accepting three
// plain numbers separated by ";".
inline TypesDll::Point_base ReadPoint(const Stream::block& found) {
  return TypesDll::Convert::AccurateStringToPoint(found.ReadString());
}

// The whole text of `record`'s own stream form as one record; written in
// every case, also when the record writes nothing.
template <class Record>
void WriteNested(Stream& stream, const std::string& key, const Record& record) {
  stream.WriteRecord(key, record.toStream().GetText());
}

// The block's value as a sub-stream read by `record`'s own reader, whose
// result is not looked at.
template <class Record>
void ReadNested(const Stream::block& found, Record& record) {
  if (const auto sub = found.ReadStream<Stream>()) record.fromStream(*sub);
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

#endif  // WRENLIB_STREAM_INTERNAL_RECORDVALUES_H_
