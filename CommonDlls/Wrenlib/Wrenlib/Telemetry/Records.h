// The vocabulary of the usage telemetry: where a command or dialog came
// from, what became of a session, the kind of a sign-in, the complexity
// figures of a file, and the records into which the telemetry store reads
// back what was recorded.
//
// Times in every record are whole seconds since 1970-01-01 00:00 UTC;
// -1 stands for a time that was not recorded. Texts are narrow unless a
// field is wide (UTF-16). Every record carries the 22-character session id
// of the process that wrote it.
//
// All of these are plain values that cross the library boundary by value;
// the conversion functions are exported, never throw and keep no state, so
// any thread may call them.
#ifndef WRENLIB_TELEMETRY_RECORDS_H_
#define WRENLIB_TELEMETRY_RECORDS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// Where a command was started. 1000 is stored in the registry as it is (it
// is also the default of a missing stored value), so it is not 18.
enum CommandSource : int32_t {
  TOOLBAR = 0,
  RIBBON_MENU = 1,
  POP_MENU = 2,
  DASHBOARD = 3,
  STATUS_BAR = 4,
  TOOLBAR_MENU = 5,
  USER_TOOLBAR = 6,
  MACRO_TOOLBAR = 7,
  USER_MENU = 8,
  LOCAL_MENU = 9,
  TOOLBAR_COMMAND = 10,
  TOOLBOX = 11,
  PROJECT_NAVIGATOR = 12,
  OUT_LINER = 13,
  STICKER = 14,
  HOTKEY = 15,
  SEARCH_FIELD = 16,
  RIBBON_MENU_TITLE = 17,
  OTHER = 1000,
};

// Where a dialog was opened from.
enum DialogSource : int32_t {
  COMMAND = 0,
  DIALOG = 1,
  MISC = 2,
};

// How a session ended, as stored with it.
enum CrashState : int32_t {
  NO_CRASH = 0,
  DETECTED_CRASH = 1,
  UNDETECTED_CRASH = 2,
  UPLOADED_DETECTED_CRASH = 3,
  UPLOADED_UNDETECTED_CRASH = 4,
};

// The kind of a sign-in recorded as a command; its label is the command's
// name (sign_in_label).
enum SignInType : int32_t {
  AUTOMATIC_SIGN_IN = 0,
  USER_SIGN_IN = 1,
  BROWSER_SIGN_IN = 2,
};

// Complexity figures of a file; -1 for a count that was not recorded.
struct FileComplexity {
  int32_t materials = -1;
  int32_t solids = -1;
  int32_t faces = -1;
  int32_t edges = -1;
};

// One command execution.
struct CommandDataRecord {
  CommandDataRecord() = default;
  CommandDataRecord(int32_t uid_, std::string name_, CommandSource source_, int64_t startTime_,
                    int64_t endTime_, std::string sessionId_)
      : uid(uid_),
        source(source_),
        startTime(startTime_),
        endTime(endTime_),
        name(std::move(name_)),
        sessionId(std::move(sessionId_)) {}

  int32_t uid = 0;  // unique within its session
  CommandSource source = OTHER;
  int64_t startTime = -1;
  int64_t endTime = -1;
  std::string name;
  std::string sessionId;
};

// One opening of a dialog. The dialog's numeric id is not kept.
struct DialogDataRecord {
  // The return code of a dialog whose closing was not recorded.
  static constexpr int32_t kNoReturnId = 19999887;

  DialogDataRecord() = default;
  DialogDataRecord(int32_t uid_, std::string name_, DialogSource source_, int64_t startTime_,
                   int64_t endTime_, std::string sessionId_, int32_t returnId_)
      : uid(uid_),
        endTime(endTime_),
        name(std::move(name_)),
        source(source_),
        startTime(startTime_),
        sessionId(std::move(sessionId_)),
        returnId(returnId_) {}

  int32_t uid = 0;
  int64_t endTime = -1;
  std::string name;  // the host's name, or the resource name of its id
  DialogSource source = MISC;
  int64_t startTime = -1;
  std::string sessionId;
  int32_t returnId = kNoReturnId;  // the code the dialog was closed with
};

// One load or save of a file.
struct FileOperationDataRecord {
  FileOperationDataRecord() = default;
  FileOperationDataRecord(int32_t uid_, std::wstring fileName_, int32_t fileSize_, bool isFileLoad_,
                          int64_t startTime_, int64_t endTime_, FileComplexity complexity_,
                          std::string sessionId_)
      : uid(uid_),
        fileName(std::move(fileName_)),
        fileSize(fileSize_),
        isFileLoad(isFileLoad_),
        startTime(startTime_),
        endTime(endTime_),
        complexity(complexity_),
        sessionId(std::move(sessionId_)) {}

