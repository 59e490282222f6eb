// TypesDll::Ipc::Command: the record the host exchanges with a cooperating
// process: a command with parameters, a status, two codes, a result, and
// the sending program's information. The transport is the host's; the
// record's stream form is defined with the stream code in Wrenlib.
//
// The two sides poll each other with five housekeeping commands, each set
// and recognised by its own pair of operations.
//
// A plain value without locks: one thread at a time per record.
#ifndef TYPES_ELEMENTS_IPCCOMMAND_H_
#define TYPES_ELEMENTS_IPCCOMMAND_H_

#include <cstdint>
#include <string>

#include "Types/Elements/StreamForward.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Ipc {

class TYPES_API Command {
 public:
  // The record's status; any 32-bit value read from a record is kept.
  enum Status : int32_t {
    eStatusNone = 0,         // after clear
    eStatusCommand = 1,      // a housekeeping command
    eStatusClose = 4,        // a close command
    eStatusForceClose = 256  // a forced close command
  };

  // The answer to a command.
  struct TYPES_API Result {
    int32_t type = 0;        // "RT"; 1 after a housekeeping or close command
    std::string parameters;  // "RP"

    // The stream form (defined with the stream code).
    Wrenlib::TML::Stream toStream() const;
    bool fromStream(const Wrenlib::TML::Stream& stream);
  };

  // Empties identifier, command, parameters and result parameters; sets
  // status, D code, T code and result type to 0. Every other field keeps
  // its value.
  void clear();

  // Sets the status and the status time (the process clock now).
  Command& operator=(const Status& value);

  // The housekeeping commands: command text, status 1, the codes of each and
  // result type 1; the status time does not change. setIsThereAnyCommand
  // also empties the identifier and the parameters.
  void setIsThereAnyCommand();
  void setNoCommand();
  void setNotClosedCommand();
  void setNoOperation();
  void setGetFinished();

  // True when the status is 1 and the command is that housekeeping command
  // exactly (case-sensitive).
  bool isThereAnyCommand() const;
  bool isNoCommand() const;
  bool isNotClosedCommand() const;
  bool isNoOperation() const;
  bool isGetFinished() const;

  // Addresses a close command to `identifier`: D code 1, result type 1, and
  // T code 1 and status 256 when `force`, else T code 2 and status 4.
  // Command and parameters stay.
  void setCloseClientCommand(const std::string& identifier, bool force);

  // The command, then one blank and the parameters when there are any.
  std::string getCommandWithParameters() const;

  // Fills the sender information: the process's session id, `pid` and
  // `cid`, the current time in seconds since 1970 UTC, protocol version
  // "1.1", and the version text: `name`, " - ", the first `count` numbers
  // of `values` with a "." after each of the first two, " - " and `build`
  // (e.g. "N - 26.0.237 - 5"). `values` must hold `count` numbers; a null
  // `values` or a count below 1 gives no numbers. The texts may be this
  // record's own fields. Running out of memory raises std::bad_alloc and
  // leaves the record as it was.
  void addCommandInfo(const std::string& pid, const std::string& cid, const std::string& name,
                      const int32_t* values, int count, int build);

  // The stream form (defined with the stream code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  int32_t statusTime = 0;       // process clock (ms) at the last operator=; not stored
  Status status = eStatusNone;  // "S"
  std::string identifier;       // "I": what a close command addresses
  int32_t dCode = 0;            // "D"
  int32_t tCode = 0;            // "T"
  std::string command;          // "C"
  std::string parameters;       // "CP"
  Result result;                // "RT", "RP"
  std::string sessionID;        // "SID"
  int32_t sequence = 0;         // "SEQ"
  std::string cid;              // "CID"
  int64_t timeStamp = 0;        // "TSP": seconds since 1970 UTC
  std::string protocolVersion;  // "APV"
  std::string clv;              // "CLV"
  std::string versionText;      // "EGV"
  std::string pid;              // "PID"
};

}  // namespace Ipc
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_IPCCOMMAND_H_
