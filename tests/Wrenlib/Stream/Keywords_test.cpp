/*
 * Tests the keyword tables that turn a short key such as "T" or "LMP" into its index. The MEP and
 * item-classification tables hold 138 and 10 entries; a lookup matches exactly, case and trailing
 * spaces included, and returns -1 for any unknown key. Each domain's accessor returns the same
 * object on every call, and a freshly built table gives the same answers from eight threads at
 * once.
 */
#include "Wrenlib/Stream/Keywords.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/KeywordChecks.h"

using tessaron_test::CheckDense;
using tessaron_test::ExposedKeywords;

BOOST_AUTO_TEST_SUITE(StreamKeywordsTest)

BOOST_AUTO_TEST_CASE(TablesHoldTheirKeywordsAtTheirPositions) {
  // 138 entries end with LMP at index 137, and 10 entries end with CN at index 9.
  CheckDense(ExposedKeywords<TypesDll::MEP::Keywords>(), 138);
  CheckDense(ExposedKeywords<TypesDll::ItemClassification::Keywords>(), 10);
}

BOOST_AUTO_TEST_CASE(Indices) {
  struct Row {
    const Wrenlib::TML::KeywordsA& table;
    const char* key;
    int32_t index;
  };
  const auto& mep = Wrenlib::TML::MEPKeywords();
  const auto& ic = Wrenlib::TML::ItemClassificationKeywords();
  const Row rows[] = {
      {mep, "T", 0},     {mep, "I", 1},       {mep, "t", 29},     {mep, "i", 25},
      {mep, "cel", 19},  {mep, "E", 30},      {mep, "EL", 31},    {mep, "X_U", 57},
      {mep, "X_CL", 73}, {mep, "XC_P", 99},   {mep, "P_PP", 112}, {mep, "P_CO", 116},
      {mep, "CE", 118},  {mep, "bcIDs", 136}, {mep, "LMP", 137},  {mep, "", -1},
      {mep, "XYZ", -1},  {mep, "lmp", -1},    {mep, "T ", -1},    {ic, "cr", 0},
      {ic, "L", 1},      {ic, "y", 6},        {ic, "CN", 9},      {ic, "cn", -1},
      {ic, "T", -1},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("key \"" << row.key << "\"") {
      // Lookups are case-sensitive ("lmp" and "cn" are -1) and do not trim ("T " is -1).
      BOOST_TEST(row.table.GetIndex(std::string(row.key)) == row.index);
    }
  }
}

BOOST_AUTO_TEST_CASE(OneObjectPerDomain) {
  namespace TML = Wrenlib::TML;
  // Both calls return the same address, so each accessor hands out one shared table.
  BOOST_TEST(&TML::MEPKeywords() == &TML::MEPKeywords());
  BOOST_TEST(&TML::LinkerElementKeywords() == &TML::LinkerElementKeywords());
  // The tables whose lists Types holds answer through their objects here.
  BOOST_TEST(TML::LinkerElementKeywords().GetIndex(std::string("EL")) == 2);
  BOOST_TEST(TML::LightingPlanKeywords().GetIndex(std::string("LETS")) == 14);
  BOOST_TEST(TML::OpenersKeywords().GetIndex(std::string("WCA")) == 9);
  BOOST_TEST(TML::IpcKeywords().GetIndex(std::string("PID")) == 16);
}

BOOST_AUTO_TEST_CASE(ConcurrentFirstLookUpsAgree) {
  // Fresh tables, looked up from several threads at once.
  const TypesDll::MEP::Keywords table;
  std::vector<std::thread> threads;
  // The -2 start is no valid index sum, so a thread that never stored its result fails the check.
  std::vector<int> results(8, -2);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      int sum = 0;
      for (int n = 0; n < 1000; ++n) sum += table.GetIndex(std::string(t % 2 ? "LMP" : "i"));
      results[t] = sum;
    });
  }
  for (auto& thread : threads) thread.join();
  // Each of the 1000 lookups adds its index: 1000 × 137 = 137000 for "LMP" in odd threads and 1000
  // × 25 = 25000 for "i" in even ones.
  for (int t = 0; t < 8; ++t) BOOST_TEST(results[t] == (t % 2 ? 137000 : 25000));
}

BOOST_AUTO_TEST_SUITE_END()
