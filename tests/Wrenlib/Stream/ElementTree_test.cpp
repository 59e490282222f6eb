/*
 * Checks the class tree of stream elements: the virtual-table slot of each listed ITMLElement and
 * connector-interface operation, the per-domain connector factories and the generic one, each
 * class's validity rules and clone, the state after plain construction, and how ITMLElement::clone
 * picks a class from a record text. The helpers in the anonymous namespace measure a slot, read an
 * object's dynamic class, and downcast to the building-services connector base, stopping the test
 * case when that cast fails. Most cases build an element through a factory, reach it through the
 * connector base or the interface, and compare each field with the argument given or the class's
 * starting value.
 */
#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/VirtualSlot.h"

namespace {

using TypesDll::ITMLElement;
using TypesDll::Point_base;
using TypesDll::Transf_base;
using TypesDll::VELGUID;
using TypesDll::MEP::CableTrayConnector;
using TypesDll::MEP::ConduitConnector;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::Direction;
using TypesDll::MEP::Domain;
using TypesDll::MEP::DuctConnector;
using TypesDll::MEP::ElectricalConnector;
using TypesDll::MEP::IConnectorElement;
using TypesDll::MEP::PipeConnector;
using TypesDll::MEP::ProfileType;
using TypesDll::MEP::SystemTypes;
using TypesDll::Openers::OpenerElement;
using LightingConnector = TypesDll::LightingPlan::ConnectorElement;

// Shared placement for the factory calls: the origin with unit X and Y axes, which give the plane
// that the validity checks need.
const Point_base kOrigin{0, 0, 0};
const Point_base kX{1, 0, 0};
const Point_base kY{0, 1, 0};

using Factory = std::shared_ptr<ITMLElement> (*)(int, const Point_base&, const Point_base&,
                                                 const Point_base&, double, double,
                                                 const SystemTypes::Type&, ProfileType, Direction,
                                                 const std::wstring&);

// The position of a virtual operation in its class's table, counted as the
// host counts it: the destructor is slot 0 (it fills two entries of this
// platform's table), the operations after it follow from 1.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  const std::ptrdiff_t entry = tessaron_test::VirtualTableEntry(member);
  BOOST_REQUIRE(entry >= 0);  // a virtual operation
  // The table counts the destructor twice, so table entry 2 becomes slot 1, the slot of transform.
  return entry - 1;
}

// The class of the object itself (typeid of a dereferenced smart pointer
// would call its operator* inside typeid).
template <class Object>
std::type_index DynamicType(const Object& object) {
  return typeid(object);
}

// Stops the test case through BOOST_REQUIRE when the element is not a connector, so every caller
// can use the returned reference without a null check.
const ConnectorElement& AsConnector(const std::shared_ptr<ITMLElement>& element) {
  const auto* connector = dynamic_cast<const ConnectorElement*>(element.get());
  BOOST_REQUIRE(connector != nullptr);
  return *connector;
}

// Only bytes 0 and 15 are set; tests compare against a second call to see that an identifier
// passes through unchanged.
VELGUID SomeId() {
  VELGUID id;
  id.data[0] = 0x42;
  id.data[15] = 0x17;
  return id;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ElementTreeTest)

