// The maintenance jobs of Vorezuz, one per run, chosen by option.
#ifndef VOREZUZ_JOBS_H_
#define VOREZUZ_JOBS_H_

#include <boost/program_options.hpp>
#include <cstdint>
#include <optional>

namespace vorezuz {

// With "self_test" present: prints "###ok" and gives 0; else empty.
std::optional<int32_t> RunSelfTest(const boost::program_options::variables_map& vm);

// Tests the jobs in their fixed order and runs the first whose option is
// present; gives its exit code, -1 when none ran.
int RunJobs(const boost::program_options::variables_map& vm);

}  // namespace vorezuz

#endif  // VOREZUZ_JOBS_H_
