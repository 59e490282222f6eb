#include "Vorezuz/Jobs.h"

#include <cstdio>

#include "Vorezuz/NetworkJobs.h"
#include "Vorezuz/Options.h"
#include "Vorezuz/SetupJobs.h"

namespace vorezuz {

std::optional<int32_t> RunSelfTest(const boost::program_options::variables_map& vm) {
  if (!vm.count("self_test")) return std::nullopt;
  std::printf("###ok");
  return 0;
}

int RunJobs(const boost::program_options::variables_map& vm) {
  if (vm.count("help")) return 0;
  if (std::optional<int32_t> code = RunSelfTest(vm)) return *code;
  const Parameters params = ReadParameters(vm);
  if (vm.count("logfile")) return RunLogFile(OptionValue(vm, "logfile"));
  if (vm.count("install")) return RunInstall(OptionValue(vm, "install"), params);
  if (vm.count("websetuplink")) return RunWebSetupLink(params);
  if (vm.count("download")) return RunDownload(OptionValue(vm, "download"), params);
  if (vm.count("checkinstalldir")) {
    return RunCheckInstallDir(OptionValue(vm, "checkinstalldir"), params);
  }
  if (vm.count("assemblyversion")) {
    return RunAssemblyVersion(OptionValue(vm, "assemblyversion"), params);
  }
  return -1;
}

}  // namespace vorezuz
