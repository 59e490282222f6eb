// Building-services connector elements: TypesDll::MEP::ConnectorElement and
// its five classes per domain (electrical, duct, pipe, cable tray, conduit).
//
// The classes are split between the two libraries, which are built from
// these declarations. Types holds the data, clearing, geometry and the
// connection test (ConnectorElement.cpp). Wrenlib holds the constructors,
// destructors, virtual tables and type information, the overrides of the
// classes per domain, the factories and the stream form; so Types itself
// never constructs a connector element and never calls a factory.
//
// Ownership: an element owns all of its records by value. Elements are held
// through shared pointers to ITMLElement; clone() hands out a raw heap copy
// that its caller owns.
//
// Not locked: one thread at a time may change an element.
#ifndef TYPES_MEP_CONNECTORELEMENT_H_
#define TYPES_MEP_CONNECTORELEMENT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Base/UniqueObject.h"
#include "Types/Elements/PropertySets.h"
#include "Types/Elements/Transform.h"
#include "Types/MEP/ConnectorElementParams.h"
#include "Types/MEP/IConnectorElement.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API ConnectorElement : public IConnectorElement,
                                   public ConnectorElementParams,
                                   public UniqueObject {
 public:
  // Identifier `id`, stamp 0, every point at zero, width and height 0, no
  // radius, state flag false, profile -1, direction 0, number 0, NL and NP
  // -1, no property sets, the parameter part reset.
  explicit ConnectorElement(const VELGUID& id);
  // Copies every member, identifier and stamp included.
  ConnectorElement(const ConnectorElement& other);
  // Copies every member, identifier and stamp included. Defined in Types,
  // out of line, so copying an element there never asks for its type
  // information.
  ConnectorElement& operator=(const ConnectorElement& other);
  ~ConnectorElement() override;

  // A new connector made by the steps of the classes' own factories: of
  // class DuctConnector for domain 1 and PipeConnector for every other
  // domain, with `domain` as its domain. Its name is present, also when
  // `name` is empty.
  static std::shared_ptr<ITMLElement> create(Domain domain, int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  // Maps the three points through `t` (linear part and translation); width,
  // height and radius stay.
  void transform(const Transf_base& t) override;
  const VELGUID& getGUID() const override { return guid; }
  // A new identifier from the platform generator (empty when it fails) and
  // the current time as stamp.
  void regenrateGUID() override;
  Wrenlib::TML::Stream toStream() const override;
  bool fromStream(const Wrenlib::TML::Stream& stream) override;

  void initalize(const Point_base& origin_point, const Point_base& x_axis,
                 const Point_base& y_axis) override;
  // Identifier empty, stamp 0, points at zero, width and height 0, profile
  // -1, direction 0 and the parameter part reset; the radius, the state
  // flag, the number, the property sets, NL and NP keep their values.
  void clear() override;
  Point_base getOrigin() const override { return origin; }
  void setOrigin(const Point_base& point) override;
  Point_base getXAxis() const override { return xAxisPoint; }
  void setXAxis(const Point_base& point) override;
  Point_base getYAxis() const override { return yAxisPoint; }
  void setYAxis(const Point_base& point) override;
  double getWidth() const override { return width; }
  void setWidth(const double& value) override { width = value; }
  double getHeight() const override { return height; }
  void setHeight(const double& value) override { height = value; }
  bool hasRadius() const override { return radiusSet; }
  double getRadius() const override;
  void setRadius(const double& value) override {
    radius = value;
    radiusSet = true;
  }
  bool getStateFlag() const override { return stateFlag; }
  Domain getDomain() const override { return domain; }
  ProfileType getProfileType() const override { return profileType; }
  SystemTypes::Type getSystemType() const override { return systemType; }
  void setSystemType(const SystemTypes::Type& type) override { systemType = type; }
  Direction getDirection() const override { return direction; }
  void setDirection(Direction value) override { direction = value; }
  const Property::Sets& getPropertySets() const override { return propertySets; }
  void setPropertySets(const Property::Sets& sets) override { propertySets = sets; }
  bool isValid() const override { return true; }
  ConnectorElement* clone() const override;

  // Whether this connector may be joined to `other`: equal domains, equal
  // profiles (only when `compareProfiles` is true), equal system types and
  // directions that pair (see isConnectionEnabledByDirection).
  bool isConnectionEnabled(const ConnectorElement& other, bool compareProfiles) const;

  Point_base origin;                          // "CP", the connection point
  Point_base xAxisPoint;                      // "X"
  Point_base yAxisPoint;                      // "Y"
  bool radiusSet = false;                     // an explicit radius is held
  double radius = 0.0;                        // "r", written only when set
  bool stateFlag = false;                     // copied with the element, never stored
  int32_t number = 0;                         // "N", the connector's number within its item
  double width = 0.0;                         // "W"
  double height = 0.0;                        // "H"
  ProfileType profileType = ProfileType(-1);  // "PT"
  Direction direction = Direction(0);         // "D"
  Property::Sets propertySets;                // "PS"
  int32_t NL = -1;                            // written only when not negative
  int32_t NP = -1;                            // written only when not negative

 protected:
  // Whether origin, x-axis point and y-axis point span a triangle of area
  // above 6e-6.
  bool isValidPlane() const;
  // The direction rule, a this connector's direction and b the other's: true
  // when a or b is 3; else a 1 pairs only with b 2, a 2 only with b 1 and a
  // 0 only with b 0; any other a pairs with nothing.
  bool isConnectionEnabledByDirection(const ConnectorElement& other) const;
};

// Electrical connectors have no cross-section: setWidth and setHeight store
// 0 whatever they are given.
class TYPES_API ElectricalConnector : public ConnectorElement {
 public:
  using ConnectorElement::ConnectorElement;
  ElectricalConnector(const ElectricalConnector& other) = default;
  ~ElectricalConnector() override;

  static std::shared_ptr<ITMLElement> create(int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  void setWidth(const double& value) override;
  void setHeight(const double& value) override;
  // A plane, width and height both below 5e-6 in magnitude, domain 0 and
  // profile 0.
  bool isValid() const override;
  ElectricalConnector* clone() const override;
};

class TYPES_API DuctConnector : public ConnectorElement {
 public:
  using ConnectorElement::ConnectorElement;
  DuctConnector(const DuctConnector& other) = default;
  ~DuctConnector() override;

  static std::shared_ptr<ITMLElement> create(int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  // A plane, domain 1 and profile 0 or 1.
  bool isValid() const override;
  DuctConnector* clone() const override;
};

class TYPES_API PipeConnector : public ConnectorElement {
 public:
  using ConnectorElement::ConnectorElement;
  PipeConnector(const PipeConnector& other) = default;
  ~PipeConnector() override;

  static std::shared_ptr<ITMLElement> create(int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  // A plane.
  bool isValid() const override;
  PipeConnector* clone() const override;
};

class TYPES_API CableTrayConnector : public ConnectorElement {
 public:
  using ConnectorElement::ConnectorElement;
  CableTrayConnector(const CableTrayConnector& other) = default;
  ~CableTrayConnector() override;

  static std::shared_ptr<ITMLElement> create(int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  // A plane.
  bool isValid() const override;
  CableTrayConnector* clone() const override;
};

class TYPES_API ConduitConnector : public ConnectorElement {
 public:
  using ConnectorElement::ConnectorElement;
  ConduitConnector(const ConduitConnector& other) = default;
  ~ConduitConnector() override;

  static std::shared_ptr<ITMLElement> create(int number, const Point_base& origin,
                                             const Point_base& xAxis, const Point_base& yAxis,
                                             double width, double height,
                                             const SystemTypes::Type& systemType,
                                             ProfileType profile, Direction direction,
                                             const std::wstring& name);

  // A plane.
  bool isValid() const override;
  ConduitConnector* clone() const override;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_CONNECTORELEMENT_H_
