// The bodies of the self-test suite "TypesDll_File": every check holds on a
// sound build, and the data-file case reports what is missing or wrong.
#include "Types/Base/internal/FileSelfTest.h"

#include <boost/test/unit_test.hpp>
#include <map>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "support/Scratch.h"

namespace FST = TypesDll::FileSelfTest;

namespace {

void ExpectAllPass(const std::vector<FST::Check>& checks) {
  BOOST_TEST(!checks.empty());
  for (const FST::Check& check : checks) BOOST_TEST(check.passed, check.message);
}

// A stand-in for the file cache: reads the file each time, counting calls.
struct CountingLoader {
  std::map<std::wstring, int> calls;
  std::string corrupt_after;  // appended from the third call on
  std::string operator()(const std::wstring& path) {
    int n = ++calls[path];
    std::string text;
    TypesDll::File::load_file(path, text);
    return n >= 3 ? text + corrupt_after : text;
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(FileSelfTest)

BOOST_AUTO_TEST_CASE(PathCasesPass) {
  ExpectAllPass(FST::HasExtension());
  ExpectAllPass(FST::IsFilePointsTo());
  ExpectAllPass(FST::IsAbsolutePath());
  ExpectAllPass(FST::MakeRelativePath());
}

BOOST_AUTO_TEST_CASE(CachedLoadComparesFourRounds) {
  tessaron_test::ScratchDir dir;
  tessaron_test::WriteFileBytes(dir.File("vector_hibas.txt"), std::string("line\0bytes\n", 11));
  std::wstring data_file = platform::FromNativePathW(dir.File("vector_hibas.txt"));

  CountingLoader loader;
  ExpectAllPass(FST::CachedLoad(data_file, std::ref(loader)));
  BOOST_TEST(loader.calls[data_file] == 4);
  BOOST_TEST(loader.calls[L"c:\\1\\ilyennincs"] == 1);

  CountingLoader corrupting;
  corrupting.corrupt_after = "!";
  int failed = 0;
  for (const FST::Check& check : FST::CachedLoad(data_file, std::ref(corrupting))) {
    if (!check.passed) ++failed;
  }
  BOOST_TEST(failed == 4);  // length and content, in rounds 3 and 4
}

BOOST_AUTO_TEST_CASE(MissingDataFileIsReported) {
  CountingLoader loader;
  std::vector<FST::Check> checks =
      FST::CachedLoad(L"C:\\no\\such\\vector_hibas.txt", std::ref(loader));
  BOOST_REQUIRE(checks.size() == 2u);
  BOOST_TEST(checks[0].passed);
  BOOST_TEST(!checks[1].passed);
  BOOST_TEST(checks[1].message == "Missing data file: vector_hibas.txt");

  std::vector<FST::Check> no_cache = FST::CachedLoad(L"C:\\x", nullptr);
  BOOST_REQUIRE(no_cache.size() == 1u);
  BOOST_TEST(!no_cache[0].passed);
}

BOOST_AUTO_TEST_SUITE_END()
