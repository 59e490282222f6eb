// The command line of Vorezuz: the option table and the parameter values
// that the jobs read.
#ifndef VOREZUZ_OPTIONS_H_
#define VOREZUZ_OPTIONS_H_

#include <boost/program_options.hpp>
#include <string>

namespace vorezuz {

// The options in their declared order, under the caption "Allowed options".
boost::program_options::options_description BuildOptionTable();

// The values of the parameter options, each empty when its option is absent.
struct Parameters {
  std::string folder;
  std::string bfolder;
  std::string se;
  std::string outfile;
  std::string infile;
  std::string lang;
  std::string year;
  std::string build;
  std::string source_folder;
  std::string target_folder;
};

Parameters ReadParameters(const boost::program_options::variables_map& vm);

// The value of a value option, empty when it is absent.
std::string OptionValue(const boost::program_options::variables_map& vm, const char* name);

}  // namespace vorezuz

#endif  // VOREZUZ_OPTIONS_H_
