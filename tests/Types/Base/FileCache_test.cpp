// The process-wide file cache over files of a scratch drive D:.
#include <sys/stat.h>
#include <sys/time.h>

#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/internal/FileSelfTest.h"
#include "support/MappedDrive.h"

using TypesDll::File;

namespace {

struct CacheFixture : tessaron_test::MappedDrive {
  // Writes the file and gives it the modification time `seconds`.
  void Write(const std::string& name, const std::string& bytes, long seconds) const {
    tessaron_test::WriteFileBytes(dir.File(name), bytes);
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(dir.File(name).c_str(), times);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FileCache, CacheFixture)

BOOST_AUTO_TEST_CASE(LoadsOnceAndSeesChanges) {
  std::string bytes("ab\0cd", 5);
  Write("f.bin", bytes, 1000000);
  std::uint64_t size = 99;
  const char* first = File::cached_load(L"D:\\f.bin", size);
  BOOST_REQUIRE(first != nullptr);
  BOOST_TEST(std::string(first, size) == bytes);
  BOOST_TEST(File::cached_load(L"D:\\f.bin") == bytes);
  // A hit hands out the same stored bytes; no new read happens.
  BOOST_TEST(File::cached_load(L"D:\\f.bin", size) == first);
  // Same time, new content: not seen (the time is the only test).
  Write("f.bin", "XXXXX", 1000000);
  BOOST_TEST(File::cached_load(L"D:\\f.bin") == bytes);
  // A new time: read again.
  Write("f.bin", "new content", 1000005);
  BOOST_TEST(File::cached_load(L"D:\\f.bin") == "new content");
  BOOST_TEST(File::cached_load(L"D:\\f.bin", size) != nullptr);
  BOOST_TEST(size == 11u);
}

BOOST_AUTO_TEST_CASE(MissingEmptyAndDeletedFiles) {
  std::uint64_t size = 7;
  BOOST_TEST(File::cached_load(L"c:\\1\\ilyennincs").empty());
  BOOST_TEST(File::cached_load(L"D:\\missing", size) == nullptr);
  BOOST_TEST(size == 7u);  // untouched
  Write("empty", "", 2000000);
  BOOST_TEST(File::cached_load(L"D:\\empty", size) == nullptr);
  BOOST_TEST(size == 0u);
  BOOST_TEST(File::cached_load(L"D:\\empty").empty());
  Write("gone", "here", 3000000);
  BOOST_TEST(File::cached_load(L"D:\\gone") == "here");
  ::unlink(dir.File("gone").c_str());
  size = 7;
  BOOST_TEST(File::cached_load(L"D:\\gone", size) == nullptr);
  BOOST_TEST(size == 7u);
  // A new file of that name is read afresh, even with the old time.
  Write("gone", "back", 3000000);
  BOOST_TEST(File::cached_load(L"D:\\gone") == "back");
}

BOOST_AUTO_TEST_CASE(KeyedByTheExactName) {
  Write("Case.txt", "upper", 4000000);
  Write("case.txt", "lower", 4000000);
  BOOST_TEST(File::cached_load(L"D:\\Case.txt") == "upper");
  BOOST_TEST(File::cached_load(L"D:\\case.txt") == "lower");
  BOOST_TEST(File::cached_load(L"D:\\CASE.TXT").empty());
}

BOOST_AUTO_TEST_CASE(ManyThreads) {
  Write("shared.txt", std::string(100000, 's'), 5000000);
  std::vector<std::thread> threads;
  std::vector<int> good(8, 0);
  for (std::size_t i = 0; i < good.size(); ++i) {
    threads.emplace_back([&good, i] {
      for (int round = 0; round < 50; ++round) {
        if (File::cached_load(L"D:\\shared.txt").size() == 100000u) ++good[i];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : good) BOOST_TEST(count == 50);
}

BOOST_AUTO_TEST_CASE(SelfTestCaseWithTheRealCache) {
  Write("vector_hibas.txt", std::string("line\0bytes\n", 11), 6000000);
  auto checks = TypesDll::FileSelfTest::CachedLoad(
      L"D:\\vector_hibas.txt", [](const std::wstring& path) { return File::cached_load(path); });
  BOOST_TEST(checks.size() > 1u);
  for (const auto& check : checks) BOOST_TEST(check.passed, check.message);
}

BOOST_AUTO_TEST_SUITE_END()
