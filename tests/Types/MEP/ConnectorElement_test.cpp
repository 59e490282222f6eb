/*
 * Exercises ConnectorElement through a small subclass that makes its two protected rules public,
 * plus helpers that build connectors with a chosen direction or with three points forming a right
 * triangle. The cases cover initalize when its arguments are the connector's own fields, the
 * direction pairing table, the domain, profile and system-type checks, the plane area bound, the
 * radius fallback, transform, clear and regenrateGUID. Each case builds fresh connectors, so no
 * state carries from one case to the next.
 */
#include "Types/MEP/ConnectorElement.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Elements/PropertySet.h"
#include "Types/Elements/Transform.h"
#include "support/SelfReference.h"

namespace {

using TypesDll::Point_base;
using TypesDll::Transf_base;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::Direction;
using TypesDll::MEP::Domain;
using TypesDll::MEP::ProfileType;
using TypesDll::MEP::SystemTypes;

// A connector that exposes the protected rules.
class Connector : public ConnectorElement {
 public:
  // Built with a default VELGUID; the cases that need an identity call regenrateGUID themselves.
  Connector() : ConnectorElement(VELGUID()) {}
  using ConnectorElement::isConnectionEnabledByDirection;
  using ConnectorElement::isValidPlane;
};

// The int is cast straight to Direction, so the table can also feed values such as -1 and 4.
Connector WithDirection(int direction) {
  Connector c;
  c.direction = Direction(direction);
  return c;
}

// The origin is at zero, the x-axis point at (leg_x, 0, 0) and the y-axis point at (0, leg_y, 0),
// so the area is leg_x * leg_y / 2: for example 0.01 and 0.002 give 1e-5.
Connector Triangle(double leg_x, double leg_y) {
  Connector c;
  c.initalize(Point_base{0, 0, 0}, Point_base{leg_x, 0, 0}, Point_base{0, leg_y, 0});
  return c;
}

// Exact comparison; the cases only use it where the expected coordinates come out exactly, as in
// the integer transform below.
bool SamePoint(const Point_base& a, const Point_base& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ConnectorElementTest)

// The connector's own points given back to initalize in another order:
// each field takes the point as it was passed.
BOOST_AUTO_TEST_CASE(InitalizeFromItsOwnPoints) {
  using Points = Point_base Connector::*;
  // Pointers to members let each row name which of the connector's own fields goes to which
  // argument, including a row that passes the x axis twice.
  const Points origin = &Connector::origin;
  const Points x_axis = &Connector::xAxisPoint;
  const Points y_axis = &Connector::yAxisPoint;
  const struct {
    const char* what;
    Points first, second, third;
  } rows[] = {
      {"x axis, origin, y axis", x_axis, origin, y_axis},
      {"y axis, x axis, origin", y_axis, x_axis, origin},
      {"origin, y axis, x axis", origin, y_axis, x_axis},
      {"x axis, x axis, origin", x_axis, x_axis, origin},
  };
  Connector start;
  start.initalize(Point_base{1, 1, 1}, Point_base{2, 2, 2}, Point_base{3, 3, 3});
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      // The part handed over is the connector itself, so one run reads its arguments from the
      // object it is writing and the other reads them from a copy; the checks below require both
      // runs to end with the same three points.
      const auto [aliased, copied] = tessaron_test::WithPartAndWithCopy(
          start, [](const Connector& c) -> const Connector& { return c; },
          [&row](Connector& c, const Connector& points) {
            c.initalize(points.*row.first, points.*row.second, points.*row.third);
          });
      BOOST_TEST(SamePoint(aliased.origin, copied.origin));
      BOOST_TEST(SamePoint(aliased.xAxisPoint, copied.xAxisPoint));
      BOOST_TEST(SamePoint(aliased.yAxisPoint, copied.yAxisPoint));
    }
  }
}

// The table shows the rule: 1 pairs with 2 but not with itself, 0 pairs with 0 and 3 but not with
// 1 or 4, 3 pairs with 0, 3 and 4, and 4 does not pair with itself or with 0.
BOOST_AUTO_TEST_CASE(DirectionRule) {
  const struct {
    int a;
    int b;
    bool pairs;
  } rows[] = {
      {1, 1, false}, {1, 2, true},  {2, 1, true},  {2, 2, false}, {0, 0, true},
      {0, 1, false}, {1, 0, false}, {0, 3, true},  {3, 0, true},  {3, 3, true},
      {4, 3, true},  {3, 4, true},  {4, 4, false}, {4, 0, false}, {-1, 2, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.a << " with " << row.b) {
      const Connector a = WithDirection(row.a);
      const Connector b = WithDirection(row.b);
      BOOST_TEST(a.isConnectionEnabledByDirection(b) == row.pairs);
      // Both connectors differ only in direction, so the full check with profiles must give the
      // same answer as the direction rule alone.
      BOOST_TEST(a.isConnectionEnabled(b, true) == row.pairs);
    }
  }
}