BOOST_AUTO_TEST_CASE(SlotOrder) {
  // Each row pairs a measured slot with the slot the host expects. The ITMLElement operations take
  // slots 1 to 5 and the connector interface continues from 6 to 31 with no gap, so adding or
  // reordering a virtual operation shifts every later row.
  const struct {
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
    const char* name;
  } rows[] = {
      {SlotOf(&ITMLElement::transform), 1, "transform"},
      {SlotOf(&ITMLElement::getGUID), 2, "getGUID"},
      {SlotOf(&ITMLElement::regenrateGUID), 3, "regenrateGUID"},
      {SlotOf(&ITMLElement::toStream), 4, "toStream"},
      {SlotOf(&ITMLElement::fromStream), 5, "fromStream"},
      {SlotOf(&IConnectorElement::initalize), 6, "initalize"},
      {SlotOf(&IConnectorElement::clear), 7, "clear"},
      {SlotOf(&IConnectorElement::getOrigin), 8, "getOrigin"},
      {SlotOf(&IConnectorElement::setOrigin), 9, "setOrigin"},
      {SlotOf(&IConnectorElement::getXAxis), 10, "getXAxis"},
      {SlotOf(&IConnectorElement::setXAxis), 11, "setXAxis"},
      {SlotOf(&IConnectorElement::getYAxis), 12, "getYAxis"},
      {SlotOf(&IConnectorElement::setYAxis), 13, "setYAxis"},
      {SlotOf(&IConnectorElement::getWidth), 14, "getWidth"},
      {SlotOf(&IConnectorElement::setWidth), 15, "setWidth"},
      {SlotOf(&IConnectorElement::getHeight), 16, "getHeight"},
      {SlotOf(&IConnectorElement::setHeight), 17, "setHeight"},
      {SlotOf(&IConnectorElement::hasRadius), 18, "hasRadius"},
      {SlotOf(&IConnectorElement::getRadius), 19, "getRadius"},
      {SlotOf(&IConnectorElement::setRadius), 20, "setRadius"},
      {SlotOf(&IConnectorElement::getStateFlag), 21, "getStateFlag"},
      {SlotOf(&IConnectorElement::getDomain), 22, "getDomain"},
      {SlotOf(&IConnectorElement::getProfileType), 23, "getProfileType"},
      {SlotOf(&IConnectorElement::getSystemType), 24, "getSystemType"},
      {SlotOf(&IConnectorElement::setSystemType), 25, "setSystemType"},
      {SlotOf(&IConnectorElement::getDirection), 26, "getDirection"},
      {SlotOf(&IConnectorElement::setDirection), 27, "setDirection"},
      {SlotOf(&IConnectorElement::getPropertySets), 28, "getPropertySets"},
      {SlotOf(&IConnectorElement::setPropertySets), 29, "setPropertySets"},
      {SlotOf(&IConnectorElement::isValid), 30, "isValid"},
      {SlotOf(&IConnectorElement::clone), 31, "clone"},
      // The overrides of the classes per domain take the same slots.
      {SlotOf(&ElectricalConnector::setWidth), 15, "ElectricalConnector::setWidth"},
      {SlotOf(&ElectricalConnector::setHeight), 17, "ElectricalConnector::setHeight"},
      {SlotOf(&DuctConnector::isValid), 30, "DuctConnector::isValid"},
      {SlotOf(&ConduitConnector::clone), 31, "ConduitConnector::clone"},
      {SlotOf(&LightingConnector::fromStream), 5, "lighting-plan fromStream"},
      {SlotOf(&OpenerElement::transform), 1, "opener transform"},
  };
  for (const auto& row : rows) {
    // The row's name is the context, so a failing row reports which operation moved.
    BOOST_TEST_CONTEXT(row.name) { BOOST_TEST(row.slot == row.expected); }
  }
}

// Each per-domain create function builds its own class and keeps its arguments, except that the
// electrical class drops width and height; the rows cover domains 0, 1, 2, 3 and 5.
BOOST_AUTO_TEST_CASE(ClassFactories) {
  const struct {
    const char* name;
    Factory create;
    std::type_index type;
    int domain;
  } rows[] = {
      {"electrical", &ElectricalConnector::create, typeid(ElectricalConnector), 0},
      {"duct", &DuctConnector::create, typeid(DuctConnector), 1},
      {"pipe", &PipeConnector::create, typeid(PipeConnector), 2},
      {"cable tray", &CableTrayConnector::create, typeid(CableTrayConnector), 3},
      {"conduit", &ConduitConnector::create, typeid(ConduitConnector), 5},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // Arguments in order: number 7, origin, X axis, Y axis, width 0.2, height 0.1, system type,
      // profile 2, direction 1 and an empty name.
      const auto made = row.create(7, kOrigin, kX, kY, 0.2, 0.1, SystemTypes::Global,
                                   ProfileType(2), Direction(1), L"");
      BOOST_TEST((DynamicType(*made) == row.type));
      const ConnectorElement& c = AsConnector(made);
      BOOST_TEST(c.getDomain() == row.domain);
      BOOST_TEST(c.getProfileType() == 2);  // the argument, not the starting profile
      BOOST_TEST(c.getSystemType() == SystemTypes::Global);
      BOOST_TEST(c.getDirection() == 1);
      BOOST_TEST(c.number == 7);
      BOOST_TEST(c.getXAxis().x == 1.0);
      BOOST_TEST(c.getYAxis().y == 1.0);
      BOOST_TEST(c.name.has_value());  // present although empty
      BOOST_TEST(c.name->empty());
      // A factory gives a non-empty identifier and a nonzero stamp, whereas the plain constructor
      // in ConstructedConnectorIsEmpty leaves the stamp at 0.
      BOOST_TEST(!c.getGUID().empty());
      BOOST_TEST(c.stamp.value != 0);
      BOOST_TEST(!c.hasRadius());
      // NL and NP are not factory arguments and keep their starting value of -1.
      BOOST_TEST(c.NL == -1);
      BOOST_TEST(c.NP == -1);
      BOOST_TEST(!c.getStateFlag());
      // The electrical class stores 0 for width and height whatever it is given, so 0.2 and 0.1
      // read back as 0 for it and unchanged for every other class.
      const bool electrical = row.domain == 0;
      BOOST_TEST(c.getWidth() == (electrical ? 0.0 : 0.2));
      BOOST_TEST(c.getHeight() == (electrical ? 0.0 : 0.1));
    }
  }
}

