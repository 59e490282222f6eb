// The stream form of the lighting-plan connector element (keys of the
// building-services table), the reading of its list and the stream form of
// the lamp-symbol replacements (keys of the lighting-plan table).
#include <string>

#include "Types/Elements/LightingPlan.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/MEPKeyIndex.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace LightingPlan {

namespace {

namespace key = Wrenlib::TML::mep_key;
namespace values = Wrenlib::TML::values;
using Wrenlib::TML::Stream;

// Positions in the lighting-plan table.
enum Key : int {
  kReplace = 0,      // "E"
  kFirstName = 1,    // "LCLS" to "LSPLS": lamp types 1 to 5
  kFirstGuid = 6,    // "LLTSG"
  kFirstNumber = 7,  // "LCLSi" to "LSPLSi"
  kSecondGuid = 12,  // "LATSG"
  kThirdGuid = 13,   // "LTTSG"
  kLastNumber = 14,  // "LETS"
};

const char* const kNameKeys[5] = {"LCLS", "LWLS", "LTLS", "LSLS", "LSPLS"};
const char* const kNumberKeys[5] = {"LCLSi", "LWLSi", "LTLSi", "LSLSi", "LSPLSi"};
const char* const kGuidKeys[3] = {"LLTSG", "LATSG", "LTTSG"};

// The class marker of the lighting-plan connector in its "T" record, by
// which an element list knows the class.
constexpr char kClassMarker[] = "9";

}  // namespace

Stream ConnectorElement::toStream() const {
  Stream out;
  out.WriteRecord("T", kClassMarker);
  values::WriteGuid(out, "I", getGUID());
  values::WriteInt(out, "TS", stamp.value);
  values::WriteInt(out, "N", number);
  return out;
}

bool ConnectorElement::fromStream(const Stream& stream) {
  // Only the connection is reset: identifier, stamp and number that the
  // stream lacks keep their values. The class marker "T" is not read.
  connection = 0;
  partner = -1;
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::I:
        guid = values::ReadGuid(found);
        break;
      case key::TS:
        stamp.value = stream.ReadInt(found.end);
        break;
      case key::N:
        number = stream.ReadInt(found.end);
        break;
      default:
        break;  // skipped by the block
    }
  });
}

bool ConnectorElementList::fromStream(const Stream& stream) {
  const bool read = TMLElementList::fromStream(stream);
  keepOnly<ConnectorElement>();
  return read;
}

Stream SymbolReplacements::toStream() const {
  Stream out;
  values::WriteBool(out, "E", replace);
  for (int i = 0; i < 5; ++i) out.Write(kNameKeys[i], symbols[i].name);
  for (int i = 0; i < 3; ++i) values::WriteGuid(out, kGuidKeys[i], guids[i]);
  values::WriteInt(out, "LETS", lastNumber);
  for (int i = 0; i < 5; ++i) values::WriteInt(out, kNumberKeys[i], symbols[i].number);
  return out;
}

bool SymbolReplacements::fromStream(const Stream& stream) {
  // Nothing is reset: a field the stream lacks keeps its value (callers
  // that want the defaults call clear first).
  return values::ReadRecords(stream, Wrenlib::TML::LightingPlanKeywords(),
                             [&](const Stream::block& found) {
                               const int index = found.index;
                               if (index == kReplace) {
                                 replace = found.ReadBool();
                               } else if (index >= kFirstName && index < kFirstName + 5) {
                                 symbols[index - kFirstName].name = found.ReadString();
                               } else if (index >= kFirstNumber && index < kFirstNumber + 5) {
                                 symbols[index - kFirstNumber].number = stream.ReadInt(found.end);
                               } else if (index == kFirstGuid) {
                                 guids[0] = values::ReadGuid(found);
                               } else if (index == kSecondGuid) {
                                 guids[1] = values::ReadGuid(found);
                               } else if (index == kThirdGuid) {
                                 guids[2] = values::ReadGuid(found);
                               } else if (index == kLastNumber) {
                                 lastNumber = stream.ReadInt(found.end);
                               }
                             });
}

}  // namespace LightingPlan
}  // namespace TypesDll