BOOST_AUTO_TEST_CASE(ConnectionNeedsEqualDomainsProfilesAndTypes) {
  Connector a;
  a.domain = Domain(2);
  a.profileType = ProfileType(1);
  a.systemType = SystemTypes::Sanitary;
  // The copy matches a in every field, so the first check must pass.
  Connector b = a;
  BOOST_TEST(a.isConnectionEnabled(b, true));

  b.profileType = ProfileType(0);
  BOOST_TEST(a.isConnectionEnabled(b, false));  // profiles compared only on request
  BOOST_TEST(!a.isConnectionEnabled(b, true));

  b = a;
  b.systemType = SystemTypes::Vent;
  // A different system type refuses the connection even when profiles are not compared.
  BOOST_TEST(!a.isConnectionEnabled(b, false));

  // Electrical and conduit are different domains here.
  a.domain = Domain(0);
  b = a;
  b.domain = Domain(5);
  BOOST_TEST(!a.isConnectionEnabled(b, false));
}

// The bound lies above 5e-6 and at or below 1e-5, the areas of the first two triangles.
BOOST_AUTO_TEST_CASE(PlaneNeedsAnAreaAboveTheBound) {
  BOOST_TEST(!Triangle(0.01, 0.001).isValidPlane());  // area 5e-6
  BOOST_TEST(Triangle(0.01, 0.002).isValidPlane());   // area 1e-5
  BOOST_TEST(Triangle(1, 1).isValidPlane());
  Connector line;
  // Collinear points span no area, so they are not a plane.
  line.initalize(Point_base{0, 0, 0}, Point_base{1, 1, 1}, Point_base{2, 2, 2});
  BOOST_TEST(!line.isValidPlane());
  BOOST_TEST(!Connector().isValidPlane());
}

// Until setRadius is called, getRadius is half the width (100 gives 50). After that the explicit
// value holds, even when the width changes to 500.
BOOST_AUTO_TEST_CASE(RadiusIsExplicitOrHalfTheWidth) {
  Connector c;
  c.setWidth(100);
  BOOST_TEST(!c.hasRadius());
  BOOST_TEST(c.getRadius() == 50.0);
  c.setRadius(30);
  BOOST_TEST(c.hasRadius());
  BOOST_TEST(c.getRadius() == 30.0);
  c.setWidth(500);
  BOOST_TEST(c.getRadius() == 30.0);
}

BOOST_AUTO_TEST_CASE(TransformMapsThePointsOnly) {
  Connector c = Triangle(1, 1);
  c.setWidth(2);
  c.setHeight(3);
  // Read as rows of a 3x4 matrix, the entries give x' = -y + 1 and y' = x + 2, with z gaining 3.
  // The x-axis point (1, 0, 0) therefore goes to (1, 3, 3) and the y-axis point (0, 1, 0) goes to
  // (0, 2, 3).
  Transf_base t;  // a quarter turn about z, then a shift by (1, 2, 3)
  t.m[0] = 0;
  t.m[1] = -1;
  t.m[4] = 1;
  t.m[5] = 0;
  t.m[3] = 1;
  t.m[7] = 2;
  t.m[11] = 3;
  c.transform(t);
  BOOST_TEST(SamePoint(c.getOrigin(), Point_base{1, 2, 3}));
  BOOST_TEST(SamePoint(c.getXAxis(), Point_base{1, 3, 3}));
  BOOST_TEST(SamePoint(c.getYAxis(), Point_base{0, 2, 3}));
  // Width and height are sizes, not points, so transform leaves them as they were.
  BOOST_TEST(c.getWidth() == 2.0);
  BOOST_TEST(c.getHeight() == 3.0);
  BOOST_TEST(c.isValidPlane());
}