BOOST_AUTO_TEST_CASE(GenericFactoryMakesDuctsAndPipes) {
  // Covers -1 through 5: only 1 gives a DuctConnector, and every other value, 0 and -1 included,
  // gives a PipeConnector that still reports the domain it was given.
  for (const int domain : {-1, 0, 1, 2, 3, 4, 5}) {
    BOOST_TEST_CONTEXT("domain " << domain) {
      const auto made =
          ConnectorElement::create(Domain(domain), 1, kOrigin, kX, kY, 2, 3, SystemTypes::Vent,
                                   ProfileType(0), Direction(3), L"name");
      const std::type_index expected =
          domain == 1 ? std::type_index(typeid(DuctConnector)) : typeid(PipeConnector);
      BOOST_TEST((DynamicType(*made) == expected));
      const ConnectorElement& c = AsConnector(made);
      BOOST_TEST(c.getDomain() == domain);
      // Width 2 survives even for domain 0, because the object is a PipeConnector and not an
      // ElectricalConnector.
      BOOST_TEST(c.getWidth() == 2.0);
      BOOST_TEST(*c.name == L"name");
    }
  }
}

// Each class has its own isValid; the electrical and duct classes add domain and profile rules to
// the plane check, and the other classes check the plane only.
BOOST_AUTO_TEST_CASE(ValidityPerClass) {
  // Electrical: a plane, no extent, domain 0 and profile 0.
  auto electrical = std::dynamic_pointer_cast<ElectricalConnector>(ElectricalConnector::create(
      0, kOrigin, kX, kY, 0.2, 0.1, SystemTypes::PowerCircuit, ProfileType(0), Direction(0), L""));
  BOOST_TEST(electrical->isValid());
  IConnectorElement& through_interface = *electrical;
  // The call goes through the interface slot (15 in SlotOrder), so it reaches the electrical
  // override.
  through_interface.setWidth(5.0);  // stores 0 through the interface too
  BOOST_TEST(electrical->getWidth() == 0.0);
  // Writing the field directly passes around the override; a width as small as 1e-5 is already
  // enough to fail.
  electrical->width = 1e-5;
  BOOST_TEST(!electrical->isValid());
  electrical->width = 0.0;
  // Width is back at 0, so only the profile makes this object invalid.
  electrical->profileType = ProfileType(1);
  BOOST_TEST(!electrical->isValid());

  // Duct: a plane, domain 1 and profile 0 or 1.
  for (const int profile : {0, 1, 2, 64}) {
    BOOST_TEST_CONTEXT("duct profile " << profile) {
      const auto duct = DuctConnector::create(0, kOrigin, kX, kY, 1, 1, SystemTypes::SupplyAir,
                                              ProfileType(profile), Direction(0), L"");
      BOOST_TEST(AsConnector(duct).isValid() == (profile <= 1));
    }
  }
  auto duct = std::dynamic_pointer_cast<DuctConnector>(DuctConnector::create(
      0, kOrigin, kX, kY, 1, 1, SystemTypes::SupplyAir, ProfileType(1), Direction(0), L""));
  // A valid profile does not help once the domain is no longer 1.
  duct->domain = Domain(2);
  BOOST_TEST(!duct->isValid());

  // The other classes need the plane only.
  const auto cable = CableTrayConnector::create(0, kOrigin, kX, kY, 1, 1, SystemTypes::Undefined,
                                                ProfileType(64), Direction(0), L"");
  BOOST_TEST(AsConnector(cable).isValid());
  // The Y axis {2, 0, 0} is parallel to the X axis, so the two span no plane and the pipe is
  // invalid despite profile 1.
  const auto flat =
      PipeConnector::create(0, kOrigin, kX, Point_base{2, 0, 0}, 1, 1, SystemTypes::Undefined,
                            ProfileType(1), Direction(0), L"");
  BOOST_TEST(!AsConnector(flat).isValid());
  // A plain connector is always valid.
  BOOST_TEST(ConnectorElement(VELGUID()).isValid());
}

