/*
 * Exercises OpenerElement and OpenerElementList. It covers initialize when fed the element's own
 * fields, normalizeDeg over ordinary and extreme angles, and how clear differs from initialize in
 * what it resets. It also checks that the list's load and save fail until the storage hooks exist,
 * and that afterwards they pass through to the fake host, which records each call.
 */
#include "Types/Elements/Openers.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Wrenlib/Stream/Stream.h"
#include "support/FakeHost.h"
#include "support/SelfReference.h"

namespace {

using tessaron_test::ElementStorageHooks;
using tessaron_test::FakeHost;
using TypesDll::Point_base;
using TypesDll::VELGUID;
using TypesDll::Openers::OpenerElement;
using TypesDll::Openers::OpenerElementList;

}  // namespace

BOOST_AUTO_TEST_SUITE(OpenersTest)

// The element's own points given back to initialize, turned round: each
// field takes the point as it was passed.
BOOST_AUTO_TEST_CASE(InitializeFromItsOwnPoints) {
  OpenerElement start;
  start.startPoint = Point_base{1, 2, 3};
  start.endPoint = Point_base{4, 5, 6};
  // Aliased and copied must agree field by field. Passing the element's own points by reference
  // must act exactly like passing copies of them.
  const auto [aliased, copied] = tessaron_test::WithPartAndWithCopy(
      start, [](const OpenerElement& e) -> const OpenerElement& { return e; },
      [](OpenerElement& e, const OpenerElement& points) {
        // The end and start are passed swapped, so start should become (4,5,6) and end (1,2,3). If
        // the fields were assigned in order straight from aliased references, end.x would come out
        // 4 instead of 1.
        e.initialize(points.endPoint, points.startPoint, 1.5, false, OpenerElement::Type(2), 30.0,
                     4, true);
      });
  BOOST_TEST(aliased.startPoint.x == 4.0);
  BOOST_TEST(aliased.endPoint.x == 1.0);
  BOOST_TEST(
      (aliased.startPoint.y == copied.startPoint.y && aliased.endPoint.z == copied.endPoint.z));
}

// Whole turns are removed and negatives wrap up into [0, 360). For example, -360030 is -1001*360 +
// 330, giving 330. A value 1e-6 short of a full turn is expected to snap to 0, while 359.99999,
// which is 1e-5 short, stays as it is.
BOOST_AUTO_TEST_CASE(NormalizeDeg) {
  const struct {
    double angle;
    double expected;
  } rows[] = {
      {0.0, 0.0},         {360.0, 0.0},           {720.0, 0.0},   {450.0, 90.0},
      {-270.0, 90.0},     {-90.0, 270.0},         {359.9, 359.9}, {359.999999, 0.0},
      {-0.000001, 0.0},   {359.99999, 359.99999}, {-360.0, 0.0},  {360030.0, 30.0},
      {-360030.0, 330.0},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("angle " << row.angle) {
      // The result is compared within 1e-9 rather than exactly, because 359.9 and 359.99999 are
      // not exact in binary.
      BOOST_TEST(std::fabs(OpenerElement::normalizeDeg(row.angle) - row.expected) < 1e-9);
    }
  }
}

BOOST_AUTO_TEST_CASE(NormalizeDegAnyAngle) {
  // Beyond 2^31 whole turns, infinities and NaN: no undefined conversion,
  // constant time, and a result in [0, 360) for every finite angle.
  const double huge[] = {7.8e11,
                         -7.8e11,
                         1e300,
                         -1e300,
                         std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(),
                         3092376453210.0};
  for (double angle : huge) {
    BOOST_TEST_CONTEXT("angle " << angle) {
      const double r = OpenerElement::normalizeDeg(angle);
      BOOST_TEST((r >= 0.0 && r < 360.0));
    }
  }
  // 360 * 2^33 + 90: far beyond 2^31 turns, reduced exactly.
  BOOST_TEST(OpenerElement::normalizeDeg(3092376453210.0) == 90.0);
  BOOST_TEST(std::isnan(OpenerElement::normalizeDeg(std::numeric_limits<double>::infinity())));
  BOOST_TEST(std::isnan(OpenerElement::normalizeDeg(-std::numeric_limits<double>::infinity())));
  BOOST_TEST(std::isnan(OpenerElement::normalizeDeg(std::nan(""))));
}

// initialize sets the eight values but must leave guid and stamp alone. clear resets everything,
// including identity.
BOOST_AUTO_TEST_CASE(ClearAndInitialize) {
  OpenerElement opener;
  opener.guid = VELGUID::generate();
  opener.stamp.value = 77;
  opener.initialize(Point_base{1, 2, 3}, Point_base{4, 5, 6}, 2.5, false, OpenerElement::Type(3),
                    1.5, 8, true);
  BOOST_TEST(opener.startPoint.y == 2.0);
  BOOST_TEST(opener.endPoint.z == 6.0);
  BOOST_TEST(opener.lValue == 2.5);
  BOOST_TEST(!opener.dFlag);
  BOOST_TEST(opener.type == 3);
  BOOST_TEST(opener.aoValue == 1.5);
  BOOST_TEST(opener.hlValue == 8);
  BOOST_TEST(opener.wcaFlag);
  BOOST_TEST(!opener.getGUID().empty());  // initialize keeps identity
  BOOST_TEST(opener.stamp.value == 77);

  opener.clear();
  BOOST_TEST(opener.getGUID().empty());
  BOOST_TEST(opener.stamp.value == 0);
  // initialize was given false, so this shows clear sets dFlag back to true rather than to zero.
  BOOST_TEST(opener.dFlag);
  BOOST_TEST(!opener.wcaFlag);
  BOOST_TEST(opener.lValue == 0.0);
  BOOST_TEST(opener.aoValue == 0.0);
  BOOST_TEST(opener.type == 0);
  BOOST_TEST(opener.hlValue == 0);
  for (const Point_base& p : {opener.startPoint, opener.endPoint}) {
    BOOST_TEST((p.x == 0.0 && p.y == 0.0 && p.z == 0.0));
  }
}

// Without the hooks, load and save answer false and never reach the host. That is why Calls()
// later holds only the two calls made with hooks in place.
BOOST_AUTO_TEST_CASE(LoadAndSaveThroughTheHost) {
  OpenerElementList list;
  BOOST_TEST(!list.load(1, "x", true, nullptr));
  BOOST_TEST(!list.save(1));
  BOOST_TEST(OpenerElementList::_fnHasAssignedOpenerElementPars == nullptr);

  ElementStorageHooks hooks;
  FakeHost& host = FakeHost::Get();
  BOOST_TEST(list.load(6, "x", true, nullptr));
  BOOST_TEST(host.LastObject() == static_cast<const void*>(&list));
  // The host's answer for save is forced to false, and save must pass that answer on.
  host.SetAnswer("SaveOpenerElementPars", false);
  BOOST_TEST(!list.save(7));
  // Each call is recorded by name with its numeric argument, in the order made.
  BOOST_TEST(host.Calls() ==
             (std::vector<std::string>{"LoadOpenerElementPars 6", "SaveOpenerElementPars 7"}));
}

BOOST_AUTO_TEST_SUITE_END()