BOOST_AUTO_TEST_CASE(ClearKeepsWhatIsNotTheConnectorsShape) {
  Connector c = Triangle(1, 1);
  c.regenrateGUID();
  c.domain = Domain(1);
  c.systemType = SystemTypes::SupplyAir;
  c.profileType = ProfileType(1);
  c.direction = Direction(2);
  c.setWidth(4);
  c.setHeight(5);
  c.setRadius(7);
  c.number = 3;
  c.NL = 4;
  c.NP = 5;
  c.stateFlag = true;
  c.CH = 1.5;
  c.connectedItem = 12;
  c.connectedPort = 2;
  c.name = L"n";
  c.piping.X_D = 1.0;
  c.hvac.SC = 2;
  c.cableTray.X_A = 3.0;
  c.conduit.X_A = 4.0;
  c.electrical.X_V = 230.0;
  c.electrical.X_CL.XC_N = "load";
  TypesDll::Property::Set set;
  set.ID = L"id";
  set.name = L"set";
  c.propertySets.Add(set);
  // The GUID must be set before clear, so that its emptiness afterwards shows the reset.
  BOOST_TEST(!c.getGUID().empty());

  c.clear();
  BOOST_TEST(c.getGUID().empty());
  // clear resets the stamp along with the GUID.
  BOOST_TEST(c.stamp.value == 0);
  // The domain and profile reset to -1 rather than 0, while the direction resets to 0.
  BOOST_TEST(c.getDomain() == Domain(-1));
  BOOST_TEST(c.getSystemType() == SystemTypes::Undefined);
  BOOST_TEST(c.getProfileType() == ProfileType(-1));
  BOOST_TEST(c.getDirection() == Direction(0));
  BOOST_TEST(c.getWidth() == 0.0);
  BOOST_TEST(c.getHeight() == 0.0);
  BOOST_TEST(SamePoint(c.getXAxis(), Point_base{}));
  BOOST_TEST(c.CH == 0.0);
  BOOST_TEST(c.connectedItem == 0);
  // The connected port resets to -1 while the connected item resets to 0.
  BOOST_TEST(c.connectedPort == -1);
  BOOST_TEST(!c.name.has_value());
  BOOST_TEST(!c.piping.X_D.has_value());
  BOOST_TEST(!c.hvac.SC.has_value());
  BOOST_TEST(!c.cableTray.X_A.has_value());
  BOOST_TEST(!c.electrical.X_V.has_value());
  // Kept: number, radius, state flag, property sets, NL, NP, the conduit
  // record and the electrical load classification.
  BOOST_TEST(c.number == 3);
  BOOST_TEST(c.hasRadius());
  BOOST_TEST(c.getRadius() == 7.0);
  BOOST_TEST(c.getStateFlag());
  BOOST_TEST(!c.getPropertySets().Empty());
  BOOST_TEST(c.NL == 4);
  BOOST_TEST(c.NP == 5);
  BOOST_TEST(c.conduit.X_A.value() == 4.0);
  BOOST_TEST(c.electrical.X_CL.XC_N == "load");
}

// Every field is set away from its default, including those of the nested XC_TLP and XC_DF
// records. clear must reset them all, in contrast to the connector's clear above, which keeps
// X_CL.
BOOST_AUTO_TEST_CASE(ClearOfTheLoadClassification) {
  TypesDll::MEP::ElectricalLoadClassification load;
  load.XC_AEL = "a";
  load.XC_A = "b";
  load.XC_SLC = 3;
  load.XC_M = true;
  load.XC_TLP.name = "p";
  load.XC_TLP.T = 4;
  load.XC_TLP.XC_T = true;
  load.XC_TLP.XC_I = 1;
  load.XC_TLP.parameter.name = "entity";
  load.XC_DF.name = "f";
  load.XC_DF.values.resize(2);
  load.XC_DF.XC_R = 5;
  load.clear();
  BOOST_TEST(load.XC_AEL.empty());
  BOOST_TEST(load.XC_A.empty());
  BOOST_TEST(load.XC_SLC == 0);
  BOOST_TEST(!load.XC_M);
  BOOST_TEST(load.XC_TLP.name.empty());
  BOOST_TEST(load.XC_TLP.T == 0);
  BOOST_TEST(!load.XC_TLP.XC_T);
  BOOST_TEST(load.XC_TLP.XC_I == 0);
  BOOST_TEST((load.XC_TLP.parameter == TypesDll::Parameters::Entity()));
  BOOST_TEST(load.XC_DF.name.empty());
  BOOST_TEST(load.XC_DF.values.empty());
  BOOST_TEST(load.XC_DF.XC_R == 0);
}

// Each call must produce a new, non-empty GUID and a non-zero stamp.
BOOST_AUTO_TEST_CASE(RegenrateGUIDGivesANewIdentity) {
  Connector c;
  c.regenrateGUID();
  const VELGUID first = c.getGUID();
  BOOST_TEST(!first.empty());
  BOOST_TEST(c.stamp.value != 0);
  c.regenrateGUID();
  BOOST_TEST(c.getGUID() != first);
}

BOOST_AUTO_TEST_SUITE_END()