// clone called through the interface must reach the most-derived override and copy everything,
// including the identifier, the stamp and the domain-specific block.
BOOST_AUTO_TEST_CASE(CloneSlotCopiesIntoTheSameClass) {
  const auto made =
      ConduitConnector::create(4, kOrigin, kX, kY, 0.5, 0.25, SystemTypes::PowerCableTray,
                               ProfileType(0), Direction(2), L"c");
  // The object behind made is not const; the const_cast only undoes the const reference that
  // AsConnector returns.
  auto& original = const_cast<ConnectorElement&>(AsConnector(made));
  original.stateFlag = true;
  original.setRadius(0.3);
  original.conduit.X_PT = 9;
  // The call goes through the interface's clone slot (31); the unique_ptr owns the returned copy.
  const std::unique_ptr<IConnectorElement> copy(
      static_cast<const IConnectorElement&>(original).clone());
  BOOST_TEST((DynamicType(*copy) == std::type_index(typeid(ConduitConnector))));
  const auto& c = dynamic_cast<const ConduitConnector&>(*copy);
  // The copy keeps the original's identifier and stamp instead of making new ones.
  BOOST_TEST(c.getGUID() == original.getGUID());
  BOOST_TEST(c.stamp.value == original.stamp.value);
  BOOST_TEST(c.getStateFlag());
  BOOST_TEST(c.getRadius() == 0.3);
  BOOST_TEST(c.number == 4);
  BOOST_TEST(*c.name == L"c");
  // X_PT is read with value(), so the copy holds it as set, not empty.
  BOOST_TEST(c.conduit.X_PT.value() == 9);

  // A plain connector's clone stays a ConnectorElement, with no derived class chosen.
  const ConnectorElement plain(SomeId());
  const std::unique_ptr<ConnectorElement> plain_copy(plain.clone());
  BOOST_TEST((DynamicType(*plain_copy) == std::type_index(typeid(ConnectorElement))));
  BOOST_TEST(plain_copy->getGUID() == SomeId());
}

// The identifier constructor sets only the identifier; every other field keeps its starting value,
// which differs from what the factories set.
BOOST_AUTO_TEST_CASE(ConstructedConnectorIsEmpty) {
  const ConnectorElement c(SomeId());
  BOOST_TEST(c.getGUID() == SomeId());
  BOOST_TEST(c.stamp.value == 0);
  BOOST_TEST(c.getDomain() == -1);
  BOOST_TEST(c.getProfileType() == -1);
  BOOST_TEST(c.getDirection() == 0);
  BOOST_TEST(c.getSystemType() == 0);
  BOOST_TEST(c.number == 0);
  BOOST_TEST(c.NL == -1);
  BOOST_TEST(c.NP == -1);
  BOOST_TEST(c.connectedPort == -1);
  BOOST_TEST(!c.hasRadius());
  BOOST_TEST(!c.getStateFlag());
  // No name at all, whereas a factory stores a name even when it is empty.
  BOOST_TEST(!c.name.has_value());
  BOOST_TEST(c.getPropertySets().Empty());
  BOOST_TEST((c.electrical.X_CL.XC_ASLPE.parameter == TypesDll::Parameters::Entity()));
}

