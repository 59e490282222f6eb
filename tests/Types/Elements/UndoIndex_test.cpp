/*
 * Checks the undo index: that copying and clearing an IRecord touch its sixteen data bytes, that a
 * Manager passes step, step-finished and check events to its stacks ordered by identifier bytes,
 * and how it files, finds and copies stacks. LoggingStack appends each event it gets to one shared
 * log, so a single comparison shows the order across all stacks. HostManager re-declares addStack
 * and for_each as public so the tests can file stacks and reach them.
 */
#include "Types/Elements/UndoIndex.h"

#include <boost/test/unit_test.hpp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using TypesDll::VELGUID;
using TypesDll::dbIndex::IRecord;
using TypesDll::dbIndex::IRecordStack;
using TypesDll::dbIndex::Manager;
using TypesDll::dbIndex::UndoHistory;

// Only bytes 0 and 15 are set, the two places where the tests' identifiers differ.
VELGUID Id(uint8_t first, uint8_t last = 0) {
  VELGUID id;
  id.data[0] = first;
  id.data[15] = last;
  return id;
}

// A stack that writes every event it gets into a shared log.
struct LoggingStack : IRecordStack {
  LoggingStack(const VELGUID& id, std::string tag, std::vector<std::string>& log,
               bool answer = true)
      : tag(std::move(tag)), log(log), answer(answer) {
    // identifier belongs to the base, so it is assigned in the body rather than in the initializer
    // list.
    identifier = id;
  }
  void onUndoStepFinished(int32_t step, const UndoHistory& history) override {
    // Notes whether the history passed in is the very object the test expects.
    log.push_back(tag + " finished " + std::to_string(step) +
                  (&history == expected_history ? " history" : " other"));
  }
  void onUndoStep(int32_t step) override { log.push_back(tag + " step " + std::to_string(step)); }
  bool onCheckItem(int32_t item) override {
    log.push_back(tag + " check " + std::to_string(item));
    return answer;
  }

  std::string tag;
  // Held by reference, so the log must outlive the stack.
  std::vector<std::string>& log;
  bool answer;
  const UndoHistory* expected_history = nullptr;
};

// A host's manager: files its stacks itself.
struct HostManager : Manager {
  using Manager::addStack;
  using Manager::for_each;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(UndoIndexTest)

BOOST_AUTO_TEST_CASE(RecordClearAndCopyTouchTheSixteenBytesOnly) {
  IRecord a;
  std::memset(a.data, 0xAB, sizeof a.data);
  IRecord b;
  b = a;
  BOOST_TEST(std::memcmp(a.data, b.data, 16) == 0);
  a.clear();
  for (uint8_t byte : a.data) BOOST_TEST(byte == 0);
  // b keeps its copy of the bytes after a is cleared.
  BOOST_TEST(b.data[15] == 0xAB);
}

BOOST_AUTO_TEST_CASE(EventsReachTheStacksInIdentifierOrder) {
  std::vector<std::string> log;
  HostManager manager;
  // Filed out of order; byte order of the identifiers decides, first byte
  // first, as unsigned.
  manager.addStack(std::make_shared<LoggingStack>(Id(0x80), "high", log));
  manager.addStack(std::make_shared<LoggingStack>(Id(0x01, 0xFF), "low", log));
  manager.addStack(std::make_shared<LoggingStack>(Id(0x01, 0x02), "lowest", log, false));

  manager.onUndoStep(4);
  const UndoHistory* history = reinterpret_cast<const UndoHistory*>(&log);
  manager.for_each([history](IRecordStack& stack) {
    static_cast<LoggingStack&>(stack).expected_history = history;
  });
  manager.onUndoStepFinished(5, *history);
  // Every stack is asked, also after one said false.
  BOOST_TEST(!manager.onCheckItem(6));
  BOOST_TEST(log == (std::vector<std::string>{"lowest step 4", "low step 4", "high step 4",
                                              "lowest finished 5 history", "low finished 5 history",
                                              "high finished 5 history", "lowest check 6",
                                              "low check 6", "high check 6"}));

  Manager empty;
  BOOST_TEST(empty.empty());
  // With no stacks to answer, the check passes.
  BOOST_TEST(empty.onCheckItem(1));
  BOOST_CHECK_THROW(manager.for_each(std::function<void(IRecordStack&)>()), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(FilingAndLookUp) {
  std::vector<std::string> log;
  HostManager manager;
  auto first = std::make_shared<LoggingStack>(Id(7), "first", log);
  auto second = std::make_shared<LoggingStack>(Id(7), "second", log);
  manager.addStack(first);
  manager.addStack(second);
  // Two stacks share identifier 7; the look-up gives the one filed first, and an unknown
  // identifier throws.
  BOOST_TEST(manager.getStack(Id(7)) == first);
  BOOST_CHECK_THROW(manager.getStack(Id(8)), std::exception);
  manager.createStacks();
  BOOST_TEST(!manager.empty());

  // Copies share the stacks; clearing one leaves the other's in place.
  Manager copy;
  copy = manager;
  manager.clear();
  BOOST_TEST(manager.empty());
  // The copy still hands back the same stack object.
  BOOST_TEST(copy.getStack(Id(7)) == first);
  BOOST_CHECK_THROW(manager.getStack(Id(7)), std::exception);
}

BOOST_AUTO_TEST_SUITE_END()
