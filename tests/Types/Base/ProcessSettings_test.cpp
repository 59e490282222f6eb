/*
 * Tests the process-wide settings: the session id, the company name, the version check, the
 * developer-program flag and the edition flag. The session id is created lazily and kept once it
 * exists; while the GUID generator fails, each call tries again and returns an empty string.
 * Because creation happens once per process, the first two cases rely on running before anything
 * else asks for the id. A generator installed for testing and a global call counter let the first
 * case watch every attempt.
 */
#include "Types/Base/ProcessSettings.h"

#include <algorithm>
#include <atomic>
#include <boost/test/unit_test.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/Platform/internal/GuidGenerator.h"

// The session id is made once per process, so the cases that watch its
// creation come first, in this order.

namespace {

// Counts the attempts made by CountingFailingGenerator; two calls to getSessionID must give 2,
// which shows a failed attempt is not cached.
std::atomic<int> g_generator_calls{0};

// Reports failure without filling the 16 bytes.
bool CountingFailingGenerator(uint8_t (&)[16]) {
  ++g_generator_calls;
  return false;
}

// Sixty-four symbols carry 6 bits each, so the 22 characters checked below hold 132 bits, enough
// for 16 generator bytes.
bool IsCompactAlphabet(char c) {
  static const std::string alphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  return alphabet.find(c) != std::string::npos;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ProcessSettingsTest)

BOOST_AUTO_TEST_CASE(SessionIdStaysEmptyWhileTheGeneratorFailsAndIsRetried) {
  platform::SetGuidGeneratorForTesting(&CountingFailingGenerator);
  const std::string first = TypesDll::getSessionID();
  const std::string second = TypesDll::getSessionID();
  platform::SetGuidGeneratorForTesting(nullptr);

  BOOST_TEST(first.empty());
  BOOST_TEST(second.empty());
  BOOST_TEST(g_generator_calls.load() == 2);
}

BOOST_AUTO_TEST_CASE(ConcurrentFirstCallsAgreeOnOneSessionId) {
  constexpr int kThreads = 16;
  std::vector<std::string> ids(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&ids, &ready, i] {
      // A spin barrier: no thread calls getSessionID until all 16 have started, so they race on
      // the first creation.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      ids[static_cast<std::size_t>(i)] = TypesDll::getSessionID();
    });
  }
  for (auto& thread : threads) thread.join();

  const std::set<std::string> distinct(ids.begin(), ids.end());
  BOOST_TEST(distinct.size() == 1u);
  const std::string& id = ids.front();
  BOOST_TEST(id.size() == 22u);
  BOOST_TEST(std::all_of(id.begin(), id.end(), IsCompactAlphabet));
  // The id must also be accepted by VELGUID::generate.
  BOOST_TEST(!TypesDll::VELGUID::generate(id).empty());

  // Later calls, also with another generator in place, keep the id.
  platform::SetGuidGeneratorForTesting(&CountingFailingGenerator);
  // Once made, the id is kept even while a failing generator is installed.
  const std::string later = TypesDll::getSessionID();
  platform::SetGuidGeneratorForTesting(nullptr);
  BOOST_TEST(later == id);
  BOOST_TEST(TypesDll::getSessionID() == id);
}

BOOST_AUTO_TEST_CASE(CompanyName) {
  BOOST_TEST(TypesDll::getCompany() == "Velorin");
  BOOST_TEST((TypesDll::getCompanyW() == L"Velorin"));
  BOOST_TEST(TypesDll::getCompanyW().size() == 7u);
}

BOOST_AUTO_TEST_CASE(CheckVersionWantsOneAndTheProductYear) {
  // Only major 1 with year 2026 passes. The third argument does not matter for 0, -7 and 12345,
  // and swapping the first two fails.
  const struct {
    int major, year, third;
    bool expected;
  } rows[] = {
      {1, 2026, 0, true},  {1, 2026, -7, true}, {1, 2026, 12345, true}, {1, 2025, 0, false},
      {2, 2026, 0, false}, {0, 2026, 0, false}, {1, 2027, 0, false},    {2026, 1, 0, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("CheckVersion(" << row.major << ", " << row.year << ", " << row.third
                                       << ")") {
      BOOST_TEST(TypesDll::CheckVersion(row.major, row.year, row.third) == row.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(DeveloperProgramFlag) {
  // This assumes no earlier code in the process has set the flag.
  BOOST_TEST(!TypesDll::isDeveloperProgram());
  TypesDll::setDeveloperProgram(true);
  BOOST_TEST(TypesDll::isDeveloperProgram());
  // Seen by other threads.
  bool seen = false;
  std::thread([&seen] { seen = TypesDll::isDeveloperProgram(); }).join();
  BOOST_TEST(seen);
  // A change made on another thread is seen here after join.
  std::thread([] { TypesDll::setDeveloperProgram(false); }).join();
  BOOST_TEST(!TypesDll::isDeveloperProgram());
}

BOOST_AUTO_TEST_CASE(EditionFlagIsSet) { BOOST_TEST(TypesDll::_RV_EDITION); }

BOOST_AUTO_TEST_SUITE_END()
