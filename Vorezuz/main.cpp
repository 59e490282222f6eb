// Vorezuz: runs one maintenance job per invocation, chosen by command-line
// option, and reports through standard output and its exit code.
#include <boost/program_options.hpp>
#include <cstdio>
#include <exception>

#include "Vorezuz/Jobs.h"
#include "Vorezuz/Options.h"

namespace po = boost::program_options;

int main(int argc, char* argv[]) {
  po::options_description options = vorezuz::BuildOptionTable();
  try {
    po::variables_map vm;
    po::store(po::parse_command_line(argc, argv, options), vm);
    po::notify(vm);
    return vorezuz::RunJobs(vm);
  } catch (const std::exception& e) {
    std::printf("exception received: %s", e.what());
    return -1;
  }
}
