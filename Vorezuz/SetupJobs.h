// The jobs of Vorezuz that the installer and the build tooling read back
// from the registry: "logfile" records where the installer's setup log is
// (and LogSetupError appends to that log), "checkinstalldir" checks the data
// files of an installation folder and "assemblyversion" stamps the version
// of every AssemblyInfo source and resource script of a source tree. The
// last two leave their outcome in "SetupResult" (REG_DWORD, 1 passed, 0
// failed) and "SetupResultError" (the failure message, empty when none)
// under HKEY_CURRENT_USER "Software\<company>\Setup\<--year>", on every way
// out of the job, an exception included.
//
// Paths from the command line enter in Windows form (CommandLinePath);
// messages carry the Windows-form paths the walks found. Registry write
// failures are ignored.
#ifndef VOREZUZ_SETUPJOBS_H_
#define VOREZUZ_SETUPJOBS_H_

#include <optional>
#include <string>

#include "Vorezuz/Options.h"

namespace vorezuz {

constexpr char kSetupLogFileValue[] = "SetupLogFile";
constexpr char kSetupResultValue[] = "SetupResult";
constexpr char kSetupResultErrorValue[] = "SetupResultError";

// "Software\<company>\Setup\" + year, the year taken as it is (an empty one
// names "...\Setup\" itself).
std::string SetupKey(const std::string& year);
// The key of the setup-log path: SetupKey of the product year "2026",
// whatever --year says.
std::string SetupLogKey();

// The state a job shares with its per-file callbacks: `result` stays empty
// until the first failure sets it to false; `message` is the latest
// failure's text.
struct SetupResult {
  std::optional<bool> result;
  std::string message;

  void Fail(const std::string& text) {
    result = false;
    message = text;
  }
  bool Passed() const { return result.value_or(true); }
};

// Writes "SetupResult" (1 when the result is empty or true, else 0) and
// "SetupResultError" under SetupKey(year) when it goes away. Holds
// references: both must outlive it.
class SetupResultWriter {
 public:
  SetupResultWriter(const std::string& year, const SetupResult& result)
      : year_(year), result_(result) {}
  ~SetupResultWriter();
  SetupResultWriter(const SetupResultWriter&) = delete;
  SetupResultWriter& operator=(const SetupResultWriter&) = delete;

 private:
  const std::string& year_;
  const SetupResult& result_;
};

// Appends `message` as one text-log entry to the recorded setup log; does
// nothing when no log is recorded or the message is empty.
void LogSetupError(const std::string& message);

// The "logfile" job: an empty `path` prints "\nLog file is missing!" and
// gives 1; otherwise the path is recorded as "SetupLogFile" and the job
// gives 0, whether or not the write succeeded.
int RunLogFile(const std::string& path);

// The "checkinstalldir" job over the "*.bin" files of `folder` (no
// sub-folders). A missing folder passes. Every file whose lower-case name
// begins with "tessaronqz" must hold --year ("another_year_msg") and end in
// --year, "_" + lower-case --se when --se is given, and ".bin"
// ("another_se_msg"); the first one that does not stops the walk. Gives 0
// when passed, 1 when not.
int RunCheckInstallDir(const std::string& folder, const Parameters& params);

// The "assemblyversion" job: stamps every "AssemblyInfo*.cs" below `root`,
// then every "*.rc" holding "VS_VERSION_INFO", for edition --se, --year and
// --build. A missing --year ("missing year") or --build ("missing build")
// fails at once. The first failing file stops its walk; the resource walk
// runs whatever the first one found. Gives 0 when passed, 1 when not.
// Throws std::invalid_argument ("invalid stoi argument") or
// std::out_of_range when --year or --build does not convert, but only once
// a file is to be stamped; the result values are written all the same.
int RunAssemblyVersion(const std::string& root, const Parameters& params);

// The per-file steps of the two walks; each gives false to stop its walk.
bool CheckInstallDirFile(const std::string& path, const Parameters& params, SetupResult& state);
bool UpdateAssemblyInfoFile(const std::string& path, const Parameters& params, SetupResult& state);
// The script is read as UTF-16LE units, a byte-order mark kept as the first
// unit, and written back the same way; an odd last byte is kept.
bool UpdateRcFile(const std::string& path, const Parameters& params, SetupResult& state);

}  // namespace vorezuz

#endif  // VOREZUZ_SETUPJOBS_H_
