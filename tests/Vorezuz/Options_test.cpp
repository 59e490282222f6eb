// The option table of Vorezuz: its caption, and every option in declared
// order with its description and kind.
#include "Vorezuz/Options.h"

#include <boost/program_options.hpp>
#include <boost/test/unit_test.hpp>
#include <sstream>
#include <string>

// Fetches the table from BuildOptionTable and checks each option by position: its long name, its
// exact description and its token bounds. It then checks that the printed help starts with the
// caption. Counts and indices are compared directly, so adding, removing or reordering an option
// means editing expected in the same order.
BOOST_AUTO_TEST_CASE(OptionsInDeclaredOrder) {
  const struct {
    const char* name;
    // True marks an option that takes an argument; false marks a bare flag.
    bool value;
    // Descriptions are compared byte for byte, so the leading spaces in entries such as " source
    // folder", and the spelling of each text, are part of what is checked.
    const char* description;
  } expected[] = {
      {"help", false, "produce help message"},
      {"self_test", false, "Testing the tool can run or not. The correct result is ###ok"},
      {"logfile", true, "log file path"},
      {"process", true, "regex"},
      {"ignorecase", true, "yes or no"},
      {"mattest", false, "do material texture test"},
      {"mattesttemplate", false, "do material texture test"},
      {"templatecrc", false, "create crc sum from template files"},
      {"crc", true, "create crc sum from files"},
      {"folder", true, " a folder name for material texture tests"},
      {"bfolder", true, " a bumpmap texture folder for material texture tests"},
      {"year", true, "product year"},
      {"build", true, "product build number"},
      {"dotnet", true, "Check .NET core is installed"},
      {"test_dll", false, "Check TSDOTNet2Dll.dll is registered correctly"},
      {"test_dialogsdll", false, "Check TSDOTNETDialogsDllxxxx.dll is registered correctly"},
      {"install", true, "status"},
      {"outfile", true, "output file"},
      {"infile", true, "input file"},
      {"lang", true, "language"},
      {"se", true, "special edition"},
      {"websetuplink", false, "get a link for websetup"},
      {"resolve_shortpath", true, "path"},
      {"download", true, "url"},
      {"checkinstalldir", true, "path"},
      {"assemblyversion", true, "path"},
      {"checkduplicatedsets", false, "check duplicated default sets"},
      {"source_folder", true, " source folder"},
      {"target_folder", true, " target folder"},
      {"dotnet_assembly_collect", false,
       "copy all .NET assembly dependencies to a sepecified folder"},
      {"is_one_drive_shared_folder", false,
       "Check is given folder under a one drive shared folder. Use --folder option to specifiy "
       "the folder."},
      {"generate_id_map", false, "generate id map file from Resource.h"},
      {"generate_pnmu_map", false, "generate id map file from Popmnurs.h"},
  };
  const boost::program_options::options_description table = vorezuz::BuildOptionTable();
  const auto& options = table.options();
  // REQUIRE stops the test on a count mismatch, so the loop below never indexes past either array.
  BOOST_TEST_REQUIRE(options.size() == std::size(expected));
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Failures are labelled with a 1-based position and the expected name, for example "option 3
    // logfile".
    BOOST_TEST_CONTEXT("option " << i + 1 << " " << expected[i].name) {
      BOOST_TEST(options[i]->long_name() == expected[i].name);
      BOOST_TEST(options[i]->description() == expected[i].description);
      // A value option takes exactly one text, a flag none.
      BOOST_TEST(options[i]->semantic()->min_tokens() == (expected[i].value ? 1u : 0u));
      // Checking both bounds also rejects values that are implicit (minimum 0, maximum 1) or
      // multitoken (maximum above 1) in Boost.Program_options.
      BOOST_TEST(options[i]->semantic()->max_tokens() == (expected[i].value ? 1u : 0u));
    }
  }
  std::ostringstream help;
  // Streaming an options_description prints its caption, then ":\n", then the options.
  help << table;
  // An rfind at position 0 only tests the prefix, so the caption must be "Allowed options" and the
  // option lines that follow are not checked here.
  BOOST_TEST(help.str().rfind("Allowed options:\n", 0) == 0u);
}
