// The part of the element class tree that Wrenlib holds: constructors and
// destructors (and with them the virtual tables and type information), the
// overrides of the connector classes per domain, the factories of new
// connectors, the class choice from a stream text, the lighting-plan
// connector's factory and the geometry of lighting-plan and opener elements.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/RecordHeaders.h"

namespace TypesDll {

namespace MEP {

namespace {

// Width and height below this magnitude count as none.
constexpr double kNoExtent = 5e-6;

// The factory steps after construction: the points, the system type, the
// class's domain and the given profile, width and height through the
// element's own setters, number, direction, the name (present from now on)
// and a new stamp.
std::shared_ptr<ITMLElement> SetUp(const std::shared_ptr<ConnectorElement>& element, Domain domain,
                                   int number, const Point_base& origin, const Point_base& xAxis,
                                   const Point_base& yAxis, double width, double height,
                                   const SystemTypes::Type& systemType, ProfileType profile,
                                   Direction direction, const std::wstring& name) {
  element->initalize(origin, xAxis, yAxis);
  element->setSystemType(systemType);
  element->domain = domain;
  element->profileType = profile;
  element->setWidth(width);
  element->setHeight(height);
  element->number = number;
  element->setDirection(direction);
  element->name = name;
  element->stamp.update();
  return element;
}

// A new connector of class T with the identifier `id` and the class's domain
// and starting profile.
template <class T>
std::shared_ptr<T> Construct(const VELGUID& id, Domain domain, int32_t profile) {
  auto element = std::make_shared<T>(id);
  element->domain = domain;
  element->profileType = ProfileType(profile);
  return element;
}

}  // namespace

ConnectorElement::ConnectorElement(const VELGUID& id) { guid = id; }

ConnectorElement::ConnectorElement(const ConnectorElement& other) = default;

ConnectorElement::~ConnectorElement() = default;

ConnectorElement* ConnectorElement::clone() const { return new ConnectorElement(*this); }

std::shared_ptr<ITMLElement> ConnectorElement::create(
    Domain domain, int number, const Point_base& origin, const Point_base& xAxis,
    const Point_base& yAxis, double width, double height, const SystemTypes::Type& systemType,
    ProfileType profile, Direction direction, const std::wstring& name) {
  // A duct for the mechanical domain and a pipe for every other; the domain
  // is the one asked for, so reading the element back from a stream gives
  // the class of its domain.
  std::shared_ptr<ConnectorElement> element;
  if (domain == DomainMechanical) {
    element = Construct<DuctConnector>(VELGUID::generate(), DomainMechanical, 1);
  } else {
    element = Construct<PipeConnector>(VELGUID::generate(), DomainPiping, 1);
  }
  return SetUp(element, domain, number, origin, xAxis, yAxis, width, height, systemType, profile,
               direction, name);
}

ElectricalConnector::~ElectricalConnector() = default;

void ElectricalConnector::setWidth(const double&) { width = 0.0; }

void ElectricalConnector::setHeight(const double&) { height = 0.0; }

bool ElectricalConnector::isValid() const {
  return isValidPlane() && std::abs(width) < kNoExtent && std::abs(height) < kNoExtent &&
         domain == DomainElectrical && profileType == 0;
}

ElectricalConnector* ElectricalConnector::clone() const { return new ElectricalConnector(*this); }

std::shared_ptr<ITMLElement> ElectricalConnector::create(
    int number, const Point_base& origin, const Point_base& xAxis, const Point_base& yAxis,
    double width, double height, const SystemTypes::Type& systemType, ProfileType profile,
    Direction direction, const std::wstring& name) {
  return SetUp(Construct<ElectricalConnector>(VELGUID::generate(), DomainElectrical, 0),
               DomainElectrical, number, origin, xAxis, yAxis, width, height, systemType, profile,
               direction, name);
}

DuctConnector::~DuctConnector() = default;

bool DuctConnector::isValid() const {
  return isValidPlane() && domain == DomainMechanical && (profileType == 0 || profileType == 1);
}

DuctConnector* DuctConnector::clone() const { return new DuctConnector(*this); }

std::shared_ptr<ITMLElement> DuctConnector::create(int number, const Point_base& origin,
                                                   const Point_base& xAxis, const Point_base& yAxis,
                                                   double width, double height,
                                                   const SystemTypes::Type& systemType,
                                                   ProfileType profile, Direction direction,
                                                   const std::wstring& name) {
  return SetUp(Construct<DuctConnector>(VELGUID::generate(), DomainMechanical, 1), DomainMechanical,
               number, origin, xAxis, yAxis, width, height, systemType, profile, direction, name);
}

PipeConnector::~PipeConnector() = default;

bool PipeConnector::isValid() const { return isValidPlane(); }

PipeConnector* PipeConnector::clone() const { return new PipeConnector(*this); }

std::shared_ptr<ITMLElement> PipeConnector::create(int number, const Point_base& origin,
                                                   const Point_base& xAxis, const Point_base& yAxis,
                                                   double width, double height,
                                                   const SystemTypes::Type& systemType,
                                                   ProfileType profile, Direction direction,
                                                   const std::wstring& name) {
  return SetUp(Construct<PipeConnector>(VELGUID::generate(), DomainPiping, 1), DomainPiping, number,
               origin, xAxis, yAxis, width, height, systemType, profile, direction, name);
}

CableTrayConnector::~CableTrayConnector() = default;

bool CableTrayConnector::isValid() const { return isValidPlane(); }

CableTrayConnector* CableTrayConnector::clone() const { return new CableTrayConnector(*this); }

std::shared_ptr<ITMLElement> CableTrayConnector::create(
    int number, const Point_base& origin, const Point_base& xAxis, const Point_base& yAxis,
    double width, double height, const SystemTypes::Type& systemType, ProfileType profile,
    Direction direction, const std::wstring& name) {
  return SetUp(Construct<CableTrayConnector>(VELGUID::generate(), DomainCableTray, 1),
               DomainCableTray, number, origin, xAxis, yAxis, width, height, systemType, profile,
               direction, name);
}

ConduitConnector::~ConduitConnector() = default;

bool ConduitConnector::isValid() const { return isValidPlane(); }

ConduitConnector* ConduitConnector::clone() const { return new ConduitConnector(*this); }

std::shared_ptr<ITMLElement> ConduitConnector::create(
    int number, const Point_base& origin, const Point_base& xAxis, const Point_base& yAxis,
    double width, double height, const SystemTypes::Type& systemType, ProfileType profile,
    Direction direction, const std::wstring& name) {
  return SetUp(Construct<ConduitConnector>(VELGUID::generate(), DomainConduit, 0), DomainConduit,
               number, origin, xAxis, yAxis, width, height, systemType, profile, direction, name);
}

}  // namespace MEP

namespace LightingPlan {

ConnectorElement* ConnectorElement::newInstance() { return new ConnectorElement(); }

void ConnectorElement::transform(const Transf_base&) {}

void ConnectorElement::regenrateGUID() { stamp.update(); }

}  // namespace LightingPlan

namespace Openers {

void OpenerElement::transform(const Transf_base& t) {
  startPoint = t.apply(startPoint);
  endPoint = t.apply(endPoint);
}

}  // namespace Openers

namespace {

// What the class choice reads of an element's text: its own records only,
// walked header by header and each skipped by its length, so that text
// inside a value (a name holding "{RAS:" or "{T:1}9", a nested record) never
// counts.
struct ClassRecords {
  bool start_point = false;  // an opener's "RAS" record
  bool end_point = false;    // an opener's "RAE" record
  // Where the value of the first "T" record whose header is exactly
  // "{T:1}" starts; npos when there is none.
  std::size_t domain_value = std::string::npos;
};

// The header of a connector's domain record with a one-character value.
constexpr std::size_t kDomainHeaderSize = sizeof("{T:1}") - 1;

ClassRecords ScanClassRecords(std::string_view text) {
  ClassRecords found;
  // The two point records stand in the text as "{RAS:" and "{RAE:". A text
  // without both (every connector's, unless a value holds them) has no
  // opener records, and its first domain record is all the walk looks for.
  const bool opener =
      text.find("{RAE:") != std::string_view::npos && text.find("{RAS:") != std::string_view::npos;
  Wrenlib::TML::RecordHeader header;
  for (std::uint64_t at = 0; Wrenlib::TML::NextRecordHeader(text, at, header); at = header.end) {
    if (!header.is_record) continue;
    const std::string_view key = header.key;
    if (key.size() == 1 && key[0] == 'T') {
      if (header.end - header.value == 1 && header.value - header.open == kDomainHeaderSize &&
          found.domain_value == std::string::npos) {
        found.domain_value = header.value;
        if (!opener) break;
      }
    } else if (opener && key.size() == 3 && key[0] == 'R' && key[1] == 'A') {
      found.start_point = found.start_point || key[2] == 'S';
      found.end_point = found.end_point || key[2] == 'E';
      if (found.start_point && found.end_point) break;  // an opener, whatever follows
    }
  }
  return found;
}

}  // namespace

std::shared_ptr<ITMLElement> ITMLElement::clone(const VELGUID& id, const std::string& text) {
  const ClassRecords records = ScanClassRecords(text);
  // Opener records come first: an opener's own type record may be written
  // with any number of characters, so its "T" record alone cannot tell it
  // from a connector.
  if (records.start_point && records.end_point) {
    auto opener = std::make_shared<Openers::OpenerElement>();
    opener->clear();
    opener->guid = id;
    return opener;
  }
  // A connector's domain record with a one-character value: the character
  // names the class. The text that is nothing but that header names none.
  if (records.domain_value == std::string::npos || text.size() == kDomainHeaderSize) {
    return std::make_shared<MEP::ConnectorElement>(id);
  }
  // The character read as a decimal number: a digit gives its value, any
  // other character and the end of the text give 0.
  const std::size_t value_at = records.domain_value;
  const char value = value_at < text.size() ? text[value_at] : '\0';
  switch (value >= '0' && value <= '9' ? value - '0' : 0) {
    case MEP::DomainElectrical:
      return MEP::Construct<MEP::ElectricalConnector>(id, MEP::DomainElectrical, 0);
    case MEP::DomainMechanical:
      return MEP::Construct<MEP::DuctConnector>(id, MEP::DomainMechanical, 1);
    case MEP::DomainPiping:
      return MEP::Construct<MEP::PipeConnector>(id, MEP::DomainPiping, 1);
    case MEP::DomainCableTray:
      return MEP::Construct<MEP::CableTrayConnector>(id, MEP::DomainCableTray, 1);
    case MEP::DomainConduit:
      return MEP::Construct<MEP::ConduitConnector>(id, MEP::DomainConduit, 0);
    case 9: {
      // The lighting-plan connector's domain in the element stream.
      auto connector = std::make_shared<LightingPlan::ConnectorElement>();
      connector->guid = id;
      return connector;
    }
    default:
      return std::make_shared<MEP::ConnectorElement>(id);
  }
}

}  // namespace TypesDll
