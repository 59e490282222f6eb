// The stream form of the opener element and the reading of its list. Keys
// come from the opener table. Its points and lengths are written in plain
// decimal forms, not bit for bit: points with six significant digits,
// lengths with six decimals.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "Types/Base/NumberText.h"
#include "Types/Base/PointText.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Elements/Openers.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace Openers {

namespace {

namespace values = Wrenlib::TML::values;
using Wrenlib::TML::Stream;

// Positions in the opener table.
enum Key : int {
  kStart = 0,  // "RAS"
  kEnd = 1,    // "RAE"
  kL = 2,
  kAO = 3,
  kD = 4,
  kTimeStamp = 5,   // "TS"
  kIdentifier = 6,  // "I"
  kType = 7,        // "T"
  kHL = 8,
  kWCA = 9,
};

// {key:n} with `value` as "%f" prints it in the "C" locale (six decimals),
// whatever locale the process has set; written in every case.
void WriteFixed(Stream& out, const std::string& key, double value) {
  char buffer[512];  // the fixed form of the largest double needs 316 characters
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  const std::size_t length =
      result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - buffer) : 0;
  out.WriteRecord(key, std::string_view(buffer, length));
}

}  // namespace

Stream OpenerElement::toStream() const {
  Stream out;
  values::WriteGuid(out, "I", getGUID());
  values::WriteInt(out, "TS", stamp.value);
  values::WriteInt(out, "T", type);
  out.WriteRecord("RAS", Convert::internal::PlainPointText(startPoint));
  out.WriteRecord("RAE", Convert::internal::PlainPointText(endPoint));
  values::WriteBool(out, "D", dFlag);
  WriteFixed(out, "L", lValue);
  WriteFixed(out, "AO", aoValue);
  values::WriteInt(out, "HL", hlValue);
  values::WriteBool(out, "WCA", wcaFlag);
  return out;
}

// Running out of memory in a text conversion below reaches the caller: a
// point or length that could not be read is no zero one.
bool OpenerElement::fromStream(const Stream& stream) {
  const TypesDll::internal::PassesOutOfMemory passes;
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::OpenersKeywords(),
                             [&](const Stream::block& found) {
                               switch (found.index) {
                                 case kStart:
                                   startPoint = Convert::StringToPoint(found.ReadString());
                                   break;
                                 case kEnd:
                                   endPoint = Convert::StringToPoint(found.ReadString());
                                   break;
                                 case kL:
                                   lValue = Convert::StringToDouble(found.ReadString());
                                   break;
                                 case kAO:
                                   aoValue = Convert::StringToDouble(found.ReadString());
                                   break;
                                 case kD:
                                   // Written "1" or "0" but read as a number, so "true" is not set.
                                   dFlag = stream.ReadInt(found.end) != 0;
                                   break;
                                 case kTimeStamp:
                                   stamp.value = stream.ReadInt(found.end);
                                   break;
                                 case kIdentifier:
                                   guid = values::ReadGuid(found);
                                   break;
                                 case kType:
                                   type = Type(stream.ReadInt(found.end));
                                   break;
                                 case kHL:
                                   hlValue = stream.ReadInt(found.end);
                                   break;
                                 case kWCA:
                                   wcaFlag = found.ReadBool();
                                   break;
                                 default:
                                   break;  // skipped by the block
                               }
                             });
}

bool OpenerElementList::fromStream(const Stream& stream) {
  const bool read = TMLElementList::fromStream(stream);
  keepOnly<OpenerElement>();
  return read;
}

}  // namespace Openers
}  // namespace TypesDll
