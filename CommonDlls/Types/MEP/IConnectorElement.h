// TypesDll::MEP::IConnectorElement: the interface of every building-services
// connector element, one connection point of a host item (duct, pipe,
// fitting, cable tray, equipment): where it sits and faces, its cross-section,
// its domain, system type, profile and flow direction, and its property sets.
//
// The virtual operations keep this order after those of ITMLElement; the host
// and both libraries are built against it.
//
// Not locked: one thread at a time may change an element.
#ifndef TYPES_MEP_ICONNECTORELEMENT_H_
#define TYPES_MEP_ICONNECTORELEMENT_H_

#include "Types/Base/Geometry.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/PropertySets.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API IConnectorElement : public ITMLElement {
 public:
  // Takes the connection point, a point on the x axis and a point on the y
  // axis; they may be this connector's own points, in any order.
  virtual void initalize(const Point_base& origin, const Point_base& xAxis,
                         const Point_base& yAxis) = 0;
  // Back to a cleared connector (see ConnectorElement::clear).
  virtual void clear() = 0;
  virtual Point_base getOrigin() const = 0;
  virtual void setOrigin(const Point_base& point) = 0;
  virtual Point_base getXAxis() const = 0;
  virtual void setXAxis(const Point_base& point) = 0;
  virtual Point_base getYAxis() const = 0;
  virtual void setYAxis(const Point_base& point) = 0;
  virtual double getWidth() const = 0;
  virtual void setWidth(const double& width) = 0;
  virtual double getHeight() const = 0;
  virtual void setHeight(const double& height) = 0;
  // Whether an explicit radius has been set.
  virtual bool hasRadius() const = 0;
  // The explicit radius when one is set, otherwise half the width.
  virtual double getRadius() const = 0;
  // Sets the explicit radius.
  virtual void setRadius(const double& radius) = 0;
  // A flag that is copied with the element and never stored.
  virtual bool getStateFlag() const = 0;
  virtual Domain getDomain() const = 0;
  virtual ProfileType getProfileType() const = 0;
  virtual SystemTypes::Type getSystemType() const = 0;
  virtual void setSystemType(const SystemTypes::Type& type) = 0;
  virtual Direction getDirection() const = 0;
  virtual void setDirection(Direction direction) = 0;
  virtual const Property::Sets& getPropertySets() const = 0;
  virtual void setPropertySets(const Property::Sets& sets) = 0;
  // Whether the element is a usable connector of its class.
  virtual bool isValid() const = 0;
  // A new heap copy of the element, of the element's own class; the caller
  // owns it.
  virtual IConnectorElement* clone() const = 0;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_ICONNECTORELEMENT_H_
