// The zip fuzz target's archive file: it lies in the system's temporary
// folder (TMPDIR) while the target runs and is gone when the process ends.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ForkedProcesses.h"
#include "support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = boost::filesystem;

BOOST_AUTO_TEST_CASE(ArchiveLiesInTheTemporaryFolderAndGoesAtExit) {
  tessaron_test::ScratchDir temp;
  tessaron_test::ScratchDir work;
  tessaron_test::WriteFileBytes(work.File("kept"), "x");
  // The target keeps its archive for the life of the process, so a child
  // runs it and ends through exit(), as a fuzzer does.
  const pid_t pid = tessaron_test::SpawnChild([&temp, &work] {
    if (::setenv("TMPDIR", temp.path().c_str(), 1) != 0 || ::chdir(work.path().c_str()) != 0)
      return 10;
    const std::string empty_archive("PK\x05\x06" + std::string(18, '\0'));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(empty_archive.data()),
                           empty_archive.size());
    int archives = 0;
    for (const auto& entry : fs::directory_iterator(temp.path())) {
      if (entry.path().filename().string().rfind("zip_file_fuzz-", 0) != 0) return 11;
      ++archives;
    }
    if (archives != 1) return 12;
    std::exit(0);
  });
  BOOST_TEST(tessaron_test::WaitExit(pid) == 0);
  BOOST_TEST(fs::is_empty(temp.path()));
  BOOST_TEST(fs::exists(work.File("kept")));
}
