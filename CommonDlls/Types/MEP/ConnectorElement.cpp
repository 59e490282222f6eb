// The part of the connector elements that Types holds: clearing, geometry
// and the connection test. Constructors, virtual tables and the classes per
// domain are Wrenlib's (see ConnectorElement.h); nothing here constructs an
// element or asks for its type information, so Types links on its own.
#include "Types/MEP/ConnectorElement.h"

#include <cmath>

namespace TypesDll {
namespace MEP {

namespace {

// The smallest triangle area that makes the three points of a connector a
// plane.
constexpr double kMinimumPlaneArea = 6e-6;

}  // namespace

TYPES_NO_VPTR_CHECK ConnectorElement& ConnectorElement::operator=(const ConnectorElement& other) =
    default;

TYPES_NO_VPTR_CHECK void ConnectorElement::initalize(const Point_base& origin_point,
                                                     const Point_base& x_axis,
                                                     const Point_base& y_axis) {
  // The points may be this connector's own, handed back in another order.
  const Point_base points[] = {origin_point, x_axis, y_axis};
  origin = points[0];
  xAxisPoint = points[1];
  yAxisPoint = points[2];
}

TYPES_NO_VPTR_CHECK void ConnectorElement::clear() {
  guid = VELGUID();
  stamp = TimeStamp();
  origin = Point_base();
  xAxisPoint = Point_base();
  yAxisPoint = Point_base();
  width = 0.0;
  height = 0.0;
  profileType = ProfileType(-1);
  direction = Direction(0);
  ConnectorElementParams::reset();
}

TYPES_NO_VPTR_CHECK void ConnectorElement::transform(const Transf_base& t) {
  origin = t.apply(origin);
  xAxisPoint = t.apply(xAxisPoint);
  yAxisPoint = t.apply(yAxisPoint);
}

TYPES_NO_VPTR_CHECK void ConnectorElement::regenrateGUID() { generateGUID(true); }

TYPES_NO_VPTR_CHECK void ConnectorElement::setOrigin(const Point_base& point) { origin = point; }

TYPES_NO_VPTR_CHECK void ConnectorElement::setXAxis(const Point_base& point) { xAxisPoint = point; }

TYPES_NO_VPTR_CHECK void ConnectorElement::setYAxis(const Point_base& point) { yAxisPoint = point; }

TYPES_NO_VPTR_CHECK double ConnectorElement::getRadius() const {
  return radiusSet ? radius : width * 0.5;
}

TYPES_NO_VPTR_CHECK bool ConnectorElement::isValidPlane() const {
  // Half the length of (x - y) cross (origin - x).
  const double ax = xAxisPoint.x - yAxisPoint.x;
  const double ay = xAxisPoint.y - yAxisPoint.y;
  const double az = xAxisPoint.z - yAxisPoint.z;
  const double bx = origin.x - xAxisPoint.x;
  const double by = origin.y - xAxisPoint.y;
  const double bz = origin.z - xAxisPoint.z;
  const double cx = ay * bz - az * by;
  const double cy = az * bx - ax * bz;
  const double cz = ax * by - ay * bx;
  return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz) > kMinimumPlaneArea;
}

TYPES_NO_VPTR_CHECK bool ConnectorElement::isConnectionEnabledByDirection(
    const ConnectorElement& other) const {
  const int32_t a = direction;
  const int32_t b = other.direction;
  if (a == 3 || b == 3) return true;
  switch (a) {
    case 1:
      return b == 2;
    case 2:
      return b == 1;
    case 0:
      return b == 0;
    default:
      return false;
  }
}

TYPES_NO_VPTR_CHECK bool ConnectorElement::isConnectionEnabled(const ConnectorElement& other,
                                                               bool compareProfiles) const {
  if (domain != other.domain) return false;
  if (compareProfiles && profileType != other.profileType) return false;
  if (systemType != other.systemType) return false;
  return isConnectionEnabledByDirection(other);
}

}  // namespace MEP
}  // namespace TypesDll
