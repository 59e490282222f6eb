#include "Types/Elements/IpcCommand.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "Types/Base/ProcessSettings.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Elements/ElementKeywords.h"
#include "Types/Platform/internal/ProcessClock.h"

namespace TypesDll {
namespace Ipc {
namespace {

// Types' own command-record table, built at load and read by nothing here.
const Keywords ipc_keywords;

// The housekeeping command names. Constant text: nothing to build or
// release, and usable from any static initialiser.
constexpr char kIsThereAnyCommand[] = "is_there_any_command";
constexpr char kNoCommand[] = "There_is_no_command";
constexpr char kNotClosedCommand[] = "Not_Closed_command";
constexpr char kNoOperation[] = "no_operation";
constexpr char kGetFinished[] = "get_finished";

}  // namespace

void Command::clear() {
  identifier.clear();
  command.clear();
  parameters.clear();
  result.parameters.clear();
  status = eStatusNone;
  dCode = 0;
  tCode = 0;
  result.type = 0;
}

Command& Command::operator=(const Status& value) {
  status = value;
  // A 32-bit clock value, as the C run-time gives it; it wraps after 24 days.
  statusTime = static_cast<int32_t>(static_cast<uint32_t>(platform::ProcessClockMillis()));
  return *this;
}

namespace {

void SetHousekeeping(Command& record, const char* name, int32_t d_code, int32_t t_code) {
  record.command = name;
  record.status = Command::eStatusCommand;
  record.dCode = d_code;
  record.tCode = t_code;
  record.result.type = 1;
}

bool IsHousekeeping(const Command& record, const char* name) {
  return record.status == Command::eStatusCommand && record.command == name;
}

}  // namespace

void Command::setIsThereAnyCommand() {
  SetHousekeeping(*this, kIsThereAnyCommand, 2, 1);
  identifier.clear();
  parameters.clear();
}
void Command::setNoCommand() { SetHousekeeping(*this, kNoCommand, 1, 2); }
void Command::setNotClosedCommand() { SetHousekeeping(*this, kNotClosedCommand, 1, 2); }
void Command::setNoOperation() { SetHousekeeping(*this, kNoOperation, 0, 1); }
void Command::setGetFinished() { SetHousekeeping(*this, kGetFinished, 0, 1); }

bool Command::isThereAnyCommand() const { return IsHousekeeping(*this, kIsThereAnyCommand); }
bool Command::isNoCommand() const { return IsHousekeeping(*this, kNoCommand); }
bool Command::isNotClosedCommand() const { return IsHousekeeping(*this, kNotClosedCommand); }
bool Command::isNoOperation() const { return IsHousekeeping(*this, kNoOperation); }
bool Command::isGetFinished() const { return IsHousekeeping(*this, kGetFinished); }

void Command::setCloseClientCommand(const std::string& identifier, bool force) {
  this->identifier = identifier;
  dCode = 1;
  result.type = 1;
  tCode = force ? 1 : 2;
  status = force ? eStatusForceClose : eStatusClose;
}

std::string Command::getCommandWithParameters() const {
  if (parameters.empty()) return command;
  std::string text;
  text.reserve(command.size() + 1 + parameters.size());
  text.append(command).append(1, ' ').append(parameters);
  return text;
}

void Command::addCommandInfo(const std::string& pid, const std::string& cid,
                             const std::string& name, const int32_t* values, int count, int build) {
  // A session id that cannot be had for want of memory is no empty id:
  // running out passes to the caller, with the record as it was.
  const ::TypesDll::internal::PassesOutOfMemory passes;
  // Every text is taken before any field is set: the texts may be this
  // record's own fields.
  std::string new_pid = pid;
  std::string new_cid = cid;
  std::string text = name;
  text += " - ";
  if (values != nullptr) {
    for (int i = 0; i < count; ++i) {
      text += std::to_string(values[i]);
      if (i < 2) text += '.';
    }
  }
  text += " - ";
  text += std::to_string(build);
  sessionID = getSessionID();
  this->pid = std::move(new_pid);
  this->cid = std::move(new_cid);
  timeStamp = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  protocolVersion = "1.1";
  versionText = std::move(text);
}

}  // namespace Ipc
}  // namespace TypesDll