BOOST_AUTO_TEST_CASE(ClassChoiceFromARecordText) {
  enum Kind { kPlain, kElectrical, kDuct, kPipe, kCableTray, kConduit, kLighting, kOpener };
  const std::type_index types[] = {typeid(ConnectorElement),   typeid(ElectricalConnector),
                                   typeid(DuctConnector),      typeid(PipeConnector),
                                   typeid(CableTrayConnector), typeid(ConduitConnector),
                                   typeid(LightingConnector),  typeid(OpenerElement)};
  // Rules the rows pin down. The first top-level T record with length exactly "1" decides: 0
  // electrical, 1 duct, 2 pipe, 3 cable tray, 5 conduit, 9 lighting, and 4 or 7 a plain connector.
  // Any other first T record, or none, gives a plain connector. Both RAS and RAE records, in
  // either order, make an opener whatever the T. Values are skipped by their stated length: in
  // "{d:6}{T:1}9{T:1}2" the six bytes "{T:1}9" are d's value, so the real first T gives a pipe.
  const struct {
    std::string text;
    Kind kind;
    int domain;
    int profile;
  } rows[] = {
      {"{T:1}1{I:22}0000000000000000000000{TS:1}0", kDuct, 1, 1},
      {"{T:1}0{TS:1}0", kElectrical, 0, 0},
      {"{T:1}2", kPipe, 2, 1},
      {"{T:1}3{W:1}1", kCableTray, 3, 1},
      {"{T:1}5", kConduit, 5, 0},
      {"{T:1}9{C:1}1", kLighting, 0, 0},
      {"{T:1}4", kPlain, -1, -1},
      {"{T:1}7", kPlain, -1, -1},
      {"{T:1}x", kElectrical, 0, 0},       // no digit reads as 0
      {"{N:1}3{T:1}", kElectrical, 0, 0},  // the record ends the text
      {"{T:1}", kPlain, -1, -1},           // exactly the five bytes
      {"{T:2}-1{N:1}0", kPlain, -1, -1},   // a domain of two characters
      {"{T:2}10", kPlain, -1, -1},
      {"", kPlain, -1, -1},
      {"no records at all", kPlain, -1, -1},
      {"{RAS:11}0.0;0.0;0.0{RAE:11}1.0;0.0;0.0{T:1}3", kOpener, 0, 0},
      // An opener whose type has two characters stays an opener.
      {"{RAS:11}0.0;0.0;0.0{RAE:11}1.0;0.0;0.0{T:2}12", kOpener, 0, 0},
      {"{RAE:11}1.0;0.0;0.0{T:2}12{RAS:11}0.0;0.0;0.0", kOpener, 0, 0},
      // One opener record alone does not make an opener.
      {"{RAS:11}0.0;0.0;0.0{T:1}1", kDuct, 1, 1},
      {"{RAE:11}1.0;0.0;0.0{T:2}12", kPlain, -1, -1},
      // Only the text's own records count, never the text inside a value.
      {"{T:2}-1{d:10}{RAS:{RAE:", kPlain, -1, -1},
      {"{T:2}-1{d:16}{RAS:1}0{RAE:1}0", kPlain, -1, -1},
      {"{T:1}0{d:10}{RAS:{RAE:{W:1}1", kElectrical, 0, 0},
      {"{RAS:1}0{d:8}{RAE:1}0{T:1}1", kDuct, 1, 1},
      {"{T:2}-1{d:6}{T:1}9", kPlain, -1, -1},
      {"{T:2}10{PS:6}{T:1}1", kPlain, -1, -1},
      {"{d:6}{T:1}9{T:1}2", kPipe, 2, 1},  // the record after the value
      {"{T:1}3{d:6}{T:1}9", kCableTray, 3, 1},
      {"{P_EP:12}{T:1}0{T:1}5", kPlain, -1, -1},  // a nested record
      // Headers as a reader finds them: a tag is skipped, a "{" inside a
      // key hides the header after it, a length other than "1" is no
      // one-character domain.
      {"{x}{T:1}5", kConduit, 5, 0},
      {"{abc{T:1}1", kPlain, -1, -1},
      {"{T:01}1", kPlain, -1, -1},
      {"{T:1}2{T:01}1", kPipe, 2, 1},
      {"{RAS:x}0{RAE:1}0{T:1}1", kDuct, 1, 1},
      {"{RAS:0}{RAE:0}", kOpener, 0, 0},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      // A fresh object for every row, built with SomeId as its identifier.
      const std::shared_ptr<ITMLElement> made = ITMLElement::clone(SomeId(), row.text);
      BOOST_REQUIRE(made != nullptr);
      const bool same_class = DynamicType(*made) == types[row.kind];
      BOOST_TEST(same_class);
      if (!same_class) continue;  // the checks below read the expected class
      BOOST_TEST(made->getGUID() == SomeId());
      // An opener's starting state: stamp 0, dFlag set and type 0.
      if (row.kind == kOpener) {
        const auto& opener = dynamic_cast<const OpenerElement&>(*made);
        BOOST_TEST(opener.stamp.value == 0);
        BOOST_TEST(opener.dFlag);
        BOOST_TEST(opener.type == 0);
      } else if (row.kind == kLighting) {
        const auto& lighting = dynamic_cast<const LightingConnector&>(*made);
        BOOST_TEST(lighting.stamp.value == 0);
        // A lighting connector's starting state: connection 0, and partner and number -1.
        BOOST_TEST(lighting.connection == 0);
        BOOST_TEST(lighting.partner == -1);
        BOOST_TEST(lighting.number == -1);
      } else {
        const ConnectorElement& c = AsConnector(made);
        BOOST_TEST(c.getDomain() == row.domain);
        BOOST_TEST(c.getProfileType() == row.profile);
        BOOST_TEST(c.stamp.value == 0);
      }
    }
  }
}

