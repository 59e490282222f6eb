// Weak-pointer decoding guards: the per-thread scope depth, the two errors
// and the guarded scope's failure result, and the self-test case.
#include "Types/Base/Pointer.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/internal/PointerSelfTest.h"

using TypesDll::Pointer::dangling_ptr_error;
using TypesDll::Pointer::try_guard_violation;
using TypesDll::Pointer::TryScopeGuard;
using TypesDll::Pointer::WEAK_DECODE;
using TypesDll::Pointer::WEAK_DECODE_TRY;

// The guard depth is a per-thread counter, not a flag.
BOOST_AUTO_TEST_CASE(ScopeDepthIsPerThreadAndNests) {
  BOOST_TEST(!TryScopeGuard::inScope());
  {
    TryScopeGuard outer;
    BOOST_TEST(TryScopeGuard::inScope());
    bool otherThread = true;
    // A guard held on this thread is invisible to a fresh thread.
    std::thread([&] { otherThread = TryScopeGuard::inScope(); }).join();
    BOOST_TEST(!otherThread);
    {
      TryScopeGuard inner;
      BOOST_TEST(TryScopeGuard::inScope());
    }
    // The outer guard still counts after the inner one is destroyed.
    BOOST_TEST(TryScopeGuard::inScope());  // one destruction is not enough
  }
  BOOST_TEST(!TryScopeGuard::inScope());
}

BOOST_AUTO_TEST_CASE(DecodeOutsideScopeThrowsEvenForLiveObject) {
  auto object = std::make_shared<int>(7);
  std::weak_ptr<int> weak = object;
  // Decoding without a scope throws even though the object is alive, so the scope check comes
  // before any check of the pointer.
  BOOST_CHECK_EXCEPTION(WEAK_DECODE(weak), try_guard_violation, [](const try_guard_violation& e) {
    return std::string(e.what()) == "WEAK_DECODE used without WEAK_DECODE_TRY scope";
  });
  // Also on another thread while this one holds a guard.
  TryScopeGuard guard;
  bool violated = false;
  std::thread([&] {
    try {
      WEAK_DECODE(weak);
    } catch (const try_guard_violation&) {
      violated = true;
    }
  }).join();
  BOOST_TEST(violated);
}

BOOST_AUTO_TEST_CASE(DecodeInScope) {
  auto object = std::make_shared<int>(7);
  std::weak_ptr<int> weak = object;
  std::weak_ptr<int> empty;

  // WEAK_DECODE_TRY returns the body's value, or the given fallback when a decode inside the body
  // throws.
  BOOST_TEST(WEAK_DECODE_TRY([&] { return *WEAK_DECODE(weak); }, -1) == 7);
  BOOST_TEST(WEAK_DECODE_TRY([&] { return *WEAK_DECODE(empty); }, -1) == -1);
  // With a void body and no fallback, the result is a bool that tells whether the body finished.
  BOOST_TEST(WEAK_DECODE_TRY([&] { WEAK_DECODE(weak); }));
  BOOST_TEST(!WEAK_DECODE_TRY([&] { WEAK_DECODE(empty); }));
  // Any other standard error of the body is the failure result too.
  BOOST_TEST(!WEAK_DECODE_TRY([] { throw std::out_of_range("x"); }));
  BOOST_TEST(!TryScopeGuard::inScope());  // left, also by the errors

  // Once the last owner is gone, decoding inside a guard reports the dangling pointer rather than
  // a scope violation.
  object.reset();
  TryScopeGuard guard;
  BOOST_CHECK_EXCEPTION(WEAK_DECODE(weak), dangling_ptr_error, [](const dangling_ptr_error& e) {
    return std::string(e.what()) == "dangling weak_ptr";
  });
}

BOOST_AUTO_TEST_CASE(GuardLeftByUncaughtException) {
  struct NotStandard {};
  // An exception not derived from the standard ones passes straight through WEAK_DECODE_TRY
  // instead of becoming the failure result, yet the scope is still left.
  BOOST_CHECK_THROW(WEAK_DECODE_TRY([] { throw NotStandard(); }), NotStandard);
  BOOST_TEST(!TryScopeGuard::inScope());
}

BOOST_AUTO_TEST_CASE(SelfTestCasePasses) {
  // The self-test returns one entry per check, each with a pass flag and a message, in a fixed
  // order of four.
  const auto checks = TypesDll::Pointer::Test::Int64Cast();
  const std::vector<std::string> messages = {"Not init failed!", "Initialized failed!",
                                             "Decoding without try block failed!",
                                             "Source deleted failed!"};
  BOOST_REQUIRE(checks.size() == messages.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    BOOST_TEST(checks[i].passed, checks[i].message);
    BOOST_TEST(checks[i].message == messages[i]);
  }
  BOOST_TEST(!TryScopeGuard::inScope());
}
