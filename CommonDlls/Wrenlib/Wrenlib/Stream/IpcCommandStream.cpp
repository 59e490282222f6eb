// The stream form of the inter-process command record and of its result.
#include <string>

#include "Types/Elements/IpcCommand.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace Ipc {

namespace {

// Positions in the inter-process table. "R" (6) belongs to neither record.
enum Key : int {
  // Each value must equal the keyword's position in the inter-process table, because the readers
  // compare it with found.index; index 6 has no entry here, so its records fall to the default
  // case and are skipped.
  kIdentifier = 0,  // "I"
  kDCode = 1,       // "D"
  kTCode = 2,       // "T"
  kStatus = 3,      // "S"
  kCommand = 4,     // "C"
  kParameters = 5,  // "CP"
  kResultType = 7,  // "RT"
  kResultParameters = 8,
  kSessionID = 9,
  kSequence = 10,
  kCid = 11,
  kTimeStamp = 12,  // "TSP": 64-bit
  kProtocolVersion = 13,
  kClv = 14,
  kVersionText = 15,
  kPid = 16  // "PID"
};

}  // namespace

// Writes the result type even when it is 0, unlike Command::toStream, which leaves out both result
// records in that case.
Wrenlib::TML::Stream Command::Result::toStream() const {
  Wrenlib::TML::Stream out;
  Wrenlib::TML::values::WriteInt(out, "RT", type);
  out.Write("RP", parameters);
  return out;
}

bool Command::Result::fromStream(const Wrenlib::TML::Stream& stream) {
  // Both fields are reset first, so a stream without "RT" or "RP" reads as type 0 and empty
  // parameters rather than keeping the old values; the return value is whatever ReadRecords
  // reports.
  type = 0;
  parameters.clear();
  return Wrenlib::TML::values::ReadRecords(stream, Wrenlib::TML::IpcKeywords(),
                                           [&](const Wrenlib::TML::Stream::block& found) {
                                             // Any other index, including the command's own keys,
                                             // is ignored, so a whole command stream can be read
                                             // here and only its result part is taken.
                                             if (found.index == kResultType) {
                                               type = stream.ReadInt(found.end);
                                             } else if (found.index == kResultParameters) {
                                               parameters = found.ReadString();
                                             }
                                           });
}

Wrenlib::TML::Stream Command::toStream() const {
  namespace values = Wrenlib::TML::values;
  Wrenlib::TML::Stream out;
  // The order of these writes does not matter to fromStream, which dispatches on each record's key
  // rather than its position.
  out.Write("I", identifier);
  values::WriteInt(out, "D", dCode);
  values::WriteInt(out, "T", tCode);
  values::WriteInt(out, "S", status);
  out.Write("C", command);
  out.Write("CP", parameters);
  // The result travels only with a result type; without one its
  // parameters are left out too.
  if (result.type != 0) {
    values::WriteInt(out, "RT", result.type);
    out.Write("RP", result.parameters);
  }
  out.Write("SID", sessionID);
  values::WriteInt(out, "SEQ", sequence);
  out.Write("CID", cid);
  values::WriteInt(out, "TSP", timeStamp);
  out.Write("APV", protocolVersion);
  out.Write("CLV", clv);
  out.Write("EGV", versionText);
  out.Write("PID", pid);
  return out;
}

bool Command::fromStream(const Wrenlib::TML::Stream& stream) {
  // The sender's information (session, sequence, time stamp, versions) is
  // not reset: a record without it keeps what the command held.
  clear();
  return Wrenlib::TML::values::ReadRecords(
      stream, Wrenlib::TML::IpcKeywords(), [&](const Wrenlib::TML::Stream::block& found) {
        // Each record is matched by its table index; a key that appears more than once is assigned
        // each time, so the last one read stands.
        switch (found.index) {
          case kIdentifier:
            identifier = found.ReadString();
            break;
          case kDCode:
            dCode = stream.ReadInt(found.end);
            break;
          case kTCode:
            tCode = stream.ReadInt(found.end);
            break;
          case kStatus:
            // The number is cast to Status as it stands; for example, a record "S" holding 2 gives
            // Status(2).
            status = static_cast<Status>(stream.ReadInt(found.end));
            break;
          case kCommand:
            command = found.ReadString();
            break;
          case kParameters:
            parameters = found.ReadString();
            break;
          case kResultType:
            result.type = stream.ReadInt(found.end);
            break;
          case kResultParameters:
            result.parameters = found.ReadString();
            break;
          case kSessionID:
            sessionID = found.ReadString();
            break;
          case kSequence:
            sequence = stream.ReadInt(found.end);
            break;
          case kCid:
            cid = found.ReadString();
            break;
          case kTimeStamp:
            // Only the time stamp is read with ReadInt64, so it keeps the 64-bit width that the
            // key enum notes for "TSP".
            timeStamp = stream.ReadInt64(found.end);
            break;
          case kProtocolVersion:
            protocolVersion = found.ReadString();
            break;
          case kClv:
            clv = found.ReadString();
            break;
          case kVersionText:
            versionText = found.ReadString();
            break;
          case kPid:
            pid = found.ReadString();
            break;
          default:
            break;  // skipped by the block
        }
      });
}

}  // namespace Ipc
}  // namespace TypesDll