  int32_t uid = 0;
  std::wstring fileName;  // without its folder
  // KiB (bytes / 1024, rounded down) when measured at the end; 0 when the
  // file did not exist then; -1 when never measured.
  int32_t fileSize = -1;
  bool isFileLoad = false;  // false for a save and when not recorded
  int64_t startTime = -1;
  int64_t endTime = -1;
  FileComplexity complexity;
  std::string sessionId;
};

// What the host told about the user and installation during one session;
// absent texts are empty, an absent flag false.
struct UserDataRecord {
  UserDataRecord() = default;
  UserDataRecord(std::string userId_, std::string platform_, std::string appVersion_,
                 std::wstring license_, bool loggedIn_, std::string sessionId_,
                 std::string serialNumber_)
      : userId(std::move(userId_)),
        platform(std::move(platform_)),
        appVersion(std::move(appVersion_)),
        license(std::move(license_)),
        loggedIn(loggedIn_),
        sessionId(std::move(sessionId_)),
        serialNumber(std::move(serialNumber_)) {}

  std::string userId;
  std::string platform;    // Windows name and version
  std::string appVersion;  // application version text
  std::wstring license;
  bool loggedIn = false;  // a non-empty user id was recorded
  std::string sessionId;
  std::string serialNumber;
};

// One idle period of a session: start and end time.
using IdlePeriod = std::pair<int64_t, int64_t>;

// One run of the host application. `length` is derived on construction as
// end minus start, whatever they hold (start 100, end -1 gives -101).
struct SessionDataRecord {
  SessionDataRecord() = default;
  SessionDataRecord(int64_t sessionStart_, int64_t sessionEnd_, std::string sessionId_,
                    int64_t idleTime_, CrashState crashState_, int32_t processId_,
                    std::vector<IdlePeriod> idleTimes_)
      : sessionStart(sessionStart_),
        sessionEnd(sessionEnd_),
        // In 64 bits without overflow: stored times are any 64-bit numbers.
        length(static_cast<int64_t>(static_cast<uint64_t>(sessionEnd_) -
                                    static_cast<uint64_t>(sessionStart_))),
        idleTime(idleTime_),
        crashState(crashState_),
        sessionId(std::move(sessionId_)),
        processId(processId_),
        idleTimes(std::move(idleTimes_)) {}

  int64_t sessionStart = -1;
  int64_t sessionEnd = -1;
  int64_t length = 0;
  int64_t idleTime = 0;  // total idle seconds
  CrashState crashState = NO_CRASH;
  std::string sessionId;
  int32_t processId = -1;             // -1 when none was recorded
  std::vector<IdlePeriod> idleTimes;  // in storage order
};

// All records of one session, date or store. Owns its records; built by
// moving five vectors in, which are left empty.
struct TelemetricRecords {
  TelemetricRecords() = default;
  TelemetricRecords(std::vector<CommandDataRecord>&& commands_,
                    std::vector<DialogDataRecord>&& dialogs_,
                    std::vector<FileOperationDataRecord>&& fileOperations_,
                    std::vector<UserDataRecord>&& userData_,
                    std::vector<SessionDataRecord>&& sessions_)
      : commands(std::move(commands_)),
        dialogs(std::move(dialogs_)),
        fileOperations(std::move(fileOperations_)),
        userData(std::move(userData_)),
        sessions(std::move(sessions_)) {
    commands_.clear();
    dialogs_.clear();
    fileOperations_.clear();
    userData_.clear();
    sessions_.clear();
  }

  std::vector<CommandDataRecord> commands;
  std::vector<DialogDataRecord> dialogs;
  std::vector<FileOperationDataRecord> fileOperations;
  std::vector<UserDataRecord> userData;
  std::vector<SessionDataRecord> sessions;
};

// Whether an undetected crash of another instance was found in this process.
struct CrashedInstance {
  bool crashed = false;
  std::wstring info = L"???";       // always "???"
  std::wstring sessionId = L"???";  // the crashed session, "???" while none
};

// The texts of the enumerations: "TOOLBAR" ... "RIBBON_MENU_TITLE" and
// "OTHER" (also for every value not listed); "COMMAND", "DIALOG", "MISC" and
// "UNKNOWN" for any other value; "NO_CRASH" ... "UPLOADED_UNDETECTED_CRASH"
// and "OTHER" for any other value.
WRENLIB_API std::string to_string(CommandSource source);
WRENLIB_API std::string to_string(DialogSource source);
WRENLIB_API std::string to_string(CrashState state);

// The source whose text equals `text` exactly (case matters); OTHER (1000)
// for every other text, "OTHER" included.
WRENLIB_API CommandSource to_command_source(const std::string& text);

// COMMAND for "COMMAND", DIALOG for "DIALOG", MISC for every other text
// ("UNKNOWN" included).
WRENLIB_API DialogSource to_dialog_source(const std::string& text);

// The host's menu types 0, 1, 2, 3 as POP_MENU, TOOLBOX, STICKER and
// LOCAL_MENU; OTHER for any other number.
WRENLIB_API CommandSource menuType_to_CommandSource(int32_t menuType);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_RECORDS_H_
