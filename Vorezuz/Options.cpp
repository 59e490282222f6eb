/*
 * Defines the command-line options of Vorezuz and reads their values after parsing.
 * BuildOptionTable gives boost::program_options the flags and the single-value options.
 * OptionValue reads one value as text. ReadParameters gathers the values the jobs share into a
 * Parameters record, which RunJobs reads once per run.
 */
#include "Vorezuz/Options.h"

namespace po = boost::program_options;

namespace vorezuz {

po::options_description BuildOptionTable() {
  po::options_description desc("Allowed options");
  // A value option takes exactly one text, kept as given; a flag takes none.
  auto value = [] { return po::value<std::string>(); };
  // Options given only a description are flags whose presence alone selects a job. Which job wins
  // is decided by the order of tests in RunJobs, not by the order here.
  desc.add_options()("help", "produce help message")(
      "self_test", "Testing the tool can run or not. The correct result is ###ok")(
      "logfile", value(), "log file path")("process", value(), "regex")(
      "ignorecase", value(), "yes or no")("mattest", "do material texture test")(
      "mattesttemplate", "do material texture test")("templatecrc",
                                                     "create crc sum from template files")(
      "crc", value(), "create crc sum from files")("folder", value(),
                                                   " a folder name for material texture tests")(
      "bfolder", value(), " a bumpmap texture folder for material texture tests")(
      "year", value(), "product year")("build", value(), "product build number")(
      "dotnet", value(), "Check .NET core is installed")(
      "test_dll", "Check TSDOTNet2Dll.dll is registered correctly")(
      "test_dialogsdll", "Check TSDOTNETDialogsDllxxxx.dll is registered correctly")(
      "install", value(), "status")("outfile", value(), "output file")(
      "infile", value(), "input file")("lang", value(), "language")(
      "se", value(), "special edition")("websetuplink", "get a link for websetup")(
      "resolve_shortpath", value(), "path")("download", value(), "url")(
      "checkinstalldir", value(), "path")("assemblyversion", value(), "path")(
      "checkduplicatedsets", "check duplicated default sets")(
      "source_folder", value(), " source folder")("target_folder", value(), " target folder")(
      "dotnet_assembly_collect", "copy all .NET assembly dependencies to a sepecified folder")(
      "is_one_drive_shared_folder",
      "Check is given folder under a one drive shared folder. Use --folder option to "
      "specifiy the folder.")("generate_id_map", "generate id map file from Resource.h")(
      "generate_pnmu_map", "generate id map file from Popmnurs.h");
  return desc;
}

std::string OptionValue(const po::variables_map& vm, const char* name) {
  auto it = vm.find(name);
  // A flag, or an option without a stored value, reads as empty instead of throwing from
  // as<std::string>(). Every value option is declared as std::string, so the conversion matches.
  if (it == vm.end() || it->second.empty()) return std::string();
  return it->second.as<std::string>();
}

Parameters ReadParameters(const po::variables_map& vm) {
  Parameters p;
  // Each field stays empty when its option is missing, so the jobs can tell an absent value from a
  // given one only by emptiness.
  p.folder = OptionValue(vm, "folder");
  p.bfolder = OptionValue(vm, "bfolder");
  p.se = OptionValue(vm, "se");
  p.outfile = OptionValue(vm, "outfile");
  p.infile = OptionValue(vm, "infile");
  p.lang = OptionValue(vm, "lang");
  p.year = OptionValue(vm, "year");
  p.build = OptionValue(vm, "build");
  p.source_folder = OptionValue(vm, "source_folder");
  p.target_folder = OptionValue(vm, "target_folder");
  return p;
}

}  // namespace vorezuz
