/*
 * Checks the keyword tables that map record keys to indices. A table lists its keywords in Init,
 * GetIndex fills a map from it on the first look-up, and GetIndex then answers the index or -1.
 * Exposed and CountingTable derive from tables: Exposed shows map_, and CountingTable also counts
 * and can break Init. This lets the cases check that the fill happens once, even with racing
 * threads, and that a failed fill leaves nothing behind.
 */
#include "Types/Elements/KeywordTable.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Types/Elements/ElementKeywords.h"

namespace {

// A table with its map in view, for counting what Init stored.
template <class Table>
class Exposed : public Table {
 public:
  using Table::map_;
};

// A table that counts its Init calls and can be told to fail in them.
class CountingTable : public Wrenlib::TML::KeywordsA {
 public:
  // Init is const and changes only the mutable members, so a const table can fill itself.
  void Init() const override {
    ++calls;
    static const char* const kKeys[] = {"a", "b", "c"};
    if (fail_after_first_key) {
      // Stores only the first key before throwing, so the test can see whether a partial map
      // survives.
      Insert(kKeys, 1);
      throw std::bad_alloc();
    }
    Insert(kKeys);
  }
  // Atomic so that the count stays exact if Init were entered from several threads at once.
  mutable std::atomic<int> calls{0};
  mutable bool fail_after_first_key = false;
  using KeywordsA::map_;
};

// Every index from 0 to size-1 occurs once: no keyword was listed twice.
template <class Table>
void CheckDense(const Exposed<Table>& table, std::size_t size) {
  // The empty key only triggers the first fill before map_ is read.
  table.GetIndex(std::string());
  BOOST_TEST(table.map_.size() == size);
  std::set<int32_t> indices;
  for (const auto& entry : table.map_) indices.insert(entry.second);
  BOOST_TEST(indices.size() == size);
  BOOST_TEST(*indices.begin() == 0);
  // With size distinct values, a smallest of 0 and a largest of size-1 mean that every index in
  // between occurs once.
  BOOST_TEST(*indices.rbegin() == static_cast<int32_t>(size - 1));
}

}  // namespace

BOOST_AUTO_TEST_SUITE(KeywordTableTest)

BOOST_AUTO_TEST_CASE(TablesHoldTheirKeywordsAtTheirPositions) {
  CheckDense(Exposed<LinkerElement::Keywords>(), 117);
  CheckDense(Exposed<TypesDll::Ipc::Keywords>(), 17);
  CheckDense(Exposed<TypesDll::LightingPlan::Keywords>(), 15);
  CheckDense(Exposed<TypesDll::Openers::Keywords>(), 10);
  CheckDense(Exposed<Wrenlib::Net::Keywords>(), 17);
}

BOOST_AUTO_TEST_CASE(Indices) {
  const LinkerElement::Keywords linker;
  const TypesDll::Ipc::Keywords ipc;
  const TypesDll::LightingPlan::Keywords lighting;
  const TypesDll::Openers::Keywords openers;
  const Wrenlib::Net::Keywords net;
  const struct {
    const Wrenlib::TML::KeywordsA& table;
    const char* key;
    int32_t index;
  } rows[] = {
      {linker, "cel", 0},     {linker, "ce", 1},       {linker, "EL", 2},
      {linker, "E", 3},       {linker, "TLOCK", 23},   {linker, "SID", 75},
      {linker, "MOFD", 94},   {linker, "LSRT", 116},   {linker, "el", -1},
      {ipc, "I", 0},          {ipc, "R", 6},           {ipc, "SEQ", 10},
      {ipc, "PID", 16},       {ipc, "pid", -1},        {lighting, "E", 0},
      {lighting, "LLTSG", 6}, {lighting, "LCLSi", 7},  {lighting, "LSPLSi", 11},
      {lighting, "LETS", 14}, {lighting, "LCLSI", -1}, {openers, "RAS", 0},
      {openers, "D", 4},      {openers, "I", 6},       {openers, "WCA", 9},
      {net, "PWD", 0},        {net, "Fl", 7},          {net, "Ol", 8},
      {net, "fl", -1},        {net, "P", 12},          {net, "V", 16},
      {net, "", -1},          {net, "VV", -1},         {ipc, "I ", -1},
  };
  // Keys are case-sensitive ("el" against "EL"), are not trimmed ("I "), and an empty key is not
  // found.
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("key \"" << row.key << "\"") {
      BOOST_TEST(row.table.GetIndex(std::string(row.key)) == row.index);
    }
  }
}

