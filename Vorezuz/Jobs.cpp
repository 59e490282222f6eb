/*
 * Dispatches one Vorezuz run to a job chosen by the options present, and holds the small jobs that
 * need no module of their own. RunJobs walks a fixed chain of option tests and reads the parameter
 * values once, after the self test. It hands the first match its option value and the shared
 * Parameters record. The short-path, OneDrive and id-map jobs pass command-line paths through
 * CommandLinePath before touching the file system. Every job reports through standard output and
 * its return code.
 */
#include "Vorezuz/Jobs.h"

#include <cstdio>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Vorezuz/CheckJobs.h"
#include "Vorezuz/DotNetJobs.h"
#include "Vorezuz/NetworkJobs.h"
#include "Vorezuz/SetupJobs.h"
#include "Wrenlib/Tools/IdParser.h"
#include "Wrenlib/Tools/System.h"

namespace po = boost::program_options;

namespace vorezuz {
namespace {

constexpr char kDefaultShortPathFile[] = "result_resolve_shortpath.txt";

// The running-process job: 1 when a process matches --process, else 0.
// Only the exact value "yes" of --ignorecase folds case.
int RunProcessTest(const po::variables_map& vm) {
  // Any other value, "YES" or "true" included, leaves the match case-sensitive, and so does an
  // absent option, which reads as empty.
  const bool ignoreCase = OptionValue(vm, "ignorecase") == "yes";
  // The pattern is read as ASCII and then widened for the process lookup.
  const std::wstring pattern = TypesDll::Convert::ASCIIToUTF16(OptionValue(vm, "process"));
  return IsProcessRunning(pattern, ignoreCase) ? 1 : 0;
}

using IdMapWriter = void (*)(const std::string& headerPath, const std::string& outputPath);

// Writes one id map from --infile to --outfile; false, after saying so,
// when the input file does not exist.
bool WriteIdMap(IdMapWriter write, const Parameters& params) {
  // The converted path is the one tested and passed on, while the message shows the value as
  // typed.
  const std::string infile = CommandLinePath(params.infile);
  if (!TypesDll::File::is_exists(infile)) {
    std::printf("\nThe input file path is not valid: %s", params.infile.c_str());
    return false;
  }
  // The output path is converted too. The writer reports nothing back, so true only means that the
  // input file existed.
  write(infile, CommandLinePath(params.outfile));
  return true;
}

}  // namespace

std::optional<int32_t> RunSelfTest(const po::variables_map& vm) {
  // This is checked before the parameters are read, so the self test never depends on them.
  if (!vm.count("self_test")) return std::nullopt;
  std::printf("###ok");
  return 0;
}

std::string ParentFolder(const std::string& path) {
  std::string parent = path;
  // Dropping one trailing backslash first makes "C:\a\b\" give "C:\a\" rather than itself.
  if (!parent.empty() && parent.back() == '\\') parent.pop_back();
  const std::size_t slash = parent.rfind('\\');
  // A path with no backslash left, such as "C:" from "C:\", has no parent, which ends the walk.
  if (slash == std::string::npos) return std::string();
  parent.resize(slash + 1);
  return parent;
}

std::optional<int32_t> CheckOneDriveSharedFolder(const po::variables_map& vm,
                                                 const std::string& folder) {
  if (!vm.count("is_one_drive_shared_folder")) return std::nullopt;
  if (folder.empty()) {
    std::printf("-folder param is missing");
    return 1;
  }
  std::string path = CommandLinePath(folder);
  while (!path.empty() && !TypesDll::File::is_exists(path)) path = ParentFolder(path);
  // Reached when neither the path nor any parent that ParentFolder yields exists.
  if (path.empty()) {
    std::printf("root folder missing");
    return 1;
  }
  if (TypesDll::File::is_file_on_one_drive(path)) {
    std::printf("###shared");
    return 0;
  }
  std::printf("###no");
  return 1;
}

bool IsProcessRunning(const std::wstring& pattern, bool ignoreCase) {
  return !Wrenlib::System::getRunningProcessPIDS(pattern, ignoreCase).empty();
}

int RunResolveShortPath(const std::string& path, const Parameters& params) {
  const std::string outfile = params.outfile.empty() ? kDefaultShortPathFile : params.outfile;
  const std::string longPath = CommandLinePath(path);
  if (!TypesDll::File::is_exists(longPath)) return 1;
  // The converted path itself is what gets saved, as the long form on this system. The printed
  // name is the --outfile text as typed.
  const bool saved = TypesDll::File::save_to_file(CommandLinePath(outfile), longPath, true);
  std::printf(saved ? "result saved to %s" : "failed to save to %s", outfile.c_str());
  return saved ? 0 : 1;
}

int RunJobs(const po::variables_map& vm) {
  // Help comes first and ends the run with 0 before any job.
  if (vm.count("help")) return 0;
  if (std::optional<int32_t> code = RunSelfTest(vm)) return *code;
  const Parameters params = ReadParameters(vm);
  // This test runs before every job below, so --is_one_drive_shared_folder wins when several job
  // options are given.
  if (std::optional<int32_t> code = CheckOneDriveSharedFolder(vm, params.folder)) return *code;
  // From here on each present option returns, so only the earliest in this order runs: --install
  // together with --download runs only the install.
  if (vm.count("logfile")) return RunLogFile(OptionValue(vm, "logfile"));
  if (vm.count("test_dll")) return RunTestDll();
  if (vm.count("test_dialogsdll")) return RunTestDialogsDll();
  if (vm.count("dotnet")) return RunDotNet(OptionValue(vm, "dotnet"));
  if (vm.count("mattest")) return RunTextureCheck(TextureCheck::kMaterials, params);
  if (vm.count("mattesttemplate")) return RunTextureCheck(TextureCheck::kTemplates, params);
  if (vm.count("templatecrc")) return RunTemplateChecksum(params);
  if (vm.count("checkduplicatedsets")) return RunDuplicatedSets(params);
  if (vm.count("dotnet_assembly_collect")) return RunDependencyReport(params);
  if (vm.count("crc")) return RunChecksum(OptionValue(vm, "crc"), params);
  if (vm.count("install")) return RunInstall(OptionValue(vm, "install"), params);
  if (vm.count("websetuplink")) return RunWebSetupLink(params);
  if (vm.count("process")) return RunProcessTest(vm);
  if (vm.count("resolve_shortpath")) {
    return RunResolveShortPath(OptionValue(vm, "resolve_shortpath"), params);
  }
  if (vm.count("download")) return RunDownload(OptionValue(vm, "download"), params);
  if (vm.count("checkinstalldir")) {
    return RunCheckInstallDir(OptionValue(vm, "checkinstalldir"), params);
  }
  if (vm.count("assemblyversion")) {
    return RunAssemblyVersion(OptionValue(vm, "assemblyversion"), params);
  }
  // The two id maps may both run; either failing ends the run with 1.
  if (vm.count("generate_id_map") && !WriteIdMap(IdParser::create_id_lookup_file_idd, params)) {
    return 1;
  }
  if (vm.count("generate_pnmu_map") && !WriteIdMap(IdParser::create_id_lookup_file_pmnu, params)) {
    return 1;
  }
  return -1;
}

}  // namespace vorezuz