// A lighting connector from newInstance starts with an empty identifier, a zero stamp, connection
// 0, and partner and number -1.
BOOST_AUTO_TEST_CASE(LightingPlanConnector) {
  const std::unique_ptr<LightingConnector> made(LightingConnector::newInstance());
  BOOST_TEST(made->getGUID().empty());
  BOOST_TEST(made->stamp.value == 0);
  BOOST_TEST(made->connection == 0);
  BOOST_TEST(made->partner == -1);
  BOOST_TEST(made->number == -1);

  // A new stamp, the same identifier.
  made->guid = SomeId();
  ITMLElement& element = *made;
  // regenrateGUID is reached through the ITMLElement reference, so the lighting override runs.
  element.regenrateGUID();
  BOOST_TEST(made->getGUID() == SomeId());
  BOOST_TEST(made->stamp.value != 0);

  // transform does nothing.
  Transf_base shift;
  // m[3] holds the shift along x; OpenerTransformMapsBothPoints shows m[3], m[7] and m[11] moving
  // x, y and z.
  shift.m[3] = 5;
  element.transform(shift);
  BOOST_TEST(made->getGUID() == SomeId());
}

// Only the start and end points move under a transform; the other values given to initialize stay
// as they were.
BOOST_AUTO_TEST_CASE(OpenerTransformMapsBothPoints) {
  OpenerElement opener;
  opener.initialize(Point_base{1, 2, 3}, Point_base{-4, 5, 0.5}, 2.0, false, OpenerElement::Type(7),
                    30.0, 2, true);
  ITMLElement& element = opener;
  element.transform(Transf_base());  // the identity
  BOOST_TEST(opener.startPoint.x == 1.0);
  BOOST_TEST(opener.startPoint.z == 3.0);
  BOOST_TEST(opener.endPoint.x == -4.0);

  Transf_base shift;
  shift.m[3] = 1;
  shift.m[7] = 2;
  shift.m[11] = 3;
  // Worked numbers: start (1, 2, 3) + (1, 2, 3) = (2, 4, 6) and end (-4, 5, 0.5) + (1, 2, 3) =
  // (-3, 7, 3.5).
  element.transform(shift);
  BOOST_TEST(opener.startPoint.x == 2.0);
  BOOST_TEST(opener.startPoint.y == 4.0);
  BOOST_TEST(opener.startPoint.z == 6.0);
  BOOST_TEST(opener.endPoint.x == -3.0);
  BOOST_TEST(opener.endPoint.y == 7.0);
  BOOST_TEST(opener.endPoint.z == 3.5);
  // Nothing else changes.
  BOOST_TEST(opener.lValue == 2.0);
  BOOST_TEST(opener.aoValue == 30.0);
  BOOST_TEST(opener.hlValue == 2);
  BOOST_TEST(opener.wcaFlag);
}

BOOST_AUTO_TEST_SUITE_END()