BOOST_AUTO_TEST_CASE(LooksUpTextInPlace) {
  const TypesDll::Ipc::Keywords ipc;
  const std::string record = "{SEQ:1}7";
  // The pointer-and-length form reads exactly that many characters from inside a larger text, with
  // no terminator needed.
  BOOST_TEST(ipc.GetIndex(record.data() + 1, 3) == 10);
  BOOST_TEST(ipc.GetIndex(record.data() + 1, 2) == -1);  // "SE"
  BOOST_TEST(ipc.GetIndex(record.data() + 1, 1) == 3);   // "S"
  const char with_zero[] = {'I', '\0'};
  // A length of 2 takes in the NUL byte, so the key does not equal "I".
  BOOST_TEST(ipc.GetIndex(with_zero, 2) == -1);
}

BOOST_AUTO_TEST_CASE(RecordCharacters) {
  const TypesDll::Openers::Keywords openers;
  BOOST_TEST(openers.GetOpenChar() == '{');
  BOOST_TEST(openers.GetCloseChar() == '}');
}

BOOST_AUTO_TEST_CASE(FirstLookUpFillsOnce) {
  CountingTable table;
  BOOST_TEST(table.map_.empty());
  BOOST_TEST(table.GetIndex(std::string("b")) == 1);
  BOOST_TEST(table.GetIndex(std::string("z")) == -1);
  BOOST_TEST(table.GetIndex(std::string("c")) == 2);
  BOOST_TEST(table.calls == 1);
}

BOOST_AUTO_TEST_CASE(InitDoesNotClear) {
  Exposed<TypesDll::Openers::Keywords> table;
  table.map_.emplace("X", 42);
  // Calling Init directly twice adds the ten keywords next to "X" without clearing it, and the
  // repeated keys are not stored twice.
  table.Init();
  table.Init();
  BOOST_TEST(table.map_.size() == 11u);
  BOOST_TEST(table.map_.at("X") == 42);
  BOOST_TEST(table.map_.at("WCA") == 9);
  // A map that is not empty is taken as filled.
  BOOST_TEST(table.GetIndex(std::string("X")) == 42);
}

BOOST_AUTO_TEST_CASE(ConcurrentFirstLookUpsFillOnce) {
  for (int round = 0; round < 20; ++round) {
    CountingTable table;
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Six threads are released together by go, so that several first look-ups race; twenty rounds
    // vary the timing.
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&, t] {
        while (!go) std::this_thread::yield();
        // Thread t looks up 'a' + t % 3, whose index is t % 3.
        const char key[] = {static_cast<char>('a' + t % 3), '\0'};
        for (int i = 0; i < 200; ++i) {
          if (table.GetIndex(std::string(key)) != t % 3) ++wrong;
        }
      });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    BOOST_TEST(table.calls == 1);
    BOOST_TEST(wrong == 0);
  }
}

BOOST_AUTO_TEST_CASE(FailedFillLeavesNoPartialTable) {
  CountingTable table;
  table.fail_after_first_key = true;
  // The exception leaves GetIndex unchanged, and the one key already inserted is gone afterwards.
  BOOST_CHECK_THROW(table.GetIndex(std::string("b")), std::bad_alloc);
  BOOST_TEST(table.map_.empty());
  table.fail_after_first_key = false;
  BOOST_TEST(table.GetIndex(std::string("c")) == 2);
  // The next look-up runs Init again and succeeds, so a failed fill does not mark the table as
  // filled.
  BOOST_TEST(table.calls == 2);
}

BOOST_AUTO_TEST_SUITE_END()
